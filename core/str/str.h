// The string library over plain NUL-terminated byte strings: allocated strings
// kept through a holder (a char* passed by address), bounded copies into
// fixed buffers that are always terminated and never overrun, in-place edits,
// case-insensitive searches, the wildcard match, the natural-order comparison
// of names, and numbers with thousands separators.
//
// A holder is null, the shared empty string (empty, not owned) or an owned
// heap block. Functions that store into a holder free the block it held; the
// shared empty string is never freed or written. Allocation failures give null
// (callers turn it into kErrOutOfMemory); a function that grows a held string
// and fails leaves its holder null.
//
// Formats are the C library's printf formats (64-bit integers with PRId64 /
// PRIu64, sizes with %zu).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/mem/mem.h"

namespace orvx {

// ---- Allocated strings -------------------------------------------------

// Copies source into the holder (an empty source gives the shared empty
// string). Returns what the holder holds; null after a failed copy. A null
// source leaves the holder null, as str_pcpy_rc does.
char* str_pcpy(char** holder, const char* source);
// As str_pcpy; a null source frees the held string and leaves the holder null.
// Returns 0, or kErrOutOfMemory when the copy failed.
int str_pcpy_rc(char** holder, const char* source);

// A holder that keeps texts of up to 7 characters in its own buffer and
// longer ones as owned heap copies. It points into itself, so it is not
// copied; its destructor frees a heap copy.
struct ShortStringHolder {
  char* text = nullptr;
  char inlineText[8] = {};

