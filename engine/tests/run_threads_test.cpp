// Run threads: default thread counts, batches of cases on worker contexts
// (start, merge order, text and numeric outputs), pause and resume, Esc,
// rings and their drawing, single-context circuits and result collection.
#include "engine/context/run_threads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/plot_sink.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

class ThreadsHost : public IRunHost {
 public:
  int ProcessorCount() override { return 4; }
  int RingDrawThreshold() override { return threshold; }
  void ShowThreadStatus(const std::string& text) override { status = text; }
  void AppendProgramOutput(const std::string& text) override { output += text; }
  int threshold = 10;
  std::string status;
  std::string output;
};

std::atomic<int> g_bodiesStarted{0};
std::atomic<int> g_release{0};

// A context whose run bodies the tests drive.
class TestContext : public CSchematicThread {
 public:
  TestContext() { solution.assign(4, 0.0); }  // generated already
  int Setup() {
    ++setups;
    return 0;
  }
  // One case: its text output, a line in its numeric output.
  int CaseBody(double argument) {
    ++g_bodiesStarted;
    char line[64];
    std::snprintf(line, sizeof line, "case %d\r\n", static_cast<int>(argument));
    textOutput += line;
    if (outputFile) std::fprintf(outputFile, "numeric %d\n", static_cast<int>(argument));
    return 0;
  }
  // Runs point after point, waiting at each, until released or stopped;
  // argument -1 fails at once with its own code.
  int LoopBody(double argument) {
    ++g_bodiesStarted;
    if (argument < 0) return kErrAlreadyReported;
    while (!g_release.load() && !StopRequested()) {
      runPlotDocument->PlotDataPoint(this);  // parks while held or paused
      points.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 0;
  }
  int setups = 0;
  std::atomic<int> points{0};
};

class TestPlot : public CG2DDoc {
 public:
  void MergeContextPoints(CThread* context) override { merged.push_back(context->threadIndex); }
  std::vector<int> merged;
};

class RunThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunHost(&host);
    Services::SetKeys(&keys);
    ResetRunKeyboard();
    SetContextMaker([](int) -> CThread* { return new TestContext(); });
    saved = ThreadSettings();
    ThreadSettings() = ThreadPreferences{3, 1, 0};
    circuit = NewCTDocument(1);
    ASSERT_NE(circuit, nullptr);
    plot = new TestPlot();
    plot->ownerDoc = circuit;
    plot->runCaseTotal = 6;
    plot->caseCounters[0] = {0, 6};
    g_bodiesStarted = 0;
    g_release = 0;
  }
  void TearDown() override {
    g_release = 1;
    if (circuit) {
      for (int i = 0; i < circuit->threadCapacity; ++i)
        if (circuit->threads[i]) circuit->threads[i]->StopWorker();
    }
    delete plot;
    delete circuit;
    SetContextMaker(nullptr);
    ThreadSettings() = saved;
    ResetRunKeyboard();
    SetRunHost(nullptr);
  }
  TestContext* Context(int i) { return static_cast<TestContext*>(circuit->threads[i]); }
  // Starts a batch's cases, each as the next case of the counters.
  void StartCases(RunBody body, const std::vector<double>& arguments) {
    for (double argument : arguments) {
      ASSERT_NE(plot->AssignNextCase(), nullptr);
      ASSERT_EQ(plot->RunInThread(body, argument, argument, static_cast<int>(argument)), 0);
      ++plot->caseCounters[0].index;
    }
  }
  // Lets the workers go without the wait loop (the test thread pauses them).
  void ResumeWorkers() {
    for (int p = 0; p < plot->startedCount; ++p) {
      CThread* c = plot->StartedContext(p);
      c->threaded = 1;
      c->worker->Resume();
    }
  }
  template <class Pred>
  static bool WaitFor(Pred pred) {
    for (int i = 0; i < 5000; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
  }

  ScopedServicesReset services;
  ThreadsHost host;
  doubles::ScriptedKeys keys;
  ThreadPreferences saved;
  CCTDoc* circuit = nullptr;
  TestPlot* plot = nullptr;
};

