// The refresh of the dependent result windows after a run, the final
// redraw and the run state released when the plot frame closes.
#include "plots/plot2d/result_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"

namespace orvx {
namespace {

// Checks which refresh and redraw calls follow a run, and in what order, through a host that logs
// each request as text and a document whose answer about point data is a switch. A test sets the
// host's answers, calls the function under test and compares the log. The run flags and the
// current analysis are shared beyond one test, so a test that changes them puts them back before
// it ends.
struct FakeResults : ResultWindowsHost {
  std::vector<std::string> calls;
  int codes[4] = {0, 0, 0, 0};
  int worstCase = 0;
  bool quiet = false;
  bool AutoRunQuiet() override { return quiet; }
  int WorstCasePhase() override { return worstCase; }
  int RefreshWorstCase() override {
    calls.push_back("worst");
    // A code no list returns here, so a result of 7 shows that the worst-case refresh's own result
    // was passed on.
    return 7;
  }
  int RefreshList(CG2DDoc&, ResultList list, int mode, int force) override {
    calls.push_back("list " + std::to_string(list) + " " + std::to_string(mode) + std::to_string(force));
    return codes[list];
  }
  void Rescale(CG2DDoc&, int flag) override { calls.push_back("rescale " + std::to_string(flag)); }
  void SetPrompt(int id) override { calls.push_back("prompt " + std::to_string(id)); }
  void DrawRunLabels(CG2DDoc&) override { calls.push_back("labels"); }
  void RedrawAllCurves(CG2DDoc&) override { calls.push_back("curves"); }
};

class Plotted : public CG2DDoc {
 public:
  Plotted() : CG2DDoc(kAnalysisTransient) {}
  bool HasPointData() const override { return plotted; }
  bool plotted = true;
};

TEST(ResultWindowsTest, ListsAreRefreshedInOrderAndOnlyASuccessRescales) {
  Plotted doc;
  FakeResults host;
  // The mode 2 reaches just the first list, logged as "20" (mode 2, force 0); the other three get
  // mode 0.
  EXPECT_EQ(RefreshResultWindows(host, doc, 0, 2, 1, 0), 0);
  // 3D plots, performance plots, Monte Carlo histograms, FFT windows.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"prompt 17921", "list 0 20", "list 2 00", "list 1 00",
                                                  "list 3 00", "rescale 1", "prompt 0"}));
  // A failed run refreshes the lists but leaves the plot's scales alone;
  // the later lists' codes win.
  host.calls.clear();
  host.codes[kResults3D] = 3;
  // The Monte Carlo and FFT lists still return 0, so the result 4 also shows that a later zero
  // does not erase an earlier code.
  host.codes[kResultsPerformance] = 4;
  EXPECT_EQ(RefreshResultWindows(host, doc, 15055, 0, 1, 0), 4);
  host.codes[kResultsFFT] = 5;
  EXPECT_EQ(RefreshResultWindows(host, doc, 15055, 0, 1, 0), 5);
  for (const std::string& call : host.calls) EXPECT_EQ(call.find("rescale"), std::string::npos);

  // A probe document has no Monte Carlo list; a worst-case analysis in its
  // later phases refreshes itself instead.
  host = FakeResults{};
  doc.probeMode = 1;
  RefreshResultWindows(host, doc, 0, 0, 0, 0);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "list 1 00"), 0);
  doc.probeMode = 0;
  host = FakeResults{};
  host.worstCase = 2;
  EXPECT_EQ(RefreshResultWindows(host, doc, 0, 0, 0, 0), 7);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"worst"}));  // nothing more
}

TEST(ResultWindowsTest, StabilityRunsAndDeviceRecordingWaitUnlessForced) {
  Plotted doc;
  FakeResults host;
  doc.analysisKind = kAnalysisStability;
  // The active flag holds the refresh back while the last argument, force, is 0; the same call
  // with force 1 goes through.
  RunFlags().runActive.store(1);
  EXPECT_EQ(RefreshResultWindows(host, doc, 0, 0, 0, 0), 0);
  EXPECT_TRUE(host.calls.empty());
  RefreshResultWindows(host, doc, 0, 0, 0, 1);
  EXPECT_FALSE(host.calls.empty());
  RunFlags().runActive.store(0);
  host.calls.clear();
  doc.probeMode = 1;
  // Force is still 1 in the call below, so device recording in a probe document outranks it.
  doc.deviceValueMode = 1;
  RefreshResultWindows(host, doc, 0, 0, 0, 1);
  EXPECT_TRUE(host.calls.empty());
}

TEST(ResultWindowsTest, FinalRedrawOnlyForARunThatPlottedSomething) {
  Plotted doc;
  FakeResults host;
  doc.plotted = false;
  FinalRedraw(host, doc);
  EXPECT_TRUE(host.calls.empty());
  doc.plotted = true;
  // Point data is present again, so the quiet run alone must suppress the redraw.
  host.quiet = true;
  FinalRedraw(host, doc);
  EXPECT_TRUE(host.calls.empty());
  host.quiet = false;
  FinalRedraw(host, doc);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"labels", "curves"}));
}

TEST(ResultWindowsTest, ClosingForgetsTheAnalysisTarget) {
  Plotted doc;
  FakeResults host;
  CurrentAnalysisState& current = CurrentAnalysis();
  const CurrentAnalysisState saved = current;
  current.plotDocument = &doc;
  doc.functionStates.resize(3);
  ResetRunStateOnClose(host, doc);
  EXPECT_EQ(current.plotDocument, nullptr);
  EXPECT_TRUE(doc.functionStates.empty());
  // Restores the shared state whole, so later tests don't inherit the changes made here.
  current = saved;
}

}  // namespace
}  // namespace orvx
