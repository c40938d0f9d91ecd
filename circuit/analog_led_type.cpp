#include "circuit/analog_led_type.h"

#include <string_view>
#include <vector>

#include "circuit/attributes.h"
#include "core/str/str.h"

namespace orvx {

AnalogLedType ReadAnalogLedType(const DrawingItem* part) {
  AnalogLedType type;
  const char* colour = GetAttributeText(part, static_cast<AttributeId>(kAttrIdColor));
  std::vector<std::string> fields;
  std::string_view rest = colour ? colour : "";
  while (true) {
    const std::size_t comma = rest.find(',');
    fields.emplace_back(str_trim_blanks(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  const auto field = [&](std::size_t i, std::string& out) {
    if (i < fields.size() && !fields[i].empty()) out = fields[i];
  };
  field(0, type.colour);
  field(1, type.voltage);
  field(2, type.current);
  field(3, type.resistance);
  field(4, type.capacitance);
  const char* reference = GetAttributeText(part, static_cast<AttributeId>(kAttrIdColorRef));
  if (reference && !str_trim_blanks(reference).empty())
    type.colourRef = std::string(str_trim_blanks(reference));
  return type;
}

}  // namespace orvx
