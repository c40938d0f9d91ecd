// The dynamic modes' rules without windows: switching between the modes
// over a recording host, the value formats of every quantity pair, the
// information text and where it goes, the quantity choice rules and the
// stepping order through frequency and temperature lists.
#include "plots/plot2d/dynamic_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "engine/analysis/documents/run_lifecycle.h"

namespace orvx {
namespace {

// Records what the controller asks, with the mode each edit pass saw.
class RecordingHost : public DynamicModeHost {
 public:
  // Kept in call order and compared as a whole list by most of the mode tests, so a reordered,
  // extra or absent host call fails them.
  std::vector<std::string> calls;
  bool running = false;
  void EditAllCircuits() override {
    // The mode is read while the pass runs, not afterwards, so the log shows what circuit code
    // would see at that moment. This is how a last DC pass made on leaving AC becomes visible as
    // "edit 7 final".
    calls.push_back("edit " + std::to_string(CurrentDynamicMode()) +
                    (DynamicModes().FinalUpdate() ? " final" : ""));
  }
  void InsertDynamicMenu(int mode) override { calls.push_back("menu " + std::to_string(mode)); }
  void RemoveDynamicMenu() override { calls.push_back("unmenu"); }
  void SetDynamicTimer(bool on) override { calls.push_back(on ? "timer on" : "timer off"); }
  void ClearDynamicValues() override { calls.push_back("clear"); }
  void OpenLimitsDialog(int mode) override { calls.push_back("dialog " + std::to_string(mode)); }
  bool RunInProgress() override { return running; }
};

// DynamicModes() keeps its state between calls, so each test has to begin with its own host and
// end with the mode off.
class DynamicModeTest : public ::testing::Test {
 protected:
  void SetUp() override { DynamicModes().SetHost(&host_); }
  void TearDown() override {
    // Stop comes before the host is taken away, since ending a mode calls the host. The pointer is
    // then cleared because host_ dies with the fixture while the controller lives on.
    DynamicModes().Stop(false);
    DynamicModes().SetHost(nullptr);
  }
  RecordingHost host_;
};

TEST_F(DynamicModeTest, SameCommandTwiceSwitchesOffOtherSwitchesInOneStep) {
  // The second argument decides about the limits dialog: false opens it as the last step of
  // starting, true starts the mode without it.
  DynamicModes().Start(kCmdDynamicAC, false);
  EXPECT_EQ(DynamicModes().Mode(), kDynamicAC);
  EXPECT_EQ(CurrentDynamicMode(), kDynamicAC);
  EXPECT_EQ(CurrentAnalysis().dynamicMode, kDynamicAC);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"menu 6", "timer on", "edit 6", "dialog 6"}));

  // Dynamic DC while AC is on: AC ends (with its DC pass), DC starts.
  host_.calls.clear();
  DynamicModes().Start(kCmdDynamicDC, true);
  EXPECT_EQ(DynamicModes().Mode(), kDynamicDC);
  // The leaving mode is wound up completely before the new one touches the host. The final pass
  // already sees mode 7 (DC) although AC is the mode being left, and it runs before the menu and
  // timer go.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"edit 7 final", "unmenu", "timer off", "clear", "menu 7",
                                                   "timer on", "edit 7"}));

  host_.calls.clear();
  DynamicModes().Start(kCmdDynamicDC, false);
  EXPECT_FALSE(DynamicModes().On());
  EXPECT_EQ(CurrentDynamicMode(), kNoDynamicMode);
  EXPECT_EQ(CurrentAnalysis().dynamicMode, kNoDynamicMode);
  // Leaving DC needs no final edit pass, unlike leaving AC. No dialog opens either, although the
  // argument is false, because the command only switched the mode off.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"unmenu", "timer off", "clear"}));
}