// A stepped case's new circuit has the running optimizer's goals compiled
// for it; their failure ends the case.
TEST(engine_run_threads, RegenerationHasTheOptimizersGoalsCompiledAgain) {
  ScopedServicesReset services;
  CCTDoc* circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  CThread* context = GetDocThread(circuit);
  CG2DDoc plot;
  plot.ownerDoc = circuit;
  context->runPlotDocument = &plot;
  static int checks;
  checks = 0;
  LifecycleHooks().checkOptimizerExpressions = [] { return ++checks == 1 ? 0 : kErrAlreadyReported; };
  EXPECT_EQ(plot.ReRunGenerate(context, 0), 0);
  EXPECT_EQ(plot.ReRunGenerate(context, 0), kErrAlreadyReported);
  EXPECT_EQ(checks, 2);
  LifecycleHooks().checkOptimizerExpressions = nullptr;
  context->runPlotDocument = nullptr;
  delete circuit;
}

TEST(engine_run_threads, DefaultThreadCountsFollowTheProcessors) {
  struct Case {
    int processors, threads, switches;
  } cases[] = {{1, 1, 0}, {2, 2, 1}, {3, 2, 1}, {8, 7, 1}, {0, 1, 0}};
  for (const Case& c : cases) {
    ThreadPreferences t{99, 5, 5};
    SetDefaultThreadCounts(t, c.processors);
    EXPECT_EQ(t.processorsToUse, c.threads) << c.processors;
    EXPECT_EQ(t.useThreads, c.switches) << c.processors;
    EXPECT_EQ(t.useExtraForPlotting, c.switches) << c.processors;
  }
  EXPECT_EQ(ThreadStatusText(3), "Threads=3");
}

TEST_F(RunThreadsTest, SixCasesOnThreeWorkerContextsMergeInCaseOrder) {
  namespace fs = std::filesystem;
  const fs::path folder = orvx::testing::MakePrivateFolder("orvx_run_threads");
  fs::create_directories(folder);
  std::string numeric;
  for (int batch = 0; batch < 2; ++batch) {
    ASSERT_EQ(plot->PrepareRunThreads(static_cast<RunSetup>(&TestContext::Setup)), 0);
    ASSERT_EQ(plot->preparedCount, 3);
    EXPECT_EQ(plot->threadedRun.load(), 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Context(i)->setups, batch + 1);
      const std::string name = (folder / ("out" + std::to_string(batch) + std::to_string(i))).string();
      Context(i)->outputFileName = name;
      Context(i)->outputFile = std::fopen(name.c_str(), "w");
      ASSERT_NE(Context(i)->outputFile, nullptr);
    }
    // In the second batch case 0 writes the plot document's own stream,
    // which the merge then closes through the document.
    if (batch == 1) plot->numericOut.documentStream = Context(0)->outputFile;
    StartCases(static_cast<RunBody>(&TestContext::CaseBody), {3.0 * batch, 3.0 * batch + 1, 3.0 * batch + 2});
    // Contexts 1 and 2 take the first cases, context 0 the last.
    EXPECT_EQ(plot->slotMap[0], 1);
    EXPECT_EQ(plot->slotMap[1], 2);
    EXPECT_EQ(plot->slotMap[2], 0);
    EXPECT_EQ(g_bodiesStarted.load(), 3 * batch) << "no body runs before the start";
    plot->merged.clear();
    int result = 0;
    plot->StartRunThreads(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_bodiesStarted.load(), 3 * (batch + 1));
    EXPECT_EQ(plot->merged, (std::vector<int>{2, 0}));
    EXPECT_EQ(host.status, "Threads=3");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Context(i)->worker);
    // Context 0's file holds its own line, then the others' in case order.
    EXPECT_EQ(Context(0)->outputFile, nullptr);
    EXPECT_EQ(plot->numericOut.documentStream, nullptr);
    std::ifstream in(folder / ("out" + std::to_string(batch) + "0"));
    std::stringstream all;
    all << in.rdbuf();
    numeric += all.str();
    EXPECT_FALSE(fs::exists(folder / ("out" + std::to_string(batch) + "1")));
    plot->casesFinished += 3;
  }
  EXPECT_EQ(host.output, "case 0\r\ncase 1\r\ncase 2\r\ncase 3\r\ncase 4\r\ncase 5\r\n");
  EXPECT_EQ(numeric, "numeric 2\nnumeric 0\nnumeric 1\nnumeric 5\nnumeric 3\nnumeric 4\n");
  fs::remove_all(folder);
}

