// The block's register -> pending value container against an ordered map.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "translate/block.h"

namespace decompiler {
namespace {

// Same entries in the same (register) order, holding the very same values.
void expectSame(const pendingValues& p, const std::map<int, ValuePtr>& m) {
  ASSERT_EQ(p.size(), m.size());
  auto it = p.begin();
  for (const auto& [r, v] : m) {
    EXPECT_EQ(it->first, r);
    EXPECT_EQ(it->second, v);
    ++it;
  }
}

// Both iterators at their end, or both at an entry of the same register.
template <class PI, class MI>
void expectSameEntry(const pendingValues& p, PI pi, const std::map<int, ValuePtr>& m, MI mi) {
  ASSERT_EQ(pi == p.end(), mi == m.end());
  if (pi != p.end()) {
    EXPECT_EQ(pi->first, mi->first);
  }
}

TEST(PendingValues, MatchesAnOrderedMapUnderMixedOperations) {
  pendingValues p;
  std::map<int, ValuePtr> m;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % 24);
  };
  for (int step = 0; step < 2000; ++step) {
    const int op = next() % 6, reg = next();
    switch (op) {
      case 0:
      case 1: {
        ValuePtr v = newValue(std::to_string(step), kPrecName);
        p[reg] = v;
        m[reg] = v;
        break;
      }
      case 2:
        EXPECT_EQ(p.erase(reg), m.erase(reg));
        break;
      case 3: {
        // Erasing through an iterator returns the next entry.
        auto pi = p.find(reg);
        auto mi = m.find(reg);
        ASSERT_EQ(pi == p.end(), mi == m.end());
        if (pi != p.end()) {
          auto pn = p.erase(pi);
          auto mn = m.erase(mi);
          expectSameEntry(p, pn, m, mn);
        }
        break;
      }
      case 4: {
        // Reading a missing register inserts an empty entry, as a map does.
        EXPECT_EQ(p[reg], m[reg]);
        break;
      }
      default: {
        EXPECT_EQ(p.count(reg), m.count(reg));
        for (int r : {reg - 1, reg, reg + 1}) {
          expectSameEntry(p, p.lower_bound(r), m, m.lower_bound(r));
          expectSameEntry(p, p.upper_bound(r), m, m.upper_bound(r));
        }
        break;
      }
    }
    expectSame(p, m);
  }
  pendingValues copy = p;
  expectSame(copy, m);
  p.clear();
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(p.upper_bound(0), p.end());
  EXPECT_EQ(p.find(0), p.end());
  expectSame(copy, m);
}

}  // namespace
}  // namespace decompiler
