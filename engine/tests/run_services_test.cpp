/*
 * Drives run services of the expression evaluator through a real two-context document, whose first
 * context reads its measurements and curves from fakes. The base fixture builds the document, a
 * recording plot and the helpers that add expressions, devices and curves; the derived fixtures
 * add stored points for ADD curves, final curves and difference checks. A typical test marks
 * expressions with feature flags, calls one service on the context or the plot, and reads back
 * which measurements were evaluated or which points changed. Analysis type, run host, current
 * document and solve hooks are set through free functions and outlive a test, so the tests that
 * set them put them back before they end.
 */
#include "expr/eval/run_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/record_bases.h"
#include "engine/run/device_timing.h"
#include "engine/run/run_statistics.h"
#include "engine/solve/device_history.h"
#include "engine/solve/solve_types.h"
#include "expr/analysis_type.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/final_pass.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

using doubles::RecordingReportHost;
using doubles::RecordingStatus;
using test::Rpn;

// A device record with one value expression; the test owns the expression.
class ExpressionRecord : public CDevice, public CValueExpressionRecord {
 public:
  // The record lets go of the expression before its base parts are destroyed, because the
  // expression belongs to the test, which frees it itself.
  ~ExpressionRecord() override { expression.compiled = nullptr; }
  CRPNHeader* HeldExpression(int place) const override { return ValueExpressionAt(place); }
};

// Plot data of the fakes: every measurement exists and counts the
// evaluations that read it; ADD reads curve c at x as (c + 1) * x.
class FakePlotData : public IExprPlotData {
 public:
  int MeasurementCount(void*) override { return 100; }
  // The value returned is the index itself, so a stored result tells which measurement produced
  // it: a curve over measurement 7 must hold 7 at every computed point.
  bool MeasurementValue(void*, int index, int, ComplexValue& out, int& code) override {
    ++reads[index];
    out = {static_cast<double>(index), 0};
    code = 0;
    return true;
  }
  // Straight lines with a different slope per curve let a test tell the two ADD operands apart: at
  // 0.5, curve 0 gives 0.5 and curve 1 gives 1.0.
  ComplexValue CurveValueAt(void*, CThread*, int curve, int, double position, int32_t&) override {
    return {(curve + 1) * position, 0};
  }
  int reads[100] = {};
  void Clear() { std::fill(std::begin(reads), std::end(reads), 0); }
  // Lists the indexes in ascending order, whatever the order of evaluation, and names an index
  // once however often it was read. Tests that care about repeats look at reads directly.
  std::vector<int> Read() const {
    std::vector<int> out;
    for (int i = 0; i < 100; ++i)
      if (reads[i]) out.push_back(i);
    return out;
  }
};

// A plot document that records which curves' plots it was asked to redraw.
class RecordingPlot : public CG2DDoc {
 public:
  void DrawCurvesInViews(int curve) override { drawn.push_back(curve); }
  // Each compile again as (context's branch, curve).
  int RecompileCurveExpressions(CThread* context, int curve) override {
    recompiled.emplace_back(context->currentBranch, curve);
    int index = -1;
    // A context without a definition table records no text for K, though the compile itself is
    // still noted above.
    if (context->definitions)
      if (const DefineEntry* k = context->definitions->Lookup("K", 1, 1, 0, &index))
        definitionSeen.push_back(k->value);
    return 0;
  }
  std::vector<int> drawn;
  std::vector<std::pair<int, int>> recompiled;
  std::vector<std::string> definitionSeen;  // K's text at each compile
};

// The plot and the fakes are members of the fixture while the document is on the heap, so TearDown
// has to undo the links between them before the document goes.
class RunServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    doc = NewCTDocument(2);
    ASSERT_NE(doc, nullptr);
    t = GetDocThread(doc);
    plot.ownerDoc = doc;
    t->runPlotDocument = &plot;
    t->expression.plotData = &data;
    // Six columns cover the highest column the tests store into: the third ADD curve and the
    // fourth final curve both use column 5.
    plot.pointStore.columnCount = 6;
    ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
  }
  void TearDown() override {
    // Walks the whole capacity and skips empty slots, since a test may have used the second
    // context as well. Devices go first, while the families that hold them still exist, and the
    // borrowed plot is detached before the document is deleted.
    for (int i = 0; i < doc->threadCapacity; ++i)
      if (CThread* c = doc->threads[i]) {
        for (CFamilyHeader& f : c->families) f.DeleteAllDevices();
        c->runPlotDocument = nullptr;
      }
    // The curves' compiled expressions go before the contexts they name.
    plot.DestroyPlotRecords();
    // The counts follow the records to zero, so nothing that runs later can index records that are
    // gone.
    plot.recordTotal = plot.recordCount = 0;
    delete doc;
  }

  // An expression bound to a context, kept by the test.
  CRPNHeader* Keep(Rpn e, CThread* context, uint64_t flags) {
    e.h->thread = context;
    e.h->featureFlags = flags;
    // The vector holds owning pointers, so the raw pointer handed out stays valid when later
    // expressions make the vector grow.
    kept.push_back(std::move(e.h));
    return kept.back().get();
  }
  // An expression that reads measurement `index` (counted by the fake).
  CRPNHeader* Measured(int index, uint64_t flags, CThread* context = nullptr) {
    Rpn e;
    e.push(400, index);
    return Keep(std::move(e), context ? context : t, flags);
  }
  // The family takes the device and TearDown deletes it through the family; the expression stays
  // with the caller and may be null, which stands for a device whose expression is absent.
  CDevice* AddDevice(CThread* context, int family, CRPNHeader* h) {
    auto* d = new ExpressionRecord;
    d->header = &context->families[family];
    d->expression.compiled = h;
    context->families[family].AddDevice(d);
    return d;
  }
  // A curve with expressions for context 0 (others get empty records).
  // Adding a curve may move the records: references to earlier ones end.
  PlotWaveform& AddCurve(std::unique_ptr<CRPNHeader> x, std::unique_ptr<CRPNHeader> y, int contexts = 1) {
    const std::int32_t n = plot.recordTotal;
    // Room for record n is made before the counts are raised, so the counts do not cover a record
    // that is not there yet. The new record's index is the old total.
    EXPECT_EQ(GrowPlotRecords(&plot.plotRecords, n + 1, n, &plot.recordCapacity, 0), 0);
    plot.recordTotal = plot.recordCount = n + 1;
    PlotWaveform& c = plot.plotRecords[n];
    c.contexts.resize(static_cast<std::size_t>(contexts));
    // The expressions are built without a context and are bound here to context 0, the one whose
    // slot they go into. A test that wants an expression for another context fills that slot
    // itself.
    if (x) x->thread = t;
    if (y) y->thread = t;
    c.contexts[0].x = std::move(x);
    c.contexts[0].y = std::move(y);
    return c;
  }
  // Counterpart of Measured for curves: ownership passes to the caller, and from there to the
  // curve record, instead of to the test's list.
  std::unique_ptr<CRPNHeader> Owned(int index, uint64_t flags) {
    Rpn e;
    e.push(400, index);
    e.h->featureFlags = flags;
    return std::move(e.h);
  }

  CCTDoc* doc = nullptr;
  CThread* t = nullptr;
  RecordingPlot plot;
  FakePlotData data;
  // Holds the expressions that devices and warnings merely point to; as a member it outlasts
  // TearDown, so they are still alive when the devices are deleted.
  std::vector<std::unique_ptr<CRPNHeader>> kept;
};

