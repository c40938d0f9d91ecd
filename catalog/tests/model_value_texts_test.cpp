// Value texts with the not-given value, integer parameters, type lookups by
// display name and the LEVEL list of MOSFET models.
#include "catalog/model_value_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

class ModelValueTextsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
};

TEST_F(ModelValueTextsTest, IntegerAndUndefinedTexts) {
  struct Case {
    double value;
    const char* integer;
  };
  const Case cases[] = {{3.9, "3"}, {-2.5, "-2"}, {kNotGiven, "UNDEFINED"}, {0, "0"}, {1e300, "2147483647"}};
  char buffer[64];
  for (const Case& c : cases) EXPECT_STREQ(FormatIntOrUndefined(buffer, sizeof buffer, c.value), c.integer);
  EXPECT_STREQ(FormatParamValueOrUndefined(buffer, sizeof buffer, kNotGiven), "undefined");
  EXPECT_STREQ(FormatParamValueOrUndefined(buffer, sizeof buffer, 4700), "4.7K");
  EXPECT_STREQ(FormatParamValueOrUndefined(buffer, sizeof buffer, 0.25), "250m");
  EXPECT_STREQ(FormatParamValueOrUndefined(buffer, 4, kNotGiven), "und");  // cut to the buffer
}

TEST_F(ModelValueTextsTest, LookupsByNameAndIntegerFlag) {
  EXPECT_EQ(FindModelTypeByName("diode"), 1);
  EXPECT_EQ(FindModelTypeByName("nmos level 8 (bsim 3)"), 36);
  EXPECT_EQ(FindModelTypeByName("IGBT"), 43);  // no display name: the description
  EXPECT_EQ(FindModelTypeByName("no such"), -1);
  EXPECT_EQ(ModelParamIsInteger(3, ModelParamIndex(3, "LEVEL")), 1);
  EXPECT_EQ(ModelParamIsInteger(3, ModelParamIndex(3, "VTO")), 0);
  EXPECT_EQ(ModelParamIsInteger(500, 0), 0);
}

TEST_F(ModelValueTextsTest, LevelChoicesByteForByte) {
  // Levels of the thermal MOSFET types in table order (the NMOS and PMOS
  // rows of one model share theirs), each from its LEVEL default.
  EXPECT_EQ(LevelChoicesText(14078),
            "LEVEL must be 11014,11015,11016,11024,11025,11026,20014,20015,31004 or 40004.\n"
            "Thermal definitions must use a Thermal model.");
  // The classic NMOS and PMOS rows have no LEVEL default: "1,2,3" once. The
  // comma that takes the text past 100 characters ends the line.
  EXPECT_EQ(
      LevelChoicesText(14079),
      "LEVEL must be 1,2,3,4,5,8,14,44,11001,11002,11011,11012,11013,11021,11022,11023,20011,20012,20021,"
      "20022,\n31001,40001,102,1020,1021,1027,10208 or 10219.\n"
      "Non-Thermal definitions can not use a Thermal model.");
  EXPECT_EQ(
      LevelChoicesText(14076),
      "LEVEL must be 1,2,3,4,5,8,14,44,11001,11002,11011,11012,11013,11014,11015,11016,11021,11022,11023,"
      "11024,\n11025,11026,20011,20012,20014,20015,20021,20022,31001,31004,40001,40004,102,1020,1021,1027,"
      "10208 or 10219.");
}

TEST_F(ModelValueTextsTest, LevelChoicesAreReportedWithTheirLine) {
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  ReportLevelChoices(nullptr, nullptr, ".MODEL M1 NMOS LEVEL=99", 14079);
  Services::SetMessages(nullptr);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find(LevelChoicesText(14079)), std::string::npos)
      << messages.messages[0].text;
}

}  // namespace
}  // namespace orvx
