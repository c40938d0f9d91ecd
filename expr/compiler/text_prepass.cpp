// The text pre-pass of a compile: outer brackets, sign runs and the missing
// else parts of nested conditionals are settled on the text before the
// tokenizer sees it.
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

// One pair of signs with only spaces between becomes one sign; repeated until
// no pair is left.
void CollapseSigns(std::string& s, bool skipQuoted) {
  bool changed = true;
  while (changed) {
    changed = false;
    bool quoted = false;
    for (size_t i = 0; i < s.size() && !changed; ++i) {
      if (skipQuoted && s[i] == '"') quoted = !quoted;
      if (quoted || !IsSign(s[i])) continue;
      size_t j = i + 1;
      while (j < s.size() && s[j] == ' ') ++j;
      if (j < s.size() && IsSign(s[j])) {
        s[i] = (s[i] == s[j]) ? '+' : '-';
        s.erase(i + 1, j - i);
        changed = true;
      }
    }
  }
}

// A conditional without its own else part takes the else part of the one
// nested in it: at the end of each bracket level, the text from its last
// ':' is repeated once for every '?' still unmatched there.
void SupplyElseParts(std::string& s) {
  struct Level {
    int open = 0;
    size_t colon = std::string::npos;
  };
  std::vector<Level> levels(1);
  bool quoted = false;
  auto close = [&](size_t at) {
    Level lv = levels.back();
    levels.pop_back();
    if (lv.colon == std::string::npos || lv.open <= 0) return size_t{0};
    std::string part = s.substr(lv.colon, at - lv.colon);
    std::string insert;
    for (int k = 0; k < lv.open; ++k) insert += part;
    s.insert(at, insert);
    return insert.size();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '{') {
      levels.push_back({});
    } else if (c == ')' || c == '}') {
      if (levels.size() > 1) i += close(i);
    } else if (c == '?') {
      ++levels.back().open;
    } else if (c == ':') {
      if (levels.back().open > 0) --levels.back().open;
      levels.back().colon = i;
    }
  }
  while (!levels.empty()) close(s.size());
}

}  // namespace

std::string PrepareExpressionText(std::string_view text) {
  std::string s(text);
  StripOuterBrackets(s);
  TrimLeft(s);
  CollapseSigns(s, true);
  SupplyElseParts(s);
  TrimRightAndSqueeze(s);
  return s;
}

void CollapseSignRuns(std::string& text) {
  TrimLeft(text);
  CollapseSigns(text, false);
  TrimRightAndSqueeze(text);
}

}  // namespace orvx