// Measurement indexes 0 to 9 each mark one place an expression can sit in, so the set of indexes
// read after a pass shows exactly which places that pass visited.
TEST_F(RunServicesTest, EachPassEvaluatesOnlyTheExpressionsThatAskForIt) {
  AddCurve(Owned(0, 0), Owned(1, kFeatureRunningState));
  AddCurve(Owned(2, kFeatureHistory), Owned(3, kFeatureWholeWaveform));
  t->warnings.resize(2);
  t->warnings[0].first = Measured(4, kFeatureRunningState);
  t->warnings[0].second = Measured(5, kFeatureWholeWaveform);
  t->warnings[1].first = Measured(6, kFeatureRunningState);
  t->warnings[1].skip = 1;  // skipped
  AddDevice(t, kFamResistor, Measured(7, kFeatureRunningState));
  AddDevice(t, kFamCapacitor, Measured(8, kFeatureRunningState));  // family flag clear
  AddDevice(t, kFamFunctionSource, Measured(9, kFeatureHistory));  // devices need running state
  // A device without an expression in a family whose flag is set must be passed over rather than
  // evaluated.
  AddDevice(t, kFamFunctionSource, nullptr);                       // absent expression
  t->families[kFamResistor].expressionDevices = 1;
  t->families[kFamFunctionSource].expressionDevices = 1;
  t->expressionDevices = 1;

  struct Case {
    int pass;
    std::vector<int> evaluated;
  };
  // History expressions (2) run in the breakpoint and history passes, whole-waveform ones (3) in
  // reset and commit, running-state ones (1, 4, 7) in all but history. Pass 9 matches none of the
  // named passes and acts like a commit. Index 0 asks for nothing and index 5 is a whole-waveform
  // expression in a warning, so both stay out of every list.
  for (const Case& c : {Case{kPassBreakpoint, {1, 2, 4, 7}}, Case{kPassReset, {1, 3, 4, 7}},
                        Case{kPassCommit, {1, 3, 4, 7}}, Case{kPassHistory, {2}}, Case{9, {1, 3, 4, 7}}}) {
    SCOPED_TRACE(c.pass);
    data.Clear();
    t->UpdateExpressionStates(&t->threadRecord, c.pass);
    EXPECT_EQ(data.Read(), c.evaluated);
  }
  // Without the context's device flag no device expression is visited.
  t->expressionDevices = 0;
  data.Clear();
  t->UpdateExpressionStates(nullptr, kPassCommit);
  EXPECT_EQ(data.Read(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(t->passErrorCode, 0);
}

TEST_F(RunServicesTest, TheBreakpointPassReleasesWaitingDigitalEvents) {
  // Built back to front because each event names its successor: the list reads e1 (kind 4), e2
  // (kind 2), e3 (kind 4). With the odd one in the middle, the test also proves that the walk goes
  // on past an event it leaves alone.
  PendingDigitalEvent e3{nullptr, 4}, e2{&e3, 2}, e1{&e2, 4};
  t->pendingDigitalEvents = &e1;
  t->UpdateExpressionStates(nullptr, kPassCommit);
  EXPECT_EQ(e1.kind, 4);
  t->UpdateExpressionStates(nullptr, kPassBreakpoint);
  EXPECT_EQ(e1.kind, 0);
  EXPECT_EQ(e2.kind, 2);
  EXPECT_EQ(e3.kind, 0);
  // The events live on this test's stack, so the context must drop the list before the function
  // returns and TearDown deletes the document.
  t->pendingDigitalEvents = nullptr;
}

TEST_F(RunServicesTest, AFailedPassIsKeptAndReportedOnceAtTheEnd) {
  RecordingReportHost host;
  // Declared after the host, so it is destroyed first, while the host is still alive.
  ScopedServicesReset reset;
  Services::SetReportHost(&host);
  t->expression.plotData = nullptr;  // no measurements: the operand fails
  AddCurve(nullptr, Owned(3, kFeatureRunningState));
  AddCurve(nullptr, Owned(4, kFeatureRunningState));
  // Both curves fail in this one pass. The error kept must be that of measurement 3, which means a
  // later failure does not overwrite an earlier one.
  t->UpdateExpressionStates(nullptr, kPassCommit);
  EXPECT_EQ(t->passErrorCode, 15060);
  EXPECT_NE(t->passErrorText.find("Measurement 3"), std::string::npos);  // the first failure
  t->ReportPassError();
  // The first report clears the stored code, which is why this second call adds no window.
  t->ReportPassError();
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_NE(host.errorWindow[0].text.find("Measurement 3"), std::string::npos);
  EXPECT_EQ(t->passErrorCode, 0);
}

// MINR of a value: evaluating sets the candidate, committing keeps it.
std::unique_ptr<CRPNHeader> Minimum(double value) {
  Rpn e;
  e.c(value).stateful(kOpMinr);
  e.h->featureFlags = kFeatureMinMax;
  // The reset comes before the evaluation because it prepares the running state; the evaluation
  // then leaves the value as a candidate that has not been committed.
  RunExprPass(*e.h, ExprPass::Reset);
  ComplexValue r;
  RPNGetTotal(*e.h, nullptr, &r, nullptr);
  return std::move(e.h);
}
// Runs a commit pass and an evaluation of its own before it reads the state. Those two steps do
// not make a candidate permanent: the resistor below goes through them and still shows 1e200, the
// value of a minimum to which nothing has been committed.
double Running(CRPNHeader& h) {
  ComplexValue r;
  RunExprPass(h, ExprPass::Commit);
  RPNGetTotal(h, nullptr, &r, nullptr);  // min(candidate, running)
  return *static_cast<double*>(h.last->state);
}

TEST_F(RunServicesTest, RunningExtremesAreCommittedForCurvesAndSourcesOnly) {
  AddCurve(Minimum(5), Minimum(6));
  auto resistor = Minimum(7);
  auto source = Minimum(8);
  auto hold = Minimum(9);
  AddDevice(t, kFamResistor, resistor.get());
  AddDevice(t, kFamFunctionSource, source.get());
  // A sample-and-hold record keeps the tested expression in its second place, and its family
  // announces that through secondExpressionDevices rather than expressionDevices.
  auto* sh = new CSampleHoldRecordBase;
  sh->header = &t->families[kFamSampleAndHold];
  sh->expressions[1].compiled = hold.get();
  t->families[kFamSampleAndHold].AddDevice(sh);
  // The resistor family is flagged as well, so its expression is left out because of the family it
  // belongs to and not because a flag is missing.
  for (int f : {kFamResistor, kFamFunctionSource}) t->families[f].expressionDevices = 1;
  t->families[kFamSampleAndHold].secondExpressionDevices = 1;

  plot.CommitMinMax(t);
  EXPECT_EQ(Running(*plot.plotRecords[0].contexts[0].x), 5);
  EXPECT_EQ(Running(*plot.plotRecords[0].contexts[0].y), 6);
  EXPECT_EQ(Running(*resistor), 1e200);  // never committed here
  EXPECT_EQ(Running(*source), 8);
  EXPECT_EQ(Running(*hold), 9);
  // The local owner frees this expression when the test body ends, before TearDown deletes the
  // device. Unlike ExpressionRecord, this record has no destructor here that drops the pointer, so
  // it is cleared by hand.
  sh->expressions[1].compiled = nullptr;
}

TEST_F(RunServicesTest, LaterContextsCopyTheFirstContextsRunRandomsIntoDevicesOnly) {
  CThread* t1 = CCTDoc::GetThread(doc, 1);
  ASSERT_NE(t1, nullptr);
  t1->runPlotDocument = &plot;
  // Two random nodes in one expression: the first holds the run's value, which the test reads
  // through first, and the second stays at -1 beforehand.
  auto runRandom = [](double value) {
    Rpn e;
    e.push(179).value(value).push(99).value(-1).op(2);
    return e;
  };
  for (int f : {kFamResistor, kFamCapacitor, kFamFunctionSource}) {
    AddDevice(t, f, Keep(runRandom(0.1 * f), t, kFeatureRandomRun));
    // The -5 is a marker: it must be gone after the survey of context 1, replaced by whatever
    // context 0 drew for the device in the same family.
    AddDevice(t1, f, Keep(runRandom(-5), t1, kFeatureRandomRun));
  }
  // A curve with a record for context 1 holding an RNDR value of its own.
  PlotWaveform& curve = AddCurve(nullptr, nullptr, 2);
  // The -7 marker must survive, since copying covers devices and leaves curve expressions of later
  // contexts as they are.
  curve.contexts[1].y = std::move(runRandom(-7).h);
  curve.contexts[1].y->thread = t1;
  curve.contexts[1].y->featureFlags = kFeatureRandomRun;

  t->SurveyRandomFunctions();  // draws context 0's RNDR values
  EXPECT_EQ(t->anyRandom, 1);
  EXPECT_EQ(t->families[kFamResistor].randomFunctions, 1);
  EXPECT_EQ(t->families[kFamInductor].randomFunctions, 0);
  // Has to come after the survey of context 0, because the values copied here are the ones drawn
  // there.
  t1->SurveyRandomFunctions();
  for (int f : {kFamResistor, kFamCapacitor, kFamFunctionSource}) {
    SCOPED_TRACE(f);
    CRPNHeader* mine = HeldExpressionOf(t1->families[f].First(), 0);
    CRPNHeader* theirs = HeldExpressionOf(t->families[f].First(), 0);
    EXPECT_EQ(mine->first->value.re, theirs->first->value.re);
    EXPECT_NE(mine->first->value.re, -5);
  }
  EXPECT_EQ(curve.contexts[1].y->first->value.re, -7);

  // Families whose device counts differ are not copied.
  AddDevice(t1, kFamCapacitor, Keep(runRandom(-5), t1, kFeatureRandomRun));
  CRPNHeader* second = HeldExpressionOf(t1->families[kFamCapacitor].Last(), 0);
  // Context 1 now has two capacitors against one in context 0, so devices can no longer be paired
  // by position and the marker in the added one stays.
  t1->RefreshRandoms(kRandomRun);
  EXPECT_EQ(second->first->value.re, -5);
  t1->runPlotDocument = nullptr;
}

TEST_F(RunServicesTest, RandomsAreDrawnIntoCurvesAndDevicesFromTheContextsGenerator) {
  auto rnd = [](double value) {
    Rpn e;
    e.push(99).value(value);
    return e;
  };
  std::unique_ptr<CRPNHeader> y = std::move(rnd(-1).h);
  y->featureFlags = kFeatureRandom;
  AddCurve(nullptr, std::move(y));
  CRPNHeader* resistor = Keep(rnd(-1), t, kFeatureRandom);
  AddDevice(t, kFamResistor, resistor);
  // With its feature flag clear, the expression is passed over although it contains the same
  // random node as the resistor's.
  CRPNHeader* inductor = Keep(rnd(-1), t, 0);  // flag not set: no random family
  AddDevice(t, kFamInductor, inductor);

  // A copy of the generator, taken before the survey, predicts the draws. The order matters: the
  // curve must take the first number and the resistor the second, so another order of visiting
  // would fail the test.
  RandomContext expected = t->random;
  t->SurveyRandomFunctions();  // RNDR (none), then RND
  EXPECT_EQ(plot.plotRecords[0].contexts[0].y->first->value.re, NextRandom(expected));
  EXPECT_EQ(resistor->first->value.re, NextRandom(expected));
  EXPECT_EQ(inductor->first->value.re, -1);
  EXPECT_EQ(t->families[kFamInductor].randomFunctions, 0);
}

// Accepts every request and keeps it as received, so repeated or unsorted times would show up in
// the list.
class RecordingBreakpoints : public IExprBreakpoints {
 public:
  int AddBreakpoint(int64_t units) override {
    added.push_back(units);
    return 0;
  }
  std::vector<int64_t> added;
};

TEST_F(RunServicesTest, IntervalRandomsAreListedWithBreakpointsAndRedrawnDuringLoading) {
  RecordingBreakpoints bp;
  t->expression.breakpoints = &bp;
  t->expression.runStart = 0;
  // Breakpoints are counted in this quantum: an interval of 1 ms is 1e-3 / 1e-15 = 1e12 units.
  t->expression.timeQuantum = 1e-15;
  t->stopTime = 2.5e-3;
  SetCurrentAnalysisType(kAnalysisTransient);
  Rpn e;
  e.c(1e-3).push(kOpRndi).value(-1);
  CRPNHeader* h = Keep(std::move(e), t, kFeatureRandomInterval);
  AddDevice(t, kFamCapacitor, h);

  // Interval ends are requested up to the first one at or past the stop time, so a run of 2.5 ms
  // asks for 0, 1, 2 and 3 ms. The analysis type must be transient while this runs.
  t->CollectIntervalRandoms();
  SetCurrentAnalysisType(kAnalysisKindNone);
  ASSERT_EQ(t->intervalRandoms.size(), 1u);
  EXPECT_EQ(bp.added, (std::vector<int64_t>{0, 1000000000000, 2000000000000, 3000000000000}));

  // 1.5 ms lies inside an interval, so the value is kept; 2 ms below is an interval end and draws
  // the next number from the context's generator.
  t->time = 1.5e-3;
  t->RefreshIntervalRandoms();
  EXPECT_EQ(h->last->value.re, -1);
  RandomContext expected = t->random;
  t->time = 2e-3;
  t->RefreshIntervalRandoms();
  EXPECT_EQ(h->last->value.re, NextRandom(expected));

  t->FreeIntervalRandoms();
  EXPECT_TRUE(t->intervalRandoms.empty());
  // The marker is put back to show that a freed list redraws nothing, even though the time still
  // stands at an interval end.
  h->last->value = {-1, 0};
  t->RefreshIntervalRandoms();
  EXPECT_EQ(h->last->value.re, -1);
  // The recorder is a local of this test, so the context may not keep its address beyond this
  // point.
  t->expression.breakpoints = nullptr;
}

TEST_F(RunServicesTest, IntervalRandomsAddTheirBreakpointsToTheContextList) {
  t->stopTime = 2.5e-3;
  // Breakpoint times are counted in this step: 1 ms / 2.5e-12 s gives 400000000, and the stop time
  // of 2.5 ms gives 1000000000.
  t->digitalTimeStep = 2.5e-12;
  SetCurrentAnalysisType(kAnalysisTransient);
  Rpn e;
  e.c(1e-3).push(kOpRndi).value(-1);
  AddDevice(t, kFamCapacitor, Keep(std::move(e), t, kFeatureRandomInterval));
  // Setting up the breakpoints also collects the interval randoms, so no separate call is made for
  // them here.
  ASSERT_EQ(t->SetupBreakpoints(), 0);
  SetCurrentAnalysisType(kAnalysisKindNone);
  EXPECT_EQ(t->intervalRandoms.size(), 1u);
  // Interval ends at 0, 1, 2 and 3 ms beside TSTART, the case's start and
  // the end (requests at the start time never merge).
  EXPECT_EQ(t->breakpoints.Times(),
            (std::vector<std::uint32_t>{0, 0, 0, 400000000u, 800000000u, 1000000000u, 1200000000u}));
  t->FreeIntervalRandoms();
}

TEST_F(RunServicesTest, ATinyIntervalOverALongRunIsBoundedAndWarned) {
  RecordingReportHost host;
  ScopedServicesReset reset;
  Services::SetReportHost(&host);
  t->stopTime = 1;
  SetCurrentAnalysisType(kAnalysisTransient);
  Rpn e;
  // One second split into intervals of 1e-15 s would ask for 1e15 breakpoints. The collection has
  // to give up early, warn once and still list the expression.
  e.c(1e-15).push(kOpRndi);
  AddDevice(t, kFamResistor, Keep(std::move(e), t, kFeatureRandomInterval));
  t->CollectIntervalRandoms();  // breakpoints dropped: no breakpoint service
  SetCurrentAnalysisType(kAnalysisKindNone);
  EXPECT_EQ(t->intervalRandoms.size(), 1u);
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_NE(host.errorWindow[0].text.find("RNDI"), std::string::npos);
}

// ---- ADD processing

class AddTest : public RunServicesTest {
 protected:
  void SetUp() override {
    RunServicesTest::SetUp();
    Services::SetStatus(&status);
    // A single branch at 27 degrees; the point ranges given to the curves below therefore have one
    // entry each.
    plot.branches = {{27, 0}};
    // Two source curves over stored X 0 .. 1 (points 0 to 10).
    for (int p = 0; p <= 10; ++p) {
      const double x = p * 0.1;
      plot.SetPointValue(t, 0, p, &x);
    }
    for (int i = 0; i < 2; ++i) {
      PlotWaveform& c = AddCurve(nullptr, nullptr);
      c.firstPoint = {0};
      c.lastPoint = {10};
      // Nothing is stored in the source curves' Y columns, since the fake supplies their values by
      // formula; what ADD needs from storage is the X range.
      c.yColumn = 1 + i;
    }
  }
  // A curve ADD(curve 0 from x1, curve 1 from x2, step); Y in column 3 + n.
  PlotWaveform& AddCurveOf(double x1, double x2, double step, int x = -1) {
    Rpn e;
    // The operand for the second source is 2 and leads to curve 1, as the factor of 2 in the
    // expected Y values shows.
    e.c(0).c(x1).c(2).c(x2).c(step).stateful(kOpAddCurves);
    e.h->featureFlags = kFeatureAddCurves;
    // The case indexes 5 here and 6 for X are arbitrary marks, there to show that processing puts
    // back the values it found.
    e.h->caseIndex = 5;
    std::unique_ptr<CRPNHeader> xh = x >= 0 ? Owned(x, 0) : nullptr;
    if (xh) xh->caseIndex = 6;
    // Numbers the ADD curves from 0, after the two sources. With six columns and Y in 3 + n, a
    // test can add three of them at most.
    const int n = static_cast<int>(plot.recordTotal) - 2;
    PlotWaveform& c = AddCurve(std::move(xh), std::move(e.h));
    c.expressionText[1] = "ADD" + std::to_string(n);
    c.xColumn = 0;
    c.yColumn = 3 + n;
    // The branch's range starts past the eleven source points and has room for 21 results, so a
    // shortened range is easy to see from the last point.
    c.firstPoint = {20};
    c.lastPoint = {40};
    c.plotNumber = n;
    return c;
  }
  double Y(const PlotWaveform& c, int p) { return *plot.GetPointValue(t, c.yColumn, p); }

  ScopedServicesReset reset;
  RecordingStatus status;
};

TEST_F(AddTest, PointsRunUntilTheShorterSourceEnds) {
  AddCurveOf(0, 0.5, 0.25);
  ASSERT_EQ(plot.ProcessAdd(), 0);
  const PlotWaveform& c = plot.plotRecords[2];
  // x2 runs 0.5, 0.75 and stops before 1: two points, the second the last.
  ASSERT_EQ(c.lastPoint[0], 21);
  EXPECT_EQ(c.currentPoint, 21);
  EXPECT_DOUBLE_EQ(Y(c, 20), 1 * 0.0 + 2 * 0.5);
  EXPECT_DOUBLE_EQ(Y(c, 21), 1 * 0.25 + 2 * 0.75);
  // The shared X column of the branch is left alone.
  EXPECT_DOUBLE_EQ(*plot.GetPointValue(t, 0, 20), 0);
  EXPECT_EQ(c.contexts[0].y->caseIndex, 5);
  EXPECT_EQ(static_cast<AddState*>(FindAddNode(*c.contexts[0].y)->state)->active, 0);
  // The largest Y is that of the second point: 0.25 + 2 * 0.75 = 1.75. Unused room up to point 40
  // must not count towards the extents.
  EXPECT_DOUBLE_EQ(c.extents.maxY, 1.75);
  ASSERT_EQ(status.prompts.size(), 1u);
  EXPECT_EQ(status.prompts[0], "Processing ADD0\n");
  EXPECT_EQ(status.clears, 1);
  EXPECT_EQ(t->options.TEMP, 27);
}

TEST_F(AddTest, StepZeroClearsTheBranchAndRestoresTheCaseIndexes) {
  AddCurveOf(0, 0, 0, 1);
  ASSERT_EQ(plot.ProcessAdd(), 0);
  const PlotWaveform& c = plot.plotRecords[2];
  // An empty branch is written as a last point one below the first: 20 - 1 = 19. The extents then
  // keep their starting value of -1e200.
  EXPECT_EQ(c.lastPoint[0], 19);
  EXPECT_EQ(c.currentPoint, 19);
  EXPECT_EQ(c.contexts[0].x->caseIndex, 6);
  EXPECT_EQ(c.contexts[0].y->caseIndex, 5);
  EXPECT_EQ(c.extents.maxY, -1e200);
}

TEST_F(AddTest, ATinyStepIsWidenedToAMillionthOfTheRange) {
  // Step 1e-9 over a first range of 1 becomes 1e-6; the second range
  // (1e-5 long) then holds 10 such steps.
  AddCurveOf(0, 1 - 1e-5, 1e-9);
  ASSERT_EQ(plot.ProcessAdd(), 0);
  const PlotWaveform& c = plot.plotRecords[2];
  // The count may be off by one, since rounding decides whether the step that lands on the end of
  // the range is still taken.
  EXPECT_NEAR(c.lastPoint[0] - 20 + 1, 10, 1);
  // Each step moves both sources by 1e-6, and their slopes are 1 and 2, so Y rises by 3e-6 per
  // point.
  EXPECT_NEAR(Y(c, 21) - Y(c, 20), 3e-6, 1e-12);
}

TEST_F(AddTest, AFailedCurveIsReportedEvenWhenALaterOneSucceeds) {
  t->expression.plotData = nullptr;  // measurements fail; ADD then reads 0
  AddCurveOf(0, 0, 0.5, 50);         // X reads a measurement: fails
  AddCurveOf(0, 0, 0.5);             // succeeds
  // The code returned is that of the failed curve, although the curve after it succeeds; the loop
  // goes on after a failure and does not let a success erase the code.
  EXPECT_EQ(plot.ProcessAdd(), 15060);
  EXPECT_NE(t->ErrorText.find("Measurement 50"), std::string::npos);
  EXPECT_EQ(plot.plotRecords[3].lastPoint[0], 21);  // the later curve is still done
  EXPECT_EQ(status.prompts.size(), 2u);
}

TEST_F(AddTest, CurvesOfOnePlotAreRedrawnOnceUnlessQuiet) {
  struct QuietHost : IRunHost {
    bool QuietBatch() override { return quiet; }
    bool quiet = false;
  } host;
  // The host is a local object installed for the whole program, so it is removed again before it
  // goes out of scope.
  SetRunHost(&host);
  AddCurveOf(0, 0, 0.5);
  AddCurveOf(0, 0, 0.5);
  plot.plotRecords[3].plotNumber = plot.plotRecords[2].plotNumber;  // same plot as curve 2
  AddCurveOf(0, 0, 0.5);
  EXPECT_EQ(plot.ProcessAdd(), 0);
  // Curves 2 and 3 share a plot, and the redraw is asked for through the first of them; curve 4
  // has a plot of its own.
  EXPECT_EQ(plot.drawn, (std::vector<int>{2, 4}));
  host.quiet = true;
  plot.drawn.clear();
  EXPECT_EQ(plot.ProcessAdd(), 0);
  EXPECT_TRUE(plot.drawn.empty());
  SetRunHost(nullptr);
}

// ---- curves that need the complete run

class FinalPassTest : public RunServicesTest {
 protected:
  void SetUp() override {
    RunServicesTest::SetUp();
    // Two branches of five stored points each: X 0 .. 0.9.
    plot.branches = {{27, 1}, {50, 2}};
    for (int p = 0; p < 10; ++p) {
      const double x = p * 0.1;
      plot.SetPointValue(t, 0, p, &x);
    }
  }
  // A curve whose Y reads measurement `index`; its stored Y starts at -1.
  PlotWaveform& CurveOf(int index, std::uint64_t flags, int column) {
    PlotWaveform& c = AddCurve(nullptr, Owned(index, flags));
    c.xColumn = 0;
    c.yColumn = column;
    // Branch 0 owns points 0 to 4 and branch 1 points 5 to 9, so the ranges have one entry per
    // branch.
    c.firstPoint = {0, 5};
    c.lastPoint = {4, 9};
    c.currentPoint = 9;
    c.expressionText[1] = "M" + std::to_string(index);
    for (int p = 0; p < 10; ++p) {
      // A stored -1 equals no measurement value, so a point that still reads -1 was not computed
      // again.
      const double y = -1;
      plot.SetPointValue(t, column, p, &y);
    }
    return c;
  }
  double Y(int curve, int p) { return *plot.GetPointValue(t, plot.plotRecords[curve].yColumn, p); }
};

TEST_F(FinalPassTest, FinalCurvesAreComputedAgainAtEveryStoredPointOfEveryBranch) {
  // The mask leaves a single bit of the end-of-run flags, so one such function is enough to make a
  // curve final.
  CurveOf(7, kEndOfRunFunctions & 0x80000000, 2);  // an end-of-run function
  CurveOf(3, 0, 3);                                // an ordinary curve
  t->currentBranch = 1;
  // 80 differs from both branches' temperatures, 27 and 50, so the check at the end proves that
  // the run's own value was put back.
  t->options.TEMP = 80;
  // The result 1 says that there were final curves to compute; whether they succeeded is told by
  // finalFunctionsCode.
  EXPECT_EQ(plot.CalcFinalFunctions(), 1);
  EXPECT_EQ(plot.finalFunctionsCode, 0);
  EXPECT_EQ(data.Read(), (std::vector<int>{7}));
  // Five stored points in each of two branches give ten evaluations, one per point.
  EXPECT_EQ(data.reads[7], 10);
  for (int p = 0; p < 10; ++p) {
    EXPECT_DOUBLE_EQ(Y(0, p), 7) << p;
    EXPECT_DOUBLE_EQ(Y(1, p), -1) << p;  // left alone
    EXPECT_DOUBLE_EQ(*plot.GetPointValue(t, 0, p), p * 0.1);
  }
  // The final curve is compiled again for each branch, then for the
  // context as the run left it.
  EXPECT_EQ(plot.recompiled, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 0}}));
  const PlotWaveform& c = plot.plotRecords[0];
  EXPECT_EQ(c.lastPoint, (std::vector<std::int32_t>{4, 9}));
  EXPECT_DOUBLE_EQ(c.extents.maxY, 7);
  EXPECT_EQ(c.contexts[0].y->caseIndex, 0);
  // The context is back at its own branch and temperature.
  EXPECT_EQ(t->currentBranch, 1);
  EXPECT_EQ(t->options.TEMP, 80);
}

