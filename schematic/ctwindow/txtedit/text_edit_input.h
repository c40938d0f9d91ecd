// What keys and editing commands do to a text buffer, apart from the
// window: typing, word and paragraph moves, bracket matching, cutting to
// the end of a line and case conversion. The window translates keys and
// mouse clicks into these and repaints.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/commands/command_ids.h"
#include "core/profile/edit_command_ids.h"

namespace orvx {

class TextBuffer;

// Codes TypeChar takes besides characters.
inline constexpr int kTypeDelete = 1;
inline constexpr int kTypeBackspace = 8;
inline constexpr int kTypeTab = 9;
inline constexpr int kTypeEnter = 13;
inline constexpr int kTypeEscape = 27;

// Editor command ids and their undo labels.
inline constexpr const char* kUndoLowerCase = "Lower case";
inline constexpr const char* kUndoUpperCase = "Upper case";

// Word characters: letters, digits and $ % * + - / _ . ; blanks: tab, LF,
// VT, FF, CR and space.
bool IsWordChar(unsigned char c);
bool IsBlankChar(unsigned char c);

// Caret targets in CR LF text.
std::int64_t WordRight(std::string_view text, std::int64_t caret);
std::int64_t WordLeft(std::string_view text, std::int64_t caret);
// Left and Right: one character (a line end as a whole), nothing at the
// text's ends; with Ctrl one character left and then a word left, or a
// word right.
std::int64_t CaretLeft(std::string_view text, std::int64_t caret, bool ctrl);
std::int64_t CaretRight(std::string_view text, std::int64_t caret, bool ctrl);
// The start of the nearest empty line above (else 0) / below (else the end).
std::int64_t PreviousEmptyLine(std::string_view text, std::int64_t caret);
std::int64_t NextEmptyLine(std::string_view text, std::int64_t caret);
// The bracket matching the one at the offset, counting that kind only;
// -1 when the offset holds no bracket or it has no match.
std::int64_t MatchingBrace(std::string_view text, std::int64_t offset);

// The result of a keystroke.
enum class TypeResult { kNone, kEdited, kRefused, kBeep };

// Types a character or one of the codes above at the caret (a selection is
// replaced, or removed by Backspace and Delete). A read-only editor refuses
// silently; a code outside 32..255 other than those beeps.
TypeResult TypeChar(TextBuffer& buffer, int code);

// GOTOBRACE: without a selection, the caret to the matching bracket.
bool GoToBrace(TextBuffer& buffer);

// CUTTOENDOFLINE: the characters from the caret to its line's CR (or the
// text end) go to the clipboard, an empty text at a line end, and are
// removed. False when the editor is read-only.
bool CutToEndOfLine(TextBuffer& buffer);

// LOWERCASE / UPPERCASE on the selection: only A-Z and a-z change. False
// when the editor is read-only.
bool ConvertSelectionCase(TextBuffer& buffer, bool upper);

// The caret to an offset: with extend (Shift) the selection runs from the
// anchor (the caret's old place when there was none), else it goes.
void MoveCaretTo(TextBuffer& buffer, std::int64_t offset, bool extend);

// A click at an offset: Shift extends the selection from the caret, except
// in probe mode, where every click only moves the caret.
void ClickCaret(TextBuffer& buffer, std::int64_t offset, bool shift, bool probeMode);

// Up and Down keeping the wanted display column: the offset in the line
// above or below where the column is reached (or that line's CR). -1 when
// nothing moves: up from the first line, down at the text end; down from
// the last line stays on it at the wanted column.
std::int64_t LineMoveTarget(TextBuffer& buffer, bool down, std::int64_t wantedColumn);

// Page Up / Page Down over a window of `rows` lines: the caret goes the
// same number of lines, keeping its display column, and (without extend)
// the selection goes. The new first visible line is returned in *topLine.
void PageCaret(TextBuffer& buffer, bool down, std::int32_t rows, bool extend, std::int32_t* topLine);

// CUT: a selection goes to the clipboard and is deleted; without one the
// caret's whole line with its CR LF (the last line: up to the text end).
// False when the editor is read-only or the line is protected.
bool CutSelectionOrLine(TextBuffer& buffer);
// COPY: the selection to the clipboard, an empty text without one.
void CopySelection(const TextBuffer& buffer);
// PASTE: the clipboard's text at the caret, its line ends made CR LF.
bool PasteFromClipboard(TextBuffer& buffer);

// Double-click: the run [start, end) of word characters around the offset,
// within its line (empty when the offset touches none).
void WordRunAround(std::string_view text, std::int64_t offset, std::int64_t* start, std::int64_t* end);

// Auto-scroll while dragging: every tick of the timer feeds the pointer
// position; a pointer above or below the window scrolls one line, left or
// right of it one column.
inline constexpr int kAutoScrollTimerId = 5680;
inline constexpr int kAutoScrollIntervalMs = 500;
struct ScrollStep {
  int lines = 0;    // -1 up, 1 down
  int columns = 0;  // -1 left, 1 right
  bool operator==(const ScrollStep&) const = default;
};
ScrollStep AutoScrollStep(int x, int y, int width, int height);

// Runs one of the editor's own commands above (TOGGLEMODE types a blank);
// false for an id it does not handle. Refused edits count as handled.
bool RunEditorCommand(TextBuffer& buffer, int command);

}  // namespace orvx
