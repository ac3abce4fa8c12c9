// The byte cursor and the container reader. Every count, index and length read from the input is
// checked before it is used, so later stages can index the parsed tables freely.
#include <cstring>

#include "core/bytecode.h"
#include "core/reader_internal.h"

namespace decompiler {

namespace {

// The little-endian 32-bit word at p.
uint32_t wordAt(const char* p) {
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
  // signed. Building the word byte by byte works for any alignment and host byte order. The caller
  // must have checked that four bytes exist.
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The error of a read past the end of the input at byte pos.
auto truncatedAt(size_t pos) {
  return DecompileError(formatMessage("Truncated Luau bytecode at byte %d", static_cast<int>(pos)));
}

}  // namespace

// All or nothing: on failure pos_ does not move. The negative test comes first because a negative
// n cast to unsigned would be huge. Zero is valid even at the end of the input and gives an empty
// view.
Result<std::string_view> Reader::Read(int64_t n) {
  if (n < 0 || static_cast<uint64_t>(n) > Remaining()) return truncatedAt(pos_);
  std::string_view out = data_.substr(pos_, static_cast<size_t>(n));
  pos_ += static_cast<size_t>(n);
  return out;
}

Result<uint8_t> Reader::Byte() {
  if (Remaining() < 1) return truncatedAt(pos_);
  return static_cast<uint8_t>(data_[pos_++]);
}

Result<uint32_t> Reader::Uint32() {
  KR_ASSIGN_OR_RETURN(std::string_view b, Read(4));
  return wordAt(b.data());
}

// Each byte carries seven bits, lowest group first, and its high bit says that another byte
// follows. The bytes AC 02 give 0x2C + (2 << 7) = 300.
Result<uint32_t> Reader::Varint() {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    if (Remaining() < 1) return truncatedAt(pos_);
    const auto b = static_cast<uint8_t>(data_[pos_++]);
    if (i == 4) {
      // Four bytes supply 28 bits, so the fifth may add only four more. The limit of 15 also
      // rejects a set continuation bit, which ends the loop here in any case.
      if (b > 15) return DecompileError("Luau varint exceeds 32 bits");
      return value | static_cast<uint32_t>(b) << 28;
    }
    value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) return value;
  }
  return value;  // not reached
}

Result<uint32_t> Reader::Count(int minElementSize) {
  KR_ASSIGN_OR_RETURN(uint32_t n, Varint());
  size_t per = minElementSize > 1 ? static_cast<size_t>(minElementSize) : 1;
  // Dividing instead of multiplying n by the element size avoids overflow. With 40 bytes left and
  // elements of at least 4 bytes, the largest accepted count is 10. Callers rely on this bound
  // when they reserve memory for n elements.
  if (n > Remaining() / per) return DecompileError("Luau count exceeds remaining bytecode");
  return n;
}

namespace {

using UserdataNames = std::optional<std::map<int, std::string>>;

std::string stringAt(const std::vector<std::string_view>& strings, uint32_t index) {
  // Indices are 1-based and 0 means no string. An index past the table also gives an empty name,
  // so a bad debug name does not fail the parse.
  if (index == 0 || index > strings.size()) return std::string();
  return std::string(strings[index - 1]);
}

}  // namespace

