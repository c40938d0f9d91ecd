#include "catalog/program_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/tests/profile_test_util.h"

namespace orvx {
namespace {

using orvx::testing::OpenProfileText;
using orvx::testing::ScratchFolder;

std::vector<std::int32_t> Values(ProgramGlobals& g, const char* name) {
  const std::int32_t* v = g.FindPlacement(name);
  if (!v) return {};
  for (const auto& entry : g.Placements())
    if (entry.name && std::strcmp(entry.name, name) == 0) return {v, v + entry.kind};
  return {};
}

// Two monitors side by side; the first has a task bar 40 pixels high.
class TwoMonitors final : public IMonitorQuery {
 public:
  std::vector<MonitorArea> Monitors() override {
    return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}}};
  }
};

TEST(ProgramGlobals, PlacementRegistryHoldsTheStoredKeysInTableOrder) {
  ProgramGlobals g;
  const auto& p = g.Placements();
  ASSERT_EQ(p.size(), 97u);
  EXPECT_EQ(p[96].name, nullptr);
  EXPECT_EQ(p[96].placement, nullptr);

  std::set<std::string> names;
  std::set<std::string> rectangles;
  for (int i = 0; i < kWindowPlacementCount; ++i) {
    ASSERT_NE(p[i].name, nullptr) << i;
    names.insert(p[i].name);
    if (p[i].kind == kPlacementRectangle)
      rectangles.insert(p[i].name);
    else
      EXPECT_EQ(p[i].kind, kPlacementPosition) << p[i].name;
    // Factory settings: nothing placed yet.
    for (int k = 0; k < p[i].kind; ++k) EXPECT_EQ(p[i].placement[k], -1) << p[i].name;
  }
  EXPECT_EQ(names.size(), 96u);
  const std::pair<int, const char*> anchors[] = {
      {0, "AnalysisText"}, {20, "PreferencesDefault"},   {29, "Fliter"}, {35, "AttPLot"},
      {59, "New"},         {88, "TextSearchAndReplace"}, {94, "Window"}, {95, "WindowA"}};
  for (const auto& [index, name] : anchors) EXPECT_STREQ(p[index].name, name);
  const std::set<std::string> expected = {
      "AnalysisText", "Calc",    "Clipboard", "CompEdit",      "CompFind", "DigitalTrace",
      "FLTBode",      "FLTIR",   "FLTSR",     "AttPLot",       "GridText", "LimitLB",
      "LimitFunction", "MovePart", "Package", "WC",            "SH",       "TB",
      "Show",         "Step",    "Window",    "WindowA"};
  EXPECT_EQ(rectangles, expected);
}

