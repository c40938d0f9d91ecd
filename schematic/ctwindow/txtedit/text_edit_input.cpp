/*
 * Turns keys, clicks and editor commands into caret moves and edits of a TextBuffer. The functions
 * taking a string_view only compute byte offsets and change nothing; those taking a buffer check
 * that it may be edited, call them and then apply the result. Lines are expected to end in CR LF,
 * and caret moves treat the pair as one step. A selection lies between anchor and caret, so after
 * an edit the anchor is brought back to the caret. A view from Text() describes the buffer before
 * an edit and must not be used after it.
 */
#include "schematic/ctwindow/txtedit/text_edit_input.h"

#include <algorithm>
#include <string>

#include "core/commands/command_ids.h"
#include "core/report/report_message.h"
#include "core/services/clipboard_text.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {

namespace {

std::int64_t Size(std::string_view text) { return static_cast<std::int64_t>(text.size()); }
// The unsigned result keeps bytes from 128 up from turning negative in comparisons. The index is
// not checked, so callers test the range first.
unsigned char At(std::string_view text, std::int64_t i) {
  return static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
}
bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// In "ab\r\ncd", offset 5 gives 4, and an offset already at a line start is returned unchanged.
std::int64_t LineStartOf(std::string_view text, std::int64_t offset) {
  while (offset > 0 && At(text, offset - 1) != '\n') --offset;
  return offset;
}

// Whether the line starting at the offset is empty.
bool EmptyLineAt(std::string_view text, std::int64_t start) {
  // A last line with no characters has no CR and does not count as empty, so the searches below do
  // not stop there.
  return start < Size(text) && At(text, start) == '\r';
}

// The offset in the line starting at lineStart where the display column
// reaches wantedColumn, or the line's end.
std::int64_t OffsetAtColumn(std::string_view text, std::int64_t lineStart, std::int64_t wantedColumn,
                            std::int64_t tabWidth) {
  std::int64_t i = lineStart, column = 0;
  while (i < Size(text) && !IsLineEnd(At(text, i))) {
    const std::int64_t next = ColumnAfter(text[static_cast<std::size_t>(i)], column, tabWidth);
    // A character ending past the wanted column is not entered: if a tab reaches from column 0 to
    // 8, wanted column 3 stops before the tab.
    if (next > wantedColumn) break;
    column = next;
    ++i;
  }
  return i;
}

// [start, end) to the clipboard (an empty text when empty), then removed
// as one recorded operation.
void CutRange(TextBuffer& buffer, std::int64_t start, std::int64_t end) {
  const std::string_view text = buffer.Text();
  // The text is copied because the deletion below changes the storage that the view points into.
  const std::string cut(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  CopyTextToClipboard(cut.c_str(), cut.size());
  if (end <= start) return;
  buffer.SetSel(start, end);
  buffer.DeleteSelection();
  buffer.anchor = buffer.caret;
  buffer.HideSelection();
  buffer.editedSinceRegen = 1;
}

bool IsEditable(const TextBuffer& buffer) { return !buffer.IsReadOnly(); }

// The anchor counts only while there is a selection, since without one it need not follow the
// caret.
bool ProtectedAtCaret(TextBuffer& buffer) {
  if (buffer.IsProtectedLine(buffer.LineFromChar(buffer.caret))) return true;
  return buffer.HasSelection() && buffer.IsProtectedLine(buffer.LineFromChar(buffer.anchor));
}

}  // namespace

// The marks included keep SPICE names and numbers whole: "2.5e-3" is one word, while the
// parentheses in "V(out)" split it.
bool IsWordChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c == '$' || c == '%' || c == '*' || c == '+' || c == '-' || c == '/' || c == '_' || c == '.';
}

