/*
 * Turns result codes into the words and sentences shown to the user, and checks paths before
 * saving. Host errno values are first translated to a fixed numbering; codes in the file-error
 * range then take their text from kRuntimeTexts, while other plain codes go to the string table
 * through LoadStringAlloc. The mark functions split a leading category mark from a text, and the
 * LoadMessageText overloads return the matching word apart from the text. Each thread has its own
 * composing flag, which decides how file errors carry their file name; stored arguments are
 * reached under g_argument_mutex.
 */
#include "core/errors/error_texts.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/errors/fp_guard.h"
#include "core/errors/message_reporter.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

namespace {

// Messages of the original run time, by its error numbers (stored codes and
// files from other systems use these numbers).
const char* const kRuntimeTexts[kRuntimeErrorCount] = {
    "No error",
    "Operation not permitted",
    "No such file or directory",
    "No such process",
    "Interrupted function call",
    "Input/output error",
    "No such device or address",
    "Arg list too long",
    "Exec format error",
    "Bad file descriptor",
    "No child processes",
    "Resource temporarily unavailable",
    "Not enough space",
    "Permission denied",
    "Bad address",
    "Block device required",
    "Resource device",
    "File exists",
    "Improper link",
    "No such device",
    "Not a directory",
    "Is a directory",
    "Invalid argument",
    "Too many open files in system",
    "Too many open files",
    "Inappropriate I/O control operation",
    "Text file busy",
    "File too large",
    "No space left on device",
    "Invalid seek",
    "Read-only file system",
    "Too many links",
    "Broken pipe",
    "Domain error",
    "Result too large",
    "Unknown error",
    "Resource deadlock avoided",
    "Unknown error",
    "Filename too long",
    "No locks available",
    "Function not implemented",
    "Directory not empty",
    "Illegal byte sequence",
};

std::string g_error_word;
std::string g_warning_word;
// Kept as string objects because ErrorWord and WarningWord return references, which must outlive
// the call.
const std::string kErrorLiteral = "Error";
const std::string kWarningLiteral = "Warning";

thread_local bool t_composing = false;
std::mutex g_argument_mutex;  // guards error arguments of the records

// Word of a marked text (language word when loaded, else the literal).
const std::string& WordFor(bool warning) { return warning ? WarningWord() : ErrorWord(); }

}  // namespace

int RuntimeErrorNumber(int host_errno) {
  // Numbers 0 to 34 agree on both sides. Beyond that they part: ENOTEMPTY is 39 on Linux and
  // becomes 41, so FileErrorCode gives 15950 + 41 = 15991.
  if (host_errno >= 0 && host_errno <= 34) return host_errno;
  switch (host_errno) {
    case EDEADLK:
      return 36;
    case ENAMETOOLONG:
      return 38;
    case ENOLCK:
      return 39;
    case ENOSYS:
      return 40;
    case ENOTEMPTY:
      return 41;
    case EILSEQ:
      return 42;
    case ELOOP:
      return 38;  // a name that cannot be resolved: reported as too long
    default:
      return 5;  // no counterpart: an input/output error
  }
}

int FileErrorCode(int host_errno) {
  if (host_errno == 0) return 0;
  // Must precede the test for negative values, which would otherwise take -1 as well.
  if (host_errno == -1) return kErrErrnoMinusOne;
  if (host_errno < 0) return kErrErrnoNegative;
  return kFileErrorBase + RuntimeErrorNumber(host_errno);
}

bool IsRuntimeErrorCode(int code) {
  // The base itself is excluded, as number 0 means no error; the range is 15951 to 15992.
  return code > kFileErrorBase && code < kFileErrorBase + kRuntimeErrorCount;
}

const char* RuntimeErrorText(int runtime_number) {
  if (runtime_number < 0 || runtime_number >= kRuntimeErrorCount) return "Unknown error";
  return kRuntimeTexts[runtime_number];
}

std::string LoadStringAlloc(int id) {
  std::string text = Services::Strings().GetString(id);
  if (text.size() > 199) text.resize(199);
  return text;
}

