/*
 * Checks the text that BuildSourceValueText assembles from separate field strings: a DC part, an
 * AC part, then the function name with its parameters. The Build helper writes into a fresh
 * string, so its expectations are the whole output, while one case passes a filled string to show
 * that old content is replaced. The cases cover the blank after a part, where a parameter list
 * stops, and kinds that leave the usual path.
 */
#include "engine/run/source_value_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvx {
namespace {

std::string Build(int kind, SourceValueFields fields) {
  std::string out;
  BuildSourceValueText(out, kind, fields);
  return out;
}

TEST(SourceValueText, PartsInOrderWithTheirBlanks) {
  SourceValueFields dcOnly;
  dcOnly.dc = "5";
  EXPECT_EQ(Build(kSourceFunctionNone, dcOnly), "DC 5 ");

  // A phase alone still needs a magnitude in front of it, so 0 is written there; otherwise 90
  // would read as the magnitude.
  SourceValueFields phaseOnly;
  phaseOnly.acPhase = "90";
  EXPECT_EQ(Build(kSourceFunctionNone, phaseOnly), "AC 0 90 ");

  SourceValueFields all;
  all.dc = "1";
  all.acMagnitude = "2";
  all.acPhase = "";  // empty counts as not given
  all.parameters[0] = "0";
  all.parameters[1] = "5";
  all.parameters[2] = "1k";
  EXPECT_EQ(Build(kSourceFunctionSin, all), "DC 1 AC 2 Sin 0 5 1k");

  EXPECT_EQ(Build(kSourceFunctionNone, {}), "");
  EXPECT_EQ(Build(-1, dcOnly), "DC 5 ");
}

TEST(SourceValueText, ParametersStopAtTheLastGivenOne) {
  SourceValueFields gaps;
  // Index 1 stays null between two given values and comes out as 0, which keeps 3 in the third
  // position.
  gaps.parameters[0] = "1";
  gaps.parameters[2] = "3";
  EXPECT_EQ(Build(kSourceFunctionPulse, gaps), "Pulse 1 0 3");

  // Parameters beyond the kind's count are never written.
  SourceValueFields many;
  for (const char*& p : many.parameters) p = "9";
  EXPECT_EQ(Build(kSourceFunctionGaussian, many), "Gaussian 9 9 9 9");
  EXPECT_EQ(Build(kSourceFunctionSffm, many), "SFFM 9 9 9 9 9");
  EXPECT_EQ(Build(kSourceFunctionNoise, many), "Noise 9 9 9 9 9");
  EXPECT_EQ(Build(kSourceFunctionExp, many), "Exp 9 9 9 9 9 9");
  EXPECT_EQ(Build(kSourceFunctionPulse, many), "Pulse 9 9 9 9 9 9 9");
  EXPECT_EQ(Build(kSourceFunctionPulse, {}), "Pulse");
}

TEST(SourceValueText, PointListAndDefine) {
  SourceValueFields pwl;
  pwl.parameters[0] = "0 0 1m 5";
  EXPECT_EQ(Build(kSourceFunctionPwl, pwl), "PWL 0 0 1m 5");
  EXPECT_EQ(Build(kSourceFunctionPwl, {}), "PWL");

  // This kind copies the dc field alone; the magnitude and the parameter set here do not appear.
  SourceValueFields define;
  define.dc = "Sin(0 1 1k)";
  define.acMagnitude = "1";
  define.parameters[0] = "7";
  std::string out = "old";
  BuildSourceValueText(out, kSourceFunctionDefine, define);
  EXPECT_EQ(out, "Sin(0 1 1k)");
  EXPECT_EQ(Build(kSourceFunctionDefine, {}), "");
  EXPECT_EQ(Build(99, define), "DC Sin(0 1 1k) AC 1 ");  // unknown kinds write no function
}

}  // namespace
}  // namespace orvx
