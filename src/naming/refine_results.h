// Names for the results of calls: library calls with conventional results, the script's own
// functions by the names they return, getters and factories by their noun.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/linelist.h"

namespace decompiler {

class RefineText;

// Last name of a declared function ("M.get", "obj:get" -> "get") -> per result position the one
// plain name every return statement of those functions gives there; "" when none does, "\x01"
// when two disagree.
using ReturnNames = std::unordered_map<std::string, std::vector<std::string>>;
ReturnNames buildReturnNames(const RefineText& text);

// Wanted names for the `count` values of the expression `rhs` when it is one call ("" where none).
std::vector<std::string> callResultNames(std::string_view rhs, size_t count,
                                         const ReturnNames& returns);

// Declarations "local rA, rB = call(...)" whose registers no other rule named take the names of
// the call's results (an error value only reported is "err"); a single value that no call names
// is named by a table given a metatable (proxy, self, object), a field read with a literal default,
// the singular of the plural list it is an element of, a zero only ever added to (total), or the
// one record key its scope stores it under ("obj.Size = r4" -> size). A value reassigned later in
// its scope (other than by the same call at the same place) keeps its register name.
bool renameCallResults(RefineText& text);
bool renameCallResults(Lines& lines, std::string_view prefix);

std::string joinNames(const std::vector<std::string>& names);

}  // namespace decompiler