TEST_F(DynamicModeTest, LeavingACEndsWithADCPassAndNothingStartsDuringARun) {
  DynamicModes().Start(kCmdDynamicAC, true);
  host_.calls.clear();
  DynamicModes().Start(kCmdDynamicAC, true);
  EXPECT_FALSE(DynamicModes().On());
  ASSERT_FALSE(host_.calls.empty());
  EXPECT_EQ(host_.calls.front(), "edit 7 final");
  // The final flag holds only during the closing pass; if it stayed set, later edit passes would
  // be taken for final ones.
  EXPECT_FALSE(DynamicModes().FinalUpdate());

  host_.calls.clear();
  host_.running = true;
  // With a run in progress the command is refused before any host call, so no menu or timer is
  // left behind.
  DynamicModes().Start(kCmdDynamicDC, false);
  EXPECT_FALSE(DynamicModes().On());
  EXPECT_TRUE(host_.calls.empty());
  // Another command is not a mode.
  host_.running = false;
  // The running flag is cleared first, so that the refusal here can come only from the command
  // number.
  DynamicModes().Start(17627, false);
  EXPECT_FALSE(DynamicModes().On());
}

// Every code pair over one value, against numbers worked by hand:
// 3 + 4j has magnitude 5 (13.9794 dB) and phase 53.1301 degrees.
TEST(DynamicValues, EveryQuantityPairOfAValue) {
  const double re = 3, im = 4;
  const double first[] = {5, 20 * std::log10(5.0), 3, -7};
  const double second[] = {std::atan2(4.0, 3.0) * 180 / M_PI, std::atan2(4.0, 3.0), 4, -9};
  // The loops rely on consecutive codes: Mag, DB, Real, none from kQuantityMag, and Degrees,
  // Radians, Imag, none from kQuantityDegrees. The expected arrays follow the same order, and
  // their last entries equal the starting values of the pair.
  for (int f = 0; f < 4; ++f)
    for (int s = 0; s < 4; ++s) {
      DynamicValuePair pair{-7, -9};  // "none" leaves its half as it was
      ConvertDynamicValue(kDynamicAC, kQuantityMag + f, kQuantityDegrees + s, re, im, &pair);
      EXPECT_NEAR(pair.first, first[f], 1e-9) << f << "," << s;
      EXPECT_NEAR(pair.second, second[s], 1e-9) << f << "," << s;
      const std::string text = FormatDynamicPair(kDynamicAC, kQuantityMag + f, kQuantityDegrees + s, pair, 4);
      const std::size_t commas = std::count(text.begin(), text.end(), ',');
      // The comma separates two shown halves, so it appears only when neither is "none"; a single
      // value stands without it.
      EXPECT_EQ(commas, f < 3 && s < 3 ? 1u : 0u) << text;
      EXPECT_EQ(text.empty(), f == 3 && s == 3) << text;
    }
  EXPECT_EQ(FormatDynamicValue(kDynamicAC, kQuantityMag, kQuantitySecondNone, 3, 4, 4), "5");
  EXPECT_EQ(FormatDynamicValue(kDynamicAC, kQuantityFirstNone, kQuantityImag, 3, 4, 4), "4");
  EXPECT_EQ(FormatDynamicValue(kDynamicAC, kQuantityMag, kQuantityDegrees, 0, 0, 4), "0,0");
  // A zero magnitude in dB.
  DynamicValuePair zero;
  ConvertDynamicValue(kDynamicAC, kQuantityDB, kQuantitySecondNone, 0, 0, &zero);
  EXPECT_EQ(zero.first, -1000);
  ConvertDynamicValue(kDynamicAC, kQuantityDB, kQuantitySecondNone, 1e-300, 0, &zero);
  // 20 log10(1e-300) would be -6000, so the floor of -1000 holds for tiny magnitudes too, not just
  // for an exact zero.
  EXPECT_NEAR(zero.first, -1000, 1e-9);
  // Outside dynamic AC the real part only.
  EXPECT_EQ(FormatDynamicValue(kDynamicDC, kQuantityMag, kQuantityDegrees, 0.75, 4, 4), "750m");
  EXPECT_EQ(DynamicFormatDescription(kQuantityMag, kQuantityDegrees), "Mag, Degrees");
  EXPECT_EQ(DynamicFormatDescription(kQuantityFirstNone, kQuantityImag), "Imag");
}

