#include "schematic/ctwindow/text_find.h"

#include <algorithm>
#include <cstdio>

#include "catalog/program_globals.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"
#include "core/report/report_message.h"
#include "core/text/scan.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {

TextSearchState& TextSearch() {
  static TextSearchState state;
  return state;
}

std::string LimitFindText(std::string_view text) {
  return std::string(text.substr(0, std::min<std::size_t>(text.size(), kFindTextLimit)));
}

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The character at i, the terminating zero past the end.
char At(std::string_view text, std::int64_t i) {
  return i >= 0 && i < static_cast<std::int64_t>(text.size()) ? text[static_cast<std::size_t>(i)] : '\0';
}

std::int64_t Size(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

}  // namespace

bool MatchesAt(std::string_view text, std::int64_t scanStart, std::int64_t pos, std::string_view find,
               bool wholeWord) {
  const std::int64_t n = Size(find);
  if (n == 0 || pos < 0 || pos + n > Size(text)) return false;
  for (std::int64_t i = 0; i < n; ++i)
    if (Fold(text[static_cast<std::size_t>(pos + i)]) != Fold(find[static_cast<std::size_t>(i)]))
      return false;
  if (!wholeWord) return true;
  if (pos != scanStart && !IsWordBoundary(At(text, pos - 1), At(text, pos))) return false;
  return IsWordBoundary(At(text, pos + n - 1), At(text, pos + n)) != 0;
}

std::int64_t FindInText(std::string_view text, std::int64_t start, std::int64_t textStart,
                        std::string_view find, bool up, bool wholeWord) {
  const std::int64_t n = Size(find);
  if (n == 0) return -1;
  start = std::clamp<std::int64_t>(start, 0, Size(text));
  if (!up) {
    for (std::int64_t p = start; p + n <= Size(text); ++p)
      if (MatchesAt(text, start, p, find, wholeWord)) return p;
    return -1;
  }
  for (std::int64_t p = start - n; p >= std::max<std::int64_t>(textStart, 0); --p)
    if (MatchesAt(text, textStart, p, find, wholeWord)) return p;
  return -1;
}

int CountMatchesIn(std::string_view text, std::string_view find, bool wholeWord) {
  const std::int64_t n = Size(find);
  if (n == 0) return 0;
  int count = 0;
  std::int64_t scan = 0;
  for (std::int64_t p = 0; p + n <= Size(text);) {
    if (MatchesAt(text, scan, p, find, wholeWord)) {
      ++count;
      p += n;
      scan = p;  // the scan goes on behind the match
    } else {
      ++p;
    }
  }
  return count;
}

std::string FormatMatchCount(int count) {
  if (count == 0) return "No Matches Found";
  if (count == 1) return "1 Match";
  return std::to_string(count) + " Matches";
}

std::string FormatReplaceCount(int count) { return std::to_string(count) + " occurrences changed."; }

bool ReplaceMatchesIn(std::string_view text, std::string_view find, std::string_view replacement,
                      bool wholeWord, std::string* out, int* count) {
  *count = 0;
  const std::int64_t n = Size(find);
  if (n == 0) return true;
  const int k = CountMatchesIn(text, find, wholeWord);
  *count = k;
  if (k == 0) return true;
  // The new text's exact size, from the program's heap (which a test can
  // exhaust): nothing changes when it is refused.
  const std::int64_t size = Size(text) + static_cast<std::int64_t>(k) * (Size(replacement) - n) + 1;
  char* built = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(size)));
  if (!built) {
    *count = 0;
    return false;
  }
  std::int64_t scan = 0, copied = 0, at = 0;
  auto put = [&](std::string_view piece) {
    std::copy(piece.begin(), piece.end(), built + at);
    at += Size(piece);
  };
  for (std::int64_t p = 0; p + n <= Size(text);) {
    if (MatchesAt(text, scan, p, find, wholeWord)) {
      put(text.substr(static_cast<std::size_t>(copied), static_cast<std::size_t>(p - copied)));
      put(replacement);
      p += n;
      copied = scan = p;
    } else {
      ++p;
    }
  }
  put(text.substr(static_cast<std::size_t>(copied)));
  built[at] = '\0';
  out->assign(built, static_cast<std::size_t>(at));
  MyRealloc(built, 0);
  return true;
}

int MatchLengthAt(std::string_view text, std::int64_t lineStart, std::int64_t pos) {
  const TextSearchState& s = TextSearch();
  if (!s.dialogOpen || s.findText.empty()) return 0;
  return MatchesAt(text, lineStart, pos, s.findText, s.wholeWord != 0) ? static_cast<int>(s.findText.size())
                                                                       : 0;
}

