// Expression values, operators with precedence, constant folding and
// condition trees.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/facts.h"

namespace decompiler {

// A read-only list handed to an operation: a vector, or a braced list written at the call (whose
// elements live until the end of the calling statement), without copying either.
template <class T>
class listRef {
 public:
  listRef() = default;
  listRef(std::initializer_list<T> l) {
    data_ = l.begin();
    size_ = l.size();
  }
  listRef(const std::vector<T>& v) : data_(v.data()), size_(v.size()) {}
  listRef(const T* data, size_t size) : data_(data), size_(size) {}
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  const T* data_ = nullptr;
  size_t size_ = 0;
};

struct TableBuilder;
struct Value;
struct choiceParts;

// Values have reference identity: a register "still holds the same pending
// value" when it holds the very same object.
using ValuePtr = std::shared_ptr<Value>;

// Register-set helpers used by the translation (thin wrappers over regMask).
regMask maskOf(int reg);
regMask maskUnion(const regMask& a, const regMask& b);
bool maskHas(const regMask& m, int reg);
bool maskEmpty(const regMask& m);
bool maskIntersects(const regMask& a, const regMask& b);

// Precedence scale.
inline constexpr int kPrecIfElse = 0;
inline constexpr int kPrecOr = 1;
inline constexpr int kPrecAnd = 2;
inline constexpr int kPrecCompare = 3;
inline constexpr int kPrecConcat = 4;
inline constexpr int kPrecAdd = 5;
inline constexpr int kPrecMul = 6;
inline constexpr int kPrecUnary = 7;
inline constexpr int kPrecPow = 8;
inline constexpr int kPrecAtom = 9;
inline constexpr int kPrecName = 10;

// One expression being rebuilt.
struct Value {
  std::string Text;
  int Prec = 0;
  std::vector<int> Effects;  // pcs of the side effects the expression carries
  regMask Regs;              // registers the expression reads
  bool Expands = false;      // the text can yield several values
  bool Multi = false;        // stands for an open list of all its values
  bool Call = false;
  int Width = 1;
  std::shared_ptr<TableBuilder> Table;  // an open table constructor, or none
  bool Inline = true;
  int Origin = -1;
  int LastPC = 0;
  int StartLine = 0;
  int EndLine = 0;
  std::string CompoundOp;
  std::string CompoundLeft;
  std::string CompoundRight;
  std::string DebugName;
  bool Native = false;
  bool Closure = false;
  int CalleeProto = -1;
  ValuePtr Negated;
  std::shared_ptr<choiceParts> Choice;
  int Depth = 0;
  bool BareLocal = false;
  bool hasFirstRegs = false;
  regMask firstRegs;

  bool pure() const { return Effects.empty() && maskEmpty(Regs); }
};

struct choiceParts {
  ValuePtr Cond;
  ValuePtr Then;
  ValuePtr Else;
};

// A copy of the value that owns a copy of its table builder, for tentative work.
ValuePtr deepCopyValue(const Value& v);

// ---- construction and rendering helpers -------------------------------------

ValuePtr newValue(std::string text, int prec);
// A literal's text as a value, precedence from its shape.
ValuePtr literalValue(std::string text);
// True for a side-effect-free literal.
bool isConstantValue(const Value* v);
inline bool isConstantValue(const ValuePtr& v) { return isConstantValue(v.get()); }

int binaryPrecedence(std::string_view op);  // 0 for an unknown operator
std::string wrap(const Value& v, int p);
std::string single(const Value& v);
void stampLine(Value* v, int line);
regMask firstLineRegs(const Value& v);

struct EffectsRegs {
  std::vector<int> effects;
  regMask regs;
};
EffectsRegs mergeValues(std::initializer_list<const Value*> values);
EffectsRegs mergeValueList(const std::vector<ValuePtr>& values);
std::pair<int, int> mergeValueLines(std::initializer_list<const Value*> values);
std::pair<int, int> mergeValueLineList(const std::vector<ValuePtr>& values);
EffectsRegs spreadValues(std::initializer_list<const Value*> values);

// The value with an open table constructor rendered (the argument keeps it).
ValuePtr finish(const ValuePtr& v);
bool isCompoundTarget(const Value* v);

ValuePtr binaryExpr(std::string_view op, const ValuePtr& left, const ValuePtr& right,
                    listRef<int> effects);
ValuePtr unaryExpr(std::string_view op, const ValuePtr& operand, listRef<int> effects);
std::optional<std::string> flipEquality(std::string_view text);
ValuePtr concatExpr(std::vector<ValuePtr> parts, listRef<int> effects);

// ---- constant folding ---------------------------------------------------------

std::optional<double> parsePureNumber(const Value* v);
std::optional<std::string> isPureString(const Value* v);
bool isPureBool(const Value* v);
bool isPureNil(const Value* v);
bool isExactCleanFloat(double x);
ValuePtr tryFoldUnary(std::string_view op, const ValuePtr& operand);
ValuePtr tryFoldBinary(std::string_view op, const ValuePtr& left, const ValuePtr& right);
std::vector<ValuePtr> foldConcatParts(std::vector<ValuePtr> parts);
ValuePtr boolLiteralValue(bool b);

// Decodes one of our own double-quoted string literals.
std::optional<std::string> unquoteLuaBytes(std::string_view text);

// ---- condition trees ------------------------------------------------------------

// The two logical operators that join conditions and values.
enum class LogicOp { And, Or };

// "and" or "or".
std::string_view logicOpText(LogicOp op);

struct condNode;
using condPtr = std::shared_ptr<const condNode>;

struct condNode {
  enum class Kind { Leaf, Group };
  explicit condNode(Kind k) : kind(k) {}
  virtual ~condNode() = default;
  virtual condPtr negate() const = 0;
  const Kind kind;
};

struct condLeaf : condNode {
  condLeaf() : condNode(Kind::Leaf) {}
  ValuePtr pos;
  ValuePtr neg;
  bool boolean[2] = {false, false};
  int line = 0;
  bool bareLocal = false;
  int bareReg = 0;
  condPtr negate() const override;
};

struct condGroup : condNode {
  condGroup() : condNode(Kind::Group) {}
  LogicOp op = LogicOp::And;
  std::vector<condPtr> items;
  condPtr negate() const override;
};

std::shared_ptr<condGroup> groupCond(LogicOp op, const std::vector<condPtr>& nodes);
std::pair<int, int> condLineBounds(const condNode* node);
bool condBoolean(const condNode* node);
std::shared_ptr<condLeaf> truthLeaf(const ValuePtr& value, bool positive);
std::shared_ptr<condLeaf> compareLeaf(const ValuePtr& lhs, std::string_view op, const ValuePtr& rhs,
                                      bool invert, const std::vector<int>& effects);
ValuePtr renderCondWithLines(const condNode* node, bool exact);
inline ValuePtr renderCond(const condNode* node) { return renderCondWithLines(node, false); }
ValuePtr logicExprWithLines(LogicOp op, const ValuePtr& left, const ValuePtr& right, bool exact);
ValuePtr choiceExprWithLines(const ValuePtr& cond, const ValuePtr& thenV, const ValuePtr& elseV,
                             bool exact);
std::string indentMultilineExpr(std::string_view text);

}  // namespace decompiler
