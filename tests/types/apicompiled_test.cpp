// The compiled Roblox API tables the build embeds give, for every class and member of the data
// file, exactly the answers of the data file's text parsed at run time.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "types/internal.h"

namespace decompiler {
namespace {

// Puts the same questions to two implementations of the API queries and demands equal answers. The
// suite parses the text file once into ref_, which supplies both the names to ask about and the
// expected results, while api_ reads the embedded tables. Because the loops run over ref_, an
// empty reference would leave them nothing to compare, so a size check runs before each test. An
// unreadable file gives an empty string here.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class CompiledAPI : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string text =
        readFile(std::string(KESTRUNE_SOURCE_DIR) + "/data/roblox-api-dump.txt");
    ref_ = new RobloxAPIDump();
    // A failed parse leaves the dump empty and is reported by SetUp, not here.
    if (auto parsed = ParseRobloxAPIDumpText(text); parsed.ok()) *ref_ = std::move(*parsed);
  }
  void SetUp() override { ASSERT_GT(ref_->Classes.size(), 100u) << "the data file does not parse"; }
  static void TearDownTestSuite() {
    delete ref_;
    ref_ = nullptr;
  }

  // Class names ascending, and every name that a class declares a member under.
  static std::vector<std::string> classNames() {
    std::vector<std::string> out;
    for (const auto& [name, info] : ref_->Classes) out.push_back(name);
    // The order matters twice: the compiled class list is compared with it element by element, and
    // it decides which class counts as the next one.
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::set<std::string> declared(const RobloxClassInfo& c) {
    // The set merges names held in several of these containers, so each is asked once.
    std::set<std::string> out(c.AllMembers.begin(), c.AllMembers.end());
    for (const auto& [m, t] : c.Properties) out.insert(m);
    for (const auto& [m, t] : c.Methods) out.insert(m);
    for (const auto& [m, names] : c.HandlerParams) out.insert(m);
    return out;
  }

  // Shared by the whole suite and freed after its last test, whereas api_ is built anew with each
  // test's fixture object.
  static RobloxAPIDump* ref_;
  const CompiledRobloxAPI api_{embeddedRobloxAPITables()};
};

RobloxAPIDump* CompiledAPI::ref_ = nullptr;

TEST_F(CompiledAPI, TheProcessWideAPIIsTheCompiledTables) {
  const RobloxAPI* api = DefaultRobloxAPIDump();
  ASSERT_NE(api, nullptr);
  EXPECT_NE(dynamic_cast<const CompiledRobloxAPI*>(api), nullptr);
  // A second call must return the same object, not an equal one.
  EXPECT_EQ(api, DefaultRobloxAPIDump());
}

TEST_F(CompiledAPI, ClassesAndEnums) {
  const std::vector<std::string> names = classNames();
  ASSERT_GT(names.size(), 100u);
  const std::vector<std::string_view> compiled = api_.ClassNames();
  EXPECT_EQ(std::vector<std::string>(compiled.begin(), compiled.end()), names);
  std::vector<std::string> probes = names;
  // Enum names are asked as classes and class names as enums, so a mix-up between the two kinds
  // would show. The near misses added next differ by case, a trailing letter or space, or a
  // prefix.
  probes.insert(probes.end(), ref_->Enums.begin(), ref_->Enums.end());
  for (const char* absent : {"", "part", "Parts", "Instance ", "Enum.Material", "\xF0\x9F\x94\x92"})
    probes.emplace_back(absent);
  for (const std::string& n : probes) {
    EXPECT_EQ(api_.HasClass(n), ref_->HasClass(n)) << n;
    EXPECT_EQ(api_.HasEnum(n), ref_->HasEnum(n)) << n;
    EXPECT_EQ(api_.SuperclassOf(n), ref_->SuperclassOf(n)) << n;
  }
}

// Every member any class declares, asked of the class itself, its superclass and the next class
// in name order (which mostly lacks it): the declarations and the walks along the chain.
TEST_F(CompiledAPI, MembersOfEveryClass) {
  const std::vector<std::string> names = classNames();
  size_t asked = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const RobloxClassInfo& info = ref_->Classes.at(names[i]);
    std::set<std::string> members = declared(info);
    // The remainder wraps the last class round to the first.
    const std::string& next = names[(i + 1) % names.size()];
    const std::set<std::string> nextMembers = declared(ref_->Classes.at(next));
    members.insert(nextMembers.begin(), nextMembers.end());
    members.insert({"", "NoSuchMember", "name"});
    // A superclass may be the empty string, which then serves as a probe for an unknown class.
    for (const std::string& cls : {names[i], info.Superclass, next}) {
      for (const std::string& m : members) {
        ++asked;
        // ASSERT stops at the first difference, which keeps one bad table from printing thousands
        // of failures.
        ASSERT_EQ(api_.DeclaresMember(cls, m), ref_->DeclaresMember(cls, m)) << cls << "." << m;
        ASSERT_EQ(api_.DeclaredFieldType(cls, m), ref_->DeclaredFieldType(cls, m))
            << cls << "." << m;
        ASSERT_EQ(api_.DeclaredMethodReturn(cls, m), ref_->DeclaredMethodReturn(cls, m))
            << cls << ":" << m;
        ASSERT_EQ(api_.DeclaredHandlerParams(cls, m), ref_->DeclaredHandlerParams(cls, m))
            << cls << "." << m;
        ASSERT_EQ(api_.HasMember(cls, m), ref_->HasMember(cls, m)) << cls << "." << m;
        ASSERT_EQ(api_.LookupFieldType(cls, m), ref_->LookupFieldType(cls, m)) << cls << "." << m;
        ASSERT_EQ(api_.LookupMethodReturn(cls, m), ref_->LookupMethodReturn(cls, m))
            << cls << ":" << m;
        ASSERT_EQ(api_.LookupHandlerParams(cls, m), ref_->LookupHandlerParams(cls, m))
            << cls << "." << m;
      }
    }
  }
  // Guards against a loop that passes because it had little to ask.
  EXPECT_GT(asked, 20000u);
}