bool IsBlankChar(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// Moves past the rest of the current word, then to the next word, the next mark after a blank, or
// the line's CR. In "ab (cd", successive calls from 0 give 3, 4 and 6.
std::int64_t WordRight(std::string_view text, std::int64_t caret) {
  const std::int64_t n = Size(text);
  const std::int64_t start = std::clamp<std::int64_t>(caret, 0, n);
  std::int64_t i = start;
  while (i < n && IsWordChar(At(text, i))) ++i;
  // The stops count only once the caret has moved: a caret on a CR or on a
  // mark after a blank would otherwise never get past it.
  while (i < n) {
    const unsigned char c = At(text, i);
    if (i > start && (c == '\r' || IsWordChar(c))) break;
    if (i > start && !IsBlankChar(c) && IsBlankChar(At(text, i - 1))) break;
    ++i;
  }
  return i;
}

// Never leaves the caret's line: at a line start it returns the caret itself. CaretLeft steps back
// one position first, which is how Ctrl+Left reaches the line above.
std::int64_t WordLeft(std::string_view text, std::int64_t caret) {
  std::int64_t i = std::clamp<std::int64_t>(caret, 0, Size(text));
  const std::int64_t lineStart = LineStartOf(text, i);
  while (i > lineStart && IsBlankChar(At(text, i - 1))) --i;
  // Marks to the right of a word are crossed together with it, but a mark to its left ends the
  // move. In "foo(bar", offset 7 gives 4, and 4 gives 0.
  bool passedWord = false;
  while (i > lineStart) {
    const unsigned char before = At(text, i - 1);
    if (IsBlankChar(before)) break;
    if (passedWord && !IsWordChar(before)) break;
    passedWord = passedWord || IsWordChar(before);
    --i;
  }
  return i;
}

std::int64_t CaretLeft(std::string_view text, std::int64_t caret, bool ctrl) {
  std::int64_t i = std::clamp<std::int64_t>(caret, 0, Size(text));
  if (i == 0) return 0;
  // From offset 4 in "ab\r\ncd" this goes to 2, before the CR, so the caret does not stop inside
  // the pair.
  i -= i >= 2 && At(text, i - 1) == '\n' && At(text, i - 2) == '\r' ? 2 : 1;
  return ctrl ? WordLeft(text, i) : i;
}

std::int64_t CaretRight(std::string_view text, std::int64_t caret, bool ctrl) {
  const std::int64_t n = Size(text);
  std::int64_t i = std::clamp<std::int64_t>(caret, 0, n);
  // No first step is needed here as in CaretLeft, because WordRight itself moves at least one
  // position unless it is at the end.
  if (ctrl) return WordRight(text, i);
  if (i >= n) return n;
  return i + (At(text, i) == '\r' && i + 1 < n && At(text, i + 1) == '\n' ? 2 : 1);
}

// The search begins on the line above, so a caret already on an empty line moves on to an earlier
// one. Without any, the result is the start of the text.
std::int64_t PreviousEmptyLine(std::string_view text, std::int64_t caret) {
  std::int64_t start = LineStartOf(text, std::clamp<std::int64_t>(caret, 0, Size(text)));
  while (start > 0) {
    // start - 1 is the LF that ends the line above, so scanning back from it finds that line's
    // start.
    start = LineStartOf(text, start - 1);
    if (EmptyLineAt(text, start)) return start;
  }
  return 0;
}

std::int64_t NextEmptyLine(std::string_view text, std::int64_t caret) {
  const std::int64_t n = Size(text);
  std::int64_t i = std::clamp<std::int64_t>(caret, 0, n);
  while (i < n) {
    while (i < n && At(text, i) != '\n') ++i;
    if (i >= n) break;
    ++i;  // start of the next line
    if (EmptyLineAt(text, i)) return i;
  }
  return n;
}

// Only brackets of the starting kind are counted: in "([)]", offset 0 matches offset 2. The scan
// direction follows from whether the character opens or closes, and -1 means no bracket at the
// offset or no partner.
std::int64_t MatchingBrace(std::string_view text, std::int64_t offset) {
  if (offset < 0 || offset >= Size(text)) return -1;
  static constexpr std::string_view kOpen = "([{", kClose = ")]}";
  const char c = text[static_cast<std::size_t>(offset)];
  std::size_t kind = kOpen.find(c);
  const bool forward = kind != std::string_view::npos;
  if (!forward) kind = kClose.find(c);
  if (kind == std::string_view::npos) return -1;
  const char open = kOpen[kind], close = kClose[kind];
  int depth = 0;
  const std::int64_t step = forward ? 1 : -1;
  // The starting bracket is counted first and brings depth to 1, so zero is reached only at its
  // partner. From offset 5 in "(a(b))" the depth runs 1, 2, 1, 0 and ends at offset 0.
  for (std::int64_t i = offset; i >= 0 && i < Size(text); i += step) {
    const char x = text[static_cast<std::size_t>(i)];
    if (x == open) depth += forward ? 1 : -1;
    if (x == close) depth += forward ? -1 : 1;
    if (depth == 0) return i;
  }
  return -1;
}

// Order matters here: a read-only buffer refuses everything, Escape is ignored without a beep,
// unknown codes beep, and a protected line swallows the key before the selection is touched.
TypeResult TypeChar(TextBuffer& buffer, int code) {
  if (!IsEditable(buffer)) return TypeResult::kRefused;
  if (code == kTypeEscape) return TypeResult::kNone;
  const bool typeable = (code >= 32 && code <= 255) || code == kTypeTab || code == kTypeEnter ||
                        code == kTypeBackspace || code == kTypeDelete;
  if (!typeable) {
    BeepForMessage(1, 0);
    return TypeResult::kBeep;
  }
  if (ProtectedAtCaret(buffer)) return TypeResult::kNone;
  bool edited = false;
  std::int64_t selStart = 0, selEnd = 0;
  buffer.GetSel(&selStart, &selEnd);
  // A selection is replaced by what is typed, so it goes first. For Backspace and Delete that is
  // the whole job; going on would remove one more character.
  if (buffer.HasSelection() && selStart != selEnd) {
    edited = buffer.DeleteSelection() != 0;
    buffer.anchor = buffer.caret;
    buffer.HideSelection();
    if (code == kTypeBackspace || code == kTypeDelete)
      return edited ? TypeResult::kEdited : TypeResult::kNone;
  }
  switch (code) {
    case kTypeDelete: {
      if (buffer.DeleteForward() == 0) return edited ? TypeResult::kEdited : TypeResult::kNone;
      buffer.BlankLoneLineEnds(buffer.LineFromChar(buffer.caret));
      break;
    }
    case kTypeEnter:
      // The line break goes in as two characters, CR first, since the line functions here look for
      // both. The LF is not tried if the CR was refused.
      if (buffer.InsertChar('\r') != 0 || buffer.InsertChar('\n', true) != 0) return TypeResult::kNone;
      break;
    case kTypeBackspace: {
      if (buffer.caret <= 0) return edited ? TypeResult::kEdited : TypeResult::kNone;
      const std::string_view text = buffer.Text();
      std::int64_t back = 1;
      // At a line start the line break goes as a whole, joining the lines.
      if (buffer.caret >= 2 && text[static_cast<std::size_t>(buffer.caret - 1)] == '\n' &&
          text[static_cast<std::size_t>(buffer.caret - 2)] == '\r')
        back = 2;
      // Backspace is a step back followed by a forward delete: in "ab\r\ncd" the caret goes from 4
      // to 2 and the deletion starts at the CR.
      buffer.caret -= back;
      if (buffer.DeleteForward() == 0) return TypeResult::kNone;
      break;
    }
    default:
      if (buffer.InsertChar(static_cast<char>(code)) != 0) return TypeResult::kNone;
      break;
  }
  buffer.anchor = buffer.caret;
  buffer.editedSinceRegen = 1;
  return TypeResult::kEdited;
}

bool GoToBrace(TextBuffer& buffer) {
  std::int64_t start = 0, end = 0;
  buffer.GetSel(&start, &end);
  // With a real selection the command does nothing, since the jump would discard it.
  if (buffer.HasSelection() && start != end) return false;
  const std::int64_t match = MatchingBrace(buffer.Text(), buffer.caret);
  if (match < 0) return false;
  buffer.SetSel(match, match);
  return true;
}

bool CutToEndOfLine(TextBuffer& buffer) {
  if (!IsEditable(buffer)) return false;
  const std::string_view text = buffer.Text();
  // The scan stops before the CR, so the line break stays. At a line end the range is empty: the
  // clipboard gets an empty text and nothing is deleted.
  std::int64_t end = std::clamp<std::int64_t>(buffer.caret, 0, Size(text));
  while (end < Size(text) && !IsLineEnd(At(text, end))) ++end;
  CutRange(buffer, buffer.caret, end);
  return true;
}

bool ConvertSelectionCase(TextBuffer& buffer, bool upper) {
  if (!IsEditable(buffer)) return false;
  ITextEditDocument* document = buffer.Document();
  if (document) {
    int section = -1, page = -1;
    document->GetPagePosition(&buffer, &section, &page);
    // The undo state must be saved before the loop overwrites the bytes, as this change makes no
    // text record of its own. An editor without a known page skips the saving.
    if (section >= 0 && page >= 0)
      document->SaveEditorUndo(upper ? kUndoUpperCase : kUndoLowerCase, section, page);
  }
  std::int64_t start = 0, end = 0;
  buffer.GetSel(&start, &end);
  if (!buffer.HasSelection() || start >= end) return true;
  char* bytes = buffer.GetBuffer();
  // Letters are overwritten in place, so the length, the line starts and the selection stay valid.
  // Bytes outside A-Z and a-z are left alone.
  for (std::int64_t i = start; i < end; ++i) {
    char& c = bytes[i];
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The change bypasses the recorded edits: the document still learns of it.
  if (document) document->AfterEdit(&buffer);
  return true;
}

void MoveCaretTo(TextBuffer& buffer, std::int64_t offset, bool extend) {
  if (!extend) {
    buffer.MoveCaret(offset);
    return;
  }
  // The anchor is planted only when a selection begins; later moves keep it. Extending from caret
  // 5 to 9 and then to 3 leaves the anchor at 5, so the caret may lie before it.
  if (!buffer.HasSelection()) buffer.anchor = buffer.caret;
  buffer.caret = std::clamp<std::int64_t>(offset, 0, buffer.GetTextLength());
  buffer.selFlags |= 1u;
}

void ClickCaret(TextBuffer& buffer, std::int64_t offset, bool shift, bool probeMode) {
  MoveCaretTo(buffer, offset, shift && !probeMode);
}

// The result tells whether the command belongs to the editor, not whether it changed anything: a
// refused edit still returns true.
bool RunEditorCommand(TextBuffer& buffer, int command) {
  switch (command) {
    case kCmdGoToBrace:
      GoToBrace(buffer);
      return true;
    case kCmdCutToEndOfLine:
      CutToEndOfLine(buffer);
      return true;
    case kCmdLowerCase:
    case kCmdUpperCase:
      ConvertSelectionCase(buffer, command == kCmdUpperCase);
      return true;
    case kCmdToggleMode:
      // In a text editor this command types a blank, with the same checks and selection
      // replacement as a key press.
      TypeChar(buffer, ' ');
      return true;
    case kCmdParagraphUp:
      MoveCaretTo(buffer, PreviousEmptyLine(buffer.Text(), buffer.caret), false);
      return true;
    case kCmdPanDown:
      MoveCaretTo(buffer, NextEmptyLine(buffer.Text(), buffer.caret), false);
      return true;
    case kCmdSelectAll:
      if (IsEditable(buffer)) buffer.SetSel(0, -1);
      return true;
    default:
      return false;
  }
}

// The wanted column comes from the caller, so a run of moves can keep column 40 across a line of
// 10 characters. -1 means that the caret has nowhere to go.
std::int64_t LineMoveTarget(TextBuffer& buffer, bool down, std::int64_t wantedColumn) {
  const std::string_view text = buffer.Text();
  const std::int32_t line = buffer.LineFromChar(buffer.caret);
  std::int32_t target = line + (down ? 1 : -1);
  if (!down && line == 0) return -1;
  if (down && buffer.caret >= Size(text)) return -1;
  // On the last line, with the caret before the end of the text, the target is the same line at
  // the wanted column.
  if (down && target >= buffer.GetLineCount()) target = line;
  return OffsetAtColumn(text, buffer.LineIndex(target), wantedColumn, buffer.tabWidth);
}

void PageCaret(TextBuffer& buffer, bool down, std::int32_t rows, bool extend, std::int32_t* topLine) {
  // At least one row keeps a tiny window from making the page move stand still.
  rows = std::max(1, rows);
  const std::int32_t lines = buffer.GetLineCount();
  const std::int32_t line = buffer.LineFromChar(buffer.caret);
  const std::int64_t lineStart = buffer.LineIndex(line);
  // The column is measured as displayed, with tabs expanded, so the caret stays visually in place
  // although the byte offset within the line may differ.
  const std::int64_t column = buffer.DisplayColumn(lineStart, buffer.caret);
  const std::int32_t target = std::clamp(line + (down ? rows : -rows), 0, std::max(0, lines - 1));
  if (topLine) *topLine = std::clamp(*topLine + (down ? rows : -rows), 0, std::max(0, lines - rows));
  MoveCaretTo(buffer, OffsetAtColumn(buffer.Text(), buffer.LineIndex(target), column, buffer.tabWidth),
              extend);
}

bool CutSelectionOrLine(TextBuffer& buffer) {
  if (!IsEditable(buffer) || ProtectedAtCaret(buffer)) return false;
  std::int64_t start = 0, end = 0;
  buffer.GetSel(&start, &end);
  // Without a selection the whole line is taken: caret 1 in "ab\r\ncd" cuts offsets 0 to 4,
  // leaving "cd".
  if (!buffer.HasSelection() || start == end) {
    const std::string_view text = buffer.Text();
    start = LineStartOf(text, std::clamp<std::int64_t>(buffer.caret, 0, Size(text)));
    end = start;
    while (end < Size(text) && At(text, end) != '\n') ++end;
    if (end < Size(text)) ++end;  // the line's CR LF goes with it
  }
  CutRange(buffer, start, end);
  return true;
}

void CopySelection(const TextBuffer& buffer) {
  std::int64_t start = 0, end = 0;
  buffer.GetSel(&start, &end);
  // Without a selection an empty text is copied; unlike cutting, copying does not fall back to the
  // line.
  if (!buffer.HasSelection()) start = end = buffer.caret;
  const std::string_view text = buffer.Text();
  start = std::clamp<std::int64_t>(start, 0, Size(text));
  // Using start as the lower bound keeps the length from going negative.
  end = std::clamp<std::int64_t>(end, start, Size(text));
  const std::string copy(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  CopyTextToClipboard(copy.c_str(), copy.size());
}

bool PasteFromClipboard(TextBuffer& buffer) {
  if (!IsEditable(buffer)) return false;
  std::string text;
  GetClipboardText(&text);
  if (text.empty()) return false;
  // PasteText gets a C string, so the text ends at the first zero byte; its result 0 means
  // success.
  return buffer.PasteText(text.c_str()) == 0;
}

// An offset just behind a word still finds it: in "ab cd", offset 2 gives 0 to 2. With no word
// character on either side, start equals end.
void WordRunAround(std::string_view text, std::int64_t offset, std::int64_t* start, std::int64_t* end) {
  std::int64_t a = std::clamp<std::int64_t>(offset, 0, Size(text));
  std::int64_t b = a;
  while (a > 0 && IsWordChar(At(text, a - 1))) --a;
  while (b < Size(text) && IsWordChar(At(text, b))) ++b;
  *start = a;
  *end = b;
}

// The axes are judged separately, so a pointer beyond a corner scrolls both ways. A coordinate
// equal to the width or height is already outside.
ScrollStep AutoScrollStep(int x, int y, int width, int height) {
  ScrollStep step;
  if (y < 0)
    step.lines = -1;
  else if (y >= height)
    step.lines = 1;
  if (x < 0)
    step.columns = -1;
  else if (x >= width)
    step.columns = 1;
  return step;
}

}  // namespace orvx
