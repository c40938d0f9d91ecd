// Digital primitive, I/O and interface-stage arrays.

#include <gtest/gtest.h>

#include <string>

#include "catalog/model_types.h"

namespace orvx {
namespace {

// Checks the parameter arrays behind the digital rows: how many records they list, how names and
// descriptions are built, and which value a new model starts from. The suite prepares the shared
// tables once, before its first test, and the tests only read them. A check goes from a row and a
// name to an index, from there to a record, and compares the record's fields or the text that
// ModelValueText makes of a value.
constexpr int kDoutput = 18, kDinput = 19, kUgate = 22, kUpld = 27, kUbgt = 30, kUio = 31;

class DigitalModelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  // The lookup result is dereferenced at once, so the name must exist in the row; an unknown name
  // gives index -1.
  static const ModelParameter& Rec(int row, const char* name) {
    return *ModelParamRecord(row, ModelParamIndex(row, name));
  }
};

TEST_F(DigitalModelsTest, OutputStageBuiltByRule) {
  // 64 is 3 leading records, 20 states with 3 records apiece, and SXNAME at index 63. ASSERT stops
  // the test here, before a shorter array is indexed.
  ASSERT_EQ(ListedParamCount(kDoutput), 64);
  const char* head[] = {"RLOAD", "CLOAD", "TIMESCALE"};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(ModelParamRecord(kDoutput, i)->Name, head[i]);
  const char* suffix[] = {"NAME", "VLO", "VHI"};
  const char* text[] = {"character abbreviation", "low level voltage", "high level voltage"};
  for (int n = 0; n < 20; ++n)
    for (int k = 0; k < 3; ++k) {
      // State n starts at 3 + 3n: S0NAME is at index 3 and S19VHI at 3 + 57 + 2 = 62.
      const ModelParameter& p = *ModelParamRecord(kDoutput, 3 + 3 * n + k);
      EXPECT_EQ(std::string(p.Name), "S" + std::to_string(n) + suffix[k]);
      EXPECT_EQ(std::string(p.Description), "State '" + std::to_string(n) + "' " + text[k]);
      EXPECT_EQ(p.ValueType, k == 0 ? kValueStateChar : kValueNumber);
      EXPECT_EQ(p.Kind, k == 0 ? 'D' : 'A');
      EXPECT_EQ(p.Flags, 0x5u);
    }
  EXPECT_STREQ(ModelParamRecord(kDoutput, 63)->Name, "SXNAME");
  EXPECT_EQ(ModelParamRecord(kDoutput, 63)->Flags, 0x5u);
  EXPECT_EQ(Rec(kDoutput, "CLOAD").Flags, 0x205u);
  EXPECT_EQ(Rec(kDoutput, "TIMESCALE").DefaultN, 1);
  // The upper voltage of state 0 equals the lower voltage of state 1, so the two ranges meet at
  // 0.8 without a gap. State 2 has an upper default of 0.
  EXPECT_EQ(Rec(kDoutput, "S0VHI").DefaultN, 0.8);
  EXPECT_EQ(Rec(kDoutput, "S1VLO").DefaultN, 0.8);
  EXPECT_EQ(Rec(kDoutput, "S1VHI").DefaultN, 10);
  EXPECT_EQ(Rec(kDoutput, "S2VHI").DefaultN, 0);
}

TEST_F(DigitalModelsTest, InputStageBuiltByRule) {
  // 82 is CLO and CHI plus 20 states with 4 records apiece, which puts the last record of state 19
  // at index 2 + 76 + 3 = 81.
  ASSERT_EQ(ListedParamCount(kDinput), 82);
  EXPECT_STREQ(ModelParamRecord(kDinput, 0)->Name, "CLO");
  EXPECT_STREQ(ModelParamRecord(kDinput, 1)->Name, "CHI");
  EXPECT_STREQ(ModelParamRecord(kDinput, 81)->Name, "S19RHI");
  EXPECT_STREQ(ModelParamRecord(kDinput, 81)->Description, "State '19' resistance to high level node");
  struct Case {
    const char* name;
    double value;
  } cases[] = {{"S0TSW", 3.5e-9}, {"S1TSW", 5.5e-9}, {"S0RLO", 7.13}, {"S1RLO", 467},
               {"S0RHI", 389},    {"S1RHI", 200},    {"S5RHI", 0},    {"CHI", 0}};
  for (const Case& c : cases) EXPECT_EQ(Rec(kDinput, c.name).DefaultN, c.value) << c.name;
}

TEST_F(DigitalModelsTest, StateCharacterDefaultsAndChecks) {
  EXPECT_EQ(StateCharOf(Rec(kDoutput, "S0NAME").DefaultN), '0');
  EXPECT_EQ(StateCharOf(Rec(kDinput, "S1NAME").DefaultN), '1');
  // The character is stored in the numeric default; 0 means that no character is set, and such a
  // value prints as an empty pair of quotes.
  EXPECT_EQ(StateCharOf(Rec(kDoutput, "SXNAME").DefaultN), 0);
  EXPECT_EQ(ModelValueText(Rec(kDoutput, "S0NAME"), Rec(kDoutput, "S0NAME").DefaultN), "\"0\"");
  EXPECT_EQ(ModelValueText(Rec(kDoutput, "S2NAME"), Rec(kDoutput, "S2NAME").DefaultN), "\"\"");
}

TEST_F(DigitalModelsTest, NewModelsPresetMinusOne) {
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(NewModelValue(kUgate, i, false), -1) << i;
    EXPECT_EQ(NewModelValue(kUgate, i, true), 0) << i;
  }
  // The PLD does not preset, but its delays default to -1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(NewModelValue(kUpld, i, false), -1) << i;
  // The -1 default does not cover the whole row: COMPOFFSET starts at 1.
  EXPECT_EQ(NewModelValue(kUpld, ModelParamIndex(kUpld, "COMPOFFSET"), false), 1);
  EXPECT_EQ(Rec(kUpld, "OFFSET").Kind, 'G');
}

