// Expression values: precedence and parentheses, constant folding, literal text.
#include <gtest/gtest.h>

#include <cmath>

#include "core/literals.h"
#include "translate/translate.h"

namespace decompiler {
namespace {

// Checks the text and flags of expression values as they are built up from smaller ones. The short
// helpers make operands: names, literals, quoted strings and binary expressions. binaryExpr and
// unaryExpr fold constants where they can and otherwise add the parentheses that precedence
// demands, while tryFoldBinary shows the folding step alone. Later tests cover literal parsing,
// unquoting and the rewriting of format strings as backtick strings.
ValuePtr nameV(const std::string& t) { return newValue(t, kPrecName); }
ValuePtr num(const std::string& t) { return literalValue(t); }
ValuePtr str(const std::string& bytes) { return newValue(quoteBytes(bytes), kPrecAtom); }
ValuePtr bin(const char* op, ValuePtr a, ValuePtr b) { return binaryExpr(op, a, b, {}); }

// Both ".." and "^" group to the right, so only a left operand of the same operator needs
// parentheses. A nested minus keeps them because "--" would start a comment, and "(-2) ^ a" keeps
// them because "^" binds tighter than unary minus.
TEST(Precedence, ParenthesesFollowAssociativity) {
  auto a = nameV("a"), b = nameV("b"), c = nameV("c");
  struct Case {
    ValuePtr v;
    const char* text;
  } cases[] = {
      {bin("-", a, bin("-", b, c)), "a - (b - c)"},
      {bin("-", bin("-", a, b), c), "a - b - c"},
      {bin("..", bin("..", a, b), c), "(a .. b) .. c"},
      {bin("..", a, bin("..", b, c)), "a .. b .. c"},
      {bin("^", a, bin("^", b, c)), "a ^ b ^ c"},
      {bin("^", bin("^", a, b), c), "(a ^ b) ^ c"},
      {bin("==", bin("<", a, b), c), "(a < b) == c"},
      {bin("<", bin("..", a, b), c), "a .. b < c"},
      {bin("*", bin("+", a, b), c), "(a + b) * c"},
      {bin("or", bin("and", a, b), c), "a and b or c"},
      {bin("and", bin("or", a, b), c), "(a or b) and c"},
      {unaryExpr("-", bin("^", a, b), {}), "-a ^ b"},
      {unaryExpr("#", bin("..", a, b), {}), "#(a .. b)"},
      {unaryExpr("-", unaryExpr("-", a, {}), {}), "-(-a)"},
      {unaryExpr("not", bin("==", a, b), {}), "a ~= b"},
      {unaryExpr("not", bin("<", a, b), {}), "not (a < b)"},
      {bin("+", num("-5"), a), "-5 + a"},
      {bin("^", num("-2"), a), "(-2) ^ a"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v->Text, c.text);
}

TEST(Precedence, NotOfEqualityFlipsOnlyTopLevel) {
  EXPECT_EQ(flipEquality("f(a == b) == c"), "f(a == b) ~= c");
  // The "==" inside the quotes is skipped; only the operator outside them flips.
  EXPECT_EQ(flipEquality("\" == \" ~= x"), "\" == \" == x");
  EXPECT_FALSE(flipEquality("{a == b}").has_value());
  // An ordering is not turned into its opposite, since "not (a < b)" and "a >= b" differ for NaN.
  // The operand is kept in Negated instead; a flipped equality has no "not" left and so sets
  // nothing there.
  auto v = unaryExpr("not", bin("<", nameV("a"), nameV("b")), {});
  ASSERT_TRUE(v->Negated);
  EXPECT_EQ(v->Negated->Text, "a < b");
  EXPECT_FALSE(unaryExpr("not", bin("==", nameV("a"), nameV("b")), {})->Negated);
}

TEST(Precedence, CompoundParts) {
  auto one = num("1");
  auto v = bin("+", nameV("x"), one);
  EXPECT_EQ(v->CompoundOp, "+");
  EXPECT_EQ(v->CompoundLeft, "x");
  EXPECT_EQ(v->CompoundRight, "1");
  EXPECT_EQ(bin("+", nameV("t.k"), one)->CompoundLeft, "t.k");
  // The left side qualifies as a plain name or one field of a name. An index or a longer path
  // leaves CompoundOp empty.
  EXPECT_TRUE(bin("+", nameV("t[1]"), one)->CompoundOp.empty());
  EXPECT_TRUE(bin("+", nameV("a.b.c"), one)->CompoundOp.empty());
  auto c = concatExpr({nameV("x"), nameV("y")}, {});
  EXPECT_EQ(c->CompoundOp, "..");
  EXPECT_EQ(c->CompoundRight, "y");
}

TEST(Precedence, SingleAndFinish) {
  auto call = nameV("f()");
  // Expands alone means one value is wanted from an expression that could give several, so
  // parentheses cut it down. Multi asks for the whole list and leaves the call bare.
  call->Expands = true;
  EXPECT_EQ(single(*call), "(f())");
  call->Multi = true;
  EXPECT_EQ(single(*call), "f()");
  auto t = newValue("{}", kPrecAtom);
  t->Table = newTableBuilder();
  t->Table->entries.push_back({true, "a", num("1"), 0});
  // finish renders the builder into a separate value. The original keeps its builder and its "{}"
  // text, so it can still take entries afterwards.
  auto f = finish(t);
  EXPECT_EQ(f->Text, "{a = 1}");
  EXPECT_FALSE(f->Table);
  EXPECT_TRUE(t->Table);
  EXPECT_EQ(t->Text, "{}");
}

// Division and modulo round down as in Lua: -7 // 2 is -4, and -7 % 3 is -7 + 9 = 2. Results such
// as 1 / 3, a division by zero or a negative zero stay as operators.
TEST(ConstantFolding, BinaryTable) {
  struct Case {
    const char* op;
    ValuePtr l, r;
    const char* folded;  // nullptr: must not fold
  } cases[] = {
      {"+", num("1"), num("2"), "3"},        {"/", num("1"), num("4"), "0.25"},
      {"/", num("1"), num("3"), nullptr},    {"/", num("1"), num("0"), nullptr},
      {"/", num("0"), num("0"), nullptr},    {"^", num("2"), num("10"), "1024"},
      {"^", num("2"), num("40"), nullptr},   {"^", num("2"), num("0.5"), nullptr},
      {"%", num("7"), num("3"), "1"},        {"%", num("-7"), num("3"), "2"},
      {"//", num("-7"), num("2"), "-4"},     {"-", num("5"), num("5"), "0"},
      {"*", num("0"), num("-1"), nullptr},   {"+", num("1000000000000000.0"), num("1"), nullptr},
      {"*", num("0.5"), num("0.5"), "0.25"}, {"<", num("1"), num("2"), "true"},
      {"==", str("a"), str("a"), "true"},    {"~=", num("true"), num("false"), "true"},
      {"==", num("1"), str("1"), nullptr},   {"and", num("nil"), nameV("x"), "nil"},
      {"or", num("false"), nameV("x"), "x"}, {"and", nameV("x"), nameV("y"), nullptr},
  };
  for (const auto& c : cases) {
    ValuePtr got = tryFoldBinary(c.op, c.l, c.r);
    if (!c.folded) {
      // The message is built only when the check fails, so got is not null where its text is read.
      EXPECT_FALSE(got) << c.l->Text << " " << c.op << " " << c.r->Text << " -> " << got->Text;
    } else {
      ASSERT_TRUE(got) << c.l->Text << " " << c.op << " " << c.r->Text;
      EXPECT_EQ(got->Text, c.folded);
    }
  }
  // An operand with effects never folds; "false or x" gives x itself.
  auto call = nameV("f()");
  // Even "true or f()", whose right side would never run, is left alone once the operand carries
  // an effect.
  call->Effects = {3};
  EXPECT_FALSE(tryFoldBinary("or", num("true"), call));
  auto x = nameV("x");
  // This compares pointers: the operand itself comes back, not a copy with equal text.
  EXPECT_EQ(tryFoldBinary("or", num("false"), x), x);
  // -0 written as an operator, never as a folded literal.
  EXPECT_EQ(binaryExpr("*", num("0"), num("-1"), {})->Text, "0 * -1");
}

TEST(ConstantFolding, UnaryTable) {
  auto m5 = unaryExpr("-", num("5"), {});
  EXPECT_EQ(m5->Text, "-5");
  // The folded literal keeps unary precedence, so a later "^" still puts parentheses around it.
  EXPECT_EQ(m5->Prec, kPrecUnary);
  EXPECT_EQ(unaryExpr("-", num("0"), {})->Text, "-0");
  EXPECT_EQ(unaryExpr("not", num("nil"), {})->Text, "true");
  EXPECT_EQ(unaryExpr("not", str("s"), {})->Text, "false");
  EXPECT_EQ(unaryExpr("not", nameV("x"), {})->Text, "not x");
  // The length counts decoded bytes: the escape is one newline, so the string has two.
  EXPECT_EQ(unaryExpr("#", newValue("\"a\\n\"", kPrecAtom), {})->Text, "2");
  auto tbl = newValue("{}", kPrecAtom);
  tbl->Table = newTableBuilder();
  EXPECT_EQ(unaryExpr("not", tbl, {})->Text, "not {}");
  EXPECT_FALSE(isExactCleanFloat(-0.0));
  EXPECT_FALSE(isExactCleanFloat(1.0 / 3));
  // 0.00001 has no exact binary form and still passes, so the test is not one of binary exactness.
  EXPECT_TRUE(isExactCleanFloat(0.00001));
  EXPECT_TRUE(isExactCleanFloat(-0.0625));
}

TEST(ConstantFolding, ConcatParts) {
  // Only neighbouring literals join. The name between them keeps "ef" apart, which leaves three
  // parts.
  auto parts = foldConcatParts({str("ab"), str("cd"), nameV("x"), str("ef")});
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0]->Text, "\"abcd\"");
  EXPECT_EQ(parts[2]->Text, "\"ef\"");
  // Joining has a length limit: 100 and 40 bytes stay two literals.
  EXPECT_EQ(foldConcatParts({str(std::string(100, 'a')), str(std::string(40, 'b'))}).size(), 2u);
  EXPECT_EQ(concatExpr({str("a"), str("b")}, {7})->Text, "\"ab\"");
  EXPECT_EQ(concatExpr({nameV("a"), bin("..", nameV("b"), nameV("c")), nameV("d")}, {})->Text,
            "a .. (b .. c) .. d");
}

// A table constructor is no constant, since each evaluation makes a new table. "a * b" is none
// either, though "math.pi * 2" is.
TEST(Literals, ValueShapeAndConstancy) {
  struct Case {
    const char* text;
    int prec;
    bool expands;
    bool constant;
  } cases[] = {
      {"math.pi * 2", 6, false, true}, {"-5", 7, false, true},     {"f(1)", 10, true, false},
      {"(0/0)", 9, false, true},       {"\"s\"", 9, false, true},  {"...", 9, false, false},
      {"{}", 9, false, false},         {"a * b", 6, false, false},
  };
  for (const auto& c : cases) {
    auto v = literalValue(c.text);
    EXPECT_EQ(v->Prec, c.prec) << c.text;
    EXPECT_EQ(v->Expands, c.expands) << c.text;
    EXPECT_EQ(isConstantValue(v), c.constant) << c.text;
  }
  auto reg = literalValue("5");
  // A register mask makes the value depend on a register, whatever its text says.
  reg->Regs = maskOf(2);
  EXPECT_FALSE(isConstantValue(reg));
  EXPECT_FALSE(isConstantValue(nullptr));
}

TEST(Literals, UnquoteLuaBytes) {
  EXPECT_EQ(unquoteLuaBytes("\"a\\065\""), "aA");
  EXPECT_EQ(unquoteLuaBytes("\"\""), "");
  // A decimal escape needs three digits here and a value that fits a byte, so \06 and \256 are
  // both refused.
  EXPECT_FALSE(unquoteLuaBytes("\"\\06\"").has_value());
  EXPECT_FALSE(unquoteLuaBytes("\"\\256\"").has_value());
  EXPECT_FALSE(unquoteLuaBytes("\"abc").has_value());
  // The last quote is escaped, so the literal never closes.
  EXPECT_FALSE(unquoteLuaBytes("\"a\\\"").has_value());
  EXPECT_FALSE(unquoteLuaBytes("\"\\x41\"").has_value());
}

TEST(Interpolation, FormatCallsBecomeBacktickStrings) {
  auto fmt = [](const std::string& bytes) { return newValue(quoteBytes(bytes), kPrecAtom); };
  auto x = nameV("x"), y = nameV("y");
  EXPECT_EQ(tryFormatInterpolation(*fmt("a %* b %*"), {x, y}), "`a {x} b {y}`");
  EXPECT_EQ(tryFormatInterpolation(*fmt("%* 100%%"), {x}), "`{x} 100%`");
  // The literal opening brace, backtick, backslash and newline are escaped, while the literal
  // closing brace stays as it is.
  EXPECT_EQ(tryFormatInterpolation(*fmt("{%*}`\\\n"), {x}), "`\\{{x}}\\`\\\\\\n`");
  // The spaces keep the table's brace away from the interpolation's, because Luau rejects "{{" in
  // a backtick string.
  EXPECT_EQ(tryFormatInterpolation(*fmt("%*"), {newValue("{1}", kPrecAtom)}), "`{ {1} }`");
  EXPECT_FALSE(tryFormatInterpolation(*fmt("%s"), {x}));
  EXPECT_FALSE(tryFormatInterpolation(*fmt("%*"), {x, y}));
  EXPECT_FALSE(tryFormatInterpolation(*fmt("%* %*"), {x}));
  EXPECT_FALSE(tryFormatInterpolation(*fmt("\xC3\xA9 %*"), {x}));
  EXPECT_FALSE(tryFormatInterpolation(*fmt("%"), {x}));
  auto twoLines = nameV("f(\n1)");
  EXPECT_FALSE(tryFormatInterpolation(*fmt("%*"), {twoLines}));
  auto open = nameV("f()");
  // A placeholder holds one value, so an open list cannot fill it.
  open->Multi = true;
  EXPECT_FALSE(tryFormatInterpolation(*fmt("%*"), {open}));
}

}  // namespace
}  // namespace decompiler
