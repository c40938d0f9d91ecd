#include "engine/analysis/documents/page_header.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/run_lifecycle.h"

namespace orvx {
namespace {

constexpr int kStrAnalysisName = 13980;  // plus the analysis kind
constexpr int kStrDynamicACName = 13986;
constexpr int kStrDynamicDCName = 13987;
// Applied to the raw text before any macro is replaced, so an expanded text may be longer.
constexpr std::size_t kMaxHeaderSource = 999;

std::mutex g_lock;
DocumentMacroExpander g_expander;

std::string Text(int id, std::size_t limit) {
  char buffer[1000];
  LoadResText(buffer, sizeof buffer, id);
  std::string text = buffer;
  if (text.size() > limit) text.resize(limit);
  return text;
}

// A dynamic mode wins over the current kind. With neither, the name stays empty and "$analysis"
// simply disappears from the text.
std::string AnalysisName(bool monteCarlo) {
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  std::string name;
  if (analysis.dynamicMode == kAnalysisDynamicAC)
    name = Text(kStrDynamicACName, 199);
  else if (analysis.dynamicMode == kAnalysisDynamicDC)
    name = Text(kStrDynamicDCName, 199);
  else if (analysis.currentKind >= 0)
    name = Text(kStrAnalysisName + analysis.currentKind, 199);
  if (monteCarlo) {
    // The prefix takes 12 of the 99 usable characters, which leaves 87 for the name.
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "Monte Carlo %s", name.c_str());
    name = buffer;
  }
  return name;
}

// Every "$analysis" of the text, compared without case.
void ReplaceAnalysisMacro(std::string& text, const std::string& name) {
  // Must stay lower case: the comparison folds the text's characters but not the macro's.
  static const std::string kMacro = "$analysis";
  for (std::size_t at = 0; at + kMacro.size() <= text.size();) {
    bool same = true;
    for (std::size_t k = 0; k < kMacro.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(text[at + k])) == kMacro[k];
    if (!same) {
      ++at;
      continue;
    }
    text.replace(at, kMacro.size(), name);
    // Steps over the inserted name, so a name that itself held "$analysis" would not be replaced
    // again without end.
    at += name.size();
  }
}

bool BreakAt(const std::string& s, std::size_t i) {
  return s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n';
}

// Breaks lines longer than the width at the blank before the word that
// overflows (or inside the word when the line has no blank); the blanks
// before the break become the break where they can.
void WordWrap(std::string& s, int width) {
  // At least one character fits on a line, so an inserted break always leaves the scan further
  // along.
  const int w = std::max(width, 1);
  int count = 0;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (BreakAt(s, i) || s[i] == '\n') {
      // A break already in the text restarts the count, whichever of its two forms it has.
      i += s[i] == '\n' ? 1 : 2;
      lineStart = i;
      count = 0;
      continue;
    }
    if (++count <= w) {
      ++i;
      continue;
    }
    // The blank before the overflowing word (the character itself when it
    // is a blank), else the character: the line has no blank.
    std::size_t blank = i;
    while (blank > lineStart && s[blank] != ' ') --blank;
    // Example: "ab cd" at width 3 overflows at "c" (index 3). The search back finds the blank at
    // index 2, and the text becomes "ab", break, "cd".
    std::size_t at = s[blank] == ' ' ? blank : i;
    while (at > lineStart && s[at - 1] == ' ') --at;
    if (s[at] != ' ') {
      // No blank on this line: the break goes in front of the overflowing character, which then
      // opens the next line.
      s.insert(at, "\\n");
    } else if (at + 1 < s.size() && s[at + 1] == ' ') {
      // Two blanks are overwritten by the two-character break, so the length stays the same. A
      // single blank, below, makes the text one character longer.
      s[at] = '\\';
      s[at + 1] = 'n';
    } else {
      s[at] = '\\';
      s.insert(at + 1, "n");
    }
    // The break is two characters long in each of the three cases, so the next line starts at the
    // same distance from it.
    i = lineStart = at + 2;
    count = 0;
  }
}