// A stepped .define is compiled into a branch's final curves with the
// branch's own value, and the definition is as the run left it afterwards.
TEST_F(FinalPassTest, EachBranchIsCompiledWithItsOwnSteppedValue) {
  CDefineTable table;
  table.context = t;
  t->definitions = &table;
  // The run leaves K at 5, a value neither branch uses, so the last compile shows whether the
  // definition was restored.
  ASSERT_EQ(table.DefineFormatted("K", "%s", "5"), 0);
  plot.stepping = std::make_shared<PlotStepping>();
  CStepping k;
  k.flags = kStepSymbolic | kStepOn | kStepList;
  // The stepping names the definition in lower case and the table in upper case; the expected
  // compiles hold only if the two are matched regardless of case.
  k.name = "k";
  k.fromText = "1,2";
  plot.stepping->records.push_back(k);
  plot.branches[0].steppedValues[0] = 1;
  plot.branches[1].steppedValues[0] = 2;
  // The second branch has an end time of its own, and the context's stop time of 1 ms must be back
  // once the pass is over.
  plot.branches[1].runRange[1] = 4e-3;
  t->stopTime = 1e-3;
  CurveOf(7, kEndOfRunFunctions & 0x80000000, 2);
  EXPECT_EQ(plot.CalcFinalFunctions(), 1);
  EXPECT_EQ(plot.definitionSeen, (std::vector<std::string>{"1", "2", "5"}));
  EXPECT_EQ(t->stopTime, 1e-3);
  EXPECT_FALSE(plot.branchStepValues);
  // The table is a local of this test, so the context lets go of it here.
  t->definitions = nullptr;
}

