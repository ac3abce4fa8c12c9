// The Roblox API dump: line grammar, type texts, queries, class detection, the embedded gzip data,
// damaged streams and concurrent first use.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "analysis/analysis.h"
#include "types/internal.h"

namespace decompiler {
namespace {

using K = TypeKind;

// The defaults leave a plain kind, so T(K::Number) is a non-optional type with no name. A name is
// passed only together with K::Named.
InferredType T(K k, bool opt = false, std::string name = "") {
  return InferredType{k, opt, std::move(name)};
}

// A small dump in the grammar of the embedded data, with the malformed and tagged lines the parser
// must skip.
const char* const kSmallDump =
    "Class Object : <<<ROOT>>> [NotCreatable] [NotReplicated]\n"
    "\tProperty Object.ClassName: string [ReadOnly]\n"
    "\tFunction Object:IsA(className: string) -> boolean [CustomLuaState]\n"
    "\tEvent Object.Changed(property: string)\n"
    "Class Instance : Object [NotCreatable]\n"
    "\tProperty Instance.Name: string\n"
    "\tProperty Instance.Parent: Instance?\n"
    "\tFunction Instance:FindFirstChild(name: string, recursive: boolean?) -> Instance?\n"
    "\tFunction Instance:Destroy() -> ()\n"
    "\tFunction Instance:GetChildren() -> Instances\n"
    "\tFunction Instance:NoArrow(x)\n"
    "\tProperty Instance.Secret: string {\xF0\x9F\x94\x92RobloxScript}\n"
    "\tProperty Instance.Internal: number [NotScriptable]\n"
    "\tFunction Instance:Probe() -> number {\xF0\x9F\x9A\xA7InternalTest}\n"
    "Class PVInstance : Instance [NotCreatable]\n"
    "\tFunction PVInstance:GetPivot() -> CFrame\n"
    "Class BasePart : PVInstance [NotCreatable]\n"
    "\tProperty BasePart.Anchored: boolean\n"
    "\tProperty BasePart.Position: Vector3\n"
    "\tEvent BasePart.Touched(otherPart: BasePart)\n"
    "\tProperty BasePart.Twice: number\n"
    "\tProperty BasePart.Twice: string [Deprecated]\n"
    "\tProperty BasePart.Later: number [Deprecated]\n"
    "\tProperty BasePart.Later: string\n"
    "\tCallback BasePart.OnHit(x) -> ()\n"
    "\tProperty BasePart.Flag: boolean [Hidden]\n"
    "\tEvent BasePart.Gone(x) [Deprecated]\n"
    "Class Part : BasePart\n"
    "\tProperty Part.Shape: Enum.PartType\n"
    "\tProperty Part.Shared: number\n"
    "Class MeshPart : BasePart\r\n"
    "\tProperty MeshPart.MeshId: Content\r\n"
    "Class Model : PVInstance\n"
    "\tProperty Model.PrimaryPart: BasePart?\n"
    "\tFunction Model:GetExtentsSize() -> Vector3\n"
    "Class Folder : Instance\n"
    "\tProperty Folder.Shared: number\n"
    "\tProperty Folder.Shared2: number\n"
    "Class Capture : Object\n"
    "\tProperty Capture.Shared2: number\n"
    "Class Broken\n"
    "\tProperty Broken.X: number\n"
    "Class Loose : Instance\n"
    "    Property Loose.Blank: number\n"
    "\tWeird line\n"
    "\tProperty Loose.NoColon number\n"
    "\tProperty Loose:Reversed. number\n"
    "\tFunction Loose.NoParen\n"
    "\n"
    "Enum PartType\n"
    "\tEnumItem PartType.Ball : 0\n"
    "\tProperty PartType.Fake: number\n"
    "Enum Material [Deprecated]\n";

// An ASSERT macro cannot be used in a function that returns a value, so a failed parse is recorded
// by EXPECT_TRUE and the caller goes on with an empty dump instead of reading a missing value.
RobloxAPIDump smallDump() {
  auto d = ParseRobloxAPIDumpText(kSmallDump);
  EXPECT_TRUE(d.ok());
  return d.ok() ? std::move(d).value() : RobloxAPIDump{};
}

// Takes the names from the class's own record, so inherited members do not appear. An unknown
// class gives the empty set, just as a class without members does; a test that expects an empty
// set has to check elsewhere that the class exists.
std::set<std::string> members(const RobloxAPIDump& d, std::string_view cls) {
  auto it = d.Classes.find(cls);
  if (it == d.Classes.end()) return {};
  return {it->second.AllMembers.begin(), it->second.AllMembers.end()};
}

TEST(APIDump, ParseTypeText) {
  struct Case {
    const char* text;
    bool ok;
    InferredType t;
  };
  // Blanks before the type and a tag after it are ignored, so "  int64 [ReadOnly]" gives a number,
  // and a trailing question mark sets the optional flag even after a closing brace. Table types
  // keep neither key nor value type. Texts that cannot be named as one type, such as a keyword
  // after the dot in Enum.end or the second dot in Enum.A.B, are refused rather than cut down to
  // something usable.
  const Case cases[] = {
      {"number?", true, T(K::Number, true)},
      {"  int64 [ReadOnly]", true, T(K::Number)},
      {"float", true, T(K::Number)},
      {"double?", true, T(K::Number, true)},
      {"string", true, T(K::String)},
      {"boolean", true, T(K::Boolean)},
      {"Function?", true, T(K::Function, true)},
      {"buffer", true, T(K::Named, false, "buffer")},
      {"Instance?", true, T(K::Named, true, "Instance")},
      {"Enum.KeyCode?", true, T(K::Named, true, "Enum.KeyCode")},
      {"Content", true, T(K::Named, false, "Content")},
      {"{ [string]: any }?", true, T(K::Table, true)},
      {"{[number]: Instance}", true, T(K::Table)},
      {"{ never closed", false, {}},
      {"()", false, {}},
      {"() -> ()", false, {}},
      {"...any", false, {}},
      {"", false, {}},
      {"any", false, {}},
      {"unknown?", false, {}},
      {"void", false, {}},
      {"Tuple", false, {}},
      {"Objects", false, {}},
      {"Instances", false, {}},
      {"CoordinateFrame", false, {}},
      {"Enum.end", false, {}},
      {"Enum.A.B", false, {}},
      {"end", false, {}},
      {"(number, string)", false, {}},
      {"Vector3|nil", false, {}},
  };
  for (const Case& c : cases) {
    auto [t, ok] = parseAPIDumpType(c.text);
    EXPECT_EQ(ok, c.ok) << c.text;
    // The type that comes with a refusal is not part of the contract, so it is compared for
    // accepted texts only.
    if (c.ok) {
      EXPECT_EQ(t, c.t) << c.text;
    }
  }
}

TEST(APIDump, NonScriptableTags) {
  for (const char* tag :
       {"[NotScriptable]", "\xF0\x9F\x94\x92RobloxEngine", "\xF0\x9F\x94\x92RobloxScript",
        "\xF0\x9F\x94\x92"
        "CoreScript",
        "\xF0\x9F\x94\x92LocalUser", "\xF0\x9F\x9A\xA7InternalTest"})
    EXPECT_TRUE(isNonScriptableAPILine(std::string("\tProperty A.B: number {") + tag + "}")) << tag;
  // The same leading bytes followed by another word do not hide a line, and neither does ReadOnly,
  // so the match must take in the word and not just the symbol.
  EXPECT_FALSE(isNonScriptableAPILine("\tProperty A.B: number [ReadOnly] {\xF0\x9F\x94\x92Safe}"));
}

TEST(APIDump, Grammar) {
  RobloxAPIDump d = smallDump();
  std::set<std::string> classes;
  for (const auto& [name, info] : d.Classes) {
    EXPECT_EQ(info.Name, name);
    // The class lines of the small dump carry tags such as [NotCreatable] and [NotReplicated],
    // which must not be taken for the tags that hide a declaration from scripts.
    EXPECT_FALSE(info.NotScriptable);
    classes.insert(name);
  }
  // "Class Broken" has no " : " and declares nothing.
  EXPECT_EQ(classes, (std::set<std::string>{"Object", "Instance", "PVInstance", "BasePart", "Part",
                                            "MeshPart", "Model", "Folder", "Capture", "Loose"}));
  // The <<<ROOT>>> marker is stored as an empty superclass, not as the name of a class.
  EXPECT_EQ(d.Classes.at("Object").Superclass, "");
  EXPECT_EQ(d.Classes.at("Instance").Superclass, "Object");
  // This class line ends in a carriage return and a line feed. If the carriage return were kept,
  // the superclass would be "BasePart\r" and match no class.
  EXPECT_EQ(d.Classes.at("MeshPart").Superclass, "BasePart");
  EXPECT_EQ((std::set<std::string>(d.Enums.begin(), d.Enums.end())),
            (std::set<std::string>{"PartType", "Material"}));

  // Tagged lines leave no trace; functions without a usable return type still count as members.
  EXPECT_EQ(members(d, "Instance"), (std::set<std::string>{"Name", "Parent", "FindFirstChild",
                                                           "Destroy", "GetChildren", "NoArrow"}));
  const auto& inst = d.Classes.at("Instance");
  // Of the five untagged functions and properties that could matter here, only FindFirstChild has
  // a return text that gives a type. Destroy returns (), GetChildren returns Instances, which
  // parseAPIDumpType refuses, and NoArrow has no return part at all.
  EXPECT_EQ(inst.Methods.size(), 1u);
  EXPECT_EQ(inst.Methods.at("FindFirstChild"), T(K::Named, true, "Instance"));
  EXPECT_EQ(inst.Properties.at("Parent"), T(K::Named, true, "Instance"));
  // Hidden members must be missing from the owner index as well as from the class, because class
  // detection starts from the owners of the names a script uses.
  EXPECT_FALSE(d.fieldOwners.count("Secret"));
  EXPECT_FALSE(d.fieldOwners.count("Internal"));
  EXPECT_FALSE(d.methodOwners.count("Probe"));

  // Deprecated declarations do not replace earlier ones; events and callbacks have fixed types.
  const auto& part = d.Classes.at("BasePart");
  // The untagged number line comes first and the deprecated string line second, so the first type
  // stays.
  EXPECT_EQ(part.Properties.at("Twice"), T(K::Number));
  // Here the order is the other way round: the deprecated number comes first and the untagged
  // string after it takes its place.
  EXPECT_EQ(part.Properties.at("Later"), T(K::String));
  EXPECT_EQ(part.Properties.at("Touched"), T(K::Named, false, "RBXScriptSignal"));
  EXPECT_EQ(part.Properties.at("Gone"), T(K::Named, false, "RBXScriptSignal"));
  EXPECT_EQ(part.Properties.at("OnHit"), T(K::Function));
  // Hidden and deprecated members have their types but no owners.
  EXPECT_EQ(part.Properties.at("Flag"), T(K::Boolean));
  EXPECT_FALSE(d.fieldOwners.count("Flag"));
  EXPECT_FALSE(d.fieldOwners.count("Gone"));
  // Twice and Later are each declared on two lines, but one of the two is deprecated and adds no
  // owner, so BasePart is listed once.
  EXPECT_EQ(d.fieldOwners.at("Twice"), std::vector<std::string>{"BasePart"});
  EXPECT_EQ(d.fieldOwners.at("Later"), std::vector<std::string>{"BasePart"});
  EXPECT_EQ(d.Classes.at("MeshPart").Properties.at("MeshId"), T(K::Named, false, "Content"));
  EXPECT_EQ(d.Classes.at("Part").Properties.at("Shape"), T(K::Named, false, "Enum.PartType"));

  // Owner lists are sorted, whatever the declaration order.
  EXPECT_EQ(d.fieldOwners.at("Shared"), (std::vector<std::string>{"Folder", "Part"}));
  // IsA carries the tag [CustomLuaState], which neither hides a method nor takes its owner away.
  EXPECT_EQ(d.methodOwners.at("IsA"), std::vector<std::string>{"Object"});
  // A method without a known return type still has an owner, so it can serve as evidence for a
  // class although LookupMethodReturn finds nothing for it.
  EXPECT_EQ(d.methodOwners.at("NoArrow"), std::vector<std::string>{"Instance"});

  // Lines after a broken class line, under an enum, indented with blanks or malformed are skipped.
  EXPECT_TRUE(members(d, "Loose").empty());
  // The class line of Broken opens no class, and the member under it must not be credited to
  // Capture, the class declared just before it, either.
  EXPECT_FALSE(d.fieldOwners.count("X"));
  EXPECT_FALSE(d.fieldOwners.count("Fake"));
}

// The second line for A starts a new record instead of adding to the first one: the superclass
// goes from empty to B, and X is gone while Y stays. B itself is never declared, which does not
// fail the parse.
TEST(APIDump, LaterClassLineReplacesEarlier) {
  auto d = ParseRobloxAPIDumpText(
      "Class A : <<<ROOT>>>\n\tProperty A.X: number\nClass A : B [Tag]\n\tProperty A.Y: string\n");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->Classes.at("A").Superclass, "B");
  EXPECT_EQ(members(*d, "A"), std::set<std::string>{"Y"});
}

TEST(APIDump, ChainQueries) {
  RobloxAPIDump d = smallDump();
  EXPECT_TRUE(d.HasClass("Part"));
  // Class names are matched by case, and an enum such as PartType is not a class.
  EXPECT_FALSE(d.HasClass("part"));
  EXPECT_FALSE(d.HasClass("PartType"));

  EXPECT_TRUE(d.HasMember("Part", "ClassName"));  // declared on the root only
  EXPECT_TRUE(d.HasMember("Part", "Shape"));
  // PrimaryPart is declared on Model, which shares ancestors with Part but is not one of them. The
  // search goes up the superclass chain and not across to other branches.
  EXPECT_FALSE(d.HasMember("Part", "PrimaryPart"));
  EXPECT_FALSE(d.HasMember("Nope", "Name"));

  EXPECT_TRUE(d.IsSubtype("Part", "Instance"));
  EXPECT_TRUE(d.IsSubtype("Part", "Object"));
  // The relation is strict: a class is not a subtype of itself. Code that wants to accept the
  // class too has to compare the names first.
  EXPECT_FALSE(d.IsSubtype("Part", "Part"));
  EXPECT_FALSE(d.IsSubtype("Instance", "Part"));
  EXPECT_FALSE(d.IsSubtype("", "Object"));
  EXPECT_FALSE(d.IsSubtype("Nope", "Object"));

  EXPECT_EQ(d.LookupFieldType("Part", "Anchored"), std::make_pair(T(K::Boolean), true));
  EXPECT_EQ(d.LookupFieldType("Model", "Name"), std::make_pair(T(K::String), true));
  // Changed is an event of the root, so the lookup climbs from Part over BasePart, PVInstance and
  // Instance to Object before it finds the signal type.
  EXPECT_EQ(d.LookupFieldType("Part", "Changed").first, T(K::Named, false, "RBXScriptSignal"));
  // Part does inherit GetPivot, but as a method. Fields and methods are looked up apart, so a
  // field query must not find it.
  EXPECT_FALSE(d.LookupFieldType("Part", "GetPivot").second);
  EXPECT_FALSE(d.LookupFieldType("Nope", "Name").second);
  EXPECT_EQ(d.LookupMethodReturn("Part", "GetPivot"),
            std::make_pair(T(K::Named, false, "CFrame"), true));
  EXPECT_EQ(d.LookupMethodReturn("Model", "IsA"), std::make_pair(T(K::Boolean), true));
  // Destroy is an inherited member with the return text (), so the flag means that no return type
  // is known, not that the method is missing.
  EXPECT_FALSE(d.LookupMethodReturn("Part", "Destroy").second);

  struct Case {
    const char* a;
    const char* b;
    const char* want;
  };
  // For Part and Model the chains are Part, BasePart, PVInstance and Model, PVInstance, so the
  // first class they share is PVInstance. A class counts as its own ancestor here, unlike in
  // IsSubtype, which is why Part and BasePart give BasePart. Two equal names give that name even
  // if the dump does not know it.
  const Case cases[] = {
      {"Part", "MeshPart", "BasePart"},
      {"Part", "Model", "PVInstance"},
      {"Folder", "Part", "Instance"},
      {"Capture", "Part", "Object"},
      {"Part", "BasePart", "BasePart"},
      {"Part", "Nope", ""},
      {"Nope", "Nope", "Nope"},
      {"Part", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.CommonAncestor(c.a, c.b), c.want) << c.a << " " << c.b;
    // The answer must not depend on the order of the arguments, so each row runs both ways.
    EXPECT_EQ(d.CommonAncestor(c.b, c.a), c.want) << c.b << " " << c.a;
  }
}

// A leads to B and B back to A. X is found on B after one step, but a search for Y or C has
// nothing to find and must notice that it has come round. If that check broke, the test would hang
// rather than report a failed expectation.
TEST(APIDump, ChainsEndOnLoops) {
  // A damaged dump whose superclass chain loops: every walk stops.
  auto d = ParseRobloxAPIDumpText("Class A : B\nClass B : A\n\tProperty B.X: number\n");
  ASSERT_TRUE(d.ok());
  EXPECT_TRUE(d->HasMember("A", "X"));
  EXPECT_FALSE(d->HasMember("A", "Y"));
  EXPECT_FALSE(d->IsSubtype("A", "C"));
  EXPECT_FALSE(d->LookupMethodReturn("A", "Y").second);
  EXPECT_EQ(d->CommonAncestor("A", "C"), "");
}

TEST(APIDump, DetectClassFromEvidence) {
  RobloxAPIDump d = smallDump();
  struct Case {
    const char* name;
    EvidenceSet fields, methods;
    // Decides whether a generic name is enough: Name alone gives Instance when this is set and
    // nothing when it is not. It is no answer in itself, since an unknown member on userdata still
    // gives no class.
    bool userdata;
    // An empty string means that the evidence does not settle on a class.
    const char* want;
  };
  // Shared is declared by Folder and Part, and both inherit Destroy, so both stay candidates and
  // fold to Instance. Shared2 is declared by Folder and Capture, which meet only at Object, and
  // the root is no answer. Anchored and GetExtentsSize are declared by BasePart and Model, neither
  // of which has the other's member, so no candidate is left.
  const Case cases[] = {
      {"nothing used", {}, {}, true, ""},
      {"generic field alone", {"Name"}, {}, false, ""},
      {"generic field on userdata", {"Name"}, {}, true, "Instance"},
      {"distinctive method", {}, {"GetExtentsSize"}, false, "Model"},
      {"distinctive field", {"Anchored"}, {}, false, "BasePart"},
      {"one class lacks a member", {"Anchored"}, {"GetExtentsSize"}, false, ""},
      {"one candidate is given as is", {}, {"GetPivot"}, false, "PVInstance"},
      {"several owners fold to their ancestor", {"Shared"}, {"Destroy"}, false, "Instance"},
      {"fold reaching the root", {"Shared2", "ClassName"}, {}, false, ""},
      {"the root class is no candidate", {}, {"IsA"}, true, ""},
      {"unknown member", {"NoSuchMember"}, {}, true, ""},
  };
  for (const Case& c : cases) {
    ParamEvidence ev;
    ev.IsUserdata = c.userdata;
    ev.FieldsRead = c.fields;
    ev.MethodsCalled = c.methods;
    EXPECT_EQ(d.DetectClassFromEvidence(ev), c.want) << c.name;
  }
  // Written fields count like read ones.
  ParamEvidence ev;
  ev.FieldsWritten = {"Anchored"};
  EXPECT_EQ(d.DetectClassFromEvidence(ev), "BasePart");

  // Part and Model both have GetPivot and Name: their ancestor PVInstance reads as Instance.
  auto two = ParseRobloxAPIDumpText(
      "Class Object : <<<ROOT>>>\nClass Instance : Object\n\tProperty Instance.Name: string\n"
      "Class PVInstance : Instance\nClass Part : PVInstance\n\tFunction Part:Pivot() -> CFrame\n"
      "Class Model : PVInstance\n\tFunction Model:Pivot() -> CFrame\n");
  ASSERT_TRUE(two.ok());
  // Pivot is declared by both Part and Model and not by PVInstance, so there are two candidates
  // and their fold is widened to Instance. In the table above GetPivot has PVInstance as its
  // single owner, and a single candidate is not widened.
  ParamEvidence pivot;
  pivot.MethodsCalled = {"Pivot"};
  pivot.FieldsRead = {"Name"};
  EXPECT_EQ(two->DetectClassFromEvidence(pivot), "Instance");
}

// ---- Line limit and byte sources ----------------------------------------------------------

TEST(APIDump, LineLimit) {
  // A short valid class line next to the long one shows whether parsing went on past it.
  const std::string tail = "Class X : <<<ROOT>>>\n";
  // The longest line that fits, its line feed included.
  std::string fits(kMaxAPIDumpLine - 1, 'x');
  // The filler is kMaxAPIDumpLine - 1 bytes and the line feed makes it exactly kMaxAPIDumpLine.
  // The line matches no declaration, so it is skipped like other unknown lines and X is still
  // read.
  auto ok = ParseRobloxAPIDumpText(fits + "\n" + tail);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(ok->HasClass("X"));
  // One byte more, with or without a line feed, and at the start or at the end of the text.
  std::string tooLong(kMaxAPIDumpLine, 'x');
  // A line over the limit fails the whole parse, unlike a malformed line, which is skipped.
  EXPECT_FALSE(ParseRobloxAPIDumpText(tooLong + "\n" + tail).ok());
  // Class X has been read in full before the long line here, and still no dump may come back.
  EXPECT_FALSE(ParseRobloxAPIDumpText(tail + tooLong).ok());
  EXPECT_FALSE(ParseRobloxAPIDumpText(tail + tooLong + "\n").ok());
}

TEST(APIDump, ByteSources) {
  // Read one byte at a time: the same dump.
  const std::string_view text(kSmallDump);
  size_t pos = 0;
  // A source returns the number of bytes it wrote, and 0 means the end. Reads may be as short as
  // one byte, so the parser has to join lines, and the multi-byte symbols in tags, across calls.
  auto bytewise = ParseRobloxAPIDump([&](char* buf, size_t n) -> Result<size_t> {
    if (pos == text.size() || n == 0) return size_t{0};
    buf[0] = text[pos++];
    return size_t{1};
  });
  ASSERT_TRUE(bytewise.ok());
  RobloxAPIDump whole = smallDump();
  EXPECT_EQ(bytewise->Classes.size(), whole.Classes.size());
  EXPECT_EQ(bytewise->fieldOwners, whole.fieldOwners);
  EXPECT_EQ(bytewise->methodOwners, whole.methodOwners);

  // A failing source fails the parse: no partial dump.
  int calls = 0;
  auto failed = ParseRobloxAPIDump([&](char* buf, size_t n) -> Result<size_t> {
    // The first call hands over as much text as fits and each later call fails. Even if the whole
    // text fitted at once, the call that would have found the end reports an error, so the lines
    // read so far must be thrown away.
    if (++calls > 1) return DecompileError("read error");
    const size_t k = std::min(n, text.size());
    std::copy_n(text.data(), k, buf);
    return k;
  });
  EXPECT_FALSE(failed.ok());
}

// ---- Gzip and the embedded data ---------------------------------------------------------------

std::vector<uint8_t> gzip(std::string_view text) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // format. The DamagedStreams test depends on that layout.
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound is asked after deflateInit2, so it knows the chosen format. The buffer must hold
  // the whole result because deflate is called once, with Z_FINISH, and has to end the stream in
  // that call.
  std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(text.size())) + 64);
  // zlib declares the input pointer without const but does not write through it while compressing.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // Unused space must go: the trailer has to be the last eight bytes, since the damage edits count
  // from the end of the vector.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A file that cannot be opened gives an empty string, so callers check the result or what they
