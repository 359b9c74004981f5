/*
 * Registers one pooled score sprite template per item colour, under the tag the score flight asks
 * for. Each template's factory builds its object inactive: a root scaled to zero, five book images
 * in a row and a hidden symbol label. It then hands the books and the label to a
 * ScoreSpritePalette and activates the root last. That activation runs the palette's OnEnable,
 * which applies the current colours, and LateUpdate applies them again when the colour-blind
 * setting changes.
 */
#include "content/prefabs/ScoreSprites.h"

#include "content/prefabs/BoardPrefabs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/ScoreAnimation.h"
#include "level/ScoreAnimationHandler.h"

namespace content {

namespace sort = Main::Scripts::Sort;

// Apply stores the setting it used, so an unchanged setting costs one comparison per frame. A
// sprite that was inactive during the change catches up through OnEnable.
void ScoreSpritePalette::LateUpdate() {
  if (_colorBlind != ColorBlindPalette()) Apply();
}

void ScoreSpritePalette::Apply() {
  _colorBlind = ColorBlindPalette();
  const engine::Color colour = ItemColour(type);
  for (auto& book : books)
    if (book) book->color = colour;
  if (auto* s = symbol.Get()) s->SetActive(_colorBlind);
}

void RegisterBookScoreSprites() {
  for (sort::NodeItemType type : ItemColours()) {
    const std::string tag = sort::ScoreAnimationHandler::SpriteTag(type);
    // Captured by value: the factory runs long after this loop's variables are gone.
    engine::Prefabs::Register(tag, [type, tag](engine::Transform* parent) {
      auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>(tag, parent, false);
      auto* rt = static_cast<engine::ui::RectTransform*>(go->transform());
      rt->SetSizeDelta({84.0f, 56.0f});
      go->transform()->SetLocalScale(glm::vec3(0.0f));  // a new sprite pops in from nothing
      // Five spines side by side, of slightly different heights, standing on one line.
      const float heights[] = {50.0f, 56.0f, 46.0f, 54.0f, 50.0f};
      std::vector<engine::Ref<engine::ui::Image>> books;
      for (int i = 0; i < 5; ++i) {
        auto* book = engine::GameObject::CreateWith<engine::ui::RectTransform>("Book", go->transform());
        auto* b = static_cast<engine::ui::RectTransform*>(book->transform());
        b->SetAnchorPreset(engine::ui::AnchorPresets::BottomCenter, true);
        b->SetSizeDelta({14.0f, heights[i]});
        // Centres run -34, -17, 0, 17, 34. At 14 wide the spines leave gaps of 3 and span -41 to
        // 41, just inside the root's width of 84.
        b->SetAnchoredPosition({-34.0f + 17.0f * static_cast<float>(i), 0.0f});
        auto* image = book->AddComponent<engine::ui::Image>();
        image->sprite = kBookSprite;
        image->color = ItemColour(type);
        image->raycastTarget = false;
        books.emplace_back(image);
      }
      // The colour-blind label: a page-coloured disc over the middle book with the symbol in ink.
      auto* symbol = engine::GameObject::CreateWith<engine::ui::RectTransform>(kScoreSymbolName, go->transform(), false);
      auto* srt = static_cast<engine::ui::RectTransform*>(symbol->transform());
      srt->SetSizeDelta({34.0f, 34.0f});
      srt->SetAnchoredPosition({0.0f, 0.0f});
      auto* disc = symbol->AddComponent<engine::ui::Image>();
      disc->sprite = "circle";
      disc->color = {0.97f, 0.93f, 0.82f, 1.0f};  // the books' pages
      disc->raycastTarget = false;
      auto* glyph = engine::GameObject::CreateWith<engine::ui::RectTransform>("Glyph", symbol->transform());
      auto* grt = static_cast<engine::ui::RectTransform*>(glyph->transform());
      grt->SetAnchorPreset(engine::ui::AnchorPresets::StretchAll, true);
      grt->SetSizeDelta({0.0f, 0.0f});
      auto* text = glyph->AddComponent<engine::ui::Text>();
      text->text = ItemSymbolGlyph(type);
      text->fontSize = 24;
      text->alignment = engine::TextAnchor::MiddleCenter;
      text->color = ColorBlindSymbolInk();
      text->raycastTarget = false;
      // The root is still inactive here, so type, books and symbol are all set before OnEnable
      // first reads them.
      go->AddComponentWith<ScoreSpritePalette>([&](ScoreSpritePalette& p) {
        p.type = type;
        p.books = books;
        p.symbol = symbol;
      });
      go->AddComponent<sort::ScoreAnimation>();
      go->SetActive(true);
      return go;
    });
  }
}

}  // namespace content
