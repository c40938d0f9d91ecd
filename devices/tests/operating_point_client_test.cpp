// The operating-point client on a drawn 1k/1k divider owned by a circuit
// document: the transfer function through the document's analysis start
// (generation with the transfer-function passes) and the plot document's
// operating point, with the run state put back after every pass.
#include "engine/analysis/operating_point_client.h"

#include <gtest/gtest.h>

#include <memory>

#include "circuit/attributes.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/common/preparation.h"
#include "devices/tests/generated_operating_point.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transfer_function.h"
#include "engine/context/documents.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/tests/run_hooks_reset.h"

namespace orvx::testing {
namespace {

class OperatingPointClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    host.timeout = 5;
    Services::SetReportHost(&host);
    InstallExpansionHandlers();
    InstallDeviceFamilies();
    InstallTransferFunctionPasses();
    doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    for (int k = 0; k < 6; ++k) doc->analysisDocs[k] = new CG2DDoc(k);
    CThread* c = GetDocThread(doc);
    ASSERT_EQ(c->SetSectionCount(1), 0);
    ASSERT_EQ(c->SetPageCount(0, 1), 0);
    c->sections[0].Type = kSectionMain;
    ASSERT_EQ(c->sections[0].pages[0].SetType(c->documentKind, kPageSchematic, "Main"), 0);
    builder = std::make_unique<testing_support::SchematicBuilder>(*c);
    builder->Divider(30, "1", "1k", "1k");
    ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
    // The start's engine set-up and the plot document's operating point are
    // the solver's: the case preparation's step, then the Newton solve.
    LifecycleHooks().transientSetUp = [](CThread&) { return 0; };
    OperatingPointRunHooks().solvePlot = [this](CG2DDoc&) {
      ++plotSolves;
      CThread& zero = *GetDocThread(doc);
      if (const int code = RecheckTransferSource(zero)) return code;
      return SolveGeneratedOperatingPoint(zero);
    };
    client.document = doc;
  }
  void TearDown() override {
    client.Reset();
    testing::ResetOperatingPointRuns();
    delete doc;
    builder.reset();
    Services::SetReportHost(nullptr);
  }
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  CCTDoc* doc = nullptr;
  std::unique_ptr<testing_support::SchematicBuilder> builder;
  OperatingPointClient client;
  int plotSolves = 0;
};

TEST_F(OperatingPointClientTest, SnapshotClearsAndPutsBackTheRunState) {
  CG2DDoc* plot = doc->analysisDocs[kAnalysisTransient];
  FrameRunState().runState = 5;
  plot->probeMode = 2;
  plot->runMode = 3;
  plot->stepRecords[0].flags = 0x19;
  plot->stepRecords[49].flags = 0x11;
  plot->stepRecords[50].flags = 0x7;  // beyond the 50 a snapshot keeps
  RunStateSnapshot snapshot;
  snapshot.Init();
  EXPECT_EQ(snapshot.index, -1);
  snapshot.Save(0, plot, true);
  EXPECT_EQ(FrameRunState().runState, 0);
  EXPECT_EQ(plot->probeMode, 0);
  EXPECT_EQ(plot->runMode, 0);
  EXPECT_EQ(plot->stepRecords[0].flags, 0u);
  EXPECT_EQ(plot->stepRecords[50].flags, 0x7u);
  snapshot.Restore(plot);
  EXPECT_EQ(FrameRunState().runState, 5);
  EXPECT_EQ(plot->probeMode, 2);
  EXPECT_EQ(plot->runMode, 3);
  EXPECT_EQ(plot->stepRecords[0].flags, 0x19u);
  EXPECT_EQ(plot->stepRecords[49].flags, 0x11u);
  // Without step flags they are neither cleared nor written back.
  RunStateSnapshot plain;
  plain.Save(1, plot, false);
  plot->stepRecords[0].flags = 0x1;
  plain.Restore(plot);
  EXPECT_EQ(plot->stepRecords[0].flags, 0x1u);
}

TEST_F(OperatingPointClientTest, RunSwitchesTheFrameIntoDynamicDcAndRestoreEndsIt) {
  FrameRunState().dynamicRun = 0;
  CurrentAnalysis().dynamicMode = -1;
  client.Link(true);
  int flagDuringRun = -1, modeDuringRun = -2, busyDuringRun = -1, initDuringRun = -1;
  OperatingPointRunHooks().runAnalysis = [&](CCTDoc& d) {
    flagDuringRun = FrameRunState().dynamicRun;
    modeDuringRun = CurrentAnalysis().dynamicMode;
    busyDuringRun = FrameRunState().busy;
    initDuringRun = client.initRun;
    return d.RunAnalysis(kAnalysisTransient);
  };
  ASSERT_EQ(client.RunOperatingPoint(1), 0);
  for (const auto& d : host.dialogs) ADD_FAILURE() << d.text;
  EXPECT_EQ(flagDuringRun, 1);
  EXPECT_EQ(modeDuringRun, kAnalysisDynamicDC);
  EXPECT_EQ(busyDuringRun, 1);
  EXPECT_EQ(initDuringRun, 1);
  EXPECT_EQ(FrameRunState().busy, 0);
  EXPECT_EQ(client.initRun, 0);
  // A transfer-function run keeps the plot document of kind 0.
  EXPECT_EQ(CurrentAnalysis().plotDocument, doc->analysisDocs[kAnalysisTransient]);
  client.Restore();
  EXPECT_EQ(CurrentAnalysis().plotDocument, nullptr);
  EXPECT_EQ(CurrentAnalysis().currentKind, -1);
  EXPECT_EQ(CurrentAnalysis().dynamicMode, -1);
  EXPECT_EQ(FrameRunState().dynamicRun, 0);
}

TEST_F(OperatingPointClientTest, DividerThroughTheDocumentsStart) {
  client.Link(true);
  {
    ClientTransferFunctionPasses passes(client, "V(2)", "V1");
    const TransferFunctionResult r = CalculateTransferFunction(passes);
    for (const auto& d : host.dialogs) ADD_FAILURE() << d.text;
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.inputKind, 30);
    EXPECT_EQ(r.transferText, "0.5");
    EXPECT_EQ(r.inputImpedanceText, "2000");
    EXPECT_EQ(r.outputImpedanceText, "500");
    EXPECT_EQ(plotSolves, 4);
    // Every pass ended with the analysis closed.
    EXPECT_EQ(CurrentAnalysis().plotDocument, nullptr);
    EXPECT_EQ(CurrentAnalysis().dynamicMode, -1);
  }
  // The dialog's link is back once the passes are gone.
  EXPECT_EQ(ArmedTransferFunction(*GetDocThread(doc)), &client.link);
}

TEST_F(OperatingPointClientTest, AFailedStartGivesNoValues) {
  OperatingPointRunHooks().runAnalysis = [](CCTDoc&) { return kErrAlreadyReported; };
  ClientTransferFunctionPasses passes(client, "V(2)", "V1");
  const TransferFunctionResult r = CalculateTransferFunction(passes);
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.inputKind, 0);  // no source was read: no values are shown
  EXPECT_FALSE(r.transferStored || r.inputStored || r.outputStored);
  EXPECT_EQ(plotSolves, 0);
  EXPECT_EQ(CurrentAnalysis().dynamicMode, -1);
}

}  // namespace
}  // namespace orvx::testing
