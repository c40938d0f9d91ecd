// The characteristic plots' set-ups: each family's test circuit, limits,
// sweeps and rows (printed, and the values that decide the curves checked),
// the refusals, the source time spans, the limits edits and the placement of
// a plot dialog.
#include "plots/device_plot/device_plot_setup.h"

#include <gtest/gtest.h>

#include <iostream>

#include "core/tests/file_test_util.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

DevicePlotPart Part(int type, const char* name) {
  DevicePlotPart p;
  p.componentType = type;
  p.part = name;
  p.value = "";
  p.modelName = "M1";
  p.modelText = ".MODEL M1 X ()";
  p.viewWidthPx = 400;
  return p;
}

std::string LimitOf(const DevicePlotSetup& s, const std::string& name) {
  for (const auto& [n, v] : s.limits)
    if (n == name) return v;
  return "<none>";
}

TEST(DevicePlotSetupTest, EachFamilysFixtureLimitsAndRows) {
  struct Case {
    int type, kind;
    const char* part;
    int analysis;
    const char* limit;
    const char* limitText;
    const char* y;
    const char* yRange;
    bool linX, linY;
  };
  const Case cases[] = {
      {6, 0, "Q1", 2, "I1Range", "5v,0,1", "Ic(Q1)", "200ma", true, true},
      {7, 0, "Q1", 2, "I2Range", "-5ma,0,-.5ma", "Ic(Q1)", "-150M,50M", true, true},
      {6, 1, "Q1", 2, "I1Range", "100m,1u,1.2", "IC(Q1)/IB(Q1)", "100,1", false, false},
      {7, 2, "Q1", 2, "I1", "IC", "Vec(Q1)", "500m,0", false, true},
      {6, 3, "Q1", 1, "FRange", "1E9,1e3", "db(IC(Q1)/IB(Q1))", "60,-40", false, true},
      {5, 0, "D1", 2, "I1Range", ".9,.4,.001", "I(D1)", "8.41659,5.08914e-006", true, false},
      {2, 0, "R1", 1, "FRange", "1e11,1e3", "Z(R1)", "1e6,10M", false, false},
      {3, 0, "L1", 1, "NPts", "1000", "Z(L1)", "1e12,0.001", false, false},
      {25, 0, "J1", 2, "I1Range", "10,0,.1", "ID(J1)", ".05", true, true},
      {24, 0, "J1", 2, "I2Range", "2,0,.5", "ID(J1)", "-5m", true, true},
      {48, 0, "B1", 2, "I1Range", "10,0,1", "ID(B1)", ".05", true, true},
      {147, 0, "Z1", 2, "I2Range", "20,4,2", "IC(Z1)", "80,0", true, true},
      {19, 0, "X1", 1, "FRange", "1E9,.1", "db(V(out))", "150,-100", false, true},
      {31, 0, "L1", 1, "MaxChng", "1", "dB(I(OUT))", "20,-80", false, true},
      {133, 0, "L1", 1, "MaxChng", "1", "dB(V(OUT))", "20,-80", true, true},
      {33, 1, "L1", 0, "TRange", "1u", "V(IN)", "3,-2", true, true},
      {123, 0, "K1", 0, "TRange", "1.5", "B(L1)", "8000,-12000", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.kind));
    const DevicePlotSetup s = BuildDevicePlotSetup(Part(c.type, c.part), c.kind, true);
    std::cout << "---- type " << c.type << " kind " << c.kind << "\n" << DescribeDevicePlotSetup(s);
    EXPECT_EQ(s.analysisKind, c.analysis);
    EXPECT_EQ(LimitOf(s, c.limit), c.limitText);
    ASSERT_FALSE(s.rows.empty());
    EXPECT_EQ(s.rows[0].yExp, c.y);
    EXPECT_EQ(s.rows[0].yRng, c.yRange);
    EXPECT_EQ(s.rows[0].linearX, c.linX);
    EXPECT_EQ(s.rows[0].linearY, c.linY);
  }
}

