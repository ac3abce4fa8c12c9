// The type model: annotation text, joining, reading annotations back; evidence queries.
#include "core/typemodel.h"

#include <gtest/gtest.h>

#include "core/text.h"

namespace decompiler {
namespace {

using K = TypeKind;

// The flag comes before the name, so a case can leave both out, but a named type must state the
// flag.
InferredType T(K k, bool opt = false, std::string name = "") {
  return InferredType{k, opt, std::move(name)};
}

TEST(TypeModel, AnnotationText) {
  struct Case {
    InferredType t;
    const char* text;
  };
  // Empty text means there is no annotation to write. Nil drops its question mark. An optional
  // function needs the outer parentheses, or the mark would belong to its return type. A named
  // kind without a name gives empty text, and so do the kinds 11 and 200, made by a cast.
  const Case cases[] = {
      {T(K::Unset), ""},
      {T(K::Any, true), ""},
      {T(K::Nil, true), "nil"},
      {T(K::Boolean), "boolean"},
      {T(K::Number, true), "number?"},
      {T(K::String), "string"},
      {T(K::Table, true), "{[any]: any}?"},
      {T(K::Function), "(...any) -> ...any"},
      {T(K::Function, true), "((...any) -> ...any)?"},
      {T(K::Thread, true), "thread?"},
      {T(K::Vector), "vector"},
      {T(K::Named, true, "Player"), "Player?"},
      {T(K::Named, true, ""), ""},
      {T(static_cast<K>(11), false, "X"), ""},
      {T(static_cast<K>(200), true), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.t.Annotation(), c.text) << static_cast<int>(c.t.Kind) << " " << c.t.Name;
}

TEST(TypeModel, Join) {
  struct Case {
    InferredType a, b, want;
  };
  // Unset yields to the other operand, and any wins over unset, nil and number alike. Nil next to
  // another type sets that type's optional flag; two equal types are optional when either one is.
  // Different kinds become any, and so do two names that differ: Part and BasePart are not joined
  // to a common class.
  const Case cases[] = {
      {T(K::Unset), T(K::Unset), T(K::Unset)},
      {T(K::Unset), T(K::Any), T(K::Any)},
      {T(K::Unset), T(K::String, true), T(K::String, true)},
      {T(K::Number), T(K::Unset), T(K::Number)},
      {T(K::Any), T(K::Nil), T(K::Any)},
      {T(K::Number, true), T(K::Any), T(K::Any)},
      // nil with nil keeps the left operand, flag included.
      {T(K::Nil, true), T(K::Nil), T(K::Nil, true)},
      {T(K::Nil), T(K::String, true), T(K::String, true)},
      {T(K::Nil), T(K::Named, false, "Player"), T(K::Named, true, "Player")},
      {T(K::Table), T(K::Nil), T(K::Table, true)},
      {T(K::Named, false, "Player"), T(K::Named, true, "Player"), T(K::Named, true, "Player")},
      {T(K::Table), T(K::Table), T(K::Table)},
      {T(K::Table), T(K::Function), T(K::Any)},
      {T(K::Boolean), T(K::Number), T(K::Any)},
      {T(K::Named, false, "Part"), T(K::Named, false, "BasePart"), T(K::Any)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Join(c.b), c.want) << c.a.Annotation() << " | " << c.b.Annotation();
  }
}

TEST(TypeModel, ParseAnnotation) {
  struct Case {
    const char* text;
    InferredType want;
  };
  // White space around the text goes first, then one question mark, and only after that mark a
  // pair of parentheses: "(number)?" is an optional number, but "(number)" alone is any. What is
  // left must be a known type or an identifier that is no keyword, with one further identifier
  // allowed after "Enum.". In "number ?" the inner space stays, which makes it any.
  const Case cases[] = {
      {"  number  ", T(K::Number)},
      {"\xc2\xa0string\xe3\x80\x80", T(K::String)},
      {"number?", T(K::Number, true)},
      {"(number)?", T(K::Number, true)},
      {"(number)", T(K::Any)},
      {"((...any) -> ...any)?", T(K::Function, true)},
      {"(...any) -> ...any", T(K::Function)},
      {"{[any]: any}", T(K::Table)},
      {"table?", T(K::Table, true)},
      {"nil?", T(K::Nil)},
      {"(nil)?", T(K::Nil)},
      {"boolean", T(K::Boolean)},
      {"thread", T(K::Thread)},
      {"vector?", T(K::Vector, true)},
      {"Enum.Material?", T(K::Named, true, "Enum.Material")},
      {"Enum.end", T(K::Any)},
      {"Enum.", T(K::Any)},
      {"Enum.A.B", T(K::Any)},
      {"buffer", T(K::Named, false, "buffer")},
      {"Player", T(K::Named, false, "Player")},
      {"end", T(K::Any)},
      {"1Player", T(K::Any)},
      {"number ?", T(K::Any)},
      {"?", T(K::Any)},
      {"()?", T(K::Any)},
      {"", T(K::Any)},
      {"   ", T(K::Any)},
      {"any", T(K::Any)},
      {"unknown", T(K::Any)},
      // The any test looks at the text before the question mark goes.
      {"any?", T(K::Named, true, "any")},
      {"unknown?", T(K::Named, true, "unknown")},
  };
  for (const Case& c : cases) EXPECT_EQ(parseAnnotationType(c.text), c.want) << c.text;
}

TEST(TypeModel, AnnotationReadsBack) {
  for (int k = 1; k <= 9; ++k) {
    for (bool opt : {false, true}) {
      for (const char* name : {"Player", "Enum.KeyCode"}) {
        const K kind = static_cast<K>(k);
        // Other kinds keep an empty name, because their text has no place for one.
        InferredType t = T(kind, opt, kind == K::Named ? name : "");
        InferredType back = parseAnnotationType(t.Annotation());
        // Optional nil reads back as plain nil.
        if (kind == K::Nil) t.Optional = false;
        EXPECT_EQ(back, t) << t.Annotation();
      }
    }
  }
}

TEST(TypeModel, VectorMembers) {
  for (const char* n : {"X", "z", "Magnitude", "FuzzyEq", "Angle", "Cross"})
    EXPECT_TRUE(isVectorMemberName(n)) << n;
  // Letter case counts in the longer names: "Magnitude" is a member, "magnitude" is not.
  for (const char* n : {"W", "magnitude", "Position", ""}) EXPECT_FALSE(isVectorMemberName(n)) << n;
}

TEST(TypeModel, EvidenceQueries) {
  ParamEvidence ev;
  // Size is both read and written. The field queries look at the union, so it counts once per
  // question, not once per set, and AllFields lists it once. Methods stay apart.
  ev.FieldsRead = {"Position", "Size"};
  ev.FieldsWritten = {"Anchored", "Size"};
  ev.MethodsCalled = {"IsA"};
  EXPECT_TRUE(ev.HasField("Anchored"));
  EXPECT_FALSE(ev.HasField("IsA"));
  EXPECT_TRUE(ev.HasAnyField({"Nope", "Position"}));
  EXPECT_FALSE(ev.HasAnyField({}));
  // A repeated name counts each time.
  EXPECT_EQ(ev.CountFields({"Size", "Size", "Position", "Color"}), 3);
  EXPECT_TRUE(ev.HasMethod("IsA"));
  EXPECT_FALSE(ev.HasMethod("Position"));
  EXPECT_TRUE(ev.HasAnyMethod({"Destroy", "IsA"}));
  EXPECT_EQ(ev.CountMethods({"IsA", "IsA", "Clone"}), 2);
  EXPECT_EQ(ev.AllFields(), (EvidenceSet{"Anchored", "Position", "Size"}));
}

TEST(Text, TrimUnicodeSpace) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Whole characters are trimmed, so a cut-off e3 80 stays. The third literal is split because a
  // hex escape takes in all hex digits after it and would swallow the a.
  const Case cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"\xc2\x85"
       "a b\xe2\x80\x8a",
       "a b"},
      {"\xe1\x9a\x80x\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f", "x"},
      // Zero-width space and a lone continuation byte are not white space.
      {"\xe2\x80\x8bx", "\xe2\x80\x8bx"},
      {"x\x80", "x\x80"},
      {"\xe3\x80", "\xe3\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(trimUnicodeSpace(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace decompiler