// A stability run evaluates in three passes: the loop-gain curves in pass 0,
// the Bode and Nyquist curves in pass 1, every other final curve in pass 2;
// a loop-gain curve that is no Bode or Nyquist curve is computed twice. A
// curve made from a final expression needs no end-of-run function.
TEST_F(FinalPassTest, StabilityPassesTakeTheCurvesByTheirMarks) {
  plot.analysisKind = kAnalysisStability;
  CurveOf(7, kEndOfRunFunctions, 2).loopGainAxis[1] = 1;  // passes 0 and 2
  CurveOf(8, kEndOfRunFunctions, 3).bodeGain = 1;         // pass 1
  PlotWaveform& nyquist = CurveOf(9, kEndOfRunFunctions, 4);
  // The marks are set before the next curve is added, because adding one may move the records and
  // end this reference.
  nyquist.loopGainAxis[0] = nyquist.nyquist = 1;  // passes 0 and 1
  CurveOf(6, 0, 5).finalExpression[1] = 1;        // pass 2
  EXPECT_EQ(plot.CalcFinalFunctions(), 1);
  EXPECT_EQ(plot.finalFunctionsCode, 0);
  // One pass reads a measurement ten times, once per stored point, so 20 means the curve was taken
  // in two passes and 10 in one.
  EXPECT_EQ(data.reads[7], 20);
  EXPECT_EQ(data.reads[8], 10);
  EXPECT_EQ(data.reads[9], 20);
  EXPECT_EQ(data.reads[6], 10);
  EXPECT_DOUBLE_EQ(Y(3, 9), 6);
  // The mark that a curve is being evaluated must be cleared on every curve, whichever passes took
  // it.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plot.plotRecords[i].contexts[0].finalEvaluating, 0) << i;
}

