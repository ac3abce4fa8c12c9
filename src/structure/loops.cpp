// While and repeat loops: finding them at back-edge targets, emitting them, and
// the two text rewrites that loop bodies go through.
#include <string>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "lines/lines.h"
#include "structure/control.h"
#include "structure/structure.h"
#include "translate/function.h"

namespace decompiler {

namespace {

// A rendered condition may span several lines, so guards being compared and headers being written
// both go through the same split.
Lines splitLines(std::string_view text) {
  Lines out;
  appendSplit(out, text);
  return out;
}

bool isTag(std::string_view line) { return parseExactLineTag(line).second; }

// Top-level line: not empty, not indented, not a marker.
bool isTopLevel(std::string_view line) {
  return !line.empty() && line[0] != ' ' && !isLineSentinel(line);
}

std::string_view trimmed(std::string_view s) { return trimSpace(s); }

}  // namespace

// ---- Finding a loop -------------------------------------------------------------------

std::optional<loopInfo> findLoop(const Function& fn, int head, int end, const loopInfo* enclosing) {
  // The walk of a loop's own body starts at its head: no second loop there.
  if (enclosing && enclosing->hasHead && enclosing->head == head) return std::nullopt;
  // Of the back edges that fit before end, the one furthest down closes the loop. With head 4, end
  // 30 and back edges at 12 and 25, the latch is 25 and the one at 12 stays inside the body.
  const Instruction* latch = nullptr;
  for (const Instruction& ins : fn.F().backedgesTo(head)) {
    if (ins.NextPC() > end) continue;
    if (!latch || ins.PC > latch->PC) latch = &ins;
  }
  if (!latch) return std::nullopt;
  loopInfo loop;
  loop.hasHead = true;
  loop.head = head;
  loop.hasLatch = true;
  loop.latch = latch->PC;
  loop.exit = latch->NextPC();
  if (latch->op == Op::JUMPBACK) {
    loop.kind = LoopKind::While;
    // Jumping to the latch reaches the same JUMPBACK that returns to the head, so both targets
    // mean continue.
    loop.continues = {head, latch->PC};
  } else {
    // A conditional latch closes a repeat loop; any other backward jump (JUMPX)
    // is refused by emitLoop.
    loop.kind = LoopKind::Repeat;
  }
  return loop;
}

// ---- Line information ------------------------------------------------------------------

bool isWhileTrueByLineInfo(const Function& fn, const loopInfo& loop, int pc) {
  const std::vector<int>& info = fn.proto.LineInfo;
  if (info.empty()) return false;
  auto lineOf = [&](int p) -> std::optional<int> {
    if (p < 0 || static_cast<size_t>(p) >= info.size()) return std::nullopt;
    return info[static_cast<size_t>(p)];
  };
  // A latch line above the head's or the final test's line points to a while header written before
  // the body: latch 10 with head 11 gives true, latch 14 with head 11 and test 14 gives false.
  // Lines of zero or less count as unknown and decide nothing.
  std::optional<int> latchLine = lineOf(loop.latch);
  std::optional<int> headLine = lineOf(loop.head);
  if (!latchLine || !headLine || *latchLine <= 0) return false;
  if (*headLine > 0 && *latchLine < *headLine) return true;
  std::optional<int> testLine = lineOf(pc);
  if (testLine && *testLine > 0 && *latchLine < *testLine) return true;
  return false;
}

// ---- Text rewrites ---------------------------------------------------------------------

std::pair<Lines, bool> stripTrailingRepeatBreak(const Lines& lines, std::string_view cond) {
  const std::string condText(cond);
  // One-line form.
  {
    Lines guard = splitLines("if " + condText + " then break end");
    // Strictly greater, so at least one line is left before the guard.
    if (lines.size() > guard.size()) {
      size_t off = lines.size() - guard.size();
      bool match = true;
      for (size_t i = 0; i < guard.size() && match; ++i) match = lines[off + i] == guard[i];
      if (match) return {Lines(lines.begin(), lines.begin() + static_cast<long>(off)), true};
    }
  }
  // Block form: "if <cond> then", "    break", "end" with markers in between.
  if (lines.size() >= 3 && lines.back() == "end") {
    int i = static_cast<int>(lines.size()) - 2;
    while (i >= 0 && isLineSentinel(lines[static_cast<size_t>(i)])) --i;
    if (i <= 0 || lines[static_cast<size_t>(i)] != "    break") return {lines, false};
    int h = i - 1;
    while (h >= 0 && isLineSentinel(lines[static_cast<size_t>(h)])) --h;
    if (h < 0) return {lines, false};
    Lines header = splitLines("if " + condText + " then");
    int first = h - static_cast<int>(header.size()) + 1;
    if (first < 1) return {lines, false};  // at least one line stays before the guard
    for (size_t k = 0; k < header.size(); ++k)
      if (lines[static_cast<size_t>(first) + k] != header[k]) return {lines, false};
    return {Lines(lines.begin(), lines.begin() + first), true};
  }
  return {lines, false};
}

// Rewrites a closing "if c then short else long end" as "if c then short continue end long". This
// holds only for an if that ends the loop body, where finishing either branch starts the next
// iteration. The long part may itself end in such an if, so the rewrite repeats until the tail no
// longer fits.
Lines unnestLoopGuardElse(Lines lines) {
  while (lines.size() >= 7) {
    if (lines.back() != "end") break;
    const int n = static_cast<int>(lines.size());
    int elseLine = -1, thenLine = -1, ifLine = -1;
    bool stop = false;
    // Scans upward from the final "end" to its own "if". Indented lines belong to the branches and
    // are passed over; a top-level line that is not part of this if/else refuses the rewrite.
    for (int i = n - 2; i >= 0; --i) {
      const std::string& l = lines[static_cast<size_t>(i)];
      if (!isTopLevel(l)) continue;
      if (l == "else") {
        if (elseLine >= 0) {
          stop = true;
          break;
        }
        elseLine = i;
        continue;
      }
      // A condition split over lines leaves "then" alone on its line, and the "if" is found
      // further up.
      if (l == "then" && elseLine >= 0 && thenLine < 0) {
        thenLine = i;
        continue;
      }
      if (l == "elseif" || startsWith(l, "elseif ")) {
        stop = true;
        break;
      }
      if (l == "if" || startsWith(l, "if ")) {
        if (endsWith(l, " then")) {
          ifLine = i;
          thenLine = i;
        } else if (thenLine >= 0) {
          ifLine = i;
        } else {
          stop = true;
        }
        break;
      }
      stop = true;
      break;
    }
    if (stop || ifLine < 0 || elseLine < 0 || thenLine < 0 || thenLine >= elseLine) break;
    // The then-part: one to three real lines.
    int count = 0;
    std::string lastReal;
    for (int i = thenLine + 1; i < elseLine; ++i) {
      const std::string& l = lines[static_cast<size_t>(i)];
      if (l.empty() || isLineSentinel(l)) continue;
      ++count;
      lastReal = std::string(trimmed(l));
    }
    if (count < 1 || count > 3) break;
    // The else-part: at least five lines, all indented (or empty, or markers).
    int elseCount = n - 1 - (elseLine + 1);
    // Blank lines and markers count towards these five, unlike in the then-part.
    if (elseCount < 5) break;
    bool indented = true;
    for (int i = elseLine + 1; i < n - 1 && indented; ++i) {
      const std::string& l = lines[static_cast<size_t>(i)];
      if (l.empty() || isLineSentinel(l)) continue;
      indented = startsWith(l, "    ");
    }
    if (!indented) break;
    // Lines are moved out from here on, so each refusal has to come before this point.
    Lines out;
    out.reserve(lines.size() + 1);
    for (int i = 0; i <= thenLine; ++i) out.push_back(std::move(lines[static_cast<size_t>(i)]));
    for (int i = thenLine + 1; i < elseLine; ++i)
      out.push_back(std::move(lines[static_cast<size_t>(i)]));
    // Without an exit, the short branch would run on into the former else-part. One that already
    // ends in return, break or continue gets none added, as Luau allows no statement after those
    // in a block.
    bool exits = lastReal == "return" || startsWith(lastReal, "return ") || lastReal == "break" ||
                 lastReal == "continue";
    if (!exits) out.emplace_back("    continue");
    out.emplace_back("end");
    for (int i = elseLine + 1; i < n - 1; ++i) {
      std::string& l = lines[static_cast<size_t>(i)];
      if (startsWith(l, "    "))
        out.push_back(l.substr(4));
      else
        out.push_back(std::move(l));
    }
    lines = std::move(out);
  }
  return lines;
}

// ---- Emitting a loop ---------------------------------------------------------------------

namespace {

bool exactMode(const Function& fn) { return fn.emitter && fn.emitter->exactBytecode; }

Result<Lines> emitWhile(Function& fn, loopInfo& loop, int depth) {
  // The walk stops short of the latch. It can also set loop.hasContinue, so that flag is
  // meaningful only after this call.
  KR_ASSIGN_OR_RETURN(regionResult res,
                      body(fn, loop.head, loop.latch, &loop, depth + 1, -1, regMask{}, {}, {}));
  const bool exact = exactMode(fn);
  // A continue rules out the repeat form: in a while it goes back to the head, but in a repeat it
  // would evaluate the until condition first.
  if (!res.hasLeading && res.hasCond && !loop.hasContinue &&
      !isWhileTrueByLineInfo(fn, loop, res.condPC)) {
    auto [rest, found] = stripTrailingRepeatBreak(res.lines, res.cond);
    if (found) {
      // Tags left at the end would precede the removed guard; the until line gets its own tag from
      // condPC below.
      if (exact)
        while (!rest.empty() && isTag(rest.back())) rest.pop_back();
      Lines out;
      out.reserve(rest.size() + 3);
      out.emplace_back("repeat");
      indentLinesInto(out, std::move(rest));
      if (exact && fn.hasLineInfo() && fn.lineAt(res.condPC) > 0)
        out.push_back(makeExactLineTag(fn.lineAt(res.condPC)));
      appendSplit(out, "until " + res.cond);
      return out;
    }
  }
  // When the repeat form was not taken, res.lines is untouched and any final break guard is still
  // in it.
  const std::string cond = res.hasLeading ? res.leadingCond : std::string("true");
  Lines out;
  if (exact && fn.hasLineInfo()) {
    // Uses the smaller known line of head and latch: head 11 and latch 10 give 10, head 10 and
    // latch 14 give 10, head 0 and latch 10 give 10.
    int w = fn.lineAt(loop.head);
    int l = fn.lineAt(loop.latch);
    if (l > 0 && (w < 1 || l < w)) w = l;
    if (w > 0) out.push_back(makeExactLineTag(w));
  }
  appendSplit(out, "while " + cond + " do");
  Lines bodyLines = unnestLoopGuardElse(std::move(res.lines));
  indentLinesInto(out, std::move(bodyLines));
  out.emplace_back("end");
  return out;
}

Result<Lines> emitRepeat(Function& fn, loopInfo& loop, int depth) {
  const Instruction* latch = fn.F().instructionAt(loop.latch);
  // Only a conditional jump can close a repeat loop; an unconditional backward
  // jump that is not a JUMPBACK is left to the dispatch loop.
  if (!latch || !isTestOp(latch->op))
    return UnstructuredControlFlowError(formatMessage("Unstructured jump at word %d", loop.latch));
  const Instruction guard = *latch;
  // The latch lies outside the walked range and is passed as the guard. regionOutcome negates its
  // condition, because the jump is taken to loop again while until states when to leave.
  KR_ASSIGN_OR_RETURN(regionResult res,
                      region(fn, loop.head, loop.latch, &loop, depth + 1, true, -1, &guard));
  // A terminated walk renders no guard condition, so there would be nothing to put after until.
  if (res.terminated)
    return UnstructuredControlFlowError("Repeat body never reaches its condition");
  Lines out;
  out.reserve(res.lines.size() + 3);
  out.emplace_back("repeat");
  indentLinesInto(out, std::move(res.lines));
  if (exactMode(fn) && fn.hasLineInfo() && fn.lineAt(loop.latch) > 0)
    out.push_back(makeExactLineTag(fn.lineAt(loop.latch)));
  appendSplit(out, "until " + res.cond);
  return out;
}

}  // namespace

// region calls this with the result of findLoop, then resumes at loop.exit. The loop is passed by
// mutable reference because walking its body records what was met there.
Result<Lines> emitLoop(Function& fn, loopInfo& loop, int depth) {
  if (loop.kind == LoopKind::While) return emitWhile(fn, loop, depth);
  return emitRepeat(fn, loop, depth);
}

}  // namespace decompiler
