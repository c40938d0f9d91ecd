// LOGICEXP, PINDLY and CONSTRAINT texts, DATA fuse texts and JEDEC files.
#include "core/tests/file_test_util.h"
#include "digital/primitive_texts.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "circuit/attributes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "digital/tests/network_fixture.h"
#include "digital/tests/reported_messages.h"
#include "engine/gen/expansion.h"
#include "expr/analysis_type.h"

namespace orvx::testing {
namespace {

// Gives the text parsers a gate with three inputs and two outputs and a part to blame for errors.
// Parse runs one parser on gate 1, Record fetches the object it left there, and LastMessage tells
// which message was reported.
class PrimitiveTextTest : public DigitalNetworkTest {
 protected:
  void SetUp() override {
    DigitalNetworkTest::SetUp();
    Services::SetReportHost(&host);
    Services::SetStrings(&strings);
    host.mainWindow = true;
    // The analysis type is global state, which is why TearDown sets it back.
    SetCurrentAnalysisType(kAnalysisTransient);
    // A check without an ERRORLIMIT of its own takes this value; the FREQ rule below relies on it.
    t.options.DIGERRDEFAULT = 20;
    GateSpec g;
    g.type = kTypeLogicexp;
    g.inputs = {1, 2, 3};
    g.outputs = {4, 5};
    Build(5, {g});
    part = t.NewComponent();
  }
  void TearDown() override {
    t.DeleteItem(part);  // the part and its attributes
    part = nullptr;
    SetCurrentAnalysisType(kAnalysisKindNone);
    DigitalNetworkTest::TearDown();
  }
  template <class F>
  int Parse(F parse, const char* text, const PrimitivePins& pins) {
    // Old messages and the old error location are dropped first, so whatever is found afterwards
    // comes from this parse.
    host.errorWindow.clear();
    GlobalErrorLocation() = {};
    return parse(*t.digitalNetwork, part, text, 1, pins);
  }
  int LastMessage() const { return LastMessageNumber(host); }
  template <class R>
  R& Record() {
    // A cast to a reference throws when the gate holds another kind of record, so a wrong type
    // fails the test at once.
    return dynamic_cast<R&>(*t.digitalNetwork->GateObject[1]);
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  NumberedStrings strings;
  ComponentItem* part = nullptr;
  // Two inputs and an output; a pin delay's path, enable and output.
  const PrimitivePins logicPins{{"A", "B", "Y"}, 2};
  // The first three names are inputs, of which the last, EN, is the enable; that leaves two paths.
  const PrimitivePins delayPins{{"IN1", "IN2", "EN", "OUT1", "OUT2"}, 3, 1, 0};
};

TEST_F(PrimitiveTextTest, LogicAssignmentsTargetTheirNames) {
  ASSERT_EQ(Parse(ParseLogicText, "LOGIC: Y = { A & B }", logicPins), 0) << LastMessage();
  LogicRecord& one = Record<LogicRecord>();
  ASSERT_EQ(one.assignments.size(), 1u);
  // Targets are positions in the name list: A is 0, B is 1, Y is 2.
  EXPECT_EQ(one.assignments[0].target, 2);
  // The levels stand in the same order as the names. Y's own entry can stay 'X' because the
  // expression reads only A and B.
  std::uint8_t data[3] = {kLevel1, kLevel1, kLevelX};
  EXPECT_EQ(one.assignments[0].expression->Evaluate(data), kLevel1);
  data[1] = kLevel0;
  EXPECT_EQ(one.assignments[0].expression->Evaluate(data), kLevel0);

  // An internal name set first is an entry after the pins, and later
  // assignments read it.
  ASSERT_EQ(Parse(ParseLogicText, "LOGIC:\r\n  t1 = {A | B}\r\n  Y = {~T1}", logicPins), 0) << LastMessage();
  LogicRecord& two = Record<LogicRecord>();
  // The name is written t1 and read as T1: names are stored in upper case, so both spellings meet
  // in one entry.
  EXPECT_EQ(two.names, (std::vector<std::string>{"A", "B", "Y", "T1"}));
  EXPECT_EQ(two.roles.back(), kNameInternal);
  ASSERT_EQ(two.assignments.size(), 2u);
  // The order of the text is kept, so entry 3 is set before the assignment to Y reads it.
  EXPECT_EQ(two.assignments[0].target, 3);
  EXPECT_EQ(two.assignments[1].target, 2);
}

// The cases include a missing section word, targets that are inputs (A, IN1), an enable that is
// really a path pin (IN1) and a DATA count that does not match its names: DATA(2) followed by one
// name. Each breaks one rule, so its number is the one expected.
TEST_F(PrimitiveTextTest, BadTextsGiveTheirMessage) {
  struct Case {
    int kind;  // 0 logic, 1 pin delay, 2 constraint
    const char* text;
    int message;
  } cases[] = {
      {0, "Y = {A}", 13221},
      {0, "LOGIC: A = {B}", 13222},
      {0, "LOGIC: Y {A}", 13225},
      {0, "LOGIC: Y = A", 13225},
      {0, "LOGIC: Y = {A", 13225},
      {0, "LOGIC: 9Q = {A}", 13243},
      {1, "OUT1 = {DELAY(1n,2n,3n)}", 13229},
      {1, "TRISTATE: OUT1 = {DELAY(1n,2n,3n)}", 13228},
      {1, "TRISTATE: ENABLE EN OUT1 = {DELAY(1n,2n,3n)}", 13228},
      {1, "TRISTATE: ENABLE HI = IN1 OUT1 = {DELAY(1n,2n,3n)}", 13233},
      {1, "TRISTATE: ENABLE HI EN", 13225},
      {1, "PINDLY: IN2 = {DELAY(1n,2n,3n)}", 13223},
      {2, "CLOCK LH = IN1", 13230},
      {2, "SETUP_HOLD: CLOCK XX = IN1", 13225},
      {2, "SETUP_HOLD: CLOCK LH = NEWNAME", 13231},
      {2, "SETUP_HOLD: DATA(0) = IN1", 13232},
      {2, "SETUP_HOLD: DATA(2) = IN1", 13225},
      {2, "SETUP_HOLD: NODE = IN1", 13227},
      {2, "WIDTH: MIN_HI 5n", 13225},
      {2, "BOOLEAN: IN1 = {IN2}", 13222},
  };
  for (const Case& c : cases) {
    const int rc = c.kind == 0   ? Parse(ParseLogicText, c.text, logicPins)
                   : c.kind == 1 ? Parse(ParsePinDelayText, c.text, delayPins)
                                 : Parse(ParseConstraintText, c.text, delayPins);
    // The return code is the same for every bad text and only says that a message went out; the
    // number checked next tells the cases apart.
    EXPECT_EQ(rc, kErrAlreadyReported) << c.text;
    EXPECT_EQ(LastMessage(), c.message) << c.text;
    EXPECT_EQ(GlobalErrorLocation().object, part) << c.text;
  }
  // A pin name starting with a digit is refused even though the text never uses it, and with
  // another number than a bad name inside the text.
  EXPECT_EQ(Parse(ParseLogicText, "LOGIC: Y = {A}", {{"A", "1B", "Y"}, 2}), kErrAlreadyReported);
  EXPECT_EQ(LastMessage(), 13226);
}

TEST_F(PrimitiveTextTest, TristateGroupsShareTheirEnable) {
  ASSERT_EQ(Parse(ParsePinDelayText,
                  "PINDLY: OUT1 = {DELAY(1n,2n,3n)} TRISTATE: ENABLE HI = EN OUT1 = {DELAY(1n,2n,3n)} "
                  "OUT2 = {DELAY(4n,5n,6n)}",
                  delayPins),
            0)
      << LastMessage();
  PinDelayRecord& r = Record<PinDelayRecord>();
  // OUT1 appears in both sections and gets a rule in each, so three assignments make three rules.
  ASSERT_EQ(r.rules.size(), 3u);
  EXPECT_EQ(r.rules[0].type, PrimitiveRule::kPinDelay);
  // Outputs count from zero among the outputs alone, so OUT1 is 0, while the enable below counts
  // among the pins, where EN is 2.
  EXPECT_EQ(r.rules[0].outputs, std::vector<int>{0});
  for (int k : {1, 2}) {
    EXPECT_EQ(r.rules[k].type, PrimitiveRule::kTristate);
    EXPECT_EQ(r.rules[k].enablePin, 2);
    EXPECT_TRUE(r.rules[k].enableHigh);
  }
  EXPECT_EQ(r.rules[2].outputs, std::vector<int>{1});
  EXPECT_EQ(r.paths, 2);
}

TEST_F(PrimitiveTextTest, CheckSectionsFillOneRecordEach) {
  ASSERT_EQ(Parse(ParseConstraintText,
                  "SETUP_HOLD: CLOCK LH = IN1 DATA(2) = IN2 EN SETUPTIME = 5n ERRORLIMIT = 0 "
                  "MESSAGE = \"too soon\" WHEN = {EN}\n"
                  "FREQ: NODE = IN1 MINFREQ = 0 MAXFREQ = 500k\n"
                  "BOOLEAN: X1 = {IN1 & IN2} X2 = {X1}",
                  delayPins),
            0)
      << LastMessage();
  ConstraintRecord& r = Record<ConstraintRecord>();
  // SETUP_HOLD and FREQ give one rule each and BOOLEAN one per assignment: 1 + 1 + 2 = 4.
  ASSERT_EQ(r.rules.size(), 4u);
  const PrimitiveRule& setup = r.rules[0];
  EXPECT_EQ(setup.type, PrimitiveRule::kSetupHold);
  EXPECT_EQ(setup.clock, 0);
  EXPECT_TRUE(setup.clockRising);
  // DATA(2) takes exactly the next two names, IN2 and EN, which are pins 1 and 2.
  EXPECT_EQ(setup.dataNames, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(setup.times[PrimitiveRule::kSetup], 5e-9);
  EXPECT_EQ(setup.errorLimit, 0) << "0 is no limit";
  EXPECT_EQ(setup.message, "too soon");
  EXPECT_NE(setup.expression, nullptr);
  const PrimitiveRule& freq = r.rules[1];
  EXPECT_EQ(freq.errorLimit, 20) << "the default limit";
  // Frequencies are kept as periods, so the highest one gives the shortest: 1 / 500k = 2e-6
  // seconds. A lowest frequency of 0 has no period to invert, and 0 is stored for it.
  EXPECT_DOUBLE_EQ(freq.times[PrimitiveRule::kShortestPeriod], 2e-6);
  EXPECT_EQ(freq.times[PrimitiveRule::kLongestPeriod], 0) << "MINFREQ 0 sets no longest period";
  EXPECT_EQ(r.rules[2].type, PrimitiveRule::kBoolean);
  EXPECT_EQ(r.rules[3].target, r.rules[2].target + 1) << "a later assignment reads the earlier name";
}

class FuseMapTest : public PrimitiveTextTest {
 protected:
  // Reads the text from memory; the file name is passed along for the messages.
  int Jedec(const std::string& text, FuseMap& map) {
    host.errorWindow.clear();
    return ReadJedecText(t, part, text, "test.jed", map);
  }
};

TEST_F(FuseMapTest, DataTextsFillFromTheFirstFuse) {
  FuseMap map;
  // Spaces and the bracket are skipped. Hex A and 5 give 1010 and 0101, which fill eight of the
  // twelve fuses; the last four stay 0.
  ASSERT_EQ(ReadFuseData(t, part, " ( X$A 5$", 12, map), 0);
  EXPECT_EQ(map.fuses, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0}));
  // The closing $ is missing here and the text is still accepted.
  ASSERT_EQ(ReadFuseData(t, part, "B$1101101", 4, map), 0) << "bits beyond the count are ignored";
  EXPECT_EQ(map.fuses, (std::vector<std::uint8_t>{1, 1, 0, 1}));
  // A text without any data is no error: all fuses asked for are 0.
  ASSERT_EQ(ReadFuseData(t, part, "  {(", 3, map), 0);
  EXPECT_EQ(map.fuses, (std::vector<std::uint8_t>{0, 0, 0}));
  // H is not a known number base, whereas below the base O is known but 9 is no octal digit; the
  // two have separate messages.
  EXPECT_EQ(ReadFuseData(t, part, "H$12$", 4, map), kErrAlreadyReported);
  EXPECT_EQ(LastMessage(), 13234);
  EXPECT_EQ(ReadFuseData(t, part, "O$19$", 6, map), kErrAlreadyReported);
  EXPECT_EQ(LastMessage(), 13235);
  // One fuse for each input and output pair gives 3 x 2 = 6; the other type needs two for each
  // pair, 12.
  EXPECT_EQ(FuseCount(kTypePland, 3, 2), 6);
  EXPECT_EQ(FuseCount(kTypePlorc, 3, 2), 12);
}

TEST_F(FuseMapTest, JedecDefaultsConnectUnlistedFuses) {
  FuseMap map;
  // Text before the first * is skipped. The map holds the inverse of the file's bits: L0 lists
  // 1100, stored as 0011, and the default F0 leaves the other four fuses at 1.
  ASSERT_EQ(Jedec("header text\r\n*QF8*\r\nF0*\r\nL0 11\r\n00*\r\nX ignored*", map), 0) << LastMessage();
  EXPECT_EQ(map.fuses, (std::vector<std::uint8_t>{0, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(map.fromJedec);
  // K lists hex digits from the given fuse on: C is 1100, stored inverted as 0011 in fuses 4 to 7,
  // while F1 leaves fuses 0 to 3 at 0.
  ASSERT_EQ(Jedec("*QF8*F1*K4 C*", map), 0) << LastMessage();
  EXPECT_EQ(map.fuses, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 1, 1}));

  // Some cases turn on the count. With four fuses, L3 01 would also write fuse 4, past the end; L0
  // 01 leaves fuses 2 and 3 open with no default to fill them; and a default without any fuse list
  // is refused as well. A count too big for 32 bits gets the same message as a negative one.
  struct Case {
    const char* text;
    int message;
  } cases[] = {
      {"*L0 1*QF8*", 13236},      {"*QF8*F2*", 13237},       {"*QF8*F0*L 1*", 13238},
      {"*QF8*QF8*", 13239},       {"*QF4*F0*L3 01*", 13240}, {"*QF4*L0 01*", 13241},
      {"*QF4*F0*", 13242},        {"*QF4*F0*L-1 0*", 13249}, {"*QF-5*", 13251},
      {"*QF99999999999*", 13251}, {"*QF4*F0*L0 2*", 13235},  {"*QF4*F0*K0 G*", 13235},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Jedec(c.text, map), kErrAlreadyReported) << c.text;
    EXPECT_EQ(LastMessage(), c.message) << c.text;
  }
  EXPECT_NE(host.errorWindow.back().text.find("test.jed"), std::string::npos);
}

TEST_F(FuseMapTest, ThePartNamesItsFileOrData) {
  GateSpec g;
  g.type = kTypePland;
  g.inputs = {1, 2};
  g.outputs = {3};
  Build(3, {g});
  SetAttribute(part, LookupAttributeIndex("DATA"), "B$01$");
  // Two inputs and one output need two fuses, the last argument.
  ASSERT_EQ(ReadFuseMap(*t.digitalNetwork, part, 1, 2), 0);
  EXPECT_EQ(Record<FuseMap>().fuses, (std::vector<std::uint8_t>{0, 1}));

  const std::filesystem::path folder = testing::MakePrivateFolder("orvx_fuse");
  const std::filesystem::path path = folder / "orvx_fuse_test.jed";
  // The stream is a temporary, so the file is closed at the end of this statement and complete
  // before it is read.
  std::ofstream(path, std::ios::binary) << "*QF2*F1*L1 0*";
  // The quotes belong to the attribute's text only; the file name recorded below is without them.
  SetAttribute(part, kAttrIdFile, ("\"" + path.string() + "\"").c_str());
  ASSERT_EQ(ReadFuseMap(*t.digitalNetwork, part, 1, 2), 0) << LastMessage();
  EXPECT_EQ(Record<FuseMap>().fuses, (std::vector<std::uint8_t>{0, 1}));
  // DATA is still set and would give the same fuses, so this name is what shows that the file was
  // used.
  EXPECT_EQ(Record<FuseMap>().fileName, path.string());
  // A pipe is refused by name before it is opened (the open would wait for
  // a writer).
  const std::filesystem::path pipe = folder / "pipe.jed";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  SetAttribute(part, kAttrIdFile, pipe.c_str());
  host.errorWindow.clear();
  // DATA is still set here too: a FILE that cannot be read is an error, with no falling back to
  // DATA.
  EXPECT_EQ(ReadFuseMap(*t.digitalNetwork, part, 1, 2), kErrAlreadyReported);
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_NE(host.errorWindow.back().text.find(std::to_string(kErrNotRegularFile)), std::string::npos)
      << host.errorWindow.back().text;
  // The attribute still names the pipe, so removing the folder turns the last read into the case
  // of a missing file.
  std::filesystem::remove_all(folder);
  host.errorWindow.clear();
  EXPECT_EQ(ReadFuseMap(*t.digitalNetwork, part, 1, 2), kErrAlreadyReported);
  EXPECT_FALSE(host.errorWindow.empty());
}

}  // namespace
}  // namespace orvx::testing
