// A regular expression compiled on its first use, for patterns on paths most requests never
// take. Safe to use from any thread; never freed, so it may be a function or namespace static.
#pragma once

#include <re2/re2.h>

#include <mutex>

namespace decompiler {

class LazyRegex {
 public:
  constexpr explicit LazyRegex(const char* pattern) : pattern_(pattern) {}
  LazyRegex(const LazyRegex&) = delete;
  LazyRegex& operator=(const LazyRegex&) = delete;

  const RE2& operator*() const {
    std::call_once(once_, [this] { re_ = new RE2(pattern_); });
    return *re_;
  }
  const RE2* operator->() const { return &**this; }

 private:
  const char* pattern_;
  mutable std::once_flag once_;
  mutable const RE2* re_ = nullptr;
};

}  // namespace decompiler