// The text of line n (without its break); false when the text has fewer
// lines.
bool LineOf(const std::string& text, int n, std::string* line) {
  if (text.empty()) return false;
  std::size_t start = 0;
  for (int k = 0; k < n; ++k) {
    std::size_t i = start;
    while (i < text.size() && !BreakAt(text, i) && text[i] != '\n') ++i;
    if (i >= text.size()) return false;
    start = i + (text[i] == '\n' ? 1 : 2);
  }
  std::size_t end = start;
  while (end < text.size() && !BreakAt(text, end) && text[end] != '\n') ++end;
  *line = text.substr(start, end - start);
  return true;
}

}  // namespace

// After the swap the parameter holds the previous expander, which a caller can register again
// later. An empty function switches the document macros off.
DocumentMacroExpander SetDocumentMacroExpander(DocumentMacroExpander expander) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::swap(g_expander, expander);
  return expander;
}

std::string ExpandHeaderText(const std::string& text, CG2DDoc* document, bool monteCarlo, int width) {
  std::string s = text.substr(0, kMaxHeaderSource);
  ReplaceAnalysisMacro(s, AnalysisName(monteCarlo));
  DocumentMacroExpander expander;
  {
    // Copied under the lock but called outside it, so an expander may itself call
    // SetDocumentMacroExpander without deadlocking.
    std::lock_guard<std::mutex> hold(g_lock);
    expander = g_expander;
  }
  if (expander) s = expander(document, s);
  // Wrapping comes last because the replacements change the line lengths.
  WordWrap(s, width);
  return s;
}

bool ComposeHeaderLine(std::string& line, int width, int n, const std::string& left,
                       const std::string& center, const std::string& right) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
  line.assign(w, ' ');
  bool any = false;
  auto place = [&](const std::string& text, int where) {
    std::string part;
    if (!LineOf(text, n, &part)) return;
    any = true;
    const std::size_t length = part.size();
    // A line wider than the header starts at its first column.
    std::size_t column = 0;
    // Example: 7 characters in a width of 20 start at column 6 when centred and at column 13 when
    // flush right.
    if (where == 1) column = (w - std::min(length, w)) / 2;
    if (where == 2) column = length < w ? w - length : 0;
    for (std::size_t k = 0; k < length && column + k < w; ++k) line[column + k] = part[k];
  };
  // The order matters where texts overlap: the centre text overwrites the left one and the right
  // text overwrites both, blanks included.
  place(left, 0);
  place(center, 1);
  place(right, 2);
  const std::size_t last = line.find_last_not_of(' ');
  line.erase(last == std::string::npos ? 0 : last + 1);
  // Tells whether a text had this line, not whether it shows anything. An empty line in the middle
  // of a header therefore doesn't end the caller's loop.
  return any;
}

std::string PageHeaderText(const PageHeader& header, CG2DDoc* document, bool monteCarlo, int width,
                           bool framed) {
  // The frame takes 8 columns, "*** " and " ***". A width of 80 wraps the texts at 72 and gives
  // rows of 80; below 9 the inner width stays 1 and the rows are 9 wide.
  const int inner = framed ? std::max(width - 8, 1) : std::max(width, 1);
  const std::string left = ExpandHeaderText(header.left, document, monteCarlo, inner);
  const std::string center = ExpandHeaderText(header.center, document, monteCarlo, inner);
  const std::string right = ExpandHeaderText(header.right, document, monteCarlo, inner);
  const std::string row = std::string(static_cast<std::size_t>(inner + 8), '*') + "\n";
  std::string text = framed ? row : std::string();
  std::string line;
  for (int n = 0; ComposeHeaderLine(line, inner, n, left, center, right); ++n) {
    if (framed) {
      char buffer[1100];
      // The padding restores the trailing blanks that ComposeHeaderLine cut, so the closing
      // asterisks line up.
      std::snprintf(buffer, sizeof buffer, "*** %-*s ***\n", inner, line.c_str());
      text += buffer;
    } else {
      text += line + "\n";
    }
  }
  return framed ? text + row : text;
}

}  // namespace orvx
