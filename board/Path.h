#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/SubPath.h"

namespace Main::Scripts::Sort {

class Path {
 public:
  std::vector<SubPath>& GetSubPathList() { return subPathList; }
  const std::vector<SubPath>& GetSubPathList() const { return subPathList; }
  // Ignores a move that is already one of this path's own entries or whose slots are unset.
  void AddSubPathToList(const SubPath& subPath);
  void AddSubPathToList(SubPath&& subPath);
  std::int32_t GetPathScore() const;

  // Empties the path but keeps its storage, so the search can reuse it without allocating.
  void Clear() { subPathList.clear(); }
  void Reserve(std::size_t n) { subPathList.reserve(n); }

 private:
  std::vector<SubPath> subPathList;
};

}  // namespace Main::Scripts::Sort
