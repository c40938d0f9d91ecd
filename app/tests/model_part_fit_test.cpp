// User parts fitted through the program's own test circuits: the deck is
// opened and its analysis started, every candidate of a fit runs in one
// stepped pass, and the plotted curve's branches are compared with target
// points made from known values, which the fit must recover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/model_program_circuits.h"
#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "app/tests/model_program_test.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "tools/model/mdl_import.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/user_part_runner.h"

namespace orvx {
namespace {

// A divider swept in DC: V(2) = V1 * R2 / (R1 + R2), R2 = 1k in the deck.
constexpr char kDividerDeck[] =
    "divider\n"
    "V1 1 0 DC 1\n"
    "R1 1 2 1k\n"
    "R2 2 0 1k\n"
    ".DC V1 0 5 0.5\n"
    ".PRINT DC V(2)\n"
    ".END\n";

// An RC low pass in AC: |V(2)| = 1 / sqrt(1 + (2 pi f R C)^2), C = 10n in
// the deck.
constexpr char kLowPassDeck[] =
    "low pass\n"
    "V1 1 0 AC 1\n"
    "R1 1 2 1k\n"
    "C1 2 0 10n\n"
    ".AC DEC 100 10 1MEG\n"
    ".PRINT AC VM(2)\n"
    ".END\n";

class ModelPartFitTest : public testing::ModelProgramTest {
 protected:
  // A user part with one graph on the deck's analysis, fitting one slot
  // from the start value.
  MdlGraph& UserGraph(const std::string& circuit, int analysis, const std::string& slot, double start) {
    MdlPart* p = AddUserPart(circuit, analysis, {slot}, {start});
    doc.currentPart = p;
    doc.currentGraph[kMdlUser] = 0;
    return p->graphs[0];
  }
  static void SetPoints(MdlGraph& g, const std::vector<double>& x, const std::vector<double>& y) {
    const int old = g.pointCount;
    g.pointCount = static_cast<int>(x.size());
    g.ResizePoints(old);
    for (std::size_t i = 0; i < x.size(); ++i) {
      g.x[i] = x[i];
      g.y[i] = y[i];
    }
  }

  MdlUserPartRunner runner{doc};
};

// The curve of the deck is found and each candidate gets its own branch:
// three values of R2 in one run give the three divider ratios.
TEST_F(ModelPartFitTest, EveryCandidateRunsAsItsOwnBranch) {
  const std::string deck = folder.Write("divider.cir", kDividerDeck);
  MdlGraph& g = UserGraph(deck, 2, "R2", 1000);
  ASSERT_EQ(runner.PrepareGraphRun(*doc.currentPart, 0, true), 0);
  ASSERT_NE(runner.target, nullptr);
  MdlPlotDocument& plot = runner.target->plots[2];
  ASSERT_FALSE(plot.curves.empty());
  g.xText = plot.curves[0].xExpr;
  g.yText = plot.curves[0].yExpr;
  EXPECT_DOUBLE_EQ(g.slots[0].ref.value, 1000);  // the deck's own value

  SetPoints(g, {1, 2, 4}, {0.75, 1.5, 3});
  runner.pointCount = g.pointCount;
  double rows[3 * kMdlMaxSlots] = {};
  rows[0] = 1000;
  rows[kMdlMaxSlots] = 3000;
  rows[2 * kMdlMaxSlots] = 9000;
  double errors[3] = {};
  ASSERT_EQ(runner.UserPartError(rows, 3, errors), 0);
  const MdlPlotCurve* curve = runner.FindMeasuredCurve(*doc.currentPart, 0);
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->cases.size(), 3u);
  const double ratios[] = {0.5, 0.75, 0.9};
  for (int j = 0; j < 3; ++j) {
    double y = 0;
    ASSERT_TRUE(CurveValueAt(curve->cases[static_cast<std::size_t>(j)], 4, &y)) << j;
    EXPECT_NEAR(y, 4 * ratios[j], 1e-6) << j;
  }
  // Only the candidate that made the points matches them.
  EXPECT_GT(errors[0], 1e-3);
  EXPECT_LT(errors[1], 1e-6);
  EXPECT_GT(errors[2], 1e-3);
  runner.EndUserRun(*doc.currentPart);
  EXPECT_EQ(circuits.FindOpenDocument(deck), nullptr);
}

// The whole fit: points of R2 = 3k (0.75 of V1) bring R2 from 1k to 3k.
// The reference editor offers the bound deck's own parts; choosing R1 for
// a new slot starts it from the deck's value.
TEST_F(ModelPartFitTest, EditorOffersTheDecksPartsAndStartsFromTheirValues) {
  const std::string deck = folder.Write("divider.cir", kDividerDeck);
  MdlGraph& g = UserGraph(deck, 2, "R2", 500);
  doc.workValues[0] = 500;
  runner.SetRunLock(0);
  ASSERT_EQ(runner.PrepareGraphRun(*doc.currentPart, 0, false), 0);
  ASSERT_NE(runner.target, nullptr);
  CThread* context = circuits.ReferenceContext(*runner.target);
  ASSERT_NE(context, nullptr);
  const std::vector<std::string> parts = SteppingNameChoices(*context, 8);
  for (const char* name : {"R1", "R2", "V1"})
    EXPECT_NE(std::find(parts.begin(), parts.end(), name), parts.end()) << name;
  runner.EndUserRun(*doc.currentPart);
  const double saved[kMdlMaxSlots] = {500};
  ASSERT_TRUE(runner.ApplySlotEdit(1, "R1", kRefFitted, saved));
  runner.SetRunLock(1);
  EXPECT_EQ(g.paramCount, 2);
  EXPECT_EQ(doc.workValues[0], 500);
  EXPECT_DOUBLE_EQ(doc.workValues[1], 1000);
  EXPECT_EQ(runner.runLock, 1);
  EXPECT_EQ(runner.target, nullptr);
}

TEST_F(ModelPartFitTest, DcFitRecoversTheResistance) {
  const std::string deck = folder.Write("divider.cir", kDividerDeck);
  MdlGraph& g = UserGraph(deck, 2, "R2", 1000);
  ASSERT_EQ(runner.PrepareGraphRun(*doc.currentPart, 0, true), 0);
  g.xText = runner.target->plots[2].curves.at(0).xExpr;
  g.yText = runner.target->plots[2].curves.at(0).yExpr;
  runner.EndUserRun(*doc.currentPart);
  std::vector<double> x, y;
  for (int i = 1; i <= 8; ++i) {
    x.push_back(0.5 * i);
    y.push_back(0.5 * i * 0.75);
  }
  SetPoints(g, x, y);
  runner.OptimizePart();
  EXPECT_NEAR(doc.currentPart->values[0], 3000, 3);  // within 0.1 %
  EXPECT_EQ(circuits.FindOpenDocument(deck), nullptr);
}

// A DC family: V(2) = V2 + (V1 - V2) R2 / (R1 + R2) over two values of the
// second sweep; points of R2 = 3k at V2 = 0 and 2 bring R2 from 1k to 3k.
TEST_F(ModelPartFitTest, DcFamilyFitsAcrossTheSecondSweep) {
  const std::string deck = folder.Write("family.cir",
                                        "family\n"
                                        "V1 1 0 DC 1\n"
                                        "R1 1 2 1k\n"
                                        "R2 2 3 1k\n"
                                        "V2 3 0 DC 0\n"
                                        ".DC V1 0 5 0.5 V2 0 2 1\n"
                                        ".PRINT DC V(2)\n"
                                        ".END\n");
  MdlGraph& g = UserGraph(deck, 2, "R2", 1000);
  ASSERT_EQ(runner.PrepareGraphRun(*doc.currentPart, 0, true), 0);
  EXPECT_EQ(runner.target->plots[2].secondSweep, "V2");
  g.xText = runner.target->plots[2].curves.at(0).xExpr;
  g.yText = runner.target->plots[2].curves.at(0).yExpr;
  runner.EndUserRun(*doc.currentPart);
  std::vector<std::vector<double>> rows;
  for (const double v2 : {0.0, 2.0})
    for (int i = 1; i <= 5; ++i) rows.push_back({1.0 * i, v2 + (i - v2) * 0.75, v2});
  const int old = g.pointCount;
  g.pointCount = static_cast<int>(rows.size());
  g.columnKind = 3;
  g.ResizePoints(old);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    g.x[i] = rows[i][0];
    g.y[i] = rows[i][1];
    g.z[i] = rows[i][2];
  }
  runner.OptimizePart();
  EXPECT_NEAR(doc.currentPart->values[0], 3000, 3);
}

