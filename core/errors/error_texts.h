// Texts of result codes and the category marks of messages.
//
// A text that begins with "#E"/"#W" (the program's own texts) or "%E"/"%W"
// (texts of the string table) is an error or a warning; the two mark
// characters are never shown. Codes 15951-15992 are file errors whose text is
// the run-time error message of number code - 15950, in the numbering of the
// original run time (1 "Operation not permitted" ... 42 "Illegal byte
// sequence"); host errno values are mapped to that numbering so that stored
// codes mean the same everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/errors/result_codes.h"

namespace orvx {

// --- run-time error numbering
inline constexpr int kRuntimeErrorCount = 43;  // numbers 0 to 42
// The run time's number of a host errno value (Linux numbers differ from 35 up).
int RuntimeErrorNumber(int host_errno);
// 15950 + the run-time number of a host errno; 0 for 0, 15023 for -1, 15022
// for other negative values.
int FileErrorCode(int host_errno);
bool IsRuntimeErrorCode(int code);  // 15950 < code < 15950 + 43
const char* RuntimeErrorText(int runtime_number);

// --- string table
// The text of a string id: the registered string table, else the built-in
// English texts of the error services; "" when neither has it.
std::string LoadStringAlloc(int id);
// The system's message for a system error number ("" when it has none).
std::string FormatSystemMessage(int error_number);
// Fills a text with one argument without treating it as a printf format:
// the first "%s" becomes arg, "%%" becomes "%", everything else is literal.
std::string FormatWithOneString(std::string_view format, std::string_view arg);

// --- category words
const std::string& ErrorWord();    // "Error" until LoadErrorWords found string 27
const std::string& WarningWord();  // "Warning" until string 28
void LoadErrorWords();

// True when text begins with a mark ("#" or "%", then E or W; with
// hash_only only "#"). warning receives whether it is "W".
bool HasErrorMark(std::string_view text, bool hash_only = false, bool* warning = nullptr);

// Removes a leading mark ("#"/"%" + E/W) in place; word receives the
// category word (or stays untouched when there is no mark). True when removed.
bool StripErrorMark(std::string& text, std::string* word = nullptr);
void StripErrorMark(char* text, const char** word);
// Removes a leading "#E"/"#W" only.
void StripErrorMarkStr(std::string& text);

// "word: text". A marked text gets its own word and loses the mark; an
// unmarked one gets the error word, or is left alone with only_marked.
void PrefixErrorWord(std::string& text, bool only_marked);
inline void PrefixErrorWordStr(std::string& text, bool only_marked) {
  if (!text.empty()) PrefixErrorWord(text, only_marked);
}

// Text of code into the buffer (always terminated), mark removed. code may be
// replaced (15060/15061 by the stored code of the thread's record). Returns
// the category word, or null when the text has no mark and is no file error.
// literal receives true when the text is stored text (a run's message or an
// error argument), which must be shown as it is and never used as a format.
const char* LoadMessageText(char* buffer, std::size_t size, int& code, bool* literal = nullptr);
const char* LoadMessageText(std::string& out, int& code, bool* literal = nullptr);

// While a message is being composed (by the message reporter), file-error
// texts end with " '%s'" so that the reporter's argument supplies the name.
class ScopedMessageComposing {
 public:
  ScopedMessageComposing();
  ~ScopedMessageComposing();
  ScopedMessageComposing(const ScopedMessageComposing&) = delete;
  ScopedMessageComposing& operator=(const ScopedMessageComposing&) = delete;

 private:
  bool previous_;
};
bool IsComposingMessage();

// out = text of code; for a file error "%s '%s'" with the message and path;
// a leading "%E"/"%W" of a string becomes "#E"/"#W". Code 0 converts out as
// it stands. with_word puts the category word in front.
void ErrorCodeText(std::string& out, int code, std::string_view path, bool with_word);

// The error or warning word when caption is "OV11 <word>" (ignoring case),
// else the caption.
std::string NormalizeCaption(std::string_view caption);

// Stores a copy of text as the calling thread's error argument and clears
// its stored code; returns the stored copy.
std::string SetErrorArgument(std::string_view text);

// 0 when path can be used for saving; otherwise reports (message 264 for a
// missing name, the file error of the folder, or 15963) and returns 1.
int CheckWritablePath(const void* owner, std::string_view path);

}  // namespace orvx
