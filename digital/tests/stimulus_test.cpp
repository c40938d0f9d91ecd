// The stimulus language, stimulus files and their playback into events.
#include "core/tests/file_test_util.h"
#include "digital/stimulus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "circuit/attributes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "digital/tests/network_fixture.h"
#include "digital/tests/reported_messages.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/gen/expansion.h"
#include "expr/analysis_type.h"

namespace orvx::testing {
namespace {

// Fixture for playing stimulus text into events. A test builds gates with StimGate, parses text
// with Stim, which adds a generator to the circuit's list, and turns the generators into events
// with DoStim. NodeEvents then reads those events back. The order matters: DoStim works on what
// Stim has left in the list, and events stay until the test clears t.breakpoints.
class StimulusTest : public DigitalNetworkTest {
 protected:
  void SetUp() override {
    DigitalNetworkTest::SetUp();
    Services::SetReportHost(&host);
    host.mainWindow = true;
    Services::SetStrings(&strings);
    SetCurrentAnalysisType(kAnalysisTransient);
    // Turns off the question about very many events, so that playback does not stop for a dialog.
    // The test of that question sets it back to 1.
    BreakpointPreferences().excessiveSourcePointsWarning = 0;
    // The run is 1 ms long in steps of 1 ps, that is 1e9 steps, which still fits the 32-bit step
    // counts compared below.
    t.stopTime = 1e-3;
    t.digitalTimeStep = 1e-12;  // 1e-9 of the end time
    part = t.NewComponent();
    SetAttribute(part, kAttrIdPart, "U1");
  }
  void TearDown() override {
    // The part goes while the circuit is still set up, before the base fixture's own TearDown
    // runs.
    t.DeleteItem(part);  // the part and its attributes
    part = nullptr;
    // The preferences and the analysis type are not members of the fixture and outlast it, so they
    // are put back for the tests that follow.
    BreakpointPreferences().excessiveSourcePointsWarning = 1;
    SetCurrentAnalysisType(kAnalysisKindNone);
    DigitalNetworkTest::TearDown();
  }

