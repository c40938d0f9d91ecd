#include "core/numbers/engineering_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text/char_class.h"

namespace orvx {

const EngSuffix kEngSuffixes[kEngSuffixCount] = {
    {1e-15, "f", "f"}, {1e-12, "p", "p"}, {1e-9, "n", "n"},  {1e-6, "u", "u"}, {1e-3, "m", "m"},
    {1.0, " ", " "},   {1e3, "K", "K"},   {1e6, "MEG", "M"}, {1e9, "G", "G"},  {1e12, "T", "T"},
};

namespace {

constexpr int kDefaultEngPrecision = 12;
constexpr int kDefaultEPrecision = 6;
// Exponents beyond this are refused by the parser: they are never a real
// circuit value and would overflow to infinity after scaling.
constexpr int kMaxTextExponent = 300;

bool IsDigit(char c) { return HasClass(c, CC_DIGIT); }

// Position of the first exponent letter (e or E), npos when none.
std::size_t ExponentLetter(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == 'e' || s[i] == 'E') return i;
  return std::string::npos;
}
// Letters for the unit skip: A-Z, a-z and '_'.
bool IsLetter(char c) { return HasClass(c, CC_IDENT_START); }
char Upper(char c) { return ToUpperChar(c); }

// The printf conversions used here (%.*e %.*E %.*f %.*g %.*G, the last
// character of format) of a finite number go through std::to_chars: it gives
// the same text (both round the exact binary value to the nearest, ties to
// even) at a fraction of the cost, and the numeric output writes tens of
// thousands of numbers. Other values and over-long texts go through snprintf.
std::string Printf(const char* format, int precision, double d) {
  if (std::isfinite(d)) {
    const char conversion = format[std::strlen(format) - 1];
    const char lower = static_cast<char>(conversion | 0x20);
    const std::chars_format kind = lower == 'e'   ? std::chars_format::scientific
                                   : lower == 'f' ? std::chars_format::fixed
                                                  : std::chars_format::general;
    char text[512];
    const auto [end, error] = std::to_chars(text, text + sizeof text, d, kind, precision < 0 ? 6 : precision);
    if (error == std::errc()) {
      std::string s(text, end);
      if (conversion != lower)
        for (char& c : s)
          if (c == 'e') c = 'E';
      return s;
    }
  }
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, format, precision, d);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, precision, d);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

// The C library writes two exponent digits; stored files and messages have
// always had at least three (1.5E+005), so pad them.
void WidenExponent(std::string& s) {
  std::size_t e = ExponentLetter(s);
  if (e == std::string::npos) return;
  std::size_t digits = e + 1;
  if (digits < s.size() && (s[digits] == '+' || s[digits] == '-')) ++digits;
  std::size_t count = 0;
  while (digits + count < s.size() && IsDigit(s[digits + count])) ++count;
  if (count > 0 && count < 3) s.insert(digits, 3 - count, '0');
}

std::string FormatE(double d, int precision, bool lower) {
  std::string s = Printf(lower ? "%1.*e" : "%1.*E", precision, d);
  WidenExponent(s);
  return s;
}

// Decimals cut or padded to exactly `precision` digits (adds a point when
// there is none and addPoint is set).
void FixDecimals(std::string& s, int precision, bool addPoint) {
  std::size_t point = s.find('.');
  if (point == std::string::npos) {
    if (!addPoint) return;
    s += '.';
    point = s.size() - 1;
  }
  std::size_t want = point + 1 + static_cast<std::size_t>(precision);
  if (s.size() > want)
    s.resize(want);
  else
    s.append(want - s.size(), '0');
}

void StripTrailingZeros(std::string& s) {
  if (s.find('.') == std::string::npos) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
}

