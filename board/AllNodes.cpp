#include "board/AllNodes.h"

namespace Main::Scripts::Sort {

void AllNodes::ResetStatics_() {
  AddPlacedNodeAction.Clear();
  RemovePlacedNodeAction.Clear();
  Singleton<AllNodes>::ResetStatics_();
}

}  // namespace Main::Scripts::Sort
