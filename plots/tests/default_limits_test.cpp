#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/devices/modes.h"
#include "plots/tests/limits_fixture.h"

namespace orvx::plots_test {
namespace {

using plots_default_limits = LimitsFixture;

std::string Describe(const CAnalysisLimitsDoc& doc) {
  std::ostringstream out;
  out << "type " << doc.analysisKind << "\n";
  for (int n = 0; n < kMaxLimitFields; ++n)
    out << "  limit " << n << " " << GetLimitFieldName(doc.analysisKind, n) << " = '" << doc.limitStrings[n]
        << "'\n";
  for (int i = 0; i < doc.PrimaryRowCount(); ++i) {
    const PlotRow& r = doc.rows[static_cast<std::size_t>(i)];
    const CurveStyle& s = r.style;
    char line[512];
    std::snprintf(line, sizeof line,
                  "  row %d page='%s' plot='%s' x='%s' y='%s' xr='%s' yr='%s' options=0x%x alias=%d "
                  "style=%u,%u,%d,%d,%d,%d,%u\n",
                  i, r.page.c_str(), r.plotNumber, r.xExp.c_str(), r.yExp.c_str(), r.xRng.c_str(),
                  r.yRng.c_str(), r.options, r.aliasId, s.textColor, s.lineColor, s.lineWidth, s.rainbow,
                  s.dataPointStyle, s.curveKind, s.linePattern);
    out << line;
  }
  return out.str();
}

// Seven rows: six in plots 1 to 3, the last one already plotting v(9) in
// plot 4. Types 3 to 5 have one fixed leading row made by their set-up.
void PrepareRows(CAnalysisLimitsDoc& doc) {
  ASSERT_EQ(doc.SetPlotRowCount(7), 0);
  const char* plots[] = {"1", "1", "2", "2", "3", "3", "4"};
  for (int i = 0; i < 7; ++i) std::snprintf(doc.rows[i].plotNumber, 4, "%s", plots[i]);
  doc.rows[6].yExp = "v(9)";
  doc.rows[6].options = kRowNumericOutput | kRowLinearX;
  if (doc.analysisKind >= kAnalysisHmDistortion) {
    doc.fixedRowCount = 1;
    doc.rows[0].yExp = "HARM(v(Out))";
  }
}

TEST_F(plots_default_limits, NewDocumentsOfEveryTypeMatchTheGoldenText) {
  SmallCircuit();
  AddPart("RL");
  // Distinct default styles show which entry each row took.
  for (int i = 0; i < 10; ++i) GetProgramGlobals().prefAnalysisDefaults.plot.curves[i].lineColor = 0x10u * i;
  std::string report;
  for (int type = 0; type < 6; ++type) {
    CAnalysisLimitsDoc doc(type);
    AttachDocument(doc);
    PrepareRows(doc);
    EXPECT_EQ(doc.SetDefaultLimits(false, false, true), 1);
    EXPECT_EQ(doc.modifiedMarks, 1);
    report += Describe(doc);
    // Where the nodes sufficed, a second pass finds nothing left to fill
    // (where they ran out, the walk stopped before the last rows).
    if (type != 0 && type != 2) {
      EXPECT_EQ(doc.SetDefaultLimits(false, false, true), 0);
    }
  }
  std::ifstream golden(ORVX_TEST_DATA "/default_limits.golden", std::ios::binary);
  std::stringstream expected;
  expected << golden.rdbuf();
  if (std::getenv("ORVX_WRITE_GOLDEN")) std::ofstream(ORVX_TEST_DATA "/default_limits.golden") << report;
  EXPECT_EQ(report, expected.str());
}

TEST_F(plots_default_limits, ACWithOnlyTheHighestNodeNamed) {
  for (int n = 1; n <= 3; ++n) AddNode(std::to_string(n).c_str(), n);
  AddNode("VOUT", 3);
  CAnalysisLimitsDoc doc(1);
  AttachDocument(doc);
  ASSERT_EQ(doc.SetPlotRowCount(6), 0);
  for (int i = 0; i < 6; ++i) SetPlotRowGroup(&doc.rows[i], 1 + i / 2);
  doc.SetDefaultLimits(false, false, false);
  const char* expected[] = {"dB(v(VOUT))", "ph(v(VOUT))", "dB(v(1))", "ph(v(1))", "dB(v(2))", "ph(v(2))"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(doc.rows[i].yExp, expected[i]) << i;
}

TEST_F(plots_default_limits, SwitchesAndExhaustion) {
  AddNode("1", 1);
  CAnalysisLimitsDoc doc(0);
  AttachDocument(doc);
  ASSERT_EQ(doc.SetPlotRowCount(3), 0);
  for (int i = 0; i < 3; ++i) SetPlotRowGroup(&doc.rows[i], 1);
  doc.rows[2].xRng = "5u";

  // No fields: neither limits nor rows are touched.
  EXPECT_EQ(doc.SetDefaultLimits(true, false, false), 0);
  EXPECT_EQ(doc.limitStrings[0], "");
  EXPECT_EQ(doc.SetDefaultLimits(false, false, false), 1);
  EXPECT_EQ(doc.rows[0].yExp, "v(1)");
  // One node for three rows: the others are no longer plotted.
  EXPECT_STREQ(doc.rows[1].plotNumber, "");
  EXPECT_STREQ(doc.rows[2].plotNumber, "");
  EXPECT_EQ(doc.rows[2].xRng, "5u");
  doc.rows[2].yExp = "v(1)*2";
  SetPlotRowGroup(&doc.rows[2], 1);
  EXPECT_EQ(doc.SetDefaultLimits(false, true, false), 1);  // force ranges
  EXPECT_EQ(doc.rows[2].xRng, "Auto");
  EXPECT_EQ(doc.rows[2].aliasId, 2);
}

// A start that opens no window fills the empty limits all the same.
TEST_F(plots_default_limits, AQuietStartFillsTheEmptyLimits) {
  AddNode("1", 1);
  CAnalysisLimitsDoc doc(0);
  AttachDocument(doc);
  doc.limitStrings[3] = "50";
  InstallQuietStartLimits();
  ASSERT_TRUE(LifecycleHooks().prepareLimitsOnly);
  LifecycleHooks().prepareLimitsOnly(doc, 0);
  LifecycleHooks() = RunLifecycleHooks{};
  EXPECT_EQ(doc.limitStrings[0], "1u");
  EXPECT_EQ(doc.limitStrings[3], "50") << "a limit given stays";
}

}  // namespace
}  // namespace orvx::plots_test
