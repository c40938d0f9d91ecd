#include "core/profile/number_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/numbers/engineering_numbers.h"
#include "core/resources/string_table.h"
#include "core/text/char_class.h"

namespace orvx {

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Value of a run of digits, saturated well above the largest digit count so
// that "99999999999" cannot overflow.
long DigitRunValue(std::string_view digits) {
  long value = 0;
  for (char c : digits) {
    if (!IsDigitChar(c)) break;
    value = value * 10 + (c - '0');
    if (value > 1000) return 1000;
  }
  return value;
}

void StoreText(FormatSpec* spec, std::string_view text) {
  std::memset(spec->text, 0, sizeof spec->text);
  std::memcpy(spec->text, text.data(), std::min(text.size(), sizeof spec->text - 1));
}

// Position of the style letter: E first, then G, then F, each at its first
// place, without regard to case.
std::size_t FindStyleLetter(std::string_view text) {
  for (char wanted : {'E', 'G', 'F'})
    for (std::size_t i = 0; i < text.size(); ++i)
      if (ToUpperChar(text[i]) == wanted) return i;
  return std::string_view::npos;
}

}  // namespace

bool FormatSpec::Parse() {
  std::string_view view(text, strnlen(text, sizeof text));
  std::size_t b = view.find_first_not_of(' ');
  std::size_t e = view.find_last_not_of(' ');
  std::string work = b == std::string_view::npos ? std::string() : std::string(view.substr(b, e - b + 1));
  bool changed = false;
  std::size_t at = FindStyleLetter(work);
  std::size_t digitEnd = 0;
  while (digitEnd < work.size() && IsDigitChar(work[digitEnd])) ++digitEnd;
  if (at != std::string::npos) {
    const char found = work[at];
    if (at + 1 < work.size()) changed = true;
    if (digitEnd == 0) {
      work = "3";
      changed = true;
    } else {
      if (digitEnd != at) changed = true;
      work.resize(digitEnd);
      if (DigitRunValue(work) > kFormatMaxDigits) {
        work = "16";
        changed = true;
      }
    }
    work += found;
  } else if (work.size() > 3 || DigitRunValue(work) > kFormatMaxDigits) {
    work = "16";
    changed = true;
  } else {
    if (digitEnd < work.size()) {
      work.resize(digitEnd);
      changed = true;
    }
    if (work.empty()) work = "3";
  }
  StoreText(this, work);
  digits = static_cast<std::int16_t>(DigitRunValue(work));
  letter = 0;
  for (char c : work)
    if (ToUpperChar(c) == 'F') letter = 'F';
  for (char c : work)
    if (ToUpperChar(c) == 'E') letter = 'E';
  for (char c : work)
    if (ToUpperChar(c) == 'G') letter = 'G';
  return changed;
}

void FormatSpec::FromNumberText(const char* typed) {
  const char* p = typed ? typed : "";
  while (*p == ' ' || *p == '+' || *p == '-') ++p;
  long decimals = 0;
  bool seen = false, afterPoint = false;
  for (; IsDigitChar(*p) || *p == '.'; ++p) {
    seen = true;
    if (*p == '.')
      afterPoint = true;
    else if (afterPoint && decimals < 1000)
      ++decimals;
  }
  std::string made = std::to_string(decimals < 4 ? 4 : decimals);
  if (seen) {
    double factor = 1;
    if (*p == 'E' || *p == 'e')
      made += *p;
    else if (ParseEngSuffix(&factor, p) == 0)
      made += 'G';
  }
  StoreText(this, made);
  Parse();
}

std::string FormatSpec::GetLabel() const {
  const char u = ToUpperChar(letter);
  const int id = u == 'E' ? 18451 : u == 'F' ? 18453 : u == 'G' ? 18454 : 18452;
  // The catalogue text is filled by hand, not by printf: a translated text
  // with a stray directive must not read arguments that are not there.
  std::string label(ProgramString(id));
  if (std::size_t at = label.find("%d"); at != std::string::npos)
    label.replace(at, 2, std::to_string(digits));
  return label;
}

bool SetFormatSpec(FormatSpec* spec, const char* text) {
  StoreText(spec, text ? std::string_view(text, strnlen(text, sizeof spec->text - 1)) : std::string_view());
  return spec->Parse();
}

void ValueFormat::Clear() {
  std::memset(text, 0, sizeof text);
  digits = 0;
  letter = 0;
  formatFlags = 0;
  autoExponent = 0;
  scale = 0.0;
  suffixLetter = 0;
}

