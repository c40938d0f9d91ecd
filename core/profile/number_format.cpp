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

}  // namespace orvx
