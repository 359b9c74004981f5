#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// Writes "LEVEL n" into its label; on a success screen n is the level just won (the win has
// already moved the counter on).
class TextLabelInitializer : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;
  bool isSuccess = false;

  void OnEnable() override;
};
