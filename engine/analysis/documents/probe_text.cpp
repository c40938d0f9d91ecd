// Probing by clicking into SPICE text.
#include "engine/analysis/documents/probe_text.h"

#include <algorithm>

#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

// Turns a click in SPICE text into a probe request. The page is split into lines and joined into
// statements; a scan of these decides whether the clicked line may be probed, and then the word
// under the caret, the statement's first token and its whole text go to the addProbe hook. The
// hooks are one shared set, filled through ProbeHooks and read at each click. Without addProbe a
// click is left to the editor, and without caret only a probe that needs no place can be added.
ProbeTextHooks g_probeHooks;

// Longest line read for a probe click, and the furthest caret column.
constexpr std::size_t kProbeLineLength = 1048;
// Longest statement text handed to the probe.
constexpr std::size_t kProbeStatementLength = 1024;
// Characters read of each continuation line while looking for the head.
constexpr std::size_t kHeadLineLength = 99;

bool Blank(char c) { return HasClass(c, CC_BLANK); }

// Leading blanks are skipped, so "  R1 a b" gives R1; a text of blanks gives an empty string.
std::string FirstToken(const std::string& text) {
  std::size_t a = 0;
  while (a < text.size() && Blank(text[a])) ++a;
  std::size_t b = a;
  while (b < text.size() && !Blank(text[b])) ++b;
  return text.substr(a, b - a);
}

std::string SecondToken(const std::string& text) {
  std::size_t a = 0;
  while (a < text.size() && Blank(text[a])) ++a;
  while (a < text.size() && !Blank(text[a])) ++a;
  return FirstToken(text.substr(a));
}

// The plus sign must stand in the first column; after a leading blank it is ordinary text.
bool IsContinuation(const std::string& line) { return !line.empty() && line[0] == '+'; }
bool IsCommentOrBlank(const std::string& line) {
  const std::string head = FirstToken(line);
  return head.empty() || head[0] == '*' || head[0] == ';';
}

}  // namespace

ProbeTextHooks& ProbeHooks() { return g_probeHooks; }

std::vector<std::string> SplitTextLines(const std::string& pageText) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : pageText) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // A final line feed opens no further line, but an empty text still gives one empty line, so the
  // result is never empty.
  if (!line.empty() || pageText.empty() || pageText.back() != '\n') lines.push_back(line);
  return lines;
}

std::vector<TextStatement> SplitTextStatements(const std::string& pageText) {
  const std::vector<std::string> lines = SplitTextLines(pageText);
  std::vector<TextStatement> statements;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    // A continuation line met here has no statement before it and belongs to none.
    if (IsCommentOrBlank(line) || IsContinuation(line)) continue;
    TextStatement s;
    s.firstLine = s.lastLine = i;
    s.text = line;
    // Continuation lines follow, with comment lines among them.
    for (int j = i + 1; j < static_cast<int>(lines.size()); ++j) {
      const std::string& next = lines[static_cast<std::size_t>(j)];
      if (IsContinuation(next)) {
        s.text += ' ';
        s.text += next.substr(1);
        s.lastLine = j;
      } else if (!IsCommentOrBlank(next)) {
        break;
      }
    }
    i = s.lastLine;
    statements.push_back(std::move(s));
  }
  return statements;
}

