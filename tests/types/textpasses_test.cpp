// The type passes over finished script text: expression typing, local annotations, typed name
// stems and allocation, and the typed renaming of register locals and parameters.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "types/internal.h"
#include "types/types.h"

namespace decompiler {
namespace {

using K = TypeKind;

InferredType T(K k, bool opt = false, std::string name = "") {
  return InferredType{k, opt, std::move(name)};
}
InferredType N(std::string name, bool opt = false) { return T(K::Named, opt, std::move(name)); }

// A short readable form: "number", "Part?", "any".
std::string show(const InferredType& t) {
  // The table is indexed by the value of TypeKind, so its entries must keep the enum's order; a
  // kind added in the middle of the enum would shift the names after it. Named takes its text from
  // Name and never reads the table.
  static const char* kNames[] = {"unset",    "nil",    "boolean", "number", "string", "table",
                                 "function", "thread", "vector",  "",       "any"};
  std::string s = t.Kind == K::Named ? t.Name : kNames[static_cast<int>(t.Kind)];
  return t.Optional ? s + "?" : s;
}

// A small class world: Part < BasePart < Instance, Model < Instance, Workspace < Instance.
const ExternalTypeDetector& fakeDetector() {
  // Built once, on first use, and returned by reference, so &fakeDetector() stays valid for the
  // whole run. DetectParamType is left unset, so code under test that called it without a check
  // would fail.
  static const ExternalTypeDetector d = [] {
    ExternalTypeDetector x;
    x.Name = "fake";
    x.InferGlobalType = [](std::string_view name) -> std::pair<InferredType, bool> {
      if (name == "workspace") return {N("Workspace"), true};
      return {{}, false};
    };
    x.InferCallReturn = [](std::string_view callee,
                           const std::vector<std::string>& args) -> std::pair<InferredType, bool> {
      // The first argument becomes the class name without a check against the class world above,
      // so a test can name a class freely. With no arguments the call falls through to no answer.
      if (callee == "Instance.new" && !args.empty() && !args[0].empty()) return {N(args[0]), true};
      if (callee == "Vector3.new") return {N("Vector3"), true};
      if (callee == "BrickColor.new") return {N("BrickColor"), true};
      return {{}, false};
    };
    x.InferMethodReturn =
        [](const InferredType& receiver, std::string_view method,
           const std::vector<std::string>& args) -> std::pair<InferredType, bool> {
      // A receiver that is not a named class gets no answer, even for methods whose result does
      // not depend on it. A method call is therefore typed here only once its receiver has been
      // typed.
      if (receiver.Kind != K::Named) return {{}, false};
      if (method == "FindFirstChild") return {N("Instance", true), true};
      if (method == "WaitForChild") return {N("Instance"), true};
      if (method == "FindFirstChildOfClass" && !args.empty()) return {N(args[0], true), true};
      // Any paired with true is an answer, unlike the false below: the method is known, but its
      // result may have whatever type was stored.
      if (method == "GetAttribute") return {T(K::Any), true};
      return {{}, false};
    };
    x.InferFieldType = [](const InferredType& object,
                          std::string_view field) -> std::pair<InferredType, bool> {
      // Matching on Name alone ignores the optional flag, so plr.Character.PrimaryPart can go from
      // Player to Model? and on to BasePart?.
      if (object.Name == "Player" && field == "Character") return {N("Model", true), true};
      if (object.Name == "Model" && field == "PrimaryPart") return {N("BasePart", true), true};
      return {{}, false};
    };
    x.IsSubtype = [](std::string_view sub, std::string_view super) {
      // The transparent comparator std::less<> lets find take a string_view without building a
      // string first.
      static const std::map<std::string, std::string, std::less<>> parent = {
          {"Part", "BasePart"},
          {"BasePart", "Instance"},
          {"Model", "Instance"},
          {"Workspace", "Instance"}};
      // Climbs one parent at a time: for Part and Instance it first sees BasePart, then looks that
      // up and finds Instance. The start itself is not compared, so a class is not its own
      // subtype. The climb ends at a class without an entry, such as Instance, so the table must
      // stay free of cycles.
      for (auto it = parent.find(sub); it != parent.end(); it = parent.find(it->second))
        if (it->second == super) return true;
      return false;
    };
    return x;
  }();
  return d;
}

// `c and 5` is number? because the result may be the falsy value of c. An `or` joins both sides,
// but an unknown side gives way to a known one: `x or y` is Part, as y is any, while `x or 5`
// meets a class and a number and ends as any. `p or i` needs the subclass relation to reach
// Instance, so without a detector it is any.
TEST(TextTyping, ExpressionShapes) {
  // Locals the calling pass knows.
  const std::map<std::string, InferredType, std::less<>> known = {
      {"v", N("Vector3")},  {"s", T(K::String)},  {"n", T(K::Number)},  {"x", N("Part")},
      {"y", T(K::Any)},     {"p", N("BasePart")}, {"i", N("Instance")}, {"r5", N("Vector3")},
      {"plr", N("Player")}, {"b", T(K::Number)}};
  // Returning false leaves out untouched and marks the name as unknown, which is how a, c, t and
  // kind behave in the cases. The int is ignored, so the same locals are known at whatever
  // position the typer asks about.
  const SourceTypeLookup lookup = [&](std::string_view name, int, InferredType& out) {
    auto it = known.find(name);
    if (it == known.end()) return false;
    out = it->second;
    return true;
  };
  struct Case {
    const char* expr;
    std::string withDetector;
    // What is left when no class knowledge is at hand: literals, operators, known locals and
    // library calls such as math.floor and tostring keep their types, while workspace,
    // Instance.new, enum items, methods and fields fall to any.
    std::string withoutDetector;
  };
  // A minus is not always a binary operator: in `1e-5 + n` it belongs to the exponent, and in `n -
  // -b` the second one is a sign. A Vector3 survives `v * 2`, `v / 2` and `2 * v`, but `2 / v` and
  // `v // 2` stay any. The whole text decides the shape: `{}` is a table, while `{1}[1]` indexes
  // one, and `if a then 1` without an else is not typed.
  const Case cases[] = {
      {"((r5))", "Vector3", "Vector3"},
      {"(n) + (b)", "number", "number"},
      {"c and 5", "number?", "number?"},
      {"c and nil", "nil", "nil"},
      {"x or 5", "any", "any"},
      {"x or y", "Part", "Part"},
      {"p or workspace:FindFirstChild(\"a\")", "BasePart?", "BasePart"},
      {"p or i", "Instance", "any"},
      {"if c then 1 else 2", "number", "number"},
      {"if c then 1 else nil", "number?", "number?"},
      {"if a then if b then 1 else 2 else 3", "number", "number"},
      {"if a then 1", "any", "any"},
      {"-5", "number", "number"},
      {"-0x1F", "number", "number"},
      {"-v", "Vector3", "Vector3"},
      {"-s", "any", "any"},
      {"v * 2", "Vector3", "Vector3"},
      {"v / 2", "Vector3", "Vector3"},
      {"v // 2", "any", "any"},
      {"2 * v", "Vector3", "Vector3"},
      {"2 / v", "any", "any"},
      {"v + v", "Vector3", "Vector3"},
      {"1e-5 + n", "number", "number"},
      {"n - -b", "number", "number"},
      {"#t", "number", "number"},
      {"#", "any", "any"},
      {"{", "table", "table"},
      {"{}", "table", "table"},
      {"{1}[1]", "any", "any"},
      {"a == b", "boolean", "boolean"},
      {"a ~= b", "boolean", "boolean"},
      {"s .. \"x\"", "string", "string"},
      {"not a", "boolean", "boolean"},
      {"`x{n}`", "string", "string"},
      {"'a'", "string", "string"},
      {"function(a) return a end", "function", "function"},
      {"Enum.KeyCode.E", "Enum.KeyCode", "any"},
      {"workspace", "Workspace", "any"},
      {"Instance.new(\"Part\")", "Part", "any"},
      {"Instance.new(kind)", "any", "any"},
      {"workspace:FindFirstChildOfClass(\"Model\")", "Model?", "any"},
      {":WaitForChild(\"a\")", "any", "any"},
      {"plr.Character", "Model?", "any"},
      {"plr.Character.PrimaryPart", "BasePart?", "any"},
      {"math.floor(n)", "number", "number"},
      {"tostring(n)", "string", "string"},
      {"...", "any", "any"},
      {"", "any", "any"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(inferSourceExprType(c.expr, 0, lookup, &fakeDetector())), c.withDetector)
        << c.expr;
    EXPECT_EQ(show(inferSourceExprType(c.expr, 0, lookup, nullptr)), c.withoutDetector) << c.expr;
  }
}

// Every way Luau writes a number, and look-alikes that are not numbers.
TEST(TextTyping, NumberLiterals) {
  // Underscores may stand among the digits, in the exponent too, and "1." needs no digits after
  // the point. A prefix or an exponent mark must be followed by something it accepts, so "0xg" and
  // "1e" fail; "0b102" fails on its 2, which is no binary digit. One leading minus belongs to the
  // literal, two do not.
  const std::pair<const char*, bool> cases[] = {
      {"0", true},     {"-12", true},   {"1_000", true},  {"1.", true},      {"1.5e-3", true},
      {"2E+10", true}, {"1e1_0", true}, {"0x1F", true},   {"0XfF_ff", true}, {"0b1010", true},
      {"0B1_0", true}, {"-0x10", true}, {"0b102", false}, {"0xg", false},    {".5e", false},
      {"1e", false},   {"1..2", false}, {"--1", false},   {"x1", false},     {"", false},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(isNumberLiteralText(text), number) << text;
}

TEST(TextTyping, JoinsMeetRelatedClasses) {
  const ExternalTypeDetector* d = &fakeDetector();
  struct Case {
    InferredType a, b;
    std::string join;
  };
  // Unset is neutral and gives the other side back, while Nil adds the optional flag. Two related
  // classes meet at the higher one, in either order, and the flag survives from either side: Part
  // with BasePart? gives BasePart?. Unrelated classes and differing plain kinds end as any.
  const Case cases[] = {
      {T(K::Unset), N("Part"), "Part"},       {T(K::Nil), N("Model"), "Model?"},
      {N("Part"), T(K::Nil), "Part?"},        {N("Part"), N("BasePart", true), "BasePart?"},
      {N("BasePart"), N("Part"), "BasePart"}, {N("Part"), N("Model"), "any"},
      {T(K::Number), T(K::String), "any"},    {T(K::Number), T(K::Any), "any"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(joinWithExternalSubtype(c.a, c.b, d)), c.join)
        << show(c.a) << " | " << show(c.b);
}

TEST(TextTyping, Scanners) {
  // Braces in comments and strings do not count, so the } after -- leaves the table open and the
  // result is 1. The answer is the net change over the line, not its lowest depth: "}, {" closes
  // one table and opens another, which gives 0.
  EXPECT_EQ(netBraceDelta("local t = { -- }"), 1);
  EXPECT_EQ(netBraceDelta("}, {"), 0);
  EXPECT_EQ(netBraceDelta("print(\"{\")"), 0);
  EXPECT_EQ(netBraceDelta("}"), -1);

  // Commas inside brackets do not split, so f(b, c) stays whole. Pieces are not trimmed, hence the
  // leading blank in the second one. The size check is fatal because the next line indexes into
  // the result.
  auto pieces = splitTopLevel("a, f(b, c), {d, e}", ',');
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1], " f(b, c)");
  // The number of pieces is one more than the number of separators that split: text without a
  // separator is one piece, and a trailing comma adds a last, empty piece.
  EXPECT_EQ(splitTopLevel("", ',').size(), 1u);
  EXPECT_EQ(splitTopLevel("a,", ',').size(), 2u);

  // The keyword needs a word boundary, not blanks: `or(` splits, while the letters "or" inside
  // "color" do not, so "color or x" has two pieces and not more. A keyword that occurs just inside
  // a string gives nullopt.
  auto ors = splitTopLevelKeyword("a or(b)", "or");
  ASSERT_TRUE(ors.has_value());
  EXPECT_EQ((*ors)[1], "(b)");
  auto colors = splitTopLevelKeyword("color or x", "or");
  ASSERT_TRUE(colors.has_value());
  EXPECT_EQ(colors->size(), 2u);
  EXPECT_EQ((*colors)[0], "color");
  EXPECT_FALSE(splitTopLevelKeyword("\"a or b\"", "or").has_value());

  // An argument that is not a string constant, such as x, still takes up a slot, so the 'a' after
  // it stays at index 2 and callers can read arguments by position. A blank list gives nullopt
  // rather than an empty vector.
  auto args = extractConstStringArgs("\"Part\", x, 'a'");
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ(*args, (std::vector<std::string>{"Part", "", "a"}));
  EXPECT_FALSE(extractConstStringArgs("  ").has_value());

  // Outer pairs are peeled off repeatedly, but only while the first parenthesis closes at the very
  // end. In "(a) + (b)" it closes after a, so stripping would tear the expression apart.
  EXPECT_EQ(stripOuterParens("((a))"), "a");
  EXPECT_EQ(stripOuterParens("(a) + (b)"), "(a) + (b)");
  // Finds the opening partner of the parenthesis that ends the text. In f(")") the quoted one at
  // index 3 is skipped, so the last one pairs with index 1; -1 means there is no partner.
  EXPECT_EQ(matchingOpenParen("f(\")\")"), 1);
  EXPECT_EQ(matchingOpenParen("a)"), -1);
  // Operators inside a call's parentheses belong to the argument, not to the whole expression. The
  // > of an arrow is no comparison, and the three dots of a vararg are no concatenation.
  EXPECT_FALSE(hasTopLevelComparison("f(a == b)"));
  EXPECT_FALSE(hasTopLevelComparison("(a) -> b"));
  EXPECT_FALSE(hasTopLevelConcat("f(...)"));

  // Where an assignment's operator may start: after indentation, a name and blanks.
  constexpr size_t kNone = std::string_view::npos;
  // The result is an index into the line: in "  count += 1" the name covers 2 to 6, the blank is 7
  // and the operator starts at 8. For a list or a member it points at the comma or the dot, so the
  // caller must still look at what stands there. A name with nothing but blanks after it gives
  // npos. A form feed counts as a blank after the name, but a vertical tab does not count as
  // indentation.
  const std::pair<const char*, size_t> heads[] = {
      {"x = 1", 2},      {"  count += 1", 8}, {"\ta, b = f()", 2}, {"self.x = 1", 4},
      {"_ =", 2},        {"x\f= 1", 2},       {"x", kNone},        {"x   ", kNone},
      {"1x = 2", kNone}, {".x = 1", kNone},   {"", kNone},         {" \v x = 1", kNone},
  };
  for (const auto& [line, at] : heads) EXPECT_EQ(afterLeadingName(line), at) << line;
}

// Every text of at most four pieces of the alphabet, the empty text included.
std::vector<std::string> allTails(const std::vector<std::string>& alphabet) {
  std::vector<std::string> tails = {""};
  // from marks where the texts of the current length begin, so a round extends just the texts of
  // the round before and no sequence of pieces is built twice. Ten pieces give 1 + 10 + 100 + 1000
  // + 10000 = 11111 texts, so a larger alphabet or a higher limit makes the tests much slower.
  for (size_t from = 0, len = 0; len < 4; ++len) {
    // Read before the inner loops because push_back grows tails while they run; a bound that
    // followed the size would never be reached.
    const size_t to = tails.size();
    for (size_t i = from; i < to; ++i)
      for (const std::string& c : alphabet) tails.push_back(tails[i] + c);
    from = to;
  }
  return tails;
}

// The statement readers agree with the patterns they stand for, on a table of lines and on every
// line made of a head and up to four bytes from a small alphabet (blanks the patterns do and do not
// count, the signs they look for, a name byte and a byte above 0x7f).
TEST(TextPassHelpers, StatementReadersMatchPatterns) {
  // RE2 rules that the readers must copy: \s does not include the vertical tab, a dot matches
  // neither a line feed nor a byte that is not valid UTF-8, and $ means the end of the text. The
  // annotation cannot contain =, so the first = outside it starts the value. For "local r1: T =
  // " the blanks after = give one back, because the value needs a character, and the value is a
  // single blank.
  const RE2 init(R"(^[ \t]*local ([A-Za-z_][A-Za-z0-9_]*)(?:\s*:\s*([^=]+?))?\s*=\s*(.+)$)");
  // Here the annotation may contain =, so `local r1: T = 1` matches this pattern too, with "T = 1"
  // as its annotation. A caller that must tell the two forms apart has to ask for the initialized
  // form first. Without an annotation, a trailing blank is enough to prevent a match.
  const RE2 bare(R"(^[ \t]*local ([A-Za-z_][A-Za-z0-9_]*)(?:\s*:\s*(.+))?$)");
  const RE2 func(R"(^[ \t]*(?:@native\s+)?local function ([A-Za-z_][A-Za-z0-9_]*)\s*\()");
  // A comparison is not excluded: "x == 1" matches with the target x and the value "= 1", and the
  // reader has to give the same answer.
  const RE2 plain(R"(^[ \t]*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.+)$)");
  const RE2 compound(
      R"(^[ \t]*([A-Za-z_][A-Za-z0-9_]*)\s*(\+=|-=|\*=|/=|//=|%=|\^=|\.\.=)\s*(.+)$)");
  const RE2 several(
      R"(^[ \t]*([A-Za-z_][A-Za-z0-9_]*(?:\s*,\s*[A-Za-z_][A-Za-z0-9_]*)+)\s*=\s*(.+)$)");
  using Got = std::vector<std::string>;  // the captures, or {"-"} for no match
  // Runs a pattern and returns its captures as text. groups must equal the number of captures,
  // since RE2 writes through that many pointers. out is sized up front because args point into its
  // strings, and the addresses of args are collected only after args has stopped growing, as a
  // reallocation would leave them dangling.
  auto want = [](const RE2& re, std::string_view text, int groups) {
    std::vector<std::string> out(static_cast<size_t>(groups));
    std::vector<RE2::Arg> args;
    for (std::string& o : out) args.emplace_back(&o);
    std::vector<const RE2::Arg*> ptrs;
    for (const RE2::Arg& a : args) ptrs.push_back(&a);
    const bool ok = re.ok() && RE2::PartialMatchN(re2::StringPiece(text.data(), text.size()), re,
                                                  ptrs.data(), groups);
    return ok ? out : Got{"-"};
  };
  // Turns a reader's optional result into the same form as want. The fields are member pointers
  // and must be passed in the order of the pattern's groups, or equal matches would compare as
  // different.
  auto show = [](auto m, auto... fields) {
    return m ? Got{std::string((*m).*fields)...} : Got{"-"};
  };
  auto check = [&](const std::string& text) {
    EXPECT_EQ(show(matchInitLocal(text), &LocalInitMatch::name, &LocalInitMatch::annotation,
                   &LocalInitMatch::value),
              want(init, text, 3))
        << "init: " << text;
    EXPECT_EQ(show(matchBareLocal(text), &BareLocalMatch::name, &BareLocalMatch::annotation),
              want(bare, text, 2))
        << "bare: " << text;
    // This reader returns a plain name instead of an optional. An empty name can mean no match
    // because the pattern requires at least one character there.
    const std::string_view name = matchLocalFunctionName(text);
    EXPECT_EQ(name.empty() ? Got{"-"} : Got{std::string(name)}, want(func, text, 1))
        << "function: " << text;
    EXPECT_EQ(
        show(matchAssign(text, AssignShape::Plain), &AssignMatch::target, &AssignMatch::value),
        want(plain, text, 2))
        << "plain: " << text;
    EXPECT_EQ(show(matchAssign(text, AssignShape::Compound), &AssignMatch::target, &AssignMatch::op,
                   &AssignMatch::value),
              want(compound, text, 3))
        << "compound: " << text;
    EXPECT_EQ(
        show(matchAssign(text, AssignShape::Several), &AssignMatch::target, &AssignMatch::value),
        want(several, text, 2))
        << "several: " << text;
  };
  // No expected results are listed, because the patterns supply them; a new line can be added here
  // without working out its captures. The table covers forms that the small alphabet below cannot
  // spell, such as function heads with parentheses, valid UTF-8 letters and bracketed annotations.
  const std::vector<std::string> lines = {
      "",
      "local",
      "local x",
      "local x ",
      "    local count = 0",
      "\tlocal r1: number = r2 + 1",
      "local r1: Part? = nil",
      "local r1 :  = 5",
      "local r1:= 5",
      "local r1: T =   ",
      "local r1: T =",
      "local r1 = \"=\" == x",
      "local r1: {[string]: number} = {}",
      "local r1: (number) -> () = f",
      "local r1, r2 = 1, 2",
      "local r1 = \"caf\xc3\xa9\"",
      "local r1 = \"\xff\"",
      "local r1: Caf\xc3\xa9 = 1",
      "local r1\v= 1",
      "local r1 =\n1",
      "local r1 = 1\n",
      "local r1: T",
      "local r1 : T ",
      "local r1:",
      "local r1: \xc3\xa9",
      "local 1x = 2",
      "locals = 1",
      "local function f(a)",
      "@native local function f (a)",
      "@native\tlocal function f(",
      "@nativelocal function f()",
      "  @native  local function g_1()",
      "local function (a)",
      "local function f",
      "local function f.g()",
      "x = 1",
      "x == 1",
      "x =",
      "x = ",
      "  count += 1",
      "s ..= \"a\"",
      "n //= 2",
      "n / = 2",
      "n ^= 2 % 3",
      "a, b = f()",
      "a , b,c = 1",
      "a, = 1",
      "a, 1 = 2",
      "a, b",
      "self.x = 1",
      "x[1] = 2",
      "x = \xe2\x80\x94",
  };
  for (const std::string& line : lines) check(line);
  const std::vector<std::string> heads = {"local a", "\tlocal a", "a",
                                          "  a",     "a ,b",      "@native local function f"};
  // Six heads with 11111 tails each make 66666 texts, and check sends each of them through six
  // readers. The last piece is not valid UTF-8 by itself, which a reader working on bytes could
  // easily accept where the pattern refuses it.
  const std::vector<std::string> alphabet = {" ", "\n", "\v", ":", "=", ",", "b", "/", ".", "\xff"};
  for (const std::string& head : heads)
    for (const std::string& tail : allTails(alphabet)) check(head + tail);

  // Function heads, as the pattern finds and consumes them one after another.
  const RE2 funcHead(R"(\bfunction(?:\s+[A-Za-z_][A-Za-z0-9_.:]*)?\s*\(([^)]*)\))");
  // FindAndConsume moves in past each match, so the next search starts after the closing
  // parenthesis and a head swallowed by another one's parameters is not reported again.
  auto heads2 = [&](std::string_view text) {
    std::vector<std::string> out;
    re2::StringPiece in(text.data(), text.size());
    std::string params;
    while (RE2::FindAndConsume(&in, funcHead, &params)) out.push_back(params);
    return out;
  };
  const std::vector<std::string> texts = {
      "",
      "function f(a, b: Part)",
      "local function g_1 (x: number) end",
      "t.cb = function(a) return function (b) end end",
      "function a.b:c(self)",
      "function 1(x)",
      "functionx(a)",
      "myfunction(a)",
      "_function(a) function(b)",
      "function(a function(b)",
      "function(a",
      "function f (a)) function\t(b\n)",
      "function\v(a)",
      "function\nf(a)",
      "function f.(a)",
      "function caf\xc3\xa9(a)",
      "function(\xff) function(b)",
      "functionfunction(a)",
  };
  for (const std::string& text : texts) {
    std::vector<std::string> got;
    for (std::string_view p : functionHeadParams(text)) got.emplace_back(p);
    EXPECT_EQ(got, heads2(text)) << text;
  }
  const std::vector<std::string> funcAlphabet = {" ", "\n", "\v", "(", ")", "f", ".", "1"};
  for (std::string_view head : {"function", "a function", "xfunction"})
    for (const std::string& tail : allTails(funcAlphabet)) {
      // The fixed second head checks where the reader resumes after the tail. With the tail "()"
      // both heads are found, but with "(" the first one stays open and swallows the second,
      // leaving one head with the parameters " function(z".
      const std::string text = std::string(head) + tail + " function(z)";
      std::vector<std::string> got;
      for (std::string_view p : functionHeadParams(text)) got.emplace_back(p);
      EXPECT_EQ(got, heads2(text)) << text;
    }
}

// The number reader agrees with the pattern it stands for on every text of a sign, a digit and up
// to four pieces of a small alphabet (the bytes of every literal form and a few that end one).
TEST(TextTyping, NumberReaderMatchesPattern) {
  // FullMatch applies this to the whole text, so a valid number with something after it fails. The
  // prefixed forms ask for one or more characters from a set that includes the underscore, so even
  // "0x_" passes, and the reader must agree.
  const RE2 number(
      R"(-?(?:0[xX][0-9A-Fa-f_]+|0[bB][01_]+|[0-9][0-9_]*(?:\.[0-9_]*)?(?:[eE][+-]?[0-9_]+)?))");
  const std::vector<std::string> alphabet = {"0", "1", "2", "x", "B", "e", "F",
                                             "+", "-", ".", "_", "g", " ", "\xff"};
  // Fourteen pieces give 41371 tails, so the six starts make 248226 checks. Some texts come up
  // twice, for example "0" as a start of its own and as a tail, which costs time but changes
  // nothing.
  for (std::string_view head : {"", "-", "0", "-0", "7", "x"})
    for (const std::string& tail : allTails(alphabet)) {
      const std::string text = std::string(head) + tail;
      EXPECT_EQ(isNumberLiteralText(text),
                RE2::FullMatch(re2::StringPiece(text.data(), text.size()), number))
          << text;
    }
}

// The for-head readers agree with the patterns, on a table of heads and on every head made of a
// start and up to four pieces from a small alphabet (blanks the patterns do and do not count, the
// signs and words they look for, a name byte, a line feed and a byte above 0x7f).
TEST(TextPassHelpers, ForHeadReadersMatchPatterns) {
  // The expected answer comes from numericForRe and genericForRe, not from copies written here, so
  // a change to those patterns changes what the readers are held to. Both patterns must have one
  // capture, the loop names.
  auto want = [](const RE2& re, std::string_view text) -> std::string {
    std::string names;
    return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), re, &names) ? names : "-";
  };
  auto show = [](std::optional<std::string_view> m) { return m ? std::string(*m) : "-"; };
  // Each text goes through both readers, so a numeric head also checks that the generic reader
  // turns it down or accepts it just as its pattern does, and the other way round.
  auto check = [&](const std::string& text) {
    EXPECT_EQ(show(matchNumericForName(text)), want(numericForRe(), text)) << "numeric: " << text;
    EXPECT_EQ(show(matchGenericForNames(text)), want(genericForRe(), text)) << "generic: " << text;
  };
  const std::vector<std::string> heads = {
      "",
      "for",
      "for i = 1, 10 do",
      "for i=1,n do",
      "for\ti\t=\t1, 2\tdo",
      "for i = do",
      "for i =  do",
      "for i =   do",
      "for i = 1 do ",
      "for i = 1do",
      "fori = 1 do",
      "for 1i = 1 do",
      "for i == 1 do",
      "for i\v= 1 do",
      "for i = 1\vdo",
      "for i = 1\fdo",
      "for i = 1\n do",
      "for i = \xc3\xa9 do",
      "for k, v in pairs(t) do",
      "for k,v in next, t do",
      "for k , v in t do",
      "for k, in t do",
      "for k, 1 in t do",
      "for in in in do",
      "for k in  do",
      "for k in   do",
      "for k in t do\n",
      "for k in\nt do",
      "for kin t do",
      "for k inx do",
      "for k in t\xff do",
      "for r1, r2 in ipairs(list) do -- done",
      "for a, b = 1, 2 do",
      "for a = b in c do",
  };
  for (const std::string& head : heads) check(head);
  // The starts stop at the points where the two forms part: before and after the = or in, and
  // after a comma that still needs a name. With ten pieces in the alphabet this makes 4 * 11111 =
  // 44444 heads.
  const std::vector<std::string> starts = {"for i =", "for i", "for k, v in", "for k,"};
  const std::vector<std::string> alphabet = {" ", "\t", "\n", "\v", "=",
                                             ",", "in", "do", "x",  "\xff"};
  for (const std::string& start : starts)
    for (const std::string& tail : allTails(alphabet)) check(start + tail);
}

