/*
 * Cuts, squeezes and compares curve expression texts in memory. Comments are found by one scan,
 * CodeLength, in which a double quote toggles quoting and a ';' counts only outside quotes;
 * stripping and comparing both rely on it. Squeezing tracks quotes by itself and leaves a ';' and
 * what follows in the text.
 */
#include "plots/curves/expression_text.h"

#include <algorithm>
#include <cctype>

#include "core/str/str.h"

namespace orvx {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of the text before its first ';' outside double quotes.
std::size_t CodeLength(std::string_view text) {
  // A quote that is never closed hides each later ';', so nothing is cut.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      quoted = !quoted;
    else if (text[i] == ';' && !quoted)
      return i;
  }
  return text.size();
}

int CompareNoCase(std::string_view a, std::string_view b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // A text that has ended reads as 0 here, so a prefix sorts before the longer text.
    const int ca = i < a.size() ? std::toupper(static_cast<unsigned char>(a[i])) : 0;
    const int cb = i < b.size() ? std::toupper(static_cast<unsigned char>(b[i])) : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

void StripExpressionComment(std::string& text) {
  text.resize(CodeLength(text));
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
}

void SqueezeExpressionText(std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      out += c;
    } else if (quoted) {
      out += c;
    } else if (c == ' ') {
      // The left neighbour is taken from the output, so a run of blanks shrinks to one: "a  b"
      // gives "A B", and "a + b" gives "A+B".
      const bool keep = !out.empty() && IsNameChar(out.back()) && i + 1 < text.size() && IsNameChar(text[i + 1]);
      if (keep) out += c;
    } else {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  text.swap(out);
}

int CompareExpressionText(std::string_view a, std::string_view b) {
  const std::size_t la = CodeLength(a), lb = CodeLength(b);
  if (la == lb) return CompareNoCase(a, b, std::max(a.size(), b.size()));
  return CompareNoCase(a, b, std::max(la, lb));
}

void BlankLeadingZero(char* plotNumber) {
  if (plotNumber && plotNumber[0] == '0') plotNumber[0] = ' ';
}

bool IsAutomaticRangeText(std::string_view text) {
  return str_equal_nocase(text, "Auto") || str_equal_nocase(text, "AutoAlways");
}

}  // namespace orvx
