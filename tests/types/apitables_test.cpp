// Built-in Roblox and standard-library tables, the class-name test, and the registry of type
// systems.
#include <gtest/gtest.h>

#include "types/internal.h"

namespace decompiler {
namespace {

using K = TypeKind;

// The unnamed namespace keeps this helper local to its source file, so it does not clash with the
// one of the same name in the API dump tests.
InferredType T(K k, bool opt = false, std::string name = "") {
  return InferredType{k, opt, std::move(name)};
}

TEST(RobloxTables, ClassNames) {
  struct Case {
    const char* name;
    // The answer when null is passed for the dump and only the built-in list of common classes can
    // decide.
    bool withoutDump;
    bool withDump;
  };
  const Case cases[] = {
      {"Part", true, true},      {"part", false, false},
      {"Object", false, true},  // the root class of the dump, not a common class
      {"Vector3", false, false}, {"ProximityPromptService", true, true},
      {"", false, false},
  };
  const RobloxAPI* dump = DefaultRobloxAPIDump();
  ASSERT_NE(dump, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(isRobloxClassNameWithDump(nullptr, c.name), c.withoutDump) << c.name;
    EXPECT_EQ(isRobloxClassNameWithDump(dump, c.name), c.withDump) << c.name;
    // The public test uses the process-wide dump, so it has to agree with the explicit call above.
    EXPECT_EQ(IsRobloxClassName(c.name), c.withDump) << c.name;
  }
  // A common class the dump lacks is still a class.
  RobloxAPIDump small;
  EXPECT_TRUE(isRobloxClassNameWithDump(&small, "Humanoid"));
}

TEST(RobloxTables, StdlibResults) {
  struct Case {
    const char* path;
    bool found;
    InferredType t;
  };
  // Paths are matched whole and by case, so Math.floor is not found. math.huge is a constant and
  // not a function, so it has no result type. tonumber is optional because it returns nil for text
  // that is no number.
  const Case cases[] = {
      {"tonumber", true, T(K::Number, true)},
      {"math.floor", true, T(K::Number)},
      {"string.split", true, T(K::Table)},
      {"buffer.create", true, T(K::Named, false, "buffer")},
      {"coroutine.running", true, T(K::Thread)},
      {"vector.cross", true, T(K::Vector)},
      {"rawequal", true, T(K::Boolean)},
      {"typeof", true, T(K::String)},
      {"math.huge", false, {}},
      {"Math.floor", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    auto [t, ok] = CoreStdlibReturnType(c.path);
    EXPECT_EQ(ok, c.found) << c.path;
    if (c.found) {
      EXPECT_EQ(t, c.t) << c.path;
    }
  }
}

TEST(RobloxTables, OsDateDependsOnItsFormat) {
  struct Case {
    CallArg first;
    // False means that no type is given at all, not that a table is reported.
    bool isString;
  };
  // What counts is whether the text starts with *t after an optional exclamation mark: "!*t!" and
  // "*tx" do, while "t*" does not and stays a string. A default CallArg is treated like an unknown
  // argument and not like an absent one.
  const Case cases[] = {
      {{CallArgKind::Absent, ""}, true},
      {{CallArgKind::StringLiteral, "%Y-%m-%d"}, true},
      {{CallArgKind::StringLiteral, ""}, true},
      {{CallArgKind::StringLiteral, "!%H:%M"}, true},
      {{CallArgKind::StringLiteral, "t*"}, true},
      {{CallArgKind::StringLiteral, "*t"}, false},
      {{CallArgKind::StringLiteral, "!*t"}, false},
      {{CallArgKind::StringLiteral, "*tx"}, false},
      {{CallArgKind::StringLiteral, "!*t!"}, false},
      // A format that is not a literal may be either.
      {{CallArgKind::Other, ""}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    auto [t, ok] = CoreStdlibReturnType("os.date", c.first);
    EXPECT_EQ(ok, c.isString) << c.first.Text;
    if (ok) {
      EXPECT_EQ(t, T(K::String));
    }
  }
  // Other functions do not look at the argument.
  EXPECT_TRUE(CoreStdlibReturnType("os.time", {CallArgKind::StringLiteral, "*t"}).second);
}

TEST(RobloxTables, CallMethodAndFieldResults) {
  EXPECT_EQ(robloxCallReturnType("Instance.new"),
            std::make_pair(T(K::Named, false, "Instance"), true));
  EXPECT_EQ(robloxCallReturnType("task.delay"), std::make_pair(T(K::Thread), true));
  EXPECT_EQ(robloxCallReturnType("UDim2.fromOffset").first, T(K::Named, false, "UDim2"));
  // Only the exact spelling is in the table; New with a capital is another path.
  EXPECT_FALSE(robloxCallReturnType("Instance.New").second);

  EXPECT_EQ(robloxMethodReturnType("WaitForChild").first, T(K::Named, false, "Instance"));
  // FindFirstChild may return nil and is optional, while WaitForChild above is given as a plain
  // Instance.
  EXPECT_EQ(robloxMethodReturnType("FindFirstChild").first, T(K::Named, true, "Instance"));
  EXPECT_EQ(robloxMethodReturnType("GetTags").first, T(K::Table));
  // Destroy returns nothing, so there is no type to report.
  EXPECT_FALSE(robloxMethodReturnType("Destroy").second);

  struct Case {
    const char* cls;
    const char* field;
    bool found;
    InferredType t;
  };
  const Case cases[] = {
      {"RaycastResult", "Instance", true, T(K::Named, false, "BasePart")},
      {"UDim2", "X", true, T(K::Named, false, "UDim")},
      {"UDim2", "Height", true, T(K::Named, false, "UDim")},
      {"Player", "Character", true, T(K::Named, true, "Model")},
      {"Players", "LocalPlayer", true, T(K::Named, true, "Player")},
      {"Humanoid", "RootPart", true, T(K::Named, true, "BasePart")},
      {"BasePart", "Anchored", true, T(K::Boolean)},
      {"Vector3", "Unit", true, T(K::Named, false, "Vector3")},
      // Rows are looked up by exact name only; inheritance is the caller's business.
      {"Part", "Anchored", false, {}},
      {"Player", "Name", false, {}},
      {"Nope", "X", false, {}},
  };
  for (const Case& c : cases) {
    auto [t, ok] = robloxFieldType(c.cls, c.field);
    EXPECT_EQ(ok, c.found) << c.cls << "." << c.field;
    if (c.found) {
      EXPECT_EQ(t, c.t) << c.cls << "." << c.field;
    }
  }
}

TEST(RobloxTables, NameSets) {
  EXPECT_TRUE(IsRobloxInstanceMethod("GetAttributeChangedSignal"));
  EXPECT_TRUE(IsRobloxInstanceMethod("Clone"));
  // Destroy is a real instance method, so a false answer here does not mean that instances lack
  // the method.
  EXPECT_FALSE(IsRobloxInstanceMethod("Destroy"));
  EXPECT_TRUE(isRobloxDatatypeName("Secret"));
  EXPECT_TRUE(isRobloxDatatypeName("Instance"));
  EXPECT_FALSE(isRobloxDatatypeName("Part"));
  EXPECT_TRUE(isBasePartClass("VehicleSeat"));
  // The set holds the derived classes and not the base class itself, so a caller that means both
  // has to test BasePart separately. GuiObject below follows the same rule.
  EXPECT_FALSE(isBasePartClass("BasePart"));
  EXPECT_TRUE(isGuiObjectClass("CanvasGroup"));
  EXPECT_FALSE(isGuiObjectClass("GuiObject"));
  EXPECT_TRUE(isGenericMemberName("Result"));
  EXPECT_FALSE(isGenericMemberName("Anchored"));
}

// ---- Registry ---------------------------------------------------------------------------------

std::shared_ptr<ExternalTypeDetector> detector(std::string name) {
  // Only the name is filled in, because the registry tests compare pointers and never run a
  // detector.
  auto d = std::make_shared<ExternalTypeDetector>();
  d->Name = std::move(name);
  return d;
}

TEST(TypeSystems, EmptyRegistry) {
  TypeDetectorRegistry reg;
  EXPECT_EQ(reg.ValidSystems(), std::vector<std::string>{"none"});
  // Blank input turns into the default name without a look at what is registered. That is why
  // Normalize succeeds here while Resolve of the same default fails below.
  auto n = reg.Normalize("  ");
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, "roblox");
  auto r = reg.Resolve("");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message, R"(smart types system "roblox" is not registered)");
  // A name that is written out is checked against the registered systems, even if it equals the
  // default.
  EXPECT_EQ(reg.Normalize("roblox").error().Message,
            R"(invalid smart types system "roblox" (choose from 'none'))");
  auto none = reg.Resolve(" NONE\t");
  ASSERT_TRUE(none.ok());
  // Success with a null pointer means that smart types are switched off, so callers must check for
  // null as well as for an error.
  EXPECT_EQ(*none, nullptr);
}

TEST(TypeSystems, RegistrationReplacesAndIgnores) {
  TypeDetectorRegistry reg;
  auto builtIn = detector("roblox");
  reg.Register("roblox", builtIn);
  auto other = detector("other roblox");
  // The key is trimmed and put in lower case before it is stored, so this replaces the first
  // detector. The detector's own Name plays no part in the key.
  reg.Register("  Roblox\n", other);
  EXPECT_EQ(reg.Lookup("ROBLOX"), other.get());
  auto r = reg.Resolve("");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, other.get());

