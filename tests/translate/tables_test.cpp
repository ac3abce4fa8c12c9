// Table constructor layout and entry placement.
#include <gtest/gtest.h>

#include "lines/lines.h"
#include "translate/translate.h"

namespace decompiler {
namespace {

// Checks how a TableBuilder turns its entries into constructor text and where it lets a keyed
// store land. The render tests fill entries directly and compare the whole text, while the last
// test asks slot for an index and then fills it with putAt. An empty label makes a positional
// entry.
tableEntry item(const std::string& label, const std::string& text, int line = 0) {
  return tableEntry{!label.empty(), label, literalValue(text), line};
}

TEST(TableRender, FlatOrOneEntryPerLine) {
  TableBuilder tb;
  EXPECT_EQ(tb.render(), "{}");
  tb.entries = {item("a", "1"), item("", "2"), item("", "3")};
  EXPECT_EQ(tb.render(), "{a = 1, 2, 3}");
  // Without line information a fourth entry alone breaks the layout, though the text would still
  // be short. The broken form ends each entry with a comma.
  tb.entries.push_back(item("", "4"));
  EXPECT_EQ(tb.render(), "{\n    a = 1,\n    2,\n    3,\n    4,\n}");
  TableBuilder longOne;
  longOne.entries = {item("k", "\"" + std::string(100, 'x') + "\"")};
  EXPECT_EQ(longOne.render().substr(0, 6), "{\n    ");
  // Entries on different source lines are laid out one per line.
  TableBuilder lined;
  lined.hasLineInfo = true;
  lined.entries = {item("a", "1", 3), item("b", "2", 4)};
  EXPECT_EQ(lined.render(), "{\n    a = 1,\n    b = 2,\n}");
}

TEST(TableRender, LastPositionalValueIsOneValue) {
  TableBuilder tb;
  auto call = newValue("f()", kPrecName);
  call->Expands = true;
  tb.entries = {tableEntry{false, "", call, 0}};
  EXPECT_EQ(tb.render(), "{(f())}");
  // A keyed field takes one value by itself, so the parentheses needed in last position are
  // dropped.
  tb.entries = {tableEntry{true, "k", call, 0}};
  EXPECT_EQ(tb.render(), "{k = f()}");
  auto open = newValue("f()", kPrecName);
  open->Expands = open->Multi = true;
  tb.entries = {tableEntry{false, "", open, 0}};
  EXPECT_EQ(tb.render(), "{f()}");
}

TEST(TableRender, ExactModeTagsEveryEntryLine) {
  TableBuilder tb;
  tb.hasLineInfo = true;
  tb.exactMode = true;
  tb.openLine = 9;
  // Two entries carry no line of their own; they get 11 and 13, between their neighbours' 10 and
  // 15.
  tb.entries = {item("", "1", 10), item("", "2"), item("", "3"), item("", "4", 15)};
  std::string expect = "{";
  for (auto [line, text] :
       std::vector<std::pair<int, std::string>>{{10, "1"}, {11, "2"}, {13, "3"}, {15, "4"}}) {
    expect += "\n    " + makeExactLineTag(line) + "\n    " + text + ",";
  }
  expect += "\n}";
  EXPECT_EQ(tb.render(), expect);
  // Entries on one line stay flat in exact mode.
  TableBuilder flat;
  flat.hasLineInfo = true;
  flat.exactMode = true;
  flat.openLine = 4;
  flat.entries = {item("", "1", 4), item("", "2", 4), item("", "3", 4), item("", "4", 4)};
  EXPECT_EQ(flat.render(), "{1, 2, 3, 4}");
}

TEST(TableRender, SlotsFillTemplateFieldsInOrder) {
  TableBuilder tb;
  tb.entries = {item("a", "0"), item("b", "0")};
  tb.templ = 2;
  tb.keys = {tableKey{KeyKind::String, "a"}, tableKey{KeyKind::String, "b"}};
  EXPECT_EQ(tb.slot(tableKey{KeyKind::String, "b"}, "b"), 1);
  // Filling index 1 moves the cursor past both template fields.
  tb.putAt(1, tableKey{KeyKind::String, "b"}, item("b", "5"));
  // Field a lies before the cursor now: a store to it becomes a statement.
  EXPECT_EQ(tb.slot(tableKey{KeyKind::String, "a"}, "a"), -1);
  // An unknown key goes after the template, at index 2. Asking adds no entry, so the render below
  // still shows two fields.
  EXPECT_EQ(tb.slot(tableKey{KeyKind::String, "c"}, "c"), 2);
  EXPECT_EQ(tb.render(), "{a = 0, b = 5}");
  tb.closed = true;
  EXPECT_EQ(tb.slot(tableKey{KeyKind::String, "d"}, "d"), -1);
}

}  // namespace
}  // namespace decompiler
