/*
 * Feeds hand-made byte strings to the bytecode reader and checks the decoded values or the errors.
 * The tests climb from single reads through a Reader, which moves its position forward as it goes,
 * to whole chunks that encodeChunk writes from a ChunkSpec and ParseBytecode reads back. The
 * decoders for line info, debug info, constants and type info are also called directly on small
 * buffers. String ids in the input start at one, so id 2 is the second string.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/bytecode.h"
#include "core/chunk_builder.h"
#include "core/reader_internal.h"
#include "core/text.h"

namespace decompiler {
namespace {

using kestrune_test::Bytes;
using kestrune_test::ChunkSpec;
using kestrune_test::encodeChunk;
using kestrune_test::ProtoSpec;

std::string parseError(const std::string& data) {
  auto r = ParseBytecode(data);
  return r.ok() ? std::string("<ok>") : r.error().Message;
}

TEST(Reader, VarintLimits) {
  struct Case {
    std::string bytes;
    int64_t value;  // -1: error
    std::string error;
  };
  // Each byte carries seven bits, lowest group first: 80 01 is 0 + (1 << 7) = 128. A fifth byte
  // has room for four bits only, so 0x0f passes and 0x10, which would set bit 32, fails.
  const Case cases[] = {
      {std::string("\x00", 1), 0, ""},
      {"\x7f", 127, ""},
      {"\x80\x01", 128, ""},
      {"\xff\xff\xff\xff\x0f", 0xFFFFFFFFll, ""},
      {"\x80\x80\x80\x80\x0f", 15ll << 28, ""},
      {"\x80\x80\x80\x80\x10", -1, "Luau varint exceeds 32 bits"},
      {"\x80\x80", -1, "Truncated Luau bytecode at byte 2"},
  };
  for (const Case& c : cases) {
    Reader r(c.bytes);
    auto v = r.Varint();
    if (c.value >= 0) {
      ASSERT_TRUE(v.ok()) << v.error().Message;
      EXPECT_EQ(*v, static_cast<uint32_t>(c.value));
    } else {
      ASSERT_FALSE(v.ok());
      EXPECT_EQ(v.error().Message, c.error);
    }
  }
}

TEST(Reader, ReadChecksLengthAndKeepsPosition) {
  Reader r("abcdef");
  ASSERT_TRUE(r.Read(2).ok());
  // Four bytes are left, so five cannot be read. The failure leaves the offset at 2, and so does
  // the negative length below, which is why the last read still gives "cdef".
  auto bad = r.Read(5);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message, "Truncated Luau bytecode at byte 2");
  EXPECT_EQ(r.Offset(), 2u);
  EXPECT_FALSE(r.Read(-1).ok());
  EXPECT_EQ(*r.Read(4), "cdef");
}

TEST(Reader, CountIsBoundedByRemainingBytes) {
  // The count takes one byte, which leaves ten. Count divides those by its argument, the least
  // size of one item, so a count of 5 passes at 2 bytes each and fails at 4.
  std::string data = Bytes().varint(5).raw("abcdefghij").data();
  Reader r(data);
  EXPECT_TRUE(r.Count(2).ok());  // 5 <= 10 / 2
  Reader r2(data);
  auto c = r2.Count(4);  // 5 > 10 / 4
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error().Message, "Luau count exceeds remaining bytecode");
}

TEST(Reader, ContainerErrors) {
  EXPECT_EQ(parseError(""), "Truncated Luau bytecode at byte 0");
  // The explicit length keeps the zero byte, which would otherwise end the literal and leave an
  // empty string.
  EXPECT_EQ(parseError(std::string("\x00", 1)),
            "Luau compiler-error payload, not executable bytecode");
  EXPECT_EQ(parseError("\x05\x01"), "Unsupported Luau bytecode version 5; expected 6-14");
  EXPECT_EQ(parseError("\x0f\x01"), "Unsupported Luau bytecode version 15; expected 6-14");
  EXPECT_EQ(parseError("\x06\x04"), "Unsupported Luau type-information version 4");
  // A string count of 1000 in a 20-byte input.
  std::string many = Bytes().byte(6).byte(1).varint(1000).raw(std::string(17, 'x')).data();
  // Only 17 bytes follow the count, too few for 1000 strings, so it fails before a string is read.
  EXPECT_EQ(parseError(many), "Luau count exceeds remaining bytecode");

  ChunkSpec header;
  header.protos[0].params = 3;
  header.protos[0].stack = 2;
  EXPECT_EQ(parseError(encodeChunk(header)), "Invalid Luau prototype header");
  // Each lambda breaks one header field of a fresh spec. The unary plus turns the lambdas, which
  // have distinct types, into function pointers of one type, as the braced list requires.
  for (auto mutate : {+[](ProtoSpec& p) { p.stack = 255; }, +[](ProtoSpec& p) { p.upvals = 201; },
                      +[](ProtoSpec& p) { p.variadic = 2; }}) {
    ChunkSpec c;
    mutate(c.protos[0]);
    EXPECT_EQ(parseError(encodeChunk(c)), "Invalid Luau prototype header");
  }

  ChunkSpec mainIdx;
  mainIdx.main = 1;
  EXPECT_EQ(parseError(encodeChunk(mainIdx)), "Invalid main prototype index");
  ChunkSpec child;
  child.protos[0].children = {1};
  EXPECT_EQ(parseError(encodeChunk(child)), "Invalid child prototype index");

  // Constants are given as raw bytes, a tag and its payload. The three below hold an unknown tag,
  // a boolean of 2, and string id 0, which is refused because ids start at one.
  ChunkSpec badConst;
  badConst.protos[0].constants = {"\x09"};
  EXPECT_EQ(parseError(encodeChunk(badConst)), "Unsupported Luau constant tag 9");
  badConst.protos[0].constants = {"\x01\x02"};
  EXPECT_EQ(parseError(encodeChunk(badConst)), "Invalid boolean constant");
  badConst.protos[0].constants = {std::string("\x03\x00", 2)};
  EXPECT_EQ(parseError(encodeChunk(badConst)), "Invalid string constant index");

  // No strings, then userdata entry 1 naming string 1, which the empty string table lacks.
  std::string ud = Bytes().byte(6).byte(3).varint(0).byte(1).varint(1).data();
  EXPECT_EQ(parseError(ud), "Invalid userdata type-name index");
}

TEST(Reader, TrailerMustBeZeroOr24Bytes) {
  for (int n : {0, 23, 24, 25}) {
    ChunkSpec c;
    c.trailer = std::string(static_cast<size_t>(n), '\x01');
    bool ok = n == 0 || n == 24;
    EXPECT_EQ(ParseBytecode(encodeChunk(c)).ok(), ok) << n;
    if (!ok) {
      EXPECT_EQ(parseError(encodeChunk(c)), "Unexpected trailing data after Luau main prototype");
    }
  }
}

TEST(Reader, EveryVersionParses) {
  for (int v = 6; v <= 14; ++v) {
    for (int tv = 1; tv <= 3; ++tv) {
      ChunkSpec c;
      c.version = v;
      c.typeVersion = tv;
      c.strings = {"hello", "f"};
      ProtoSpec child;
      child.debugName = 2;
      child.lineDefined = 7;
      c.protos = {child, ProtoSpec{}};
      c.protos[1].children = {0};
      c.protos[1].constants = {std::string("\x03\x01", 2), std::string("\x06\x00", 2)};
      c.main = 1;
      auto r = ParseBytecode(encodeChunk(c));
      ASSERT_TRUE(r.ok()) << "v" << v << " t" << tv << ": " << r.error().Message;
      EXPECT_EQ(r->Version, v);
      EXPECT_EQ(r->TypeVersion, tv);
      ASSERT_EQ(r->Protos.size(), 2u);
      EXPECT_EQ(r->Main, 1);
      EXPECT_EQ(r->Protos[0].DebugName, "f");
      EXPECT_EQ(r->Protos[0].LineDefined, 7);
      EXPECT_EQ(std::get<StringConstant>(r->Protos[1].Constants[0]).Value, "hello");
      EXPECT_EQ(r->Protos[1].Children, std::vector<int>{0});
    }
  }
}

TEST(Reader, Version12RecordMayEndAfterChildren) {
  ChunkSpec c;
  c.version = 12;
  c.strings = {"x"};
  c.protos[0].withTrailer = false;
  auto r = ParseBytecode(encodeChunk(c));
  ASSERT_TRUE(r.ok()) << r.error().Message;
  const Proto& p = r->Protos[0];
  // Absent sections leave the fields at zero or empty; version 9 in the next test refuses the same
  // shape.
  EXPECT_EQ(p.LineDefined, 0);
  EXPECT_EQ(p.DebugName, "");
  EXPECT_TRUE(p.LineInfo.empty());
  EXPECT_TRUE(p.LocVars.empty());
}

TEST(Reader, OldVersionsNeedTheTrailingSections) {
  ChunkSpec c;
  c.version = 9;
  c.protos[0].withTrailer = false;
  EXPECT_FALSE(ParseBytecode(encodeChunk(c)).ok());
}

TEST(Reader, EightBytePrefixIsSkipped) {
  ChunkSpec c;
  std::string chunk = encodeChunk(c);
  // Four letters and four more bytes make the eight. Were they not skipped, the letter R, 82,
  // would be taken for the version.
  auto r = ParseBytecode("RSB1\x01\x02\x03\x04" + chunk);
  ASSERT_TRUE(r.ok()) << r.error().Message;
  EXPECT_EQ(r->Version, 6);
}

TEST(Reader, LineInfoAndDebugInfo) {
  // Four code words, interval 2^1: two bases.
  Bytes line;
  // Flag, interval shift, four line steps, two base steps. Both kinds add up: the steps give 1, 2,
  // 3, 4 and the bases 10 and 15, so the third word takes the second base, 15 + 3 = 18.
  line.byte(1).byte(1).raw(std::string("\x01\x01\x01\x01", 4)).u32(10).u32(5);
  Reader r(line.data());
  std::vector<int> lines;
  ASSERT_TRUE(readLineInfo(r, 4, lines));
  EXPECT_EQ(lines, (std::vector<int>{11, 12, 18, 19}));

  Bytes bad;
  bad.byte(1).byte(31);
  Reader rb(bad.data());
  EXPECT_FALSE(readLineInfo(rb, 4, lines));
  Reader empty("");
  EXPECT_FALSE(readLineInfo(empty, 4, lines));  // a missing flag byte is a failure

  std::vector<std::string_view> strings = {"a", "b"};
  Bytes dbg;
  // A flag, then two locals, each as name id, start, end and register, then two upvalue names. Id
  // 0 and id 9, beyond the two strings, both give an empty name instead of an error.
  dbg.byte(1).varint(2).varint(2).varint(1).varint(3).byte(4).varint(0).varint(1).varint(2).byte(5);
  dbg.varint(2).varint(1).varint(9);
  Reader rd(dbg.data());
  std::vector<LocVar> locals;
  std::vector<std::string> ups;
  readDebugInfo(rd, strings, locals, ups);
  ASSERT_EQ(locals.size(), 2u);
  EXPECT_EQ(locals[0].Name, "b");
  EXPECT_EQ(locals[0].StartPC, 1);
  EXPECT_EQ(locals[0].EndPC, 3);
  EXPECT_EQ(locals[0].Reg, 4);
  EXPECT_EQ(locals[1].Name, "");
  EXPECT_EQ(ups, (std::vector<std::string>{"a", ""}));

  // A damaged upvalue list keeps the locals.
  Bytes dbg2;
  // One whole local, then three upvalues stated with no bytes behind the count. The vectors still
  // hold the earlier results, so the sizes 1 and 0 also show that old entries are dropped.
  dbg2.byte(1).varint(1).varint(1).varint(0).varint(1).byte(0).varint(3);
  Reader rd2(dbg2.data());
  readDebugInfo(rd2, strings, locals, ups);
  EXPECT_EQ(locals.size(), 1u);
  EXPECT_TRUE(ups.empty());
}

TEST(Constants, EveryKind) {
  std::vector<std::string_view> strings = {"s1", "s2"};
  auto read = [&](const std::string& bytes) {
    Reader r(bytes);
    return ReadConstant(r, strings);
  };
  EXPECT_TRUE(std::holds_alternative<NilConstant>(*read(std::string("\x00", 1))));
  EXPECT_TRUE(std::get<BoolConstant>(*read(std::string("\x01\x01", 2))).Value);
  double one = 1.5;
  std::string num = concat("\x02", std::string_view(reinterpret_cast<const char*>(&one), 8));
  EXPECT_EQ(std::get<NumberConstant>(*read(num)).Value, 1.5);
  EXPECT_EQ(std::get<StringConstant>(*read("\x03\x02")).Value, "s2");
  EXPECT_FALSE(read("\x03\x03").ok());
  EXPECT_EQ(std::get<ImportConstant>(*read(Bytes().byte(4).u32(0x40100000).data())).Path,
            0x40100000u);
  EXPECT_TRUE(std::get<TableConstant>(*read(std::string("\x05\x00", 2))).Entries.empty());
  auto keys = std::get<TableConstant>(*read("\x05\x02\x01\x02"));
  ASSERT_EQ(keys.Entries.size(), 2u);
  EXPECT_EQ(keys.Entries[1].Key, 2);
  EXPECT_EQ(keys.Entries[1].Value, -1);
  EXPECT_EQ(std::get<ClosureConstant>(*read("\x06\x05")).Proto, 5);
  float fs[4] = {1, 2, 3, 0.5f};
  auto v7 = std::get<VectorConstant>(
      *read(concat("\x07", std::string_view(reinterpret_cast<char*>(fs), 16))));
  EXPECT_EQ(v7.Components[3], 0.5);
  auto t8 =
      std::get<TableConstant>(*read(Bytes().byte(8).varint(1).varint(3).u32(0xFFFFFFFF).data()));
  // Tag 8 adds a 32-bit value index to each key, and all bits set becomes the same -1 that tag 5
  // gives its keys, which have no value.
  EXPECT_EQ(t8.Entries[0].Key, 3);
  EXPECT_EQ(t8.Entries[0].Value, -1);
  double ds[4] = {1, 2, 3, 4};
  auto v11 = std::get<VectorConstant>(
      *read(concat("\x0b", std::string_view(reinterpret_cast<char*>(ds), 32))));
  EXPECT_EQ(v11.Components[3], 4.0);
  EXPECT_FALSE(read("\x0b\x01").ok());
}

TEST(TypeInfo, DecodeTags) {
  std::optional<std::map<int, std::string>> none;
  std::optional<std::map<int, std::string>> ud =
      std::map<int, std::string>{{1, "end"}, {2, "Part"}};
  // The top bit means optional and the rest is the tag: 0x85 is 0x80 + 5, an optional function.
  // Tags 64 and 65 look up entries 1 and 2 of the userdata map; without a map there is no text.
  EXPECT_EQ(decodeLuauType(0x85, none), "((...any) -> ...any)?");
  EXPECT_EQ(decodeLuauType(0x82, none), "number?");
  EXPECT_EQ(decodeLuauType(0x80, none), "nil");
  EXPECT_EQ(decodeLuauType(7, none), "");
  EXPECT_EQ(decodeLuauType(0x87, none), "");
  EXPECT_EQ(decodeLuauType(64, ud), "");  // a keyword is no type name
  EXPECT_EQ(decodeLuauType(65, ud), "Part");
  EXPECT_EQ(decodeLuauType(65, none), "");
}

TEST(TypeInfo, ParameterListsFollowThePrototype) {
  std::optional<std::map<int, std::string>> none;
  // F=5: function tag, 3 stated, number, string, boolean.
  std::string threeFor2 = Bytes().varint(5).varint(0).varint(0).raw("\x05\x03\x02\x03\x01").data();
  auto a = parseTypeInfo(threeFor2, 2, none);
  ASSERT_TRUE(a.ParamTypes);
  EXPECT_EQ(*a.ParamTypes, (std::vector<std::string>{"number", "string"}));
  std::string oneFor2 = Bytes().varint(3).varint(0).varint(0).raw("\x05\x01\x02").data();
  auto b = parseTypeInfo(oneFor2, 2, none);
  ASSERT_TRUE(b.ParamTypes);
  EXPECT_EQ(*b.ParamTypes, (std::vector<std::string>{"number", ""}));
  // Tag 7 has no text, and a list with nothing but empty entries is dropped as a whole.
  std::string untyped = Bytes().varint(3).varint(0).varint(0).raw("\x05\x01\x07").data();
  EXPECT_FALSE(parseTypeInfo(untyped, 1, none).ParamTypes);
  // Upvalues and locals; a truncated local list keeps what was read.
  std::string rest = Bytes()
                         .varint(0)
                         .varint(2)
                         .varint(3)
                         .raw("\x02\x07")
                         .byte(3)
                         .byte(1)
                         .varint(0)
                         .varint(4)
                         .byte(7)
                         .byte(2)
                         .varint(0)
                         .varint(1)
                         .byte(1)
                         .data();
  // Of three stated locals the first is a string, the second has tag 7 and is left out, and the
  // third ends after its type byte.
  auto c = parseTypeInfo(rest, 0, none);
  ASSERT_TRUE(c.UpvalTypes);
  EXPECT_EQ(*c.UpvalTypes, (std::vector<std::string>{"number", ""}));
  ASSERT_EQ(c.LocalTypes.size(), 1u);
  EXPECT_EQ(c.LocalTypes[0].Type, "string");
  EXPECT_EQ(c.LocalTypes[0].Reg, 1);
  EXPECT_EQ(c.LocalTypes[0].EndPC, 4);
  EXPECT_FALSE(parseTypeInfo("\xff", 1, none).ParamTypes);
}

}  // namespace
}  // namespace decompiler
