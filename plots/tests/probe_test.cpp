// Probe mode without windows: the settings and their file section, the
// command handler, the expressions a click yields, the automatic graph
// groups and the second-click removal, and where a click lands on a part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "circuit/tests/schematic_builder.h"
#include "core/profile/profile_file.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/devices/family_table.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_curves.h"
#include "plots/probe/probe_geometry.h"
#include "plots/probe/probe_mode.h"
#include "plots/probe/probe_settings.h"

namespace orvx {
namespace {

// The probe settings and the curve table outlive a single test, since they are reached through
// free functions. Settings are therefore reset on both sides of a test, and the curves are cleared
// afterwards, so that no test depends on the order in which they run.
struct ResetSettings : ::testing::Test {
  void SetUp() override { ResetProbeSettings(); }
  void TearDown() override {
    ResetProbeSettings();
    ProbeCurves().clear();
  }
};

using ProbeSettingsTest = ResetSettings;

TEST_F(ProbeSettingsTest, DefaultsOfTheThreeKinds) {
  struct Row {
    int kind, list, x, xFunction, xScale, yFunction;
  };
  // Kinds 0, 1 and 2 are transient, AC and DC. Just the AC row starts with functions on both axes,
  // which is why the function columns are 0 in the other two.
  for (const Row& r : {Row{0, 1, 16032, 0, 2, 0}, Row{1, 2, 16050, 16051, 1, 16039}, Row{2, 1, 16021, 0, 2, 0}}) {
    const ProbeSettings& s = ProbeSettingsOf(r.kind);
    EXPECT_EQ(s.traceMode, 16005) << r.kind;
    EXPECT_EQ(s.saveMode, 16007) << r.kind;
    EXPECT_EQ(s.listLength, r.list) << r.kind;
    EXPECT_EQ(s.separate, 0) << r.kind;
    EXPECT_EQ(s.xQuantity, r.x) << r.kind;
    EXPECT_EQ(s.xFunction, r.xFunction) << r.kind;
    EXPECT_EQ(s.xScale, r.xScale) << r.kind;
    EXPECT_EQ(s.yQuantity, 16008) << r.kind;
    EXPECT_EQ(s.yFunction, r.yFunction) << r.kind;
    EXPECT_EQ(s.yScale, 2) << r.kind;
    EXPECT_EQ(s.graphGroup, 1) << r.kind;
  }
}

// The same section handler writes and reads, and the file's mode sets the direction: 1 here writes
// all three kinds into the string, 2 in Read parses.
std::string Written() {
  std::string text;
  CProfileFile file;
  EXPECT_EQ(file.OpenStringSink(&text), 0);
  file.mode = 1;
  EXPECT_EQ(ProbeSettingsSection(file), 0);
  file.Close();
  return text;
}

// ASSERT_EQ needs a function that returns void. If the open fails, Read alone returns and the
// calling test carries on. The handler's result is not checked, so tests can feed it lines it
// ignores.
void Read(const std::string& text) {
  CProfileFile file;
  ASSERT_EQ(file.OpenMemoryText(text), 0);
  file.mode = 2;
  ProbeSettingsSection(file);
}

TEST_F(ProbeSettingsTest, TheSectionRoundTripsOneBlockPerKind) {
  ProbeSettingsOf(0).traceMode = kProbeTraceOne;
  ProbeSettingsOf(1).saveMode = kProbeSaveAll;
  ProbeSettingsOf(1).separate = 1;
  ProbeSettingsOf(2).graphGroup = 0;
  const std::string text = Written();
  EXPECT_NE(text.find("Analysis=Transient"), std::string::npos) << text;
  EXPECT_NE(text.find("Trace=One"), std::string::npos) << text;
  EXPECT_NE(text.find("Save=All"), std::string::npos) << text;
  EXPECT_NE(text.find("Graph Group=0"), std::string::npos) << text;
  // Back to the defaults first, so the values checked below can have come from nowhere but the
  // text.
  ResetProbeSettings();
  // The dispatcher hands each "[Probe]" block to the handler.
  std::size_t from = 0;
  for (;;) {
    // Each pass reads the piece that ends at the next header. The first piece is whatever stands
    // before the first "[Probe]", and the last has no header after it, so it must be read before
    // the loop breaks.
    const std::size_t header = text.find("[Probe]", from);
    Read(text.substr(from, header == std::string::npos ? std::string::npos : header - from));
    if (header == std::string::npos) break;
    // Seven is the length of "[Probe]"; the handler gets the lines of a block without its header.
    from = header + 7;
  }
  EXPECT_EQ(ProbeSettingsOf(0).traceMode, kProbeTraceOne);
  EXPECT_EQ(ProbeSettingsOf(1).saveMode, kProbeSaveAll);
  EXPECT_EQ(ProbeSettingsOf(1).separate, 1);
  EXPECT_EQ(ProbeSettingsOf(2).graphGroup, 0);
  // Kind 0 was saved with Trace=One, so this shows that one block's value does not spill into a
  // later kind.
  EXPECT_EQ(ProbeSettingsOf(2).traceMode, kProbeTraceMany);
}

TEST_F(ProbeSettingsTest, ReadingTakesCaseAndIgnoresOtherKindsAndBadGroups) {
  // The first Trace line comes before any Analysis line, so no kind is selected for it. Stability
  // is not one of the three kinds, so the lines after it are dropped too, although the group 4
  // would be a valid one.
  Read("Trace=One\nAnalysis=Stability\nTrace=One\nGraph Group=4\n");
  for (int kind = 0; kind < 3; ++kind) {
    EXPECT_EQ(ProbeSettingsOf(kind).traceMode, kProbeTraceMany) << kind;
    EXPECT_EQ(ProbeSettingsOf(kind).graphGroup, 1) << kind;
  }
  Read("Analysis=DC\nTrace=ONE\nSave=all\nGraph Group=12\n");
  EXPECT_EQ(ProbeSettingsOf(2).traceMode, kProbeTraceOne);
  EXPECT_EQ(ProbeSettingsOf(2).saveMode, kProbeSaveAll);
  EXPECT_EQ(ProbeSettingsOf(2).graphGroup, 1);  // beyond the nine groups: kept
  // A bad value leaves its setting alone without ending the block: "two" and -3 are passed over,
  // and the later group 7 is still taken.
  Read("Analysis=AC\nTrace=two\nGraph Group=-3\nGraph Group=7\n");
  EXPECT_EQ(ProbeSettingsOf(1).traceMode, kProbeTraceMany);
  EXPECT_EQ(ProbeSettingsOf(1).graphGroup, 7);
}

TEST_F(ProbeSettingsTest, LettersFunctionsAndClasses) {
  EXPECT_STREQ(ProbeLetterSet(0), ".VIEPRQCXLBHT");
  EXPECT_STREQ(ProbeLetterSet(1), ".VIPGZ12F");
  EXPECT_STREQ(ProbeLetterSet(2), ".VIP");
  struct Letter {
    int kind, id;
    char y, x;
  };
  // A dot means that the id has no letter in that kind. The same id can differ between kinds, so
  // the kind must always be passed along.
  for (const Letter& l : {Letter{0, 16008, 'V', '.'}, Letter{0, 16017, 'B', '.'}, Letter{0, 16019, 'T', '.'},
                          Letter{1, 16035, '1', '.'}, Letter{1, 16011, 'P', '.'}, Letter{2, 16011, 'P', '.'},
                          Letter{2, 16013, '.', '.'}, Letter{0, 16001, '.', '.'}})
    EXPECT_EQ(ProbeYLetter(l.kind, l.id), l.y) << l.kind << " " << l.id;
  EXPECT_EQ(ProbeXLetter(1, 16024), 'P');
  EXPECT_EQ(ProbeXLetter(1, 16046), 'G');
  EXPECT_EQ(ProbeXLetter(1, 16047), 'Z');
  EXPECT_EQ(ProbeXLetter(0, 16032), 'T');
  EXPECT_EQ(ProbeXLetter(2, 16021), 'V');
  EXPECT_EQ(ProbeXLetter(2, 16023), '.');
  EXPECT_STREQ(ProbeFunctionName(16039), "DB");
  EXPECT_STREQ(ProbeFunctionName(16056), "IM");
  EXPECT_STREQ(ProbeFunctionName(16044), "");
  // The first element names std::pair and so fixes the list's type for the bare braces after it.
  // Note the two negative results: 16001 gives -1, while 16019 and 16050 give -2, so a test
  // against -1 alone would not catch them all.
  for (auto [id, c] : {std::pair{16008, 15}, {16022, 16}, {16030, 17}, {16013, 19}, {16027, 20}, {16011, 24},
                       {16023, 25}, {16047, 26}, {16033, 30}, {16001, -1}, {16019, -2}, {16050, -2}})
    EXPECT_EQ(ProbeVariableClass(id), c) << id;
}

TEST_F(ProbeSettingsTest, ModeTextAndNoiseProbe) {
  auto labels = [](int id) -> std::string {
    if (id == 16008) return "&Voltage\tCtrl+V";
    if (id == 16032) return "Time";
    return "";
  };
  // The label is cut at its tab, which drops the shortcut, but the ampersand stays in the text.
  EXPECT_EQ(ProbeModeText(0, labels), "&Voltage vs. Time");
  ProbeSettingsOf(0).xQuantity = 16021;
  // X is now 16021, for which the lookup returns an empty label. One missing label empties the
  // whole text instead of leaving "&Voltage vs. " with nothing behind it.
  EXPECT_EQ(ProbeModeText(0, labels), "");
  EXPECT_FALSE(IsNoiseProbe(1));
  ProbeSettingsOf(1).yQuantity = kProbeYOutputNoise;
  EXPECT_TRUE(IsNoiseProbe(1));
  // The noise choice was made for kind 1; kind 0 has its own Y quantity, still 16008.
  EXPECT_FALSE(IsNoiseProbe(0));
}

// The menu's item after each id, as the desktop's probe menu lists them.
class MenuHost : public ProbeWindowHost {
 public:
  int NextYMenuItem(int id) override {
    const int order[] = {16008, 16009, 16010, 16011, 16018, 16019};
    // The loop stops one short of the end so that order[i + 1] stays in range. The last id, 16019,
    // and ids not in the list therefore give 0, meaning no next item.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
      if (order[i] == id) return order[i + 1];
    return 0;
  }
  void ShowProbeCursor(char letter) override { cursor = letter; }
  char cursor = 0;
};

TEST_F(ProbeSettingsTest, CommandsChangeTheSettingsOfTheirKind) {
  MenuHost host;
  // The host is a local registered by address, so it has to be unregistered before the test
  // returns. The test uses EXPECT throughout because a failing ASSERT would leave early and skip
  // the reset at the end.
  SetProbeHost(&host);
  CAnalysisLimitsDoc transient(0), ac(1);
  // The handler returns 0 for a command it took and 1 for one it did not, and it picks the
  // settings by the document's kind.
  EXPECT_EQ(OnProbeCommand(transient, 16009), 0);
  EXPECT_EQ(ProbeSettingsOf(0).yQuantity, 16009);
  EXPECT_EQ(OnProbeCommand(transient, 16022), 0);
  EXPECT_EQ(ProbeSettingsOf(0).xQuantity, 16022);
  EXPECT_EQ(OnProbeCommand(transient, 16040), 1);  // AC functions only in AC
  EXPECT_EQ(OnProbeCommand(ac, 16040), 0);
  EXPECT_EQ(ProbeSettingsOf(1).yFunction, 16040);
  EXPECT_EQ(OnProbeCommand(ac, 16055), 0);
  EXPECT_EQ(ProbeSettingsOf(1).xFunction, 16055);
  EXPECT_EQ(OnProbeCommand(transient, 16080), 0);
  EXPECT_EQ(ProbeSettingsOf(0).graphGroup, 3);
  // Group 0 is no group of its own: it asks for automatic numbering, as NextProbeGroup does it.
  EXPECT_EQ(OnProbeCommand(transient, 16087), 0);
  EXPECT_EQ(ProbeSettingsOf(0).graphGroup, 0);
  EXPECT_EQ(OnProbeCommand(transient, 16064), 0);
  EXPECT_EQ(ProbeSettingsOf(0).yScale, 1);
  EXPECT_EQ(OnProbeCommand(transient, 16004), 0);
  EXPECT_EQ(ProbeSettingsOf(0).traceMode, 16004);
  EXPECT_EQ(OnProbeCommand(transient, 16068), 1);
  EXPECT_EQ(OnProbeCommand(transient, 16090), 1);
  // Cycling: V and I only while only they are saved.
  ProbeSettingsOf(0).yQuantity = 16008;
  EXPECT_EQ(OnProbeCommand(transient, 17672), 0);
  EXPECT_EQ(ProbeSettingsOf(0).yQuantity, 16009);
  EXPECT_EQ(host.cursor, 'I');
  ProbeSettingsOf(0).yQuantity = 16012;
  OnProbeCommand(transient, 17672);
  // 16012 is neither V nor I, so the cycle falls back to V while the save mode is still the
  // default.
  EXPECT_EQ(ProbeSettingsOf(0).yQuantity, 16008);
  // With everything saved the menu's next item, V after the last or T.
  ProbeSettingsOf(0).saveMode = kProbeSaveAll;
  ProbeSettingsOf(0).yQuantity = 16010;
  OnProbeCommand(transient, 17675);
  EXPECT_EQ(ProbeSettingsOf(0).yQuantity, 16011);
  ProbeSettingsOf(0).yQuantity = 16018;
  OnProbeCommand(transient, 17672);
  // The host's item after 16018 is 16019, whose letter is T. The cycle does not stop there but
  // goes round to V.
  EXPECT_EQ(ProbeSettingsOf(0).yQuantity, 16008);
  ProbeSettingsOf(0).yQuantity = 16019;
  OnProbeCommand(transient, 17672);
  // Starting on T itself, the host has no next item and returns 0, which also leads to V.
  EXPECT_EQ(ProbeSettingsOf(0).yQuantity, 16008);
  SetProbeHost(nullptr);
}

using ProbeCurvesTest = ResetSettings;

ProbeExpressionContext Names(int kind) {
  ProbeExpressionContext c;
  c.analysisKind = kind;
  // Three cases of node names: node 1 has a text name, node 7 has none at all, and the others go
  // by their number.
  c.nodeName = [](int node, bool) -> std::string {
    if (node == 1) return "OUT";
    if (node == 7) return "";
    return std::to_string(node);
  };
  return c;
}

TEST_F(ProbeCurvesTest, ExpressionsOfNodesPinsAndParts) {
  ProbeCurve node;
  node.node1 = 1;
  // The last argument is the axis, 1 for Y and 0 for X; the letter decides which quantity is
  // written.
  EXPECT_EQ(BuildProbeExpression(Names(0), 'V', node, 1), "V(OUT)");
  node.yFunction = 16039;
  EXPECT_EQ(BuildProbeExpression(Names(1), 'V', node, 1), "DB(V(OUT))");
  // The curve still carries its Y function here, but the X expression comes out without the DB
  // around it.
  EXPECT_EQ(BuildProbeExpression(Names(1), 'F', node, 0), "F");
  EXPECT_EQ(BuildProbeExpression(Names(1), '2', node, 1), "DB(onoise)");
  ProbeCurve pair;
  pair.node1 = 5;
  pair.node2 = 3;
  EXPECT_EQ(BuildProbeExpression(Names(0), 'v', pair, 1), "V(5,3)");
  ProbeCurve unnamed;
  unnamed.node1 = 7;
  // A node without a name cannot be written as V(), so the expression becomes the constant 1,
  // which can still be evaluated.
  EXPECT_EQ(BuildProbeExpression(Names(0), 'V', unnamed, 1), "1");
  ProbeCurve digital;
  digital.node1 = 4;
  digital.digital = 1;
  EXPECT_EQ(BuildProbeExpression(Names(0), '.', digital, 1), "D(4)");
  ProbeCurve q1;
  q1.name = "Q1";
  q1.pin[0] = 'B';
  q1.pin[1] = 'E';
  EXPECT_EQ(BuildProbeExpression(Names(0), 'V', q1, 1), "VBE(Q1)");
  // With two pins set, a voltage is taken between both, a current uses just the first pin, and
  // power belongs to the whole part.
  EXPECT_EQ(BuildProbeExpression(Names(0), 'I', q1, 1), "IB(Q1)");
  EXPECT_EQ(BuildProbeExpression(Names(0), 'P', q1, 1), "P(Q1)");
  q1.pin[1] = 0;
  EXPECT_EQ(BuildProbeExpression(Names(0), 'V', q1, 1), "VB(Q1)");
  ProbeCurve line;
  line.name = "T1";
  line.pin[0] = 'A';
  line.pin[1] = '-';
  // A minus sign in the second pin place is a direction, not a pin: it negates the current and has
  // no effect on the voltage below.
  EXPECT_EQ(BuildProbeExpression(Names(0), 'I', line, 1), "-IA(T1)");
  EXPECT_EQ(BuildProbeExpression(Names(0), 'V', line, 1), "VA(T1)");
  ProbeCurve part;
  part.name = "R1";
  EXPECT_EQ(BuildProbeExpression(Names(0), 'I', part, 1), "I(R1)");
  ProbeCurve threshold = q1;
  threshold.pin[0] = 'T';
  threshold.pin[1] = 'S';
  // The pins T and S are a special pair that stands for the threshold voltage, so the result is
  // not VTS.
  EXPECT_EQ(BuildProbeExpression(Names(0), 'V', threshold, 1), "VTH(Q1)");
  // DC: the X axis is the sweep variable, or DCINPUT1 for a temperature.
  ProbeExpressionContext dc = Names(2);
  dc.dcSweepName = "V1";
  EXPECT_EQ(BuildProbeExpression(dc, 'V', node, 0), "V(V1)");
  dc.dcSweepIsPart = false;
  dc.dcSweepName = "TEMP";
  EXPECT_EQ(BuildProbeExpression(dc, 'V', node, 0), "DCINPUT1");
}

TEST_F(ProbeCurvesTest, AutomaticGroupsStayContiguous) {
  ProbeSettings s;
  s.graphGroup = 0;
  std::vector<ProbeCurve> table(3);
  table[0].graphGroup = 1;
  table[1].graphGroup = 3;
  table[2].graphGroup = 4;
  // Groups 1, 3 and 4 have a gap at 2. The call closes it in the table itself, giving 1, 2 and 3,
  // and then returns the next free group, 4.
  EXPECT_EQ(NextProbeGroup(table, s), 4);
  EXPECT_EQ(table[0].graphGroup, 1);
  EXPECT_EQ(table[1].graphGroup, 2);
  EXPECT_EQ(table[2].graphGroup, 3);
  std::vector<ProbeCurve> many;
  ASSERT_EQ(SetProbeCurveCount(many, 20, s), 0);
  // Each new record takes the next group until 19 is reached; the twentieth curve shares group 19
  // with the one before it.
  EXPECT_EQ(many[18].graphGroup, 19);
  EXPECT_EQ(many[19].graphGroup, 19);
  s.graphGroup = 5;
  // A fixed group is returned as it is, even though the table already reaches 19.
  EXPECT_EQ(NextProbeGroup(many, s), 5);
}

TEST_F(ProbeCurvesTest, NewRecordsInheritTheirGroupsRangesAndTakeFreeNumbers) {
  ProbeSettings s;
  std::vector<ProbeCurve> table;
  ASSERT_EQ(SetProbeCurveCount(table, 1, s), 0);
  table[0].low[1] = -1;
  table[0].high[1] = 2;
  table[0].autoScale[1] = 0;
  s.yScale = 1;
  ASSERT_EQ(SetProbeCurveCount(table, 2, s), 0);
  // The second record falls in the same group as the first, so it copies that Y range and its
  // autoscale flag. Its scale comes from the settings instead: yScale 1 gives linear 0.
  EXPECT_EQ(table[1].low[1], -1);
  EXPECT_EQ(table[1].high[1], 2);
  EXPECT_EQ(table[1].autoScale[1], 0);
  EXPECT_EQ(table[1].autoScale[0], 1);
  EXPECT_EQ(table[1].linear[1], 0);
  // Curve numbers start at 2 in this table, and the second record gets the next free one, 3.
  EXPECT_EQ(table[0].curveNumber, 2);
  EXPECT_EQ(table[1].curveNumber, 3);
  DeleteProbeCurve(table, 0);
  ASSERT_EQ(table.size(), 1u);
  // Removing a curve marks the one left for rescaling, since the range may have been set with the
  // deleted curve in it.
  EXPECT_EQ(table[0].rescale, 1);
}

TEST_F(ProbeCurvesTest, ASecondClickTakesTheCurveAwayAndTypedCopiesGo) {
  auto record = [](const char* x, const char* y, int group) {
    ProbeCurve r;
    r.user[0] = x;
    r.user[1] = y;
    r.graphGroup = group;
    return r;
  };
  std::vector<ProbeCurve> table = {record("T", "V(OUT)", 1), record("T", "V(IN)", 1), record("t", "v(out)", 1)};
  int fresh = 1;
  // The last record is the fresh one and equals the first apart from case. Both the new and the
  // old curve go, so three records become one, and fresh drops to 0 because the new record no
  // longer exists.
  EXPECT_TRUE(RemoveProbeDuplicates(table, &fresh));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(*table[0].user[1], "V(IN)");
  EXPECT_EQ(fresh, 0);
  // In another graph it is a curve of its own.
  table.push_back(record("T", "V(IN)", 2));
  fresh = 1;
  EXPECT_FALSE(RemoveProbeDuplicates(table, &fresh));
  EXPECT_EQ(table.size(), 2u);
  // A typed expression already plotted in its graph is not added twice.
  ProbeCurve typed = record("T", "v(in)", 1);
  typed.typed = 1;
  table.push_back(typed);
  fresh = 0;
  // Unlike a click, a typed copy removes just itself: three records become two and the curve
  // already plotted stays.
  EXPECT_TRUE(RemoveProbeDuplicates(table, &fresh));
  EXPECT_EQ(table.size(), 2u);
}

// Probe mode draws its own graphic objects: those of the plot wait while it
// is on and come back, untouched, when it ends; probe mode's are freed.
TEST(ProbeGraphics, TheProbeObjectsGoAndThePlotsComeBack) {
  CAnalysisLimitsDoc doc(0);
  CNode* own = doc.graphicObjects.AddNew(0);
  ASSERT_NE(own, nullptr);
  doc.SwapProbeGraphics();
  EXPECT_EQ(doc.probeGraphics, 1);
  // The plot's object is now in the other list, so the active list starts empty and the two
  // objects added next belong to probe mode.
  EXPECT_EQ(doc.graphicObjects.count, 0);
  ASSERT_NE(doc.graphicObjects.AddNew(0), nullptr);
  ASSERT_NE(doc.graphicObjects.AddNew(0), nullptr);
  EndProbe(doc);
  EXPECT_EQ(doc.probeGraphics, 0);
  EXPECT_EQ(doc.graphicObjects.count, 1);
  // Comparing the pointer shows that the very same node came back, not a copy of it.
  EXPECT_EQ(doc.graphicObjects.head, own);
  EXPECT_EQ(doc.otherGraphicObjects.count, 0);
}

TEST(ProbeGeometry, PointSegmentDistance) {
  int side = 0;
  // Above the middle of a horizontal pin pair: 3 squared.
  EXPECT_NEAR(PointSegmentDistance({0, 0}, {8, 0}, {3, 3}, &side), 9, 1e-6);
  // The result is a squared distance, and side names the nearer end: 3 of 8 along gives 1, 6 of 8
  // gives 2. It does not tell which side of the line the point is on, as the vertical case below
  // shows.
  EXPECT_EQ(side, 1);
  EXPECT_NEAR(PointSegmentDistance({0, 0}, {8, 0}, {6, -2}, &side), 4, 1e-6);
  EXPECT_EQ(side, 2);
  // Beyond the end of the segment.
  EXPECT_EQ(PointSegmentDistance({0, 0}, {8, 0}, {12, 1}, &side), 1e30);
  // A vertical pair, and a diagonal one.
  EXPECT_NEAR(PointSegmentDistance({0, 0}, {0, 16}, {2, 4}, &side), 4, 1e-6);
  EXPECT_EQ(side, 1);
  // The nearest point on the diagonal is (4,4), so the squared distance is 16 + 16 = 32. It is the
  // midpoint, so neither end is nearer and side is not checked.
  EXPECT_NEAR(PointSegmentDistance({0, 0}, {8, 8}, {0, 8}, &side), 32, 1e-6);
}

TEST(ProbeGeometry, NearestPinPairAndThePinAtAPoint) {
  CCirThread circuit;
  testing_support::SchematicBuilder build(circuit);
  // Pins C (0,0), B (-2,2), E (0,4) in grid steps.
  ComponentDef* def = build.Def(6, {{0, 0}, {-2, 2}, {0, 4}});
  // One grid step is 8 units, so the part sits at (80,80), with pin C at (80,80), B at (64,96) and
  // E at (80,112).
  auto* q1 = static_cast<ComponentItem*>(build.Part(def, 10, 10, 0, 0, 0, "Q1"));
  std::int32_t nodes[3] = {4, 5, 6};
  // The part may already have its own node array, which is then filled. Otherwise it borrows the
  // local one, and the pointer must be cleared again at the end, because the local array dies
  // before the circuit does.
  std::int32_t* own = q1->nodes;
  if (own)
    std::copy(nodes, nodes + 3, own);
  else
    q1->nodes = nodes;
  int first = 0, second = 0;
  // On pin B exactly.
  NearestPinPair(*q1, {64, 96}, &first, &second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, -1);
  // Between B and E, nearer B.
  NearestPinPair(*q1, {70, 100}, &first, &second);
  // From B the point is offset by (6,4), and its foot on the line from B to E is (5,5), about a
  // third of the way along. The squared distance is 2, against 50 for the pair C and B.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // More than 4 units outside the pins' box: the part as a whole.
  NearestPinPair(*q1, {85, 100}, &first, &second);
  EXPECT_EQ(first, -1);
  NearestPinPair(*q1, {84, 100}, &first, &second);
  // The box ends at x = 80, so 84 is exactly 4 units out and still finds a pin, where 85 did not.
  EXPECT_NE(first, -1);
  // A click snaps to the nearest grid point of 8 units.
  bool digital = true;
  // 83 / 8 rounds to 10 and 115 / 8 to 14, which gives (80,112), pin E, with node 6.
  EXPECT_EQ(PinNodeAtPoint(circuit, ProbePlace{}, {83, 115}, &digital), 6);
  EXPECT_FALSE(digital);
  EXPECT_EQ(PinNodeAtPoint(circuit, ProbePlace{}, {81, 108}, &digital), 6);  // 108 rounds up to 112
  // 107 / 8 is 13.375 and rounds down to 104, where the part has no pin, so the result is -1.
  EXPECT_EQ(PinNodeAtPoint(circuit, ProbePlace{}, {81, 107}, &digital), -1);
  EXPECT_EQ(PinNodeAtPoint(circuit, ProbePlace{1, 0, 1}, {80, 112}, &digital), -1);  // another page
  if (!own) q1->nodes = nullptr;
}

// A click with Q or C lists the charges of an IGBT part, of a part whose
// device is an EKV record, or of one whose record carries a further link;
// a plain MOSFET record is probed as a part.
TEST(ProbeDialogRules, ChargesOfIgbtEkvAndLinkedDevices) {
  CThread circuit;
  testing_support::SchematicBuilder build(circuit);
  ComponentDef* mos = build.Def(6, {{0, 0}, {-2, 2}, {0, 4}});
  ComponentDef* igbt = build.Def(147, {{0, 0}, {-2, 2}, {0, 4}});
  auto* m1 = static_cast<ComponentItem*>(build.Part(mos, 10, 10, 0, 0, 0, "M1"));
  auto* m2 = static_cast<ComponentItem*>(build.Part(mos, 30, 10, 0, 0, 0, "M2"));
  auto* m3 = static_cast<ComponentItem*>(build.Part(mos, 50, 10, 0, 0, 0, "M3"));
  auto* z1 = static_cast<ComponentItem*>(build.Part(igbt, 70, 10, 0, 0, 0, "Z1"));
  // The records are locals that the circuit's families link to by address, and each is tied to its
  // drawn part through its part pointer.
  CDevice ekv, plain, linked, other;
  ekv.part = m1;
  plain.part = m2;
  linked.part = m3;
  linked.related = &other;
  circuit.families[kFamEkv].AddDevice(&ekv);
  circuit.families[kFamMosfet].AddDevice(&plain);
  circuit.families[kFamMosfet].AddDevice(&linked);
  EXPECT_TRUE(ProbeChargeRulePart(circuit, *m1));
  EXPECT_FALSE(ProbeChargeRulePart(circuit, *m2));
  EXPECT_TRUE(ProbeChargeRulePart(circuit, *m3));
  // Z1 has no device record at all, so its definition alone decides. M1, M2 and M3 share one
  // definition, so their different answers come from their records.
  EXPECT_TRUE(ProbeChargeRulePart(circuit, *z1));
  // The devices are destroyed before the circuit, being declared after it. They have to leave the
  // family lists first, or the lists would point at dead locals.
  circuit.families[kFamEkv].RemoveDevice(&ekv);
  circuit.families[kFamMosfet].RemoveDevice(&plain);
  circuit.families[kFamMosfet].RemoveDevice(&linked);
  circuit.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
