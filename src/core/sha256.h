// SHA-256 through the operating system's cryptography provider: Windows CNG (BCrypt) on Windows,
// OpenSSL libcrypto elsewhere. The rest of the library sees only this interface.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace decompiler {

using Sha256Digest = std::array<uint8_t, 32>;

// The digest of the bytes, or nothing when the provider fails. Safe to call from any thread.
std::optional<Sha256Digest> ComputeSha256(std::string_view data);

}  // namespace decompiler
