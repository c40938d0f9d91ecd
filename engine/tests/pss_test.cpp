// The steady-state search's pieces that a deck cannot reach directly: the
// collecting matrix, the device stamps into it, the settings and their
// failures, and the circuits it refuses. The search itself is checked on a
// whole run by app/tests/pss_deck.sh.
#include "engine/analysis/pss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

class BatchHost : public IRunHost {
 public:
  bool batch = false;
  bool BatchRun() override { return batch; }
};

int g_dialogs = 0;

class Pss : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    SetRunHost(&runHost);
    g_dialogs = 0;
    PssUiHooks().showSettingsDialog = [](CG2DDoc&) { ++g_dialogs; };
  }
  void TearDown() override {
    PssUiHooks().showSettingsDialog = nullptr;
    SetRunHost(nullptr);
    FreePSSData(context);
  }
  // Every message text shown, dialogs and error window alike.
  std::string Shown() const {
    std::string all;
    for (const auto& d : host.dialogs) all += d.text + "\n";
    for (const auto& e : host.errorWindow) all += e.text + "\n";
    return all;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  BatchHost runHost;
  CThread context;
};

TEST_F(Pss, AuxMatrixKeepsColumnOrderAndAddsUp) {
  AuxMatrix m;
  ASSERT_EQ(m.Allocate(3), 0);
  EXPECT_EQ(m.Add(1, 2, 1.0), 0);
  EXPECT_EQ(m.Add(1, 0, 2.0), 0);
  EXPECT_EQ(m.Add(1, 1, 3.0), 0);
  EXPECT_EQ(m.Add(1, 2, 0.5), 0);
  int columns[3] = {-1, -1, -1}, k = 0;
  for (const CoefficientEntry* e = m.Lists()->rows[1]; e; e = e->next) columns[k++] = e->column;
  EXPECT_EQ(columns[0], 0);
  EXPECT_EQ(columns[1], 1);
  EXPECT_EQ(columns[2], 2);
  EXPECT_DOUBLE_EQ(m.Value(1, 2), 1.5);
  // Outside the matrix nothing is written.
  EXPECT_EQ(m.Add(3, 0, 1.0), kErrOutOfMemory);
  EXPECT_EQ(m.Add(0, -1, 1.0), kErrOutOfMemory);
  m.ZeroValues();
  EXPECT_EQ(m.Value(1, 2), 0.0);
  ASSERT_NE(m.Lists()->rows[1], nullptr);  // the entries stay for the next load
  AuxMatrix other;
  ASSERT_EQ(other.Allocate(3), 0);
  other.Add(0, 0, 4.0);
  m.SwapRows(other);
  EXPECT_EQ(m.Value(0, 0), 4.0);
  EXPECT_EQ(other.Value(1, 0), 0.0);
  m.Clear();
  EXPECT_EQ(m.RowCount(), 0);
}

// A two-terminal stamp goes into the collecting matrix only while the
// search collects, with ground left out and node n in row n - 1.
TEST_F(Pss, StampsReachTheCollectingMatrixWhileCollecting) {
  context.equationCount = 3;
  ASSERT_EQ(AllocatePSSData(context), 0);
  StampAuxMatrix(context, 2.0, 1, 3);
  EXPECT_EQ(context.pss->collecting.Value(0, 0), 0.0);
  context.collectAuxMatrix = 1;
  StampAuxMatrix(context, 2.0, 1, 3);
  StampAuxMatrix(context, 1.0, 2, 0);
  const AuxMatrix& c = context.pss->collecting;
  EXPECT_EQ(c.Value(0, 0), 2.0);
  EXPECT_EQ(c.Value(2, 2), 2.0);
  EXPECT_EQ(c.Value(0, 2), -2.0);
  EXPECT_EQ(c.Value(2, 0), -2.0);
  EXPECT_EQ(c.Value(1, 1), 1.0);
  EXPECT_EQ(c.Value(1, 0) + c.Value(0, 1), 0.0);
  // The Newton loop's reset before a load.
  SolveHooks().resetPeriodicSteady(context);
  EXPECT_EQ(c.Value(0, 0), 0.0);
  FreePSSData(context);
  EXPECT_EQ(context.pss, nullptr);
  EXPECT_EQ(context.collectAuxMatrix, 0);
}

TEST_F(Pss, DefaultsAndSettings) {
  CG2DDoc doc(kAnalysisTransient);
  EXPECT_EQ(doc.pssTexts[0], "1");
  EXPECT_EQ(doc.pssTexts[1], "5");
  EXPECT_EQ(doc.pssTexts[2], "1u");
  EXPECT_EQ(doc.pssShowIterations, 1);
  doc.runContext = &context;
  doc.pssTexts[0] = "1e30";  // saturates
  doc.pssTexts[1] = " ";     // left empty: the default
  doc.pssTexts[2] = "10u";
  int periods = 0, iterations = 0;
  double tolerance = 0;
  std::string error;
  ASSERT_EQ(EvaluatePSSSettings(doc, &periods, &iterations, &tolerance, &error), 0) << error;
  EXPECT_EQ(periods, 2147483647);
  EXPECT_EQ(iterations, 5);
  EXPECT_DOUBLE_EQ(tolerance, 1e-5);
}

