/*
 * Pins the model type catalog's lookups to literal row numbers: row access, keyword to row,
 * keyword plus LEVEL to row, and display names in both directions. The tables are prepared once
 * for the suite and are global, so a test that edits a row has to put it back. The usual path is
 * keyword to row, row to its base, then base and LEVEL to the final row. Moving or inserting a
 * catalog row therefore means updating the case tables here.
 */
#include "catalog/model_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace orvx {
namespace {

class ModelTypesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
};

TEST_F(ModelTypesTest, TableShapeAndPwlRow) {
  const ModelTypeEntry& pwl = ModelTypeRow(kPwlModelType);
  EXPECT_EQ(pwl.ParamCount, 1);
  EXPECT_EQ(pwl.ValueCount, 1);
  // Params is null although ParamCount is 1, so loops over records must take their bound from
  // ListedParamCount, which gives 0 here.
  EXPECT_EQ(pwl.Params, nullptr);
  EXPECT_STREQ(pwl.Keyword, "PWL");
  EXPECT_STREQ(pwl.Description, "");
  EXPECT_EQ(ListedParamCount(kPwlModelType), 0);  // never walked
  EXPECT_EQ(ModelTypeRow(30).ParamCount, 0);
  EXPECT_EQ(ListedParamCount(30), 0);

  // Rows outside the table read as empty types instead of faulting.
  for (int bad : {-1, kModelTypeRows, 1000}) {
    // kModelTypeRows is the first index past the end, so the three values cover just below, just
    // above and far beyond the table.
    EXPECT_EQ(ModelTypeRow(bad).Params, nullptr);
    EXPECT_EQ(ListedParamCount(bad), 0);
    EXPECT_EQ(ModelParamIndex(bad, "IS"), -1);
    EXPECT_EQ(GetModelTypeName(bad), "");
  }

  for (int row = 0; row < kModelTypeRows; ++row) {
    const ModelTypeEntry& e = ModelTypeRow(row);
    // Values are addressed by parameter index, so a row may have spare value slots but never fewer
    // slots than parameters.
    EXPECT_GE(e.ValueCount, e.ParamCount) << row;
    // Polarity is handed to Default and Start to pick the N (0) or P (1) column, so no other
    // number is usable.
    EXPECT_TRUE(e.Polarity == 0 || e.Polarity == 1) << row;
    EXPECT_NE(e.Keyword, nullptr) << row;
  }
}

TEST_F(ModelTypesTest, KeywordResolvesToClassicRow) {
  struct Case {
    const char* keyword;
    int row;
  } cases[] = {{"nmos", 3},   {"PMOS", 16},    {"D", 1},    {"NPN", 2},   {"PNP", 15},       {"LPNP", 38},
               {"GASFET", 9}, {"R", 14},       {"sw", 10},  {"PWL", 113}, {"OPA", 0},        {"NIGBT", 43},
               {"RES", 14},   {"ISWITCH", 11}, {"XYZ", -1}, {"", -1},     {"NMOS LEVEL", -1}};
  // Case is ignored and the whole keyword has to match, so "NMOS LEVEL" finds nothing. Many rows
  // share a keyword; the classic one is returned, so "nmos" gives 3 and not 36. R and RES are two
  // spellings of row 14.
  for (const Case& c : cases) EXPECT_EQ(ModelTypeIndex(c.keyword), c.row) << c.keyword;
  // At most 49 characters are considered: a keyword longer than that never
  // matches a real one by accident of truncation.
  EXPECT_EQ(ModelTypeIndex(std::string(60, 'A')), -1);
}

TEST_F(ModelTypesTest, KeywordPlusLevelSelectsRow) {
  struct Case {
    const char* keyword;
    int level;
    int row;
  } cases[] = {{"nmos", 8, 36},  {"PMOS", 44, 42},   {"D", 4, 104},    {"D", 200, 105},   {"D", 2, 1},
               {"D", 3, -1},     {"GASFET", 4, 112}, {"GASFET", 2, 9}, {"GASFET", 5, -1}, {"NPN", 2, 44},
               {"PNP", 2, 45},   {"LPNP", 2, 45},    {"NPN", 21, 46},  {"PNP", 21, 47},   {"NPN", 500, 48},
               {"PNP", 501, 49}, {"NPN", 1, 2},      {"LPNP", 1, 38},  {"NPN", 3, -1},    {"OPA", 77, 0},
               {"NJF", 3, 4}};
  // LPNP with LEVEL 2 goes to row 38 and from there to 45, the same row as PNP, while LEVEL 1
  // keeps it at 38. OPA and NJF are not chosen by LEVEL, so 77 still gives row 0.
  for (const Case& c : cases)
    EXPECT_EQ(ModelTypeForLevel(BaseModelType(ModelTypeIndex(c.keyword)), c.level, false), c.row)
        << c.keyword << " LEVEL " << c.level;
}

