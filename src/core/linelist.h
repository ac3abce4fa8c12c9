// The line list: emitted source as an ordered list of text lines without terminators.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace decompiler {

using Lines = std::vector<std::string>;

// Adds v to an ascending list (of line numbers, say) unless the list holds it already; a value
// past the last one is appended without a search.
template <class T>
void insertSortedUnique(std::vector<T>& list, const T& v) {
  if (list.empty() || list.back() < v) {
    list.push_back(v);
  } else if (auto pos = std::lower_bound(list.begin(), list.end(), v); *pos != v) {
    list.insert(pos, v);
  }
}

}  // namespace decompiler
