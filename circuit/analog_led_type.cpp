#include "circuit/analog_led_type.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "circuit/attributes.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"

namespace orvx {

namespace {

constexpr std::size_t kFieldLimit = 99;
constexpr std::uint32_t kVersionNine = 0x90000;

std::string WithoutCommas(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One token of the SPICE text reader: blanks skipped, a braced or single
// quoted field whole (quotes become braces), else up to a blank or comma;
// then one comma skipped.
std::string NextToken(const std::string& text, std::size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  std::string token;
  if (at < text.size() && (text[at] == '{' || text[at] == '\'')) {
    const char close = text[at] == '{' ? '}' : '\'';
    std::size_t end = text.find(close, at + 1);
    if (end == std::string::npos) end = text.size();
    token = "{" + text.substr(at + 1, end - at - 1) + "}";
    at = std::min(end + 1, text.size());
  } else {
    const std::size_t start = at;
    while (at < text.size() && !IsBlank(text[at]) && text[at] != ',') ++at;
    token = text.substr(start, at - start);
  }
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at < text.size() && text[at] == ',') ++at;
  if (token.size() > kFieldLimit) token.resize(kFieldLimit);
  return token;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

AnalogLedType::AnalogLedType(const std::string& n, const std::string& v, const std::string& i,
                             const std::string& r, const std::string& c, std::uint32_t rgb) {
  Set(n, v, i, r, c, rgb);
}

void AnalogLedType::Set(const std::string& n, const std::string& v, const std::string& i, const std::string& r,
                        const std::string& c, std::uint32_t rgb) {
  name = WithoutCommas(n);
  voltage = WithoutCommas(v);
  current = WithoutCommas(i);
  resistance = WithoutCommas(r);
  capacitance = WithoutCommas(c);
  if (voltage.empty()) voltage = kLedDefaultVoltage;
  if (current.empty()) current = kLedDefaultCurrent;
  if (resistance.empty()) resistance = kLedDefaultResistance;
  if (capacitance.empty()) capacitance = kLedDefaultCapacitance;
  colour = rgb;
}

AnalogLedType AnalogLedType::FromText(const std::string& text, std::uint32_t rgb) {
  std::string fields[5];
  const std::size_t comma = text.find(',');
  if (comma != std::string::npos) {
    fields[0] = Trimmed(text.substr(0, std::min(comma, kFieldLimit)));
    std::size_t at = comma + 1;
    for (int i = 1; i < 5; ++i) fields[i] = NextToken(text, at);
  }
  AnalogLedType type;
  type.Set(fields[0], fields[1], fields[2], fields[3], fields[4], rgb);
  return type;
}

AnalogLedType AnalogLedType::FromPart(const DrawingItem* part) {
  return FromText(GetAttributeText(part, static_cast<AttributeId>(kAttrIdColor)), GetLedDisplayColor(part));
}

std::string AnalogLedType::ToText() const {
  return name + ',' + voltage + ',' + current + ',' + resistance + ',' + capacitance;
}

std::vector<AnalogLedType>& AnalogLedTypes() {
  static std::vector<AnalogLedType> table;
  return table;
}

int FindLedType(const std::vector<AnalogLedType>& table, const AnalogLedType& type) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == type) return static_cast<int>(i);
  return -1;
}

void SetDefaultLedTypes(std::vector<AnalogLedType>& table) {
  table.clear();
  table.emplace_back("Yellow", "2.0V", "0.015A", ".5ohm", "20pF", 0x00FFFF);
  table.emplace_back("Green", "2.1V", "0.015A", ".5ohm", "20pF", 0x008000);
  table.emplace_back("Blue", "3.4V", "0.012A", ".5ohm", "20pF", 0xFF0000);
  table.emplace_back("Red", "1.7V", "0.015A", ".5ohm", "20pF", 0x0000FF);
}

std::uint32_t GetLedDisplayColor(const DrawingItem* part) {
  const std::string text = Trimmed(GetAttributeText(part, static_cast<AttributeId>(kAttrIdColorRef)));
  if (text.empty()) return kLedDefaultDisplayColour;
  return ParseHtmlColor(text.c_str());
}

std::string LedColourRefText(std::uint32_t colour) { return FormatHtmlColor(colour); }

int AnalogLedTypesSection(CProfileFile& file, bool merge) {
  std::vector<AnalogLedType>& table = AnalogLedTypes();
  if (file.mode == 1) {
    char key[32];
    for (std::size_t i = 0; i < table.size(); ++i) {
      std::snprintf(key, sizeof key, "Type_%d", static_cast<int>(i + 1));
      const std::string value = table[i].ToText() + "," + file.FormatColor(table[i].colour);
      file.WriteValue(key, value.c_str());
    }
    return file.status;
  }
  if (!merge) table.clear();
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value || strncasecmp(key, "TYPE_", 5) != 0) continue;
    const std::string text = value;
    const std::size_t comma = text.rfind(',');
    const std::string colourText = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    AnalogLedType type =
        AnalogLedType::FromText(comma == std::string::npos ? text : text.substr(0, comma),
                                colourText.empty() ? 0 : DecodeColor(colourText.c_str()));
    if (file.version != 0 && file.version < kVersionNine) {
      type.resistance = "1n";
      type.capacitance = "1m";
    }
    if (!merge || FindLedType(table, type) < 0) table.push_back(type);
  }
  if (table.empty()) SetDefaultLedTypes(table);
  return file.status;
}

}  // namespace orvx
