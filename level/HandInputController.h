#pragma once
#include "engine/core/Component.h"

namespace Quarn::Loft {

// A hand cursor that shrinks to 0.75 while the screen is pressed and grows back on release.
class HandInputController : public engine::Component {
 public:
  void Update() override;
};

}  // namespace Quarn::Loft
