// Further naming rules for parameters (param_rules.cpp), used by the parameter pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "naming/naming.h"
#include "naming/refine_internal.h"

namespace decompiler {

// One candidate per parameter position (count of them) of the function header in `line` whose
// parameter list opens at `open`, from where the function is written: the handler of a Roblox
// signal connected with :Connect (or a callback assigned to a Roblox member), the comparator of
// table.sort, the operand of a metamethod. Positions without a proposal stay empty.
std::vector<nameCandidate> inferParamContextNames(std::string_view line, int open, size_t count);
// The element name of the one plural list the lines [from, to) add v to (parts -> part, score
// 85); else the kind of value they treat v as, when all its uses agree: "fn" (called), "str"
// (string methods, library or comparisons), "list", "tbl", "n" (number operations) or
// "connection" (disconnected), score 80. Lines inside a nested declaration of the same name are
// not read.
nameCandidate inferParamValueKind(const RefineText& text, int from, int to, std::string_view v);

// What the uses of a parameter show when none of them tells its kind of value.
enum class ParamRole {
  None,     // a kind of value is shown, or the uses disagree
  Number,   // computed with and joined into text, or used with numbers only: n
  Operand,  // an operand of arithmetic or of an ordering with other values: x, or a, b, c
  Flag,     // tested for truth or compared with true/false only: flag, or a, b, c
  Value,    // only returned, passed on, stored or compared for equality, or its type is asked
            // for: value, or a, b, c
  Text,     // joined into text with "..": str
  Key,      // the key of an index t[v]: key
  Object,   // only its fields and methods are used: obj, or a, b, c
};

struct ParamUse {
  ParamRole role = ParamRole::None;
  // Its fields or methods are used and it is never called or assigned: the object of a method.
  bool object = false;
};

// The role of v in lines [from, to), read as inferParamValueKind reads them.
ParamUse inferParamUse(const RefineText& text, int from, int to, std::string_view v);

}  // namespace decompiler
