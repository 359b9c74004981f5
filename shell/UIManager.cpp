#include "shell/UIManager.h"

#include "board/InputHandler.h"

namespace Quarn::Loft::UI {

namespace {
// Until the level lifecycle exists, the outcome turns board input off here, as its level-complete
// and level-fail events will.
void StopBoardInput() {
  if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleFalse();
}
}  // namespace

void UIManager::SuccessGame() {
  if (isContinueOrFailed) return;
  isContinueOrFailed = true;
  _won = true;
  StopBoardInput();
}

void UIManager::FailGame() {
  if (isContinueOrFailed) return;
  isContinueOrFailed = true;
  StopBoardInput();
}

}  // namespace Quarn::Loft::UI