TEST(DevicePlotSetupTest, TheNpnOutputFamilysCircuitAndSweeps) {
  const DevicePlotSetup s = BuildDevicePlotSetup(Part(6, "Q1"), 0, true);
  EXPECT_EQ(FixtureNetlist(s),
            "Q1 C B 0  M1  ; NPN (device)\n"
            "VCC C 0 10  ; Voltage Source\n"
            "IB 0 B 1MA  ; Current Source\n"
            "text: .MODEL M1 X ()\n");
  EXPECT_EQ(s.sweep1, kSweepAuto);
  EXPECT_EQ(s.sweep2, kSweepLinear);
  EXPECT_EQ(s.titleSuffix, " $Temperature $DCSource2");
  EXPECT_EQ(s.rows[0].xExp, "Vce(Q1)");
  // A thermal four-terminal part: substrate grounded, V3 on the thermal pin.
  const DevicePlotSetup t = BuildDevicePlotSetup(Part(149, "Q2"), 0, true);
  EXPECT_EQ(t.parts[0].nodes, (std::vector<std::string>{"C", "B", "0", "0", "T"}));
  EXPECT_EQ(t.parts[1].part, "V3");
  EXPECT_EQ(t.parts[1].value, "27");
}

TEST(DevicePlotSetupTest, DiodeRangesRefusalsAndMissingModel) {
  DevicePlotPart d = Part(5, "D1");
  d.bv = 75.37;  // cut to 75.3
  d.rs = 0.5;
  d.ibv = 1e-4;
  EXPECT_EQ(LimitOf(BuildDevicePlotSetup(d, 1, true), "I1Range"), "-75.6,-75.0999,.001");
  // A user's forward range with minus signs: refused, the signs removed.
  const DevicePlotSetup kept = BuildDevicePlotSetup(d, 0, false, "-.9,-.4,.001");
  EXPECT_EQ(kept.message, kMsgDiodeForwardMinus);
  EXPECT_EQ(LimitOf(kept, "I1Range"), ".9,.4,.001");
  const DevicePlotSetup asIs = BuildDevicePlotSetup(d, 0, false, ".8,.3,.01");
  EXPECT_EQ(asIs.message, 0);
  EXPECT_TRUE(asIs.limits.empty());
  d.modelText.clear();
  const DevicePlotSetup none = BuildDevicePlotSetup(d, 0, true);
  EXPECT_EQ(none.message, kMsgDevicePlotNoModel);
  EXPECT_TRUE(none.noRun);
  EXPECT_TRUE(none.parts.empty());
  // Plot still acts for it (it tells and clears). A family with no deck
  // line runs on a test circuit page: not when a component is missing from
  // the libraries, nor for a copied part with no attributes to copy.
  EXPECT_TRUE(DevicePlotCanRun(d, 0));
  DevicePlotPart opamp = Part(19, "U1");
  EXPECT_TRUE(DevicePlotCanRun(opamp, 0));
  SetDevicePlotComponentCheck([](const std::string& component) { return component != "Opamp"; });
  EXPECT_FALSE(DevicePlotCanRun(opamp, 0));
  SetDevicePlotComponentCheck(nullptr);
  DevicePlotPart laplace = Part(33, "E1");
  laplace.definitionName = "LFVofV";
  EXPECT_FALSE(DevicePlotCanRun(laplace, 0));
  laplace.copiedAttributes = {{"PART", "E1"}, {"LAPLACE", "1/(1+s)"}};
  EXPECT_TRUE(DevicePlotCanRun(laplace, 0));
  const DevicePlotSetup page = BuildDevicePlotSetup(laplace, 0, true);
  ASSERT_FALSE(page.parts.empty());
  EXPECT_EQ(page.parts[0].component, "LFVofV");
}

