/*
 * Gives a controlled source a gain read from table rows of frequency, magnitude and phase. At an
 * operating point the load takes the real part of the response near 0 Hz and seeds the convolution
 * channel; otherwise a convolution step supplies the output. That step needs the impulse response,
 * so Table3Load prepares the responses before it loads the devices. The DC gain and the impulse
 * response samples go through the same interpolation and conversion to a complex value.
 */
#include "devices/ftable/table3_source.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "devices/common/family_load.h"
#include "devices/convolution/convolution.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/transient_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kReasonTable3 = 30;
constexpr double kFloor = 1e-20;
constexpr int kMostTurns = 160;  // the unwrapping looks this many turns either way
// The DC gain is read this close to 0 Hz, on the first segment.
constexpr double kDcFrequency = 1e-20;

CTable3SourceRecord& Record(CDevice* d) { return *static_cast<CTable3SourceRecord*>(d); }

// Links, setup and load all take their pins from here, so they agree on nodes and kind. Record
// kinds 43..46 become 0..3; 45, for example, gives kind 2.
ControlledPins Pins(const CTable3SourceRecord& s) {
  return {s.recordKind - kTable3KindFirst, s.branch, s.node1, s.node2, s.outputPlus, s.outputMinus};
}
ControlledPins PinsOf(CDevice* d) { return Pins(Record(d)); }
int PointsOf(CDevice* d) { return Record(d).sampling.points; }

// The buffer holds three numbers per row. The smaller count wins, so a short buffer is never read
// past its end: tableCount 5 with 13 numbers gives 4 rows, and the odd number is ignored.
int Rows(const CTable3SourceRecord& s) {
  return std::min(s.tableCount, static_cast<std::int32_t>(s.buffer.size() / 3));
}

double Cell(const CTable3SourceRecord& s, int row, int column) {
  return s.buffer[static_cast<std::size_t>(3 * row + column)];
}

// b moved by whole turns to lie nearest a, when they are more than half a
// turn apart; +c is tried before -c and only a strictly nearer value wins.
double Unwrapped(double a, double b, double turn) {
  // With a = 170, b = -170 and a turn of 360, the gap of 340 exceeds 180 and b becomes 190, only
  // 20 away from a.
  if (!(std::fabs(b - a) > turn / 2)) return b;
  double best = b, distance = std::fabs(b - a);
  for (int k = 1; k <= kMostTurns; ++k)
    for (double c : {k * turn, -k * turn})
      if (std::fabs(b + c - a) < distance) {
        distance = std::fabs(b + c - a);
        best = b + c;
      }
  return best;
}

// A table with no rows cannot describe a response: reported once per load
// that meets it.
int ReportEmptyTable(TransientContext& t, CTable3SourceRecord& s) {
  return ReportRunError(t.loadContext.errors, nullptr, "#EThe frequency table has no rows.",
                        DevicePartName(&s), s.part);
}

int LoadTable3Device(TransientContext& t, CDevice* device) {
  CTable3SourceRecord& s = Record(device);
  ConvolutionChannel& c = s.channel;
  const ControlledPins pins = Pins(s);
  if (!t.loadContext.matrixReady) {
    // Before the matrix is ready the source is only stamped with gain 0; neither the table nor the
    // channel is touched.
    t.loadContext.StampDependentSource(pins.kind, 0);
    return 0;
  }
  if (Rows(s) < 1) return ReportEmptyTable(t, s);
  const double x = ControlledInputValue(t.loadContext, pins);
  double w = 0, a = 0, u = 0;
  if (t.loadContext.operatingPoint) {
    w = Table3ResponseAt(s, 1, kDcFrequency).re;
    // These two values start the convolution history from the DC state, with the input held at x
    // over one time step.
    c.inputArea0 = x * s.sampling.dt;
    c.output0 = w * x;
  } else {
    u = ConvolutionSourceStep(t, c, s.sampling, pins, x, &w, &a);
  }
  if (SourceAndInputChanged(t.loadContext, pins.kind, u, c.lastOutput, x, c.lastInput))
    t.loadContext.RecordDeviceFailure(&s, kReasonTable3, 0);
  // At the operating point the output is the DC gain times the input.
  StampControlledOutput(t.loadContext, pins, w, a, t.loadContext.operatingPoint ? w * x : u, s.reported);
  return 0;
}

}  // namespace

// For rows at 1, 10 and 100, f = 10 gives row 1, f = 50 gives row 2, and so does f = 1000. Row 0
// is returned only when the table has fewer than two rows.
int FrequencyTableRow(const CTable3SourceRecord& s, double f) {
  const int rows = Rows(s);
  for (int j = 1; j < rows; ++j)
    if (!(Cell(s, j, 0) < f)) return j;
  return std::max(rows - 1, 0);
}

