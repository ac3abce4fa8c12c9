// Constant table entries and the per-prototype type-information blob.
#include <bit>
#include <cstring>

#include "core/bytecode.h"
#include "core/literals.h"

namespace decompiler {

namespace {

// Decodes constant table entries and the type-information blob of a prototype, both through the
// Reader cursor. The two differ in strictness: ReadConstant returns an error for input it cannot
// accept, while parseTypeInfo keeps what it has and stops quietly, as annotations are optional.
// decodeLuauType turns a type tag into text for parseTypeInfo, with an empty string meaning no
// annotation. The little-endian loaders check no bounds, so their callers first read a block of
// the full size.
uint64_t loadLE64(std::string_view b, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

uint32_t loadLE32(std::string_view b, size_t at) {
  uint32_t v = 0;
  // Starts at the highest byte and shifts it up, so bytes 01 02 00 00 give 513 whatever the host's
  // byte order.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

Result<Constant> ReadConstant(Reader& r, const std::vector<std::string_view>& strings) {
  KR_ASSIGN_OR_RETURN(uint8_t tag, r.Byte());
  switch (tag) {
    case 0:
      return Constant(NilConstant{});
    case 1: {
      KR_ASSIGN_OR_RETURN(uint8_t b, r.Byte());
      if (b > 1) return DecompileError("Invalid boolean constant");
      return Constant(BoolConstant{b == 1});
    }
    case 2: {
      KR_ASSIGN_OR_RETURN(std::string_view b, r.Read(8));
      return Constant(NumberConstant{std::bit_cast<double>(loadLE64(b, 0))});
    }
    case 3: {
      KR_ASSIGN_OR_RETURN(uint32_t index, r.Varint());
      // Indices start at 1, so 0 is invalid here and index 3 takes strings[2].
      if (index == 0 || index > strings.size())
        return DecompileError("Invalid string constant index");
      // Copies the bytes, so the constant does not depend on the input buffer staying alive.
      return Constant(StringConstant{std::string(strings[index - 1])});
    }
    case 4: {
      KR_ASSIGN_OR_RETURN(uint32_t path, r.Uint32());
      return Constant(ImportConstant{path});
    }
    case 5: {
      // A key takes at least one byte, so the count is held to the bytes remaining before memory
      // is reserved for it.
      KR_ASSIGN_OR_RETURN(uint32_t n, r.Count(1));
      TableConstant t;
      t.Entries.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        KR_ASSIGN_OR_RETURN(uint32_t key, r.Varint());
        t.Entries.push_back(TableConstantEntry{static_cast<int>(key), -1});
      }
      return Constant(std::move(t));
    }
    case 6: {
      KR_ASSIGN_OR_RETURN(uint32_t proto, r.Varint());
      return Constant(ClosureConstant{static_cast<int>(proto)});
    }
    case 7: {
      KR_ASSIGN_OR_RETURN(std::string_view b, r.Read(16));
      VectorConstant v;
      // Four consecutive 32-bit floats, widened to double without loss.
      for (size_t i = 0; i < 4; ++i) v.Components[i] = std::bit_cast<float>(loadLE32(b, 4 * i));
      return Constant(v);
    }
    case 8: {
      KR_ASSIGN_OR_RETURN(uint32_t n, r.Count(1));
      TableConstant t;
      t.Entries.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        KR_ASSIGN_OR_RETURN(uint32_t key, r.Varint());
        // Stored as a signed 32-bit number, so FFFFFFFF becomes -1, the mark for an entry without
        // a value.
        KR_ASSIGN_OR_RETURN(uint32_t value, r.Uint32());
        t.Entries.push_back(TableConstantEntry{static_cast<int>(key),
                                               static_cast<int>(static_cast<int32_t>(value))});
      }
      return Constant(std::move(t));
    }
    case 11: {
      KR_ASSIGN_OR_RETURN(std::string_view b, r.Read(32));
      VectorConstant v;
      for (size_t i = 0; i < 4; ++i) v.Components[i] = std::bit_cast<double>(loadLE64(b, 8 * i));
      return Constant(v);
    }
    default:
      // The payload size of an unknown tag is unknown as well, so the entries after it could not
      // be found.
      return DecompileError(
          formatMessage("Unsupported Luau constant tag %d", static_cast<int>(tag)));
  }
}

std::string decodeLuauType(uint8_t tag, const std::optional<std::map<int, std::string>>& userdata) {
  // The low seven bits select the type and the top bit marks it optional: 0x82 is type 2 with the
  // mark, giving "number?".
  int base = tag & 0x7F;
  bool optional = (tag & 0x80) != 0;
  std::string text;
  switch (base) {
    case 0:
      // Returns directly, so the optional mark adds nothing to nil.
      return "nil";
    case 1:
      text = "boolean";
      break;
    case 2:
      text = "number";
      break;
    case 3:
      text = "string";
      break;
    case 4:
      text = "{[any]: any}";
      break;
    case 5:
      text = "(...any) -> ...any";
      break;
    case 6:
      text = "thread";
      break;
    case 8:
      text = "vector";
      break;
    case 9:
      text = "buffer";
      break;
    default:
      if (base >= 64 && base <= 95 && userdata) {
        // Tags 64 to 95 map to userdata keys 1 to 32. A name that is not an identifier cannot
        // stand in an annotation, so it yields no text.
        auto it = userdata->find(base - 63);
        if (it != userdata->end() && isIdentifier(it->second)) text = it->second;
      }
  }
  if (text.empty() || !optional) return text;
  // Without the parentheses the question mark would apply to the return type instead of the whole
  // function.
  if (base == 5) return "(" + text + ")?";
  return text + "?";
}

ParsedTypeInfo parseTypeInfo(std::string_view blob, int paramCount,
                             const std::optional<std::map<int, std::string>>& userdata) {
  ParsedTypeInfo out;
  if (blob.empty()) return out;
  Reader r(blob);
  // Three varints lead the blob: the byte size of the parameter part, that of the upvalue part and
  // the number of local records. The parts follow in that order.
  auto f = r.Varint();
  if (!f.ok()) return out;
  auto u = r.Varint();
  if (!u.ok()) return out;
  auto l = r.Varint();
  if (!l.ok()) return out;

  if (*f > 0) {
    auto fb = r.Read(*f);
    if (!fb.ok()) return out;
    std::string_view bytes = *fb;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 5 && paramCount > 0) {
      size_t stated = static_cast<uint8_t>(bytes[1]);
      // Takes the smallest of the real parameter count, the stated one and the tags present. With
      // three parameters, bytes 05 02 03 82 give "string", "number?" and "".
      size_t n = std::min(static_cast<size_t>(paramCount), stated);
      n = std::min(n, bytes.size() - 2);
      if (n > 0) {
        std::vector<std::string> types(static_cast<size_t>(paramCount));
        bool any = false;
        for (size_t j = 0; j < n; ++j) {
          types[j] = decodeLuauType(static_cast<uint8_t>(bytes[j + 2]), userdata);
          any = any || !types[j].empty();
        }
        // When no tag had a text, the list stays absent instead of holding empty strings.
        if (any) out.ParamTypes = std::move(types);
      }
    }
  }

  if (*u > 0) {
    auto ub = r.Read(*u);
    if (!ub.ok()) return out;
    std::vector<std::string> types;
    types.reserve(ub->size());
    bool any = false;
    for (char c : *ub) {
      types.push_back(decodeLuauType(static_cast<uint8_t>(c), userdata));
      any = any || !types.back().empty();
    }
    if (any) out.UpvalTypes = std::move(types);
  }

  for (uint32_t i = 0; i < *l; ++i) {
    auto tag = r.Byte();
    // A record cut short ends the loop, and the complete ones before it are kept.
    if (!tag.ok()) break;
    auto reg = r.Byte();
    if (!reg.ok()) break;
    auto start = r.Varint();
    if (!start.ok()) break;
    auto end = r.Varint();
    if (!end.ok()) break;
    std::string text = decodeLuauType(*tag, userdata);
    // Skipped only after the whole record is read, so the cursor stands at the next one.
    if (text.empty()) continue;
    out.LocalTypes.push_back(
        LocalTypeInfo{std::move(text), *reg, static_cast<int>(*start), static_cast<int>(*end)});
  }
  return out;
}

}  // namespace decompiler
