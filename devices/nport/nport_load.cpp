#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "circuit/drawing_item.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/math/network_params.h"
#include "devices/common/family_load.h"
#include "devices/convolution/convolution.h"
#include "devices/nport/nport.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/devices/family_table.h"
#include "engine/devices/transient_context.h"

namespace orvx {
namespace {

constexpr int kReasonNPort = 36;
// The operating point reads the data this close to 0 Hz: below the first
// point, so the first point's values are used.
constexpr double kDcFrequency = 1e-20;

CNPortDevice& Record(CDevice* d) { return *static_cast<CNPortDevice*>(d); }
int PointsOf(CDevice* d) { return Record(d).sampling.points; }

int ReportNoData(TransientContext& t, CNPortDevice& device) {
  return ReportRunError(t.loadContext.errors, nullptr, "#EThe N-port's file holds no data points.",
                        DevicePartName(&device), device.part);
}

int LoadNPortDevice(TransientContext& t, CDevice* record) {
  CNPortDevice& device = Record(record);
  if (!t.loadContext.matrixReady) {
    for (std::size_t e = 0; e < device.elements.size(); ++e) t.loadContext.StampDependentSource(0, 0);
    return 0;
  }
  if (device.points.empty()) return ReportNoData(t, device);
  const int P = device.portCount;
  const ConvolutionSampling& sampling = device.sampling;
  const ConvolutionPosition position = PositionAt(t.time, sampling.dt);
  if (t.loadContext.operatingPoint) {
    for (int e = 0; e < P * P; ++e)
      device.workPoints[0].matrix[static_cast<std::size_t>(e)] = NPortParameterAt(device, 1, e, kDcFrequency);
    if (const int code = NPortToAdmittance(device)) return code;
  }
  double power = 0;
  for (int i = 0; i < P; ++i) {
    // The port's current sums its row's elements.
    device.portCurrents[static_cast<std::size_t>(i)] = ComplexValue{};
    for (int j = 0; j < P; ++j) {
      const std::size_t e = static_cast<std::size_t>(i * P + j);
      CNPortDevice::Element& element = device.elements[e];
      ConvolutionChannel& c = element.convolution;
      const double v = VoltageAcross(t.loadContext, element.plusJ, element.minusJ);
      double m = 0, u = 0;
      if (t.loadContext.operatingPoint) {
        m = device.workPoints[1].matrix[e].re;
        c.inputArea0 = v * sampling.dt;
        c.output0 = v * m;
      } else {
        // A run without an operating point starts every element current
        // from 0 (the initial conditions give port voltages, not currents).
        if (t.noOperatingPoint && t.time == t.caseStartTime) c.output0 = 0;
        if (t.analysisKind == kAnalysisTransient) u = ConvolutionOutput(c, sampling, position, v);
      }
      if (SourceAndInputChanged(t.loadContext, 0, u, c.lastOutput, v, c.lastInput))
        t.loadContext.RecordDeviceFailure(&device, kReasonNPort, 0);
      t.loadContext.rhs[static_cast<std::size_t>(element.plusI)] -= u;
      t.loadContext.rhs[static_cast<std::size_t>(element.minusI)] += u;
      t.loadContext.StampDependentSource(0, m);
      if (t.loadContext.nonConverged == 0 && (device.reported.keepCurrents || device.reported.keepPower)) {
        device.portCurrents[static_cast<std::size_t>(i)].re += u;
        power -= VoltageAcross(t.loadContext, element.plusI, element.minusI) * u;
      }
    }
  }
  device.reported.power = power;
  t.loadContext.powerTotals[kTotalGenerated] += power;
  return 0;
}

// One device's elements: the Y samples gathered in each element's own
// arrays (h the real parts, X the imaginary ones), then transformed one
// element at a time through the shared work arrays.
int DeviceImpulseResponses(TransientContext& t, CNPortDevice& device, SampleArrays& work) {
  const ConvolutionSampling& sampling = device.sampling;
  const int N = sampling.points, half = N / 2, P = device.portCount;
  if (N < 2 || P < 1) return 0;
  if (device.points.empty()) return ReportNoData(t, device);
  try {
    for (CNPortDevice::Element& element : device.elements) {
      element.convolution.h.assign(static_cast<std::size_t>(N) + 2, 0.0);
      element.convolution.X.assign(static_cast<std::size_t>(N) + 2, 0.0);
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (int q = 0; q <= half; ++q) {
    const double f = kFirstSampleFrequency + q * sampling.df;
    const int k = NPortSegment(device, f);
    for (int e = 0; e < P * P; ++e)
      device.workPoints[0].matrix[static_cast<std::size_t>(e)] = NPortParameterAt(device, k, e, f);
    if (const int code = NPortToAdmittance(device)) return code;
    for (int e = 0; e < P * P; ++e) {
      const ComplexValue y = device.workPoints[1].matrix[static_cast<std::size_t>(e)];
      ConvolutionChannel& c = device.elements[static_cast<std::size_t>(e)].convolution;
      c.h[static_cast<std::size_t>(q)] = half * y.re;
      c.X[static_cast<std::size_t>(q)] = half * y.im;
    }
  }
  for (CNPortDevice::Element& element : device.elements) {
    ConvolutionChannel& c = element.convolution;
    std::copy(c.h.begin(), c.h.begin() + half + 1, work.re.begin());
    std::copy(c.X.begin(), c.X.begin() + half + 1, work.im.begin());
    if (const int code = ImpulseResponse(t, work.re.data(), work.im.data(), sampling, c.h, true)) return code;
    std::fill(c.X.begin(), c.X.end(), 0.0);
  }
  return 0;
}

}  // namespace

int NPortSegment(const CNPortDevice& device, double f) {
  const int count = device.PointCount();
  for (int k = 1; k < count; ++k)
    if (!(device.points[static_cast<std::size_t>(k)].frequency < f)) return k;
  return std::max(count - 1, 0);
}

ComplexValue NPortParameterAt(const CNPortDevice& device, int k, int element, double f) {
  ComplexValue value;
  InterpolateNPortParameter(device.points, value, k, element, f);
  return value;
}

int NPortToAdmittance(CNPortDevice& device) {
  return netparam_convert(device, static_cast<NetworkParamKind>(device.typeLetter), NetworkParamKind::Y,
                          device.workPoints[1], device.workPoints[0]);
}

int NPortDetermineImpulseResponse(TransientContext& t) {
  CDeviceHeader& family = t.families[kFamNPort];
  SampleArrays work;
  if (work.AllocateForFamily(family, PointsOf)) return kErrOutOfMemory;
  CDevice* device = nullptr;
  try {
    for (device = family.First(); device; device = CDeviceHeader::Next(device))
      if (const int code = DeviceImpulseResponses(t, Record(device), work)) return code;
    return 0;
  } catch (CMathErrorStr& e) {
    AppendErrorStack(e, "CThread::NPortDetermineImpulseResponse");
    return ReportRunException(t.loadContext.errors, nullptr, e, DevicePartName(device),
                              device ? device->part : nullptr);
  } catch (...) {
    return kErrStructuredOther;
  }
}

int NPortLoad(CDeviceHeader& header) {
  TransientContext& t = *header.load->transient;
  if (header.count < 1) return 0;
  if (t.loadContext.matrixReady && !t.impulseResponsesReady[kReadyNPort] &&
      t.analysisKind == kAnalysisTransient) {
    if (const int code = NPortDetermineImpulseResponse(t)) return code;
    t.impulseResponsesReady[kReadyNPort] = 1;
  }
  return GuardedFamilyLoad(header, "CNPortHeader::LoadDevices", LoadNPortDevice);
}

}  // namespace orvx