// Line information: a flag byte, the interval exponent, one offset byte per code word and one
// 32-bit base per interval.
bool readLineInfo(Reader& r, size_t codeSize, std::vector<int>& out) {
  out.clear();
  auto flag = r.Byte();
  if (!flag.ok()) return false;
  if (*flag == 0) return true;
  auto g = r.Byte();
  if (!g.ok() || *g > 30) return false;
  // Without code there are no offsets or bases to read, and codeSize - 1 below would wrap.
  if (codeSize == 0) return true;
  auto offsets = r.Read(static_cast<int64_t>(codeSize));
  if (!offsets.ok()) return false;
  // Rounds up to whole intervals of 2^g words: 9 words with g = 2 give (8 >> 2) + 1 = 3.
  size_t intervals = ((codeSize - 1) >> *g) + 1;
  if (intervals > r.Remaining() / 4) return false;
  auto words = r.Read(static_cast<int64_t>(intervals) * 4);
  if (!words.ok()) return false;
  std::vector<uint32_t> bases(intervals);
  uint32_t base = 0;
  for (size_t k = 0; k < intervals; ++k) {
    // Bases are stored as differences. Unsigned wraparound makes negative steps work: 10 followed
    // by FFFFFFFD gives 7.
    base += wordAt(words->data() + k * 4);
    bases[k] = base;
  }
  out.resize(codeSize);
  uint8_t offset = 0;
  for (size_t i = 0; i < codeSize; ++i) {
    offset = static_cast<uint8_t>(offset + static_cast<uint8_t>((*offsets)[i]));
    out[i] = static_cast<int>(bases[i >> *g] + offset);
  }
  return true;
}

// Reports no error: damage inside a list empties that list instead of leaving it half filled. A
// bad upvalue name clears only the upvalue names and keeps the locals already read.
void readDebugInfo(Reader& r, const std::vector<std::string_view>& strings,
                   std::vector<LocVar>& locals, std::vector<std::string>& upvalueNames) {
  locals.clear();
  upvalueNames.clear();
  auto flag = r.Byte();
  if (!flag.ok() || *flag == 0) return;
  // A local takes at least four bytes: three varints and the register byte.
  auto nlocals = r.Count(4);
  if (!nlocals.ok()) return;
  locals.reserve(*nlocals);
  for (uint32_t i = 0; i < *nlocals; ++i) {
    auto name = r.Varint();
    if (!name.ok()) return locals.clear();
    auto start = r.Varint();
    if (!start.ok()) return locals.clear();
    auto end = r.Varint();
    if (!end.ok()) return locals.clear();
    auto reg = r.Byte();
    if (!reg.ok()) return locals.clear();
    LocVar lv;
    lv.Name = stringAt(strings, *name);
    lv.StartPC = static_cast<int>(*start);
    lv.EndPC = static_cast<int>(*end);
    lv.Reg = *reg;
    locals.push_back(std::move(lv));
  }
  auto nups = r.Count(1);
  if (!nups.ok()) return;
  upvalueNames.reserve(*nups);
  for (uint32_t i = 0; i < *nups; ++i) {
    auto name = r.Varint();
    if (!name.ok()) return upvalueNames.clear();
    upvalueNames.push_back(stringAt(strings, *name));
  }
}

