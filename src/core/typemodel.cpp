// The type model: annotation text, joining, reading annotations back, parameter evidence queries.
#include "core/typemodel.h"

#include <unordered_set>

#include "core/literals.h"
#include "core/text.h"

namespace decompiler {

// Unset and Any both end in the default branch and give no text. Nil returns at once, so it never
// gains a question mark.
std::string InferredType::Annotation() const {
  std::string base;
  switch (Kind) {
    case TypeKind::Nil:
      return "nil";
    case TypeKind::Boolean:
      base = "boolean";
      break;
    case TypeKind::Number:
      base = "number";
      break;
    case TypeKind::String:
      base = "string";
      break;
    case TypeKind::Table:
      base = "{[any]: any}";
      break;
    case TypeKind::Function:
      base = "(...any) -> ...any";
      break;
    case TypeKind::Thread:
      base = "thread";
      break;
    case TypeKind::Vector:
      base = "vector";
      break;
    case TypeKind::Named:
      base = Name;
      break;
    default:
      return std::string();
  }
  // A Named type without a name stays empty instead of becoming a lone "?".
  if (base.empty() || !Optional) return base;
  // Without the parentheses the question mark would belong to the return type, not to the
  // function.
  if (Kind == TypeKind::Function) return "(" + base + ")?";
  return base + "?";
}

// Unset is the neutral element and Any absorbs everything else. The order of the tests matters:
// Unset goes first so the other side comes back unchanged, and Any goes before Nil so that nil
// joined with any stays plain any rather than an optional one.
InferredType InferredType::Join(const InferredType& b) const {
  const InferredType& a = *this;
  if (a.Kind == TypeKind::Unset) return b;
  if (b.Kind == TypeKind::Unset) return a;
  if (a.Kind == TypeKind::Any || b.Kind == TypeKind::Any)
    return InferredType{TypeKind::Any, false, {}};
  if (a.Kind == TypeKind::Nil) {
    if (b.Kind == TypeKind::Nil) return a;
    // Nil adds only optionality: nil joined with number gives "number?".
    return InferredType{b.Kind, true, b.Name};
  }
  if (b.Kind == TypeKind::Nil) return InferredType{a.Kind, true, a.Name};
  // The names are compared too, so two different Named types fall through to any. Number joined
  // with an optional number stays optional.
  if (a.Kind == b.Kind && a.Name == b.Name)
    return InferredType{a.Kind, a.Optional || b.Optional, a.Name};
  return InferredType{TypeKind::Any, false, {}};
}

namespace {

InferredType anyType() { return InferredType{TypeKind::Any, false, {}}; }

// The views point at string literals, which live as long as the process, so the set owns no text.
const std::unordered_set<std::string_view>& vectorMembers() {
  static const std::unordered_set<std::string_view> kNames = {
      "X",    "Y",   "Z",    "x",     "y",    "z",   "Magnitude", "Unit",    "Dot",  "Cross",
      "Lerp", "Abs", "Ceil", "Floor", "Sign", "Max", "Min",       "FuzzyEq", "Angle"};
  return kNames;
}

}  // namespace

// Reads back what Annotation writes. "((...any) -> ...any)?" loses its question mark, then the
// outer parentheses, and the rest matches the Function entry, giving an optional function.
InferredType parseAnnotationType(std::string_view text) {
  std::string_view t = trimUnicodeSpace(text);
  // "any?" is not caught here: the test looks at the text before the question mark goes.
  if (t.empty() || t == "any" || t == "unknown") return anyType();
  bool optional = false;
  if (t.back() == '?') {
    optional = true;
    t.remove_suffix(1);
    // Parentheses are removed only after a question mark, and only one pair; "(number)" alone
    // matches no fixed entry.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
  }
  struct Fixed {
    std::string_view text;
    TypeKind kind;
  };
  // Both "table" and "{[any]: any}" read as Table, but Annotation writes only the second form.
  static constexpr Fixed kFixed[] = {{"nil", TypeKind::Nil},
                                     {"boolean", TypeKind::Boolean},
                                     {"number", TypeKind::Number},
                                     {"string", TypeKind::String},
                                     {"table", TypeKind::Table},
                                     {"{[any]: any}", TypeKind::Table},
                                     {"(...any) -> ...any", TypeKind::Function},
                                     {"thread", TypeKind::Thread},
                                     {"vector", TypeKind::Vector}};
  for (const Fixed& f : kFixed) {
    if (t != f.text) continue;
    // Nil drops the optional flag, so "nil?" and "nil" give equal values.
    if (f.kind == TypeKind::Nil) return InferredType{TypeKind::Nil, false, {}};
    return InferredType{f.kind, optional, {}};
  }
  if (startsWith(t, "Enum.")) {
    // The name keeps its "Enum." prefix, so Annotation writes the same text again.
    if (isIdentifier(t.substr(5))) return InferredType{TypeKind::Named, optional, std::string(t)};
    return anyType();
  }
  // This has to follow the fixed table, or a word such as "number" could be taken for a Named
  // type.
  if (isIdentifier(t)) return InferredType{TypeKind::Named, optional, std::string(t)};
  return anyType();
}

bool isVectorMemberName(std::string_view name) { return vectorMembers().count(name) != 0; }

// The sets compare with std::less<>, so the view is looked up without building a string.
bool ParamEvidence::HasField(std::string_view name) const {
  return FieldsRead.count(name) != 0 || FieldsWritten.count(name) != 0;
}

bool ParamEvidence::HasAnyField(std::initializer_list<std::string_view> names) const {
  for (std::string_view n : names)
    if (HasField(n)) return true;
  return false;
}

// A field both read and written adds one, not two, because HasField answers once for each name
// listed.
int ParamEvidence::CountFields(std::initializer_list<std::string_view> names) const {
  int n = 0;
  for (std::string_view name : names) n += HasField(name) ? 1 : 0;
  return n;
}

bool ParamEvidence::HasMethod(std::string_view name) const {
  return MethodsCalled.count(name) != 0;
}

bool ParamEvidence::HasAnyMethod(std::initializer_list<std::string_view> names) const {
  for (std::string_view n : names)
    if (HasMethod(n)) return true;
  return false;
}

int ParamEvidence::CountMethods(std::initializer_list<std::string_view> names) const {
  int n = 0;
  for (std::string_view name : names) n += HasMethod(name) ? 1 : 0;
  return n;
}

// Works on a copy, leaving the evidence unchanged, and the set merges duplicates: reads {A, B} and
// writes {B, C} give {A, B, C}.
EvidenceSet ParamEvidence::AllFields() const {
  EvidenceSet all = FieldsRead;
  all.insert(FieldsWritten.begin(), FieldsWritten.end());
  return all;
}

}  // namespace decompiler
