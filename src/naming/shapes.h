// Hand scanners for the simple line shapes the naming rules read (a name, a dotted chain, a
// declaration head, "x = y", a call head...). Each stands for the regular expression written
// above it and gives the same answer and the same captures on every text: the tests hold each one
// against its expression. A scanner costs nothing to set up, where an expression is compiled in
// every process that reaches it. Where an expression's "." or negated class meets a byte it would
// read as part of a UTF-8 character (or "." meets a line feed), the scanner hands the text to the
// expression, compiled then.
#pragma once

#include <string_view>

#include "core/text.h"

namespace decompiler {

// Whether "." of an expression matches every byte of s (ASCII without a line feed).
bool isPlainText(std::string_view s);

// ---- Declarations (signatures.cpp, refine_results.cpp) ----

// ^(?:@native\s+)?(?:local\s+)?function\s+([A-Za-z_][A-Za-z0-9_.]*)\s*\((.*)\)(?:\s*:\s*.*)?$
bool matchFuncDecl(std::string_view t, std::string_view& name, std::string_view& params);
// ^([A-Za-z_][A-Za-z0-9_.]*\.[A-Za-z_][A-Za-z0-9_]*)\s*=\s*([A-Za-z_][A-Za-z0-9_]*)$
bool matchFieldAlias(std::string_view t, std::string_view& target, std::string_view& source);
// ^(?:@native\s+)?(?:local\s+)?function\s+([A-Za-z_][A-Za-z0-9_.:]*)\s*\(
bool matchNamedFuncHead(std::string_view t, std::string_view& name);
// ^(?:local\s+)?([A-Za-z_][A-Za-z0-9_.]*)\s*=\s*function\s*\(
bool matchAssignedFuncHead(std::string_view t, std::string_view& name);

// ---- Assigned values (rhs_names.cpp) ----

// ^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*\.([A-Za-z_][A-Za-z0-9_]*)$
bool matchFieldPath(std::string_view t, std::string_view& last);
// :GetService\("([A-Za-z_][A-Za-z0-9_]*)"\)$
bool matchGetService(std::string_view t, std::string_view& service);
// ^[A-Za-z_][A-Za-z0-9_]*\.LocalPlayer\s+or\s+
bool matchLocalPlayerOr(std::string_view t);
// :(?:FindFirstChild|WaitForChild|FindFirstChildOfClass|FindFirstChildWhichIsA)\("([A-Za-z_][A-Za-z0-9_]*)"(?:,[^)]*)?\)$
bool matchFindChild(std::string_view t, std::string_view& child);
// ^Instance\.new\("([A-Za-z_][A-Za-z0-9_]*)"(?:,|\))
bool matchInstanceNew(std::string_view t, std::string_view& className);
// \.([A-Za-z_][A-Za-z0-9_]*):Connect\(
bool matchConnectField(std::string_view t, std::string_view& field);
// ^([A-Z][A-Za-z0-9_]*)\.new\(
bool matchClassNew(std::string_view t, std::string_view& className);
// ^([A-Za-z_][A-Za-z0-9_]*)\s+and\s+([A-Za-z_][A-Za-z0-9_]*)$
bool matchNameAndName(std::string_view t, std::string_view& a, std::string_view& b);
// The first match at or after pos of ([A-Za-z_][A-Za-z0-9_]*)\s*=\s*([A-Za-z_][A-Za-z0-9_]*)\b:
// false when there is none; begin/end bound the whole match.
bool findNameAssign(std::string_view t, size_t pos, size_t& begin, size_t& end,
                    std::string_view& key, std::string_view& value);

// ---- Handler heads (param_rules.cpp) ----

// ([A-Za-z_][A-Za-z0-9_]*)?\.([A-Za-z_][A-Za-z0-9_]*):(?:Connect|Once|ConnectParallel)\(\s*$
// (receiver is empty where the optional name is absent)
bool matchSignalConnect(std::string_view t, std::string_view& receiver, std::string_view& member);
// \.([A-Za-z_][A-Za-z0-9_]*)\s*=\s*$
bool matchDotFieldAssignTail(std::string_view t, std::string_view& field);
// (?:^|[\s,{.])([A-Za-z_][A-Za-z0-9_]*)\s*=\s*$
bool matchFieldAssignTail(std::string_view t, std::string_view& field);
// [.:]([A-Za-z_][A-Za-z0-9_]*)$
bool matchMemberTail(std::string_view t, std::string_view& member);

// ---- Method names and field keys (refine_params.cpp, class_methods.cpp) ----

// The first match at or after pos of :([A-Za-z_][A-Za-z0-9_]*)\s*\( : false when there is none;
// end is where the match ends (after its "(").
bool findMethodCall(std::string_view t, size_t pos, std::string_view& name, size_t& end);
// ^[A-Za-z_][A-Za-z0-9_.]*\.([A-Za-z_][A-Za-z0-9_]*)\s*=$
bool matchMemberAssignHead(std::string_view t, std::string_view& member);
// ^([A-Za-z_][A-Za-z0-9_]*)\s*=$
bool matchNameAssignHead(std::string_view t, std::string_view& name);
// ^([A-Za-z_][A-Za-z0-9_]*)\.__index\s*=\s*([A-Za-z_][A-Za-z0-9_]*)$
bool matchIndexAssign(std::string_view t, std::string_view& table, std::string_view& value);
// ^(@native\s+)?function\s+([A-Za-z_][A-Za-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*)\((.*)\)$
// (native is empty where "@native" is absent)
bool matchFieldFuncDecl(std::string_view t, std::string_view& native, std::string_view& table,
                        std::string_view& method, std::string_view& params);
// [a-z]+[0-9]+ (the whole text)
bool isLowerThenDigits(std::string_view t);

// ---- Values read from a table (refine_results.cpp, rhs_names.cpp) ----

// ^(?:[A-Za-z_][A-Za-z0-9_]*\.)*([A-Za-z_][A-Za-z0-9_]*)\[[^\[\]]+\]$
bool matchIndexedElement(std::string_view t, std::string_view& list);
// ^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*\.([A-Za-z_][A-Za-z0-9_]*)\s+or\s+(?:"[^"]*"|-?[0-9][0-9.]*|true|false|\{\})$
bool matchFieldOrDefault(std::string_view t, std::string_view& field);
// ^setmetatable\(\s*\{.*\}\s*,\s*[A-Za-z_][A-Za-z0-9_]*\s*\)$
bool matchSetmetatableLiteral(std::string_view t);

// ---- Literals (single_use.cpp) ----

// ^-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?$
bool isPlainDecimal(std::string_view t);

// ---- Expressions (expr_candidates.cpp) ----

// ^(?:os\.clock|os\.time|clock|tick|time|TimeNow|[A-Za-z_][A-Za-z0-9_]*TimeNow)\(\)$
bool matchTimeRead(std::string_view t);
// ^(?:task\.)?FUNCTION\( (delay, spawn...)
bool matchTaskCall(std::string_view t, std::string_view function);
// ^(?:Make|Create|Build|New|Get|Find|Load)([A-Z][a-z][A-Za-z0-9_]*)\(
bool matchFactoryCall(std::string_view t, std::string_view& noun);
// ^([A-Za-z_][A-Za-z0-9_]*)\s*OP\s*RHS$ with OP one of + - * // and RHS a literal text ("1", "2")
// or, where rhsName is given, a name ([A-Za-z_][A-Za-z0-9_]*) captured there. With lengthOf, the
// text begins with "#" and no space may follow the name's "#": ^#([A-Za-z_][A-Za-z0-9_]*)...
bool matchNameOp(std::string_view t, std::string_view op, std::string_view rhsText,
                 std::string_view& name, std::string_view* rhsName = nullptr,
                 bool lengthOf = false);
// ^#([A-Za-z_][A-Za-z0-9_]*)$
bool matchLengthOf(std::string_view t, std::string_view& name);

}  // namespace decompiler