TEST_F(RunThreadsTest, PauseParksEveryWorkerAndResumeReleasesThem) {
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  StartCases(static_cast<RunBody>(&TestContext::LoopBody), {0, 1, 2});
  ResumeWorkers();
  ASSERT_TRUE(WaitFor([&] {
    return Context(0)->points.load() > 0 && Context(1)->points.load() > 0 && Context(2)->points.load() > 0;
  }));
  plot->PauseRunThreads();
  EXPECT_EQ(plot->holdFlag.load(), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Context(i)->waitingAtPause.load(), 1) << i;
    EXPECT_EQ(Context(i)->suspended.load(), 1) << i;
  }
  int frozen[3];
  for (int i = 0; i < 3; ++i) frozen[i] = Context(i)->points.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Context(i)->points.load(), frozen[i]) << "parked workers do not run";

  plot->ResumeRunThreads();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Context(i)->suspended.load(), 0);
    EXPECT_EQ(Context(i)->waitingAtPause.load(), 0);
  }
  EXPECT_EQ(plot->pauseFlag.load(), 0);
  EXPECT_EQ(plot->holdFlag.load(), 0);
  EXPECT_TRUE(WaitFor([&] { return Context(0)->points.load() > frozen[0] + 2; }));
  g_release = 1;
  circuit->WaitForRunThreads(plot);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Context(i)->resultCode.load(), 0);
}

// A document drawn live has its rings read by the wait loop whether or not
// the run views draw in parallel, so a worker at a full ring is never left
// waiting; each finished worker's rings are read to their end.
TEST_F(RunThreadsTest, TheWaitLoopHandsALiveDocumentsRingsToItsSink) {
  struct NoSink : PlotSink {
    void NewSegment(int, int, double, double, double, double, int, int, int) override {}
    void NewPoint(int, int, double, double, int, int) override {}
  } sink;
  static std::mutex mutex;
  static std::vector<std::pair<int, int>> calls;  // (context, last)
  calls.clear();
  LivePlotting().drainRings = [](CG2DDoc&, CThread* context, int last) {
    std::lock_guard<std::mutex> hold(mutex);
    calls.push_back({context->contextIndex, last});
  };
  plot->plotSink = &sink;
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  EXPECT_EQ(plot->uiDrawing.load(), 0);
  StartCases(static_cast<RunBody>(&TestContext::LoopBody), {0, 1});
  ResumeWorkers();
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    g_release = 1;
  });
  circuit->WaitForRunThreads(plot);
  release.join();
  int running = 0;
  std::set<int> ended;
  for (auto [context, last] : calls) last ? (void)ended.insert(context) : (void)++running;
  EXPECT_GT(running, 0);
  EXPECT_EQ(ended.size(), 2u);
  plot->plotSink = nullptr;
  LivePlotting() = {};
}