  // A stimulus gate with `pins` outputs on nodes 1..pins, slots with the
  // given load delays.
  DigitalNetwork& StimGate(int pins, int rise = 0, int fall = 0) {
    GateSpec g;
    g.type = kTypeStim;
    // Nodes count from 1, while the delay slots below count from 0: the output on node p uses slot
    // p - 1. Node 0 is no output; playback puts its empty event there.
    for (int p = 1; p <= pins; ++p) g.outputs.push_back(p);
    DigitalNetwork& n = Build(pins, {g});
    for (int s = 0; s < pins; ++s) {
      n.OutputRiseLoadDelay[static_cast<std::size_t>(s)] = rise;
      n.OutputFallLoadDelay[static_cast<std::size_t>(s)] = fall;
    }
    return n;
  }
  // Parses one text for the part. The old report and error location are cleared first, so whatever
  // a test finds there afterwards comes from this call. Note that GetStim takes the pin count
  // before the two texts.
  int Stim(const char* command, const char* format, int pins) {
    host.errorWindow.clear();
    GlobalErrorLocation() = {};
    return GetStim(t, part, pins, command, format);
  }
  // The message number of the last report ("E<number>" in its text).
  int LastMessage() const { return LastMessageNumber(host); }
  // The newest generator. A failed Stim adds none, so after a failure this is still the one from
  // an earlier call; the list must not be empty. Take the reference again after the list has
  // changed.
  const StimulusGenerator& Last() { return StimulusGeneratorsOf(t).generators.back(); }
  // Events of node `node` as (step, level).
  std::vector<std::pair<std::uint32_t, int>> NodeEvents(int node) const {
    // Keeps the order of Events() and drops the strength, so expected lists need a step and a
    // level alone.
    std::vector<std::pair<std::uint32_t, int>> out;
    for (const PendingEvent& e : Events())
      if (e.node == node) out.push_back({e.time, LevelOf(e.word)});
    return out;
  }
  static constexpr std::uint32_t kNs = 1000;  // steps of 1 ps in a nanosecond

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  NumberedStrings strings;
  // Belongs to the circuit t: made by NewComponent in SetUp and given back through DeleteItem in
  // TearDown.
  ComponentItem* part = nullptr;
};

TEST_F(StimulusTest, ValuesExpandByTheirFormat) {
  StimGate(8);
  ASSERT_EQ(Stim("0ns 10XZ", "1111", 4), 0);
  EXPECT_EQ(Last().commands.at(0).value, "10XZ");
  ASSERT_EQ(Stim("0ns A5 +1ns X?", "44", 8), 0);
  EXPECT_EQ(Last().commands.at(0).value, "10100101");
  EXPECT_EQ(Last().commands.at(1).value, "XXXX????");
  EXPECT_EQ(Last().width, 8);
  // The octal 7 gives 111 and the single binary digit keeps its R, so 7R under 31 is four bits
  // wide.
  ASSERT_EQ(Stim("0ns 7R", "31", 4), 0);
  EXPECT_EQ(Last().commands.at(0).value, "111R");

  // Cleared first to show that parsing RND sets it. RND itself is stored as one question mark per
  // bit.
  t.randomStimulus = 0;
  ASSERT_EQ(Stim("0ns RND", "1111", 4), 0);
  EXPECT_EQ(Last().commands.at(0).value, "????");
  EXPECT_EQ(t.randomStimulus, 1);

  // The width is the sum of the digits, 1 + 3 + 4 + 1 = 9. A 2 is no format digit and makes the
  // whole format invalid, hence -1.
  EXPECT_EQ(StimulusFormatWidth("1341"), 9);
  EXPECT_EQ(StimulusFormatWidth("12"), -1);
  // The 1 is read as a binary digit and the F as a hexadecimal one. Further down, 8 fails under
  // format 3 because octal digits end at 7.
  EXPECT_TRUE(StimulusValueFits("1F", "14"));
  EXPECT_FALSE(StimulusValueFits("R0", "41")) << "a hexadecimal digit has no rising level";
  EXPECT_FALSE(StimulusValueFits("8", "3"));
}

TEST_F(StimulusTest, BadTextsAreReportedWithTheirMessage) {
  StimGate(4);
  SetAttribute(part, LookupAttributeIndex("TIMESTEP"), "");
  // The pin count belongs to the case: format 11 is two bits wide and clashes with three pins,
  // while 4444444441 matches its 37 pins and is refused for its width of 9 * 4 + 1. For jumps, a
  // label that comes after its GOTO is not found, and a label with no command between it and its
  // GOTO has a message of its own.
  struct Case {
    const char* command;
    const char* format;
    int pins;
    int message;
  } cases[] = {
      {"0ns 1", "2", 2, 13190},
      {"0ns 1", "12", 3, 13190},
      {"0ns 1", "4444444441", 37, 13193},
      {"0ns 1", "", 0, 13200},
      {"0ns 1", "11", 3, 13181},
      {"0ns 0 LABEL=A 1ns 1 2ns GOTO B 1 TIMES LABEL B", "1", 1, 13183},
      {"LABEL=A 1ns GOTO A 2 TIMES", "1", 1, 13182},
      {"-5ns 1", "1", 1, 11905},
      {"0ns 1 BOGUS", "1", 1, 11905},
      {"0ns W", "1", 1, 11905},
      {"0ns 2", "1", 1, 13192},
      {"10c 1", "1", 1, 13207},
      {"0ns", "1", 1, 13185},
      {"+", "1", 1, 13202},
      {"REPEAT 2 TIMES 0ns 1", "1", 1, 13199},
      {"ENDREPEAT", "1", 1, 13198},
      {"REPEAT 2 0ns 1 ENDREPEAT", "1", 1, 13204},
      {"REPEAT ONCE", "1", 1, 13197},
      {"REPEAT -5 TIMES 0ns 1 ENDREPEAT", "1", 1, 13197},
      {"REPEAT", "1", 1, 13196},
      {"REPEAT 1 TIMES LABEL A ENDREPEAT", "1", 1, 13206},
      {"LABEL", "1", 1, 13203},
      {"LABEL A 0ns 1 1ns GOTO A UNTIL EQ 1", "1", 1, 13184},
      {"LABEL A 0ns 1 1ns GOTO A", "1", 1, 13186},
      {"LABEL A 0ns 1 1ns GOTO A -3 TIMES", "1", 1, 13186},
      {"0ns INCR 1", "1", 1, 13201},
  };
  // Taken before the loop, since the list is compared by size once the failures are through.
  const std::size_t before = StimulusGeneratorsOf(t).generators.size();
  for (const Case& c : cases) {
    EXPECT_EQ(Stim(c.command, c.format, c.pins), kErrAlreadyReported) << c.command;
    EXPECT_EQ(LastMessage(), c.message) << c.command;
    // Stim empties the location before parsing, so the part found here was set by this very
    // failure.
    EXPECT_EQ(GlobalErrorLocation().object, part) << c.command;
  }
  EXPECT_EQ(StimulusGeneratorsOf(t).generators.size(), before) << "failures add no generator";
}

TEST_F(StimulusTest, LabelsBlocksAndClockPeriods) {
  StimGate(1);
  // TIMESTEP is the length of one clock period, the unit c of a time: 10c is 10 * 20 ns = 200 ns.
  SetAttribute(part, LookupAttributeIndex("TIMESTEP"), "20n");
  ASSERT_EQ(Stim("REPEAT FOREVER LABEL=A 10c 1 ENDREPEAT LABEL=B +5ns GOTO A 0 TIMES", "1", 1),
            kErrAlreadyReported)
      << "a label cannot stand inside a block";
  // Two labels may stand before the same command, and labels take no place in the list. The six
  // commands are 10c, REPEAT, +1ns 0, ENDREPEAT, +1ns 1 and GOTO, at indexes 0 to 5.
  ASSERT_EQ(Stim("LABEL=A LABEL=B 10c 1 REPEAT 0 TIMES +1ns 0 ENDREPEAT LABEL=C +1ns 1 +1ns GOTO C -1 TIMES",
                 "1", 1),
            0);
  const StimulusGenerator& g = Last();
  ASSERT_EQ(g.commands.size(), 6u);
  EXPECT_DOUBLE_EQ(g.commands[0].time, 200e-9);
  EXPECT_EQ(g.commands[1].flags, kStimRepeat);
  EXPECT_EQ(g.commands[1].count, 0);
  // A block's two ends point at each other: REPEAT at 1 holds the index of its ENDREPEAT, 3, and
  // ENDREPEAT holds 1. With a count of 0 the block is still stored whole.
  EXPECT_EQ(g.commands[1].target, 3);
  EXPECT_EQ(g.commands[3].target, 1);
  EXPECT_EQ(g.commands[5].flags, kStimRelative | kStimGoto);
  // A count of -1 is accepted and kept as it stands, whereas -3 is refused among the bad texts
  // above. The target 4 is the command that follows LABEL=C.
  EXPECT_EQ(g.commands[5].count, -1);
  EXPECT_EQ(g.commands[5].target, 4);
}

// The first level arrives at step 100 without a load delay. Later changes get the delay of their
// direction: 7 steps when rising, 5 when falling. The delays do not add up, so the fall comes at
// 20005 and not at 20012.
TEST_F(StimulusTest, PlaybackGivesTheFirstLevelThenLoadDelayedChanges) {
  StimGate(1, 7, 5);
  ASSERT_EQ(Stim("0ns 0 +10ns 1 +10ns 0", "1", 1), 0);
  ASSERT_EQ(DoStim(t), 0);
  const std::vector<std::pair<std::uint32_t, int>> expected = {
      {100, kLevel0}, {10 * kNs + 7, kLevel1}, {20 * kNs + 5, kLevel0}};
  EXPECT_EQ(NodeEvents(1), expected);
  // The empty event 100 steps after the start.
  EXPECT_EQ(NodeEvents(0), (std::vector<std::pair<std::uint32_t, int>>{{100, 0}}));
}

TEST_F(StimulusTest, BlocksAndJumpsMoveTheBaseOfAbsoluteTimes) {
  // Lists when node 1 changes. In the first case the second iteration starts at 10 ns, so its 5ns
  // and 10ns fall at 15 and 20 ns. In the second the jump at 20 ns replays a command first done at
  // 5 ns, so 10ns becomes 25 ns.
  struct Case {
    const char* command;
    std::vector<std::uint32_t> times;
  } cases[] = {
      // Inside a block times count from each iteration, after it from 0 again.
      {"0ns 0 REPEAT 2 TIMES 5ns 1 10ns 0 ENDREPEAT 50ns 1",
       {100, 5 * kNs, 10 * kNs, 15 * kNs, 20 * kNs, 50 * kNs}},
      // The labelled command again at 20 ns shifts what follows by 15 ns;
      // after the count has run out 30 ns counts from 0.
      {"0ns 0 LABEL=L +5ns 1 10ns 0 20ns GOTO L 1 TIMES 30ns 1",
       {100, 5 * kNs, 10 * kNs, 20 * kNs, 25 * kNs, 30 * kNs}},
  };
  for (const Case& c : cases) {
    StimGate(1);
    ASSERT_EQ(Stim(c.command, "1", 1), 0);
    ASSERT_EQ(DoStim(t), 0);
    std::vector<std::uint32_t> times;
    for (auto [time, level] : NodeEvents(1)) times.push_back(time);
    EXPECT_EQ(times, c.times) << c.command;
    // Events gather in the circuit's breakpoint list, so the next case must start with it empty.
    t.breakpoints.Clear();
  }
}

// For a DC analysis DoStim writes the levels of time 0 straight into the node states. The command
// at 10ns has no effect: node 1 stays at 1 and node 2 at Z with strength 0.
TEST_F(StimulusTest, DcSweepSetsStatesWithoutEvents) {
  DigitalNetwork& n = StimGate(2);
  t.analysisKind = kAnalysisDC;
  ASSERT_EQ(Stim("0ns 1Z 10ns 00", "11", 2), 0);
  ASSERT_EQ(DoStim(t), 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(LevelOf(n.NodeState[1]), kLevel1);
  EXPECT_EQ(n.NodeState[2], MakeWord(kLevelZ, 0));
}

TEST_F(StimulusTest, IncrementWrapsAndUntilLoops) {
  StimGate(4);
  ASSERT_EQ(Stim("0ns 1111 +1ns INCR BY 0001", "1111", 4), 0);
  ASSERT_EQ(DoStim(t), 0);
  // 1111 + 0001 does not fit in four bits and becomes 0000, so the four nodes fall together at 1
  // ns.
  for (int node = 1; node <= 4; ++node)
    EXPECT_EQ(NodeEvents(node).back(), std::make_pair(1 * kNs, kLevel0)) << node;

  // Both lists are emptied: the first for the events already made, the second so that the old
  // generator is not played along with the new one.
  t.breakpoints.Clear();
  StimulusGeneratorsOf(t).generators.clear();
  ASSERT_EQ(Stim("0ns 0000 LABEL=L +1ns INCR BY 0001 +1ns GOTO L UNTIL GE 0011", "1111", 4), 0);
  ASSERT_EQ(DoStim(t), 0);
  // Counting to 3: a jump applies the labelled command at once, so the
  // lowest bit changes at 1, 2 and 3 ns and the count stops at 0011.
  std::vector<std::uint32_t> times;
  // The leftmost character of a value belongs to node 1, so node 4 carries the lowest bit. The
  // UNTIL test sees 0001 at 2 ns and 0010 at 3 ns and jumps; at 4 ns it sees 0011 and stops.
  for (auto [time, level] : NodeEvents(4)) times.push_back(time);
  EXPECT_EQ(times, (std::vector<std::uint32_t>{100, 1 * kNs, 2 * kNs, 3 * kNs}));
  EXPECT_EQ(NodeEvents(3).back(), std::make_pair(2 * kNs, kLevel1));
}

TEST_F(StimulusTest, LoopsThatDoNotMoveTimeEnd) {
  StimGate(1);
  // The block's commands take no time, so the clock would not reach the end time by itself; DoStim
  // must still return.
  ASSERT_EQ(Stim("0ns 0 +1ns 1 REPEAT FOREVER +0ns 0 +0ns 1 ENDREPEAT", "1", 1), 0);
  EXPECT_EQ(DoStim(t), 0);
  ASSERT_EQ(Stim("0ns 0 REPEAT FOREVER +100us 1 +100us 0 ENDREPEAT", "1", 1), 0);
  t.breakpoints.Clear();
  // Removes the first generator and keeps the one just added, so the count below is that of a
  // single generator.
  StimulusGeneratorsOf(t).generators.erase(StimulusGeneratorsOf(t).generators.begin());
  ASSERT_EQ(DoStim(t), 0);
  // One event for the level at 0 and one for each 100 us step up to and including 1 ms: 1 + 10 =
  // 11.
  EXPECT_EQ(NodeEvents(1).size(), 11u) << "REPEAT FOREVER stops at the end time";

  // A count at one instant that wraps before its UNTIL can hold (by twos
  // from 0 in four bits never reaches 1111) ends too, and quickly.
  StimGate(4);
  StimulusGeneratorsOf(t).generators.clear();
  t.breakpoints.Clear();
  ASSERT_EQ(Stim("0ns 0000 LABEL=L +1ns INCR BY 0010 +0ns GOTO L UNTIL GE 1111", "1111", 4), 0);
  EXPECT_EQ(DoStim(t), 0);
  // Four bits have 16 values, so four nodes changing at most 16 times each bound the events. The
  // loop may not go round again once the count has wrapped.
  EXPECT_LE(Events().size(), 4u * 16);
}

TEST_F(StimulusTest, TheSameSeedGivesTheSameBits) {
  SetAttribute(part, LookupAttributeIndex("SEED"), "17");
  // Builds and plays the same text from the start. The events are copied out before the list is
  // cleared, so two results can be compared whole, with times and words.
  auto play = [&] {
    StimGate(8);
    EXPECT_EQ(Stim("0ns ?? +1ns ?? +1ns ??", "44", 8), 0);
    EXPECT_EQ(DoStim(t), 0);
    std::vector<PendingEvent> events = Events();
    t.breakpoints.Clear();
    return events;
  };
  const std::vector<PendingEvent> first = play();
  EXPECT_EQ(play(), first);
  EXPECT_GT(first.size(), 8u);
  // All 32 bit positions of a pattern take both values over many draws.
  CThread context;
  // Gathers over 64 draws the positions seen set and those seen clear. A position stuck at one
  // value leaves a gap in one of the two masks.
  std::uint32_t ones = 0, zeros = 0;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t v = StimulusBitsValue(context, std::string(32, '?'), 32, true);
    ones |= v;
    zeros |= ~v;
  }
  EXPECT_EQ(ones, 0xffffffffu);
  EXPECT_EQ(zeros, 0xffffffffu);
}

// The order of times is not checked by the parser, which accepts this text; it is playback that
// refuses the step from 10 ns back to 5 ns.
TEST_F(StimulusTest, TimesGoingBackwardsAreRefused) {
  StimGate(1);
  ASSERT_EQ(Stim("10ns 1 5ns 0", "1", 1), 0);
  EXPECT_EQ(DoStim(t), kErrAlreadyReported);
  EXPECT_EQ(LastMessage(), 13194);
}

TEST_F(StimulusTest, SwitchesStatesAndPullsStartFromTheirAttributes) {
  // Gates are numbered in the order given to Build, from 1. The pull-up needs no stimulus text:
  // playback takes its level and its strength of 30 from the gate itself.
  GateSpec pullup;
  pullup.type = kTypePullup;
  pullup.outputs = {1};
  pullup.high = 30;
  GateSpec sw;
  sw.type = kTypeDigitalSwitch;
  sw.outputs = {2};
  GateSpec state;
  state.type = kTypeDigitalState;
  state.outputs = {3};
  Build(3, {pullup, sw, state});
  // Set before GetStim, and it wins over the level 1 in the switch's own text. The state part has
  // no such attribute set here, so the X of its text stands.
  SetAttribute(part, kAttrIdState, "0");
  ComponentItem* statePart = t.NewComponent();
  // Deletes the second part when the test body is left, also through a failing ASSERT, and thus
  // before TearDown takes the circuit down.
  struct Free {
    CThread& t;
    ComponentItem* item;
    ~Free() { t.DeleteItem(item); }
  } freeStatePart{t, statePart};
  ASSERT_EQ(GetStim(t, part, 1, "0 1", "1"), 0);
  ASSERT_EQ(GetStim(t, statePart, 1, "0 X", "1"), 0);
  ASSERT_EQ(DoStim(t), 0);
  const std::vector<PendingEvent> events = Events();
  EXPECT_NE(std::find(events.begin(), events.end(), PendingEvent{100, 1, 1, MakeWord(kLevel1, 30)}),
            events.end());
  EXPECT_EQ(NodeEvents(2), (std::vector<std::pair<std::uint32_t, int>>{{100, kLevel0}}))
      << "STATE 0 drives '0'";
  EXPECT_EQ(NodeEvents(3), (std::vector<std::pair<std::uint32_t, int>>{{100, kLevelX}}));
}

TEST_F(StimulusTest, AMillionEventsAskBeforeTheRun) {
  StimGate(1);
  BreakpointPreferences().excessiveSourcePointsWarning = 1;
  // A change every 1 ps up to 1 ms would make about a billion events. DoStim counts them before
  // adding any, so the answer No leaves the list empty.
  ASSERT_EQ(Stim("0ns 0 REPEAT FOREVER +1ps 1 +1ps 0 ENDREPEAT", "1", 1), 0);
  host.dialogAnswer = 7;  // No
  EXPECT_EQ(DoStim(t), kErrUserStop);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("E13552"), std::string::npos) << host.dialogs[0].text;
  EXPECT_TRUE(Events().empty()) << "the counting pass adds nothing";
  // A later branch of the run does not count.
  t.currentBranch = 1;
  ASSERT_EQ(Stim("0ns 0 +1ns 1", "1", 1), 0);
  // The endless generator is dropped, because with the question skipped in a later branch it would
  // really be played.
  StimulusGeneratorsOf(t).generators.erase(StimulusGeneratorsOf(t).generators.begin());
  EXPECT_EQ(DoStim(t), 0);
  EXPECT_EQ(host.dialogs.size(), 1u);
}

class StimulusFileTest : public StimulusTest {
 protected:
  // Writes the text to a file in a folder of its own, reads it and removes the folder again. What
  // a test looks at later is therefore the generator in memory, not the file.
  int Read(const std::string& text, const char* signalNames, std::vector<std::string> nodes) {
    const std::filesystem::path folder = testing::MakePrivateFolder("orvx_stimulus");
    const std::filesystem::path path = folder / "orvx_stimulus_test.stl";
    // Binary mode keeps the line ends of the test text as written, such as \r\n. The unnamed
    // stream is closed at the end of this statement, so the text is in the file before it is read.
    std::ofstream(path, std::ios::binary) << text;
    host.errorWindow.clear();
    const int rc = ReadStimulusFile(t, part, nodes, path.string(), signalNames);
    std::filesystem::remove_all(folder);
    return rc;
  }
};

TEST_F(StimulusFileTest, HeaderGroupsTimescaleAndSignalNames) {
  StimGate(3);
  ASSERT_EQ(Read("TIMESCALE = 1n\r\nA HEX(B C D E)\r\nF\r\n\r\n0 1A0\r\n+5, 0F1 ; comment\r\n", "F A",
                 {"F", "A", "C"}),
            0)
      << (host.errorWindow.empty() ? "" : host.errorWindow.back().text);
  const StimulusGenerator& g = Last();
  // A is one binary digit, the HEX group is one digit for four signals and F is one more digit: 1,
  // 4, 1, six bits in all.
  EXPECT_EQ(g.format, "141");
  EXPECT_EQ(g.width, 6);
  // Bits count from the left over A B C D E F, so F is 5, A is 0 and C is 2. Two signal names are
  // given for three pins, hence the node name for the last.
  EXPECT_EQ(g.pinBit, (std::vector<int>{5, 0, 2})) << "the third pin takes its node's name";
  ASSERT_EQ(g.commands.size(), 2u);
  // 1A0 gives 1, 1010 and 0. The +5 of the next line is scaled by TIMESCALE to 5 ns and stays
  // relative.
  EXPECT_EQ(g.commands[0].value, "110100");
  EXPECT_DOUBLE_EQ(g.commands[1].time, 5e-9);
  EXPECT_EQ(g.commands[1].flags, kStimRelative);
}

TEST_F(StimulusFileTest, BadFilesNameFileAndLine) {
  StimGate(1);
  SetAttribute(part, LookupAttributeIndex("REPEAT"), "1");
  // The files are read for one pin on node A with no signal names given. So the file that declares
  // B has no signal for the pin, HEX(A B) has two signals where a digit needs four, and the last
  // file has a line of 600 characters.
  struct Case {
    std::string text;
    int message;
  } cases[] = {
      {"A\n0 1\n", 13258},  // no empty line: the data line is read as names
      {"A\n\n", 13258},
      {"HEX A B C D)\n\n0 1\n", 11901},
      {"HEX(A B)\n\n0 1\n", 13252},
      {"TIMESCALE 1\n\n", 13257},
      {"TIMESCALE = 1 2\n\n", 13253},
      {"A\n\n0 11\n", 13254},
      {"B\n\n0 1\n", 13255},
      {"A\n\n0 1\n" + std::string(600, 'x') + "\n", 13259},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text, "", {"A"}), kErrAlreadyReported) << c.text;
    EXPECT_EQ(LastMessage(), c.message) << c.text;
  }
  EXPECT_NE(host.errorWindow.back().text.find("Line:"), std::string::npos) << host.errorWindow.back().text;

  host.errorWindow.clear();
  EXPECT_EQ(ReadStimulusFile(t, part, {"A"}, "no_such_stimulus_file.stl", ""), kErrAlreadyReported);
  // The system's own text of a missing file, with the folders tried.
  const std::string& text = host.errorWindow.back().text;
  EXPECT_NE(text.find("no_such_stimulus_file.stl"), std::string::npos) << text;
  EXPECT_NE(text.find("Folders searched:"), std::string::npos) << text;
}

