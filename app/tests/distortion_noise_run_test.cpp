// The noise half of THDN with the program's services: a SPICE deck copied
// into a temporary document, its hidden AC noise run, and the RMS noise
// across the load integrated from 1 Hz to 100 kHz, against the reference
// simulator's .noise total of the same circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "catalog/analysis_kinds.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/documents/run_lifecycle.h"
#include "engine/documents/temp_analysis_doc.h"
#include "engine/tests/reference_simulator.h"
#include "plots/distortion/distortion_noise.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// A 1k source resistance into a 1k load with 1 uF across it: the output
// noise is that of 500 ohms rolled off at 318 Hz.
const char* const kCircuit = "V1 IN 0 DC 0 AC 1\nR1 IN OUT 1k\nRL OUT 0 1k\nC1 OUT 0 1u\n";

class DistortionNoiseRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitError();
    LoadErrorWords();
    InstallMessageReporter();
    static ProgramReportHost report;
    Services::SetReportHost(&report);
    static ContextExpressions expressions;
    Services::SetExpressions(&expressions);
    InstallProgramServices();
  }
  void SetUp() override {
    const std::string path = folder_.Write("noise stage.cir", std::string("noise stage\n") + kCircuit + ".END\n");
    circuit_ = dynamic_cast<CCTDoc*>(batch_.OpenCircuitFile(path, kKindSpiceText));
    ASSERT_NE(circuit_, nullptr);
  }
  void TearDown() override {
    if (circuit_) batch_.CloseDocument(circuit_);
    CurrentAnalysis() = CurrentAnalysisState{};
  }

  testing::ScratchFolder folder_;
  ProgramBatchHost batch_;
  CCTDoc* circuit_ = nullptr;
};

TEST_F(DistortionNoiseRun, IntegratedOutputNoiseMatchesTheReferenceTotal) {
  if (!testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice not installed";
  const testing::MeasuredReference ref = testing::RunReferenceWithMeasurements(
      std::string("noise\n") + kCircuit +
      ".control\nnoise v(out) v1 dec 100 1 100k\nsetplot noise2\nprint onoise_total\n.endc\n.end\n");
  ASSERT_TRUE(ref.results.count("onoise_total")) << "the reference run failed";
  const double total = ref.results.at("onoise_total");
  // Hand value: sqrt(4kT R fc (atan(100k/fc) - atan(1/fc))) with R = 500.
  EXPECT_NEAR(total, 6.4244e-8, 1e-11);

  auto* distortion = dynamic_cast<CAnalysisLimitsDoc*>(circuit_->SetAnalysisTarget(0, kAnalysisHmDistortion));
  ASSERT_NE(distortion, nullptr);
  CurrentAnalysis().currentKind = kAnalysisHmDistortion;
  distortion->analysisKind = kAnalysisHmDistortion;
  distortion->GetLimitFields();
  distortion->SetDefaultLimits(false, false, false);
  distortion->inputSourceName = "V1";
  distortion->loadResistorName = "RL";
  distortion->branches.resize(1);
  ASSERT_EQ(RunTHDNNoise(*distortion), 0);
  ASSERT_EQ(distortion->noiseReady, 1);
  ASSERT_EQ(distortion->noiseTable.size(), 1u);
  // 1000 points over five decades: the trapezoids of the integral lie
  // within 2e-5 of the reference here.
  for (const auto& entry : distortion->noiseTable) EXPECT_NEAR(entry.second, total, 1e-3 * total);
  std::printf("integrated noise %.6g V rms, reference %.6g\n", distortion->noiseTable[0].second, total);
  // The copy is gone and the circuit's own run is current again.
  for (CDoc* d = GetOpenDocumentList().head; d; d = d->nextDoc) EXPECT_FALSE(d->flags & kDocTemporaryAnalysis);
  EXPECT_EQ(CurrentAnalysis().circuitDocument, circuit_);
  EXPECT_EQ(CurrentAnalysis().plotDocument, distortion);
  EXPECT_EQ(CurrentAnalysis().currentKind, kAnalysisHmDistortion);
  EXPECT_EQ(GetDocThread(circuit_)->runPlotDocument, distortion);
}

}  // namespace
}  // namespace orvx
