#pragma once
// The screen shown when a content asset the game needs is broken: it names each broken asset and
// what is wrong with it, over everything else, for the rest of the run.
#include <string>

#include "engine/core/GameObject.h"

namespace content::ui {

inline constexpr const char* kAssetErrorScreenName = "AssetErrorScreen";
inline constexpr const char* kAssetErrorTitle = "BROKEN GAME DATA";

// Shows the screen at each broken asset reported from now on (and at once for those already
// reported). Called by the scene registration; once per process is enough, more are harmless.
void InstallAssetErrorScreen();
// The screen's object, or null while nothing is broken.
engine::GameObject* AssetErrorScreen();
// The screen's text: one block per broken asset, its file and its problem.
std::string AssetErrorText();

}  // namespace content::ui