TEST_F(FinalPassTest, WithoutFinalCurvesNothingIsEvaluated) {
  CurveOf(3, 0, 2);
  EXPECT_EQ(plot.CalcFinalFunctions(), 0);
  EXPECT_TRUE(data.Read().empty());
  EXPECT_DOUBLE_EQ(Y(0, 0), -1);
}

TEST_F(FinalPassTest, AFailureStopsThePassAndKeepsItsText) {
  t->expression.plotData = nullptr;  // the measurement cannot be read
  CurveOf(50, kEndOfRunFunctions, 2);
  // A failure still returns 1, because final curves were present; the error itself is left in
  // finalFunctionsCode and its text in the context.
  EXPECT_EQ(plot.CalcFinalFunctions(), 1);
  EXPECT_EQ(plot.finalFunctionsCode, 15060);
  EXPECT_NE(t->ErrorText.find("Measurement 50"), std::string::npos);
}

// ---- difference report

class DifferenceTest : public RunServicesTest {
 protected:
  void SetUp() override {
    RunServicesTest::SetUp();
    // The report starts each line with this name.
    doc->pathName = "amp.cir";
  }
  // Stores points (x, y) from index `from` in columns 4 and 5.
  void Store(int from, const std::vector<std::pair<double, double>>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      plot.SetPointValue(t, 4, from + static_cast<int>(i), &points[i].first);
      plot.SetPointValue(t, 5, from + static_cast<int>(i), &points[i].second);
    }
  }
  // Builds a digital check, where the tolerance is the shortest pulse in seconds that counts, or
  // an analog one. X is always column 4 and Y column 5, the two that Store fills.
  PlotWaveform& Check(bool digital, double tolerance) {
    Rpn e;
    if (digital)
      e.d(1).d(3).c(tolerance).op(kOpDifd);
    else
      e.c(1).c(2).c(tolerance).op(kOpDifa);
    e.h->featureFlags = kFeatureDifference;
    PlotWaveform& c = AddCurve(nullptr, std::move(e.h));
    c.digital = digital ? 1 : 0;
    c.xColumn = 4;
    c.yColumn = 5;
    c.expressionText[0] = "T";
    c.expressionText[1] = digital ? "DIFD(A,B,2n)" : "DIFA(V1,V2,1m)";
    return c;
  }
  std::string out;
  CTextFile file;
};

