/*
 * Ties each object to a counted block through which handles learn whether it still exists; the
 * object itself holds one count.
 */
#include "engine/core/Object.h"

#include "engine/core/BlockPool.h"

#include <string>

namespace engine {

namespace {
int g_nextInstanceId = 0;
}

void* detail::RefBlock::operator new(std::size_t size) { return BlockPool::Allocate(size); }
void detail::RefBlock::operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }

Object::Object() : block_(new detail::RefBlock{this, 1}), instanceId_(++g_nextInstanceId) {}

Object::~Object() {
  // Handles still counted keep the block after the object is gone, so it must read null.
  block_->object = nullptr;
  if (--block_->refs == 0) delete block_;
}

void Object::ReissueHandles_() {
  // A fresh block would make a destroyed object read as alive again.
  if (IsDestroyed()) return;
  block_->object = nullptr;
  if (--block_->refs == 0) delete block_;
  block_ = new detail::RefBlock{this, 1};
}

const std::string& Object::GetName() const {
  static const std::string empty;
  return empty;
}

}  // namespace engine