// parse from it. Binary mode keeps line ends and bytecode bytes as they are on disk.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> embeddedCopy() {
  auto e = embeddedRobloxAPIDump();
  return {e.begin(), e.end()};
}

TEST(APIDump, DamagedStreams) {
  const std::vector<uint8_t> good = gzip(kSmallDump);
  // The undamaged stream has to load first, otherwise the failures below would prove nothing about
  // the damage.
  ASSERT_TRUE(LoadRobloxAPIDump(good).ok());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // The bytes are taken by value, so each edit starts from a fresh copy and the kinds of damage do
  // not add up.
  auto damaged = [&](const char* name, std::vector<uint8_t> bytes, auto edit) {
    edit(bytes);
    cases.push_back({name, std::move(bytes)});
  };
  const std::vector<uint8_t> big = embeddedCopy();
  for (const auto* base : {&good, &big}) {
    damaged("empty", *base, [](auto& b) { b.clear(); });
    // The gzip header starts with two magic bytes, followed by the compression method, where 8
    // stands for deflate; the next edit therefore writes a 7 at index 2.
    damaged("bad magic", *base, [](auto& b) { b[0] ^= 0xFF; });
    damaged("bad method", *base, [](auto& b) { b[2] = 7; });
    // The last eight bytes are the CRC-32 and then the text length, four bytes each. Flipping a
    // bit at size - 8 or size - 1 leaves the compressed data whole, so these two cases are caught
    // only if the trailer is compared with the unpacked text.
    damaged("bad crc", *base, [](auto& b) { b[b.size() - 8] ^= 1; });
    damaged("bad length", *base, [](auto& b) { b[b.size() - 1] ^= 1; });
    damaged("no trailer", *base, [](auto& b) { b.resize(b.size() - 8); });
    damaged("cut in half", *base, [](auto& b) { b.resize(b.size() / 2); });
    // Ten bytes are the fixed part of a gzip header, so no compressed data follows.
    damaged("header only", *base, [](auto& b) { b.resize(10); });
    damaged("flipped data", *base, [](auto& b) { b[b.size() / 2] ^= 0x55; });
    // Another gzip member may follow the first, but these four bytes do not start one, so they
    // must not be dropped in silence.
    damaged("trailing garbage", *base, [](auto& b) { b.insert(b.end(), {1, 2, 3, 4}); });
  }
  // The compression is intact here. The y line has kMaxAPIDumpLine bytes before its line feed, one
  // too many, so the error comes from the line reader.
  std::string longLine = "Class A : <<<ROOT>>>\n" + std::string(kMaxAPIDumpLine, 'y') + "\n";
  cases.push_back({"line over the limit", gzip(longLine)});

  for (const Case& c : cases) {
    EXPECT_FALSE(LoadRobloxAPIDump(c.bytes).ok()) << c.name;
    // A lazily loaded dump over damaged data is absent, and stays absent.
    LazyRobloxAPIDump lazy(c.bytes);
    EXPECT_EQ(lazy.get(), nullptr) << c.name;
    EXPECT_EQ(lazy.get(), nullptr) << c.name;
  }

  // Members may follow one another.
  std::vector<uint8_t> twice = gzip("Class A : <<<ROOT>>>\n");
  std::vector<uint8_t> second = gzip("Class B : A\n");
  twice.insert(twice.end(), second.begin(), second.end());
  auto both = LoadRobloxAPIDump(twice);
  ASSERT_TRUE(both.ok());
  // B is declared in the second member and A in the first, so this holds only if both texts end up
  // in one dump.
  EXPECT_TRUE(both->IsSubtype("B", "A"));
}

