// The LED types of the animated analog LED: a part's COLOR text read and
// written, the table's defaults, and its settings section read, merged and
// written.
#include "circuit/analog_led_type.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "circuit/attributes.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/profile/profile_file.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

// A field that is missing or empty takes its own default, and blanks round a field are dropped. In
// "Odd, {VF*2} , 'I0',3," the quotes of 'I0' become braces, 3 stays, and the empty fifth field
// becomes 20pF. A text with no comma loses even its name, so the result starts with a comma.
TEST(AnalogLedTypes, ColourTextsAndTheirDefaults) {
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {
      {"Amber,2.1,10m", "Amber,2.1,10m,.5ohm,20pF"},
      {"no comma at all", ",2,.015,.5ohm,20pF"},
      {"Odd, {VF*2} , 'I0',3,", "Odd,{VF*2},{I0},3,20pF"},
      {"Yellow,2.0V,0.015A,.5ohm,20pF", "Yellow,2.0V,0.015A,.5ohm,20pF"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnalogLedType::FromText(c.text, 7).ToText(), c.stored) << c.text;
  // Commas typed into a field leave it.
  const AnalogLedType typed("Gr,een", "2,1", "", "", "", 0x008000);
  // The commas are dropped, not turned into points: "2,1" is stored as 21. Left in, they would
  // split into extra fields when the text is read back.
  EXPECT_EQ(typed.ToText(), "Green,21,.015,.5ohm,20pF");
  std::vector<AnalogLedType> table;
  table.emplace_back("Mine", "1", "1", "1", "1", 1);
  SetDefaultLedTypes(table);
  // The entry put in beforehand is gone: the defaults replace what the table held.
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].ToText(), "Yellow,2.0V,0.015A,.5ohm,20pF");
  // Red sits in the lowest byte of a colour number, so 0xFF0000 is pure blue and 0x0000FF pure
  // red.
  EXPECT_EQ(table[2].colour, 0xFF0000u);
  EXPECT_EQ(FindLedType(table, AnalogLedType("Red", "1.7V", "0.015A", ".5ohm", "20pF", 0x0000FF)), 3);
  // A match needs the same letter case and the same colour number; -1 means that no entry fits.
  EXPECT_EQ(FindLedType(table, AnalogLedType("red", "1.7V", "0.015A", ".5ohm", "20pF", 0x0000FF)), -1);
  EXPECT_EQ(FindLedType(table, AnalogLedType("Red", "1.7V", "0.015A", ".5ohm", "20pF", 0x0000FE)), -1);
}

class LedPart : public testing_support::CircuitTest {};

TEST_F(LedPart, DisplayColourFromColorRef) {
  auto doc = NewCircuit();
  DrawingItem* part = doc->circuit.NewComponent();
  EXPECT_EQ(GetLedDisplayColor(part), 255u);  // none: red
  SetAttribute(part, static_cast<AttributeId>(kAttrIdColorRef), "  ");
  EXPECT_EQ(GetLedDisplayColor(part), 255u);
  SetAttribute(part, static_cast<AttributeId>(kAttrIdColorRef), "#00FF80");
  // The text runs red, green, blue and the number the other way round: 00, FF, 80 becomes
  // 0x80FF00.
  EXPECT_EQ(GetLedDisplayColor(part), 0x80FF00u);
  EXPECT_EQ(LedColourRefText(0x80FF00u), "#00FF80");
  SetAttribute(part, static_cast<AttributeId>(kAttrIdColor), "Green,2.1V");
  const AnalogLedType type = AnalogLedType::FromPart(part);
  EXPECT_EQ(type.ToText(), "Green,2.1V,.015,.5ohm,20pF");
  EXPECT_EQ(type.colour, 0x80FF00u);
}

TEST(AnalogLedTypes, SettingsSectionReadMergedAndWritten) {
  testing::ScratchFolder folder;
  const std::string path = folder.Path("settings.ini");
  // The version is set by hand after opening, since the section's text carries none and reading
  // depends on it. The high half holds the major number: 0xA0000 is 10.0 and 0x80000 is 8.0.
  const auto read = [&](const std::string& text, bool merge, std::uint32_t version) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), out);
    std::fclose(out);
    CProfileFile file;
    EXPECT_EQ(file.OpenInputText(path.c_str()), 0);
    file.version = version;
    AnalogLedTypesSection(file, merge);
    file.Close();
  };
  // The section function works on this same table, so each step below starts from what the step
  // before left in it.
  SetDefaultLedTypes(AnalogLedTypes());
  {
    CProfileFile file;
    ASSERT_EQ(file.OpenOutputText(path.c_str()), 0);
    ASSERT_EQ(AnalogLedTypesSection(file, false), 0);
    file.Close();
  }
  const std::string written = testing::ReadBytes(path);
  EXPECT_EQ(written,
            "Type_1=Yellow,2.0V,0.015A,.5ohm,20pF,#FFFF00\r\n"
            "Type_2=Green,2.1V,0.015A,.5ohm,20pF,#008000\r\n"
            "Type_3=Blue,3.4V,0.012A,.5ohm,20pF,#0000FF\r\n"
            "Type_4=Red,1.7V,0.015A,.5ohm,20pF,#FF0000\r\n");
  // Read back as written; a section without types keeps the defaults.
  AnalogLedTypes().clear();
  read(written, false, 0xA0000);
  ASSERT_EQ(AnalogLedTypes().size(), 4u);
  EXPECT_EQ(AnalogLedTypes()[1].colour, 0x008000u);
  read("Other=1\n", false, 0xA0000);
  EXPECT_EQ(AnalogLedTypes().size(), 4u);
  // Merged: only a type not held yet is added.
  read("Type_1=Red,1.7V,0.015A,.5ohm,20pF,#FF0000\nType_2=White,3,20m,1,1p,#FFFFFF\n", true, 0xA0000);
  // Type_1 equals the fourth default in text and colour, so White alone is added, at index 4.
  ASSERT_EQ(AnalogLedTypes().size(), 5u);
  EXPECT_EQ(AnalogLedTypes()[4].ToText(), "White,3,20m,1,1p");
  EXPECT_EQ(AnalogLedTypes()[4].colour, 0xFFFFFFu);
  // A file older than 9.0 replaces the table; its types all get 1n and 1m.
  read("Type_7=Old,2,10m,5,5p,#FF0000\n", false, 0x80000);
  // The number in the key is no position: Type_7 becomes entry 0.
  ASSERT_EQ(AnalogLedTypes().size(), 1u);
  EXPECT_EQ(AnalogLedTypes()[0].ToText(), "Old,2,10m,1n,1m");
}

}  // namespace
}  // namespace orvx
