// The LED type of an analog LED part: its COLOR attribute is a comma list
// of colour name, voltage, current, resistance and capacitance (the last
// two may be left out), and COLOR_REF gives the colour it is drawn in.
// The attribute dialog offers the types; generation evaluates the values.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

struct DrawingItem;

inline constexpr std::uint64_t kAttrIdColor = 76, kAttrIdColorRef = 94;
inline constexpr const char* kLedDefaultResistance = ".5ohm";
inline constexpr const char* kLedDefaultCapacitance = "20pF";
inline constexpr const char* kLedDefaultColourRef = "255";

struct AnalogLedType {
  std::string colour;
  std::string voltage;
  std::string current;
  std::string resistance = kLedDefaultResistance;
  std::string capacitance = kLedDefaultCapacitance;
  std::string colourRef = kLedDefaultColourRef;
};

// Fields are trimmed; an empty or missing resistance or capacitance takes
// its default, an empty COLOR_REF is "255".
AnalogLedType ReadAnalogLedType(const DrawingItem* part);

}  // namespace orvx
