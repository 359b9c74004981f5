#pragma once
// The money counter lives in the economy, above the shell. The economy fills this link; the UI
// manager's win reward goes through it, so the shell includes nothing from above.

class UIPanel;

namespace Quarn::Loft::UI {

struct MoneyLink {
  // Adds `amount` on the money panel (its AddMoney(amount, isAnimated)), or stores it without one
  // when `panel` is null; true once the amount is stored. Null until the economy fills it.
  static inline bool (*AddMoney)(UIPanel* panel, float amount, bool isAnimated) = nullptr;
  // What the win reward is multiplied by (the Income upgrade); null: 1.
  static inline float (*WinRewardMultiplier)() = nullptr;
};

}  // namespace Quarn::Loft::UI
