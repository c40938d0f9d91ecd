// What keys and editing commands do to a text buffer, apart from the
// window: typing, word and paragraph moves, bracket matching, cutting to
// the end of a line and case conversion. The window translates keys and
// mouse clicks into these and repaints.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvx {

class TextBuffer;

// Codes TypeChar takes besides characters.
inline constexpr int kTypeDelete = 1;
inline constexpr int kTypeBackspace = 8;
inline constexpr int kTypeTab = 9;
inline constexpr int kTypeEnter = 13;
inline constexpr int kTypeEscape = 27;

// Editor command ids and their undo labels.
inline constexpr int kCmdGoToBrace = 17238;
inline constexpr int kCmdCutToEndOfLine = 3804;
inline constexpr int kCmdLowerCase = 211;
inline constexpr int kCmdUpperCase = 210;
inline constexpr int kCmdToggleMode = 17672;
inline constexpr int kCmdParagraphUp = 17646;    // Ctrl+Up
inline constexpr int kCmdParagraphDown = 17647;  // Ctrl+Down
inline constexpr int kCmdSelectAll = 57642;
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

// Runs one of the editor's own commands above (TOGGLEMODE types a blank);
// false for an id it does not handle. Refused edits count as handled.
bool RunEditorCommand(TextBuffer& buffer, int command);

}  // namespace orvx
