// Number display formats of plots, cursors, tables, sliders and profile
// files: `FormatSpec` is a digit count and a style letter kept as a short
// text ("3", "5E", "4G", "6F"); `ValueFormat` adds a scale, an engineering
// suffix letter and a unit text for values shown in a fixed unit. The
// spin-edit helpers are the logic behind the format dialogs' controls. All
// numbers are written by FormatNumber.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvx {

inline constexpr int kFormatMaxDigits = 16;

struct FormatSpec {
  std::uint32_t formatFlags = 0;  // FormatNumber flags chosen by the record's users
  char text[10] = {};             // digits and an optional style letter, as written back
  std::int16_t digits = 0;        // 0 to 16
  char letter = 0;                // 'E', 'F', 'G' (upper case); 0 for engineering
  bool operator==(const FormatSpec&) const = default;

  // Normalises `text` (trimmed, digits 0..16, at most one style letter
  // searched E, then G, then F) and sets `digits` and `letter`. Returns
  // whether the text had to be changed; an empty text becomes "3" silently.
  bool Parse();
  // The format of a typed number: its decimals (at least 4) and 'G', the
  // exponent letter as typed, or no letter when an engineering suffix follows.
  void FromNumberText(const char* typed);
  // Label of the format: the string-table text of its letter with `digits`.
  std::string GetLabel() const;
};

// Copies text (at most 9 characters) into the record and parses it; returns
// whether Parse changed the text.
bool SetFormatSpec(FormatSpec* spec, const char* text);

struct ValueFormat : FormatSpec {
  std::int32_t autoExponent = 0;  // write E notation whatever the letter
  double scale = 0.0;             // multiplier applied before writing
  char suffixLetter = 0;          // engineering letter written after scaled values
  std::string unitText;

  void Clear();
  // Layout of a typed value for slider and stepping displays: "2.5k" shows
  // values scaled to k, "1e-3" in E notation, "5mA" with the unit "A".
  void FromText(const char* typed);
  // Engineering suffix and scale for a reference value; values outside the
  // suffix range (1e-15..1e15) switch on `autoExponent`.
  void SetScaleFromValue(double value);
  // Writes value; mode bits 1 and 2 write the scaled value (bit 2 without its
  // suffix letter). Flag 2 keeps the exponent's '+'. Returns buffer, trimmed.
  char* Format(char* buffer, std::size_t size, double value, int mode, unsigned flags) const;
  // Writes value with `formatFlags` (0x20: scaled, with the suffix letter)
  // and the unit text.
  char* FormatScaled(char* buffer, std::size_t size, double value) const;
  void Copy(const ValueFormat& source) { *this = source; }
};

// The number formats of a plot row or curve: three groups of specs (three,
// three and two), the first spec of a group for X, the second for Y. It holds
// no resources, so records holding it may be moved bit for bit.
struct PlotNumberFormats {
  FormatSpec first[3];
  FormatSpec second[3];
  FormatSpec third[2];
  bool operator==(const PlotNumberFormats&) const = default;
};

// Fills every empty X and Y spec of the three groups from defaults; returns
// whether anything was filled.
bool FillRowFormatDefaults(PlotNumberFormats* formats, const PlotNumberFormats& defaults);

// ---- spin-edit format controls ---------------------------------------------
// Control ids of one spin edit (add its offset): the four style radios, the
// digit edit and its spin button. A second spin edit of a dialog uses offset 14.
inline constexpr int kSpinRadioE = 5801;
inline constexpr int kSpinRadioEngineering = 5802;
inline constexpr int kSpinRadioF = 5803;
inline constexpr int kSpinRadioG = 5804;
inline constexpr int kSpinDigitEdit = 5805;
inline constexpr int kSpinButton = 5806;
inline constexpr int kSpinSecondOffset = 14;
inline constexpr int kSpinSampleFirst = 1217;
inline constexpr int kSpinSampleSecond = 1218;
inline constexpr int kSpinEditTemplate = 454;
inline constexpr int kSpinEditTemplatePair = 24161;
inline constexpr double kSpinSampleValue = 123456.123456789;

// The radio (without offset) that shows the record's style.
int SpinEditRadioFor(const FormatSpec& spec);
// The record made from the digit edit's number (held to 0..16) and the
// checked radio (without offset).
void SpinEditReadSpec(FormatSpec* spec, long typedDigits, int radio);
// The sample number written with the record's format.
std::string SpinEditSampleText(const FormatSpec& spec);

}  // namespace orvx
