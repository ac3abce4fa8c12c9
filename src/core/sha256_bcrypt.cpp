// SHA-256 through Windows CNG (bcrypt.dll).
#if defined(_WIN32)

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "core/sha256.h"

namespace decompiler {

namespace {

constexpr bool succeeded(NTSTATUS status) { return status >= 0; }

// The algorithm provider, opened once for the process and shared by every thread (CNG allows
// concurrent hash objects on one provider). Null when it cannot be opened.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE handle = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (!succeeded(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
      return BCRYPT_ALG_HANDLE{nullptr};
    return h;
  }();
  return handle;
}

}  // namespace

std::optional<Sha256Digest> ComputeSha256(std::string_view data) {
  BCRYPT_ALG_HANDLE alg = provider();
  if (!alg) return std::nullopt;
  DWORD objectLength = 0;
  ULONG written = 0;
  if (!succeeded(BCryptGetProperty(alg, BCRYPT_OBJECT_LENGTH,
                                   reinterpret_cast<PUCHAR>(&objectLength), sizeof objectLength,
                                   &written, 0)))
    return std::nullopt;
  std::vector<UCHAR> object(objectLength);
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!succeeded(BCryptCreateHash(alg, &hash, object.data(), objectLength, nullptr, 0, 0)))
    return std::nullopt;
  bool ok = true;
  // BCryptHashData takes a 32-bit length: larger inputs go in slices.
  constexpr size_t kSlice = size_t{1} << 30;
  for (size_t done = 0; ok && done < data.size();) {
    const size_t n = std::min(kSlice, data.size() - done);
    auto* p = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data() + done));
    ok = succeeded(BCryptHashData(hash, p, static_cast<ULONG>(n), 0));
    done += n;
  }
  Sha256Digest out{};
  ok = ok && succeeded(BCryptFinishHash(hash, out.data(), static_cast<ULONG>(out.size()), 0));
  BCryptDestroyHash(hash);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace decompiler

#endif