// A field added to RobloxClassInfo has to be compared here too, or the test of the embedded data
// will not notice a difference in it.
bool sameClass(const RobloxClassInfo& a, const RobloxClassInfo& b) {
  return a.Name == b.Name && a.Superclass == b.Superclass && a.Properties == b.Properties &&
         a.Methods == b.Methods && a.AllMembers == b.AllMembers;
}

TEST(APIDump, EmbeddedDataIsTheDataFile) {
  const std::string text = readFile(std::string(KESTRUNE_SOURCE_DIR) + "/data/roblox-api-dump.txt");
  ASSERT_FALSE(text.empty());
  auto fromText = ParseRobloxAPIDumpText(text);
  ASSERT_TRUE(fromText.ok());
  auto embedded = LoadRobloxAPIDump(embeddedRobloxAPIDump());
  ASSERT_TRUE(embedded.ok());

  // Modification time 0, no file name or comment.
  auto e = embeddedRobloxAPIDump();
  // A header of 10 bytes and a trailer of 8 make 18, so the indexes below are in range.
  ASSERT_GT(e.size(), 18u);
  EXPECT_EQ(e[0], 0x1F);
  EXPECT_EQ(e[1], 0x8B);
  // In the flag byte 0x08 announces a file name and 0x10 a comment; 0x18 tests both.
  EXPECT_EQ(e[3] & 0x18, 0);
  EXPECT_EQ(e[4] | e[5] | e[6] | e[7], 0);

  // Expectations taken from the file itself: class and enum declarations.
  std::set<std::string> classNames, enumNames;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a line feed; it then ends with the text.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // Uses the rule of the grammar: a class line needs " : ". The name starts after the six
    // characters of "Class ", so "Class Part : BasePart" gives Part.
    if (line.rfind("Class ", 0) == 0 && line.find(" : ") != std::string_view::npos)
      classNames.emplace(line.substr(6, line.find(" : ") - 6));
    // Without a blank after the name, find returns npos and the count becomes huge, which substr
    // cuts at the end of the line.
    if (line.rfind("Enum ", 0) == 0) enumNames.emplace(line.substr(5, line.find(' ', 5) - 5));
    start = end + 1;
  }
  // Guards against a data file in another format, where empty sets on both sides would compare
  // equal.
  ASSERT_GT(classNames.size(), 100u);
  EXPECT_EQ(embedded->Classes.size(), classNames.size());
  EXPECT_EQ(embedded->Enums.size(), enumNames.size());
  for (const std::string& name : classNames) EXPECT_TRUE(embedded->HasClass(name)) << name;

  // The embedded copy parses to exactly what the text file parses to.
  ASSERT_EQ(embedded->Classes.size(), fromText->Classes.size());
  for (const auto& [name, info] : fromText->Classes) {
    auto it = embedded->Classes.find(name);
    // The iterator is dereferenced next, so a missing class has to end the test here.
    ASSERT_NE(it, embedded->Classes.end()) << name;
    EXPECT_TRUE(sameClass(info, it->second)) << name;
  }
  EXPECT_EQ(embedded->Enums, fromText->Enums);
  EXPECT_EQ(embedded->fieldOwners, fromText->fieldOwners);
  EXPECT_EQ(embedded->methodOwners, fromText->methodOwners);

  // One tree under Object.
  EXPECT_EQ(embedded->Classes.at("Object").Superclass, "");
  for (const auto& [name, info] : embedded->Classes) {
    if (name == "Object") continue;
    // IsSubtype is strict, which is why Object is passed over above. A class with an undeclared
    // superclass or in a loop would not reach Object and would fail here.
    EXPECT_TRUE(embedded->IsSubtype(name, "Object")) << name;
  }
  EXPECT_TRUE(embedded->IsSubtype("Part", "BasePart"));
  EXPECT_TRUE(embedded->HasMember("Part", "Anchored"));
}