std::vector<FindPage> DocumentTextPages(CCTDoc& document) {
  std::vector<FindPage> pages;
  CThread* context = document.threads ? document.threads[0] : nullptr;
  if (!context) return pages;
  const int sections = context->GetSectionCount();
  // A text document's one section is always shown.
  const bool single = sections == 1;
  for (int s = 0; s < sections; ++s) {
    if (!single && !context->IsSectionInView(s)) continue;
    for (int p = 0; p < context->GetPageCount(s); ++p) {
      CircuitPage* page = document.TextPage(s, p);
      if (auto* editor = page ? dynamic_cast<TextPageEditor*>(page->textWindow) : nullptr)
        pages.push_back(FindPage{s, p, editor});
    }
  }
  return pages;
}

TextFindSession::TextFindSession(CCTDoc* document, std::vector<FindPage> pages, int current)
    : document_(document), pages_(std::move(pages)), current_(current), active_(current) {
  if (current_ < 0 || current_ >= static_cast<int>(pages_.size()))
    current_ = active_ = pages_.empty() ? -1 : 0;
}

TextPageEditor* TextFindSession::CurrentEditor() const {
  return current_ >= 0 ? pages_[static_cast<std::size_t>(current_)].editor : nullptr;
}

bool TextFindSession::CurrentReadOnly() const {
  const TextPageEditor* editor = CurrentEditor();
  return !editor || editor->ReadOnly();
}

bool TextFindSession::SearchPage(int index, std::int64_t from, std::int64_t floor, std::string_view find,
                                 bool up, std::int64_t* at) const {
  const std::string_view text = pages_[static_cast<std::size_t>(index)].editor->buffer.Text();
  const bool whole = TextSearch().wholeWord != 0;
  std::int64_t p = -1;
  if (!up) {
    p = FindInText(text, from, 0, find, false, whole);
    // A wrapped search stops short of where the first pass began.
    if (p >= 0 && floor >= 0 && p >= floor) p = -1;
  } else {
    p = FindInText(text, from < 0 ? Size(text) : from, 0, find, true, whole);
    if (p >= 0 && floor >= 0 && p < floor) p = -1;
  }
  *at = p;
  return p >= 0;
}

void TextFindSession::SelectMatch(int index, std::int64_t at, std::int64_t length) {
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    TextPageEditor* editor = pages_[static_cast<std::size_t>(i)].editor;
    if (i == index) {
      editor->buffer.SetSel(at, at + length);
      editor->view.ScrollCaretIntoView(at, false);
      editor->view.CaretFromOffset();
    } else {
      const std::int64_t collapsed = std::min<std::int64_t>(at, editor->buffer.GetTextLength());
      editor->buffer.SetSel(collapsed, collapsed);
    }
  }
  if (index != current_) {
    current_ = index;
    if (showPage) showPage(pages_[static_cast<std::size_t>(index)]);
  }
}

int TextFindSession::FindNext(std::string_view find, const std::string* replacement, bool report,
                              bool otherPages, bool up) {
  if (current_ < 0 || find.empty()) {
    if (report && !find.empty()) ReportMessage(nullptr, 0, "E", kMsgTextNotFound, std::string(find).c_str());
    return kFindNotFound;
  }
  const std::int64_t n = Size(find);
  TextPageEditor* editor = CurrentEditor();
  std::int64_t a = 0, b = 0;
  editor->buffer.GetSel(&a, &b);
  // With a replacement the selected match is found again.
  const std::int64_t c = replacement ? (up ? b : a) : (up ? a : b);
  int index = current_;
  std::int64_t at = -1;
  bool found = SearchPage(index, c, -1, find, up, &at);
  if (!found && TextSearch().allTextPages && otherPages && pages_.size() > 1) {
    const int count = static_cast<int>(pages_.size());
    for (int step = 1; step <= count && !found; ++step) {
      const int i = ((current_ + (up ? -step : step)) % count + count) % count;
      if (i == current_) {
        // Back on the starting page: the part before (after) the search position.
        found = SearchPage(i, up ? -1 : 0, c, find, up, &at);
      } else {
        found = SearchPage(i, up ? -1 : 0, -1, find, up, &at);
      }
      if (found) index = i;
    }
  } else if (!found) {
    // Wrapped within the page.
    if (!up && c > 0) found = SearchPage(index, 0, c, find, false, &at);
    if (up) found = SearchPage(index, -1, c, find, true, &at);
  }
  if (!found) {
    if (report) ReportMessage(nullptr, 0, "E", kMsgTextNotFound, std::string(find).c_str());
    return kFindNotFound;
  }
  SelectMatch(index, at, n);
  if (replacement && index == current_ && (up ? at + n == c : at == c) &&
      pages_[static_cast<std::size_t>(index)].editor == editor && !editor->ReadOnly()) {
    editor->buffer.ReplaceSel(replacement->c_str());
    changed = true;
    FindNext(find, nullptr, false, otherPages, up);
  }
  return kFindSelected;
}