// Digital states are stored in the Y column with an offset, so state 0 is 504 and state 3 is 507.
double State(int s) { return 504 + s; }

TEST_F(DifferenceTest, ShortDigitalGlitchesAreDroppedBeforeTheReport) {
  PlotWaveform& c = Check(true, 2e-9);
  // Case 0: a "1" pulse 1 ns long (a glitch) and one 5 ns long.
  Store(0, {{0, State(0)}, {10e-9, State(3)}, {11e-9, State(0)}, {20e-9, State(3)}, {25e-9, State(0)}});
  c.firstPoint = {0};
  c.lastPoint = {4};
  file.OpenStringSink(&out);
  plot.numericOutput = &file;
  plot.ReportWarningConditions();
  // Dropping the 1 ns pulse merges two points into one: five points become four, so the last index
  // falls from 4 to 3. The pulse from 20 to 25 ns exceeds 2 ns and is the one error reported.
  EXPECT_EQ(plot.pointsRemoved, 1);
  EXPECT_EQ(c.firstPoint[0], 0);
  EXPECT_EQ(c.lastPoint[0], 3);
  EXPECT_EQ(out, "amp.cir At T = 2e-08, DIFD(A,B,2n) generated an error.\r\n");  // text file: CR LF
  EXPECT_EQ(plot.errorsReported, 1);
}

