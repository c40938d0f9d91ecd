#include "engine/analysis/documents/run_display.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// A clock that moves one tick per pumped pass; RESUME arrives after a set
// number of passes.
struct FakeDisplayHost : RunDisplayHost {
  std::uint32_t now = 1000;
  int passes = 0;
  int resumeAfter = -1;
  bool ui = true;
  int refreshes = 0;
  std::uint32_t Ticks() override { return now; }
  bool OnUserInterfaceThread() override { return ui; }
  bool PumpOnce() override {
    ++passes;
    ++now;
    if (passes == resumeAfter) RunFlags().runPaused.store(0);
    return passes < 1000;  // a wait that never ends fails the test, it does not hang
  }
  void RefreshCircuitValues(CG2DDoc&) override { ++refreshes; }
};

class RunDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunFlags().runPaused.store(0);
    RunFlags().closePendingAfterPause.store(0);
    CurrentAnalysis().dynamicMode = -1;
    doc_.analysisKind = kAnalysisTransient;
  }
  void TearDown() override { RunFlags().runPaused.store(0); }
  CG2DDoc doc_;
  CThread context_;
  FakeDisplayHost host_;
};

TEST_F(RunDisplayTest, DelayModeWaitsUntilTheTickPassesTheLastStep) {
  doc_.animationMode = kAnimateDelay;
  doc_.animationDelay = 0;
  doc_.animationLastDisplay = host_.now;
  RunDisplayStep(doc_, &context_, 0, host_);
  // Delay 0: one pass moves the tick past the end of the previous step.
  EXPECT_EQ(host_.passes, 1);
  EXPECT_EQ(host_.refreshes, 1);
  EXPECT_EQ(doc_.animationLastDisplay, host_.now);
  host_.passes = 0;
  doc_.animationDelay = 5;
  RunDisplayStep(doc_, &context_, 0, host_);
  EXPECT_EQ(host_.passes, 6);
  EXPECT_EQ(RunFlags().runPaused.load(), 0);
  // The tick count wraps: compared unsigned, as stored.
  EXPECT_EQ(RunDisplayWaitStep(2, 2, false, 0xFFFFFFF0u, 0xFFFFFFF0u, 0), RunDisplayWaitNext::Again);
  EXPECT_EQ(RunDisplayWaitStep(2, 2, false, 0xFFFFFFF1u, 0xFFFFFFF0u, 0), RunDisplayWaitNext::Leave);
}

TEST_F(RunDisplayTest, ThresholdModeWaitsForResumeOnlyFromTheThresholdOn) {
  doc_.animationMode = kAnimateUntilResume;
  doc_.animationThreshold = 1e-3;
  context_.time = 0.5e-3;
  doc_.UpdateRunDisplay(&context_);
  EXPECT_EQ(host_.passes, 0);
  SetRunDisplayHost(&host_);
  doc_.UpdateRunDisplay(&context_);
  EXPECT_EQ(host_.refreshes, 0);
  context_.time = 1e-3;
  host_.resumeAfter = 4;
  doc_.UpdateRunDisplay(&context_);
  SetRunDisplayHost(nullptr);
  EXPECT_EQ(host_.refreshes, 1);
  EXPECT_EQ(host_.passes, 4);  // RESUME (16070) clears the pause
  EXPECT_EQ(RunFlags().runPaused.load(), 0);
}

TEST_F(RunDisplayTest, ForcedCallsAndWorkersOnlyRaiseFlags) {
  // PAUSE while animating with a delay: only RunPaused.
  doc_.animationMode = kAnimateDelay;
  RunDisplayStep(doc_, &context_, 1, host_);
  EXPECT_EQ(RunFlags().runPaused.load(), 1);
  EXPECT_EQ(host_.passes, 0);
  EXPECT_EQ(host_.refreshes, 0);
  RunFlags().runPaused.store(0);
  // A worker of a threaded run asks the user-interface thread.
  host_.ui = false;
  doc_.threadedRun.store(1);
  RunDisplayStep(doc_, &context_, 0, host_);
  EXPECT_EQ(doc_.pauseRequest.load(), 1);
  EXPECT_EQ(host_.refreshes, 0);
  // While the run is held only the user-interface thread passes.
  doc_.pauseRequest.store(0);
  doc_.holdFlag.store(1);
  RunDisplayStep(doc_, &context_, 0, host_);
  EXPECT_EQ(doc_.pauseRequest.load(), 0);
  doc_.holdFlag.store(0);
  doc_.threadedRun.store(0);
  // No animation for other analyses.
  host_.ui = true;
  doc_.analysisKind = 5;
  RunDisplayStep(doc_, &context_, 0, host_);
  EXPECT_EQ(host_.refreshes, 0);
}

TEST(RunDisplayCaption, TheIndependentVariableOfEachAnalysis) {
  struct Case {
    int kind;
    const char* sweep;
    const char* prefix;
    const char* name;
  } cases[] = {{kAnalysisTransient, "", nullptr, "T"},  {kAnalysisAC, "", nullptr, "F"},
               {kAnalysisStability, "", nullptr, "F"},  {kAnalysisDC, "v1", "V", "V(V1)"},
               {kAnalysisDC, "i1", "I", "I(I1)"},      {kAnalysisDC, "rload", "R", "R(RLOAD)"},
               {kAnalysisDC, "q1", "Q", "V(Q1)"},      {kAnalysisDC, "temp", "T", "TEMP"},
               {kAnalysisDC, "PARAM gain", "P", "PARAM GAIN"}, {kAnalysisDC, "x", nullptr, "X"},
               {9, "v1", "V", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(AnimationVariableName(c.kind, c.sweep, c.prefix), c.name) << c.kind << " " << c.sweep;
}

TEST(RunDisplayDelay, TypedSecondsBecomeWholeMilliseconds) {
  EXPECT_EQ(AnimationDelayFromSeconds(-2), 2000);
  EXPECT_EQ(AnimationDelayFromSeconds(0.0015), 1);
  EXPECT_EQ(AnimationDelayFromSeconds(1e12), 2147483647);
  EXPECT_EQ(AnimationDelayFromSeconds(-1e300), 2147483647);
}

}  // namespace
}  // namespace orvx
