// HMAC-SHA256 with OpenSSL.
#include "engine/platform/Hmac.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <string>

namespace engine::platform {

namespace {
// A keyed context per thread, made again only when the key changes: the one-shot call looks the
// algorithm up and derives the key pads for every message, most of a signature's cost.
struct Signer {
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* ctx = nullptr;
  std::string key;
  bool keyed = false;
  Signer() = default;
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;
  ~Signer() {
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
  }
  bool Begin(std::string_view secretKey) {
    if (keyed && key == secretKey) return EVP_MAC_init(ctx, nullptr, 0, nullptr) == 1;
    keyed = false;
    if (!mac) mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac) return false;
    if (!ctx) ctx = EVP_MAC_CTX_new(mac);
    if (!ctx) return false;
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    static const unsigned char kNoKey = 0;
    const auto* k = secretKey.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(secretKey.data());
    if (EVP_MAC_init(ctx, k, secretKey.size(), params) != 1) return false;
    key = secretKey;
    keyed = true;
    return true;
  }
};
thread_local Signer t_signer;
}  // namespace

std::optional<Hmac::Sha256Digest> Hmac::Sha256(std::string_view key, std::string_view data) {
  Signer& signer = t_signer;
  Sha256Digest digest{};
  std::size_t length = 0;
  if (!signer.Begin(key) ||
      EVP_MAC_update(signer.ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
      EVP_MAC_final(signer.ctx, digest.data(), &length, digest.size()) != 1 || length != digest.size()) {
    signer.keyed = false;
    return std::nullopt;
  }
  return digest;
}

}  // namespace engine::platform