TEST(DynamicQuantities, FixPairAndTheButtonsThatStayEnabled) {
  struct Case {
    int first, second, fixed;
  } cases[] = {{kQuantityMag, kQuantityImag, kQuantityDegrees},     {kQuantityDB, kQuantityImag, kQuantityDegrees},
               {kQuantityReal, kQuantityDegrees, kQuantityImag},    {kQuantityReal, kQuantityRadians, kQuantityImag},
               {kQuantityFirstNone, kQuantitySecondNone, kQuantityDegrees},
               {kQuantityMag, kQuantityRadians, kQuantityRadians}, {kQuantityReal, kQuantitySecondNone, kQuantitySecondNone}};
  // The first choice wins and only the second is adjusted: Mag or dB with Imag becomes Degrees,
  // Real with an angle becomes Imag, and none with none becomes Degrees so that something is
  // shown. Pairs that already fit stay as they are.
  for (const Case& c : cases) {
    int first = c.first, second = c.second;
    FixQuantityPair(&first, &second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.fixed) << c.first << "," << c.second;
  }
  // The states are indexed by code minus kQuantityMag. The disabled buttons checked here are the
  // second choices that FixQuantityPair would replace.
  const QuantityButtonStates real = EnableQuantityButtons(kQuantityReal);
  EXPECT_FALSE(real.enabled[kQuantityDegrees - kQuantityMag]);
  EXPECT_FALSE(real.enabled[kQuantityRadians - kQuantityMag]);
  EXPECT_TRUE(real.enabled[kQuantityImag - kQuantityMag]);
  const QuantityButtonStates none = EnableQuantityButtons(kQuantityFirstNone);
  EXPECT_FALSE(none.enabled[kQuantitySecondNone - kQuantityMag]);
  EXPECT_TRUE(none.enabled[kQuantityImag - kQuantityMag]);
  const QuantityButtonStates mag = EnableQuantityButtons(kQuantityMag);
  EXPECT_FALSE(mag.enabled[kQuantityImag - kQuantityMag]);
  EXPECT_TRUE(mag.enabled[kQuantitySecondNone - kQuantityMag]);
}

TEST(DynamicInfoText, LinesLimitAndPlace) {
  DynamicInfoFacts facts;
  facts.mode = kDynamicAC;
  facts.frequencyLabel = "Frequency";
  facts.frequency = 1000;
  facts.temperatureLabel = "Temperature";
  facts.temperature = 27;
  facts.shown = {"Node Voltages", "Currents"};
  EXPECT_EQ(BuildDynamicInfoText(facts),
            "Dynamic AC\r\nFrequency=1000\r\nTemperature=27\r\nDisplaying AC Node Voltages, Currents\r\n"
            "Format: Mag, Degrees");
  facts.mode = kDynamicDC;
  facts.shown.clear();
  facts.branchTitle = "R1=2k";
  // The frequency is still set in the facts, but DC leaves out its line and the format line.
  EXPECT_EQ(BuildDynamicInfoText(facts), "Dynamic DC\r\nTemperature=27\r\nR1=2k\r\n");
  facts.branchTitle = std::string(400, 'x');
  // The limit applies to the whole text, heading lines included, not to the branch title alone.
  EXPECT_EQ(BuildDynamicInfoText(facts).size(), kDynamicInfoTextMax);

  const std::int32_t unset[2] = {-1, -1}, kept[2] = {120, 88};
  std::int32_t x = 0, y = 0;
  // A position of -1, -1 means none was kept: x becomes 16 and y the text height plus 32, here 40
  // + 32 = 72. A kept position is used unchanged.
  DynamicInfoTextPosition(unset, 40, &x, &y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 72);
  DynamicInfoTextPosition(kept, 40, &x, &y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 88);
}