// Reads the statements from the top, keeping the block depths, until it reaches the one that holds
// the line. A directive changes the depths before its own line is judged, so the .SPICE line
// already counts as inside.
int CCTDoc::IsProbeableLine(int section, int page, int line, int allowDots, std::string* text) {
  CThread* zero = threads ? threads[0] : nullptr;
  const CircuitPage* p = zero ? zero->GetPage(section, page) : nullptr;
  if (!p || !IsTextPageType(p->Type)) return 0;
  const int level = ShownMacroLevel();
  const MacroInstance* instance =
      zero->instances && level >= 0 && level < zero->instanceCount ? &zero->instances[level] : nullptr;
  const bool spiceLevel = instance && instance->kind == kInstanceInitialPage;
  const std::string subcircuit = instance && instance->name ? instance->name : "";

  int spiceDepth = 0, subcktDepth = 0, match = 0;
  for (const TextStatement& s : SplitTextStatements(CCirThread::GetPageText(*p))) {
    const std::string head = FirstToken(s.text);
    if (str_equal_nocase(head, ".SPICE")) {
      ++spiceDepth;
    } else if (str_equal_nocase(head, ".ENDSPICE")) {
      spiceDepth = std::max(0, spiceDepth - 1);
    } else if (str_equal_nocase(head, ".SUBCKT")) {
      if (spiceLevel && level > 1) {
        // match is 0 outside the shown subcircuit, 1 directly in its body and higher in
        // definitions nested there: the matching .SUBCKT makes it 1, an inner one 2, and each
        // .ENDS takes one off.
        if (match > 0)
          ++match;
        else if (subcktDepth == 0 && str_equal_nocase(SecondToken(s.text), subcircuit))
          match = 1;
      }
      ++subcktDepth;
    } else if (str_equal_nocase(head, ".ENDS")) {
      subcktDepth = std::max(0, subcktDepth - 1);
      if (match > 0) --match;
    }
    if (s.lastLine < line) continue;
    if (text) *text += s.text;
    // The line is a comment or blank before this statement, or a continuation of none.
    if (line < s.firstLine) return 0;
    if (spiceLevel) return level <= 1 ? (subcktDepth == 0 ? 1 : 0) : (match == 1 ? 1 : 0);
    if (spiceDepth > 0 && subcktDepth == 0) return 1;
    return allowDots && !head.empty() && head[0] == '.' ? 1 : 0;
  }
  return 0;
}

int ProbeSpiceText(CCTDoc* document, int mouseFlags, int section, int page) {
  CG2DDoc* plot = CurrentAnalysis().plotDocument;
  if (!document || !plot || !plot->probeMode || RunFlags().runActive.load() || plot->pauseFlag.load()) return 0;
  CThread* zero = GetDocThread(document);
  const CircuitPage* p = zero ? zero->GetPage(section, page) : nullptr;
  if (!p || p->Type != kPageText) return 0;
  ProbeTextHooks& h = g_probeHooks;
  if (!h.addProbe) return 0;
  // A probe that needs no place is added with empty texts, before the caret is asked for.
  if (h.placeFreeProbe && h.placeFreeProbe(*plot)) {
    h.addProbe(*plot, "", "", 0, mouseFlags, "");
    return 1;
  }
  int n = 0, column = 0;
  if (!h.caret || !h.caret(*document, section, page, &n, &column)) return 0;
  if (!document->IsProbeableLine(section, page, n, 0, nullptr)) return 0;
  const std::vector<std::string> lines = SplitTextLines(CCirThread::GetPageText(*p));
  if (n < 0 || n >= static_cast<int>(lines.size()) || column < 0) return 0;
  std::string line = lines[static_cast<std::size_t>(n)].substr(0, kProbeLineLength);
  if (static_cast<std::size_t>(column) >= kProbeLineLength) return 0;

  // The word under the caret; a caret just after a word takes that word.
  std::size_t at = std::min(static_cast<std::size_t>(column), line.size());
  auto blankAt = [&](std::size_t i) { return i >= line.size() || Blank(line[i]); };
  // In "R1 a" a caret at column 2 is on the blank and steps back to column 1, which gives R1.
  if (blankAt(at) && at > 0 && !blankAt(at - 1)) --at;
  if (blankAt(at)) return 1;  // taken, nothing probed
  std::size_t start = at;
  while (start > 0 && !blankAt(start - 1)) --start;
  std::size_t end = at;
  while (!blankAt(end)) ++end;
  const std::string word = line.substr(start, end - start);

  // The statement's head: its first line's first token.
  int first = n;
  auto headLine = [&](int i) { return lines[static_cast<std::size_t>(i)].substr(0, kHeadLineLength); };
  if (IsContinuation(headLine(n)))
    while (first > 0 && (IsContinuation(headLine(first)) || IsCommentOrBlank(headLine(first)))) --first;
  const std::string head = FirstToken(headLine(first));

  // The whole statement in one line.
  std::string statement;
  // Statements do not overlap, so at most one holds the line.
  for (const TextStatement& s : SplitTextStatements(CCirThread::GetPageText(*p)))
    if (s.firstLine <= n && n <= s.lastLine) statement = s.text.substr(0, kProbeStatementLength);
  const std::string keyword = FirstToken(statement);
  if (str_equal_nocase(keyword, ".MEASURE") || str_equal_nocase(keyword, ".MEAS"))
    if (h.measurementText) statement = h.measurementText(*document, statement);
  h.addProbe(*plot, head, word, str_equal_nocase(word, head) ? 1 : 0, mouseFlags, statement);
  return 1;
}

}  // namespace orvx
