#include "board/Path.h"

#include <functional>
#include <utility>

namespace Main::Scripts::Sort {

namespace {
// One of the list's own entries lies inside its storage; anything else does not.
bool IsEntryOf(const std::vector<SubPath>& list, const SubPath* subPath) {
  if (list.empty()) return false;
  const std::less<const SubPath*> before;
  return !before(subPath, list.data()) && before(subPath, list.data() + list.size());
}
}  // namespace

void Path::AddSubPathToList(const SubPath& subPath) {
  if (!subPath.fromSlot || !subPath.targetSlot || IsEntryOf(subPathList, &subPath)) return;
  subPathList.push_back(subPath);
}

void Path::AddSubPathToList(SubPath&& subPath) {
  // Moved from: an entry of this very path may still be passed by std::move.
  if (!subPath.fromSlot || !subPath.targetSlot || IsEntryOf(subPathList, &subPath)) return;
  subPathList.push_back(std::move(subPath));
}

std::int32_t Path::GetPathScore() const {
  std::int32_t total = 0;
  for (const SubPath& s : subPathList) total += s.subPathScore;
  return total;
}

}  // namespace Main::Scripts::Sort