bool ReadsAsZero(const std::string& s) {
  for (char c : s) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

std::string CompactExponentString(std::string s, unsigned flags) {
  std::size_t e = ExponentLetter(s);
  if (e == std::string::npos || e + 1 >= s.size()) return s;
  std::size_t sign = e + 1;
  if (s[sign] == '+') {
    bool zero = sign + 1 < s.size() && s[sign + 1] == '0';
    if (flags & kNumDropExponentPlus)
      s.erase(sign, zero ? 2 : 1);
    else if (zero)
      s.erase(sign + 1, 1);
  } else if (s[sign] == '-') {
    if (sign + 1 < s.size() && s[sign + 1] == '0') s.erase(sign + 1, 1);
  }
  return s;
}

std::string TrimNumberString(std::string s) {
  std::size_t b = s.find_first_not_of(' ');
  std::size_t last = s.find_last_not_of(' ');
  s = (b == std::string::npos) ? std::string() : s.substr(b, last - b + 1);
  std::string exponent;
  std::size_t e = ExponentLetter(s);
  if (e != std::string::npos) {
    exponent = s.substr(e);
    s.resize(e);
  }
  std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  // All leading zeros go: an integer part of zero is written as nothing
  // (.5), and a text that ends up empty or a lone "-" becomes "0", so "-0"
  // and "0.0" both read "0".
  std::size_t zeros = start;
  while (zeros < s.size() && s[zeros] == '0') ++zeros;
  s.erase(start, zeros - start);
  if (s.find('.') != std::string::npos) StripTrailingZeros(s);
  if (s.empty() || s == "-") s = "0";
  return s + exponent;
}

std::string InsertThousands(std::string s) {
  std::size_t i = s.find('.');
  if (i == std::string::npos) i = s.size();
  while (i > 3 && IsDigit(s[i - 4])) {
    i -= 3;
    s.insert(i, 1, ',');
  }
  return s;
}

char* CopyBounded(char* buffer, std::size_t size, const std::string& s) {
  if (!buffer || size == 0) return buffer;
  std::size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return buffer;
}

// Locale-free conversion of a number text (optional sign, digits, point,
// exponent). Returns false when the text holds no number or is out of range.
bool ToDouble(std::string_view text, double* out) {
  *out = 0;
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [ptr, ec] = std::from_chars(b, e, *out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    *out = 0;
    return false;
  }
  return ec == std::errc() && ptr != b;
}

// Whether a number text that did not convert is too large (rather than too
// small, which reads as 0): the decimal exponent of its leading non-zero
// digit is positive.
bool TextOverflows(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  long long integerDigits = 0;  // significant digits before the point
  long long fractionZeros = 0;  // zeros after the point before the first non-zero digit
  bool nonZero = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    nonZero = nonZero || text[i] != '0';
    if (nonZero) ++integerDigits;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      if (!nonZero && text[i] == '0') ++fractionZeros;
      nonZero = nonZero || text[i] != '0';
    }
  }
  if (!nonZero) return false;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && IsDigit(text[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    if (negative) exponent = -exponent;
  }
  // Decimal exponent of the leading digit.
  const long long leading = (integerDigits > 0 ? integerDigits - 1 : -fractionZeros - 1) + exponent;
  return leading > 0;
}

// Engineering form of d >= 0 without the sign; suffix receives the suffix to
// append (null for none).
std::string FormatEngineering(double d, int precision, unsigned flags, const char** suffix) {
  bool lower = (flags & kNumLowerCase) != 0;
  double scale = 1;
  *suffix = nullptr;
  if (!(flags & kNumNoSuffix)) *suffix = GetEngSuffix(d, &scale, flags, precision);
  if (!std::isfinite(d) || (scale == 1 && d != 0 && (d < 1e-15 || d >= 1e15))) {
    *suffix = nullptr;
    return FormatE(d, precision, lower);
  }
  std::string s = Printf("%.*f", precision < 0 ? kDefaultEngPrecision : precision, d * scale);
  if (ReadsAsZero(s) && d != 0) {
    // Too small for the precision: show it in E form rather than as a 0.
    *suffix = nullptr;
    s = FormatE(d, precision < 0 ? kDefaultEPrecision : precision, lower);
    std::size_t b = s.find_first_not_of(' ');
    std::size_t last = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, last - b + 1);
  }
  if ((flags & kNumKeepZeros) && precision > 0)
    FixDecimals(s, precision, true);
  else
    StripTrailingZeros(s);
  return s;
}

}  // namespace

const char* GetEngSuffix(double x, double* scale, unsigned flags, int precision) {
  precision = std::min(precision, kMaxFormatPrecision);
  const int blankRow = 5;
  auto text = [flags](int row) {
    return (flags & kNumShortMega) ? kEngSuffixes[row].shortText : kEngSuffixes[row].longText;
  };
  double a = std::fabs(x);
  *scale = 1;
  if (a == 0 || !std::isfinite(a)) return text(blankRow);
  int e = static_cast<int>(std::floor(std::log10(a)));
  if (e + precision < -18 || e > 16) return text(blankRow);
  if (e % 3 != 0 && a < 1) e -= 3;
  int row = e / 3 + 5;
  if (row < 0) row = 0;
  if (row > 9) row = 9;
  *scale = 1 / kEngSuffixes[row].scale;
  if (row < 9) {
    std::string s = Printf("%.*f", precision < 0 ? kDefaultEngPrecision : precision, a * *scale);
    double shown = 0;
    ToDouble(s, &shown);
    if (shown >= 1000) {
      ++row;
      *scale = 1 / kEngSuffixes[row].scale;
    }
  }
  return text(row);
}