TEST(ProgramGlobals, WindowsPosWritesRectanglesAsFourValuesAndPositionsAsPairs) {
  ProgramGlobals g;
  const std::int32_t main[4] = {100, 50, 900, 650};
  std::copy(main, main + 4, g.FindPlacement("Window"));
  g.FindPlacement("AttAlign")[0] = 30;
  g.FindPlacement("AttAlign")[1] = 40;

  std::string text;
  CProfileFile out;
  out.OpenStringSink(&text);
  EXPECT_EQ(g.ExchangeWindowPositions(out), 0);
  out.Close();
  EXPECT_NE(text.find("Window=100,50,900,650\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("AttAlign=30,40\r\n"), std::string::npos);
  EXPECT_NE(text.find("Fliter=-1,-1\r\n"), std::string::npos);
  EXPECT_NE(text.find("AttPLot=-1,-1,-1,-1\r\n"), std::string::npos);
  EXPECT_EQ(PlacementValueType(kPlacementRectangle), 20);
  EXPECT_EQ(PlacementValueType(kPlacementPosition), 45);
}

// Reads a "Windows Pos" section the way the settings reader does, through a
// section table, and returns the globals it filled.
void ReadWindowsPos(ProgramGlobals& g, const std::string& body) {
  ScratchFolder dir;
  CProfileFile f;
  ASSERT_EQ(OpenProfileText(f, dir, "[Windows Pos]\r\n" + body + "[Other]\r\nWindow=1,2,3,4\r\n", true), 0);
  ProfileSectionHandler sections[] = {{kWindowsPosSection, [&] { return g.ExchangeWindowPositions(f); }},
                                      {"Other", [&] { return f.SkipSection(); }}};
  EXPECT_EQ(f.DispatchSections(sections, 2), 0);
  f.Close();
}

TEST(ProgramGlobals, StoredPlacementsTheUserCannotReachAreReset) {
  ScopedServicesReset reset;
  TwoMonitors monitors;
  Services::SetMonitors(&monitors);
  using V = std::vector<std::int32_t>;
  const V none4 = {-1, -1, -1, -1}, none2 = {-1, -1};
  struct Case {
    const char* line;
    const char* key;
    V expected;
  } cases[] = {
      {"Window=0,0,80,300", "Window", none4},                // too narrow
      {"Window=10,10,710,60", "Window", none4},              // 50 high is too low
      {"Window=10,10,110,400", "Window", none4},             // 100 wide is too narrow
      {"Window=10,10,111,61", "Window", {10, 10, 111, 61}},  // just large enough
      {"Window=100,100,900,700", "Window", {100, 100, 900, 700}},
      {"Window=1915,100,2500,700", "Window", none4},                   // corner 5 pixels from the work-area edge
      {"Window=2000,100,2500,700", "Window", {2000, 100, 2500, 700}},  // on the second monitor
      {"AttAlign=5000,5000", "AttAlign", none2},                   // off every monitor
      {"AttAlign=-30,100", "AttAlign", none2},
      {"AttAlign=1910,500", "AttAlign", {1910, 500}},  // exactly 10 inside the right edge
      {"AttAlign=1911,500", "AttAlign", none2},
      {"AttAlign=500,1030", "AttAlign", {500, 1030}},  // exactly 10 above the task bar
      {"AttAlign=500,1031", "AttAlign", none2},
      {"AttAlign=500,1060", "AttAlign", none2},      // on the task bar
      {"Step=3195,10,3400,100", "Step", none4},  // second monitor, 5 from its edge
  };
  for (const Case& c : cases) {
    ProgramGlobals g;
    ReadWindowsPos(g, std::string(c.line) + "\r\n");
    EXPECT_EQ(Values(g, c.key), c.expected) << c.line;
  }
}

TEST(ProgramGlobals, ReadingKeepsUnlistedPlacementsAndIgnoresKeyCase) {
  ScopedServicesReset reset;
  TwoMonitors monitors;
  Services::SetMonitors(&monitors);
  ProgramGlobals g;
  ReadWindowsPos(g, "attalign=40,50\r\nWINDOW=0,0,800,600\r\nNoSuchWindow=1,2\r\n");
  EXPECT_EQ(Values(g, "AttAlign"), (std::vector<std::int32_t>{40, 50}));
  EXPECT_EQ(Values(g, "Window"), (std::vector<std::int32_t>{0, 0, 800, 600}));
  EXPECT_EQ(Values(g, "AnalysisText"), (std::vector<std::int32_t>{-1, -1, -1, -1}));
  // The section after "Windows Pos" was not read into the placements.
}

TEST(ProgramGlobals, WithoutMonitorGeometryOnlyTheSizeRuleApplies) {
  ScopedServicesReset reset;
  ProgramGlobals g;
  ReadWindowsPos(g, "AttAlign=5000,5000\r\nWindow=0,0,80,300\r\nStep=9000,9000,9500,9400\r\n");
  EXPECT_EQ(Values(g, "AttAlign"), (std::vector<std::int32_t>{5000, 5000}));
  EXPECT_EQ(Values(g, "Window"), (std::vector<std::int32_t>{-1, -1, -1, -1}));
  EXPECT_EQ(Values(g, "Step"), (std::vector<std::int32_t>{9000, 9000, 9500, 9400}));
}

TEST(ProgramGlobals, SidePanelsAndCommandBuilders) {
  ProgramGlobals g;
  struct Panel {
    int id;
    const char* name;
    int bit;
    const char* cls;
  } panels[] = {{2041, "Browse", 1, "CBrowsePanel"},
                {2051, "Search", 2, "CSearchPanel"},
                {2045, "Favorites", 16, "CFavoritesPanel"},
                {2039, "Model", 4, "CMDLPanel"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g.sidePanels[i].windowId, panels[i].id);
    EXPECT_STREQ(g.sidePanels[i].name, panels[i].name);
    EXPECT_EQ(g.sidePanels[i].panelBit, panels[i].bit);
    EXPECT_STREQ(g.sidePanels[i].panelClass, panels[i].cls);
    EXPECT_EQ(g.sidePanels[i].panel, nullptr);
  }
  const std::pair<int, int> builders[] = {{24410, 23}, {24470, 28}, {24480, 3}, {24490, 19}, {24500, 2}};
  const char* classes[] = {"CBuildMeasureDlg", "CBuildWarningDlg", "CBuildDefineDlg", "CBuildHelpDlg",
                           "CBuildParametersDlg"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g.commandBuilders[i].dialogId, builders[i].first);
    EXPECT_EQ(g.commandBuilders[i].typeCode, builders[i].second);
    EXPECT_STREQ(g.commandBuilders[i].dialogClass, classes[i]);
  }
}

TEST(ProgramGlobals, RecentListsStartEmptyWithTheirCapacities) {
  ProgramGlobals g;
  struct Expected {
    const char* prefix;
    const char* companion;
    int capacity;
  } expected[] = {{"SEARCHTEXT_", nullptr, 10},  {"REPLACETEXT_", nullptr, 10}, {"COMPONENT_", nullptr, 10},
                  {"REPLACETEXT_", nullptr, 10}, {"SEARCH_", "TYPE_", 10},      {"Paths_", nullptr, 50},
                  {"Text_", nullptr, 50},        {"Types_", nullptr, 50},       {"FILE_", nullptr, 30}};
  ASSERT_EQ(std::size(expected), static_cast<std::size_t>(kRecentListCount));
  std::set<std::pair<std::string, std::string>> stored;
  for (int i = 0; i < kRecentListCount; ++i) {
    const RecentListDefinition& d = kRecentListDefinitions[i];
    EXPECT_STREQ(d.keyPrefix, expected[i].prefix);
    EXPECT_EQ(d.capacity, expected[i].capacity);
    if (expected[i].companion)
      EXPECT_STREQ(d.companionPrefix, expected[i].companion);
    else
      EXPECT_EQ(d.companionPrefix, nullptr);
    // Lists sharing a prefix must not share a section, or one overwrites the other.
    EXPECT_TRUE(stored.insert({d.section, d.keyPrefix}).second) << d.keyPrefix << " in " << d.section;

    CRecentList& list = g.RecentList(i);
    EXPECT_EQ(list.size, expected[i].capacity);
    EXPECT_EQ(list.maximum, 50);
    EXPECT_EQ(list.keyPrefix, d.keyPrefix);
    EXPECT_EQ(list.companionPrefix, d.companionPrefix);
    for (int s = 0; s < kRecentListSlots; ++s) {
      EXPECT_EQ(list.entries[s], nullptr);
      EXPECT_EQ(list.companionTexts[s], nullptr);
      EXPECT_EQ(list.companionIntegers[s], 0u);
    }
  }
  EXPECT_STREQ(kRecentCountKeyFormat, "%sMax");
  EXPECT_STREQ(kRecentEntryKeyFormat, "%s%d");
  EXPECT_STREQ(g.expressionHistory.keyPrefix, "EXPRESSION_");
  EXPECT_EQ(g.expressionHistory.size, 10);
  EXPECT_EQ(g.expressionHistory.maximum, 50);
  EXPECT_EQ(g.expressionHistory.texts[5][0], '\0');
}

TEST(RecentList, SetSizeClampsAndFreesDroppedSlots) {
  struct Case {
    int start, maximum, request, size;
  } cases[] = {
      {10, 50, 20, 20}, {10, 50, 80, 50}, {10, 30, 40, 30}, {10, 50, 0, 10},
      {10, 50, -3, 10}, {10, 50, 4, 4},   {0, 50, 0, 0},    {60, 60, 60, 50},  // never past the 50 slots
  };
  for (const Case& c : cases) {
    CRecentList list(c.start, "K_", c.maximum, nullptr, 0);
    for (int s = 0; s < list.size; ++s) str_pcpy(&list.entries[s], "text");
    list.SetSize(c.request);
    EXPECT_EQ(list.size, c.size) << c.start << " " << c.request;
    for (int s = list.size; s < kRecentListSlots; ++s) EXPECT_EQ(list.entries[s], nullptr) << s;
  }
  CExprHistory history(0, "EXPRESSION_", 50);
  EXPECT_EQ(history.size, 0);
  CExprHistory capped(70, "EXPRESSION_", 50);
  EXPECT_EQ(capped.size, 50);
}

TEST(ProgramGlobals, ConstantsMatchHandCalculation) {
  const ProgramConstants& c = GetProgramConstants();
  EXPECT_EQ(c.sqrt2, 1.4142135623730951);
  EXPECT_EQ(c.e, 2.718281828459045);
  EXPECT_EQ(c.siliconPermittivity, 1.035943139907e-12);
  EXPECT_EQ(c.steppingStep, 0.01);
  EXPECT_EQ(c.halfPowerDecibels, 3.0102999566398116);
  // Independent of the library: 1.41421356237309504880..., 2.71828182845904523536...,
  // 11.7 x 8.854214871e-12 F/m / 100, 10 log10(2) = 3.01029995663981195213...
  EXPECT_NEAR(c.sqrt2, 1.41421356237309504880, 3e-16);
  EXPECT_NEAR(c.e, 2.71828182845904523536, 5e-16);
  EXPECT_NEAR(c.siliconPermittivity, 11.7 * 8.854214871e-12 / 100, 1e-25);
  EXPECT_NEAR(c.halfPowerDecibels, 3.01029995663981195213, 5e-16);
}

TEST(ProgramGlobals, RegistriesListsAndTextsAtStart) {
  ProgramGlobals& g = GetProgramGlobals();
  EXPECT_EQ(&GetProgramGlobals(), &g);
  EXPECT_EQ(&g.sourceNames, &GetSourceNameTable());
  EXPECT_EQ(&g.openDocuments, &GetOpenDocumentList());

  ProgramGlobals fresh;
  EXPECT_TRUE(fresh.openDialogs.empty());
  EXPECT_TRUE(fresh.queuedCommands.empty());
  EXPECT_TRUE(fresh.modelWarnings.items.empty());
  EXPECT_EQ(fresh.modelWarnings.lastIndex, -1);
  EXPECT_EQ(fresh.steppingCaseNames.lastIndex, -1);
  for (const CachedStringList& l : fresh.batchLists) EXPECT_EQ(l.lastIndex, -1);
  for (const CNodeList& l : fresh.clipboardLists) {
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.insertMode, 2);
  }
  EXPECT_EQ(fresh.sanityReport.mode, 0u);
  EXPECT_EQ(fresh.batchCommands.mode, 0u);
  EXPECT_STREQ(kSanityReportFileName, "Sanity.doc");
  char warning[300];
  std::snprintf(warning, sizeof warning, kQueuedCommandWarning, "Run");
  EXPECT_STREQ(
      warning,
      "Warning...All dialog boxes must be exited and the analysis must be finished before the command "
      "'Run' can be executed");

  EXPECT_EQ(fresh.language, "AUTO");
  EXPECT_EQ(fresh.componentEditorGroup, "Main");
  EXPECT_FALSE(fresh.titleBlockShapes);
  EXPECT_TRUE(fresh.shapeLibraryShapes);
  const PerformanceFunctionDefaults& pf = fresh.performanceDefaults;
  EXPECT_EQ(pf.count, 3);
  EXPECT_EQ(pf.list, nullptr);
  EXPECT_STREQ(pf.text.data(), "1");
  EXPECT_EQ(pf.number, 1.0);
  EXPECT_EQ(pf.pair[0], 1.0);
  EXPECT_EQ(pf.pair[1], 1.0);
  EXPECT_EQ(pf.secondNumber, 2.0);
}