// Many pauses and resumes, parks on the hold flag, then a stop while every
// worker is parked: nothing deadlocks and every worker ends with 15056.
TEST_F(RunThreadsTest, PauseResumeAndStopUnderLoadNeverDeadlock) {
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  StartCases(static_cast<RunBody>(&TestContext::LoopBody), {0, 1, 2});
  ResumeWorkers();
  ASSERT_TRUE(WaitFor([&] { return Context(0)->points.load() > 0 && Context(2)->points.load() > 0; }));
  for (int cycle = 0; cycle < 300; ++cycle) {
    if (cycle % 3 == 2) {
      // The hold flag alone (a mid-run rescale): workers park in the
      // per-point callback until it drops.
      plot->holdFlag.store(1);
      std::this_thread::yield();
      plot->holdFlag.store(0);
    } else {
      plot->PauseRunThreads();
      plot->ResumeRunThreads();
    }
  }
  const int before = Context(1)->points.load();
  ASSERT_TRUE(WaitFor([&] { return Context(1)->points.load() > before; }))
      << "workers run on after the cycles";
  plot->PauseRunThreads();
  // Esc while parked releases the workers; the pause of the wait loop must
  // not wait for them to park again.
  RunKeyboard().lastKey.store(kKeyEscape);
  plot->PauseRunThreads();
  plot->ResumeRunThreads();
  // The Stop command from another thread while parked: the waits end and
  // the run collects 15056 from each worker.
  plot->PauseRunThreads();
  std::thread stopper([] { RunKeyboard().stopFlag.store(1); });
  stopper.join();
  circuit->WaitForRunThreads(plot);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Context(i)->worker) << i;
    EXPECT_EQ(Context(i)->waitingAtPause.load(), 0) << i;
  }
  int code = 0, stop = 0, finish = 0, failed = 0;
  plot->CollectRunResults(&code, &stop, &finish, &failed);
  EXPECT_EQ(code, kErrUserStop);
}

TEST_F(RunThreadsTest, EscapeStopsEveryWorkerWithoutItsOwnError) {
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  StartCases(static_cast<RunBody>(&TestContext::LoopBody), {0, -1, 2});
  keys.keys = {kKeyEscape};
  int result = 0;
  plot->StartRunThreads(&result);  // the wait loop polls the key: Esc
  EXPECT_EQ(RunKeyboard().stopFlag.load(), 1);
  EXPECT_EQ(Context(1)->resultCode.load(), kErrUserStop);
  EXPECT_EQ(Context(2)->resultCode.load(), kErrAlreadyReported);  // its own code stays
  EXPECT_EQ(Context(0)->resultCode.load(), kErrUserStop);

  int code = 0, stop = 0, finish = 1, failed = 1;
  plot->CollectRunResults(&code, &stop, &finish, &failed);
  EXPECT_EQ(code, kErrUserStop);  // the first in case order wins
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(finish, 0);
  EXPECT_EQ(failed, 0);
}

TEST_F(RunThreadsTest, CollectCarriesAMessageOfALaterContextToContextZero) {
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  StartCases(static_cast<RunBody>(&TestContext::CaseBody), {0, 1, 2});
  int result = 0;
  plot->StartRunThreads(&result);
  Context(2)->resultCode = kErrMessageReady;
  Context(2)->ErrorText = "#EThe device failed.";
  Context(0)->resultCode = kErrOutOfMemory;
  // The worker's pending math error goes to the main thread's record too.
  InitError(4);
  ASSERT_EQ(Context(2)->threadIndex, 2);
  ErrorRecord(2)->code = 15071;
  ErrorRecord(2)->argument = "R1";
  int code = 0, stop = 0, finish = 0, failed = 0;
  plot->CollectRunResults(&code, &stop, &finish, &failed);
  EXPECT_EQ(code, kErrMessageReady);  // context 2 is started before context 0
  EXPECT_EQ(Context(0)->ErrorText, "#EThe device failed.");
  EXPECT_EQ(ErrorRecord(0)->code, 15071);
  EXPECT_EQ(ErrorRecord(0)->argument, "R1");
  ClearMathRecord(ErrorRecord(0));
  ClearMathRecord(ErrorRecord(2));
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(plot->LastRunContext(), Context(2));
  EXPECT_EQ(plot->FindCaseContext(0, 0), Context(1));
  EXPECT_EQ(plot->FindCaseContext(0, 1), Context(2));  // context 1 has case slot 0
  EXPECT_EQ(plot->FindCaseContext(5, 0), nullptr);
}