int TextFindSession::CountMatches(std::string_view find) {
  const bool all = TextSearch().allTextPages != 0;
  const bool whole = TextSearch().wholeWord != 0;
  int total = 0;
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    TextPageEditor* editor = pages_[static_cast<std::size_t>(i)].editor;
    const bool inScope = all || i == active_;
    if (inScope) {
      editor->findHighlight = !find.empty();
      total += CountMatchesIn(editor->buffer.Text(), find, whole);
      if (repaint) repaint(pages_[static_cast<std::size_t>(i)]);
    } else if (editor->findHighlight) {
      editor->findHighlight = false;
      if (repaint) repaint(pages_[static_cast<std::size_t>(i)]);
    }
  }
  return total;
}

int TextFindSession::ReplaceInWindow(int index, std::string_view find, std::string_view replacement,
                                     bool* undoStarted) {
  if (find.empty() || index < 0 || index >= static_cast<int>(pages_.size())) return 0;
  const FindPage& page = pages_[static_cast<std::size_t>(index)];
  const std::string text(page.editor->buffer.Text());
  std::string built;
  int k = 0;
  if (!ReplaceMatchesIn(text, find, replacement, TextSearch().wholeWord != 0, &built, &k)) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return 0;
  }
  if (k == 0) return 0;
  changed = true;
  if (!*undoStarted && document_) {
    // One step for the whole operation: a snapshot of every page when it
    // may change several, else the page's own text.
    if (wholeDocumentUndo_)
      document_->SaveUndo(kReplaceAllUndoLabel);
    else
      document_->SaveEditorUndo(kReplaceAllUndoLabel, page.section, page.page);
    *undoStarted = true;
  }
  if (page.editor->buffer.SetTextBytes(built.data(), Size(built)) != 0) return 0;
  if (ITextEditDocument* doc = page.editor->buffer.Document()) doc->AfterEdit(&page.editor->buffer);
  if (repaint) repaint(page);
  return k;
}

int TextFindSession::ReplaceAll(std::string_view find, std::string_view replacement) {
  bool undoStarted = false;
  int total = 0;
  if (TextSearch().allTextPages) {
    int touched = 0;
    for (const FindPage& p : pages_)
      if (CountMatchesIn(p.editor->buffer.Text(), find, TextSearch().wholeWord != 0) > 0) ++touched;
    wholeDocumentUndo_ = touched > 1;
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i)
      total += ReplaceInWindow(i, find, replacement, &undoStarted);
  } else {
    wholeDocumentUndo_ = false;
    total = ReplaceInWindow(current_, find, replacement, &undoStarted);
  }
  return total;
}

