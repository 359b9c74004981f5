/*
 * Listens for the SDK's consent request while enabled, fills the panel from its five texts, and
 * turns a button press into one message back to the SDK's object.
 */
#include "shell/ConsentDialog.h"

#include "engine/bridge/NativeBridge.h"
#include "telemetry/OrvoController.h"
#include "telemetry/Orvo.h"

namespace Quarn::Loft::UI {

void ConsentDialog::OnEnable() {
  subscriptions_.Add(OrvoSDK::OrvoController::consentPopUpRequested,
                     [this](const std::array<std::string, 5>& texts) { Show(texts); });
  if (tosButton) subscriptions_.Add(tosButton->onClick, [this] { Answer("tos"); });
  if (ppButton) subscriptions_.Add(ppButton->onClick, [this] { Answer("pp"); });
  if (okButton) subscriptions_.Add(okButton->onClick, [this] { Answer("ok"); });
}

void ConsentDialog::OnDisable() { subscriptions_.Clear(); }

void ConsentDialog::SetLabel(engine::ui::Button* button, const std::string& text) {
  if (!button) return;
  if (auto* label = button->GetComponentInChildren<engine::ui::Text>(true)) label->text = text;
}

void ConsentDialog::Show(const std::array<std::string, 5>& texts) {
  if (headerText) headerText->text = texts[0];
  if (contentText) contentText->text = texts[1];
  SetLabel(tosButton.Get(), texts[2]);
  SetLabel(ppButton.Get(), texts[3]);
  // An empty fifth text falls back to "OK", so the confirm button is not left blank; the other
  // texts are shown as sent.
  SetLabel(okButton.Get(), texts[4].empty() ? "OK" : texts[4]);
  if (panel) panel->SetActive(true);
}

bool ConsentDialog::IsShown() const { return panel && panel->activeSelf(); }

void ConsentDialog::Answer(const std::string& answer) {
  if (!IsShown()) return;
  // Hidden before the message goes out: a second press then stops at IsShown, and a new request
  // raised during the call can show the panel again.
  panel->SetActive(false);
  // The answer comes back the way the native pop-up's would: a message to the SDK's object.
  engine::NativeBridge::SendMessage(OrvoSDK::Orvo::ObjectName, "OnConsentPopUpCallBack", answer);
}

}  // namespace Quarn::Loft::UI