// ---- Concurrent first use -------------------------------------------------------------------

TEST(APIDump, ConcurrentFirstUse) {
  // The process-wide dump. Where ctest runs every test in a process of its own, the calls below
  // are the first ones.
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<const RobloxAPI*> seen(kThreads);
  // Not a vector of bool: that packs several elements into one byte, and threads writing
  // neighbouring slots would race. With int each thread writes a slot of its own and needs no
  // lock.
  std::vector<int> answers(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Each thread counts itself in and spins until all eight have arrived, so that the first
      // calls fall as close together as possible.
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      // Half the threads come in through the class-name test, half ask for the dump.
      if (i % 2) answers[static_cast<size_t>(i)] = IsRobloxClassName("Object") ? 1 : 0;
      seen[static_cast<size_t>(i)] = DefaultRobloxAPIDump();
      if (i % 2 == 0) answers[static_cast<size_t>(i)] = IsRobloxClassName("Object") ? 1 : 0;
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[static_cast<size_t>(i)], seen[0]);
    // Object is known through the dump and not through the built-in class list, so an answer of 1
    // shows that the class-name test waited for a loaded dump.
    EXPECT_EQ(answers[static_cast<size_t>(i)], 1);
  }

  // A private lazy dump over the same bytes: concurrent first calls share one load.
  LazyRobloxAPIDump lazy(embeddedRobloxAPIDump());
  std::atomic<int> go{0};
  std::vector<const RobloxAPIDump*> got(kThreads);
  threads.clear();
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      go.fetch_add(1);
      while (go.load() < kThreads) {
      }
      got[static_cast<size_t>(i)] = lazy.get();
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  // The private object loads a copy of its own, so it must not hand out the process-wide dump.
  EXPECT_NE(got[0], seen[0]);
  for (const RobloxAPIDump* p : got) EXPECT_EQ(p, got[0]);
}

