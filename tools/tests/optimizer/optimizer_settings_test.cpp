/*
 * Checks how optimizer settings move between text, parsed numbers, profile sections and binary
 * archives. Settings hold the typed text, and ParseValues derives the numbers from it; reading a
 * section parses as well, while construction and CopyFrom leave the numbers alone. The helpers run
 * one exchange function in both directions, so a written block can be fed back in and compared.
 * Methods appear as numbers: 0 Powell, 1 Hooke, 2 Levenberg-Marquardt, 3 differential evolution.
 */
#include "tools/optimizer/methods/optimizer_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/archive.h"
#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"

namespace orvx {
namespace {

std::vector<int> Methods(const OptimizerSettings& s) {
  std::vector<int> out;
  for (int i = 0; i < s.methods.Count(); ++i) out.push_back(s.methods[i].method);
  return out;
}

// The same ExchangeSettingsSection serves both directions; setting mode to 1 after the sink is
// opened selects writing, which ReadBlock does not do.
std::string WriteBlock(OptimizerSettings& s) {
  std::string text;
  CProfileFile f;
  f.OpenStringSink(&text);
  f.mode = 1;
  EXPECT_EQ(ExchangeSettingsSection(f, s), 0);
  return text;
}

// ASSERT_EQ needs a function that returns void, and its failure leaves just this helper: the
// calling test goes on with s as it was.
void ReadBlock(OptimizerSettings& s, const std::string& text) {
  CProfileFile f;
  ASSERT_EQ(f.OpenMemoryText(text), 0);
  ExchangeSettingsSection(f, s);
}

TEST(tools_optimizer_settings, DefaultsOfBothModes) {
  OptimizerSettings circuit(0), model(1);
  EXPECT_EQ(Methods(circuit), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Methods(model), (std::vector<int>{0, 1, 2}));
  // Written in key order, as typed; the parsed numbers wait for ParseValues.
  EXPECT_EQ(WriteBlock(circuit),
            "POWELL_TOL=1e-4\r\nPOWELL_RelPercentTol=.1\r\nPOWELL_PercentTol=1m\r\nHOOKE_TOL=1e-4\r\n"
            "HOOKE_PercentTol=1m\r\nHOOKE_RHO=.3\r\nHOOKE_EPSILON=1e-9\r\nHOOKE_ITERMAX=1000\r\n"
            "DE_MAXITER=200\r\nDE_IPRINT=50\r\nDE_PCROS=.9\r\nDE_FACT=.5\r\nDE_MULTIPLIER=5\r\n"
            "InitialRangeFactor=2\r\nInitializeEach=False\r\n"
            "Method=Powell\r\nMethod=Hooke\r\nMethod=LM\r\nMethod=DE\r\n");
  EXPECT_EQ(model.powellTolText, "1u");
  EXPECT_EQ(model.powellRelPercentTolText, "1m");
  EXPECT_EQ(model.hookeTolText, "1u");
  // A fresh object shows 0 although its text already reads 1e-4, because nothing has parsed it
  // yet.
  EXPECT_EQ(OptimizerSettings(0).powellTol, 0);

  // Without Levenberg-Marquardt allowed only the circuit optimizer drops it.
  circuit.ResetMethodList(0, 0);
  model.ResetMethodList(0, 0);
  // Method 3 goes along with 2 here, so the circuit list shrinks from four entries to two.
  EXPECT_EQ(Methods(circuit), (std::vector<int>{0, 1}));
  EXPECT_EQ(Methods(model), (std::vector<int>{0, 1, 2}));
}

TEST(tools_optimizer_settings, ParseValuesSuffixesAndSaturation) {
  OptimizerSettings s(1);
  // Each text probes one conversion rule: 1e12 is beyond int and stops at INT_MAX, -2.7 is cut
  // toward zero to -2 (rounding down would give -3), and text that is no number gives 0.
  s.hookeIterMaxText = "1e12";
  s.deMultiplierText = "-2.7";
  s.deFactText = "not a number";
  s.ParseValues();
  EXPECT_DOUBLE_EQ(s.powellTol, 1e-6);
  EXPECT_DOUBLE_EQ(s.powellPercentTol, 1e-3);
  EXPECT_DOUBLE_EQ(s.hookeRho, 0.3);
  EXPECT_EQ(s.hookeIterMax, INT_MAX);
  EXPECT_EQ(s.deMultiplier, -2);
  EXPECT_EQ(s.deFact, 0);
  EXPECT_DOUBLE_EQ(s.initialRangeFactor, 2);
  EXPECT_EQ(SaturatingInt32(-1e30), INT_MIN);
}

TEST(tools_optimizer_settings, BlockRoundTripAndMethodLines) {
  OptimizerSettings written(0);
  written.powellTolText = "2e-5";
  // An expression must come back as typed, not as its value.
  written.hookeIterMaxText = "{n*2}";
  written.initializeEach = 1;
  written.methods.Clear();
  // Appended in the reverse of the default order, so that {3, 0} below proves the lines keep their
  // order.
  written.methods.Append(kMethodDifferentialEvolution);
  written.methods.Append(kMethodPowell);
  const std::string text = WriteBlock(written);

  // Built for the other mode on purpose: reading replaces the texts and the list but must leave
  // mode at 1.
  OptimizerSettings back(1);
  ReadBlock(back, text + "[Next Section]\r\nMethod=Hooke\r\n");
  EXPECT_EQ(back.mode, 1);
  EXPECT_EQ(back.powellTolText, "2e-5");
  EXPECT_DOUBLE_EQ(back.powellTol, 2e-5);  // parsed after reading
  EXPECT_EQ(back.hookeIterMaxText, "{n*2}");
  EXPECT_EQ(back.initializeEach, 1);
  EXPECT_EQ(Methods(back), (std::vector<int>{3, 0}));  // stops at the next section

  struct Case {
    const char* lines;
    std::vector<int> methods;
  } cases[] = {
      {"POWELL_TOL=1\r\n", {}},  // no "Method" line: an empty list
      {"Method=lm\r\nmethod=de\r\n", {2, 3}},
      {"Method=Levenberg-Marquardt\r\nMethod=Hooke\r\n", {1}},  // long names are dropped
      {"Method=Hooke\r\nMethod=DEFAULT\r\n", {0, 1, 2, 3}},
      {"hooke_rho=.7\r\nUnknown=3\r\nMethod=Powell\r\n", {0}},
  };
  // Every case starts from the model defaults {0, 1, 2}, so an empty result means that reading
  // emptied the list. DEFAULT replaces what came before it: Hooke is gone, and all four methods
  // appear even in mode 1.
  for (const Case& c : cases) {
    OptimizerSettings s(1);
    ReadBlock(s, c.lines);
    EXPECT_EQ(Methods(s), c.methods) << c.lines;
  }
  OptimizerSettings s(1);
  ReadBlock(s, "hooke_rho=.7\r\n");
  EXPECT_EQ(s.hookeRhoText, ".7");

  std::string many;
  // Twenty Hooke lines fill the list. The last line is Default because, if it were obeyed, it
  // would replace the list with four entries and the count would show it.
  for (int i = 0; i < 21; ++i) many += i == 20 ? "Method=Default\r\n" : "Method=Hooke\r\n";
  ReadBlock(s, many);
  EXPECT_EQ(s.methods.Count(), kMaxMethodListEntries);  // the 21st line is ignored
  EXPECT_EQ(s.methods[19].method, kMethodHooke);
}

TEST(tools_optimizer_settings, CopySameAndClear) {
  OptimizerSettings source(0), target(1);
  source.hookeRhoText = ".6";
  source.initializeEach = 1;
  source.methods[1].best = 7;
  // Parsing before the copy gives the target numbers of its own: powellTol stays 1e-6 from "1u"
  // although the copied text now says 1e-4.
  target.ParseValues();
  target.CopyFrom(source);
  EXPECT_EQ(target.mode, 1);
  EXPECT_EQ(target.hookeRhoText, ".6");
  EXPECT_DOUBLE_EQ(target.hookeRho, 0.3);  // numbers follow only after ParseValues
  EXPECT_DOUBLE_EQ(target.powellTol, 1e-6);
  EXPECT_EQ(target.methods[1].best, 7);
  EXPECT_TRUE(target.SameMethods(source));
  target.methods.Append(kMethodPowell);
  EXPECT_FALSE(target.SameMethods(source));
  target.ClearResults();
  EXPECT_EQ(target.methods[1].best, 0);
}

TEST(tools_optimizer_settings, MethodListRecords) {
  MethodList list;
  list.Append(kMethodLevenbergMarquardt);
  list.Append(kMethodHooke);
  list[1].best = 0.25;
  list[1].resultCode = 15056;
  list[1].evaluations = 77;
  Archive out;
  ASSERT_EQ(list.Serialize(out), 0);
  const std::string& bytes = out.Bytes();
  // The layout is a two-byte count, low byte first, then 24 bytes per entry: method at 0, best at
  // 8, result code at 16 and evaluations at 20. The second record therefore starts at byte 26.
  ASSERT_EQ(bytes.size(), 2u + 2 * 24);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x02\x00", 2));
  const char* second = bytes.data() + 2 + 24;
  std::int32_t method, code, evaluations;
  double best;
  // Copied out with memcpy because the records start at odd multiples of two and are not aligned
  // for a double.
  std::memcpy(&method, second, 4);
  std::memcpy(&best, second + 8, 8);
  std::memcpy(&code, second + 16, 4);
  std::memcpy(&evaluations, second + 20, 4);
  EXPECT_EQ(method, 1);
  EXPECT_EQ(best, 0.25);
  EXPECT_EQ(code, 15056);
  EXPECT_EQ(evaluations, 77);
  EXPECT_EQ(static_cast<int>(bytes[2]), 2);

  Archive in(bytes);
  MethodList back;
  ASSERT_EQ(back.Serialize(in), 0);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[1].evaluations, 77);

  // A stored count is not trusted: too many entries or too few bytes are refused.
  Archive truncated(bytes.substr(0, bytes.size() - 1));
  EXPECT_EQ(back.Serialize(truncated), 15007);
  // 0x15 is 21, one entry over the limit. All 21 records follow, so the count alone causes the
  // refusal; the explicit length keeps the zero byte in the string.
  std::string huge("\x15\x00", 2);
  huge.append(21 * 24, '\0');
  Archive tooMany(huge);
  EXPECT_EQ(back.Serialize(tooMany), 15009);
  EXPECT_EQ(back.Count(), 2);  // left as it was
}

}  // namespace
}  // namespace orvx
