/*
 * Registers one sprite template per item colour, each building a row of five book images under an
 * inactive root. The root is activated only after ScoreAnimation has been added. Tags come from
 * ScoreAnimationHandler::SpriteTag, so registration and flight agree on the name.
 */
#include "content/prefabs/ScoreSprites.h"

#include "content/prefabs/BoardPrefabs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/ScoreAnimation.h"
#include "level/ScoreAnimationHandler.h"

namespace content {

namespace sort = Main::Scripts::Sort;

void RegisterBookScoreSprites() {
  for (sort::NodeItemType type : ItemColours()) {
    const std::string tag = sort::ScoreAnimationHandler::SpriteTag(type);
    // Type and tag are captured by value because the builder runs long after this loop has ended.
    engine::Prefabs::Register(tag, [type, tag](engine::Transform* parent) {
      auto* go = engine::GameObject::CreateWith<engine::ui::RectTransform>(tag, parent, false);
      auto* rt = static_cast<engine::ui::RectTransform*>(go->transform());
      rt->SetSizeDelta({84.0f, 56.0f});
      go->transform()->SetLocalScale(glm::vec3(0.0f));  // a new sprite pops in from nothing
      // Five spines side by side, of slightly different heights, standing on one line.
      const float heights[] = {50.0f, 56.0f, 46.0f, 54.0f, 50.0f};
      for (int i = 0; i < 5; ++i) {
        auto* book = engine::GameObject::CreateWith<engine::ui::RectTransform>("Book", go->transform());
        auto* b = static_cast<engine::ui::RectTransform*>(book->transform());
        b->SetAnchorPreset(engine::ui::AnchorPresets::BottomCenter, true);
        b->SetSizeDelta({14.0f, heights[i]});
        // Centres at -34, -17, 0, 17 and 34: books 14 wide with gaps of 3, together 82 of the
        // root's 84.
        b->SetAnchoredPosition({-34.0f + 17.0f * static_cast<float>(i), 0.0f});
        auto* image = book->AddComponent<engine::ui::Image>();
        image->sprite = kBookSprite;
        image->color = ItemColour(type);
        image->raycastTarget = false;
      }
      go->AddComponent<sort::ScoreAnimation>();
      go->SetActive(true);
      return go;
    });
  }
}

}  // namespace content
