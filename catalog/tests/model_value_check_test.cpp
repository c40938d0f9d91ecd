/*
 * Feeds single parameter values to CheckModelParameterValue and compares the outcome with a
 * message id. A value passes through the range rule of its record's Kind and, for LEVEL, through
 * rules that depend on the model row. The fixture looks up the parameter by name, records the
 * report and folds result and report into one number, so the case tables can list plain ids. The
 * catalog tables have to be prepared before the first lookup.
 */
#include "catalog/model_value_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/tests/recording_check_owner.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

class ModelValueCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }

  // Returns the message id of a rejection, 0 when accepted, -1 when rejected
  // with the id-less "Level must be" text.
  int Check(int row, const char* name, double value, int exemptIndex = -1) {
    // A new owner for each call keeps the report count below limited to this one value.
    RecordingOwner owner;
    const int index = ModelParamIndex(row, name);
    EXPECT_GE(index, 0) << name;
    const int result =
        CheckModelParameterValue(&owner, "Q1", "a.cir", "line 3", index, row, value, exemptIndex);
    if (result == 0) {
      // An accepted value has to be silent as well as return 0.
      EXPECT_TRUE(owner.reports.empty());
      return 0;
    }
    EXPECT_EQ(result, kModelValueRejected);
    EXPECT_EQ(owner.reports.size(), 1u);
    // EXPECT does not leave the function, so this guard protects the access to reports[0]. The -2
    // matches no expected code, so the case fails too.
    if (owner.reports.empty()) return -2;
    last = owner.reports[0];
    // An id of 0 would look like acceptance, so it is mapped to -1.
    return last.messageId == 0 ? -1 : last.messageId;
  }

  // Holds the latest rejection. An accepted value leaves the older report in place, so read it
  // only right after a Check that was rejected.
  ModelCheckReport last;
};

