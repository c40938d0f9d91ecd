// The LED types of the animated analog LED: a part's COLOR attribute is a
// comma list of colour name, forward voltage, current, series resistance
// and capacitance, and COLOR_REF gives the colour it is drawn in. The
// program keeps a table of named types (the settings file's "Analog LED
// Types"); new LED parts take the first, the attribute dialog offers them,
// generation evaluates the part's values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class CProfileFile;
struct DrawingItem;

inline constexpr std::uint64_t kAttrIdColor = 76, kAttrIdColorRef = 94;
inline constexpr const char* kLedDefaultVoltage = "2";
inline constexpr const char* kLedDefaultCurrent = ".015";
inline constexpr const char* kLedDefaultResistance = ".5ohm";
inline constexpr const char* kLedDefaultCapacitance = "20pF";
// A part without a display colour is drawn red.
inline constexpr std::uint32_t kLedDefaultDisplayColour = 255;
inline constexpr const char* kAnalogLedTypesSection = "Analog LED Types";

struct AnalogLedType {
  std::string name;
  std::string voltage;
  std::string current;
  std::string resistance = kLedDefaultResistance;
  std::string capacitance = kLedDefaultCapacitance;
  std::uint32_t colour = 0;  // red in the low byte

  AnalogLedType() = default;
  AnalogLedType(const std::string& name, const std::string& voltage, const std::string& current,
                const std::string& resistance, const std::string& capacitance, std::uint32_t colour);
  // Commas leave every text; empty texts but the name take their defaults.
  void Set(const std::string& name, const std::string& voltage, const std::string& current,
           const std::string& resistance, const std::string& capacitance, std::uint32_t colour);
  // A COLOR text: the name up to the first comma, then the four values
  // each read as one SPICE token; missing ones take their defaults.
  static AnalogLedType FromText(const std::string& text, std::uint32_t colour);
  // The part's COLOR attribute, its display colour as the colour.
  static AnalogLedType FromPart(const DrawingItem* part);
  // The five texts joined by commas: the COLOR attribute's value.
  std::string ToText() const;
  bool operator==(const AnalogLedType&) const = default;
};

// The table of LED types, for the program's run.
std::vector<AnalogLedType>& AnalogLedTypes();
// The first entry equal to the type in all five texts (exactly) and the
// colour; -1 none.
int FindLedType(const std::vector<AnalogLedType>& table, const AnalogLedType& type);
// Yellow, Green, Blue and Red in place of the table's entries.
void SetDefaultLedTypes(std::vector<AnalogLedType>& table);
// The part's COLOR_REF read as "#RRGGBB"; red when empty or missing.
std::uint32_t GetLedDisplayColor(const DrawingItem* part);
// COLOR_REF's text of a colour.
std::string LedColourRefText(std::uint32_t colour);
// The settings section: "Type_1"... with the text form, a comma and the
// colour. Reading replaces the table (merge: adds only the types it does
// not hold); a file older than 9.0 gives resistance "1n" and capacitance
// "1m"; no type read leaves the defaults. The file's status.
int AnalogLedTypesSection(CProfileFile& file, bool merge);

}  // namespace orvx
