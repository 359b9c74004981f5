#include "board/Path.h"

#include <utility>

namespace Main::Scripts::Sort {

void Path::AddSubPathToList(const SubPath& subPath) {
  if (!subPath.fromSlot || !subPath.targetSlot) return;
  for (const SubPath& existing : subPathList)
    if (&existing == &subPath) return;
  subPathList.push_back(subPath);
}

void Path::AddSubPathToList(SubPath&& subPath) {
  // Moved from: an entry of this very path may still be passed by std::move.
  if (!subPath.fromSlot || !subPath.targetSlot) return;
  for (const SubPath& existing : subPathList)
    if (&existing == &subPath) return;
  subPathList.push_back(std::move(subPath));
}

std::int32_t Path::GetPathScore() const {
  std::int32_t total = 0;
  for (const SubPath& s : subPathList) total += s.subPathScore;
  return total;
}

}  // namespace Main::Scripts::Sort
