// Random values of a context's expressions: which families draw them, when
// each kind is drawn, the copy of RNDR values from the first context, and
// the interval randoms (RNDI) with their breakpoints.
#include <new>

#include "engine/context/documents.h"
#include "engine/context/run_message_sinks.h"
#include "engine/context/thread.h"
#include "engine/devices/record_bases.h"
#include "expr/analysis_type.h"
#include "expr/eval/run_services.h"

namespace orvx {
namespace {

// The families whose value expressions may draw random values, in the
// order every random service walks them.
constexpr int kRandomFamilies[] = {kFamFunctionSource, kFamLaplaceSource, kFamResistor, kFamCapacitor,
                                   kFamInductor};

constexpr uint64_t kAnyRandom = kFeatureRandom | kFeatureRandomInterval | kFeatureRandomRun;

// Every expression the interval randoms are collected from: the curves
// (X, then Y), then the random families' value expressions.
template <typename F>
void ForEachRandomExpression(CThread& t, F&& f) {
  if (CG2DDoc* plot = t.runPlotDocument)
    for (PlotWaveform& curve : plot->Records())
      if (PlotWaveformContext* c = curve.ContextRecord(t.contextIndex)) {
        if (c->x) f(*c->x);
        if (c->y) f(*c->y);
      }
  for (int family : kRandomFamilies)
    for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
      if (CRPNHeader* h = HeldExpressionOf(d, 0)) f(*h);
}

}  // namespace

void CThread::SurveyRandomFunctions() {
  anyRandom = 0;
  for (int family : kRandomFamilies) {
    CFamilyHeader& header = families[family];
    header.randomFunctions = 0;
    for (CDevice* d = header.First(); d && !header.randomFunctions; d = CDeviceHeader::Next(d)) {
      CRPNHeader* h = HeldExpressionOf(d, 0);
      if (h && (h->featureFlags & kAnyRandom)) header.randomFunctions = anyRandom = 1;
    }
  }
  RefreshRandoms(kRandomRun);
  RefreshRandoms(kRandomPoint);
}

void CThread::RefreshFamilyRandoms(int family, int place, int kind) {
  if (family < 0 || family >= kFamilyCount) return;
  CFamilyHeader& header = families[family];
  if (!header.randomFunctions) return;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    if (CRPNHeader* h = HeldExpressionOf(d, place)) h->RefreshRandoms(kind);
}

void CThread::RefreshRandoms(int kind) {
  if (kind == kRandomRun && contextIndex > 0) {
    // Every run context of a case uses the first context's RNDR values in
    // its devices; its curves keep their own.
    CThread* first = GetDocThread(ownerDocument);
    if (!first || first == this) return;
    for (int family : kRandomFamilies) {
      CFamilyHeader& mine = families[family];
      CFamilyHeader& theirs = first->families[family];
      if (!mine.randomFunctions || !theirs.randomFunctions || mine.count != theirs.count) continue;
      CDevice* d = mine.First();
      CDevice* s = theirs.First();
      for (; d && s; d = CDeviceHeader::Next(d), s = CDeviceHeader::Next(s)) {
        CRPNHeader* to = HeldExpressionOf(d, 0);
        CRPNHeader* from = HeldExpressionOf(s, 0);
        if (to && from) CopyRunRandoms(*to, *from);
      }
    }
    return;
  }
  if (CG2DDoc* plot = runPlotDocument)
    for (PlotWaveform& curve : plot->Records())
      if (PlotWaveformContext* c = curve.ContextRecord(contextIndex)) {
        if (c->x) c->x->RefreshRandoms(kind);
        if (c->y) c->y->RefreshRandoms(kind);
      }
  for (int family : kRandomFamilies) RefreshFamilyRandoms(family, 0, kind);
}

void CThread::CollectIntervalRandoms() {
  int count = 0;
  ForEachRandomExpression(*this, [&](CRPNHeader& h) { count += CountIntervalRandoms(h); });
  FreeIntervalRandoms();
  if (count == 0) return;
  try {
    intervalRandoms.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return;  // without a list the RNDI values are not refreshed
  }
  IntervalRandomRun run;
  run.transient = CurrentAnalysisType() == kAnalysisTransient;
  run.start = expression.runStart;
  run.end = stopTime;
  run.unit = expression.timeQuantum;
  run.breakpoints = expression.breakpoints;
  ForEachRandomExpression(*this, [&](CRPNHeader& h) { h.CollectIntervalRandoms(intervalRandoms, run); });
  if (run.truncated)
    RunMessage(kRunMsgErrorWindow,
               "Warning: an RNDI interval is too short for the run; its breakpoints stop after %lld.\n",
               static_cast<long long>(run.limit));
}

void CThread::RefreshIntervalRandoms() {
  if (!intervalRandoms.empty()) RefreshIntervalRandomNodes(intervalRandoms, time, random);
}

void CThread::FreeIntervalRandoms() { std::vector<RPNNode*>().swap(intervalRandoms); }

}  // namespace orvx