// Settings that do not evaluate stop the run with the error shown; the
// settings dialog follows outside a batch run only. Retrace is turned into
// the leave mode.
TEST_F(Pss, StartChecksTheSettings) {
  for (bool batch : {false, true}) {
    runHost.batch = batch;
    g_dialogs = 0;
    CG2DDoc doc(kAnalysisTransient);
    doc.runContext = &context;
    doc.pssTexts[1] = "NOSUCHNAME";
    EXPECT_EQ(StartPSS(doc), kErrAlreadyReported);
    EXPECT_EQ(g_dialogs, batch ? 0 : 1);
    EXPECT_NE(Shown(), "");
  }
  CG2DDoc doc(kAnalysisTransient);
  doc.runContext = &context;
  doc.stateVariableMode = kStatesRetrace;
  doc.pssTexts[0] = "3";
  EXPECT_EQ(StartPSS(doc), 0);
  EXPECT_EQ(doc.stateVariableMode, kStatesLeave);
  EXPECT_NE(Shown().find("Ignoring Retrace"), std::string::npos) << Shown();
  EXPECT_EQ(doc.pssPeriods, 3);
  doc.pssShowIterations = 0;
  EXPECT_EQ(StartPSS(doc), 0);
  EXPECT_EQ(doc.pssNoDrawing, 1);
  EndPSS(doc);
  EXPECT_EQ(doc.pssNoDrawing, 0);
}

// More than 1000 equations is a warning (once) and the search goes on; a
// circuit with digital nodes is refused.
TEST_F(Pss, EquationWarningAndDigitalNodes) {
  context.equationCount = 1001;
  context.digitalNodeCount = 1;
  EXPECT_EQ(PSSIterate(context), kErrAlreadyReported);
  const std::string shown = Shown();
  EXPECT_NE(shown.find("1000 equations (1001 here)"), std::string::npos) << shown;
  int warnings = 0;
  for (const auto& d : host.dialogs) warnings += d.text.find("1000 equations") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_NE(shown.find("digital nodes"), std::string::npos) << shown;
  EXPECT_EQ(context.pss, nullptr);
}

// The Newton update of a period: with x(T) = M x0 + b the next start is
// the fixed point b / (1 - M); with M = I there is none, and the state
// stays at the period's end with the search told.
// The error is the largest relative change of a capacitor voltage over the
// period; a capacitor at 0 V at both ends does not count.
TEST_F(Pss, ShootingUpdateFindsTheFixedPointOrReportsASingularMatrix) {
  for (int node : {1, 2}) {
    auto* c = new CCapacitorRecord;
    c->node1 = node;
    c->header = &context.families[kFamCapacitor];
    context.families[kFamCapacitor].AddDevice(c);
  }
  context.equationCount = 2;
  ASSERT_EQ(AllocatePSSData(context), 0);
  PssData& p = *context.pss;
  p.x0 = {0, 1, 2};
  p.residual.assign(3, 0.0);
  context.solution = {0, 1.5, 2};  // x(T) = 0.5 x0 + (1, 1)
  dmatrix_init(p.sn1, 0);
  p.sn1[0][0] = p.sn1[1][1] = 0.5;
  ASSERT_EQ(PSSShootingUpdate(context), 0);
  EXPECT_EQ(p.singular, 0);
  EXPECT_DOUBLE_EQ(p.lastError, 0.5 / 1.5);
  EXPECT_EQ(p.converged, 0);
  EXPECT_DOUBLE_EQ(context.solution[1], 2);
  EXPECT_DOUBLE_EQ(context.solution[2], 2);
  EXPECT_EQ(p.best, (std::vector<double>{0, 1.5, 2}));

  p.x0 = {0, 1, 0};
  context.solution = {0, 1 + 1e-7, 0};
  dmatrix_init(p.sn1, 1);  // M = I: (M - I) is singular
  p.iteration = 1;
  ASSERT_EQ(PSSShootingUpdate(context), 0);
  EXPECT_EQ(p.singular, 1);
  EXPECT_NEAR(p.lastError, 1e-7, 1e-12);
  EXPECT_EQ(p.converged, 1);
  EXPECT_EQ(p.x0, (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(context.solution, (std::vector<double>{0, 1 + 1e-7, 0}));
  EXPECT_EQ(p.best, context.solution);  // the better period is kept
}

}  // namespace
}  // namespace orvx
