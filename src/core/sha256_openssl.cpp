// SHA-256 through OpenSSL libcrypto (every platform but Windows).
#if !defined(_WIN32)

#include <openssl/evp.h>

#include "core/sha256.h"

namespace decompiler {

std::optional<Sha256Digest> ComputeSha256(std::string_view data) {
  Sha256Digest out{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 ||
      len != out.size())
    return std::nullopt;
  return out;
}

}  // namespace decompiler

#endif