TEST_F(ModelTypesTest, MosfetLevels) {
  struct Case {
    int level;
    int nRow;
  } cases[] = {{1, 3},      {2, 3},      {3, 3},       {4, 32},      {5, 34},     {7, 36},     {8, 36},
               {49, 36},    {53, 36},    {14, 39},     {54, 39},     {44, 41},    {102, 98},   {1020, 100},
               {1021, 102}, {1027, 106}, {10208, 108}, {10219, 110}, {11001, 50}, {11002, 52}, {11011, 54},
               {11012, 56}, {11013, 58}, {11014, 60},  {11015, 62},  {11016, 64}, {11021, 66}, {11022, 68},
               {11023, 70}, {11024, 72}, {11025, 74},  {11026, 76},  {20011, 78}, {20012, 80}, {20014, 82},
               {20015, 84}, {20021, 86}, {20022, 88},  {31001, 90},  {31004, 92}, {40001, 94}, {40004, 96}};
  for (const Case& c : cases) {
    // A P row directly follows its N row, except for the classic pair 3 and 16. LEVEL 8 gives 36
    // and 37, but LEVEL 1 gives 3 and 16.
    const int pRow = c.nRow == 3 ? 16 : c.nRow + 1;
    EXPECT_EQ(ModelTypeForLevel(3, c.level, false), c.nRow) << c.level;
    EXPECT_EQ(ModelTypeForLevel(16, c.level, false), pRow) << c.level;
  }
  for (int level : {6, 9, 13, 45, 11003, 20013, 99999, -1}) {
    EXPECT_EQ(ModelTypeForLevel(3, level, false), -1) << level;
    // Passing true admits LEVEL 0 alone; an unknown level still has to fail with the flag set.
    EXPECT_EQ(ModelTypeForLevel(16, level, true), -1) << level;
  }
}

TEST_F(ModelTypesTest, LevelZeroOnlyWhenAllowed) {
  // These are the base rows that branch on LEVEL. Level 0 matches none of their variants, so the
  // flag decides between the base row itself and -1.
  for (int base : {1, 2, 3, 9, 15, 16, 38}) {
    EXPECT_EQ(ModelTypeForLevel(base, 0, true), base);
    EXPECT_EQ(ModelTypeForLevel(base, 0, false), -1);
  }
  // Rows that are not chosen by LEVEL keep themselves whatever the level.
  EXPECT_EQ(ModelTypeForLevel(4, 0, false), 4);
  EXPECT_EQ(ModelTypeForLevel(14, 12, false), 14);
}

// Every row's base is the classic row that its keyword finds, and the base
// sends the row's own level back to the row: the LEVEL switch and the table
// agree for every model type.
TEST_F(ModelTypesTest, BaseRowSharesKeywordAndLevelRoundTrips) {
  for (int row = 0; row < kModelTypeCount; ++row) {
    const int base = BaseModelType(row);
    EXPECT_STREQ(ModelTypeRow(base).Keyword, ModelTypeRow(row).Keyword) << row;
    EXPECT_EQ(ModelTypeIndex(ModelTypeRow(row).Keyword), base) << row;
    // Taking the base twice changes nothing, so callers may apply it without knowing whether they
    // already hold a base row.
    EXPECT_EQ(BaseModelType(base), base) << row;
  }
  // The trip has to keep polarity as well as model: row 37 goes to base 16, and LEVEL 8 from there
  // leads back to 37, not to the N row 36.
  struct Case {
    int row;
    int level;
  } cases[] = {{104, 4}, {105, 200}, {112, 4}, {44, 2},  {47, 21},    {48, 500},   {49, 501},   {33, 4},
               {35, 5},  {37, 8},    {40, 14}, {42, 44}, {51, 11001}, {77, 11026}, {97, 40004}, {111, 10219}};
  for (const Case& c : cases)
    EXPECT_EQ(ModelTypeForLevel(BaseModelType(c.row), c.level, false), c.row) << c.row;
}