namespace {

// The number (with its sign) and, for the engineering form, the suffix that
// follows it, kept apart so that a short buffer can drop the suffix whole.
void FormatParts(double value, int precision, char format, unsigned flags, std::string& number,
                 std::string& suffixText) {
  precision = std::min(precision, kMaxFormatPrecision);
  std::string sign;
  if (value < 0)
    sign = "-";
  else if (flags & kNumPlusSign)
    sign = "+";
  else if (flags & kNumBlankSign)
    sign = " ";
  double d = std::fabs(value);
  bool lower = (flags & kNumLowerCase) != 0;
  const char* suffix = nullptr;
  std::string s;
  switch (Upper(format)) {
    case 'E':
      s = FormatE(d, precision, lower);
      break;
    case 'G':
      s = Printf(lower ? "%.*g" : "%.*G", precision, d);
      WidenExponent(s);
      if ((flags & kNumKeepZeros) && precision > 0 && s.find('.') != std::string::npos &&
          ExponentLetter(s) == std::string::npos)
        FixDecimals(s, precision, false);
      break;
    case 'F':
      s = Printf("%.*f", precision, d);
      if (flags & kNumShortMega) s = InsertThousands(s);
      break;
    default:
      s = FormatEngineering(d, precision, flags, &suffix);
      break;
  }
  if (flags & (kNumCompactExponent | kNumDropExponentPlus)) s = CompactExponentString(s, flags);
  if (flags & kNumTrim) s = TrimNumberString(s);
  number = sign + s;
  suffixText.clear();
  if (suffix) {
    if ((flags & kNumLowerKilo) && std::strcmp(suffix, "K") == 0)
      suffixText = "k";
    else if (!((flags & kNumNoBlankSuffix) && std::strcmp(suffix, " ") == 0))
      suffixText = suffix;
  }
}

}  // namespace

std::string FormatNumber(double value, int precision, char format, unsigned flags) {
  std::string number, suffix;
  FormatParts(value, precision, format, flags, number, suffix);
  return number + suffix;
}

char* FormatNumber(char* buffer, std::size_t size, const double* value, int precision, char format,
                   unsigned flags) {
  if (!buffer || size == 0) return buffer;
  if (!value) return CopyBounded(buffer, size, "");
  std::string number, suffix;
  FormatParts(*value, precision, format, flags, number, suffix);
  // The text goes in whole or not at all: a cut suffix ("1.5M" of "1.5MEG")
  // or a cut number would read back as another value. Too small a buffer
  // gets an empty text, which reads as no number.
  number += suffix;
  return CopyBounded(buffer, size, number.size() < size ? number : std::string());
}

int ParseEngSuffix(double* scale, const char* text) {
  *scale = 1;
  if (!text || !*text) return 0;
  if (Upper(text[0]) == 'M' && Upper(text[1]) == 'E' && Upper(text[2]) == 'G') {
    *scale = 1e6;
    return 3;
  }
  char c = Upper(text[0]);
  for (const EngSuffix& row : kEngSuffixes) {
    if (Upper(row.longText[0]) == c) {
      *scale = row.scale;
      return 1;
    }
  }
  return 0;
}