void ValueFormat::FromText(const char* typed) {
  const char* q = nullptr;
  ParseNumber(typed, nullptr, nullptr, nullptr, &q);
  digits = 6;
  letter = 'G';
  if (!q || *q == '\0') {
    suffixLetter = 0;
    scale = 1.0;
    unitText.clear();
  } else {
    suffixLetter = *q;
    letter = 0;
    double factor = 1;
    const int used = ParseEngSuffix(&factor, q);
    scale = 1 / factor;
    unitText = q + used;
  }
  formatFlags = kNumLowerCase;
  const char* typedText = typed ? typed : "";
  if (const char* e = std::strpbrk(typedText, "Ee"); letter == 'G' && e) {
    letter = 'E';
    if (*e == 'E') formatFlags = 0;
  }
}

void ValueFormat::SetScaleFromValue(double value) {
  double found = 1;
  const char* suffix = GetEngSuffix(value, &found, 0, digits);
  const double magnitude = value < 0 ? -value : value;
  autoExponent = (value != 0 && (magnitude < 1e-15 || magnitude > 1e15)) ? 1 : 0;
  if (std::strpbrk(text, "EeFf")) {
    suffixLetter = 0;
    scale = 1.0;
  } else {
    suffixLetter = (suffix && suffix[0] != ' ') ? suffix[0] : 0;
    scale = found;
  }
}

namespace {

void Append(char* buffer, std::size_t size, const char* tail) {
  const std::size_t used = std::strlen(buffer);
  if (used + 1 >= size) return;
  std::snprintf(buffer + used, size - used, "%s", tail);
}

char* TrimBlanks(char* buffer) {
  char* start = buffer;
  while (*start == ' ') ++start;
  std::size_t n = std::strlen(start);
  while (n > 0 && start[n - 1] == ' ') --n;
  std::memmove(buffer, start, n);
  buffer[n] = '\0';
  return buffer;
}

}  // namespace

char* ValueFormat::Format(char* buffer, std::size_t size, double value, int mode, unsigned flags) const {
  if (!buffer || size == 0) return buffer;
  if (!(flags & 2)) flags |= kNumDropExponentPlus;
  if (autoExponent) {
    FormatNumber(buffer, size, &value, digits, 'E', flags | kNumKeepZeros | kNumCompactExponent);
  } else if (mode & 3) {
    const double scaled = scale * value;
    FormatNumber(buffer, size, &scaled, digits, letter,
                 flags | kNumKeepZeros | kNumCompactExponent | kNumNoSuffix);
    if (!(mode & 2)) {
      if (flags == 2 && suffixLetter == 'M') {
        Append(buffer, size, "MEG");
      } else if (suffixLetter) {
        const char tail[2] = {suffixLetter, 0};
        Append(buffer, size, tail);
      }
    }
  } else {
    FormatNumber(buffer, size, &value, digits, letter, flags | kNumKeepZeros | kNumCompactExponent);
  }
  return TrimBlanks(buffer);
}

char* ValueFormat::FormatScaled(char* buffer, std::size_t size, double value) const {
  if (!buffer || size == 0) return buffer;
  const bool scaled = (formatFlags & kNumNoSuffix) != 0;
  if (scaled) value *= scale;
  FormatNumber(buffer, size, &value, digits, letter,
               formatFlags | kNumShortMega | kNumCompactExponent | kNumTrim);
  if (scaled && suffixLetter) {
    const char tail[2] = {suffixLetter, 0};
    Append(buffer, size, tail);
  }
  if (!unitText.empty()) Append(buffer, size, unitText.c_str());
  return buffer;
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

int SpinEditRadioFor(const FormatSpec& spec) {
  switch (ToUpperChar(spec.letter)) {
    case 'E':
      return kSpinRadioE;
    case 'G':
      return kSpinRadioG;
    case 'F':
      return kSpinRadioF;
    default:
      return kSpinRadioEngineering;
  }
}

void SpinEditReadSpec(FormatSpec* spec, long typedDigits, int radio) {
  const long n = typedDigits > kFormatMaxDigits ? kFormatMaxDigits : typedDigits < 0 ? 0 : typedDigits;
  char made[16];
  if (radio == kSpinRadioE)
    std::snprintf(made, sizeof made, "%ldE", n);
  else if (radio == kSpinRadioEngineering)
    std::snprintf(made, sizeof made, "%ld", n);
  else if (radio == kSpinRadioF)
    std::snprintf(made, sizeof made, "%ldF", n);
  else
    std::snprintf(made, sizeof made, "%ldG", n);
  SetFormatSpec(spec, made);
}

std::string SpinEditSampleText(const FormatSpec& spec) {
  char buffer[350];
  const double sample = kSpinSampleValue;
  return FormatNumber(buffer, sizeof buffer, &sample, spec.digits, spec.letter, kNumShortMega);
}

}  // namespace orvx