// A line feed ends a line rather than separating two, so "a\n" is one line and the empty text is
// none, while an empty line in the middle is kept. A last line without a line feed is still taken.
Lines split(std::string_view text) {
  Lines out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    out.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Puts a line feed after every line, so join(split(s)) gives s back only if s is empty or ends in
// one. The cases below end their texts that way for this reason.
std::string join(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Shared by the tests of whole passes. In tables whose loop checks for it, a null out means that
// the pass must leave the text as it was; what labels the case in a failure.
struct TextCase {
  const char* what;
  const char* in;
  const char* out;
};

TEST(LocalAnnotations, BareLocalsOfOneClass) {
  // A bare local holds nil until its first assignment, so its annotation carries "?" even when the
  // values are plain. The assigned types are joined: Part and BasePart give BasePart?, Part and
  // Model have no common answer and give no annotation, and numbers alone are not annotated
  // either. Only assignments that the declaration can see count: one before it, one after its
  // block, or one to a nested function's own local does not. In the last case c gets its type
  // through a, which is typed from its own value first.
  const TextCase cases[] = {
      {"one class", "local x\nx = Instance.new(\"Part\")\n",
       "local x: Part?\nx = Instance.new(\"Part\")\n"},
      {"unrelated classes",
       "local x\nif c then\n    x = Instance.new(\"Part\")\nelse\n    x = "
       "Instance.new(\"Model\")\nend\n",
       nullptr},
      {"class and superclass",
       "local r12\nr12 = Instance.new(\"Part\")\nr12 = Instance.new(\"BasePart\")\n",
       "local r12: BasePart?\nr12 = Instance.new(\"Part\")\nr12 = Instance.new(\"BasePart\")\n"},
      {"nil and a class", "local m\nm = nil\nm = Instance.new(\"Model\")\n",
       "local m: Model?\nm = nil\nm = Instance.new(\"Model\")\n"},
      {"numbers only", "local d\nd = 5\nd = 6\n", nullptr},
      {"never assigned", "local x\nprint(x)\n", nullptr},
      {"self assignment contributes nothing", "local x\nx = Instance.new(\"Part\")\nx = x\n",
       "local x: Part?\nx = Instance.new(\"Part\")\nx = x\n"},
      {"assignment before the declaration", "x = Instance.new(\"Part\")\nlocal x\n", nullptr},
      {"assignment after the scope ended", "do\n    local x\nend\nx = Instance.new(\"Part\")\n",
       nullptr},
      {"inside a table constructor",
       "local t = {\n    f = function()\n    end,\n}\nlocal q\nq = Instance.new(\"Part\")\n",
       "local t = {\n    f = function()\n    end,\n}\nlocal q: Part?\nq = "
       "Instance.new(\"Part\")\n"},
      {"brace in a string keeps the depth", "print(\"{\")\nlocal q\nq = Instance.new(\"Part\")\n",
       "print(\"{\")\nlocal q: Part?\nq = Instance.new(\"Part\")\n"},
      {"the later of two visible locals",
       "local x\nx = Instance.new(\"Part\")\nlocal x\nx = Instance.new(\"Model\")\n",
       "local x: Part?\nx = Instance.new(\"Part\")\nlocal x: Model?\nx = "
       "Instance.new(\"Model\")\n"},
      {"a nested function's own local shadows",
       "local x\nx = Instance.new(\"Part\")\nlocal function f()\n    local x\n    x = 5\nend\n",
       "local x: Part?\nx = Instance.new(\"Part\")\nlocal function f()\n    local x\n    x = "
       "5\nend\n"},
      {"typed from an annotated parameter",
       "local function f(p: Player)\n    local c\n    c = p.Character\nend\n",
       "local function f(p: Player)\n    local c: Model?\n    c = p.Character\nend\n"},
      {"a one-line head keeps its parameters until its end",
       "local function f(p: Player) local c\n    c = p.Character\nend\nlocal c\nc = p.Character\n",
       nullptr},
      {"chained locals settle", "local a = Instance.new(\"Model\")\nlocal c\nc = a\n",
       "local a = Instance.new(\"Model\")\nlocal c: Model?\nc = a\n"},
  };
  for (const TextCase& c : cases) {
    const Lines in = split(c.in);
    EXPECT_EQ(join(AnnotateSmartLocals(in, &fakeDetector())), c.out ? c.out : c.in) << c.what;
    // Class types come from the detector, so without one the pass must return its input unchanged,
    // even for texts that are annotated above.
    EXPECT_EQ(AnnotateSmartLocals(in, nullptr), in) << c.what;
  }
}

TEST(TypedStems, StemsOfTypes) {
  struct Case {
    InferredType t;
    const char* stem;
  };
  // The optional flag does not affect the stem. An enum type is named after the part behind
  // "Enum.", so Enum.KeyCode gives keyCode. A leading run of capitals is lowered up to the one
  // that starts the next word, as in uiListLayout, but CFrame becomes cframe. Some types share a
  // short stem, such as vec for both vector classes.
  const Case cases[] = {
      {T(K::Unset), ""},
      {T(K::Nil), ""},
      {T(K::Any), ""},
      {T(K::Number, true), "num"},
      {T(K::Vector), "vec"},
      {N("Vector2"), "vec"},
      {N("Vector3"), "vec"},
      {N("Enum."), "enum"},
      {N("EnumItem"), "enum"},
      {N("Enum.KeyCode"), "keyCode"},
      {N("BrickColor"), "color"},
      {N("RBXScriptConnection"), "conn"},
      {N("Model", true), "model"},
      {N("UIListLayout"), "uiListLayout"},
      {N("CFrame"), "cframe"},
      {N("3D"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(typeNamePrefix(c.t), c.stem) << show(c.t);
}

TEST(TypedStems, AllocationSeesWhatIsVisible) {
  struct Case {
    const char* what;
    const char* text;
    const char* stem;
    // start and end are a half-open range of lines, counted from 0, that holds the scope, and
    // indent is the column of the statements in it. For a parameter the header stands at column 0
    // but indent is 4, the level of the body.
    int start, end, indent;
    bool isParam;
    const char* name;
  };
  // A candidate is the stem and a number counted up from 0, skipped while the name is used in the
  // scope or declared where the scope can see it. In the loop case num0 is the function's
  // parameter and num1 the loop variable, so the answer is num2; a num0 in a closed if block
  // leaves the name free. An underscore keeps the number apart where it would mislead: r gives
  // r_0, as r0 would look like a register, and foo2 gives foo2_0.
  const Case cases[] = {
      {"first free", "local r1 = 1\nprint(r1)\n", "num", 0, 2, 0, false, "num0"},
      {"used in the scope", "local r1 = 1\nprint(r1, num0)\n", "num", 0, 2, 0, false, "num1"},
      {"declared before at the same level", "local num0 = 1\nlocal r1 = 2\nprint(r1)\n", "num", 1,
       3, 0, false, "num1"},
      {"declared at an enclosing level",
       "local num0 = 1\nif c then\n    local r1 = 2\n    print(r1)\nend\n", "num", 2, 4, 4, false,
       "num1"},
      {"a closed sibling block does not count",
       "if c then\n    local num0 = 1\nend\nlocal r1 = 2\nprint(r1)\n", "num", 3, 5, 0, false,
       "num0"},
      {"enclosing parameters and loop variables",
       "local function f(num0)\n    for num1 = 1, 2 do\n        local r1 = 3\n    end\nend\n",
       "num", 2, 3, 8, false, "num2"},
      {"a parameter's own header", "local function f(num0, r1: number)\nend\n", "num", 0, 1, 4,
       true, "num1"},
      {"a stem that looks like a register", "local r1 = x\n", "r", 0, 1, 0, false, "r_0"},
      {"a stem ending in a digit", "local r1 = x\n", "foo2", 0, 1, 0, false, "foo2_0"},
      {"strings, members and keys do not count",
       "local r1 = 1\nprint(\"num0\", t.num0, {num0 = 1})\n", "num", 0, 2, 0, false, "num0"},
      {"unusable stem", "local r1 = 1\n", "3d", 0, 1, 0, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(allocTypedRegName(c.stem, split(c.text), c.start, c.end, c.indent, c.isParam, "r"),
              c.name)
        << c.what;
  }
}

TEST(TypedStems, ReplacementRespectsNestedDeclarations) {
  struct Case {
    const char* what;
    const char* in;
    // Again a half-open range of lines and the column of the scope's statements; uses inside the
    // range are replaced unless a nested declaration has taken over the name.
    int from, to, indent;
    const char* out;
  };
  // A new local is not visible in its own value, so in `local r1 = r1 + 1` the right side still
  // means the outer binding and becomes num0 + 1, while the name on the left and the uses below it
  // stay until the block ends. The range of a for loop follows the same rule. A local function
  // does see its own name, so nothing in its body changes. The last cases show that indentation
  // cannot decide where a function literal ends; its own end does, even in the middle of a line.
  const Case cases[] = {
      {"a deeper local reads the outer name on its right-hand side",
       "print(r1)\nif c then\n    local r1 = r1 + 1\n    print(r1)\nend\nprint(r1)\n", 0, 6, 0,
       "print(num0)\nif c then\n    local r1 = num0 + 1\n    print(r1)\nend\nprint(num0)\n"},
      {"a deeper function's parameter", "local f = function(r1)\n    return r1\nend\nprint(r1)\n",
       0, 4, 0, "local f = function(r1)\n    return r1\nend\nprint(num0)\n"},
      {"a loop variable reads the outer name in its range",
       "for r1 = r1, 10 do\n    print(r1)\nend\nprint(r1)\n", 0, 4, 0,
       "for r1 = num0, 10 do\n    print(r1)\nend\nprint(num0)\n"},
      {"a nested local function of the same name",
       "if c then\n    local function r1()\n        return r1\n    end\n    r1()\nend\nprint(r1)\n",
       0, 7, 0,
       "if c then\n    local function r1()\n        return r1\n    end\n    "
       "r1()\nend\nprint(num0)\n"},
      {"a one-line function literal that rebinds the name", "f(function(r1) return r1 end, r1)\n",
       0, 1, 0, "f(function(r1) return r1 end, num0)\n"},
      {"a function literal whose body is not indented under its header",
       "local g = r1 > 0\n    and function(r1)\n    return -r1\nend or r1\nprint(r1)\n", 0, 5, 0,
       "local g = num0 > 0\n    and function(r1)\n    return -r1\nend or num0\nprint(num0)\n"},
      {"a function literal that ends in the middle of a line",
       "g(function(r1)\n    return r1 end, r1)\n", 0, 2, 0,
       "g(function(r1)\n    return r1 end, num0)\n"},
  };
  for (const Case& c : cases) {
    Lines lines = split(c.in);
    EXPECT_EQ(join(replaceTypedRegInScope(lines, c.from, c.to, c.indent, "r1", "num0")), c.out)
        << c.what;
  }
}

// A register is renamed when its values agree on a kind that has a stem; otherwise it keeps its
// name, as with a number and then a string, no assignment, or a place in a multiple assignment.
// Each new name must also fit the names already given: in the case of r1 .. "b", r1 becomes str0,
// r2 then str1, and #r2 makes r3 num0.
TEST(TypedRenaming, RegisterLocalsTakeTypedNames) {
  // Calls to local functions are typed from their returns, slot by slot: two() gives a number and
  // a string, so r1 and r2 become num0 and str0, while r3 has no third value and stays. In `3,
  // two()` only the first result reaches r5. A function that returns an unchanged parameter passes
  // on the argument's type, so id(id("a")) is a string, but this is lost if it has another return,
  // writes the parameter or is reassigned. A body that may end without a return gives no type.
  const TextCase cases[] = {
      {"compound assignment", "local r5 = 0\nr5 += 1\nprint(r5)\n",
       "local num0 = 0\nnum0 += 1\nprint(num0)\n"},
      {"deeper redeclaration keeps its own name",
       "local r5 = 0\nif c then\n    local r5 = \"a\"\n    print(r5)\nend\nprint(r5)\n",
       "local num0 = 0\nif c then\n    local str0 = \"a\"\n    print(str0)\nend\nprint(num0)\n"},
      {"bare local assigned a string", "local r2\nr2 = \"x\"\nprint(r2)\n",
       "local str0\nstr0 = \"x\"\nprint(str0)\n"},
      {"bare local never assigned", "local r2\nprint(r2)\n", nullptr},
      {"different kinds", "local r2 = 1\nr2 = \"x\"\nprint(r2)\n", nullptr},
      {"multiple assignment target", "local r1 = 1\nlocal r2 = 2\nr1, r2 = f()\nprint(r1, r2)\n",
       nullptr},
      {"unannotated parameter and loop variable; a list of locals is typed by its values",
       "local function f(r1)\n    for r2 = 1, 3 do\n        print(r2)\n    end\n    local r3, r4 = "
       "1, 2\n    return r1, r3, r4\nend\nprint(f(1))\n",
       "local function f(r1)\n    for r2 = 1, 3 do\n        print(r2)\n    end\n    local num0, "
       "num1 = "
       "1, 2\n    return r1, num0, num1\nend\nprint(f(1))\n"},
      {"a list of locals from the values of a call",
       "local function two()\n    if c then\n        return 1, \"a\"\n    end\n    return 2, "
       "\"b\"\nend\n"
       "local r1, r2, r3 = two()\nlocal r4, r5 = 3, two()\nprint(r1, r2, r3, r4, r5)\n",
       "local function two()\n    if c then\n        return 1, \"a\"\n    end\n    return 2, "
       "\"b\"\nend\n"
       "local num0, str0, r3 = two()\nlocal num1, num2 = 3, two()\nprint(num0, str0, r3, num1, "
       "num2)\n"},
      {"a list of locals from a call whose values differ in kind",
       "local function two()\n    if c then\n        return 1, \"a\"\n    end\n    return 2, "
       "{}\nend\n"
       "local r1, r2 = two()\nprint(r1, r2)\n",
       nullptr},
      {"annotated parameter", "local function go(r4: Player)\n    print(r4.Name)\nend\n",
       "local function go(player0: Player)\n    print(player0.Name)\nend\n"},
      {"local function and its calls", "local function r7(...)\n    return ...\nend\nr7(1)\n",
       "local function func0(...)\n    return ...\nend\nfunc0(1)\n"},
      {"local function whose parameter has the old name keeps it in the body",
       "local function r7(r7)\n    return r7\nend\nprint(r7(1))\n",
       "local function func0(r7)\n    return r7\nend\nprint(func0(1))\n"},
      {"redeclaration at the same depth", "local r3 = 1\nlocal r3 = r3 + 1\nprint(r3)\n",
       "local num0 = 1\nlocal num1 = num0 + 1\nprint(num1)\n"},
      {"self assignment", "local r5 = 1\nr5 = r5\nprint(r5)\n",
       "local num0 = 1\nnum0 = num0\nprint(num0)\n"},
      {"constructor lines declare nothing",
       "local r1 = {\n    r2 = 1,\n    f = function(r3: number)\n        return r3\n    end,\n}\n",
       "local tbl0 = {\n    r2 = 1,\n    f = function(num0: number)\n        return num0\n    "
       "end,\n}\n"},
      {"a smart annotation is read as the declared type", "local r1: Model?\nr1 = f()\nprint(r1)\n",
       "local model0: Model?\nmodel0 = f()\nprint(model0)\n"},
      {"typed through another local",
       "local r1 = \"a\"\nlocal r2 = r1 .. \"b\"\nlocal r3 = #r2\nprint(r3)\n",
       "local str0 = \"a\"\nlocal str1 = str0 .. \"b\"\nlocal num0 = #str1\nprint(num0)\n"},
      {"a closed sibling block's name is free again, one of the same block is not",
       "local r1 = 1\nif c then\n    local r2 = 2\n    print(r2)\nend\nlocal r3 = 3\nlocal r4 = 4\n"
       "print(r1, r3, r4)\n",
       "local num0 = 1\nif c then\n    local num1 = 2\n    print(num1)\nend\nlocal num1 = 3\nlocal "
       "num2 = 4\nprint(num0, num1, num2)\n"},
      {"names already in use are skipped", "local num0 = 1\nlocal r1 = 2\nprint(num0 + r1)\n",
       "local num0 = 1\nlocal num1 = 2\nprint(num0 + num1)\n"},
      // A function that gives back its parameter: its call has the type of the argument.
      {"results of an identity function",
       "local function id(r0)\n    log(r0)\n    return r0\nend\nlocal r1 = id(id(\"a\"))\n"
       "local r2 = id(2) + 1\nlocal r3 = id({1}, 2)\nprint(r1, r2, r3)\n",
       "local function id(r0)\n    log(r0)\n    return r0\nend\nlocal str0 = id(id(\"a\"))\n"
       "local r2 = id(2) + 1\nlocal tbl0 = id({1}, 2)\nprint(str0, r2, tbl0)\n"},
      {"the second parameter given back",
       "local function pick(r0, r1)\n    return r1\nend\nlocal r2 = pick(1, \"b\")\nprint(r2)\n",
       "local function pick(r0, r1)\n    return r1\nend\nlocal str0 = pick(1, "
       "\"b\")\nprint(str0)\n"},
      {"no identity: another return",
       "local function f(r0)\n    if c then\n        return 1\n    end\n    return r0\nend\n"
       "local r1 = f(\"a\")\nprint(r1)\n",
       nullptr},
      {"no identity: the parameter is written",
       "local function f(r0)\n    r0 = g(r0)\n    return r0\nend\nlocal r1 = f(\"a\")\nprint(r1)\n",
       nullptr},
      {"no identity: the function is replaced",
       "local function f(r0)\n    return r0\nend\nf = g\nlocal r1 = f(\"a\")\nprint(r1)\n",
       nullptr},
      {"a function that always gives back a table",
       "local function row(r0)\n    if r0 then\n        return {}\n    end\n    return {\n        "
       "r0,\n    "
       "}\nend\nlocal r1 = row(1)\nprint(r1)\n",
       "local function row(r0)\n    if r0 then\n        return {}\n    end\n    return {\n        "
       "r0,\n    "
       "}\nend\nlocal tbl0 = row(1)\nprint(tbl0)\n"},
      {"a function that always gives back a number, written in any base",
       "local function mask(r0)\n    if r0 then\n        return 0B1010\n    end\n    return "
       "0X1F\nend\nlocal r1 = mask(1)\nprint(r1)\n",
       "local function mask(r0)\n    if r0 then\n        return 0B1010\n    end\n    return "
       "0X1F\nend\nlocal num0 = mask(1)\nprint(num0)\n"},
      {"no literal kind: a table or a string",
       "local function f(r0)\n    if r0 then\n        return {}\n    end\n    return \"x\"\nend\n"
       "local r1 = f(1)\nprint(r1)\n",
       nullptr},
      {"no literal kind: the body may end without a return",
       "local function f(r0)\n    if r0 then\n        return \"x\"\n    end\nend\nlocal r1 = f(1)\n"
       "print(r1)\n",
       nullptr},
      {"no identity: two calls", "local function f(r0)\n    return r0\nend\nlocal r1 = f(1)(2)\n",
       nullptr},
  };
  for (const TextCase& c : cases) {
    const Lines in = split(c.in);
    // A null out stands for no change, so the input itself is the expected text.
    EXPECT_EQ(join(RenameTypedRegisters(in, "r", &fakeDetector())), c.out ? c.out : c.in) << c.what;
  }
  // No lines and no detector are both valid input, and the result is simply empty.
  EXPECT_TRUE(RenameTypedRegisters({}, "r", nullptr).empty());
  const Lines one = split("local r1 = 1\n");
  EXPECT_EQ(RenameTypedRegisters(one, "", nullptr), one);
}

// The statement that ends a binding's scope by declaring the name again reads the binding in its
// value, on every line of that statement.
TEST(TypedRenaming, RedeclarationReadsTheBindingOnEveryLine) {
  // In the first case r3 becomes num0, and both fields of the table still read that number
  // although they stand on later lines than the declaration. The new r3 is visible only after the
  // closing brace, so just the print uses tbl0. Where the new value comes from the unknown f, the
  // new binding keeps the name r3 while the reads inside the call still become num0. A literal
  // with its own parameter r3 is left alone, but the arguments before and after it are renamed.
  const TextCase cases[] = {
      {"table constructor",
       "local r3 = 1\nlocal r3 = {\n    a = r3,\n    b = r3 + 1,\n}\nprint(r3)\n",
       "local num0 = 1\nlocal tbl0 = {\n    a = num0,\n    b = num0 + 1,\n}\nprint(tbl0)\n"},
      {"call with a function literal",
       "local r3 = 1\nlocal r3 = f(function()\n    return r3\nend)\nprint(r3)\n",
       "local num0 = 1\nlocal r3 = f(function()\n    return num0\nend)\nprint(r3)\n"},
      {"a function literal whose parameter rebinds the name",
       "local r3 = 1\nlocal r3 = f(r3, function(r3)\n    return r3\nend, r3)\nprint(r3)\n",
       "local num0 = 1\nlocal r3 = f(num0, function(r3)\n    return r3\nend, num0)\nprint(r3)\n"},
      {"a one-line function literal whose parameter rebinds the name",
       "local r3 = 1\nlocal r3 = f(function(r3) return r3 end, r3)\nprint(r3)\n",
       "local num0 = 1\nlocal r3 = f(function(r3) return r3 end, num0)\nprint(r3)\n"},
      {"a local function called by the redeclaration",
       "local function r7(r4)\n    return r4\nend\nlocal r7 = r7(1)\nprint(r7)\n",
       "local function func0(r4)\n    return r4\nend\nlocal num0 = func0(1)\nprint(num0)\n"},
  };
  for (const TextCase& c : cases) {
    // No detector is needed, because the types in these cases come from literals, table
    // constructors and local functions.
    EXPECT_EQ(join(RenameTypedRegisters(split(c.in), "r", nullptr)), c.out) << c.what;
  }
}

// The typed renamer goes through the line layer for every use, so a one-line function literal
// whose parameters rebind the name keeps its body.
TEST(TypedRenaming, OneLineFunctionLiteralsKeepTheirParameters) {
  // In the nested case the first end closes the inner literal and the second closes the one with
  // parameter a, so the last r1 on the line is outside both and becomes num0. Counting just one
  // end, or replacing across the whole line, would give that use or the inner body the wrong name.
  const TextCase cases[] = {
      {"literal after the declaration",
       "local r1 = 0\nlocal g = function(r1) return r1 + 1 end\nprint(g(r1))\n",
       "local num0 = 0\nlocal g = function(r1) return r1 + 1 end\nprint(g(num0))\n"},
      {"literal and a free use on one line",
       "local r1 = \"a\"\nprint(r1, (function(r1) return r1 end)(2), r1)\n",
       "local str0 = \"a\"\nprint(str0, (function(r1) return r1 end)(2), str0)\n"},
      {"nested literals",
       "local r1 = 0\nf(function(a) return function(r1) return r1 end end, r1)\n",
       "local num0 = 0\nf(function(a) return function(r1) return r1 end end, num0)\n"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(join(RenameTypedRegisters(split(c.in), "r", nullptr)), c.out) << c.what;
  }
}

}  // namespace
}  // namespace decompiler
