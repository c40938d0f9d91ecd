// A curve text that stands for several curves: each bracketed list with a
// comma at its top level ("V([1,2,3])", "[V(A),V(B)]") gives one text per
// element, the element in place of the bracketed list; several lists give
// every combination, the first list varying slowest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;

// The largest number of items one text expands into.
inline constexpr int kMaxExpressionListItems = 256;

// Fills items with the texts the text stands for (the text itself when it
// holds no list). 0, 10406 for a bracket without its partner, or 5503 for a
// text that would give more than kMaxExpressionListItems items (the text in
// *errorText either way, items empty).
int ExpandExpressionList(CThread* context, std::string_view text, std::vector<std::string>& items,
                         std::string* errorText = nullptr);

}  // namespace orvx