  // An empty name, the reserved name none and a null detector are dropped without an error, so the
  // list below stays at two names.
  reg.Register("", detector("x"));
  reg.Register(" None ", detector("x"));
  reg.Register("extra", nullptr);
  EXPECT_EQ(reg.ValidSystems(), (std::vector<std::string>{"none", "roblox"}));

  reg.Register("Alpha", detector("alpha"));
  // The list is sorted by name and not by order of registration, and none takes its place among
  // the others.
  EXPECT_EQ(reg.ValidSystems(), (std::vector<std::string>{"alpha", "none", "roblox"}));
  auto alpha = reg.Normalize(" ALPHA ");
  ASSERT_TRUE(alpha.ok());
  EXPECT_EQ(*alpha, "alpha");
  EXPECT_EQ(reg.Normalize("beta").error().Message,
            R"(invalid smart types system "beta" (choose from 'alpha', 'none', 'roblox'))");
}

TEST(TypeSystems, ProcessRegistry) {
  // The built-in system is there from load on; the option's error shows the value as given.
  EXPECT_EQ(ValidSmartTypeSystems(), (std::vector<std::string>{"none", "roblox"}));
  const ExternalTypeDetector* d = LookupExternalTypeDetector(" roblox ");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Name, "roblox");
  // The lookup trims its input, but the message quotes the text with its blank and capital letter.
  EXPECT_EQ(NormalizeSmartTypes(" Foo").error().Message,
            R"(invalid smart types system " Foo" (choose from 'none', 'roblox'))");
  // The expected text is a raw string, so the message holds a backslash and a letter where the
  // input had a tab, and \x7f spelled out for the control byte.
  EXPECT_EQ(NormalizeSmartTypes("a\tb\x7f").error().Message,
            R"(invalid smart types system "a\tb\x7f" (choose from 'none', 'roblox'))");
  // Printable characters outside ASCII pass unchanged, while U+FFFF, which is no character, is
  // written as an escape.
  EXPECT_EQ(
      NormalizeSmartTypes("\xf0\x9f\x94\x92\xef\xbf\xbf").error().Message,
      "invalid smart types system \"\xf0\x9f\x94\x92\\uffff\" (choose from 'none', 'roblox')");
}

}  // namespace
}  // namespace decompiler
