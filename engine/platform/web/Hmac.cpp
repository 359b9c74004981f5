// HMAC-SHA256 with nettle.
#include "engine/platform/Hmac.h"

#include <nettle/hmac.h>

namespace engine::platform {

// Runs key, message and digest through one local nettle context in that order, and returns a value
// on every path.
std::optional<Hmac::Sha256Digest> Hmac::Sha256(std::string_view key, std::string_view data) {
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
  hmac_sha256_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
  Sha256Digest digest{};
  // The array's own size sets how many bytes nettle writes; it may not exceed 32.
  hmac_sha256_digest(&ctx, digest.size(), digest.data());
  return digest;
}

}  // namespace engine::platform