// The deck of a DC set-up: the fixture's element lines, the grid's model
// statement on one line (its CR LF continuation joined) and the sweeps. A
// semiconductor's line names its model before its value (a MOSFET's
// geometry).
TEST(DevicePlotSetupTest, TheDeckOfADcSetUp) {
  DevicePlotPart q = Part(6, "Q1");
  q.modelText = ".MODEL M1 NPN (BF=100\r\n+ VAF=50)";
  EXPECT_EQ(DevicePlotDeck(BuildDevicePlotSetup(q, 0, true), "t", "I(VCC)"),
            "t\nQ1 C B 0 M1\nVCC C 0 10\nIB 0 B 1MA\n.MODEL M1 NPN (BF=100  VAF=50)\n"
            ".DC VCC 0 5v 1 IB 0 5ma .5ma\n.PRINT DC I(VCC)\n.END\n");
  // An AC set-up sweeps "FRange" (highest first) by decades; one with a
  // part without an element line makes none.
  EXPECT_EQ(DevicePlotDeck(BuildDevicePlotSetup(q, 3, true), "t", ""),
            "t\nQ1 C B 0 M1\nV1 C 0 10\nIB 0 B DC 1m ac 1\n.MODEL M1 NPN (BF=100  VAF=50)\n"
            ".AC DEC 167 1e3 1E9\n.END\n");
  EXPECT_EQ(DevicePlotDeck(BuildDevicePlotSetup(q, 2, true), "t", ""), "");
  DevicePlotPart m = Part(9, "M1");
  m.value = "L=2u W=10u";
  m.levelText = "1";
  EXPECT_NE(DevicePlotDeck(BuildDevicePlotSetup(m, 0, true), "t", "").find("\nM1 D G 0 0 M1 L=2u W=10u\n"),
            std::string::npos);
  // A GaAsFET is a B line of PSPICE-like text, named by its letter; the
  // rows of the set-up the deck runs follow the name.
  const DevicePlotSetup gaasfet = DevicePlotDeckSetup(BuildDevicePlotSetup(Part(48, "GF1"), 0, true));
  const std::string deck = DevicePlotDeck(gaasfet, "t", "");
  EXPECT_EQ(deck.substr(0, deck.find("VGS")), "t\nBGF1 D G 0 M1\n");
  EXPECT_EQ(deck.substr(deck.size() - 24), ".END\n;$SpiceType=PSPICE\n");
  ASSERT_EQ(gaasfet.rows.size(), 1u);
  EXPECT_EQ(gaasfet.rows[0].xExp, "VDS(BGF1)");
  EXPECT_EQ(gaasfet.rows[0].yExp, "ID(BGF1)");
  // A transient set-up: its step, or its span when the step is 0.
  DevicePlotPart v = Part(1, "V1");
  v.value = "pulse(0 1 1U 10N 10N 2U 4U)";
  EXPECT_EQ(DevicePlotDeck(BuildDevicePlotSetup(v, 0, true), "t", "V(1)"),
            "t\nV1 1 0 pulse(0 1 1U 10N 10N 2U 4U)\n.TRAN 2e-08 8e-06\n.PRINT TRAN V(1)\n.END\n");
}

TEST(DevicePlotSetupTest, MosfetRangesFollowTheLevel) {
  struct Case {
    int type;
    const char* level;
    const char* component;
    const char* i1;
    const char* i2;
  };
  const Case cases[] = {
      {9, "UNDEFINED", "DNMOS", "20,0,.1", "8,0,1"},  {9, "8", "DNMOS", "3v,0,.1", "3,1,.25"},
      {152, "3", "DNMOST", "20,0,.1", "8,0,1"},       {8, "1", "DPMOS", "-20,0,-.1", "-8,0,-1"},
      {153, "49", "DPMOST", "-3v,0,-.1", "-3,1,-.25"},
  };
  for (const Case& c : cases) {
    DevicePlotPart p = Part(c.type, "M1");
    p.levelText = c.level;
    const DevicePlotSetup s = BuildDevicePlotSetup(p, 0, true);
    EXPECT_EQ(s.parts[0].component, c.component);
    EXPECT_EQ(LimitOf(s, "I1Range"), c.i1);
    EXPECT_EQ(LimitOf(s, "I2Range"), c.i2);
    EXPECT_EQ(LimitOf(s, "I1"), "VDD");
  }
}

