/*
 * The states of a rewarded video, held as fixed 32-bit numbers.
 */
#pragma once
#include <cstdint>

namespace QuarnLoft::Monetization {

enum class RWStatus : std::int32_t { Unavailable = 0, Available = 1, Watching = 2 };

}  // namespace QuarnLoft::Monetization