TEST_F(DifferenceTest, AtMostTwentyLinesArePrinted) {
  PlotWaveform& c = Check(false, 1e-3);
  std::vector<std::pair<double, double>> points;
  // Points 0 to 24 signal an error and 25 to 29 do not. After the two skipped points 23 errors
  // remain, and the limit cuts them to 20, for T = 2 to 21.
  for (int i = 0; i < 30; ++i) points.push_back({i * 1.0, i < 25 ? 1.0 : 0.0});
  Store(0, points);
  c.firstPoint = {0};
  c.lastPoint = {29};
  c.skipCount = 2;  // the first two points are not reported
  file.OpenStringSink(&out);
  plot.numericOutput = &file;
  plot.ReportWarningConditions();
  std::vector<std::string> lines;
  // Splits at complete line ends, so a line without its CR LF would not be counted.
  for (std::size_t a = 0, b; (b = out.find("\r\n", a)) != std::string::npos; a = b + 2)
    lines.push_back(out.substr(a, b - a));
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "amp.cir At T = 2, DIFA(V1,V2,1m) generated an error.");
  EXPECT_EQ(lines[19], "amp.cir At T = 21, DIFA(V1,V2,1m) generated an error.");
}

TEST_F(DifferenceTest, WithTheOutputClosedChecksAreStillCompacted) {
  PlotWaveform& c = Check(true, 2e-9);
  // Two cases; the second starts after the first's compacted range.
  Store(
      0,
      {{0, State(0)}, {1e-9, State(3)}, {5e-9, State(3)}, {0, State(0)}, {1e-9, State(3)}, {9e-9, State(0)}});
  c.firstPoint = {0, 3};
  c.lastPoint = {2, 5};
  // No output has been set on the plot, so nothing is printed and no error is counted, yet the
  // stored points and ranges are still rewritten.
  plot.ReportWarningConditions();
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(c.firstPoint, (std::vector<int>{0, 3}));
  EXPECT_EQ(c.lastPoint, (std::vector<int>{2, 4}));  // the glitch at the start of case 1 dropped
  // The case's last point has moved down from slot 5 to slot 4.
  EXPECT_EQ(*plot.GetPointValue(t, 4, 4), 9e-9);
  EXPECT_EQ(plot.errorsReported, 0);
}

// ---- run counters and usage figures

TEST_F(RunServicesTest, RunCountersAreTotalledOverTheContexts) {
  CThread* t1 = CCTDoc::GetThread(doc, 1);
  for (int k = 0; k < 7; ++k) {
    t->timings[k] = k + 1;
    t1->timings[k] = 10 * (k + 1);
  }
  // The totals start from a wrong value to show that they are replaced and not added to: entry 0
  // must become 1 + 10 = 11.
  plot.runTotals[0] = 99;
  plot.SumRunCounters();
  for (int k = 0; k < 7; ++k) EXPECT_EQ(plot.runTotals[k], 11 * (k + 1));
  // A plot that belongs to no document has no contexts to add up, so its old totals must turn into
  // zeros.
  CG2DDoc empty;
  empty.runTotals[3] = 5;
  empty.SumRunCounters();
  for (int k = 0; k < 7; ++k) EXPECT_EQ(empty.runTotals[k], 0);
}

TEST_F(RunServicesTest, RunSizesAreAveragedAndFrozenInBatchAndDemoRuns) {
  // The figures are shared by the whole program, so the test starts from zero and resets them
  // again at the end.
  ResetRunSizeFigures();
  NoteRunSizes(3);  // no current circuit document
  EXPECT_EQ(GetRunSizeFigures().runs, 0);
  SetCurrentCircuitDocument(doc);
  t->nodeCount = 10;
  t->digitalNodeCount = 4;
  NoteRunSizes(2);
  RunSizeFigures f = GetRunSizeFigures();
  EXPECT_EQ(f.runs, 1);
  EXPECT_EQ(f.avgAnalogNode, 10);
  EXPECT_EQ(f.avgDigitalNode, 4);
  t->nodeCount = 20;
  t->digitalNodeCount = 0;
  NoteRunSizes(5);

  struct Batch : IRunHost {
    bool BatchRun() override { return true; }
  } batch;
  SetRunHost(&batch);
  NoteRunSizes(100);
  SetRunHost(nullptr);
  {
    // The block ends the demo host and the reset before the rest of the test, so the demo setting
    // does not reach further than this one call.
    RecordingReportHost host;
    host.demo = true;
    ScopedServicesReset reset;
    Services::SetReportHost(&host);
    NoteRunSizes(100);
  }
  // The fixture deletes the document in TearDown, so it must not stay the current one.
  SetCurrentCircuitDocument(nullptr);
  // The two runs that count have 10 and 20 analog nodes, 4 and 0 digital nodes, and 2 and 5
  // components, which gives averages of 15, 2 and 3.5. Either call with 100 would have raised the
  // component maximum.
  EXPECT_EQ(RunSizeKeysText(GetRunSizeFigures()),
            "Runs=2\nMaxAnalogNode=20\nAvgAnalogNode=15\nMaxDigitalNode=4\nAvgDigitalNode=2\n"
            "CompRuns=2\nMaxComponentLevel0=5\nAvgComponentLevel0=3.5\n");
  ResetRunSizeFigures();
}