// A name that is found but is a folder, or a link to a device, is reported
// for what it is, not as a file missing from every folder.
TEST_F(StimulusFileTest, AFolderOrADeviceIsNamedForWhatItIs) {
  StimGate(1);
  const std::filesystem::path folder = testing::MakePrivateFolder("orvx_stimulus_kinds");
  std::filesystem::create_directory(folder / "folder.stl");
  // Reading /dev/zero has no end, so the kind of file must be settled before its contents are
  // read.
  std::filesystem::create_symlink("/dev/zero", folder / "zero.stl");
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"folder.stl", "Is a directory"}, {"zero.stl", "10481" /* not a regular file */}};
  for (const Case& c : cases) {
    host.errorWindow.clear();
    EXPECT_EQ(ReadStimulusFile(t, part, {"A"}, (folder / c.name).string(), ""), kErrAlreadyReported) << c.name;
    ASSERT_FALSE(host.errorWindow.empty()) << c.name;
    const std::string& text = host.errorWindow.back().text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_NE(text.find(c.name), std::string::npos) << text;
    EXPECT_EQ(text.find("No such file"), std::string::npos) << text;
    EXPECT_EQ(text.find("Folders searched:"), std::string::npos) << text;
  }
  // Removes the link itself and not the device it points to.
  std::filesystem::remove_all(folder);
}

