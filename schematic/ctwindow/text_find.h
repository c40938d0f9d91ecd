// Searching the text pages of a circuit or text window: the process-wide
// search texts, options and histories with their settings sections, the
// match rule (case-insensitive, optionally whole words), the count, Find
// Next with its wrap over the page and over the other pages, Replace (the
// selected match, undoable) and Replace All (one undo step), and the
// highlight test the editor's painting asks. Headless: the find dialogs
// and the view commands on screen sit in the window layer over this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class CCTDoc;
class CProfileFile;
class TextPageEditor;

inline constexpr int kFindTextLimit = 255;
inline constexpr int kMsgTextNotFound = 15049;
// What FindNext returns.
inline constexpr int kFindSelected = 6, kFindNotFound = 2;
// Commands of a view that shows a text page.
// The two dialogs and the keys of their screen positions.
inline constexpr int kFindDialogTemplate = 17214, kReplaceDialogTemplate = 17218;
inline constexpr const char kFindDialogPositionKey[] = "TextSearch";
inline constexpr const char kReplaceDialogPositionKey[] = "TextSearchAndReplace";
inline constexpr const char kReplaceAllUndoLabel[] = "Replace All";
inline constexpr const char kSearchTextSection[] = "Search Text";

// The search state of the process, shared by both dialogs and the commands.
struct TextSearchState {
  std::string findText;     // at most kFindTextLimit characters
  std::string replaceText;  // at most kFindTextLimit characters
  std::int32_t wholeWord = 0;
  std::int32_t allTextPages = 0;
  std::int32_t searchUp = 0;
  // A find dialog is open: the editors highlight the matches of the pages
  // whose highlight flag is set.
  bool dialogOpen = false;
};
TextSearchState& TextSearch();

// A text cut to kFindTextLimit characters.
std::string LimitFindText(std::string_view text);

// Whether find matches text at pos (case-insensitive ASCII), with
// wholeWord between word boundaries; scanStart counts as a word start.
bool MatchesAt(std::string_view text, std::int64_t scanStart, std::int64_t pos, std::string_view find,
               bool wholeWord);
// Downwards: the first match from start to the end. Upwards: the match
// nearest before start whose end lies at or before it, not before
// textStart. -1 when none.
std::int64_t FindInText(std::string_view text, std::int64_t start, std::int64_t textStart,
                        std::string_view find, bool up, bool wholeWord);
// Matches counted from the start (never overlapping).
int CountMatchesIn(std::string_view text, std::string_view find, bool wholeWord);
// "No Matches Found", "1 Match", "%d Matches".
std::string FormatMatchCount(int count);
// "%d occurrences changed."
std::string FormatReplaceCount(int count);
// Every match replaced; count receives the number. False (out untouched)
// when the new text cannot be allocated.
bool ReplaceMatchesIn(std::string_view text, std::string_view find, std::string_view replacement,
                      bool wholeWord, std::string* out, int* count);
// The highlight length at pos of a line for the editor's painting: 0 when
// no find dialog is open, the find text is empty or it does not match there
// (the line start counts as a word start), else the find text's length.
int MatchLengthAt(std::string_view text, std::int64_t lineStart, std::int64_t pos);

// One text page a search visits.
struct FindPage {
  int section = 0;
  int page = 0;
  TextPageEditor* editor = nullptr;
};

// The Text and Info pages of a document that have editors: of every shown
// section, in section and page order.
std::vector<FindPage> DocumentTextPages(CCTDoc& document);

// One search over a document's pages (what a find dialog works on).
class TextFindSession {
 public:
  // pages in visiting order; current is the index of the page the active
  // view shows (its window is the first current text window).
  TextFindSession(CCTDoc* document, std::vector<FindPage> pages, int current);

  // Selects the next match (6) or reports 15049 when asked (2). With a
  // replacement, a selection that is the match is replaced first (one undo
  // step) and the next match is selected without a report.
  int FindNext(std::string_view find, const std::string* replacement, bool report, bool otherPages, bool up);
  // Matches of the scope (every page with All Text Pages on, else the
  // active page); sets the scope's highlight flags when find is not empty
  // and clears them everywhere else.
  int CountMatches(std::string_view find);
  // Replace All over the scope; the count shown as "%d occurrences changed.".
  int ReplaceAll(std::string_view find, std::string_view replacement);
  // Replaces every match of one page: before the first page of the
  // operation changes, the document records the undo step. The number of
  // replacements; 0 (reported 15002) when memory runs out, text unchanged.
  int ReplaceInWindow(int index, std::string_view find, std::string_view replacement, bool* undoStarted);

  const std::vector<FindPage>& Pages() const { return pages_; }
  int Current() const { return current_; }
  TextPageEditor* CurrentEditor() const;
  bool CurrentReadOnly() const;
  // Any text was replaced.
  bool changed = false;
  // A page other than the current one became current (the view shows it
  // and its window takes the focus); the window layer sets it.
  std::function<void(const FindPage&)> showPage;
  // A page's window repaints (highlighting changed); optional.
  std::function<void(const FindPage&)> repaint;

 private:
  bool SearchPage(int index, std::int64_t from, std::int64_t floor, std::string_view find, bool up,
                  std::int64_t* at) const;
  void SelectMatch(int index, std::int64_t at, std::int64_t length);
  CCTDoc* document_;
  std::vector<FindPage> pages_;
  int current_;
  int active_;
  // The undo step of an operation spans every page it changes.
  bool wholeDocumentUndo_ = false;
};

// The text's selection when it holds something (else empty): what the find
// commands take as the find text.
std::string SelectedFindText(const TextPageEditor& editor);

// The statement around a line of a SPICE text (lines from 0): continuation
// lines ("+") and empty lines belong to the statement above, comment lines
// ("*", ";") are passed over; a dot command takes no continuations below.
// From the start of the first line to the end of the last (no line end).
bool StatementRange(std::string_view text, int line, std::int64_t* start, std::int64_t* end);
// Selects the statement around a line of the editor's text, the caret at
// its start and that line scrolled into view; false when there is no such
// line.
bool SelectStatement(TextPageEditor& editor, int line);

// Settings: "Search Text" (Whole Word, All Text Pages, Search Up as True or
// False); the histories are the text-area lists of last used texts.
int ExchangeSearchOptions(CProfileFile& file);
// Factory defaults: both histories emptied.
void ClearFindHistory();
// Puts the find text (cut at its first carriage return) and, with
// withReplace, the replace text at the front of their histories.
void AddToFindHistory(bool withReplace);

}  // namespace orvx
