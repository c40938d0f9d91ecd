// The state passes over every compiled expression of a context, the commit
// of running extremes, and the report of a pass that failed.
#include <optional>
#include <thread>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "engine/context/documents.h"
#include "engine/context/run_message_sinks.h"
#include "engine/context/thread.h"
#include "engine/devices/record_bases.h"
#include "expr/eval/run_services.h"

namespace orvx {
namespace {

// The device expressions the state passes visit, in order: family, place
// in the record, and whether the family's second running-state flag gates
// it (the second expression of a sample and hold).
struct PassOwner {
  int family;
  int place;
  bool secondFlag;
};
constexpr PassOwner kPassOwners[] = {
    {kFamResistor, 0, false},      {kFamCapacitor, 0, false},      {kFamInductor, 0, false},
    {kFamLaplaceSource, 0, false}, {kFamFunctionSource, 0, false}, {kFamSampleAndHold, 0, false},
    {kFamSampleAndHold, 1, true},  {kFamTimer, 0, false},
};

// Calls f(expression) for every present expression at the place of every
// record of the family.
template <typename F>
void ForEachHeldExpression(CDeviceHeader& header, int place, F&& f) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    if (CRPNHeader* h = HeldExpressionOf(d, place)) f(*h);
}

}  // namespace

void CThread::UpdateExpressionStates(ThreadRecord* record, int pass) {
  std::optional<MathGuardScope> guard;
  if (record) guard.emplace(record->thread == std::thread::id() ? GetThreadRecord() : record);
  auto run = [&](CRPNHeader& h, ExprPointCache* cache) {
    const int code = h.UpdateState(pass, cache);
    if (code != 0 && passErrorCode == 0) {
      passErrorCode = code;
      passErrorText = h.errorText;
    }
  };
  try {
    // (A schematic's live values are published by the run's display step
    // and its labels rebuilt when the run ends: nothing to prepare here.)
    CG2DDoc* plot = runPlotDocument;
    if (plot) {
      for (PlotWaveform& curve : plot->Records())
        if (PlotWaveformContext* c = curve.ContextRecord(contextIndex); c && c->x) run(*c->x, &c->cache);
      for (PlotWaveform& curve : plot->Records())
        if (PlotWaveformContext* c = curve.ContextRecord(contextIndex); c && c->y) run(*c->y, &c->cache);
    }

    for (WarningCondition& w : warnings) {
      if (w.skip) continue;
      for (CRPNHeader* h : {w.first, w.second})
        if (h && (h->featureFlags & kFeatureRunningState)) run(*h, nullptr);
    }

    if (expressionDevices) {
      for (const PassOwner& o : kPassOwners) {
        CFamilyHeader& family = families[o.family];
        if (!(o.secondFlag ? family.secondExpressionDevices : family.expressionDevices)) continue;
        ForEachHeldExpression(family, o.place, [&](CRPNHeader& h) {
          if (h.featureFlags & kFeatureRunningState) run(h, nullptr);
        });
      }
    }

    if (pass == kPassBreakpoint)
      for (PendingDigitalEvent* e = pendingDigitalEvents; e; e = e->next)
        if (e->kind == kEventAwaitingBreakpoints) e->kind = 0;
  } catch (std::exception& e) {
    // The passes never stop a run; the failure is kept for the end of it.
    if (passErrorCode == 0) passErrorCode = GetExceptionText(passErrorText, e);
  }
}

void CThread::ReportPassError() {
  if (passErrorCode == 0) return;
  if (passErrorText.empty())
    RunMessage(kRunMsgErrorWindow, "Warning: a running function of an expression failed (code %d).\n",
               passErrorCode);
  else
    RunMessage(kRunMsgErrorWindow, "Warning: a running function of an expression failed: %s\n",
               passErrorText.c_str());
  passErrorCode = 0;
  passErrorText.clear();
}

void CG2DDoc::CommitMinMax(CThread* context) {
  if (!context) return;
  auto commit = [](CRPNHeader* h) {
    if (h && (h->featureFlags & kFeatureMinMax)) ::orvx::CommitMinMax(*h);
  };
  for (PlotWaveform& curve : Records())
    if (PlotWaveformContext* c = curve.ContextRecord(context->contextIndex)) {
      commit(c->x.get());
      commit(c->y.get());
    }
  CFamilyHeader& sources = context->families[kFamFunctionSource];
  if (sources.expressionDevices) ForEachHeldExpression(sources, 0, [&](CRPNHeader& h) { commit(&h); });
  CFamilyHeader& holds = context->families[kFamSampleAndHold];
  if (holds.expressionDevices) ForEachHeldExpression(holds, 0, [&](CRPNHeader& h) { commit(&h); });
  if (holds.secondExpressionDevices) ForEachHeldExpression(holds, 1, [&](CRPNHeader& h) { commit(&h); });
}

}  // namespace orvx