// Reads one prototype in either of two layouts that share everything up to the child list. With
// record false the next prototype follows directly, so the cursor must end exactly after this one.
// With record true r covers this prototype alone, and the trailing sections may be absent.
Result<Proto> readProtoFromReader(Reader& r, const std::vector<std::string_view>& strings,
                                  const UserdataNames& userdata, int version, bool record) {
  Proto p;
  KR_ASSIGN_OR_RETURN(uint8_t stack, r.Byte());
  KR_ASSIGN_OR_RETURN(uint8_t params, r.Byte());
  KR_ASSIGN_OR_RETURN(uint8_t upvals, r.Byte());
  KR_ASSIGN_OR_RETURN(uint8_t variadic, r.Byte());
  if (params > stack || stack == 255 || upvals > 200 || variadic > 1)
    return DecompileError("Invalid Luau prototype header");
  p.StackSize = stack;
  p.Parameters = params;
  p.Upvalues = upvals;
  p.Variadic = variadic == 1;
  KR_ASSIGN_OR_RETURN(p.Flags, r.Byte());

  KR_ASSIGN_OR_RETURN(uint32_t typeLen, r.Varint());
  KR_ASSIGN_OR_RETURN(std::string_view typeBlob, r.Read(typeLen));
  p.TypeInfo.assign(typeBlob);
  // Needs p.Parameters, so the header fields must be stored before this call.
  ParsedTypeInfo ti = parseTypeInfo(typeBlob, p.Parameters, userdata);
  p.ParamTypes = std::move(ti.ParamTypes);
  p.UpvalTypes = std::move(ti.UpvalTypes);
  p.LocalTypes = std::move(ti.LocalTypes);

  KR_ASSIGN_OR_RETURN(uint32_t ncode, r.Count(4));
  // Count(4) leaves room for every word: one read takes them all.
  KR_ASSIGN_OR_RETURN(std::string_view words, r.Read(static_cast<int64_t>(ncode) * 4));
  p.Code.resize(ncode);
  for (uint32_t i = 0; i < ncode; ++i)
    p.Code[i] = wordAt(words.data() + static_cast<size_t>(i) * 4);

  KR_ASSIGN_OR_RETURN(uint32_t nconst, r.Count(1));
  p.Constants.reserve(nconst);
  for (uint32_t i = 0; i < nconst; ++i) {
    KR_ASSIGN_OR_RETURN(Constant k, ReadConstant(r, strings));
    p.Constants.push_back(std::move(k));
  }

  KR_ASSIGN_OR_RETURN(uint32_t nchild, r.Count(1));
  p.Children.reserve(nchild);
  for (uint32_t i = 0; i < nchild; ++i) {
    KR_ASSIGN_OR_RETURN(uint32_t child, r.Varint());
    // Children are checked against the prototype count once every record is read; an index that
    // does not fit an int can never be valid, so it is kept as -1.
    p.Children.push_back(child > 0x7FFFFFFFu ? -1 : static_cast<int>(child));
  }

  if (!record) {
    KR_ASSIGN_OR_RETURN(uint32_t line, r.Varint());
    p.LineDefined = static_cast<int>(line);
    KR_ASSIGN_OR_RETURN(uint32_t name, r.Varint());
    p.DebugName = stringAt(strings, name);
    // A damaged line table is fatal in this layout, because the cursor would no longer be at a
    // known place for the data that follows.
    if (!readLineInfo(r, p.Code.size(), p.LineInfo)) return DecompileError("Invalid Luau lineinfo");
    readDebugInfo(r, strings, p.LocVars, p.UpvalueNames);
    // Version 11 adds a list of byte and varint pairs. They are read and dropped only to move the
    // cursor past them.
    if (version == 11) {
      KR_ASSIGN_OR_RETURN(uint32_t n, r.Count(2));
      for (uint32_t i = 0; i < n; ++i) {
        KR_TRY(r.Byte());
        KR_TRY(r.Varint());
      }
    }
    return p;
  }

  // A length-prefixed record: each trailing section is optional and a damaged one only ends the
  // record early.
  if (r.Remaining() == 0) return p;
  auto line = r.Varint();
  if (!line.ok()) return p;
  p.LineDefined = static_cast<int>(*line);
  if (r.Remaining() == 0) return p;
  auto name = r.Varint();
  if (!name.ok()) return p;
  p.DebugName = stringAt(strings, *name);
  if (r.Remaining() == 0) return p;
  if (!readLineInfo(r, p.Code.size(), p.LineInfo)) {
    p.LineInfo.clear();
    return p;
  }
  if (r.Remaining() == 0) return p;
  readDebugInfo(r, strings, p.LocVars, p.UpvalueNames);
  return p;
}

Result<Proto> readProtoWithTypes(std::string_view record,
                                 const std::vector<std::string_view>& strings,
                                 const UserdataNames& userdata) {
  // The reader sees only this record, so damaged contents cannot run into the next prototype. The
  // 14 has no effect here, since the version is consulted only when record is false.
  Reader r(record);
  return readProtoFromReader(r, strings, userdata, 14, true);
}