  ShortStringHolder() = default;
  ShortStringHolder(const ShortStringHolder&) = delete;
  ShortStringHolder& operator=(const ShortStringHolder&) = delete;
  ~ShortStringHolder();
};
// Stores source (null: nothing) in the short-string holder; returns its text.
char* str_pcpy8(ShortStringHolder* holder, const char* source);

// Makes room for n more characters. Returns the string, or null (the held
// string freed and the holder null).
char* str_prealloc(char** holder, std::uint64_t n);
// Append a text / one character. Return the string.
char* str_cat(char** holder, const char* text);
char* str_catc(char** holder, char c);
// Inserts text at position (a position beyond the end counts as the end);
// returns a pointer to the inserted text.
char* str_insert(char** holder, std::uint64_t position, const char* text);
// Formats into the holder / appends the formatted text. Return the string.
char* str_format(char** holder, const char* format, ...) __attribute__((format(printf, 2, 3)));
char* str_append_format(char** holder, const char* format, ...) __attribute__((format(printf, 2, 3)));

// New owned copies: whole text, at most n characters (negative n: empty),
// and one made with new[] for callers that release with delete[].
char* str_dup(const char* text);
char* str_dupn(const char* text, std::int64_t n);
char* str_new_copy(const char* text);

// Frees the held string (never the shared empty string). str_free leaves the
// holder null, str_clear leaves it on the shared empty string and returns it.
void str_free(char** holder);
char* str_clear(char** holder);

// Replace every occurrence of c / of a whole word (case-insensitive) / of a
// search text (case-insensitive, whole words only with the flag). The scan
// resumes after each inserted replacement. Return whether anything changed.
// A text starting with "^" is left alone when c is "^".
bool str_replace_char_str(char** holder, char c, const char* replacement);
bool str_replace_word(char** holder, const char* word, const char* replacement);
bool str_replace_matches(char** holder, const char* search, const char* replacement, bool wholeWord);

// ---- Fixed buffers (size in bytes; results terminated within it) --------

// At most size - 1 characters of the source.
char* str_ncpy(char* buffer, std::size_t size, const char* source);
// At most n characters (n negative: the whole source), at most size - 1.
char* str_ncpy_len(char* buffer, std::size_t size, const char* source, std::int64_t n);
// min(size, n) characters with the C library's strncpy rule: no terminator is
// added, a shorter source is followed by zero bytes.
char* str_strncpy(char* buffer, std::size_t size, const char* source, std::size_t n);
// As str_ncpy, upper-cased; the second keeps the case between double quotes.
char* str_ncpy_upper(char* buffer, std::size_t size, const char* source);
char* str_ncpy_upper_unquoted(char* buffer, std::size_t size, const char* source);
// An upper-cased copy (ASCII letters).
std::string str_upper_copy(std::string_view text);
// Appends as much of the text as fits.
char* str_ncat(char* buffer, std::size_t size, const char* text);
// Appends c when there is room; null buffer gives null.
char* str_addc(char* buffer, std::size_t size, char c);
// Copies up to (not including) the first stop character / the first blank.
char* str_copy_until(char* buffer, std::size_t size, const char* source, char stop);
char* str_copy_word(char* buffer, std::size_t size, const char* source);
// size - 1 copies of c.
char* str_fill(char* buffer, std::size_t size, char c);
// Pads the text with spaces to n characters, or cuts it to n (n at most
// size - 1).
char* str_pad_spaces(char* buffer, std::size_t size, std::size_t n);
// Formats; returns the length written, or size when the text was cut.
int str_snprintf(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int str_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// Formats after the buffer's text. Returns 0 when it is already full, else the
// length added, or the remaining size when cut.
int str_ncat_format(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Decimal with "," between groups of three digits ("-1,234,567").
char* FormatThousandsU64(char* buffer, std::size_t size, std::uint64_t value);
char* FormatThousandsUInt(char* buffer, std::size_t size, std::uint32_t value);
char* FormatThousandsInt(char* buffer, std::size_t size, std::int32_t value);
char* FormatThousandsI64(char* buffer, std::size_t size, std::int64_t value);

// ---- In-place edits of a writable text (the shared empty string is left
// as it is) -------------------------------------------------------------

// Remove leading and/or trailing spaces (space only).
char* str_trim(char* text);
char* str_trim_left(char* text);
char* str_trim_right(char* text);
// The text without its leading and trailing blanks (tab, line ends, space).
std::string_view str_trim_blanks(std::string_view text);
// How many times c occurs in the text (line feeds of a whole deck are
// counted this way: memchr strides over the stretches between them).
std::size_t str_count_char(std::string_view text, char c);
// Every run of spaces becomes one space.
char* str_collapse_spaces(char* text);
char* str_remove_char(char* text, char c);
bool str_subst_char(char* text, char from, char to);
char* str_replace_char(char* text, char from, char to);
// Removes a leading double quote and then a trailing one.
char* str_unquote(char* text);
bool str_strip_trailing_char(char* text, char c);
// 1 when the last character was c and has been removed, else 0.
int str_drop_last_char(char* text, char c);
// Cuts the text at the first c; returns the text after it, or null.
char* str_split_at(char* text, char c);
void swap_double(double* a, double* b);

// ---- Counting, searching and comparing ---------------------------------

int str_count_char(const char* text, char c);
// 1 + the number of line feeds.
int str_count_lines(const char* text);
// First case-insensitive occurrence, or null. An empty search text is never
// found by str_stristr; str_find_nocase finds it at the start of a non-empty
// text.
const char* str_stristr(const char* text, const char* search);
const char* str_find_nocase(const char* text, const char* search);
const char* str_chr_nocase(const char* text, char c);
// Equality and a prefix test with ASCII letters matched regardless of case.
bool str_equal_nocase(std::string_view a, std::string_view b);
bool str_starts_nocase(std::string_view text, std::string_view prefix);
// Replaces every occurrence of what (case ignored) by with, scanning on after
// each replacement (a replacement is never searched again).
void str_replace_all_nocase(std::string& text, std::string_view what, std::string_view with);
inline char* str_stristr(char* text, const char* search) {
  return const_cast<char*>(str_stristr(static_cast<const char*>(text), search));
}
inline char* str_find_nocase(char* text, const char* search) {
  return const_cast<char*>(str_find_nocase(static_cast<const char*>(text), search));
}
inline char* str_chr_nocase(char* text, char c) {
  return const_cast<char*>(str_chr_nocase(static_cast<const char*>(text), c));
}
// 0 when the text matches the pattern ("*" ends the pattern, "?" any one
// character, case ignored; a prefix pattern matches), 1 when not.
int WildcardCompare(const char* pattern, const char* text);
// With wildcard: 1 when the pattern matches; without: 1 when it occurs.
int str_match(const char* text, const char* pattern, int wildcard);
// Orders names with numbers by value ("R2" before "R10"); empty texts last.
int CompareNatural(const char* a, const char* b);

// ---- Strings of the framework's string type ----------------------------

// Removes a leading double quote and then a trailing one.
void CStringUnquote(std::string& text);
// Every line end becomes CR LF. Returns whether anything changed; a text
// that already has CR LF line ends only is left as it is, without allocating.
bool NormalizeLineEnds(std::string& text);
// The same over raw bytes: lone CR and lone LF become CR LF. Writes into out
// (room for 2 x size bytes) and returns the new length; with out null only
// the length is returned.
std::int64_t ToCrLf(const char* text, std::int64_t size, char* out);
// Backslash -> two backslashes, CR LF -> backslash "n": one line of text.
void EscapeText(std::string& text);
// The reverse, in place on a plain text (it never grows).
char* UnescapeText(char* text);

}  // namespace orvx
