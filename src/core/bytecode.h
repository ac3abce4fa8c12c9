// The parsed form of a Luau bytecode container, the byte cursor that reads it,
// and the container reader's entry points.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.h"

namespace decompiler {

// ---- Constants -------------------------------------------------------------

struct NilConstant {};
struct BoolConstant {
  bool Value = false;
};
struct NumberConstant {
  double Value = 0;
};
struct StringConstant {
  std::string Value;  // raw bytes, may hold anything
};
struct ImportConstant {
  uint32_t Path = 0;  // bits 30-31 name count, then three 10-bit constant indices
};
struct TableConstantEntry {
  int Key = 0;     // constant index of the key
  int Value = -1;  // constant index of the value; -1 for a keys-only template
};
struct TableConstant {
  std::vector<TableConstantEntry> Entries;
};
struct ClosureConstant {
  int Proto = 0;  // prototype index (not checked by the reader)
};
struct VectorConstant {
  double Components[4] = {0, 0, 0, 0};
};

using Constant = std::variant<NilConstant, BoolConstant, NumberConstant, StringConstant,
                              ImportConstant, TableConstant, ClosureConstant, VectorConstant>;

// ---- Prototype -------------------------------------------------------------

struct LocVar {
  std::string Name;  // "" when the string reference is 0 or out of range
  int StartPC = 0;
  int EndPC = 0;
  int Reg = 0;
};

struct LocalTypeInfo {
  std::string Type;
  int Reg = 0;
  int StartPC = 0;
  int EndPC = 0;
};

// Bits of Proto::Flags.
inline constexpr uint8_t kProtoNativeModule = 1;  // main prototype: the chunk is native (--!native)
inline constexpr uint8_t kProtoNativeFunction =
    4;  // a function with the native attribute (@native)

struct Proto {
  int StackSize = 0;
  int Parameters = 0;
  int Upvalues = 0;
  bool Variadic = false;
  uint8_t Flags = 0;                                   // kProtoNative* bits
  std::string TypeInfo;                                // raw type-information blob
  std::optional<std::vector<std::string>> ParamTypes;  // absent: no list at all
  std::optional<std::vector<std::string>> UpvalTypes;
  std::vector<LocalTypeInfo> LocalTypes;
  int LineDefined = 0;
  std::string DebugName;
  std::vector<int> LineInfo;  // one line per code word, or empty
  std::vector<LocVar> LocVars;
  std::vector<std::string> UpvalueNames;
  std::vector<uint32_t> Code;
  std::vector<Constant> Constants;
  std::vector<int> Children;  // indices into Bytecode::Protos, all valid
};

struct Bytecode {
  int Version = 0;
  int TypeVersion = 0;
  // Userdata tag (1 and up) to type name; absent when the chunk declares none.
  std::optional<std::map<int, std::string>> UserdataTypes;
  std::vector<Proto> Protos;
  int Main = 0;
};

// ---- Reader ----------------------------------------------------------------

// A cursor over input bytes. Reads never copy: Read() gives views.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  Result<std::string_view> Read(int64_t n);
  Result<uint8_t> Byte();
  Result<uint32_t> Uint32();
  Result<uint32_t> Varint();
  // A varint element count that must not exceed remaining / max(minElementSize, 1).
  Result<uint32_t> Count(int minElementSize);
  size_t Offset() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

inline Reader NewReader(std::string_view data) { return Reader(data); }

// Parses a whole container (with one retry that skips an 8-byte prefix).
Result<Bytecode> ParseBytecode(std::string_view data);

// One constant at the reader's position; strings are 1-based indices into `strings`.
Result<Constant> ReadConstant(Reader& r, const std::vector<std::string_view>& strings);

// Annotation text of one type tag ("" when the tag has none).
std::string decodeLuauType(uint8_t tag, const std::optional<std::map<int, std::string>>& userdata);

struct ParsedTypeInfo {
  std::optional<std::vector<std::string>> ParamTypes;
  std::optional<std::vector<std::string>> UpvalTypes;
  std::vector<LocalTypeInfo> LocalTypes;
};
ParsedTypeInfo parseTypeInfo(std::string_view blob, int paramCount,
                             const std::optional<std::map<int, std::string>>& userdata);

}  // namespace decompiler
