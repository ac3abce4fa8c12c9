// Stores that can raise keep their place; open-list helpers refuse shadowed globals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "harness.h"

namespace decompiler {
namespace {

using namespace decompiler::testing;

std::string run(const ChunkBuilder& cb) {
  auto r = translateChunk(cb.build());
  if (!r.ok()) return "error: " + r.error().message();
  return r.value();
}

Constant S(const char* s) { return StringConstant{s}; }
Constant N(double x) { return NumberConstant{x}; }
Constant Imp(int id0) { return ImportConstant{importAux(id0)}; }

struct keyCase {
  const char* name;
  uint32_t load;  // loads the key into r2 (a NOP when the key is the parameter r0)
  int keyReg;
  const char* entry;
  bool mayRaise;
};

// local t = {}  t[key] = 1  with t never read again: a key that may be nil or
// NaN makes the store an error at run time, so it must survive.
TEST(StoreEffects, DeadConstructorKeepsStoresThatMayRaise) {
  const keyCase cases[] = {
      {"nil", ad(Op::LOADNIL, 2, 0), 2, "[nil] = 1", true},
      {"nan", ad(Op::LOADK, 2, 0), 2, "[(0/0)] = 1", true},
      {"parameter", abc(Op::NOP, 0), 0, "] = 1", true},
      {"string", ad(Op::LOADK, 2, 1), 2, "", false},
      {"number", ad(Op::LOADN, 2, 3), 2, "", false},
  };
  for (const keyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkBuilder cb;
    cb.proto.Parameters = 1;
    cb.constants({N(std::numeric_limits<double>::quiet_NaN()), S("a")})
        .code({abc(Op::NEWTABLE, 1, 0, 0), 0, c.load, ad(Op::LOADN, 3, 1),
               abc(Op::SETTABLE, 3, 1, c.keyReg), abc(Op::RETURN, 0, 1)});
    std::string out = run(cb);
    if (c.mayRaise) {
      EXPECT_NE(out.find(c.entry), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("= 1"), std::string::npos) << out;
    }
  }
}

// local t = {}  t[nil] = 1  print()  return t: the failing store comes first.
TEST(StoreEffects, RaisingStoreStaysBeforeLaterCalls) {
  ChunkBuilder cb;
  cb.constants({S("print"), Imp(0)})
      .code({abc(Op::NEWTABLE, 0, 0, 0), 0, ad(Op::LOADNIL, 1, 0), ad(Op::LOADN, 2, 1),
             abc(Op::SETTABLE, 2, 0, 1), ad(Op::GETIMPORT, 1, 1), importAux(0),
             abc(Op::CALL, 1, 1, 1), abc(Op::RETURN, 0, 2)});
  std::string out = run(cb);
  size_t store = out.find("[nil] = 1");
  size_t call = out.find("print()");
  ASSERT_NE(store, std::string::npos) << out;
  ASSERT_NE(call, std::string::npos) << out;
  EXPECT_LT(store, call) << out;
}

// Constant string and number keys still fold into the constructor.
TEST(StoreEffects, OrdinaryKeysStillFold) {
  ChunkBuilder cb;
  cb.constants({S("a b")})
      .code({abc(Op::NEWTABLE, 0, 0, 0), 0, ad(Op::LOADK, 1, 0), ad(Op::LOADN, 2, 1),
             abc(Op::SETTABLE, 2, 0, 1), ad(Op::LOADN, 1, 5), ad(Op::LOADN, 2, 2),
             abc(Op::SETTABLE, 2, 0, 1), abc(Op::RETURN, 0, 2)});
  EXPECT_EQ(run(cb), "return {[\"a b\"] = 1, [5] = 2}");
}

// function(t) t[1], ... = f() end: the open list past SETLIST goes through
// table.pack, which must not be emitted while a local named table is visible.
TEST(OpenListGlobals, ShadowedTableFailsTheRequest) {
  auto chunk = [](const char* paramName) {
    ChunkBuilder cb;
    cb.proto.Parameters = 1;
    cb.proto.LocVars = {LocVar{paramName, 0, 6, 0}};
    cb.constants({S("f"), Imp(0)})
        .code({ad(Op::GETIMPORT, 1, 1), importAux(0), abc(Op::CALL, 1, 1, 0),
               abc(Op::SETLIST, 0, 1, 0), 1, abc(Op::RETURN, 0, 1)});
    return cb;
  };
  EXPECT_NE(run(chunk("t")).find("table.pack(f())"), std::string::npos) << run(chunk("t"));
  EXPECT_EQ(run(chunk("table")),
            "error: Open value list at word 3 needs the global table, which a local shadows");
}

// The same helper is refused when only the debug name of an upvalue shadows.
TEST(OpenListGlobals, ShadowingUpvalueIsSeen) {
  ChunkBuilder cb;
  cb.proto.Upvalues = 1;
  cb.proto.UpvalueNames = {"table"};
  cb.constants({S("f"), Imp(0)})
      .code({ad(Op::GETIMPORT, 1, 1), importAux(0), abc(Op::CALL, 1, 1, 0),
             abc(Op::SETLIST, 0, 1, 0), 1, abc(Op::RETURN, 0, 1)});
  std::string out = run(cb);
  EXPECT_NE(out.find("needs the global table"), std::string::npos) << out;
}

}  // namespace
}  // namespace decompiler
