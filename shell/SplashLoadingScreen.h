#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

// The splash screen: the game's icon and name, and a "LOADING" text whose dots count up.
class SplashLoadingScreen : public engine::Component {
 public:
  // Authored.
  engine::Ref<engine::ui::RawImage> gameIconAnimation;
  engine::Ref<engine::ui::Text> productNameText;
  engine::Ref<engine::ui::Text> loadingText;
  std::vector<std::string> loadingTextArray{"LOADING.", "LOADING..", "LOADING...", "LOADING"};
  int currentIndex = 0;

  void Awake() override;

 private:
  void Show();
  engine::Routine Animate();
};