std::string SelectedFindText(const TextPageEditor& editor) {
  std::int64_t a = 0, b = 0;
  editor.buffer.GetSel(&a, &b);
  if (b <= a) return {};
  return LimitFindText(
      editor.buffer.Text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

namespace {

struct LineInfo {
  std::int64_t begin, end;  // end without the line end
};

std::vector<LineInfo> Lines(std::string_view text) {
  std::vector<LineInfo> lines;
  std::int64_t begin = 0;
  for (std::int64_t i = 0; i <= Size(text); ++i) {
    if (i == Size(text) || text[static_cast<std::size_t>(i)] == '\n') {
      std::int64_t end = i;
      if (end > begin && text[static_cast<std::size_t>(end - 1)] == '\r') --end;
      lines.push_back({begin, end});
      begin = i + 1;
    }
  }
  return lines;
}

enum class LineKind { kStatement, kContinuation, kEmpty, kComment, kCommentedContinuation };

LineKind KindOf(std::string_view text, const LineInfo& line) {
  std::int64_t i = line.begin;
  while (i < line.end &&
         (text[static_cast<std::size_t>(i)] == ' ' || text[static_cast<std::size_t>(i)] == '\t'))
    ++i;
  if (i == line.end) return LineKind::kEmpty;
  const char c = text[static_cast<std::size_t>(i)];
  if (c == '*' || c == ';') return LineKind::kComment;
  if (c != '+') return LineKind::kStatement;
  ++i;
  while (i < line.end &&
         (text[static_cast<std::size_t>(i)] == ' ' || text[static_cast<std::size_t>(i)] == '\t'))
    ++i;
  if (i < line.end && (text[static_cast<std::size_t>(i)] == '*' || text[static_cast<std::size_t>(i)] == ';'))
    return LineKind::kCommentedContinuation;
  return LineKind::kContinuation;
}

bool IsDotCommand(std::string_view text, const LineInfo& line) {
  std::int64_t i = line.begin;
  while (i < line.end &&
         (text[static_cast<std::size_t>(i)] == ' ' || text[static_cast<std::size_t>(i)] == '\t'))
    ++i;
  return i + 1 < line.end && text[static_cast<std::size_t>(i)] == '.' &&
         std::isalpha(static_cast<unsigned char>(text[static_cast<std::size_t>(i + 1)]));
}

}  // namespace

bool StatementRange(std::string_view text, int line, std::int64_t* start, std::int64_t* end) {
  const std::vector<LineInfo> lines = Lines(text);
  if (line < 0 || line >= static_cast<int>(lines.size())) return false;
  auto kind = [&](int i) { return KindOf(text, lines[static_cast<std::size_t>(i)]); };
  // Upwards: a continuation or empty line belongs to the line above it;
  // comments are passed over; the walk never goes above the first line.
  int s = line, walk = line;
  for (; walk > 0; --walk) {
    const LineKind k = kind(walk);
    if (k == LineKind::kContinuation || k == LineKind::kEmpty)
      s = walk - 1;
    else if (k != LineKind::kComment && k != LineKind::kCommentedContinuation)
      break;
  }
  // A continuation below comments continues the statement above them.
  if (s > walk && kind(walk) == LineKind::kStatement) {
    const LineKind k = kind(s);
    if (k == LineKind::kComment || k == LineKind::kCommentedContinuation) s = walk;
  }
  int e = s;
  if (!IsDotCommand(text, lines[static_cast<std::size_t>(s)])) {
    for (int n = walk + 1; n < static_cast<int>(lines.size()); ++n) {
      const LineKind k = kind(n);
      if (k == LineKind::kContinuation || k == LineKind::kEmpty)
        e = n;
      else if (k != LineKind::kComment && k != LineKind::kCommentedContinuation)
        break;
    }
  }
  *start = lines[static_cast<std::size_t>(s)].begin;
  *end = lines[static_cast<std::size_t>(e)].end;
  return true;
}

bool SelectStatement(TextPageEditor& editor, int line) {
  std::int64_t start = 0, end = 0;
  if (!StatementRange(editor.GetText(), line, &start, &end)) return false;
  // The caret goes to the start: selected from the end back to it.
  editor.SetSelection(start, end);
  editor.buffer.anchor = end;
  editor.buffer.caret = start;
  editor.ScrollToLine(std::max(0, editor.buffer.LineFromChar(start) - 2));
  return true;
}

int ExchangeSearchOptions(CProfileFile& file) {
  TextSearchState& s = TextSearch();
  ProfileKeyBinding rows[3];
  const char* names[3] = {"Whole Word", "All Text Pages", "Search Up"};
  std::int32_t* targets[3] = {&s.wholeWord, &s.allTextPages, &s.searchUp};
  for (int i = 0; i < 3; ++i) {
    rows[i].name = names[i];
    rows[i].target = targets[i];
    rows[i].type = PV_TRUE_FALSE;
  }
  return file.ExchangeSection(file.mode == 2 ? nullptr : kSearchTextSection, rows, 3);
}

void ClearFindHistory() {
  GetProgramGlobals().RecentList(kRecentTextAreaSearch).Clear();
  GetProgramGlobals().RecentList(kRecentTextAreaReplace).Clear();
}

void AddToFindHistory(bool withReplace) {
  TextSearchState& s = TextSearch();
  std::string find = s.findText.substr(0, s.findText.find('\r'));
  if (!find.empty()) GetProgramGlobals().RecentList(kRecentTextAreaSearch).Add(find.c_str());
  if (withReplace && !s.replaceText.empty())
    GetProgramGlobals().RecentList(kRecentTextAreaReplace).Add(s.replaceText.c_str());
}

}  // namespace orvx
