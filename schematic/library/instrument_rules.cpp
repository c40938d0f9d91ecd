#include "schematic/library/instrument_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "circuit/attributes.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/gen/independent_sources.h"

namespace orvx {
namespace {

void TrimTrailingBlanks(std::string* text) {
  while (!text->empty() && text->back() == ' ') text->pop_back();
}

std::string PrintG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

void MeterDialRect(Rect* outer, Rect* dial, const Rect& rect, int unit) {
  const int a = unit, t = a / 2;
  *outer = rect;
  outer->left = rect.left + a;
  if ((rect.right - (rect.left + a)) / 2 < rect.bottom - rect.top) {
    dial->left = rect.left + a + t;
    dial->top = rect.top + t;
    dial->right = rect.right - t;
    dial->bottom = dial->top + (dial->right - dial->left) / 2;
  } else {
    dial->top = rect.top + t;
    dial->bottom = rect.bottom - t;
    const int width = 2 * (dial->bottom - dial->top);
    dial->left = rect.left + a + (rect.right - rect.left - width - a) / 2;
    dial->right = dial->left + width;
  }
}

void AutoscaleMeterRange(double value, double* low, double* high, std::string* scale, ComponentItem* item) {
  char text[64];
  std::snprintf(text, sizeof text, "%E", std::fabs(value));
  const char* e = std::strchr(text, 'E');
  const int n = e ? std::atoi(e + 1) : 0;
  std::snprintf(text, sizeof text, "1E%d", n + 1);
  const double decade = std::atof(text);
  if (value < 0) {
    *low = -decade;
    *high = -0.0;
  } else {
    *low = 0;
    *high = decade;
  }
  double factor = 1;
  *scale = GetEngSuffix(value, &factor, 2, 3);
  TrimTrailingBlanks(scale);
  if (!item) return;
  item->attributesDirty = 1;
  if (FindAttribute(item, kAttrIdLow)) SetAttribute(item, kAttrIdLow, PrintG(*low).c_str());
  if (FindAttribute(item, kAttrIdHigh)) SetAttribute(item, kAttrIdHigh, PrintG(*high).c_str());
  if (FindAttribute(item, kAttrIdScale)) SetAttribute(item, kAttrIdScale, scale->empty() ? "None" : scale->c_str());
}

MeterDigits MeterDigitText(double value, bool amps) {
  MeterDigits digits;
  digits.number = FormatNumber(value, 2, 0, 0x81e);
  TrimTrailingBlanks(&digits.number);
  const char unit = amps ? 'A' : 'V';
  if (!digits.number.empty() && std::isalpha(static_cast<unsigned char>(digits.number.back()))) {
    digits.unit = std::string(1, digits.number.back()) + unit;
    digits.number.pop_back();
  } else {
    digits.unit = std::string(" ") + unit;
  }
  return digits;
}

std::string MeterUnitText(const std::string& scaleText, bool amps) {
  std::string unit = scaleText;
  if (!unit.empty() && unit[0] == '1' && !(unit.size() > 1 && std::isdigit(static_cast<unsigned char>(unit[1]))))
    unit.erase(0, 1);
  return unit + (amps ? "A" : "V");
}

unsigned DigitSegments(char c) {
  // a = bit 0 ... g = bit 6.
  static constexpr unsigned kDigits[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c == 'E' || c == 'e') return 0x79;
  return 0;
}

TrafficLamps TrafficLightLayout(const Rect& r) {
  TrafficLamps lamps;
  lamps.x0 = r.left + (r.right - r.left) / 8;
  const int w = r.right - lamps.x0, ht = r.bottom - r.top;
  lamps.diameter = std::min(w - 2 * static_cast<int>(0.1 * w), (ht - 4 * static_cast<int>(0.1 * ht)) / 3);
  lamps.centreX = lamps.x0 + w / 2;
  const int gap = (ht - 3 * lamps.diameter) / 4;
  for (int i = 0; i < 3; ++i) lamps.top[i] = r.top + (i + 1) * gap + i * lamps.diameter;
  return lamps;
}

std::vector<BusLine> BusConnectorLines(int wires, int spacing, int busPin, int slant) {
  std::vector<BusLine> lines;
  const int s = spacing, n = wires;
  const int pinY = busPin == 1 ? 0 : busPin == 2 ? (n - 1) * s / 2 : n * s;
  lines.push_back({8, pinY * 8, 16, pinY * 8});
  lines.push_back({8, 0, 8, s * 8 * (busPin == 2 ? n - 1 : n)});
  const int d = slant == 1 ? -8 : slant == 3 ? 8 : 0;
  int y = busPin == 1 ? s * 8 : 0;
  for (int i = 0; i < n; ++i, y += s * 8) lines.push_back({0, y + d, 8, y});
  return lines;
}

}  // namespace orvx
