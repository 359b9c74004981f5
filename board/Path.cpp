#include "board/Path.h"

namespace Main::Scripts::Sort {

void Path::AddSubPathToList(const SubPath& subPath) {
  if (!subPath.fromSlot || !subPath.targetSlot) return;
  for (const SubPath& existing : subPathList)
    if (&existing == &subPath) return;
  subPathList.push_back(subPath);
}

std::int32_t Path::GetPathScore() const {
  std::int32_t total = 0;
  for (const SubPath& s : subPathList) total += s.subPathScore;
  return total;
}

}  // namespace Main::Scripts::Sort
