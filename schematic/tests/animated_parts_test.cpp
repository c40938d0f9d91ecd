/*
 * Drives clicks on switches and meters through ClickAnimatedPart and checks the attributes they
 * leave on the part. A fixture builds parts in a fresh circuit document, and a fake host stands in
 * for the simulator side: its fields set what the code under test is told about runs, areas and
 * buttons, and it logs the calls made back to it. Each test sets the host's fields, clicks at a
 * point and then reads the part's attributes, the log or both. Steps within a test build on the
 * state left by earlier clicks, so their order matters.
 */
#include "schematic/animated_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"

namespace orvx {
namespace {

struct AnimationHost : IAnimatedPartsHost {
  // With -1 no analysis is selected; MeterButtons relies on this, since its Amps click takes
  // effect at -1 but not at 0.
  int analysis = -1;
  bool running = false, dynamicShown = false, autoRerun = false;
  Rect area{0, 0, 100, 100};
  MeterButtons meter;
  bool hasMeter = true;
  // Scheduling and re-runs share one list, so a test can check their order as well as their
  // number.
  std::vector<std::string> calls;
  int AnalysisKind() override { return analysis; }
  bool RunActive() override { return running; }
  // Gives the same rectangle for whatever part is asked about, so a click hits or misses by its
  // point alone.
  bool SwitchArea(const ComponentItem*, Rect* out) override {
    *out = area;
    return true;
  }
  // Null stands for a meter without a run-time display. Otherwise the pointer leads to the host's
  // own record, so changes made by a click can be read back from it.
  MeterButtons* MeterButtonsOf(ComponentItem*) override { return hasMeter ? &meter : nullptr; }
  bool ScheduleDigitalSwitch(ComponentItem*, int level, int strength) override {
    calls.push_back("schedule " + std::to_string(level) + " " + std::to_string(strength));
    return true;
  }
  bool DynamicRunShown() override { return dynamicShown; }
  bool AutomaticRerun() override { return autoRerun; }
  void Rerun() override { calls.push_back("rerun"); }
};

class AnimatedPartsTest : public ::testing::Test {
 protected:
  std::unique_ptr<CCirDoc> doc_{NewCircuitDocument()};
  // Parts keep plain pointers to these definitions, so they live in the fixture rather than inside
  // a test's helper.
  ComponentDef spst_, spdt_, digital_, meter_;
  AnimationHost host_;

  void SetUp() override {
    spst_.type = kTypeSpstSwitchPart;
    spdt_.type = kTypeSpdtSwitchPart;
    digital_.type = kTypeDigitalSwitchPart;
    meter_.type = kTypeMeterPart;
  }
  // A null state or group leaves that attribute off the part altogether, which is a different case
  // from an attribute with empty text.
  ComponentItem* Part(ComponentDef* def, const char* state, const char* group = nullptr) {
    ComponentItem* part = doc_->circuit.NewComponent();
    part->definition = def;
    if (state) doc_->circuit.SetAttribute(part, kAttrIdState, state, false);
    if (group) doc_->circuit.SetAttribute(part, kAttrIdSwitchGroup, group, false);
    return part;
  }
  static std::string State(const ComponentItem* part) { return GetAttributeText(part, kAttrIdState); }
};

TEST_F(AnimatedPartsTest, GroupMarkersAreParsedOnce) {
  // One marker at most is taken off, in either letter case: "!NOT d" loses the "!" and keeps "NOT
  // d" as its name. "NOTE" stays whole because no blank follows the NOT.
  struct Case {
    const char* text;
    const char* name;
    bool inverted;
  } cases[] = {{"  A ", "A", false}, {"NOT A", "A", true},  {"not  b", "b", true},
               {"!  c", "c", true},  {"!NOT d", "NOT d", true}, {"NOTE", "NOTE", false},
               {"", "", false}};
  for (const Case& c : cases) {
    ComponentItem* part = Part(&spst_, "Open", c.text);
    const SwitchGroup group = ParseSwitchGroup(part);
    EXPECT_EQ(group.name, c.name) << c.text;
    EXPECT_EQ(group.inverted, c.inverted) << c.text;
  }
}

TEST_F(AnimatedPartsTest, ADoubleClickFlipsTheSwitchAndItsGroupFollows) {
  // SPDT "up" in lower case is on: it goes Down.
  ComponentItem* spdt = Part(&spdt_, "up");
  EXPECT_TRUE(ClickAnimatedPart(*doc_, spdt, {10, 10}, host_));
  EXPECT_EQ(State(spdt), "Down");
  EXPECT_TRUE(doc_->modified);

  // "NOT A" and "a": closing the second opens the first.
  ComponentItem* first = Part(&spst_, "Closed", "NOT A");
  ComponentItem* second = Part(&spst_, "Open", "a");
  ComponentItem* loner = Part(&spst_, "Open");
  EXPECT_TRUE(ClickAnimatedPart(*doc_, second, {10, 10}, host_));
  EXPECT_EQ(State(second), "Closed");
  EXPECT_EQ(State(first), "Open");
  EXPECT_EQ(State(loner), "Open");
  // Opening it again closes the inverted one.
  ClickAnimatedPart(*doc_, second, {10, 10}, host_);
  EXPECT_EQ(State(first), "Closed");

  // No group: nothing else changes.
  EXPECT_TRUE(ClickAnimatedPart(*doc_, loner, {10, 10}, host_));
  EXPECT_EQ(State(loner), "Closed");
  EXPECT_EQ(State(first), "Closed");
  EXPECT_EQ(State(second), "Open");

  // Outside the clickable area the ordinary double click goes on.
  EXPECT_FALSE(ClickAnimatedPart(*doc_, loner, {200, 10}, host_));
  EXPECT_EQ(State(loner), "Closed");
  // A switch without STATE gets the on text.
  ComponentItem* fresh = Part(&spdt_, nullptr);
  // Off is asked for, yet the result is "Up": with no STATE to change, the requested position is
  // not what decides the text.
  EXPECT_TRUE(SetSwitchState(*doc_, fresh, kSwitchOff, host_));
  EXPECT_EQ(State(fresh), "Up");
}

TEST_F(AnimatedPartsTest, DigitalSwitchSchedulesItsLevelAndAChangeOutsideARunRunsAgain) {
  ComponentItem* digital = Part(&digital_, "1");
  host_.dynamicShown = true;
  EXPECT_TRUE(ClickAnimatedPart(*doc_, digital, {1, 1}, host_));
  EXPECT_EQ(State(digital), "0");
  // Stops the test here when the log is empty, since the next check reads its first entry.
  ASSERT_GE(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0], "schedule 504 63");
  // Without the automatic re-run preference nothing runs.
  EXPECT_EQ(host_.calls.size(), 1u);
  host_.autoRerun = true;
  host_.calls.clear();
  ClickAnimatedPart(*doc_, digital, {1, 1}, host_);
  // The state was "0" after the first click, so this one goes to "1" and schedules 507 instead of
  // 504. The level must be scheduled before the re-run starts.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"schedule 507 63", "rerun"}));
  // While a run goes the run takes the change itself.
  host_.running = true;
  host_.calls.clear();
  ClickAnimatedPart(*doc_, digital, {1, 1}, host_);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"schedule 504 63"}));
}