// ---- delays and device history

TEST_F(RunServicesTest, DelaysAreCompletedAndRoundedToTicks) {
  // A minimum is half the typical delay and a maximum one and a half times it. The scales also
  // work backwards: a maximum of 15 ns alone gives 15 / 1.5 = 10 ns typical and from that 5 ns
  // minimum.
  t->options.DIGMNTYSCALE = 0.5;
  t->options.DIGTYMXSCALE = 1.5;
  t->digitalTimeStep = 1e-9;
  struct Case {
    double min, typ, max;
    int ticks[3];
    bool plain;
  };
  // A delay of -1 is missing. Rounding goes to the nearest tick with halves up, so 2.5 ns gives 3
  // and the derived maximum of 3.75 ns gives 4. The plain form treats a missing minimum as 0, so a
  // lone maximum of 8 ns gets the typical value 4.
  const Case cases[] = {
      {-1, 10e-9, -1, {5, 10, 15}, false},                                         // typical only
      {-1, -1, -1, {0, 0, 0}, false},                                              // all missing
      {-1, -1, 15e-9, {5, 10, 15}, false},                                         // maximum only
      {4e-9, -1, 12e-9, {4, 8, 12}, false},                                        // mean of the two
      {4e-9, -1, -1, {4, 8, 12}, false},                                           // minimum only
      {2.4e-9, 2.5e-9, -1, {2, 3, 4}, false}, {-1, 10e-9, -1, {0, 10, 10}, true},  // plain: no scales
      {3e-9, -1, -1, {3, 3, 3}, true},                                             // maximum from the minimum
      {-1, -1, 8e-9, {0, 4, 8}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " " << c.typ << " " << c.max << " plain " << c.plain);
    // The outputs start at -9, so one that was not written would be noticed.
    int ticks[3] = {-9, -9, -9};
    if (c.plain)
      DelayTicks3Plain(*t, ticks[0], ticks[1], ticks[2], c.min, c.typ, c.max);
    else
      DelayTicks3(*t, ticks[0], ticks[1], ticks[2], c.min, c.typ, c.max);
    EXPECT_EQ(std::vector<int>(ticks, ticks + 3), std::vector<int>(c.ticks, c.ticks + 3));
  }
  // Without a digital time step there are no ticks to count.
  t->digitalTimeStep = 0;
  int a = -9, b = -9, m = -9;
  DelayTicks3(*t, a, b, m, 1e-9, 2e-9, 3e-9);
  EXPECT_EQ(a + b + m, 0);
}

TEST_F(RunServicesTest, ExportedCodeHasItsTimeConstantsConverted) {
  t->options.DIGMNTYSCALE = 0.5;
  t->options.DIGTYMXSCALE = 1.5;
  t->digitalTimeStep = 1e-9;
  auto entry = [](int op, double seconds) {
    CompactNode n;
    n.opcode = op;
    n.real = seconds;
    return n;
  };
  // A triple consists of its own entry, which carries the minimum, and the two entries after it:
  // -1, 10 and -1 ns become 5, 10 and 15. An entry with opcode 7 outside a complete triple is
  // ordinary code and keeps its integer of 0.
  std::vector<CompactNode> code = {entry(kExportTimeConstant, 2.5e-9),
                                   entry(kExportDelayTriple, -1),
                                   entry(7, 10e-9),
                                   entry(7, -1),
                                   entry(kExportTimeConstant, -3e-9),
                                   entry(7, 4e-9),
                                   entry(kExportDelayTriple, 1e-9),
                                   entry(7, 2e-9)};
  ConvertExportedDelays(*t, code);
  std::vector<int> ticks;
  for (const CompactNode& n : code) ticks.push_back(n.integer);
  // The last triple is cut short by the end of the code and left alone.
  EXPECT_EQ(ticks, (std::vector<int>{3, 5, 10, 15, -2, 0, 0, 0}));
}

// The hooks below are lambdas without captures, so they have no other place to record what they
// were called for.
std::vector<int> g_cleared;

TEST_F(RunServicesTest, HistoryIsClearedForTheFamiliesThatKeepIt) {
  AnalogSolveHooks& hooks = SolveHooks();
  for (int f = 0; f < kFamilyCount; ++f) {
    hooks.familyHistoryClear[f] = [](CThread&, CDeviceHeader& h) {
      g_cleared.push_back(static_cast<CFamilyHeader&>(h).familyIndex);
    };
    // Every family gets one device, so whether a family is visited depends on the family and not
    // on its being empty.
    auto* d = new CDevice;
    d->header = &t->families[f];
    t->families[f].AddDevice(d);
  }
  g_cleared.clear();
  ClearDeviceHistory(*t);
  std::vector<std::string> names;
  for (int f : g_cleared) names.push_back(GetFamilyInfo(f).displayName);
  // The order counts as well as the names: families must be cleared in the order listed here.
  EXPECT_EQ(names, (std::vector<std::string>{"Capacitor",
                                             "Diode",
                                             "Juncap 4",
                                             "Juncap 200",
                                             "Bipolar",
                                             "Mextram",
                                             "Modella",
                                             "Mosfet",
                                             "MOS 11",
                                             "MOS 20",
                                             "MOS 31",
                                             "MOS 40",
                                             "Mosfet PSP",
                                             "Mosfet PSP NQS",
                                             "BSIM 1",
                                             "BSIM 2",
                                             "BSIM 3",
                                             "BSIM 4",
                                             "EKV",
                                             "GaAsFET",
                                             "Jfet",
                                             "Dependent Source",
                                             "Laplace Source",
                                             "Function Source",
                                             "Table Source",
                                             "Table3 Source",
                                             "NPort",
                                             "Spice Poly"}));
  // A family without devices is not visited.
  t->families[kFamDiode].DeleteAllDevices();
  g_cleared.clear();
  ClearDeviceHistory(*t);
  // 28 families were cleared before; with the diodes gone, 27 remain.
  EXPECT_EQ(g_cleared.size(), 27u);
  // The hook table outlives the test, so the recording functions are taken out again for the tests
  // that follow.
  for (auto& h : hooks.familyHistoryClear) h = nullptr;
}

}  // namespace
}  // namespace orvx