TEST_F(RunThreadsTest, KitCircuitsRunOneCaseAtATimeInTheUiThread) {
  struct Case {
    int family, modelKind;
    bool single;
  } cases[] = {{kFamMextram, 0, true},   {kFamPsp, 0, true},       {kFamPspNqs, 0, true},
               {kFamMos11, 11021, true}, {kFamMos11, 11026, true}, {kFamMos11, 11023, false},
               {kFamMos20, 0, false}};
  for (const Case& c : cases) {
    CThread* zero = GetDocThread(circuit);
    auto* record = new CDevice();
    record->modelKind = c.modelKind;
    zero->families[c.family].AddDevice(record);
    EXPECT_EQ(NeedsSingleContext(*zero), c.single) << c.family << " " << c.modelKind;
    ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
    EXPECT_EQ(plot->preparedCount, c.single ? 1 : 3);
    EXPECT_EQ(plot->threadedRun.load(), c.single ? 0 : 1);
    zero->families[c.family].DeleteAllDevices();
  }
  // The single case runs in the calling thread inside RunInThread.
  CThread* zero = GetDocThread(circuit);
  auto* record = new CDevice();
  zero->families[kFamMextram].AddDevice(record);
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  StartCases(static_cast<RunBody>(&TestContext::CaseBody), {7});
  EXPECT_EQ(g_bodiesStarted.load(), 1);
  EXPECT_FALSE(zero->worker);
  EXPECT_EQ(zero->textOutput, "case 7\r\n");
}

TEST_F(RunThreadsTest, StartModeNoticeOnlyWhenSeveralContextsCouldRun) {
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  CThread* zero = GetDocThread(circuit);
  zero->startMode = 2;
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  EXPECT_EQ(plot->preparedCount, 1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("one at a time"), std::string::npos);
  plot->runCaseTotal = 1;  // only one could have run: no notice
  zero->startMode = 3;
  ASSERT_EQ(plot->PrepareRunThreads(nullptr), 0);
  EXPECT_EQ(messages.messages.size(), 1u);
}

// ---- rings

class RecordingView : public RunDrawingView {
 public:
  bool ShowsPlot(const PlotWaveform&) override { return true; }
  bool ShowsDataPoints(const PlotWaveform&) override { return points; }
  void BeginCurve(const PlotWaveform&) override { log << "B"; }
  void MapPoint(const PlotWaveform&, double x, double y, int* px, int* py) override {
    *px = static_cast<int>(x);
    *py = static_cast<int>(y);
  }
  void LineTo(int x0, int y0, int x1, int y1, std::uint8_t) override {
    log << " L" << x0 << "," << y0 << "-" << x1 << "," << y1;
  }
  void DrawPoint(int x, int y, std::uint8_t) override { log << " P" << x << "," << y; }
  void EndCurve() override { log << " E"; }
  std::ostringstream log;
  bool points = false;
};

class DrawingPlot : public CG2DDoc {
 public:
  std::vector<RunDrawingView*> RunDrawingViews() override { return {&view}; }
  RecordingView view;
};

TEST(engine_run_threads, RingPendingIsANonNegativeRemainder) {
  EXPECT_EQ(PendingRingEntries(3, 126), 5);
  EXPECT_EQ(PendingRingEntries(126, 3), 123);
  EXPECT_EQ(PendingRingEntries(7, 7), 0);
  PointRing ring;
  for (int i = 0; i < kRingSize - 1; ++i) ASSERT_TRUE(ring.Push(i, i, 0));
  EXPECT_FALSE(ring.Push(1, 1, 0)) << "a full ring never overwrites unread entries";
  EXPECT_EQ(ring.Pending(), kRingSize - 1);
  // A copy has the entries of its own (a ring that never took a point has
  // none to copy).
  PointRing copy(ring), empty, emptyCopy(empty);
  ring.Reset();
  ASSERT_TRUE(ring.Push(-1, -1, 0));
  EXPECT_EQ(copy.Pending(), kRingSize - 1);
  EXPECT_EQ(copy.Entry(0).x, 0);
  EXPECT_EQ(copy.Entry(kRingSize - 2).y, kRingSize - 2);
  EXPECT_EQ(emptyCopy.Pending(), 0);
  ASSERT_TRUE(emptyCopy.Push(4, 5, 1, 6));
  EXPECT_EQ(emptyCopy.Entry(0).number, 6);
}

class RingDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunHost(&host);
    ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 1, plot.recordTotal, &plot.recordCapacity, 2), 0);
    plot.recordTotal = plot.recordCount = 1;
    Curve().contexts.resize(1);
    context.runPlotDocument = &plot;
  }
  void TearDown() override { SetRunHost(nullptr); }
  PlotWaveform& Curve() { return plot.plotRecords[0]; }
  PointRing& Ring() { return Curve().contexts[0].ring; }
  std::string Draw(int flush) {
    plot.view.log.str("");
    DrawNewCurvePoints(&context, flush, 0, nullptr);
    return plot.view.log.str();
  }
  ThreadsHost host;
  DrawingPlot plot;
  CThread context;
};

TEST_F(RingDrawingTest, DrawsAtTheThresholdOrWhenFlushing) {
  host.threshold = 3;
  Ring().Push(1, 10, 0);
  Ring().Push(2, 20, 0);
  EXPECT_EQ(Draw(0), "") << "below N";
  EXPECT_EQ(Draw(1), "B L1,10-2,20 E") << "flushing draws two or more";
  EXPECT_EQ(Ring().read.load(), 1) << "the newest entry starts the next segment";
  EXPECT_EQ(Draw(1), "") << "a single pending entry is not drawn";
  Ring().Push(3, 30, 0);
  Ring().Push(4, 40, 0);
  EXPECT_EQ(Draw(0), "B L2,20-3,30 L3,30-4,40 E");
  plot.immediateDrawing = 1;
  Ring().Push(5, 50, 0);
  EXPECT_EQ(Draw(0), "B L4,40-5,50 E");
  host.threshold = 500;  // clamped to 127
  EXPECT_EQ(RingDrawThreshold(), 127);
  host.threshold = 0;
  EXPECT_EQ(RingDrawThreshold(), 1);
}

TEST_F(RingDrawingTest, NonPositiveValuesOnALogAxisLiftThePen) {
  host.threshold = 1;
  Curve().axisLinear[1] = 0;  // logarithmic Y
  for (double y : {1.0, 2.0, 0.0, -3.0, 4.0, 5.0}) Ring().Push(y + 10, y, 0);
  EXPECT_EQ(Draw(0), "B L11,1-12,2 L14,4-15,5 E");
  plot.view.points = true;  // a lone point after a lift is marked
  Ring().Push(20, -1, 0);
  Ring().Push(21, 6, 0);
  // The segment's first entry is drawn as a point too while the pen is up.
  EXPECT_EQ(Draw(0), "B P15,5 P21,6 E");
}

TEST_F(RingDrawingTest, DropPendingKeepsOnlyTheNewest) {
  CCTDoc* circuit = NewCTDocument(2);
  ASSERT_NE(circuit, nullptr);
  plot.ownerDoc = circuit;
  plot.startedCount = 1;
  plot.slotMap.assign(4, 0);
  Curve().contexts.resize(1);
  for (int i = 0; i < 9; ++i) Ring().Push(i, i, 0);
  plot.DropPendingRingPoints();
  EXPECT_EQ(Ring().Pending(), 1);
  EXPECT_EQ(Ring().Entry(Ring().read.load()).x, 8);
  plot.ownerDoc = nullptr;
  delete circuit;
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The end of a run case keeps the node count + 1 current states as the
// saved ones, replacing what an earlier case saved; a state array shorter
// than the count copies what it has.
TEST(engine_run_threads, DigitalNodeStatesAreCopiedOverTheSavedOnes) {
  CThread context;
  context.digitalNodeCount = 3;
  context.digitalNodeStates = {0, 0x1fc, 0x103, 0x2, 0x7, 0x9};
  context.savedDigitalNodeStates = {5, 5, 5, 5, 5, 5, 5, 5};
  CopyDigitalNodeStates(context);
  EXPECT_EQ(context.savedDigitalNodeStates, (std::vector<std::uint16_t>{0, 0x1fc, 0x103, 0x2}));
  context.digitalNodeStates[2] = 0x101;
  EXPECT_EQ(context.savedDigitalNodeStates[2], 0x103);
  context.digitalNodeCount = 9;
  CopyDigitalNodeStates(context);
  EXPECT_EQ(context.savedDigitalNodeStates, context.digitalNodeStates);
}

}  // namespace
}  // namespace orvx
