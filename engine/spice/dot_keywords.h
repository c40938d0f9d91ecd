// The dot keywords of the reader's keyword table, matched at the start of a
// line: the conditional keywords and the indexed rows the text editor
// colours.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvx {

// Length of .IF, .ELSE, .ELIF or .ENDIF at the start of text (any case,
// followed by the end, a blank, '(' or ';'); 0 when none.
std::size_t MatchConditionalKeyword(std::string_view text);

// Indexes of the reader's dot-keyword table that have keywords.
inline constexpr int kDotKeywordTableSize = 30;
// Length of the keyword of a table index (or of one of its aliases) at the
// start of text, followed by the end, a blank, '(' or ';'; 0 when none or
// the index is empty.
std::size_t MatchDotKeyword(std::string_view text, int index);
// The indexes in the order the editor tries them.
const std::vector<int>& DotKeywordSearchOrder();

}  // namespace orvx