TEST(APIDump, FirstUseFromFactWorkers) {
  // Parameter evidence and class detection run on the workers of the parallel fact
  // precomputation, which may be the dump's first users; the answers match a serial run.
  auto bc = ParseBytecode(
      readFile(std::string(KESTRUNE_SOURCE_DIR) + "/tests/types/data/param_evidence.O2.luauc"));
  ASSERT_TRUE(bc.ok());
  // Enough prototypes for the precomputation to use workers.
  const size_t n = bc->Protos.size();
  for (int copy = 0; copy < 3; ++copy)
    for (size_t i = 0; i < n; ++i) bc->Protos.push_back(bc->Protos[i]);
  auto resolver = [](const facts& f, const ExternalTypeDetector*, const Proto& proto) {
    std::vector<std::string> out;
    for (int p = 0; p < proto.Parameters; ++p) {
      ParamEvidence ev = collectParamEvidence(&f, p, 7, proto);
      const RobloxAPI* dump = DefaultRobloxAPIDump();
      // Without a dump the class stays empty and the resolver still returns one entry per
      // parameter.
      std::string cls = dump ? dump->DetectClassFromEvidence(ev) : "";
      out.push_back(IsRobloxClassName(cls) ? cls : "");
    }
    return std::optional<std::vector<std::string>>(std::move(out));
  };
  auto parallel = NewAnalysisContext(*bc, false);
  // The resolver has to be in place before any facts are computed, because its answers are stored
  // with the cached facts.
  parallel->resolveParamTypes = resolver;
  precomputeFactsWith(*parallel, 8);
  ASSERT_EQ(parallel->cachedFactCount(), bc->Protos.size());
  auto serial = NewAnalysisContext(*bc, false);
  serial->resolveParamTypes = resolver;
  // Two runs that found nothing would agree as well, so at least one parameter must get a class.
  bool anyClass = false;
  for (size_t i = 0; i < bc->Protos.size(); ++i) {
    auto f = serial->computeFacts(static_cast<int>(i));
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE((*f)->paramTypes);
    EXPECT_EQ((*f)->paramTypes, parallel->cachedFacts(static_cast<int>(i))->paramTypes) << i;
    for (const std::string& t : *(*f)->paramTypes) anyClass = anyClass || !t.empty();
  }
  EXPECT_TRUE(anyClass);
}

}  // namespace
}  // namespace decompiler

