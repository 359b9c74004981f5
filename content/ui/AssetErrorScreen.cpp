#include "content/ui/AssetErrorScreen.h"

#include "content/ui/UiBuild.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/io/AssetFaults.h"

namespace content::ui {

using engine::ui::AnchorPresets;

namespace {

constexpr int kSortingOrder = 1000;  // over every other canvas, the debug panel's too

engine::Ref<engine::GameObject> g_screen;
engine::Ref<engine::ui::Text> g_text;

void Show() {
  if (!engine::AssetFaults::Any()) return;
  if (!g_screen) {
    auto* root = CanvasObject(kAssetErrorScreenName, kSortingOrder);
    engine::DontDestroyOnLoad(root);
    // Opaque and catching the pointer: the dead game behind it takes no input.
    AddImage(UiObject("Background", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}), palette::ink);
    AddText(UiObject("Title", root->transform(), AnchorPresets::TopCenter, {0, -150}, {640, 160}),
            kAssetErrorTitle, 56, palette::red);
    auto* box = UiObject("Box", root->transform(), AnchorPresets::MiddleCenter, {0, 0}, {660, 760});
    AddImage(box, palette::panel);
    auto* text = AddText(UiObject("Problems", box->transform(), AnchorPresets::StretchAll, {0, 0}, {-60, -60}), "", 30,
                         palette::cream, engine::TextAnchor::UpperLeft);
    text->richText = false;  // the problem texts come from the files and may hold anything
    AddText(UiObject("Hint", root->transform(), AnchorPresets::BottomCenter, {0, 130}, {640, 140}),
            "Reinstall the game, or mend the file.\nThe log has the details.", 30, palette::grey);
    root->SetActive(true);
    g_screen = engine::Ref<engine::GameObject>(root);
    g_text = engine::Ref<engine::ui::Text>(text);
  }
  if (auto* text = g_text.Get()) text->text = AssetErrorText();
}

}  // namespace

std::string AssetErrorText() {
  std::string text;
  for (const engine::AssetFault& f : engine::AssetFaults::All()) {
    if (!text.empty()) text += "\n\n";
    text += f.asset + "\n" + f.problem;
  }
  return text + "\n";  // a line break lets long problems wrap inside the box
}

void InstallAssetErrorScreen() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    engine::AssetFaults::reported.Add([](const engine::AssetFault&) { Show(); });
  }
  Show();
}

engine::GameObject* AssetErrorScreen() { return g_screen.Get(); }

}  // namespace content::ui
