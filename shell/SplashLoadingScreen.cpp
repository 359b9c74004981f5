/*
 * Steps a label through a list of texts, one every half second, starting from the first.
 */
#include "shell/SplashLoadingScreen.h"

#include "common/BetterWaitForSeconds.h"

void SplashLoadingScreen::Awake() {
  currentIndex = 0;
  Show();
  // Animate takes a remainder by the list's size, so it must not start on an empty list.
  if (loadingTextArray.empty()) return;
  StartCoroutine(Animate());
}

void SplashLoadingScreen::Show() {
  if (!loadingText || loadingTextArray.empty()) return;
  if (currentIndex < 0 || currentIndex >= static_cast<int>(loadingTextArray.size())) currentIndex = 0;
  loadingText->text = loadingTextArray[static_cast<std::size_t>(currentIndex)];
}

engine::Routine SplashLoadingScreen::Animate() {
  while (true) {
    co_await BetterWaitForSeconds::Wait(0.5f);
    // With four texts the index runs 0, 1, 2, 3 and then 0 again.
    currentIndex = (currentIndex + 1) % static_cast<int>(loadingTextArray.size());
    Show();
  }
}
