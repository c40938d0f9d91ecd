// The run labels of a stepped 2D plot as its view draws them: the title
// with every run named after the run, the branch's own values while a run
// draws or the cursors read out, and a new run's values in place of the
// last one's.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "desktop/gui/recording_dc.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/view_layout_host.h"

namespace orvx {
namespace {

class SteppedPlot : public CAnalysisLimitsDoc {
 public:
  SteppedPlot() : CAnalysisLimitsDoc(0) {}
  bool HasPointData() const override { return true; }
};

CStepping Row(const std::string& name, std::int32_t kind, std::vector<double> values) {
  CStepping s;
  s.name = name;
  s.flags = kStepOn | kind | kStepList;
  s.listValues = std::move(values);
  return s;
}

// The document after a run over the rows: one branch per combination, the
// last row moving fastest.
void FinishSteppedRun(SteppedPlot& doc, std::vector<CStepping> rows) {
  doc.stepping = std::make_shared<PlotStepping>();
  doc.stepping->records = std::move(rows);
  doc.branches.clear();
  const int a = doc.stepping->records[0].ListCount(), b = doc.stepping->records[1].ListCount();
  for (int i = 0; i < a; ++i)
    for (int j = 0; j < b; ++j) {
      BranchRecord r;
      r.steppedIndices[0] = i, r.steppedIndices[1] = j;
      doc.branches.push_back(r);
    }
}

class RunLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EXPECT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 10), 0);
    doc.recordTotal = doc.recordCount = 1;
    PlotWaveform& c = doc.plotRecords[0];
    c.plotNumber = 1;
    c.expressionText[0] = "T";
    c.expressionText[1] = "V(OUT)";
    c.rangeLow[0] = 0, c.rangeHigh[0] = 2e-3, c.gridStep[0] = 5e-4;
    c.rangeLow[1] = 0, c.rangeHigh[1] = 2, c.gridStep[1] = 0.5;
    c.curveFlags = 0x4;
    doc.SetupScales();
    doc.autoTitle = 0;
    doc.titleText = "Divider $Stepping";
    view.lineHeight = 15;
    view.widestChar = 6;
    FinishSteppedRun(doc, {Row("RL", kStepComponent, {1e3, 3e3}), Row("RV", kStepSymbolic, {1e3, 2e3})});
  }
  // The texts the view draws in a whole paint.
  std::vector<std::string> Paint(bool cursorMode) {
    dc.calls.clear();
    ViewLayoutHost host(view, ctx);
    view.layoutHost = &host;
    view.layoutView.page = {0, 0, 700, 400};
    view.cursorMode = cursorMode;
    if (view.DrawPlots(ctx, -1) == 1) view.DrawPlots(ctx, -1);
    view.layoutHost = nullptr;
    std::vector<std::string> texts;
    for (const std::string& call : dc.calls)
      if (call.rfind("DrawText ", 0) == 0) texts.push_back(call.substr(9));
    return texts;
  }
  static bool Shows(const std::vector<std::string>& texts, const std::string& label) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.rfind(label + " ", 0) == 0 || t == label; });
  }

  SteppedPlot doc;
  CRecordingDC dc;
  CDrawContext ctx{&dc};
  CAPView view{&doc};
};

TEST_F(RunLabelsTest, TheTitleNamesEveryRunAndTheCursorsBranch) {
  EXPECT_EQ(doc.GetTitleText(1, 0, 0).value_or("<none>"), "Divider RL=1K...3K RV=1K...2K");
  doc.titleState.currentBranch = 2;
  EXPECT_EQ(doc.GetTitleText(0, 0, 0).value_or("<none>"), "Divider RL=3K RV=1K");

  const std::vector<std::string> after = Paint(false);
  EXPECT_TRUE(Shows(after, "Divider RL=1K...3K RV=1K...2K")) << ::testing::PrintToString(after);
  const std::vector<std::string> cursors = Paint(true);
  EXPECT_TRUE(Shows(cursors, "Divider RL=3K RV=1K")) << ::testing::PrintToString(cursors);
  EXPECT_FALSE(Shows(cursors, "Divider RL=1K...3K RV=1K...2K"));

  // The automatic title lists what the run steps after the circuit's name.
  doc.autoTitle = 1;
  const std::string automatic = doc.GetTitleText(1, 0, 0).value_or("<none>");
  EXPECT_NE(automatic.find(" RL=1K...3K RV=1K...2K"), std::string::npos) << automatic;
}

TEST_F(RunLabelsTest, ANewRunReplacesTheLabels) {
  ASSERT_TRUE(Shows(Paint(false), "Divider RL=1K...3K RV=1K...2K"));
  FinishSteppedRun(doc, {Row("RL", kStepComponent, {2e3, 4e3, 5e3}), Row("RV", kStepSymbolic, {1e3})});
  const std::vector<std::string> texts = Paint(false);
  EXPECT_TRUE(Shows(texts, "Divider RL=2K...5K RV=1K")) << ::testing::PrintToString(texts);
  EXPECT_FALSE(Shows(texts, "Divider RL=1K...3K RV=1K...2K"));

  // A run that steps nothing labels nothing but the title; a title that
  // comes to nothing draws no block at all.
  doc.stepping.reset();
  EXPECT_EQ(doc.GetTitleText(1, 0, 0).value_or("<none>"), "Divider");
  doc.titleText = "$Stepping";
  EXPECT_FALSE(doc.GetTitleText(1, 0, 0).has_value());
}

}  // namespace
}  // namespace orvx