double InterpolateFrequencyTable(const CTable3SourceRecord& s, int j, int column, double f) {
  const int rows = Rows(s);
  if (rows < 1) return 0;
  if (rows == 1) return Cell(s, 0, column);
  j = std::clamp(j, 1, rows - 1);
  const double a = Cell(s, j - 1, column);
  double b = Cell(s, j, column);
  // The floor lets a first row at 0 Hz enter the logarithm. Such a row sits at 1e-20, which is
  // also the DC frequency, so the DC gain comes out as that row's own value.
  const double fa = std::max(Cell(s, j - 1, 0), kFloor), fb = std::max(Cell(s, j, 0), kFloor);
  if (column == 2) {
    if (s.magnitudeUnit != kMagnitudeRealImaginary)
      b = Unwrapped(a, b, s.phaseUnit == kPhaseRad ? 2 * M_PI : 360);
    // Two rows at the same frequency would divide by zero here; the floor on the width prevents
    // it, as the floor on L does for column 1.
    const double slope = (b - a) / std::max(fb - fa, kFloor);
    return b + slope * (f - fb);
  }
  double L = std::log10(fb / fa);
  if (!(L > kFloor)) L = kFloor;
  const double lf = f > 0 ? std::log10(f) : -50;
  // The line is anchored at row j. From 0 at 1 Hz to -20 at 100 Hz, f = 10 gives L = 2 and -20 +
  // (-20 / 2) * (1 - 2) = -10.
  return b + (b - a) / L * (lf - std::log10(fb));
}

// The columns are interpolated as stored and converted afterwards, so a dB table is interpolated
// in dB. A point of 20 dB and 90 degrees becomes magnitude 10 and a response of about {0, 10}.
ComplexValue Table3ResponseAt(const CTable3SourceRecord& s, int j, double f) {
  const double m = InterpolateFrequencyTable(s, j, 1, f);
  const double p = InterpolateFrequencyTable(s, j, 2, f);
  if (s.magnitudeUnit == kMagnitudeRealImaginary) return {m, p};
  const double magnitude = s.magnitudeUnit == kMagnitudeDb ? limited_exp(m * std::log(10.0) / 20) : m;
  const double phase = s.phaseUnit == kPhaseDeg ? p * M_PI / 180 : p;
  return {magnitude * std::cos(phase), magnitude * std::sin(phase)};
}

int Table3DetermineImpulseResponse(TransientContext& t) {
  CDeviceHeader& family = t.families[kFamTable3Source];
  SampleArrays work;
  if (work.AllocateForFamily(family, PointsOf)) return kErrOutOfMemory;
  for (CDevice* d = family.First(); d; d = CDeviceHeader::Next(d)) {
    CTable3SourceRecord& s = Record(d);
    const ConvolutionSampling& sampling = s.sampling;
    const int N = sampling.points, half = N / 2;
    // A device without rows is passed over here without an error; its load reports the empty
    // table.
    if (N < 2 || Rows(s) < 1) continue;
    double f = kFirstSampleFrequency;
    for (int i = 0; i <= half; ++i) {
      const ComplexValue value = Table3ResponseAt(s, FrequencyTableRow(s, f), f);
      // Indices 0 to half are filled, each scaled by half: N = 1024 gives 513 samples multiplied
      // by 512. The work arrays are refilled for the next device, so ImpulseResponse must run
      // inside this loop.
      work.re[static_cast<std::size_t>(i)] = half * value.re;
      work.im[static_cast<std::size_t>(i)] = half * value.im;
      f += sampling.df;
    }
    if (const int code = ImpulseResponse(t, work.re.data(), work.im.data(), sampling, s.channel.h, true))
      return code;
  }
  return 0;
}

void Table3DeclareNodeLinks(CDeviceHeader& header, int pass) {
  DeclareControlledFamily(header, pass, PinsOf);
}

int Table3Setup(CDeviceHeader& header) { return ReserveControlledFamily(header, PinsOf); }

int Table3Load(CDeviceHeader& header) {
  TransientContext& t = *header.load->transient;
  if (header.count < 1) return 0;
  if (const int code = PrepareFamilyResponses(
          t, header, kReadyTable3, Table3DetermineImpulseResponse,
          [](CDevice* d) -> ConvolutionChannel& { return Record(d).channel; }, PointsOf))
    return code;
  return GuardedFamilyLoad(header, "CTable3SourceHeader::LoadDevices", LoadTable3Device);
}

}  // namespace orvx
