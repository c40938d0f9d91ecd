// The text pre-pass of a compile: outer brackets, sign runs and the missing
// else parts of nested conditionals are settled on the text before the
// tokenizer sees it.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "expr/compiler/cexpr.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsSign(char c) { return c == '+' || c == '-'; }

void StripOuterBrackets(std::string& s) {
  size_t open = 0;
  while (open < s.size() && IsBlank(s[open])) ++open;
  if (open >= s.size() || s[open] != '(') return;
  size_t close = s.size();
  while (close > open && IsBlank(s[close - 1])) --close;
  if (close == 0) return;
  --close;
  if (close <= open || s[close] != ')') return;
  int depth = 0;
  for (size_t i = open; i <= close; ++i) {
    if (s[i] == '(')
      ++depth;
    else if (s[i] == ')' && --depth == 0) {
      if (i != close) return;  // the first bracket closes before the end
      s[open] = ' ';
      s[close] = ' ';
      return;
    }
  }
}

void TrimLeft(std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  s.erase(0, i);
}

void TrimRightAndSqueeze(std::string& s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  s.swap(out);
}

// One pair of signs with only spaces between becomes one sign (equal signs
// a plus, different ones a minus), until no pair is left: in one pass, by
// folding each sign into the sign it follows.
void CollapseSigns(std::string& s, bool skipQuoted) {
  std::string out;
  out.reserve(s.size());
  bool quoted = false;
  size_t lastSign = std::string::npos;  // a sign followed only by spaces so far
  for (char c : s) {
    if (skipQuoted && c == '"') quoted = !quoted;
    bool sign = !quoted && IsSign(c);
    if (sign && lastSign != std::string::npos) {
      out[lastSign] = out[lastSign] == c ? '+' : '-';
      out.resize(lastSign + 1);
      continue;
    }
    out.push_back(c);
    if (sign)
      lastSign = out.size() - 1;
    else if (c != ' ')
      lastSign = std::string::npos;
  }
  s.swap(out);
}

// A conditional without its own else part takes the else part of the one
// nested in it: at the end of each bracket level, the text from its last
// ':' is repeated once for every '?' still unmatched there. The text is
// written into a new string front to back, so each character is copied a
// bounded number of times. The copies of nested levels multiply, though
// (a 100-character text could ask for gigabytes): a text that would grow
// beyond kElseGrowth times its length (plus kElseSlack) is refused (false).
constexpr size_t kElseGrowth = 16;
constexpr size_t kElseSlack = 65536;

bool SupplyElseParts(std::string& s) {
  struct Level {
    int open = 0;
    size_t colon = std::string::npos;
  };
  const size_t limit = kElseGrowth * s.size() + kElseSlack;
  std::string out;
  out.reserve(s.size());
  std::vector<Level> levels(1);
  bool quoted = false;
  auto close = [&]() {
    Level lv = levels.back();
    levels.pop_back();
    if (lv.colon == std::string::npos || lv.open <= 0) return true;
    const std::string part = out.substr(lv.colon);
    if (part.size() > (limit - std::min(limit, out.size())) / static_cast<size_t>(lv.open)) return false;
    for (int k = 0; k < lv.open; ++k) out += part;
    return true;
  };
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(' || c == '{') {
        levels.push_back({});
      } else if (c == ')' || c == '}') {
        if (levels.size() > 1 && !close()) return false;
      } else if (c == '?') {
        ++levels.back().open;
      } else if (c == ':') {
        if (levels.back().open > 0) --levels.back().open;
        levels.back().colon = out.size();
      }
    }
    out.push_back(c);
  }
  while (!levels.empty())
    if (!close()) return false;
  s.swap(out);
  return true;
}

}  // namespace

std::string PrepareExpressionText(std::string_view text, bool* tooLarge, bool supplyElseParts) {
  std::string s(text);
  StripOuterBrackets(s);
  TrimLeft(s);
  CollapseSigns(s, true);
  bool supplied = !supplyElseParts || SupplyElseParts(s);
  if (tooLarge) *tooLarge = !supplied;
  TrimRightAndSqueeze(s);
  return s;
}

void CollapseSignRuns(std::string& text) {
  TrimLeft(text);
  CollapseSigns(text, false);
  TrimRightAndSqueeze(text);
}

}  // namespace orvx
