#include <algorithm>
#include <cmath>
#include <new>

#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/tline/tline.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/gen/lines.h"

namespace orvx {
namespace {

// A wave that is not zero is kept at least 1e-50 in magnitude, so slopes
// and bends stay finite.
double Floored(double w) {
  if (w != 0 && std::fabs(w) < 1e-50) return w < 0 ? -1e-50 : 1e-50;
  return w;
}

// Whether the wave of one port bends at the present point: it moved by
// more than VNTOL and both its relative slope change and its bend exceed
// the bound. Updates the port's last wave and slope.
bool Bends(const TransientContext& t, double wave, double h, double bound, double* lastWave,
           double* lastSlope) {
  bool bend = false;
  if (h > 0) {
    const double slope = (wave - *lastWave) / h;
    const double change = slope - *lastSlope;
    double b = std::max(0.001, std::fabs(change / h));
    if (change < 0) b = -b;
    const double m = std::max(std::min(std::fabs(slope), std::fabs(*lastSlope)), 1e-20);
    bend = std::fabs(wave - *lastWave) > t.options.VNTOL && std::fabs(change) / m > bound &&
           std::fabs(b) > bound;
    *lastSlope = slope;
  } else {
    *lastSlope = 0;
  }
  *lastWave = wave;
  return bend;
}

}  // namespace

int RecordLineHistoryPoint(TransientContext& t, CIdealLineRecord& line, double x) {
  const double start = t.caseStartTime;
  if (x != start) {
    if (x < start) return 0;
    if (!line.history.empty() && !(x > line.history.back().time)) return 0;
  }
  double w1, w2;
  LineWaves(t.loadContext, line, &w1, &w2);
  w1 = Floored(w1);
  w2 = Floored(w2);
  try {
    line.history.push_back({x, w1, w2});
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  // The bound of a relative bend: RELTOL * 100000 per stop time. A run
  // without a stop time (or a start point) has no step to bend over.
  const double h = x == start ? 0 : t.loadContext.dt;
  const double bound = t.stopTime > 0 ? t.options.RELTOL * 100000 / t.stopTime : HUGE_VAL;
  const bool bend1 = Bends(t, w1, h, bound, &line.lastWave1, &line.lastSlope1);
  const bool bend2 = Bends(t, w2, h, bound, &line.lastWave2, &line.lastSlope2);
  if (bend1 || bend2) {
    // The bend at the previous point reaches the other port TD later.
    std::uint32_t units = 0;
    if (t.TimeToUnits(t.time - h + line.td, &units))
      if (const int code = t.AddBreakpoint(units, 0, 0, kBreakAnalog, 0, 0, 0)) return code;
  }
  return 0;
}

void InterpolateWaves(const WavePoint& a, const WavePoint& b, double time, double* wave1, double* wave2) {
  double interval = b.time - a.time;
  if (interval == 0) {
    *wave1 = (a.wave1 + b.wave1) / 2;
    *wave2 = (a.wave2 + b.wave2) / 2;
    return;
  }
  if (std::fabs(interval) < 1e-50) interval = interval < 0 ? -1e-50 : 1e-50;
  const double share = (time - a.time) / interval;
  *wave1 = a.wave1 + (b.wave1 - a.wave1) * share;
  *wave2 = a.wave2 + (b.wave2 - a.wave2) * share;
}

int TransmissionLineStartTransient(CDeviceHeader& header, double* maxStep) {
  TransientContext& t = *header.load->transient;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CIdealLineRecord*>(d);
    *maxStep = std::min(*maxStep, l->td / 2);
    l->history.clear();
    l->lastWave1 = l->lastSlope1 = l->lastWave2 = l->lastSlope2 = 0;
    if (const int code = RecordLineHistoryPoint(t, *l, t.caseStartTime)) return code;
  }
  return 0;
}

int TransmissionLineAcceptTimePoint(CDeviceHeader& header) {
  TransientContext& t = *header.load->transient;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CIdealLineRecord*>(d);
    if (l->history.size() >= 3 && l->history[2].time < t.time) l->history.pop_front();
    if (const int code = RecordLineHistoryPoint(t, *l, t.time + l->td)) return code;
  }
  return 0;
}

void TransmissionLineInterpolateDelayed(CDeviceHeader& header) {
  const double time = header.load->time;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CIdealLineRecord*>(d);
    const auto& h = l->history;
    const auto after =
        std::find_if(h.begin(), h.end(), [time](const WavePoint& p) { return !(p.time < time); });
    if (after == h.begin() || after == h.end()) continue;
    InterpolateWaves(*(after - 1), *after, time, &l->delayed1, &l->delayed2);
  }
}

void TransmissionLineShiftHistory(CDeviceHeader& header) {
  const double stop = header.load->transient->stopTime;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    for (WavePoint& p : static_cast<CIdealLineRecord*>(d)->history) p.time -= stop;
}

int CheckTransmissionLineDelays(LoadContext& context) {
  int result = 0;
  for (CDevice* d = context.families[kFamTransmissionLine].First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CIdealLineRecord*>(d);
    // A delay of 0 would hold the time step at 0: the run could not advance.
    if (l->td > 0) continue;
    ReportMessage(context.owner, 0, "NE", static_cast<DrawingItem*>(l->part), kMsgLineDelayTooSmall);
    result = kErrAlreadyReported;
  }
  return result;
}

}  // namespace orvx