TEST_F(AnimatedPartsTest, MeterButtons) {
  ComponentItem* meter = Part(&meter_, nullptr);
  // The buttons lie side by side, ten units wide, so the x of a click picks one: 15 is Analog, 35
  // Amps, 45 Autoscale, and 60 is past them all.
  host_.meter.digital = {0, 0, 10, 10};
  host_.meter.analog = {10, 0, 20, 10};
  host_.meter.volts = {20, 0, 30, 10};
  host_.meter.amps = {30, 0, 40, 10};
  host_.meter.autoscale = {40, 0, 50, 10};
  EXPECT_TRUE(ClickAnimatedPart(*doc_, meter, {15, 5}, host_));
  EXPECT_STREQ(GetAttributeText(meter, kAttrIdAnalogDigital), "Analog");
  // Autoscale missing becomes On, then Off.
  EXPECT_TRUE(ClickAnimatedPart(*doc_, meter, {45, 5}, host_));
  EXPECT_STREQ(GetAttributeText(meter, kAttrIdAutoscaleSwitch), "On");
  // The host's button record has to follow the attribute, not just the part.
  EXPECT_EQ(host_.meter.autoscaleState, 1);
  ClickAnimatedPart(*doc_, meter, {45, 5}, host_);
  EXPECT_STREQ(GetAttributeText(meter, kAttrIdAutoscaleSwitch), "Off");
  // Volts and Amps only without an analysis.
  host_.analysis = 0;
  // The click still counts as taken during an analysis, though the attribute stays empty.
  EXPECT_TRUE(ClickAnimatedPart(*doc_, meter, {35, 5}, host_));
  EXPECT_STREQ(GetAttributeText(meter, kAttrIdAmpsVolts), "");
  host_.analysis = -1;
  // Gives the meter a resistance first, so that the switch to Amps can be seen to clear it.
  doc_->circuit.SetAttribute(meter, kAttrIdMeterInputResistance, "1k", false);
  EXPECT_TRUE(ClickAnimatedPart(*doc_, meter, {35, 5}, host_));
  EXPECT_STREQ(GetAttributeText(meter, kAttrIdAmpsVolts), "Amps");
  EXPECT_STREQ(GetAttributeText(meter, kAttrIdMeterInputResistance), "");
  // Beside the buttons, or without a run-time display: not taken.
  EXPECT_FALSE(ClickAnimatedPart(*doc_, meter, {60, 5}, host_));
  host_.hasMeter = false;
  // The same point hit the Analog button earlier, so the missing display alone makes the
  // difference.
  EXPECT_FALSE(ClickAnimatedPart(*doc_, meter, {15, 5}, host_));
}

}  // namespace
}  // namespace orvx