TEST_F(ModelTypesTest, DisplayNames) {
  // The display name is AltName, or the description when AltName is null or empty. Both forms of a
  // missing AltName occur in the table.
  EXPECT_EQ(GetModelTypeName(18), "Doutput");          // empty AltName
  EXPECT_EQ(GetModelTypeName(44), "Mextram 504 NPN");  // null AltName
  EXPECT_EQ(GetModelTypeName(2), "NPN");
  EXPECT_EQ(GetModelTypeName(36), "NMOS LEVEL 8 (BSIM 3)");

  // Six bytes hold five characters and the terminator, so a longer name is cut to "Mextr" and
  // still ends properly.
  char buffer[6];
  EXPECT_STREQ(GetModelTypeName(buffer, sizeof buffer, 44), "Mextr");
  EXPECT_STREQ(GetModelTypeName(buffer, sizeof buffer, 2), "NPN");

  EXPECT_EQ(FindModelTypeByName("doutput"), 18);
  EXPECT_EQ(FindModelTypeByName("MEXTRAM 504 npn"), 44);
  EXPECT_EQ(FindModelTypeByName("tline"), 7);
  EXPECT_EQ(FindModelTypeByName("PWL"), -1);                // row 113 is never walked
  EXPECT_EQ(FindModelTypeByName("Transmission Line"), -1);  // shadowed by its AltName
  EXPECT_EQ(FindModelTypeByName(""), -1);
}

TEST_F(ModelTypesTest, DefaultSanityChecks) {
  struct Case {
    int row;
    const char* text;
  } cases[] = {{0, "GBW>1e6"}, {1, "RS<1"},     {2, "BF>100"},    {3, "VTO>3"},
               {4, "BETA>.1"}, {8, "MS>400K"},  {9, "VTO<-2"},    {15, "BF>50"},
               {16, "VTO<3"},  {17, "BETA>.1"}, {43, "MUN>1000"}, {5, ""},
               {14, ""},       {31, ""},        {36, ""},         {113, ""}};
  // N and P rows have their own texts even where they share parameters: row 3 has VTO>3 and row 16
  // VTO<3. Row 36 has none, though its keyword is the same as row 3's.
  for (const Case& c : cases) EXPECT_EQ(ModelTypeRow(c.row).SanityCheck, c.text) << c.row;
}

TEST_F(ModelTypesTest, PreparingAgainKeepsUserEditedSanityCheck) {
  // The text has to differ from the default "RS<1", or the test could not tell a kept edit from a
  // restored default.
  ModelTypeRow(1).SanityCheck = "RS<2";
  PrepareModelTables();
  EXPECT_EQ(ModelTypeRow(1).SanityCheck, "RS<2");
  // The table outlives this test, so leaving the edit in place would make DefaultSanityChecks
  // depend on the order of the tests.
  ModelTypeRow(1).SanityCheck = "RS<1";
}

TEST_F(ModelTypesTest, PolarityPicksDefaultColumnOfSharedArrays) {
  // Pointers are compared, not contents: the rows use one array, so changing a record changes it
  // for both polarities.
  EXPECT_EQ(ModelTypeRow(2).Params, ModelTypeRow(15).Params);
  EXPECT_EQ(ModelTypeRow(2).Params, ModelTypeRow(38).Params);
  EXPECT_EQ(ModelTypeRow(3).Params, ModelTypeRow(16).Params);
  EXPECT_EQ(ModelTypeRow(4).Params, ModelTypeRow(17).Params);
  EXPECT_EQ(ModelTypeRow(2).Polarity, 0);
  EXPECT_EQ(ModelTypeRow(15).Polarity, 1);
  EXPECT_EQ(ModelTypeRow(38).Polarity, 1);

  // JFET VTO: one default, but the fit starts on the polarity's side.
  const ModelParameter& vto = *ModelParamRecord(17, ModelParamIndex(17, "VTO"));
  EXPECT_EQ(vto.Default(ModelTypeRow(17).Polarity), -2);
  EXPECT_EQ(vto.Start(ModelTypeRow(4).Polarity), -2);
  EXPECT_EQ(vto.Start(ModelTypeRow(17).Polarity), 2);
}

TEST_F(ModelTypesTest, LongestParamNameIsTheLongestName) {
  // The length counts characters without a terminator, so a buffer for the name needs one byte
  // more.
  EXPECT_EQ(LongestParamName(2), 12);  // T_REL_GLOBAL
  EXPECT_EQ(LongestParamName(10), 4);  // ROFF
  EXPECT_EQ(LongestParamName(30), 0);  // no parameters
  EXPECT_EQ(LongestParamName(-1), 0);
}

}  // namespace
}  // namespace orvx
