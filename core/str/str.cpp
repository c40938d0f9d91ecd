// Allocated strings kept through holders.
#include "core/str/str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/text/char_class.h"
#include "core/text/scan.h"

namespace orvx {
namespace {

constexpr const char* kSourceName = "str";

// Texts formatted up to this many bytes (NUL included) stay on the stack.
constexpr std::size_t kStackFormatSize = 1000;

bool IsOwned(const char* s) { return s && !IsEmptyString(s); }

std::size_t HeldLength(char* const* holder) { return *holder ? std::strlen(*holder) : 0; }

// True when p points into the held string (or at its terminator), so a
// reallocation of the holder would leave p dangling.
bool PointsInto(const char* held, const char* p) {
  if (!IsOwned(held) || !p) return false;
  return p >= held && p <= held + std::strlen(held);
}

// Replaces length characters at position by replacement (replacementLength
// characters); grows the held string when needed. False when the growth
// failed (the holder is then null).
bool Splice(char** holder, std::size_t position, std::size_t length, const char* replacement,
            std::size_t replacementLength) {
  std::size_t textLength = std::strlen(*holder);
  if (replacementLength > length && !str_prealloc(holder, replacementLength - length)) return false;
  char* s = *holder;
  std::memmove(s + position + replacementLength, s + position + length, textLength - position - length + 1);
  std::memcpy(s + position, replacement, replacementLength);
  return true;
}

// The scan of the replacement functions: positions run while they are inside
// the current text, a match is replaced and the scan goes on after the
// replacement, so a replacement is never searched again.
template <class MatchAt>
bool ReplaceAll(char** holder, std::size_t searchLength, const char* replacement, MatchAt matchAt) {
  if (!replacement) replacement = "";
  // The replacement may be part of the held text, which the splices move.
  char* ownCopy = nullptr;
  if (PointsInto(*holder, replacement)) {
    ownCopy = str_dup(replacement);
    if (!ownCopy) return false;
    replacement = ownCopy;
  }
  const std::size_t replacementLength = std::strlen(replacement);
  bool replaced = false;
  std::size_t textLength = std::strlen(*holder);
  for (std::size_t position = 0; position < textLength;) {
    if (!matchAt(*holder, position)) {
      ++position;
      continue;
    }
    if (!Splice(holder, position, searchLength, replacement, replacementLength)) break;
    replaced = true;
    position += replacementLength;
    textLength = textLength - searchLength + replacementLength;
  }
  std::free(ownCopy);
  return replaced;
}

// Formats into stackText when the text fits (NUL included), else into a new
// MyMalloc block; null when that block cannot be had.
__attribute__((format(printf, 2, 0))) char* FormatText(char (&stackText)[kStackFormatSize],
                                                       const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  char* text = stackText;
  if (length < 0) {
    stackText[0] = '\0';
  } else {
    const std::size_t size = static_cast<std::size_t>(length) + 1;
    if (size > kStackFormatSize) text = static_cast<char*>(MyMalloc(size));
    if (text) std::vsnprintf(text, text == stackText ? kStackFormatSize : size, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace

char* str_dup(const char* text) {
  if (!text) return nullptr;
  const std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(MyMalloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

char* str_dupn(const char* text, std::int64_t n) {
  const std::size_t length = (n <= 0 || !text) ? 0 : strnlen(text, static_cast<std::size_t>(n));
  char* copy = static_cast<char*>(MyMalloc(length + 1));
  if (!copy) {
    OutOfMemoryReport(" ", kSourceName, __LINE__);
    return nullptr;
  }
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* str_new_copy(const char* text) {
  if (!text) return nullptr;
  const std::size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

void str_free(char** holder) {
  if (!holder) return;
  if (IsOwned(*holder)) std::free(*holder);
  *holder = nullptr;
}

char* str_clear(char** holder) {
  str_free(holder);
  *holder = EmptyString();
  return *holder;
}

char* str_pcpy(char** holder, const char* source) {
  if (!source) {
    str_free(holder);
    return nullptr;
  }
  if (*source == '\0') {
    str_free(holder);
    *holder = EmptyString();
    return *holder;
  }
  // Copy before freeing: the source may be the held string itself.
  char* copy = str_dup(source);
  str_free(holder);
  if (!copy) {
    OutOfMemoryReport("str_pcpy", kSourceName, __LINE__);
    return nullptr;
  }
  *holder = copy;
  return copy;
}

int str_pcpy_rc(char** holder, const char* source) {
  if (!source) {
    str_free(holder);
    return 0;
  }
  return str_pcpy(holder, source) ? 0 : kErrOutOfMemory;
}

ShortStringHolder::~ShortStringHolder() { str_pcpy8(this, nullptr); }

char* str_pcpy8(ShortStringHolder* holder, const char* source) {
  const bool onHeap = holder->text && holder->text != holder->inlineText;
  if (!source) {
    if (onHeap) str_free(&holder->text);
    holder->text = nullptr;
    holder->inlineText[0] = '\0';
    return nullptr;
  }
  const std::size_t length = strnlen(source, sizeof holder->inlineText);
  if (length < sizeof holder->inlineText) {
    char copy[sizeof holder->inlineText];  // the source may be the held text
    std::memcpy(copy, source, length + 1);
    if (onHeap) str_free(&holder->text);
    std::memcpy(holder->inlineText, copy, length + 1);
    holder->text = holder->inlineText;
    return holder->text;
  }
  if (!onHeap) holder->text = nullptr;
  holder->inlineText[0] = '\0';
  return str_pcpy(&holder->text, source);
}

char* str_prealloc(char** holder, std::uint64_t n) {
  if (!IsOwned(*holder)) {
    *holder = nullptr;
    return static_cast<char*>(alloc1(holder, n + 1, 1));
  }
  char* grown = static_cast<char*>(MyRealloc(*holder, std::strlen(*holder) + n + 1));
  if (!grown) {
    OutOfMemoryReport("str_prealloc", kSourceName, __LINE__);
    str_free(holder);
    return nullptr;
  }
  *holder = grown;
  return grown;
}

char* str_cat(char** holder, const char* text) {
  if (!text) return *holder;
  // Appending the held text (or a part of it) to itself.
  const bool own = PointsInto(*holder, text);
  const std::size_t offset = own ? static_cast<std::size_t>(text - *holder) : 0;
  const std::size_t length = std::strlen(text);
  const std::size_t oldLength = HeldLength(holder);
  if (!str_prealloc(holder, length)) return nullptr;
  if (own) text = *holder + offset;
  std::memcpy(*holder + oldLength, text, length);
  (*holder)[oldLength + length] = '\0';
  return *holder;
}

char* str_catc(char** holder, char c) {
  const std::size_t oldLength = HeldLength(holder);
  if (!str_prealloc(holder, 1)) return nullptr;
  (*holder)[oldLength] = c;
  (*holder)[oldLength + 1] = '\0';
  return *holder;
}

char* str_insert(char** holder, std::uint64_t position, const char* text) {
  if (!text) text = "";
  char* ownCopy = nullptr;
  if (PointsInto(*holder, text)) {
    ownCopy = str_dup(text);
    if (!ownCopy) return nullptr;
    text = ownCopy;
  }
  const std::size_t oldLength = HeldLength(holder);
  // A position beyond the end would move bytes from outside the string.
  if (position > oldLength) position = oldLength;
  const std::size_t length = std::strlen(text);
  char* result = nullptr;
  if (str_prealloc(holder, length)) {
    char* s = *holder;
    std::memmove(s + position + length, s + position, oldLength - position + 1);
    std::memcpy(s + position, text, length);
    result = s + position;
  }
  std::free(ownCopy);
  return result;
}

char* str_format(char** holder, const char* format, ...) {
  char stackText[kStackFormatSize];
  va_list args;
  va_start(args, format);
  char* text = FormatText(stackText, format, args);
  va_end(args);
  if (text == stackText) return str_pcpy(holder, text);
  // Formatted before the held string is freed: the values may point into it.
  str_free(holder);
  *holder = text;
  return text;
}

char* str_append_format(char** holder, const char* format, ...) {
  char stackText[kStackFormatSize];
  va_list args;
  va_start(args, format);
  char* text = FormatText(stackText, format, args);
  va_end(args);
  if (!text) return *holder;
  char* result = str_cat(holder, text);
  if (text != stackText) std::free(text);
  return result;
}

bool str_replace_char_str(char** holder, char c, const char* replacement) {
  if (!holder || !IsOwned(*holder) || c == '\0') return false;
  if (c == '^' && (*holder)[0] == '^') return false;
  return ReplaceAll(holder, 1, replacement, [c](const char* s, std::size_t i) { return s[i] == c; });
}

bool str_replace_word(char** holder, const char* word, const char* replacement) {
  if (!holder || !IsOwned(*holder) || !word || !*word || !**holder) return false;
  const std::size_t length = std::strlen(word);
  return ReplaceAll(holder, length, replacement, [word, length](const char* s, std::size_t i) {
    for (std::size_t k = 0; k < length; ++k)
      if (s[i + k] == '\0' || ToUpperChar(s[i + k]) != ToUpperChar(word[k])) return false;
    return (i == 0 || IsWordBoundary(s[i - 1], s[i])) && IsWordBoundary(s[i + length - 1], s[i + length]);
  });
}

bool str_replace_matches(char** holder, const char* search, const char* replacement, bool wholeWord) {
  if (!holder || !IsOwned(*holder) || !search || !*search || !**holder) return false;
  const std::size_t length = std::strlen(search);
  return ReplaceAll(holder, length, replacement, [search, length, wholeWord](const char* s, std::size_t i) {
    return TextMatchAt(s, s + i, search, static_cast<int>(length), wholeWord ? 1 : 0) != 0;
  });
}

}  // namespace orvx