TEST_F(ModelValueCheckTest, KindLetters) {
  // The cases sit on the limits of each rule: 14070 wants more than 0 (VJ takes 1e-30), 14071 at
  // least 0, 14072 the range 0 to 1, 14073 the range 0 to 3, 14074 the range 1 to 3, and 14085 the
  // range 1 to 4.
  struct Case {
    int row;
    const char* name;
    double value;
    int message;
  } cases[] = {
      {1, "VJ", 0, 14070},      {1, "VJ", 1e-30, 0},  {1, "M", 0, 0},          {1, "IS", -1, 14071},
      {1, "IS", 0, 0},          {2, "XCJC", 0, 0},    {2, "XCJC", 1, 0},       {2, "XCJC", 1.5, 14072},
      {2, "XCJC", -0.1, 14072}, {3, "NLEV", 3, 0},    {3, "NLEV", 4, 14073},   {3, "NLEV", -1, 14073},
      {0, "TYPE", 1, 0},        {0, "TYPE", 3, 0},    {0, "TYPE", 0.5, 14074}, {0, "LEVEL", 4, 14074},
      {0, "C", 0, 14070},       {0, "VEE", -1e9, 0},  {9, "LEVEL", 4, 0},      {9, "LEVEL", 5, 14085},
      {9, "LEVEL", 0, 14085},   {112, "LEVEL", 4, 0}, {2, "BF", -5, 14070},    {14, "R", -1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Check(c.row, c.name, c.value), c.message) << c.row << " " << c.name << " " << c.value;
}

TEST_F(ModelValueCheckTest, NotGivenPassesEveryRecord) {
  for (int row = 0; row < kModelTypeCount; ++row)
    for (int i = 0; i < ListedParamCount(row); ++i)
      EXPECT_EQ(CheckModelParameterValue(nullptr, "", "", "", i, row, kNotGiven, -1), 0) << row << " " << i;
}

TEST_F(ModelValueCheckTest, LevelRules) {
  // Diode and MOSFET rows tell two failures apart: on row 1, LEVEL 4 belongs to another diode row
  // (14083) while 7 belongs to none (14084). Bipolar rows answer a sibling's level with the
  // id-less text and an unknown one with 14080. The value 2.4 passes, so a whole number is not
  // demanded.
  struct Case {
    int row;
    double level;
    int message;  // -1: "Level must be %d"
  } cases[] = {
      {1, 1, 0},      {1, 2, 0},    {1, 2.4, 0},    {1, 4, 14083},   {1, 200, 14083}, {1, 7, 14084},
      {1, 0, 14084},  {3, 3, 0},    {16, 1, 0},     {3, 4, 14077},   {16, 8, 14077},  {3, 9, 14076},
      {16, 6, 14076}, {2, 1, 0},    {15, 3, 14080}, {38, 22, 14080}, {2, 2, -1},      {38, 500, -1},
      {112, 4, 0},    {112, 3, -1}, {0, 2, 0},      {9, 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.row, "LEVEL", c.level), c.message) << c.row << " " << c.level;

  EXPECT_EQ(Check(112, "LEVEL", 3), -1);
  EXPECT_EQ(last.text, "Level must be 4");
  EXPECT_EQ(Check(2, "LEVEL", 21), -1);
  // The text names the level of the row being checked, not of the row that LEVEL 21 would select.
  EXPECT_EQ(last.text, "Level must be 1");
}

TEST_F(ModelValueCheckTest, ExemptIndexSkipsLevelRulesButNotKind) {
  // The last argument is a parameter index. LEVEL is parameter 0 in these rows, so 0 exempts it
  // and 5 leaves the rules in force.
  EXPECT_EQ(Check(1, "LEVEL", 4, 0), 0);
  EXPECT_EQ(Check(3, "LEVEL", 8, 0), 0);
  EXPECT_EQ(Check(1, "LEVEL", 4, 5), 14083);
  EXPECT_EQ(Check(0, "LEVEL", 4, 0), 14074);  // the op-amp's LEVEL is a Kind check
}

TEST_F(ModelValueCheckTest, ReportCarriesContextAndText) {
  EXPECT_EQ(Check(1, "VJ", 0), 14070);
  EXPECT_EQ(last.paramName, "VJ");
  EXPECT_EQ(last.part, "Q1");
  EXPECT_EQ(last.file, "a.cir");
  EXPECT_EQ(last.context, "line 3");
  EXPECT_EQ(last.value, 0);
  EXPECT_NE(last.text.find("VJ"), std::string::npos);

  // The string table's wording wins; a stray conversion in it stays text.
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  strings.texts[14071] = "%s may not be negative: %s %d";
  Services::SetStrings(&strings);
  EXPECT_EQ(Check(1, "IS", -2.5), 14071);
  // The two %s take the name and then the value; nothing is left for %d, so it is copied as it
  // stands.
  EXPECT_EQ(last.text, "IS may not be negative: -2.5 %d");
}

TEST_F(ModelValueCheckTest, SilentWithoutOwnerAndSafeOnBadIndex) {
  const int vj = ModelParamIndex(1, "VJ");
  // The owner only receives the report; the result is the same without one.
  EXPECT_EQ(CheckModelParameterValue(nullptr, "", "", "", vj, 1, 0, -1), kModelValueRejected);
  EXPECT_EQ(CheckModelParameterValue(nullptr, "", "", "", 999, 1, 0, -1), 0);
  EXPECT_EQ(CheckModelParameterValue(nullptr, "", "", "", 0, 98, 0, -1), kModelValueRejected);  // no PSP level
  // Row 113 has no parameter array, so even index 0 counts as out of range and is accepted.
  EXPECT_EQ(CheckModelParameterValue(nullptr, "", "", "", 0, 113, 0, -1), 0);
}

TEST_F(ModelValueCheckTest, StateCharacters) {
  // S2NAME of the digital output stage: Kind D, empty by default.
  for (unsigned char c : {'0', '1', 'F', 'R', 'X', 'Z', '\0'})
    EXPECT_EQ(Check(18, "S2NAME", StateCharSlot(c)), 0) << c;
  // Case matters here: 'X' is accepted and 'x' is not. '2' has to stay last, because the next
  // check looks for it in the latest report.
  for (unsigned char c : {'Q', 'x', '2'}) EXPECT_EQ(Check(18, "S2NAME", StateCharSlot(c)), 14075) << c;
  EXPECT_NE(last.text.find("\"2\""), std::string::npos);
}

}  // namespace
}  // namespace orvx