TEST(DevicePlotSetupTest, SourcesAndDigitalRows) {
  DevicePlotPart pulse = Part(13, "V1");
  EXPECT_EQ(LimitOf(BuildDevicePlotSetup(pulse, 0, true), "TRange"), "1e-06");
  pulse.pulsePeriod = 2e-6;
  const DevicePlotSetup p = BuildDevicePlotSetup(pulse, 0, true);
  EXPECT_EQ(LimitOf(p, "TRange"), "4e-06");
  EXPECT_EQ(LimitOf(p, "TStep"), "1e-08");  // over 400 pixels
  DevicePlotPart sine = Part(17, "V1");
  EXPECT_EQ(LimitOf(BuildDevicePlotSetup(sine, 0, true), "TRange"), "1");
  // A view of width 0 (not laid out) does not divide by zero.
  DevicePlotPart battery = Part(1, "V2");
  battery.sourceTimeRange = 1e-3;
  battery.viewWidthPx = 0;
  EXPECT_EQ(LimitOf(BuildDevicePlotSetup(battery, 0, true), "TStep"), "2e-06");
  // A source's own value: a piecewise linear one runs twice its last time
  // point; none, 1 s; a table that cannot be read, 1e-6 s. A noise table
  // ends at its end time, else at the test circuit's 1e-6 s; one of more
  // than ten million points is refused.
  const std::pair<const char*, const char*> values[] = {
      {"PWL(0 0 1m 1 3m 0)", "0.006"},   {"pwl (0,0) (2u,5)", "4e-06"}, {"PWL()", "1"},
      {"PWL FILE=wave.txt", "1e-06"},    {"PULSE(0 1 0 1n 1n 1u 5u)", "1e-05"},
      {"DC 1", "100"},                   {"DC 0 NOISE(1u 2 0 5m)", "0.01"},
      {"NOISE(10n)", "2e-06"},           {"NOISE(1f 1 0 1)", "1e-06"},
  };
  for (const auto& [value, range] : values) {
    DevicePlotPart v = Part(30, "V3");
    v.value = value;
    EXPECT_EQ(LimitOf(BuildDevicePlotSetup(v, 0, true), "TRange"), range) << value;
  }
  // A table read from the file FILE names (the same point list, over
  // lines): twice its last time; a file with a word for a time cannot be
  // read.
  testing::ScratchFolder folder;
  folder.Write("wave.txt", "0 0\r\n1m 1\r\n4m 0\r\n");
  folder.Write("bad.txt", "0 0\nlater 1\n");
  const std::pair<std::string, const char*> files[] = {
      {"PWL FILE \"" + folder.Path("wave.txt") + "\"", "0.008"},
      {"PWL FILE=" + folder.Path("wave.txt"), "0.008"},
      {"PWL FILE " + folder.Path("bad.txt"), "1e-06"},
  };
  for (const auto& [value, range] : files) {
    DevicePlotPart v = Part(30, "V3");
    v.value = value;
    EXPECT_EQ(LimitOf(BuildDevicePlotSetup(v, 0, true), "TRange"), range) << value;
  }
  DevicePlotPart stim = Part(117, "U1");
  stim.outputCount = 8;
  const DevicePlotSetup d = BuildDevicePlotSetup(stim, 0, true);
  ASSERT_EQ(d.rows.size(), 8u);
  EXPECT_EQ(d.rows[7].yExp, "D(8)");
  EXPECT_EQ(d.rows[7].style, 7);
  EXPECT_EQ(d.rows[0].yRng, "NA");
  EXPECT_EQ(LimitOf(d, "TRange"), "10u");
  EXPECT_EQ(LimitOf(d, "TStep"), "(10u)/1000");
}

TEST(DevicePlotSetupTest, PlotKindsAndTypesWithoutAPlot) {
  EXPECT_EQ(DevicePlotKinds(5), (std::vector<std::string>{"If vs. Vf", "Ir vs. Vr"}));
  EXPECT_EQ(DevicePlotKinds(151).size(), 4u);
  EXPECT_EQ(DevicePlotKinds(2), std::vector<std::string>{"Impedance vs. F"});
  EXPECT_EQ(DevicePlotKinds(21), std::vector<std::string>{"Current vs. Time"});
  for (int type : {10, 18, 23, 135}) {
    EXPECT_TRUE(DevicePlotKinds(type).empty());
    EXPECT_EQ(BuildDevicePlotSetup(Part(type, "X1"), 0, true).analysisKind, -1);
  }
}

