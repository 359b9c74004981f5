#pragma once
#include "common/Singleton.h"

namespace Quarn::Loft::UI {

// The level's outcome: the first of a win and a loss counts, once per level (a scene load makes a
// new manager). The screens, the level counters and the money come with the in-game UI.
class UIManager : public Singleton<UIManager> {
 public:
  void SuccessGame();
  void FailGame();

  bool IsContinueOrFailed() const { return isContinueOrFailed; }
  bool HasWon() const { return _won; }
  bool HasFailed() const { return isContinueOrFailed && !_won; }

 private:
  bool isContinueOrFailed = false;
  bool _won = false;
};

}  // namespace Quarn::Loft::UI