TEST_F(DigitalModelsTest, InputOutputModel) {
  EXPECT_EQ(NewModelValue(kUio, ModelParamIndex(kUio, "DRVH"), false), 50);
  EXPECT_EQ(NewModelValue(kUio, ModelParamIndex(kUio, "DRVL"), false), 50);
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"ATOD1", "AtoDDefault"},
               {"ATOD4", "AtoDDefault"},
               {"DTOA1", "DtoADefault"},
               {"DTOA3", "DtoADefault"},
               {"DIGPOWER", "DIGIFPWR"}};
  for (const Case& c : cases) {
    const ModelParameter& p = Rec(kUio, c.name);
    EXPECT_EQ(p.ValueType, kValueText) << c.name;
    ASSERT_NE(p.DefaultText, nullptr) << c.name;
    EXPECT_STREQ(p.DefaultText, c.text);
  }
  EXPECT_EQ(ModelValueText(Rec(kUio, "ATOD1"), 0, Rec(kUio, "ATOD1").DefaultText), "\"AtoDDefault\"");
  // Text is cut to 32 characters before the quotes are added, so 40 characters come out as 34 with
  // the quotes.
  EXPECT_EQ(ModelValueText(Rec(kUio, "ATOD1"), 0, std::string(40, 'x').c_str()),
            "\"" + std::string(32, 'x') + "\"");
  EXPECT_EQ(Rec(kUio, "TSWLH1").DefaultText, nullptr);
}

TEST_F(DigitalModelsTest, TransferGateHasNoParameters) {
  EXPECT_EQ(ListedParamCount(kUbgt), 0);
  EXPECT_EQ(ModelParamIndex(kUbgt, "TPLHMN"), -1);
  // Index 0 has no record in this row, and the start value is then 0.
  EXPECT_EQ(NewModelValue(kUbgt, 0, false), 0);
}

TEST_F(DigitalModelsTest, NumberValueText) {
  const ModelParameter& p = *ModelParamRecord(1, 1);
  EXPECT_EQ(ModelValueText(p, kNotGiven), "undefined");
  EXPECT_EQ(ModelValueText(p, 1e-14), "1e-14");
  // Numbers are printed with 12 significant digits.
  EXPECT_EQ(ModelValueText(p, 1.0 / 3), "0.333333333333");
}

}  // namespace
}  // namespace orvx
