#include "content/prefabs/TutorialHint.h"

#include "board/BoardFeedback.h"
#include "board/Node.h"
#include "content/scenes/CarriedNode.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"

namespace content {

namespace sort = Main::Scripts::Sort;

void TutorialHint::OnEnable() {
  _subscriptions.Clear();
  _subscriptions.Add(sort::BoardFeedback::NodePressRefused, [this](sort::Node* node) {
    if (!node || !TutorialWaits() || node == tutorial->SelectedNode()) return;
    // A waiting node frozen by the tutorial shakes its head; it stands alone in its holder, so
    // nothing else moves it and it is set upright first.
    for (const auto& frozen : tutorial->AllNodes())
      if (frozen.Get() == node) {
        engine::Tweens::Kill(static_cast<const void*>(node->transform()));
        node->transform()->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        ShakeHead(node);
      }
    Show(kTutorialWrongNodeHint);
  });
  _subscriptions.Add(sort::BoardFeedback::NodeDropRefused, [this] {
    if (TutorialWaits()) Show(kTutorialWrongShelfHint);
  });
}

void TutorialHint::OnDisable() {
  _subscriptions.Clear();
  if (Showing()) Restore();
}

bool TutorialHint::TutorialWaits() const {
  const auto* t = tutorial.Get();
  return t && t->IsRunning() && !t->IsPinned();
}

void TutorialHint::Show(const char* text) {
  ++_shown;
  _left = kShowSeconds;
  if (auto* l = line.Get()) {
    l->text = text;
    l->color = hintColor;
    engine::Tweens::Kill(static_cast<const void*>(l->transform()), true);
    l->transform()->SetLocalScale(glm::vec3(1.0f));
    engine::PunchScale(l->transform(), glm::vec3(0.18f), 0.3f, 6).SetLink(l->gameObject());
  }
}

void TutorialHint::Restore() {
  _left = 0.0f;
  if (auto* l = line.Get()) {
    l->text = usualText;
    l->color = usualColor;
  }
}

void TutorialHint::Update() {
  if (_left <= 0.0f) return;
  // Real time: the words stay up as long whatever the game's clock does.
  _left -= engine::Time::unscaledDeltaTime;
  if (_left <= 0.0f || !TutorialWaits()) Restore();
}

}  // namespace content
