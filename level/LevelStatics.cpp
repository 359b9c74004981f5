#include "level/LevelStatics.h"

#include "level/LevelData.h"
#include "level/ReferenceManager.h"

namespace Main::Scripts::Sort {

void ResetLevelStatics() {
  Randomizer::LevelDataListSo::ResetStatics_();
  ReferenceManager::ResetStatics_();
}

}  // namespace Main::Scripts::Sort
