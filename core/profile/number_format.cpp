#include "core/profile/number_format.h"
#include "core/text/char_class.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace orvx {

bool SetFormatSpec(FormatSpec* spec, const char* text) {
  const FormatSpec before = *spec;
  std::memset(spec->text, 0, sizeof spec->text);
  if (text) std::strncpy(spec->text, text, sizeof spec->text - 1);
  char* end = nullptr;
  const long digits = std::strtol(spec->text, &end, 10);
  spec->digits = static_cast<std::int16_t>(digits < 0 ? 0 : digits > 16 ? 16 : digits);
  const char letter = ToUpperChar(*end);
  spec->letter = (letter == 'E' || letter == 'F' || letter == 'G') ? letter : 0;
  return !(before == *spec);
}

bool FillRowFormatDefaults(PlotNumberFormats* formats, const PlotNumberFormats& defaults) {
  bool filled = false;
  auto fill = [&](FormatSpec& spec, const FormatSpec& fallback) {
    if (spec.text[0] != '\0' || fallback.text[0] == '\0') return;
    spec = fallback;
    filled = true;
  };
  for (int axis = 0; axis < 2; ++axis) {
    fill(formats->first[axis], defaults.first[axis]);
    fill(formats->second[axis], defaults.second[axis]);
    fill(formats->third[axis], defaults.third[axis]);
  }
  return filled;
}

}  // namespace orvx
