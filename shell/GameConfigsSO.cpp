/*
 * Loads the build's identity record from resources and makes copies that leave out the game secret
 * and the icon name.
 */
#include "shell/GameConfigsSO.h"

#include "engine/io/Resources.h"

namespace Quarn::Loft {

GameConfigsSO GameConfigsSO::CopyWithoutSecret(const GameConfigsSO& other) {
  GameConfigsSO copy = other;
  copy.tovarGameSecret.clear();
  copy.icon.clear();
  return copy;
}

std::optional<GameConfigsSO> GameConfigsSO::GetGameConfigsSO() { return engine::Resources::Load<GameConfigsSO>(CONFIGSFILEPATH); }

}  // namespace Quarn::Loft