TEST(DevicePlotSetupTest, SourceTimeRanges) {
  const std::vector<double> points = {0, 1e-3, 4e-3};
  const std::vector<double> none;
  struct Case {
    SourceWave kind;
    std::vector<double> p;
    const std::vector<double>* points;
    double expected;
  };
  const Case cases[] = {
      {SourceWave::kNone, {}, nullptr, 100},
      {SourceWave::kPulse, {0, 1, 0, 0, 0, 0, 5e-6}, nullptr, 1e-5},
      {SourceWave::kSine, {0, 1, 1e3}, nullptr, 2e-3},
      {SourceWave::kSine, {0, 1, 0}, nullptr, 1e-6},
      {SourceWave::kExp, {0, 1, 1, 2, 3, 4}, nullptr, 1 + 10 + 3 + 20},
      {SourceWave::kSffm, {0, 1, 1e6, 0, 1e3}, nullptr, 2e-3},
      {SourceWave::kSffm, {0, 1, 0, 0, 1e3}, nullptr, 2e-3},
      {SourceWave::kSffm, {0, 1, 0, 0, 0}, nullptr, 2e-6},
      {SourceWave::kGauss, {0, 1, 0, 3e-6}, nullptr, 6e-6},
      {SourceWave::kTable, {}, &points, 8e-3},
      {SourceWave::kTable, {}, &none, 1},
      {SourceWave::kTable, {}, nullptr, 1e-6},
      {SourceWave::kPulse, {}, nullptr, 1e-6},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SourceTimeRange(c.kind, c.p, c.points), c.expected);
}

TEST(DevicePlotSetupTest, LimitsEditsByAnalysisKind) {
  EXPECT_EQ(DevicePlotLimitIndex(0, 17133), 3);
  EXPECT_EQ(DevicePlotLimitIndex(0, 17134), -1);
  EXPECT_EQ(DevicePlotLimitIndex(1, 17133), 2);
  EXPECT_EQ(DevicePlotLimitIndex(1, 17134), 3);
  EXPECT_EQ(DevicePlotLimitIndex(2, 17131), 2);
  EXPECT_EQ(DevicePlotLimitIndex(2, 17132), 5);
  EXPECT_EQ(DevicePlotLimitIndex(2, 17133), 6);
  EXPECT_EQ(DevicePlotLimitsTemplate(0), 3203);
  EXPECT_EQ(DevicePlotLimitsTemplate(1), 3201);
  EXPECT_EQ(DevicePlotLimitsTemplate(2), 3202);
}

// Limits kept by the plot document come back into a set-up built without
// its defaults, by field index of its analysis kind, unless the set-up
// writes the field itself; the texts the run used read back by index.
TEST(DevicePlotSetupTest, KeptLimitsBackIntoTheSetup) {
  DevicePlotPart c = Part(4, "C1");
  c.value = "1u";
  c.modelText.clear();
  c.modelName.clear();
  std::string kept[10] = {"1e6,1e2", "41", "50", "2"};
  DevicePlotSetup ac = BuildDevicePlotSetup(c, 0, false);
  KeepDevicePlotLimits(ac, kept, 10);
  EXPECT_EQ(LimitOf(ac, "FRange"), "1e6,1e2");
  EXPECT_EQ(LimitOf(ac, "Temp"), "50");
  EXPECT_NE(DevicePlotDeck(ac, "t", "").find(".AC DEC 10 1e2 1e6\n"), std::string::npos);
  std::string used[10];
  DevicePlotLimitStrings(ac, used, 10);
  EXPECT_EQ(used[0], "1e6,1e2");
  EXPECT_EQ(used[3], "2");
  EXPECT_EQ(used[6], "");
  // The diode's refused forward range stays corrected.
  DevicePlotSetup dc = BuildDevicePlotSetup(Part(5, "D1"), 0, false, "-.8,.6,.001");
  std::string dcKept[10] = {"", "", "-.8,.6,.001", "V1", "", "33"};
  KeepDevicePlotLimits(dc, dcKept, 10);
  DevicePlotLimitStrings(dc, used, 10);
  EXPECT_EQ(used[2], ".8,.6,.001");
  EXPECT_EQ(used[3], "V1");
  EXPECT_EQ(used[5], "33");
}

// The set-up written into a DC plot document lands in the fields of its
// names, the sweeps and the rows.
TEST(DevicePlotSetupTest, AppliedToAPlotDocument) {
  CAnalysisLimitsDoc doc(2);
  doc.analysisKind = 2;
  ApplyDevicePlotSetup(BuildDevicePlotSetup(Part(6, "Q1"), 0, true), doc);
  EXPECT_EQ(doc.limitStrings[2], "5v,0,1");  // I1Range
  EXPECT_EQ(doc.limitStrings[3], "VCC");     // I1
  EXPECT_EQ(doc.limitStrings[0], "5ma,0,.5ma");
  EXPECT_EQ(doc.sweepMethod[0], kSweepAuto);
  EXPECT_EQ(doc.sweepMethod[1], kSweepLinear);
  ASSERT_EQ(doc.PlotRowCount(), 1);
  EXPECT_EQ(doc.rows[0].yExp, "Ic(Q1)");
  EXPECT_EQ(doc.rows[0].options & (kRowLinearX | kRowLinearY), kRowLinearX | kRowLinearY);
}

