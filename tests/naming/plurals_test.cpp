// The singular of a plural name, shared by the element and list-parameter rules.
#include <gtest/gtest.h>

#include "naming/naming.h"

namespace decompiler {
namespace {

TEST(Plurals, Singular) {
  struct Case {
    const char* plural;
    const char* want;
  };
  const Case cases[] = {
      {"parts", "part"},
      {"boxes", "box"},
      {"classes", "class"},
      {"matches", "match"},
      {"dishes", "dish"},
      {"buzzes", "buzz"},
      {"entries", "entry"},
      {"enemies", "enemy"},
      {"movies", "movie"},  // a singular ending in "ie"
      {"ids", "id"},        // a short plural
      {"playerIds", "playerId"},
      {"children", "child"},  // irregular plurals
      {"activeChildren", "activeChild"},
      {"people", "person"},
      {"indices", "index"},
      {"leaves", "leaf"},
      {"heroes", "hero"},
      {"shoes", "shoe"},
      {"statuses", "status"},
      {"cases", "case"},
      {"queued_items", "queued_item"},
      {"Players", "Player"},  // the caller lowers the case
      {"status", ""},         // no plurals
      {"class", ""},
      {"analysis", ""},
      {"news", ""},
      {"its", ""},
      {"ies", ""},
      {"s", ""},
      {"", ""},
      {"list", ""},
      {"a.parts", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(singular(c.plural), c.want) << c.plural;
}

}  // namespace
}  // namespace decompiler
