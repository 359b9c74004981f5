/*
 * Lists the hand's animations, as values to loop over and as text for the controller. A new value
 * has to be added in the enumeration, the array and the switch.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace Main::TutorialHand::Scripts {

// Each name is also the name of a parameter of the hand's animation controller.
enum class HandAnimationType : std::int32_t {
  Idle = 0,
  Hold = 1,
  Movement = 2,
  LeftFlick = 3,
  RightFlick = 4,
  UpFlick = 5,
  Drag = 6,
};

// The size is written out: if it were raised without a new entry, the gap would be filled with
// value 0, Idle.
inline constexpr std::array<HandAnimationType, 7> kHandAnimationTypes{
    HandAnimationType::Idle,      HandAnimationType::Hold,       HandAnimationType::Movement,
    HandAnimationType::LeftFlick, HandAnimationType::RightFlick, HandAnimationType::UpFlick,
    HandAnimationType::Drag};

constexpr std::string_view HandAnimationName(HandAnimationType type) {
  switch (type) {
    case HandAnimationType::Idle: return "Idle";
    case HandAnimationType::Hold: return "Hold";
    case HandAnimationType::Movement: return "Movement";
    case HandAnimationType::LeftFlick: return "LeftFlick";
    case HandAnimationType::RightFlick: return "RightFlick";
    case HandAnimationType::UpFlick: return "UpFlick";
    case HandAnimationType::Drag: return "Drag";
  }
  // Reached only by a number cast to the type that matches no enumerator.
  return "";
}

}  // namespace Main::TutorialHand::Scripts
