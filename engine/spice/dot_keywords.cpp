#include "engine/spice/dot_keywords.h"

#include <array>

#include "engine/spice/spice_line_reader.h"

namespace orvx {
namespace {

// A keyword of a directive may also be followed directly by its comment.
std::size_t DirectiveLength(std::string_view text, std::string_view keyword) {
  if (const std::size_t n = KeywordLength(text, keyword); n != 0) return n;
  if (text.size() > keyword.size() && text[keyword.size()] == ';' &&
      KeywordLength(text.substr(0, keyword.size()), keyword) != 0)
    return keyword.size();
  return 0;
}

// The reader's dot-keyword table: each index with its keyword and aliases.
const std::array<std::vector<std::string_view>, kDotKeywordTableSize>& DotKeywordTable() {
  static const std::array<std::vector<std::string_view>, kDotKeywordTableSize> table = [] {
    std::array<std::vector<std::string_view>, kDotKeywordTableSize> t;
    t[0] = {".INCLUDE", ".INC"};
    t[2] = {".PARAMETERS"};
    t[3] = {".DEFINE"};
    t[4] = {".IC"};
    t[5] = {".NODESET"};
    t[6] = {".OPTIONS", ".OPTION", ".OPTI", ".OPT"};
    t[10] = {".SKIP_L_LOOP"};
    t[11] = {".MODEL"};
    t[12] = {".LIBRARY", ".LIB"};
    t[13] = {".LIB"};
    t[14] = {".MACRO"};
    t[15] = {".PARAM", ".FUNC"};
    t[16] = {".FUNC"};
    t[17] = {".LOADOP"};
    t[18] = {".TR"};
    t[19] = {".HELP"};
    t[20] = {".TF"};
    t[21] = {".SENS"};
    t[22] = {".ARRAY"};
    t[23] = {".MEASURE", ".MEAS"};
    t[27] = {".VAR"};
    t[28] = {".WARNING"};
    t[29] = {".PATH"};
    return t;
  }();
  return table;
}

}  // namespace

std::size_t MatchConditionalKeyword(std::string_view text) {
  for (std::string_view keyword : {".IF", ".ELSE", ".ELIF", ".ENDIF"})
    if (const std::size_t n = DirectiveLength(text, keyword)) return n;
  return 0;
}

std::size_t MatchDotKeyword(std::string_view text, int index) {
  if (index < 0 || index >= kDotKeywordTableSize) return 0;
  for (std::string_view keyword : DotKeywordTable()[static_cast<std::size_t>(index)])
    if (const std::size_t n = DirectiveLength(text, keyword)) return n;
  return 0;
}

const std::vector<int>& DotKeywordSearchOrder() {
  static const std::vector<int> order = {0,  2,  3,  4,  5,  6,  10, 11, 12, 13, 14, 15,
                                         16, 17, 18, 19, 20, 21, 22, 23, 28, 29, 27};
  return order;
}

}  // namespace orvx