// AC: points of C = 100n (a corner at 1.59 kHz) bring C from 10n to 100n.
TEST_F(ModelPartFitTest, AcFitRecoversTheCapacitance) {
  const std::string deck = folder.Write("lowpass.cir", kLowPassDeck);
  MdlGraph& g = UserGraph(deck, 1, "C1", 10e-9);
  ASSERT_EQ(runner.PrepareGraphRun(*doc.currentPart, 0, true), 0);
  g.xText = runner.target->plots[1].curves.at(0).xExpr;
  g.yText = runner.target->plots[1].curves.at(0).yExpr;
  runner.EndUserRun(*doc.currentPart);
  std::vector<double> x, y;
  for (const double f : {100.0, 300.0, 1e3, 3e3, 1e4, 3e4}) {
    const double wrc = 2 * M_PI * f * 1e3 * 100e-9;
    x.push_back(f);
    y.push_back(1 / std::sqrt(1 + wrc * wrc));
  }
  SetPoints(g, x, y);
  runner.OptimizePart();
  EXPECT_NEAR(doc.currentPart->values[0], 100e-9, 0.5e-9);  // within 0.5 %
}

// A numeric output file other than CSV is read against the DC plot: its
// column of the graph's curve becomes the data points; a file that cannot
// be read leaves the table as it was.
TEST_F(ModelPartFitTest, NumericFilesImportAsDataPoints) {
  const std::string deck = folder.Write("divider.cir", kDividerDeck);
  MdlGraph& g = UserGraph(deck, 2, "R2", 1000);
  g.xText = "DCINPUT1";
  g.yText = "V(2)";
  SetPoints(g, {1}, {0.5});
  std::string file = folder.Write("points.tno", "V1 V(2)\n1 0.75\n2 1.5\n4 3\n");
  const MdlImportDialog dialog = [&](std::string* f, bool* append) {
    *f = file;
    *append = false;
    return true;
  };
  ASSERT_EQ(RunMdlImport(runner, dialog), 0);
  ASSERT_EQ(g.pointCount, 3);
  EXPECT_DOUBLE_EQ(g.x[2], 4);
  EXPECT_DOUBLE_EQ(g.y[2], 3);
  EXPECT_EQ(circuits.FindOpenDocument(deck), nullptr);

  file = folder.Path("missing.tno");
  EXPECT_NE(RunMdlImport(runner, dialog), 0);
  EXPECT_EQ(g.pointCount, 3);
}

}  // namespace
}  // namespace orvx