TEST(DynamicInfoText, MadeOnceUpdatedInPlaceAndRemoved) {
  std::unique_ptr<CCirDoc> doc(NewCircuitDocument());
  ASSERT_TRUE(doc);
  CCirThread& c = doc->circuit;
  const std::int32_t unset[2] = {-1, -1};
  auto height = [](const GridTextItem&) { return 30; };
  GridTextItem* made = PlaceDynamicInfoText(c, kDynamicDC, "Dynamic DC\r\nTemperature=27\r\n", false, unset, height);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->x, 16);
  EXPECT_EQ(made->y, 62);
  EXPECT_TRUE(IsDynamicInfoText(kDynamicDC, *made));
  EXPECT_FALSE(IsDynamicInfoText(kDynamicAC, *made));
  made->x = 200;  // moved by the user
  GridTextItem* again = PlaceDynamicInfoText(c, kDynamicDC, "Dynamic DC\r\nTemperature=50\r\n", false, unset, height);
  EXPECT_EQ(again, made);
  // An update replaces the text only; taking the default position again would undo the user's
  // move.
  EXPECT_EQ(again->x, 200);
  EXPECT_STREQ(again->block.text, "Dynamic DC\r\nTemperature=50\r\n");
  int texts = 0;
  for (CNode* n = c.gridTexts.head; n; n = n->next) ++texts;
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(PlaceDynamicInfoText(c, kDynamicDC, "", true, unset, height), nullptr);
  EXPECT_EQ(c.gridTexts.head, nullptr);
  // A text on a page that is not shown is not the live one.
  GridTextItem* hidden = PlaceDynamicInfoText(c, kDynamicAC, "Dynamic AC\r\n", false, unset, height);
  ASSERT_NE(hidden, nullptr);
  hidden->style.flags |= kStyleExcluded;
  // The item is still in the circuit's list, but the search passes over excluded ones.
  EXPECT_EQ(FindDynamicInfoText(c), nullptr);
  EXPECT_FALSE(IsLiveValueItemOnPage(c, *hidden, -1));
}

bool ParseList(const std::string& text, std::vector<double>* values, std::string* error) {
  std::stringstream in(text);
  std::string item;
  // Empty pieces are skipped, so "," gives no values and counts as an empty list, just as "" does.
  while (std::getline(in, item, ','))
    if (!item.empty()) values->push_back(std::stod(item));
  if (values->empty()) *error = "empty list";
  return !values->empty();
}

TEST(DynamicStepping, FrequenciesStepFastestPreviousWalksBack) {
  DynamicACStepper stepper;
  std::string error;
  std::vector<std::pair<double, double>> seen;
  for (int i = 0; i < 5; ++i) {
    // The first call starts at the first point and each later one advances. Four points exist, so
    // the fifth call wraps to 1000 at 27.
    ASSERT_TRUE(stepper.StartOrNext("1000,10000", "27,50", ParseList, &error));
    seen.emplace_back(stepper.Frequency(), stepper.Temperature());
  }
  const std::vector<std::pair<double, double>> expected = {
      {1000, 27}, {10000, 27}, {1000, 50}, {10000, 50}, {1000, 27}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(stepper.ManySteps());
  std::vector<std::pair<double, double>> back;
  for (int i = 0; i < 4; ++i) {
    // The stepper stands on the first point after wrapping, so the first step back goes round to
    // the last one, 10000 at 50.
    stepper.Previous();
    back.emplace_back(stepper.Frequency(), stepper.Temperature());
  }
  EXPECT_EQ(back, (std::vector<std::pair<double, double>>{{10000, 50}, {1000, 50}, {10000, 27}, {1000, 27}}));
  EXPECT_EQ(stepper.FrequencyText(), "1000");
  // The current frequency and the list as entered are kept apart, so stepping does not overwrite
  // the user's list.
  EXPECT_EQ(stepper.KeptFrequencyText(), "1000,10000");
  stepper.Stop();
  EXPECT_FALSE(stepper.Stepping());
}

TEST(DynamicStepping, EmptyListIsReportedAndLeavesTheStepperStopped) {
  DynamicACStepper stepper;
  std::string error;
  EXPECT_FALSE(stepper.StartOrNext("", "27", ParseList, &error));
  EXPECT_EQ(error, "empty list");
  EXPECT_FALSE(stepper.Stepping());
  // std::stod reads "1k" as 1, so the frequency list is accepted and the failure comes from the
  // temperatures. A half-valid start must not leave the stepper running.
  EXPECT_FALSE(stepper.StartOrNext("1k", ",", ParseList, &error));
  EXPECT_FALSE(stepper.Stepping());
  // One frequency and one temperature: the same point every time.
  ASSERT_TRUE(stepper.StartOrNext("5", "27", ParseList, &error));
  EXPECT_FALSE(stepper.ManySteps());
  ASSERT_TRUE(stepper.StartOrNext("5", "27", ParseList, &error));
  EXPECT_EQ(stepper.Frequency(), 5);
}

}  // namespace
}  // namespace orvx
