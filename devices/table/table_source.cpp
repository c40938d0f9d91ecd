#include "devices/table/table_source.h"

#include <algorithm>
#include <cmath>

#include "devices/common/family_load.h"
#include "devices/convolution/convolution.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kReasonTable = 29;
// Fewer points leave no corner between two inner segments to smooth.
constexpr int kFewestSmoothedPoints = 5;

CTableSourceRecord& Record(CDevice* d) { return *static_cast<CTableSourceRecord*>(d); }

ControlledPins Pins(const CTableSourceRecord& s) {
  return {s.recordKind - kTableKindFirst, s.branch, s.node1, s.node2, s.outputPlus, s.outputMinus};
}
ControlledPins PinsOf(CDevice* d) { return Pins(Record(d)); }

int Points(const CTableSourceRecord& s) {
  return std::min(s.tableCount, static_cast<std::int32_t>(s.buffers[0].size() / 2));
}

double X(const CTableSourceRecord& s, int k) { return s.buffers[0][static_cast<std::size_t>(2 * k)]; }
double Y(const CTableSourceRecord& s, int k) { return s.buffers[0][static_cast<std::size_t>(2 * k + 1)]; }

double Slope(const CTableSourceRecord& s, int i) {
  const double dx = X(s, i) - X(s, i - 1);
  return dx != 0 ? (Y(s, i) - Y(s, i - 1)) / dx : 0;
}

// Smoothing on and its fraction: the device's, or the preferences' when
// its mode says so.
void SmoothingOf(const LoadContext& t, const CTableSourceRecord& s, bool* on, double* fraction) {
  if (s.smoothing.mode == 2) {
    *on = GenerationServices().SmoothingOn();
    *fraction = t.smoothingFraction;
  } else {
    *on = s.smoothing.mode != 0;
    *fraction = s.smoothing.fraction;
  }
}

int LoadTableDevice(LoadContext& t, CDevice* device) {
  CTableSourceRecord& s = Record(device);
  const ControlledPins pins = Pins(s);
  if (Points(s) < 1)
    return ReportRunError(t.errors, nullptr, "#EThe table has no points.", DevicePartName(&s), s.part);
  bool smoothing = false;
  double fraction = 0;
  SmoothingOf(t, s, &smoothing, &fraction);
  const double g = ControlledInputValue(t, pins);
  const TableValue r = TableSourceValue(s, g, smoothing, fraction, t.options.GMIN);
  s.segment = r.segment;
  s.lastInput = g;
  s.slope = r.slope;
  const double a = r.value - r.slope * g;
  if (SourceChanged(t, pins.kind, r.value, s.lastOutput)) t.RecordDeviceFailure(&s, kReasonTable, 0);
  StampControlledOutput(t, pins, r.slope, a, r.value, s.reported);
  return 0;
}

}  // namespace

TableValue TableSourceValue(const CTableSourceRecord& s, double g, bool smoothing, double fraction,
                            double gmin) {
  TableValue r;
  const int n = Points(s);
  if (n < 1) return r;
  if (n == 1) {
    // One point: a constant.
    r.value = Y(s, 0);
    r.slope = gmin;
    return r;
  }
  smoothing = smoothing && n >= kFewestSmoothedPoints;
  double lambda = 1;
  if (smoothing) {
    double spacing = 1e30;
    for (int k = 1; k <= n - 2; ++k) {
      const double d = std::fabs(X(s, k - 1) - X(s, k));
      if (d > 0) spacing = std::min(spacing, d);
    }
    lambda = spacing * fraction;
  }
  const double shift = smoothing ? lambda : 0;
  int i = n - 1;
  for (int k = 1; k <= n - 2; ++k)
    if (g <= X(s, k) - shift) {
      i = k;
      break;
    }
  r.segment = i;
  double m = Slope(s, i);
  if (m == 0) m = gmin;
  r.value = Y(s, i - 1) + m * (g - X(s, i - 1));
  r.slope = m;
  const double corner = X(s, std::max(i - 1, 0));
  if (smoothing && lambda != 0 && i >= 2 && g >= corner - lambda && g <= corner + lambda) {
    const double yc = Y(s, i - 1);
    const double y0 = yc - Slope(s, i - 1) * lambda;
    const double y2 = yc + m * lambda;
    const double c = (g - (corner - lambda)) / (2 * lambda), d = 1 - c;
    r.value = d * d * y0 + 2 * c * d * yc + c * c * y2;
    r.slope = (2 * (1 - 2 * c) * yc - 2 * d * y0 + 2 * c * y2) / (2 * lambda);
  }
  return r;
}

void TableDeclareNodeLinks(CDeviceHeader& header, int pass) { DeclareControlledFamily(header, pass, PinsOf); }

int TableSetup(CDeviceHeader& header) { return ReserveControlledFamily(header, PinsOf); }

int TableLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CTableSourceHeader::LoadDevices", LoadTableDevice);
}

void AcceptTableSources(LoadContext& t) {
  for (CDevice* d = t.families[kFamTableSource].First(); d; d = CDeviceHeader::Next(d)) {
    CTableSourceRecord& s = Record(d);
    s.acceptedSegment = s.segment;
    s.acceptedInput = s.lastInput;
  }
}

int TableSourcesAC(SmallSignalContext& t, int flag) {
  for (CDevice* d = t.families[kFamTableSource].First(); d; d = CDeviceHeader::Next(d))
    if (const int code =
            StampControlledGain(t, Pins(Record(d)), ComplexValue{Record(d).slope, 0}, flag, &Record(d)))
      return code;
  return 0;
}

}  // namespace orvx
