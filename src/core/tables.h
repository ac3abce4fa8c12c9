// Fixed regular expressions shared by the text-producing stages. Each is compiled once, on first
// use (thread-safe), and is read-only afterwards.
#pragma once

#include <re2/re2.h>

#include <string_view>

namespace decompiler {

const RE2& identPattern();         // ^[A-Za-z_][A-Za-z0-9_]*$
const RE2& dottedPathPattern();    // a.b(.c)*
const RE2& funcHeaderPattern();    // function [name](params)
const RE2& firstWordPattern();     // leading word or first non-space
const RE2& localNamePattern();     // local NAME
const RE2& assignedNamePattern();  // [local] NAME =
const RE2& funcAssignPattern();    // [local] target = function(
const RE2& oneLineGuardPattern();  // if ... then return|break|continue ... end
// Loop header lines: "for NAME = ... do" and "for NAME, ... in ... do" (name list, iterator).
const RE2& numericForHeaderPattern();
const RE2& genericForHeaderPattern();

// Scans with the same answers as four of the patterns above (a partial match; `name` gets the
// first group), for the text passes every chunk runs: a pattern costs its compilation in each
// process that reaches it, a scan costs nothing up front.
bool matchLocalName(std::string_view line, std::string_view* name);     // localNamePattern
bool matchAssignedName(std::string_view line, std::string_view* name);  // assignedNamePattern
bool matchesFuncAssign(std::string_view line);                          // funcAssignPattern
bool matchesOneLineGuard(std::string_view line);                        // oneLineGuardPattern

}  // namespace decompiler