namespace decompiler {
namespace {

// Handler parameter names by member; where classes declaring the member disagree, the position
// keeps no name, and the list stops at a variadic parameter.
TEST(APIDump, HandlerParamNames) {
  using Names = std::vector<std::string>;
  // The second argument tells callbacks (true) from events (false). An empty string in the result
  // is a parameter without an agreed name, while an empty list means that there are no names to
  // give.
  EXPECT_EQ(RobloxHandlerParamNames("PlayerAdded", false), (Names{"player"}));
  EXPECT_EQ(RobloxHandlerParamNames("ChildAdded", false), (Names{"child"}));
  // Instance.Changed(property) against ValueBase's Changed(value).
  EXPECT_EQ(RobloxHandlerParamNames("Changed", false), (Names{""}));
  // BasePart.Touched(otherPart) against Humanoid.Touched(touchingPart, humanoidPart).
  EXPECT_EQ(RobloxHandlerParamNames("Touched", false), (Names{""}));
  // A class settles the disagreement: Part inherits Touched from BasePart, so the one name from
  // there is used.
  EXPECT_EQ(RobloxHandlerParamNames("Touched", false, "Part"), (Names{"otherPart"}));
  EXPECT_EQ(RobloxHandlerParamNames("Touched", false, "Humanoid"),
            (Names{"touchingPart", "humanoidPart"}));
  // Naming Folder gives the same answer as naming no class.
  EXPECT_EQ(RobloxHandlerParamNames("Touched", false, "Folder"), (Names{""}));
  EXPECT_EQ(RobloxHandlerParamNames("OnServerEvent", false), (Names{"player"}));
  EXPECT_EQ(RobloxHandlerParamNames("OnServerInvoke", true), (Names{"player"}));
  // OnServerInvoke is a callback, so asking for it as an event finds nothing.
  EXPECT_EQ(RobloxHandlerParamNames("OnServerInvoke", false), Names{});
  EXPECT_EQ(RobloxHandlerParamNames("Died", false), Names{});
  EXPECT_EQ(RobloxHandlerParamNames("NoSuchEvent", false), Names{});
  EXPECT_EQ(RobloxMethodParamNames("PivotTo"), (Names{"targetCFrame"}));
  EXPECT_EQ(RobloxMethodParamNames("FindFirstChild"), (Names{"name", "recursive"}));
  EXPECT_EQ(RobloxMethodParamNames("FireServer"), Names{});
}

}  // namespace
}  // namespace decompiler
