/*
 * Builds the two objects that the ad code and the toast messages live on, each only when its
 * singleton is missing, so repeated calls add nothing. Both objects stay inactive while they are
 * filled and marked to survive scene loads, and are activated last, so their components wake with
 * their references already set.
 */
#include "content/ui/MonetizationObjects.h"

#include "content/ui/UiBuild.h"
#include "engine/ui/AlphaGroup.h"
#include "monetization/BannerHandler.h"
#include "monetization/MessageSender.h"
#include "monetization/RWManager.h"
#include "monetization/RWStatusHandler.h"
#include "monetization/UserJourneyReporter.h"

namespace content::ui {

namespace ads = QuarnLoft::Monetization;
using engine::ui::AnchorPresets;

void EnsureMonetizationObjects() {
  if (!ads::RWManager::Instance()) {
    auto* go = engine::GameObject::Create(kMonetizationObjectName, nullptr, false);
    engine::DontDestroyOnLoad(go);
    go->AddComponent<ads::RWStatusHandler>();
    auto* banner = go->AddComponent<ads::BannerHandler>();
    // The banner handler has to be added before the manager, whose setup stores the pointer to it.
    go->AddComponentWith<ads::RWManager>([&](ads::RWManager& m) { m._bannerHandler = banner; });
    go->AddComponent<UserJourneyReporter>();
    go->SetActive(true);
  }
  if (!MessageSender::Instance()) {
    // Order 110 keeps toasts above the consent dialog (100) and the save notice (95).
    auto* canvas = CanvasObject(kToastCanvasName, 110);
    engine::DontDestroyOnLoad(canvas);
    // The toasts rise from just above the holders; three may stand stacked at once.
    auto* area = UiObject("ToastArea", canvas->transform(), AnchorPresets::BottomCenter, {0, 420}, {640, 80});
    std::vector<engine::Ref<engine::ui::RectTransform>> holders;
    for (int i = 0; i < 3; ++i) {
      // Holders start inactive and all at the same spot, the centre of the area.
      auto* h = UiObject("MessageHolder" + std::to_string(i), area->transform(), AnchorPresets::MiddleCenter, {0, 0},
                         {640, 72}, false);
      AddImage(h, palette::ink)->raycastTarget = false;
      h->AddComponent<engine::ui::AlphaGroup>()->blocksRaycasts = false;
      Label(h->transform(), "Text", "", 28, palette::cream)->raycastTarget = false;
      holders.push_back(Rect(h));
    }
    canvas->AddComponentWith<MessageSender>([&](MessageSender& m) {
      m.messageHolders = holders;
      m.scaleUpDuration = 0.3f;
      m.alphaDuration = 0.4f;
      m.waitTime = 1.2f;
    });
    canvas->SetActive(true);
  }
}

}  // namespace content::ui
