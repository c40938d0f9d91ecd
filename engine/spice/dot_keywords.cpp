/*
 * Recognises a dot command by comparing the start of a text with one table row, then with the rows
 * its fallback chain names. Both public matchers run the same loop and differ in case handling
 * alone, and the conditional test asks it about four rows in turn. Leading blanks are not skipped,
 * so the text must begin at the dot.
 */
#include "engine/spice/dot_keywords.h"

#include "core/text/char_class.h"

namespace orvx {
namespace {

struct DotKeyword {
  const char* text;
  std::size_t length;
  int fallback;  // -1 none
};

// Entry order must follow DotKeywordRow, because callers and fallbacks index this table by row;
// each length must equal the character count of its spelling.
constexpr DotKeyword kDotKeywords[kDotKeywordCount] = {
    {".INCLUDE", 8, kDotInc},
    {".INC", 4, -1},
    {".PARAMETERS", 11, -1},
    {".DEFINE", 7, -1},
    {".IC", 3, -1},
    {".NODESET", 8, -1},
    {".OPTIONS", 8, kDotOption},
    {".OPTION", 7, kDotOpti},
    {".OPTI", 5, kDotOpt},
    {".OPT", 4, -1},
    {".SKIP_L_LOOP", 12, -1},
    {".MODEL", 6, -1},
    {".LIBRARY", 8, kDotLib},
    {".LIB", 4, -1},
    {".MACRO", 6, -1},
    {".PARAM", 6, kDotFunc},
    {".FUNC", 5, -1},
    {".LOADOP", 7, -1},
    {".TR", 3, -1},
    {".HELP", 5, -1},
    {".TF", 3, -1},
    {".SENS", 5, -1},
    {".ARRAY", 6, -1},
    {".MEASURE", 8, kDotMeas},
    {".MEAS", 5, -1},
    {".BEGIN_MEASURE", 14, -1},
    {".END_MEASURE", 12, -1},
    {".VAR", 4, -1},
    {".WARNING", 8, -1},
    {".PATH", 5, -1},
    {".IF", 3, -1},
    {".ELSE", 5, -1},
    {".ELIF", 5, -1},
    {".ENDIF", 6, -1},
    {".RELTOL", 7, -1},
};

// A comment may follow a keyword directly: the reader removes it from the
// logical line, so ".ENDIF;note" must still close its block.
bool EndsKeyword(std::string_view text, std::size_t n) {
  if (n >= text.size()) return true;
  const char c = text[n];
  return c == ' ' || (c >= '\t' && c <= '\r') || c == '(' || c == ';';
}

std::size_t Match(std::string_view text, int row, bool ignoreCase) {
  // Fallback chains are short and never loop; the bound guards the table.
  for (int hops = 0; row >= 0 && row < kDotKeywordCount && hops < kDotKeywordCount; ++hops) {
    const DotKeyword& k = kDotKeywords[row];
    bool same = text.size() >= k.length;
    // When case is ignored only the text is upper-cased, so the table spellings must stay in
    // capitals.
    for (std::size_t i = 0; same && i < k.length; ++i)
      same = ignoreCase ? ToUpperChar(text[i]) == k.text[i] : text[i] == k.text[i];
    // The ending test keeps ".OPTIONS" from matching row kDotOpt. Asked for kDotOptions, ".OPTI x"
    // fails at lengths 8 and 7, then returns 5, the length of the spelling found.
    if (same && EndsKeyword(text, k.length)) return k.length;
    row = k.fallback;
  }
  return 0;
}

}  // namespace

std::size_t MatchDotKeyword(std::string_view text, int row) { return Match(text, row, true); }

std::size_t MatchDotKeywordCase(std::string_view text, int row) { return Match(text, row, false); }

std::size_t IsConditionalDotLine(std::string_view text) {
  if (text.empty() || text[0] != '.') return 0;
  for (int row : {kDotIf, kDotElse, kDotElif, kDotEndif})
    if (const std::size_t n = MatchDotKeyword(text, row)) return n;
  return 0;
}

const char* DotKeywordName(int row) {
  if (row >= 0 && row < kDotKeywordCount) return kDotKeywords[row].text;
  return row == kDotKeywordCount ? "Passed" : "";
}

}  // namespace orvx
