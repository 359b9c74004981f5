#pragma once
// The first level's tutorial: the TutorialManager and the hand (a box-built pointing hand on a
// controller with one trigger per HandAnimationType, whose drag goes from the middle holder's node
// to the nearest free shelf it fits on), with a line of guidance above the board that answers a
// wrong move with a hint (content::TutorialHint).
#include <vector>

#include <glm/vec3.hpp>

#include "board/Shelf.h"
#include "engine/core/Ref.h"
#include "level/BookHolder.h"

namespace content {

inline constexpr const char* kTutorialName = "Tutorial";
inline constexpr const char* kTutorialHandName = "TutorialHand";
inline constexpr const char* kTutorialHandModelName = "HandModel";  // hidden while the player drags
inline constexpr const char* kTutorialHint = "DRAG THE MIDDLE BOOKS ONTO A SHELF";
inline constexpr const char* kTutorialLockHint = "OPENS AFTER 1ST MOVE";
// Where the line of guidance stands, in world units.
inline constexpr glm::vec3 kTutorialHintPosition{0.0f, 0.3f, 5.7f};

void BuildTutorial(const std::vector<engine::Ref<Main::Scripts::Sort::BookHolder::BookHolder>>& holders,
                   const std::vector<engine::Ref<Main::Scripts::Sort::Shelf::Shelf>>& shelves);

}  // namespace content
