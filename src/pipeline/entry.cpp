// The library's entry points behind the C exports: buffer checks, result codes and the boundary
// that no failure crosses.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "pipeline/pipeline.h"

namespace decompiler {

char* mallocCopy(std::string_view s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (!p) return nullptr;
  // An empty view may hold a null data pointer, which memcpy must not receive even for zero bytes.
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

namespace {

// With no slot or an empty message nothing is written. If the copy cannot be allocated the slot
// becomes null, so a failure code can arrive without text.
void setError(char** out_error, std::string_view message) {
  if (out_error && !message.empty()) *out_error = mallocCopy(message);
}

}  // namespace

// A null pointer with length 0 counts as empty, and with length -5 as a null pointer. Callers cast
// the length to size_t only after this succeeds.
Status checkInputBuffer(const uint8_t* data, int64_t length) {
  if (length == 0) return DecompileError("input data is empty");
  if (data == nullptr) return DecompileError("input data pointer is null");
  if (length < 0) return DecompileError("input data length out of range");
  return Status::Ok();
}

int32_t luacEntry(const uint8_t* data, int64_t length, int32_t roblox_encoding,
                  const char* script_name, const char* smart_types, int32_t exact_bytecode,
                  char** out_source, int64_t* out_length, char** out_error) {
  if (out_source) *out_source = nullptr;
  if (out_length) *out_length = 0;
  if (out_error) *out_error = nullptr;
  try {
    if (!out_source) {
      setError(out_error, "out_source pointer is null");
      return 1;
    }
    Status check = checkInputBuffer(data, length);
    if (!check.ok()) {
      setError(out_error, check.error().Message);
      return 1;
    }
    // The only copy of the caller's bytes; everything after reads this one.
    const std::string input(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    const std::string scriptName = script_name ? script_name : "";
    const std::string smartTypes = smart_types ? smart_types : "";
    auto result = DecompileWithOptions(input, roblox_encoding != 0, scriptName, smartTypes,
                                       exact_bytecode != 0, false);
    if (!result.ok()) {
      setError(out_error, result.error().Message);
      return 2;
    }
    char* source = mallocCopy(*result);
    // Throwing sends a failed allocation through the handler below, so it ends as code 3 rather
    // than 2.
    if (!source) throw std::bad_alloc();
    *out_source = source;
    // The length leaves out the terminating NUL.
    if (out_length) *out_length = static_cast<int64_t>(result->size());
    return 0;
  } catch (const std::exception& ex) {
    if (out_source) {
      std::free(*out_source);
      *out_source = nullptr;
    }
    if (out_length) *out_length = 0;
    if (out_error) {
      std::free(*out_error);
      *out_error = nullptr;
      setError(out_error, std::string("internal error: ") + ex.what());
    }
    return 3;
  } catch (...) {
    if (out_source) {
      std::free(*out_source);
      *out_source = nullptr;
    }
    if (out_length) *out_length = 0;
    if (out_error) {
      std::free(*out_error);
      *out_error = nullptr;
      setError(out_error, "internal error: unknown exception");
    }
    return 3;
  }
}

int32_t isBytecodeEntry(const uint8_t* data, int64_t length) {
  try {
    if (!checkInputBuffer(data, length).ok()) return 0;
    const std::string input(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return ParseBytecode(input).ok() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace decompiler
