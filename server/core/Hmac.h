#pragma once
// Request signatures: lower-case hex HMAC-SHA256 of the exact body, keyed with the app's secret.
#include <string>
#include <string_view>

namespace backend {

std::string HmacSha256Hex(std::string_view key, std::string_view message);

// Compares in time that depends only on the lengths, so a signature cannot be guessed byte by byte
// from how long the answer takes.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace backend