TEST_F(CompiledAPI, MergedTablesForEveryMemberName) {
  std::set<std::string> keys = {"", "NoSuchMember"};
  for (const auto& [name, info] : ref_->Classes) {
    const std::set<std::string> d = declared(info);
    keys.insert(d.begin(), d.end());
  }
  // These merged maps are walked as well, so a key that no class declares is still asked.
  for (const auto* map : {&ref_->eventParams, &ref_->callbackParams, &ref_->methodParams,
                          &ref_->fieldOwners, &ref_->methodOwners})
    for (const auto& [key, list] : *map) keys.insert(key);
  for (const std::string& k : keys) {
    // Each key goes to every table, including those that lack it, so absent answers are compared
    // too.
    for (APIParamTable t : {APIParamTable::Event, APIParamTable::Callback, APIParamTable::Method})
      ASSERT_EQ(api_.ParamNames(t, k), ref_->ParamNames(t, k)) << k;
    for (bool methods : {false, true})
      ASSERT_EQ(api_.Owners(methods, k), ref_->Owners(methods, k)) << k;
  }
}

TEST_F(CompiledAPI, SubtypesAndCommonAncestors) {
  const std::vector<std::string> names = classNames();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& cls = names[i];
    // The partners are the next class and one half the list away: with 10 classes, index 7 pairs
    // with 8 and 2.
    std::vector<std::string> others = {names[(i + 1) % names.size()],
                                       names[(i + names.size() / 2) % names.size()], "", cls,
                                       "NoSuchClass"};
    // Climbs until the superclass is missing or empty, adding each ancestor, so true subtype pairs
    // are covered at every depth.
    for (auto up = ref_->SuperclassOf(cls); up && !up->empty(); up = ref_->SuperclassOf(*up))
      others.emplace_back(*up);
    for (const std::string& o : others) {
      ASSERT_EQ(api_.IsSubtype(cls, o), ref_->IsSubtype(cls, o)) << cls << " < " << o;
      // The relation has a direction, so both orders are asked.
      ASSERT_EQ(api_.IsSubtype(o, cls), ref_->IsSubtype(o, cls)) << o << " < " << cls;
      ASSERT_EQ(api_.CommonAncestor(cls, o), ref_->CommonAncestor(cls, o)) << cls << ", " << o;
    }
  }
}

// Class detection from the members used on a parameter: each class's own members, alone and with
// a member of another class.
TEST_F(CompiledAPI, ClassDetection) {
  const std::vector<std::string> names = classNames();
  size_t found = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const RobloxClassInfo& info = ref_->Classes.at(names[i]);
    ParamEvidence ev;
    for (const auto& [m, t] : info.Properties)
      if (ev.FieldsRead.size() < 2) ev.FieldsRead.insert(m);
    for (const auto& [m, t] : info.Methods)
      if (ev.MethodsCalled.size() < 2) ev.MethodsCalled.insert(m);
    for (bool userdata : {false, true}) {
      ev.IsUserdata = userdata;
      const std::string want = ref_->DetectClassFromEvidence(ev);
      // Adds one for each non-empty answer, so a class can count twice, once per userdata setting.
      found += !want.empty();
      ASSERT_EQ(api_.DetectClassFromEvidence(ev), want) << names[i];
    }
    const RobloxClassInfo& other = ref_->Classes.at(names[(i + 7) % names.size()]);
    // ev still holds the first class's members and the userdata flag set by the loop's last pass.
    // The extra field makes the evidence mixed; if the other class has no properties, the previous
    // question is simply repeated.
    if (!other.Properties.empty()) ev.FieldsRead.insert(other.Properties.begin()->first);
    ASSERT_EQ(api_.DetectClassFromEvidence(ev), ref_->DetectClassFromEvidence(ev)) << names[i];
  }
  // Without this, two detectors that always answered with an empty string would agree and pass.
  EXPECT_GT(found, 100u);
}

}  // namespace
}  // namespace decompiler
