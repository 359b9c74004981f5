#include "engine/core/Object.h"

#include <string>

namespace engine {

namespace {
int g_nextInstanceId = 0;
}

Object::Object() : block_(new detail::RefBlock{this, 1}), instanceId_(++g_nextInstanceId) {}

Object::~Object() {
  block_->object = nullptr;
  if (--block_->refs == 0) delete block_;
}

const std::string& Object::GetName() const {
  static const std::string empty;
  return empty;
}

}  // namespace engine