TEST_F(StimulusFileTest, RepeatWrapsTheFile) {
  StimGate(1);
  SetAttribute(part, LookupAttributeIndex("REPEAT"), "forever");
  ASSERT_EQ(Read("A\n\n+100us 1\n+100us 0\n", "", {"A"}), 0);
  const StimulusGenerator& g = Last();
  // The two data lines stand between an added REPEAT at 0 and an ENDREPEAT at 3; forever is stored
  // as a count of -1.
  ASSERT_EQ(g.commands.size(), 4u);
  EXPECT_EQ(g.commands[0].count, -1);
  EXPECT_EQ(g.commands[0].target, 3);
  EXPECT_EQ(g.commands[3].flags, kStimEndRepeat);
  ASSERT_EQ(DoStim(t), 0);
  // Ten steps of 100 us reach the 1 ms end time. The file has no line at time 0, so there is one
  // event fewer than in the similar loop test above.
  EXPECT_EQ(NodeEvents(1).size(), 10u);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// A digital switch flipped during a transient run drives its output node
// from the run's present time on (nearest digital step, never one already
// settled), at strength 63 both ways; an AC run or a part the network
// lacks schedules nothing.
TEST_F(StimulusTest, AFlippedSwitchDrivesItsNodeFromNowOn) {
  GateSpec buffer;
  buffer.inputs = {1};
  buffer.outputs = {3};
  GateSpec sw;
  sw.type = kTypeDigitalSwitch;
  sw.outputs = {2};
  DigitalNetwork& n = Build(3, {buffer, sw});
  // Ties the part to gate 2, the switch; the scheduling call is given the part and has to find its
  // gate and node through this.
  n.GatePart[2] = part;
  // 5.0004 ns is 5000.4 steps of 1 ps and rounds to step 5000. In the event, 507 is the word for
  // level 1 at strength 63; 504 further down is the same for level 0.
  t.time = 5.0004e-9;
  ASSERT_TRUE(ScheduleDigitalSwitchEvent(t, part, MakeWord(kLevel1, 63), 63));
  EXPECT_EQ(Events(), (std::vector<PendingEvent>{{5000, 2, 2, 507}}));
  const TimeBreakpoint* event = t.breakpoints.First();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->strengthLow, 63);
  EXPECT_EQ(event->strengthHigh, 63);

  // Flipped back at a step already settled: the next step, and the level
  // still pending from the first flip gives way.
  n.DigitalTime = 4000;
  t.time = 3e-9;
  ASSERT_TRUE(ScheduleDigitalSwitchEvent(t, part, MakeWord(kLevel0, 63), 63));
  EXPECT_EQ(Events(), (std::vector<PendingEvent>{{4001, 2, 2, 504}}));

  EXPECT_FALSE(ScheduleDigitalSwitchEvent(t, nullptr, 504, 63));
  t.analysisKind = kAnalysisAC;
  EXPECT_FALSE(ScheduleDigitalSwitchEvent(t, part, 504, 63));
  // The refused calls have added nothing: the event from step 4001 is still the single one.
  EXPECT_EQ(Events().size(), 1u);
}

}  // namespace
}  // namespace orvx::testing
