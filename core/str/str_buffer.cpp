// Bounded copies and formatting into fixed buffers, and numbers with
// thousands separators.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

// Copies at most maxLength characters of source and terminates.
char* CopyBounded(char* buffer, std::size_t size, const char* source, std::size_t maxLength) {
  if (!buffer || size == 0) return buffer;
  // One byte stays reserved for the terminator, so callers can pass size itself to mean "no other
  // limit". With size 8 and maxLength 20, at most 7 characters are copied. The zero test above
  // keeps size - 1 from wrapping round.
  if (maxLength > size - 1) maxLength = size - 1;
  // strnlen looks at no more than maxLength characters, so source needs no terminator within that
  // length. A null source gives an empty buffer.
  const std::size_t length = source ? strnlen(source, maxLength) : 0;
  // memmove allows source and buffer to overlap, which memcpy would not.
  if (length) std::memmove(buffer, source, length);
  buffer[length] = '\0';
  return buffer;
}

// Inserts "," after a digit when the number of digits still to come is a
// positive multiple of three; a leading minus sign is copied as it is.
char* GroupThousands(char* buffer, std::size_t size, const char* digits) {
  if (!buffer || size == 0) return buffer;
  // This count includes a minus sign until the loop takes it off. "-1234567" starts at 8, the sign
  // leaves 7, "1" leaves 6 and gets a comma, "4" leaves 3 and gets one: "-1,234,567".
  std::size_t remaining = std::strlen(digits);
  std::size_t out = 0;
  for (const char* p = digits; *p && out + 1 < size; ++p) {
    buffer[out++] = *p;
    if (*p == '-') {
      --remaining;
      continue;
    }
    --remaining;
    // Zero is a multiple of three too, so the test for remaining > 0 is what stops a comma after
    // the last digit.
    if (remaining > 0 && remaining % 3 == 0 && out + 1 < size) buffer[out++] = ',';
  }
  buffer[out] = '\0';
  return buffer;
}

template <class Integer>
char* FormatThousands(char* buffer, std::size_t size, const char* format, Integer value) {
  // A 64-bit number takes at most 20 characters with its sign, so it fits. The format must match
  // Integer exactly, which is why each caller passes the PRI macro of its own type.
  char digits[32];
  std::snprintf(digits, sizeof digits, format, value);
  return GroupThousands(buffer, size, digits);
}

}  // namespace

char* str_ncpy(char* buffer, std::size_t size, const char* source) {
  return CopyBounded(buffer, size, source, size);
}

// A negative n means that only size limits the copy.
char* str_ncpy_len(char* buffer, std::size_t size, const char* source, std::int64_t n) {
  return CopyBounded(buffer, size, source, n < 0 ? size : static_cast<std::size_t>(n));
}

char* str_strncpy(char* buffer, std::size_t size, const char* source, std::size_t n) {
  if (!buffer) return buffer;
  // strncpy fills the space left up to the limit with zeros, and it adds a terminator only when
  // source is shorter than that limit.
  std::strncpy(buffer, source ? source : "", n < size ? n : size);
  return buffer;
}

char* str_ncpy_upper(char* buffer, std::size_t size, const char* source) {
  CopyBounded(buffer, size, source, size);
  if (buffer && size)
    for (char* p = buffer; *p; ++p) *p = ToUpperChar(*p);
  return buffer;
}

std::string str_upper_copy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperChar(c);
  return out;
}

char* str_ncpy_upper_unquoted(char* buffer, std::size_t size, const char* source) {
  CopyBounded(buffer, size, source, size);
  if (!buffer || !size) return buffer;
  bool quoted = false;
  // Quote marks stay in the text and switch the conversion off and on: say "Hi" now becomes SAY
  // "Hi" NOW. After a quote that is not closed, the rest keeps its case.
  for (char* p = buffer; *p; ++p) {
    if (*p == '"')
      quoted = !quoted;
    else if (!quoted)
      *p = ToUpperChar(*p);
  }
  return buffer;
}

char* str_ncat(char* buffer, std::size_t size, const char* text) {
  if (!buffer || size == 0 || !text) return buffer;
  const std::size_t length = strnlen(buffer, size);
  // A buffer that is full, or has no terminator within size, is left as it is.
  if (length + 1 >= size) return buffer;
  CopyBounded(buffer + length, size - length, text, size);
  return buffer;
}

char* str_addc(char* buffer, std::size_t size, char c) {
  if (!buffer) return nullptr;
  const std::size_t length = strnlen(buffer, size);
  if (length + 1 < size) {
    buffer[length] = c;
    buffer[length + 1] = '\0';
  }
  return buffer;
}

char* str_copy_until(char* buffer, std::size_t size, const char* source, char stop) {
  if (!buffer || size == 0) return buffer;
  // The scan ends at size - 1 characters, so a long source is not read further than can be stored.
  std::size_t length = 0;
  if (source)
    while (length + 1 < size && source[length] && source[length] != stop) ++length;
  CopyBounded(buffer, size, source, length);
  return buffer;
}

char* str_copy_word(char* buffer, std::size_t size, const char* source) {
  return str_copy_until(buffer, size, source, ' ');
}

char* str_fill(char* buffer, std::size_t size, char c) {
  if (!buffer || size == 0) return buffer;
  std::memset(buffer, c, size - 1);
  buffer[size - 1] = '\0';
  return buffer;
}

char* str_pad_spaces(char* buffer, std::size_t size, std::size_t n) {
  if (!buffer || size == 0) return buffer;
  // n is the final length, not the number of spaces added: "ab" with n = 5 gets three spaces, and
  // a text longer than n is cut to n.
  if (n > size - 1) n = size - 1;
  const std::size_t length = strnlen(buffer, n);
  std::memset(buffer + length, ' ', n - length);
  buffer[n] = '\0';
  return buffer;
}

int str_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
  if (!buffer || size == 0) return 0;
  const int length = std::vsnprintf(buffer, size, format, args);
  buffer[size - 1] = '\0';
  if (length < 0) {
    buffer[0] = '\0';
    return -1;
  }
  // A cut result reports size, one more than the characters stored: 12 characters into 8 bytes
  // store 7 and return 8. Callers can therefore detect a cut by comparing with size.
  return static_cast<std::size_t>(length) >= size ? static_cast<int>(size) : length;
}

int str_snprintf(char* buffer, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = str_vsnprintf(buffer, size, format, args);
  va_end(args);
  return result;
}

int str_ncat_format(char* buffer, std::size_t size, const char* format, ...) {
  if (!buffer || size == 0) return 0;
  const std::size_t length = strnlen(buffer, size);
  if (length + 1 >= size) return 0;
  va_list args;
  va_start(args, format);
  // The result counts only the appended part, and a cut is reported as size - length, the room
  // that was left.
  const int result = str_vsnprintf(buffer + length, size - length, format, args);
  va_end(args);
  return result;
}

char* FormatThousandsU64(char* buffer, std::size_t size, std::uint64_t value) {
  return FormatThousands(buffer, size, "%" PRIu64, value);
}
char* FormatThousandsUInt(char* buffer, std::size_t size, std::uint32_t value) {
  return FormatThousands(buffer, size, "%" PRIu32, value);
}
char* FormatThousandsInt(char* buffer, std::size_t size, std::int32_t value) {
  return FormatThousands(buffer, size, "%" PRId32, value);
}
char* FormatThousandsI64(char* buffer, std::size_t size, std::int64_t value) {
  return FormatThousands(buffer, size, "%" PRId64, value);
}

}  // namespace orvx
