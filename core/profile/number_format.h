// A number format of profile files: a digit count and a format letter ("E",
// "F", "G", or none for engineering), kept with the text it was made from.
#pragma once

#include <cstdint>

namespace orvx {

struct FormatSpec {
  std::int16_t digits = 0;
  char letter = 0;  // upper case; 0 for engineering
  char reserved = 0;
  char text[10] = {};  // what is written back
  bool operator==(const FormatSpec&) const = default;
};

// Copies text (at most 9 characters) and parses it: the leading number is
// the digit count, the letter after it the format. Returns whether the
// record changed.
bool SetFormatSpec(FormatSpec* spec, const char* text);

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

}  // namespace orvx
