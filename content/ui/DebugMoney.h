#pragma once
// The debug panel's money rows: a button that, held down, adds growing amounts every 0.3 s, and a
// row of one-off adds (100 animated, 1000 at once, 50 flying from the board's middle). They go
// through the scene's money counter when there is one, else straight to the store.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace content::ui {

class DebugPanel;

inline constexpr float kDebugMoneyInterval = 0.3f;  // real seconds between the held button's adds
inline constexpr float kDebugMoneyFirst = 10.0f;    // its first amount; each next one doubles

// On the held button: adds at the press and every interval while pressed, doubling each time (up to
// a million a step); a new press starts again from the first amount.
class DebugMoneyHold : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> button;
  std::function<void(float)> add;

  void Update() override;
  float NextAmount() const { return _amount; }

 private:
  bool _held = false;
  float _sinceAdd = 0.0f;
  float _amount = kDebugMoneyFirst;
};

// Adds money the way the debug buttons do (animated or not) and says where it went.
void AddDebugMoney(float amount, bool isAnimated);
// The flying add of the counter (50 from the world origin).
void AddDebugFlyingMoney();

void AddDebugMoneyRows(DebugPanel* panel);

}  // namespace content::ui
