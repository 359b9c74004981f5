#pragma once
// HMAC-SHA256 from a well-kept library (no cryptography of our own): OpenSSL on the desktop, Nettle
// in a page.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::platform {

class Hmac {
 public:
  using Sha256Digest = std::array<std::uint8_t, 32>;
  // HMAC-SHA256 of `data` keyed with `key` (an empty key is allowed); nullopt when the library failed.
  static std::optional<Sha256Digest> Sha256(std::string_view key, std::string_view data);
};

}  // namespace engine::platform