Result<Bytecode> parseBytecodeRaw(std::string_view data) {
  Reader r(data);
  Bytecode bc;
  KR_ASSIGN_OR_RETURN(uint8_t version, r.Byte());
  if (version == 0) return DecompileError("Luau compiler-error payload, not executable bytecode");
  if (version < 6 || version > 14)
    return DecompileError(formatMessage("Unsupported Luau bytecode version %d; expected 6-14",
                                        static_cast<int>(version)));
  KR_ASSIGN_OR_RETURN(uint8_t typeVersion, r.Byte());
  if (typeVersion < 1 || typeVersion > 3)
    return DecompileError(formatMessage("Unsupported Luau type-information version %d",
                                        static_cast<int>(typeVersion)));
  bc.Version = version;
  bc.TypeVersion = typeVersion;

  KR_ASSIGN_OR_RETURN(uint32_t nstrings, r.Count(1));
  std::vector<std::string_view> strings;
  strings.reserve(nstrings);
  for (uint32_t i = 0; i < nstrings; ++i) {
    KR_ASSIGN_OR_RETURN(uint32_t len, r.Varint());
    KR_ASSIGN_OR_RETURN(std::string_view s, r.Read(len));
    strings.push_back(s);
  }

  if (typeVersion == 3) {
    while (true) {
      KR_ASSIGN_OR_RETURN(uint8_t tag, r.Byte());
      if (tag == 0) break;
      KR_ASSIGN_OR_RETURN(uint32_t index, r.Varint());
      if (index == 0 || index > strings.size())
        return DecompileError("Invalid userdata type-name index");
      // Created with the first entry, so the map stays unset when the list is empty. A repeated
      // tag overwrites the earlier name.
      if (!bc.UserdataTypes) bc.UserdataTypes.emplace();
      (*bc.UserdataTypes)[tag] = std::string(strings[index - 1]);
    }
  }

  KR_ASSIGN_OR_RETURN(uint32_t nprotos, r.Count(1));
  bc.Protos.reserve(nprotos);
  for (uint32_t i = 0; i < nprotos; ++i) {
    if (version >= 12) {
      KR_ASSIGN_OR_RETURN(uint32_t len, r.Varint());
      // Moves r past the whole record at once, so the next prototype starts in the right place
      // however much of this one gets parsed.
      KR_ASSIGN_OR_RETURN(std::string_view record, r.Read(len));
      KR_ASSIGN_OR_RETURN(Proto p, readProtoWithTypes(record, strings, bc.UserdataTypes));
      bc.Protos.push_back(std::move(p));
    } else {
      KR_ASSIGN_OR_RETURN(Proto p,
                          readProtoFromReader(r, strings, bc.UserdataTypes, version, false));
      bc.Protos.push_back(std::move(p));
    }
  }

  KR_ASSIGN_OR_RETURN(uint32_t mainIndex, r.Varint());
  // The index is 0-based, so a container without prototypes fails here for every index.
  if (mainIndex >= nprotos) return DecompileError("Invalid main prototype index");
  bc.Main = static_cast<int>(mainIndex);

  size_t trailing = r.Remaining();
  if (trailing != 0 && trailing != 24)
    return DecompileError("Unexpected trailing data after Luau main prototype");

  // Runs after the loop because a prototype may name a child that is stored later.
  for (const Proto& p : bc.Protos)
    for (int child : p.Children)
      if (child < 0 || static_cast<uint32_t>(child) >= nprotos)
        return DecompileError("Invalid child prototype index");
  return bc;
}

// Tries the input as it stands, then once more with the first 8 bytes skipped. The retry needs a
// supported version and type version at bytes 8 and 9. If it fails too, its error is dropped and
// the first one is returned, so the message describes the input from byte 0.
Result<Bytecode> ParseBytecode(std::string_view data) {
  auto first = parseBytecodeRaw(data);
  if (first.ok()) return first;
  if (data.size() > 10) {
    uint8_t v = static_cast<uint8_t>(data[8]);
    uint8_t t = static_cast<uint8_t>(data[9]);
    if (v >= 6 && v <= 14 && t >= 1 && t <= 3) {
      auto second = parseBytecodeRaw(data.substr(8));
      if (second.ok()) return second;
    }
  }
  return first;
}

}  // namespace decompiler