TEST(DevicePlotSetupTest, PlacementBesideTheParent) {
  const PixelRect work{0, 0, 1920, 1040};
  struct Case {
    PixelRect parent;
    PixelRect expected;
  };
  const Case cases[] = {
      // More room on the right: 800 x 800 touching the parent's right edge.
      {{100, 50, 700, 850}, {700, 50, 1500, 850}},
      // Shortened on the right to the work area.
      {{100, 50, 1300, 850}, {1300, 50, 1920, 850}},
      // Less than half fits on the right: against the work area's right edge.
      {{0, 50, 1600, 850}, {1120, 50, 1920, 850}},
      // More room on the left, less than the height: from the work area's left.
      {{1500, 50, 1900, 850}, {0, 50, 800, 850}},
      {{1000, 50, 1900, 350}, {0, 50, 300, 350}},
      // A parent filling the screen but a sliver: the square on the right,
      // not a window as narrow as the room on the left.
      {{3, 50, 1919, 850}, {1120, 50, 1920, 850}},
  };
  for (const Case& c : cases) {
    const PixelRect r = PlacePlotDialog(c.parent, work, nullptr);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  const PixelRect stored{5, 6, 105, 206}, zeroWidth{5, 6, 5, 206};
  EXPECT_EQ(PlacePlotDialog({100, 50, 700, 850}, work, &stored).left, 5);
  EXPECT_EQ(PlacePlotDialog({100, 50, 700, 850}, work, &zeroWidth).left, 700);
}

// Limits a user gave an entry come back when the entry is chosen again; a
// rebuild with the limits dialog closed writes the defaults again, one with
// it open keeps the user's.
TEST(DevicePlotSetupTest, PlotSlotsKeepEachEntrysLimits) {
  DevicePlotSlots slots;
  EXPECT_TRUE(slots.Fresh(1));
  std::string strings[7] = {"", "", "-80,-75,.001", "V1", "", "27", "5"};
  slots.Ran(1, kDevicePlotDC, strings, 7);
  EXPECT_FALSE(slots.Fresh(1));
  slots.Selected(1, true);
  EXPECT_FALSE(slots.Fresh(1));
  std::string document[7] = {"x", "x", ".9,.4,.001", "V1", "x", "x", "x"};
  EXPECT_EQ(slots.Restore(1, document, 7), kDevicePlotDC);
  EXPECT_EQ(document[2], "-80,-75,.001");
  EXPECT_EQ(document[0], "x");  // an empty kept text leaves the field
  EXPECT_EQ(slots.Restore(0, document, 7), -1);
  slots.Selected(1, false);
  EXPECT_TRUE(slots.Fresh(1));
}

// A colour chosen on the plot's curve survives the next refresh: selecting
// takes the styles from the old curves, the run gives them to the new ones.
TEST(DevicePlotSetupTest, ACurveColourSurvivesARefresh) {
  CurveStyle defaults[10];
  for (int i = 0; i < 10; ++i) defaults[i].lineColor = 0x100u + i;
  ResetDevicePlotCurveStyles(defaults, 10);
  std::vector<CurveStyle> curves(3);
  DevicePlotStylesIntoCurves(curves.data(), 3);
  EXPECT_EQ(curves[1].lineColor, 0x101u);
  curves[1].lineColor = 0xFF0000;  // the user's colour
  DevicePlotStylesFromCurves(curves.data(), 3);
  std::vector<CurveStyle> rebuilt(3);
  DevicePlotStylesIntoCurves(rebuilt.data(), 3);
  EXPECT_EQ(rebuilt[1].lineColor, 0xFF0000u);
  EXPECT_EQ(rebuilt[2].lineColor, 0x102u);
  ResetDevicePlotCurveStyles(defaults, 10);
  EXPECT_EQ(DevicePlotCurveStyles()[1].lineColor, 0x101u);
}

}  // namespace
}  // namespace orvx
