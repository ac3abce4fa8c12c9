// SHA-256 through OpenSSL libcrypto (every platform but Windows).
#if !defined(_WIN32)

// The digest runs once per request, so its start-up counts: the EVP interface loads the
// configuration file and fetches a provider on first use (several million instructions, more
// than decompiling a small chunk), while the low-level interface has no start-up at all. It is
// deprecated but present in every OpenSSL 3 built with the deprecated interfaces; otherwise EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/opensslconf.h>

#if !defined(OPENSSL_NO_DEPRECATED_3_0) && !defined(OPENSSL_NO_SHA256)
#define KESTRUNE_SHA256_LOW_LEVEL 1
#include <openssl/sha.h>
#else
#include <openssl/evp.h>
#endif

#include "core/sha256.h"

namespace decompiler {

std::optional<Sha256Digest> ComputeSha256(std::string_view data) {
  Sha256Digest out{};
#if defined(KESTRUNE_SHA256_LOW_LEVEL)
  SHA256_CTX ctx;
  if (SHA256_Init(&ctx) != 1 || SHA256_Update(&ctx, data.data(), data.size()) != 1 ||
      SHA256_Final(out.data(), &ctx) != 1)
    return std::nullopt;
#else
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 ||
      len != out.size())
    return std::nullopt;
#endif
  return out;
}

}  // namespace decompiler

#endif