TEST(ProgramGlobals, ScaleAndUnitLists) {
  EXPECT_EQ(kPlotScaleFactors.size(), 11u);
  EXPECT_STREQ(kPlotScaleFactors[0], "Auto");
  EXPECT_STREQ(kPlotScaleFactors[4], "Meg");
  EXPECT_STREQ(kPlotScaleFactors[10], "f");
  EXPECT_EQ(kAttributeScaleFactors.size(), 10u);
  // The attribute plots offer the 2D plot's factors without "Auto".
  for (std::size_t i = 0; i < kAttributeScaleFactors.size(); ++i)
    EXPECT_STREQ(kAttributeScaleFactors[i], kPlotScaleFactors[i + 1]);
  EXPECT_EQ(kPlotUnits.size(), 37u);
  EXPECT_STREQ(kPlotUnits[0], "Auto");
  EXPECT_STREQ(kPlotUnits[3], "\260C");
  EXPECT_STREQ(kPlotUnits[4], "\260F");
  EXPECT_STREQ(kPlotUnits[33], "V/Sqrt(Hz)");
  EXPECT_STREQ(kPlotUnits[36], "Watts");
}

TEST(ProgramGlobals, RecordsMadeWithTheirOwnersConstructors) {
  ProgramGlobals g;
  const CurveStyle curve;
  EXPECT_EQ(curve.textColor, 0u);
  EXPECT_EQ(curve.lineColor, 0u);
  EXPECT_EQ(curve.lineWidth, 1);
  EXPECT_EQ(curve.rainbow, 0);
  EXPECT_EQ(curve.dataPointStyle, 3);
  EXPECT_EQ(curve.curveKind, -1);
  EXPECT_EQ(curve.linePattern, 0);
  for (const CurveStyle& s : g.attributeCurveStyles) EXPECT_EQ(s, curve);
  EXPECT_EQ(g.limitCurveStyle, curve);
  for (const PrefPlotDefaults& p : g.prefPlotDefaults)
    for (const CurveStyle& s : p.curves) EXPECT_EQ(s, curve);

  EXPECT_EQ(g.prefPlotFft.value, 13);
  EXPECT_EQ(g.prefPlotFft.pointsMode, 1654);
  EXPECT_TRUE(g.prefPlotFft.lowerLimit.empty());
  EXPECT_EQ(g.prefAnalysisDefaults.fft.value, 5);
  EXPECT_EQ(g.prefAnalysisDefaults.fft.pointsMode, 1654);
  EXPECT_EQ(g.prefAnalysisDefaults.settings[0], 513);
  EXPECT_EQ(g.prefAnalysisDefaults.settings[1], 513);
  EXPECT_EQ(g.prefAnalysisDefaults.color, 0xffffffu);

  EXPECT_EQ(g.defaultTextStyle.lineColor, ColorNone);
  EXPECT_EQ(g.defaultTextStyle.fillColor, ColorNone);
  EXPECT_EQ(g.defaultTextStyle.size, 10);
  EXPECT_EQ(FontFaceName(g.defaultFont.face), "Arial");
  EXPECT_EQ(g.defaultFont.height, kDefaultFontHeight);

  for (const PerformanceFunctionRecord& r : g.performanceRecords) {
    EXPECT_EQ(r.firstIndex, -1);
    EXPECT_EQ(r.secondIndex, -1);
  }
  EXPECT_EQ(g.componentEditor.name, nullptr);
  EXPECT_EQ(g.componentEditor.count, 0);
  EXPECT_EQ(g.componentEditor.limit, 99);
  EXPECT_EQ(g.componentEditor.items.count, 0);
  EXPECT_EQ(g.componentEditor.text.size(), 1024u);
  EXPECT_EQ(g.ledColors4.colors.size(), 4u);
  EXPECT_EQ(g.ledColors3.colors.size(), 3u);
  EXPECT_EQ(g.ledColors2.colors.size(), 2u);
  EXPECT_EQ(g.optimizer.count, 1);
  EXPECT_TRUE(g.spiceExport.texts[0].empty() && g.spiceExport.texts[1].empty());
  for (const PlotPropertyDefaults& p : g.plotProperties)
    EXPECT_TRUE(p.texts[0].empty() && p.texts[1].empty());
}

}  // namespace
}  // namespace orvx