double ParseNumber(const char* text, int* error, const char** suffixPosition, int* trailingC,
                   const char** afterNumber) {
  int errorValue = 0;
  if (error) *error = 0;
  if (afterNumber) *afterNumber = nullptr;
  if (suffixPosition) *suffixPosition = nullptr;
  if (trailingC) *trailingC = 0;
  if (!text) return 0;
  auto fail = [&]() {
    if (error) *error = 1;
    return 0.0;
  };
  const char* p = text;
  while (*p == ' ') ++p;
  const char* start = p;
  const char* q = p;
  bool digit = false;
  if (*q == '+' || *q == '-') ++q;
  bool pointFirst = false;
  if (*q == '.') {
    pointFirst = true;
    ++q;
  }
  while (IsDigit(*q)) digit = true, ++q;
  if (!pointFirst && *q == '.') {
    ++q;
    while (IsDigit(*q)) digit = true, ++q;
  }
  if (digit && (*q == 'E' || *q == 'e')) {
    const char* x = q + 1;
    if (*x == '+' || *x == '-') ++x;
    if (IsDigit(*x)) {
      int exponent = 0;
      while (IsDigit(*x)) {
        if (exponent <= kMaxTextExponent) exponent = exponent * 10 + (*x - '0');
        ++x;
      }
      if (exponent > kMaxTextExponent) return fail();
      q = x;
    }
  }
  if (digit && afterNumber) *afterNumber = q;
  auto isRV = [](char c) { return Upper(c) == 'R' || Upper(c) == 'V'; };
  if (q == start && !isRV(*q)) return fail();
  const std::string_view accepted(start, static_cast<std::size_t>(q - start));
  double value = 0;
  // A mantissa too large for a double is an error, never a quiet 0.
  if (!ToDouble(accepted, &value) && TextOverflows(accepted)) return fail();
  double scale = 1;
  p = q;
  if (*p) {
    int used;
    if (isRV(*p)) {
      used = 1;
    } else {
      if (suffixPosition) *suffixPosition = p;
      used = ParseEngSuffix(&scale, p);
    }
    const char* decimals = p + used;
    const char* end = decimals;
    while (IsDigit(*end)) ++end;
    if (end != decimals && accepted.size() < 100) {
      // The suffix stands for the decimal point: 4K7 is 4.7K, R5 is 0.5.
      const std::string withDecimals = std::string(accepted) + "." + std::string(decimals, end);
      if (!ToDouble(withDecimals, &value) && TextOverflows(withDecimals)) return fail();
      digit = true;
      p = end;
    } else if (end == decimals && !digit) {
      return fail();
    } else {
      p = end;
    }
  }
  if (*p == 'C' || *p == 'c')
    if (trailingC) *trailingC = 1;
  while (IsLetter(*p)) ++p;
  while (*p == ' ') ++p;
  if (*p || !digit) errorValue = 1;
  double result = value * scale;
  if (!std::isfinite(result)) return fail();
  if (error) *error = errorValue;
  return result;
}

void PadExponentDigits(std::string& text) { WidenExponent(text); }

char* CompactExponent(char* text, unsigned flags) {
  if (!text) return text;
  std::string s = CompactExponentString(text, flags);
  std::memcpy(text, s.c_str(), s.size() + 1);  // never longer than before
  return text;
}

char* CompactExponentText(char* text) {
  if (!text) return text;
  CompactExponent(text, kNumCompactExponent);
  CompactExponent(text, kNumCompactExponent);
  char* e = std::strpbrk(text, "eE");
  if (e && e[1] == '0') std::memmove(e + 1, e + 2, std::strlen(e + 2) + 1);
  return text;
}

char* TrimNumberText(char* text, std::size_t size) {
  if (!text || size == 0) return text;
  return CopyBounded(text, size, TrimNumberString(text));
}

void InsertThousandsSeparators(char* text, std::size_t size) {
  if (!text || size == 0) return;
  std::string s = text;
  std::size_t i = s.find('.');
  if (i == std::string::npos) i = s.size();
  while (i > 3 && IsDigit(s[i - 4]) && s.size() + 2 < size) {
    i -= 3;
    s.insert(i, 1, ',');
  }
  CopyBounded(text, size, s);
}

int ClampToInt(double x) {
  if (x > 2147483647.0) return 2147483647;
  if (!(x >= -2147483648.0)) return -2147483647 - 1;
  return static_cast<int>(x);
}

unsigned ClampToUInt(double x) {
  if (!(x >= 0)) return 0;
  if (x > 4294967295.0) return 4294967295u;
  return static_cast<unsigned>(x);
}

char* IntToStr(char* buffer, std::size_t size, int value) { return IntToStrRadix(value, buffer, size, 10); }

char* IntToStrRadix(int value, char* buffer, std::size_t size, int radix) {
  if (!buffer || size == 0) return buffer;
  if (radix < 2 || radix > 36) radix = 10;
  char digits[40];
  char* end = digits + sizeof digits;
  char* p = end;
  bool negative = radix == 10 && value < 0;
  unsigned long long u = negative ? static_cast<unsigned long long>(-static_cast<long long>(value))
                                  : static_cast<unsigned long long>(static_cast<unsigned>(value));
  do {
    unsigned d = static_cast<unsigned>(u % static_cast<unsigned>(radix));
    *--p = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    u /= static_cast<unsigned>(radix);
  } while (u);
  if (negative) *--p = '-';
  return CopyBounded(buffer, size, std::string(p, end));
}

const char* NumberSuffixLetters() {
  // Built from the table at start-up so that it can never disagree with it.
  static const std::string letters = [] {
    std::string s;
    for (const EngSuffix& row : kEngSuffixes)
      if (row.longText[0] != ' ') s += Upper(row.longText[0]);
    return s + "RV";
  }();
  return letters.c_str();
}

}  // namespace orvx
