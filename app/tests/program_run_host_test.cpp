// The run host the program installs: a run sees the batch mode, the
// preferences and the running optimization through it.
#include "app/program_run_host.h"

#include <gtest/gtest.h>

#include "engine/context/documents.h"
#include "engine/context/run_threads.h"
#include "tools/optimizer/optimizer_session.h"
#include "tools/tests/optimizer/optimizer_test_host.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"

namespace orvx {
namespace {

struct app_program_run_host : ::testing::Test {
  void SetUp() override { InstallProgramRunHost(); }
  void TearDown() override {
    SetAutoRunMode(kAutoRunNone);
    AutoRunState().switches.quiet = false;
    SetRunHost(nullptr);
  }
};

TEST_F(app_program_run_host, BatchModeAndItsSwitchesReachTheRun) {
  struct Case {
    int mode;
    bool quiet, batch, quietBatch;
  };
  for (const Case& c : {Case{kAutoRunNone, true, false, false}, Case{kAutoRunNormal, false, true, false},
                        Case{kAutoRunNormal, true, true, true}, Case{kAutoRunSaveAll, false, true, false},
                        Case{kAutoRunSaveVI, false, true, false}, Case{kAutoRunRetrieve, false, true, false}}) {
    SetAutoRunMode(c.mode);
    AutoRunState().switches.quiet = c.quiet;
    EXPECT_EQ(GetRunHost().BatchRun(), c.batch) << c.mode;
    EXPECT_EQ(GetRunHost().QuietBatch(), c.quietBatch) << c.mode << " quiet " << c.quiet;
    EXPECT_EQ(GetRunHost().BatchStateFlags(), static_cast<unsigned>(c.mode));
  }
  // The flags choose the state file's use as a run applies them.
  CG2DDoc plot;
  SetAutoRunMode(kAutoRunSaveVI);
  plot.ApplyBatchStateMode(GetRunHost().BatchStateFlags());
  EXPECT_EQ(plot.stateMode, 1);
  EXPECT_EQ(plot.stateRecordKind, 1);
}

TEST_F(app_program_run_host, RunThreadsAndRingFollowThePreferences) {
  ThreadPreferences kept = ThreadSettings();
  const int keptBuffer = Preferences().dataPointBufferSize;
  ThreadSettings().processorsToUse = 1;
  EXPECT_EQ(GetRunHost().RunThreadCount(), 1);
  ThreadSettings().processorsToUse = 1000;  // never more than the contexts there is room for
  EXPECT_EQ(GetRunHost().RunThreadCount(), ContextArraySize());
  ThreadSettings().processorsToUse = 0;
  EXPECT_EQ(GetRunHost().RunThreadCount(), 1);
  Preferences().dataPointBufferSize = 40;
  EXPECT_EQ(RingDrawThreshold(), 40);
  ThreadSettings() = kept;
  Preferences().dataPointBufferSize = keptBuffer;
}

// A run error of the optimization's trial run stops the optimizer: the
// error path asks the run host, which reaches the running session.
class ErrorOnThirdRun : public testing_optimizer::ScriptedHost {
 public:
  int RunAnalysis() override {
    const int code = ScriptedHost::RunAnalysis();
    if (runs == 3) GetRunHost().StopOptimization();
    return code;
  }
};

TEST_F(app_program_run_host, RunErrorStopsTheRunningOptimization) {
  OptimizeDocument doc;
  ErrorOnThirdRun host;
  host.circuit["R1"] = 1000;
  host.functions["R1"] = [](testing_optimizer::ScriptedHost& h) { return h.Get("R1"); };
  ValueChange& r = doc.problem.params[0];
  r.Target = "R1";
  r.LowText = "100";
  r.HighText = "10k";
  GoalRow& g = doc.problem.goals[0];
  g.kind = kGoalEquates;
  g.function = "R1";
  g.to = "1234";
  OptimizerSession session(doc, host);
  session.Optimize();
  EXPECT_TRUE(host.stop);
  EXPECT_LE(host.runs, 4);
  EXPECT_EQ(RunningOptimizerSession(), nullptr);
  // Without a running optimization the stop reaches nothing.
  GetRunHost().StopOptimization();
}

}  // namespace
}  // namespace orvx
