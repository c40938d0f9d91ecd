// Scanning functions over byte texts, built on the character-class table:
// skipping by class, number and brace tests, bracket matching and balance
// checks, removal of redundant brackets, wrapping of expression values in
// braces, the in-place field splitter, and the word-boundary match used by
// text searches.
#pragma once

#include <string>

#include <cstdint>

namespace orvx {

class CThread;  // simulation context; only passed through to the field scanner

// First character whose class has no bit of the mask. The mask never holds a
// class that NUL carries, so the end of the text ends the skip.
const char* str_skip_class(const char* text, std::uint32_t mask);
inline char* str_skip_class(char* text, std::uint32_t mask) {
  return const_cast<char*>(str_skip_class(static_cast<const char*>(text), mask));
}
// 1 when every character has a bit of the mask (also for an empty text).
int str_all_class(const char* text, std::uint32_t mask);

// Advance the held pointer over blanks (and, for the second, commas).
void str_skip_blanks(const char** text);
void str_skip_blanks(char** text);
void str_skip_blanks_commas(const char** text);
void str_skip_blanks_commas(char** text);

// Delete every blank in place / remove leading and trailing blanks in place.
char* str_remove_ws(char* text);
char* str_trim_ws(char* text);

// Index where the run of digits ending the text begins (the length when the
// text does not end in a digit).
int str_trailing_digits(const char* text);
// 1 when the text is not empty and holds decimal digits only.
int str_is_digits(const char* text);

// 1 when the text is a number with an optional engineering suffix
// (4.7K, -1e-3, 10MEG, 2.2uF), blanks around it allowed.
int IsPlainNumber(const char* text);
// 1 when the text, apart from blanks around it, is one braced group (an
// opening brace that is never closed also counts).
int IsBracedExpression(const char* text);

// At "(" or a single quote: past the end of the group (nesting counted) or
// quoted text; the end of the text when unclosed.
const char* str_skip_group(const char* text);
// At "{" or a single quote: past the end of the braced group or quoted text;
// with the comment flag, blanks and comments are skipped after every
// character. The _lead form also skips them right after an opening quote.
const char* str_skip_braced(const char* text, int commentFlag);
const char* str_skip_braced_lead(const char* text, int commentFlag);
// The close character matching the first open character (nesting counted),
// or the end of the text.
const char* str_find_closing(const char* text, char open, char close);
inline char* str_find_closing(char* text, char open, char close) {
  return const_cast<char*>(str_find_closing(static_cast<const char*>(text), open, close));
}

// Replaces redundant bracket pairs by spaces: a doubled pair "((x))" loses
// its outer pair (unless noDouble), a pair around the whole text loses both
// brackets (unless noWhole). Returns 1 when anything changed.
int str_strip_outer_brackets(char* text, char open, char close, int noWhole, int noDouble);

// Checks the nesting of "(" ")" and "{" "}". Both outs start as NUL; extra
// gets the closing bracket that has no opener, missing the closing bracket
// that is needed. Returns 0, or 15002 when the work buffer cannot be had.
int CheckBracketBalance(const char* text, char* missing, char* extra);

// Removes the braces around a value that is one braced group, unless the
// group is a single field (section: the scope passed to GetNextField).
void StripValueBraces(CThread* context, int section, char* value);
// Puts braces around a value that is an expression (not a plain number and
// not braced already); with firstField only its first field is wrapped and the
// rest follows after one blank. Bounded by bufferSize. Returns 1 when the text
// changed (also when it was only trimmed).
int WrapValueInBraces(CThread* context, char* value, int bufferSize, int firstField);
// A number field as the user typed it: trimmed, and with the expression
// flag a leading expression that is neither a plain number nor a plain
// name braced, the rest after one blank. 1 when the text changed.
int NormalizeNumberText(CThread* context, std::string& text, int expressionFlag);

// Cursor over a writable text that cuts it into fields in place.
struct FieldSplitter {
  char* cursor = nullptr;        // next unread character; null: nothing to split
  char* end = nullptr;           // where the last field was cut; null until a field is returned
  std::int32_t commentFlag = 0;  // skip blanks and comments (when the mask holds CC_SPACE)
  char savedChar = '\0';         // byte the last cut replaced by NUL

  FieldSplitter() = default;
  explicit FieldSplitter(char* text, int comments = 0) : cursor(text), end(text), commentFlag(comments) {}

  // Next field, terminated in place, or null when none is left. The mask
  // chooses the separator classes; parenMode makes "(" that opens a
  // comma-separated group a separator. To undo the last cut write savedChar
  // back at end.
  char* Next(std::uint32_t mask, int parenMode);
};

// 1 when the two characters belong to different kinds: "=", white space,
// word characters (identifier class or "."), everything else (NUL included).
int IsWordBoundary(char a, char b);
// 1 when the length characters at pos equal search case-insensitively and,
// with wholeWord, the match stands between word boundaries (or at textStart).
int TextMatchAt(const char* textStart, const char* pos, const char* search, int length, int wholeWord);

}  // namespace orvx
