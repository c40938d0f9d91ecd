// Numbers in the SPICE engineering notation (4.7K, 100n, 1.5MEG): the one
// formatter, the one parser, the scale-suffix table they share and the small
// text routines around them. Everything here is locale-free and re-entrant.
#pragma once

#include <cstddef>
#include <string>

namespace orvx {

// Flags of FormatNumber.
inline constexpr unsigned kNumShortMega = 0x0001;         // "M" for mega; format F: thousands separators
inline constexpr unsigned kNumKeepZeros = 0x0004;         // pad decimals to exactly `precision` digits
inline constexpr unsigned kNumBlankSign = 0x0008;         // blank in the sign position of a value >= 0
inline constexpr unsigned kNumCompactExponent = 0x0010;   // drop one leading zero of the exponent
inline constexpr unsigned kNumNoSuffix = 0x0020;          // engineering without scale suffix
inline constexpr unsigned kNumTrim = 0x0040;              // TrimNumberText on the result
inline constexpr unsigned kNumLowerCase = 0x0100;         // lower-case exponent letter and %g form
inline constexpr unsigned kNumLowerKilo = 0x0200;         // kilo written "k"
inline constexpr unsigned kNumNoBlankSuffix = 0x0400;     // no blank suffix for 1 <= |value| < 1000
inline constexpr unsigned kNumDropExponentPlus = 0x0800;  // compact the exponent and drop its '+'
inline constexpr unsigned kNumPlusSign = 0x1000;          // '+' before a value >= 0

// One row of the scale-suffix table (f p n u m blank K MEG G T).
struct EngSuffix {
  double scale;
  const char* longText;
  const char* shortText;
};
inline constexpr int kEngSuffixCount = 10;
extern const EngSuffix kEngSuffixes[kEngSuffixCount];

// Precisions above this show nothing more of a double (its smallest
// denormal has 1074 digits after the point) and are taken as this.
inline constexpr int kMaxFormatPrecision = 1100;

// Writes *value into buffer (at most size - 1 characters, always terminated)
// and returns buffer. format 'E'/'e', 'F'/'f', 'G'/'g'; anything else is the
// engineering form. precision -1 is each form's default. Exponents are written
// with at least three digits (1.500000E+005), as stored files expect.
char* FormatNumber(char* buffer, std::size_t size, const double* value, int precision, char format,
                   unsigned flags);
// The same into a string (no length limit).
std::string FormatNumber(double value, int precision, char format, unsigned flags);

// Pads the exponent of a printf E/G text to at least three digits
// (1.5E+05 -> 1.5E+005), the form files and messages have always had.
void PadExponentDigits(std::string& text);

// Suffix of the table for x (long text, or short with kNumShortMega); *scale is
// the factor x is multiplied with before it is written.
const char* GetEngSuffix(double x, double* scale, unsigned flags, int precision);

// Reads a number in engineering notation ("10uF", "4K7", "1MEG", "27C").
// error = 1 when the text is not a number; suffixPosition = where a scale
// suffix starts (null when none); trailingC = 1 when the number is followed by
// C or c; afterNumber = where the text after the digits and exponent begins
// (null when the text does not start with a number). Each output may be
// null. Exponents above 300 and results that would not be finite are
// rejected, so text never yields an infinity.
double ParseNumber(const char* text, int* error = nullptr, const char** suffixPosition = nullptr,
                   int* trailingC = nullptr, const char** afterNumber = nullptr);

// Scale of a suffix at text; returns the characters used (0, 1 or 3). A single
// M is milli; MEG in any case is mega.
int ParseEngSuffix(double* scale, const char* text);

// Drops one leading zero of the exponent (and with kNumDropExponentPlus the '+').
char* CompactExponent(char* text, unsigned flags);
// Shortest exponent: 1.0e+005 becomes 1.0e+5.
char* CompactExponentText(char* text);
// Removes blanks, leading zeros and trailing decimal zeros: 0.500 -> .5.
char* TrimNumberText(char* text, std::size_t size);
// 1234567 -> 1,234,567 (only while the text still fits in size).
void InsertThousandsSeparators(char* text, std::size_t size);

// Saturating conversions: NaN gives INT_MIN for ClampToInt and 0 for ClampToUInt.
int ClampToInt(double x);
unsigned ClampToUInt(double x);

// Decimal text of value; and text in a radix 2..36 (radix 10 signed, others
// as the unsigned bit pattern).
char* IntToStr(char* buffer, std::size_t size, int value);
char* IntToStrRadix(int value, char* buffer, std::size_t size, int radix);

// Letters that may follow the digits of a number: the upper-case first
// letters of the suffix rows (without the blank), then R and V.
const char* NumberSuffixLetters();

}  // namespace orvx
