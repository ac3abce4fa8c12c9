// A regular expression compiled on its first use, for patterns on paths most requests never
// take: a short run of the command pays only for the patterns its chunk reaches. Safe to use from
// any thread; never freed (nothing to tear down at exit), so it may be a function or namespace
// static. It converts to `const RE2&`, so it goes wherever a pattern does
// (RE2::PartialMatch(text, kPattern, &a)); members are reached through `->`.
#pragma once

#include <re2/re2.h>

#include <atomic>

namespace decompiler {

class LazyRegex {
 public:
  constexpr explicit LazyRegex(const char* pattern) : pattern_(pattern) {}
  LazyRegex(const LazyRegex&) = delete;
  LazyRegex& operator=(const LazyRegex&) = delete;

  const RE2& operator*() const {
    if (const RE2* re = re_.load(std::memory_order_acquire)) return *re;
    return compile();
  }
  const RE2* operator->() const { return &**this; }
  operator const RE2&() const { return **this; }  // NOLINT: used in place of the pattern

 private:
  // Threads that race on the first use each compile; one result is kept, the others dropped.
  const RE2& compile() const {
    const RE2* fresh = new RE2(pattern_);
    const RE2* expected = nullptr;
    if (re_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return *fresh;
    delete fresh;
    return *expected;
  }

  const char* pattern_;
  mutable std::atomic<const RE2*> re_{nullptr};
};

}  // namespace decompiler