std::string FormatSystemMessage(int error_number) {
  if (error_number <= 0) return {};
  char buffer[256];
  // The GNU strerror_r returns the text (possibly not in buffer).
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return text ? std::string(text) : std::string();
}

std::string FormatWithOneString(std::string_view format, std::string_view arg) {
  std::string out;
  out.reserve(format.size() + arg.size());
  bool used = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // With the argument a, "100%% of %s, %s" becomes "100% of a, %s": the second %s finds used set
    // and is copied as it stands. A lone % at the end is literal too, and the inserted argument is
    // not scanned again.
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 's' && !used) {
        out.append(arg);
        used = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

const std::string& ErrorWord() { return g_error_word.empty() ? kErrorLiteral : g_error_word; }
const std::string& WarningWord() { return g_error_word.empty() ? kWarningLiteral : g_warning_word; }

void LoadErrorWords() {
  g_warning_word = LoadStringAlloc(kStrWarningWord);
  g_error_word = LoadStringAlloc(kStrErrorWord);
  // WarningWord looks only at g_error_word to decide whether words are loaded, so the warning word
  // must not be left empty once an error word is there.
  if (g_warning_word.empty()) g_warning_word = kWarningLiteral;
}

bool HasErrorMark(std::string_view text, bool hash_only, bool* warning) {
  if (text.size() < 2) return false;
  if (text[0] != '#' && (hash_only || text[0] != '%')) return false;
  if (text[1] != 'E' && text[1] != 'W') return false;
  if (warning) *warning = text[1] == 'W';
  return true;
}

bool StripErrorMark(std::string& text, std::string* word) {
  bool warning = false;
  if (!HasErrorMark(text, false, &warning)) return false;
  text.erase(0, 2);
  if (word) *word = WordFor(warning);
  return true;
}

void StripErrorMark(char* text, const char** word) {
  if (!text) return;
  bool warning = false;
  if (!HasErrorMark(text, false, &warning)) return;
  // memmove because source and target overlap; the extra byte carries the terminator along. The
  // word handed out points into a global string, so it holds only until LoadErrorWords assigns new
  // words.
  std::memmove(text, text + 2, std::strlen(text + 2) + 1);
  if (word) *word = WordFor(warning).c_str();
}

void StripErrorMarkStr(std::string& text) {
  if (HasErrorMark(text, true)) text.erase(0, 2);
}

// With the literal words, "#Wlow" becomes "Warning: low" and "low" becomes "Error: low". An empty
// text would turn into "Error: ", which PrefixErrorWordStr avoids by skipping it.
void PrefixErrorWord(std::string& text, bool only_marked) {
  std::string word;
  bool marked = StripErrorMark(text, &word);
  if (!marked) {
    if (only_marked) return;
    word = ErrorWord();
  }
  text = word + ": " + text;
}

// Saving the earlier value lets these objects nest: the end of an inner one leaves the flag set
// for the outer one.
ScopedMessageComposing::ScopedMessageComposing() : previous_(t_composing) { t_composing = true; }
ScopedMessageComposing::~ScopedMessageComposing() { t_composing = previous_; }
bool IsComposingMessage() { return t_composing; }

namespace {

// The text of code, limited to limit characters; returns the word of a file
// error (null otherwise).
const std::string* MessageTextOf(std::string& out, std::size_t limit, int& code, bool* literal) {
  const std::string* word = nullptr;
  if (literal) *literal = false;
  out.clear();
  if (code == kErrMessageReady || code == kErrStoredMessage) {
    // Stored texts are data, never a format.
    if (literal) *literal = true;
    ErrorContext* context = GetCurrentContext();
    // The message of the current context comes first and is only copied. The thread's record is
    // used for kErrStoredMessage, or when the context has no text.
    if (code == kErrMessageReady && context && !context->ErrorText.empty()) {
      out = context->ErrorText;
    } else if (MathErrorRecord* record = GetThreadMathRecord()) {
      std::lock_guard<std::mutex> lock(g_argument_mutex);
      // Reading consumes the record: the argument is moved out and its code handed to the caller,
      // so a second call finds an empty text and code 0.
      out = std::move(record->argument);
      record->argument.clear();
      code = record->storedCode;
      record->storedCode = 0;
    }
  } else if (IsRuntimeErrorCode(code)) {
    out = RuntimeErrorText(code - kFileErrorBase);
    word = &ErrorWord();
    // The placeholder is left for the reporter to fill. Outside composing, the stored argument is
    // added instead, for three codes only.
    if (IsComposingMessage()) {
      out += " '%s'";
    } else if (code == kErrNoSuchFile || code == kErrAccessDenied || code == kErrTooManyOpenFiles) {
      if (MathErrorRecord* record = GetThreadMathRecord()) {
        std::lock_guard<std::mutex> lock(g_argument_mutex);
        // The 3 counts the blank and two quotes. A name that does not fit whole is left out: with
        // "Permission denied" (17) and a name of 5, the limit must be at least 25.
        if (!record->argument.empty() && out.size() + record->argument.size() + 3 <= limit)
          out += " '" + record->argument + "'";
      }
    }
  } else if (code != kErrAlreadyReported) {
    out = LoadStringAlloc(code);
  }
  if (out.size() > limit) out.resize(limit);
  return word;
}

const char* FinishMessageText(std::string& text, const std::string* word) {
  bool warning = false;
  // A mark in the text wins over the file-error word passed in.
  if (HasErrorMark(text, false, &warning)) {
    text.erase(0, 2);
    return WordFor(warning).c_str();
  }
  return word ? word->c_str() : nullptr;
}

}  // namespace

const char* LoadMessageText(std::string& out, int& code, bool* literal) {
  const std::string* word = MessageTextOf(out, std::string::npos, code, literal);
  return FinishMessageText(out, word);
}

const char* LoadMessageText(char* buffer, std::size_t size, int& code, bool* literal) {
  if (!buffer || size == 0) return nullptr;
  std::string text;
  // One byte is kept for the terminator. FinishMessageText can only shorten the text, so the copy
  // below fits the buffer.
  const std::string* word = MessageTextOf(text, size - 1, code, literal);
  const char* result = FinishMessageText(text, word);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return result;
}

void ErrorCodeText(std::string& out, int code, std::string_view path, bool with_word) {
  if (code == kErrAlreadyReported) {
    out.clear();
    return;
  }
  if (IsRuntimeErrorCode(code)) {
    // Code 15952 with path a.txt gives number 2 and "No such file or directory 'a.txt'".
    out = std::string(RuntimeErrorText(code - kFileErrorBase)) + " '" + std::string(path) + "'";
  } else {
    if (code != 0) out = LoadStringAlloc(code);
    if (out.size() >= 2 && out[0] == '%' && (out[1] == 'E' || out[1] == 'W')) out[0] = '#';
  }
  if (with_word) PrefixErrorWord(out, false);
}

std::string NormalizeCaption(std::string_view caption) {
  if (str_equal_nocase(caption, "OV11 " + ErrorWord())) return ErrorWord();
  if (str_equal_nocase(caption, "OV11 " + WarningWord())) return WarningWord();
  return std::string(caption);
}

std::string SetErrorArgument(std::string_view text) {
  MathErrorRecord* record = GetThreadMathRecord();
  // Without a record nothing is stored, and the caller just gets its text back.
  if (!record) return std::string(text);
  std::lock_guard<std::mutex> lock(g_argument_mutex);
  record->argument.assign(text);
  // Cleared together with the new text, so that an older code is not read back with it.
  record->storedCode = 0;
  return record->argument;
}

int CheckWritablePath(const void* owner, std::string_view path) {
  if (path.empty() || GetFileTitle(path).empty()) {
    ReportErrorCode(owner, kStrNoFileName, {});
    return 1;
  }
  std::string folder = GetFolder(path);
  // Tests only that the folder exists; write access is left to IsFileWritable. A bare file name
  // has no folder and skips this step. errno is read right after the failed call, before another
  // one can change it.
  if (!folder.empty() && ::access(folder.c_str(), F_OK) != 0) {
    ReportErrorCode(owner, FileErrorCode(errno), path);
    return 1;
  }
  if (!IsFileWritable(std::string(path).c_str())) {
    ReportErrorCode(owner, kErrAccessDenied, path);
    return 1;
  }
  return 0;
}

}  // namespace orvx
