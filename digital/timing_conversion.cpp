/*
 * Turns model times in seconds into whole digital steps for the gates and derives load-dependent
 * delays from the I/O models. ConvertDigitalTiming converts a gate's timing model, takes the
 * interface switching times off the result, and after the last gate converts the check limits and
 * computes the load delays. ComputeLoadDelays reads I/O models and fan-out but not the converted
 * delays, so it can also run by itself. Models are held as untyped pointers and must point to
 * ModelRecord.
 */
#include "digital/timing_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "digital/digital_network.h"
#include "digital/digital_types.h"
#include "digital/network_build.h"
#include "digital/timing_checks.h"
#include "engine/context/thread.h"
#include "engine/run/device_timing.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// A load factor this large (a drive resistance far beyond the step) is
// replaced by a moderate one.
constexpr double kLargestLoadFactor = 1000, kReplacedLoadFactor = 100;
// The converter's switching steps never go below this many steps.
constexpr int kShortestDacSteps = 10;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The value is clamped before the cast, since casting a double outside the int32 range is
// undefined. NaN or a step that is not positive gives 0.
std::int32_t Steps(double seconds, double step) {
  if (!(step > 0) || std::isnan(seconds)) return 0;
  const double t = std::trunc(seconds / step + 0.5);
  return static_cast<std::int32_t>(std::clamp(t,
                                              static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Cuts the fraction off where Steps rounds: 207.9 becomes 207. Negative values and NaN give 0.
std::int32_t Truncated(double x) {
  if (!(x > 0)) return 0;
  return x >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(x);
}

// Takes the index of a triple's first value and tells whether the scale options must stay out of
// it. In an edge flip-flop a lone minimum of 1000 steps at index 0 is completed to 1000, 2500,
// 4000 with scales 0.4 and 1.6, but at index 6 to 1000, 1000, 1000.
bool ConstraintTriple(int kind, int first) {
  switch (kind) {
    case kKindDac:
      return true;
    case kKindEdgeFlipFlop:
      return first == 6 || first == 15 || first == 18 || first == 21 || first == 24 || first == 27;
    case kKindGatedFlipFlop:
      return first == 6 || first == 21 || first == 24 || first == 27 || first == 30;
    default:
      return false;
  }
}

void ConvertGate(DigitalNetwork& net, int gate) {
  const auto* model = static_cast<const ModelRecord*>(net.GateTimingModel[At(gate)]);
  const int kind = net.GateModelKind[At(gate)];
  if (!model || kind == kKindDoutput || kind == kKindDinput) return;
  const CThread& t = net.context;
  const std::vector<double>& v = model->ModelValues;
  std::vector<std::int32_t>& d = net.GateDelays[At(gate)];
  // Starting afresh from the model keeps a repeated conversion from subtracting the switching
  // times twice.
  d.assign(v.size(), 0);
  const int n = static_cast<int>(v.size());
  // Values 0-5 of a PLD are delays, the rest single values; a RAM's are
  // all single; every other kind's come in triples.
  const int triplesEnd = kind == kKindRam ? 0 : kind == kKindProgrammable ? std::min(n, 6) : n - n % 3;
  for (int i = 0; i + 2 < triplesEnd; i += 3) {
    int a = 0, b = 0, c = 0;
    if (ConstraintTriple(kind, i))
      DelayTicks3Plain(t, a, b, c, v[At(i)], v[At(i + 1)], v[At(i + 2)]);
    else
      DelayTicks3(t, a, b, c, v[At(i)], v[At(i + 1)], v[At(i + 2)]);
    d[At(i)] = a;
    d[At(i + 1)] = b;
    d[At(i + 2)] = c;
  }
  // Handles what the triples left over: of 8 gate values, the last two. A PLD's remaining values
  // are cut to integers without being divided by the step.
  for (int i = triplesEnd; i < n; ++i)
    d[At(i)] =
        kind == kKindProgrammable ? static_cast<std::int32_t>(v[At(i)]) : Steps(v[At(i)], t.digitalTimeStep);
  if (kind == kKindDac)
    for (int i = 0; i < std::min(n, 3); ++i) d[At(i)] = std::max(d[At(i)], kShortestDacSteps);
}

// A missing model, an unknown parameter or a short value list gives 0, which then adds no load and
// shortens no delay.
double IoValue(const void* io, int index) {
  const auto* m = static_cast<const ModelRecord*>(io);
  if (!m || index < 0 || At(index) >= m->ModelValues.size()) return 0;
  return m->ModelValues[At(index)];
}

// A gate that drives a digital-to-analog interface starts its output's
// analog switching earlier: its delays are shortened by the I/O model's
// switching times of its IO_LEVEL (all three at level 1, the minimum only
// at levels 2 to 4), never below 0.
void ApplySwitchingTimes(DigitalNetwork& net, int gate) {
  const int kind = net.GateModelKind[At(gate)];
  if (kind != kKindGate && kind != kKindTristate) return;
  auto* part = static_cast<DrawingItem*>(const_cast<void*>(net.GatePart[At(gate)]));
  if (!part) return;
  const char* flag = GetAttributeText(part, LookupAttributeIndex(" ISDTOA "));
  if (!flag || !*flag) return;
  std::vector<std::int32_t>& d = net.GateDelays[At(gate)];
  if (d.size() < 6) return;
  const int level = GateIoLevelOf(net.context, part);
  if (level < 1 || level > 4) return;
  const std::string n = std::to_string(level);
  const void* io = net.GateIoModel[At(gate)];
  const double step = net.context.digitalTimeStep;
  const std::int32_t lh = Steps(IoValue(io, ModelParamIndex(kKindIo, "TSWLH" + n)), step);
  const std::int32_t hl = Steps(IoValue(io, ModelParamIndex(kKindIo, "TSWHL" + n)), step);
  const int count = level == 1 ? 3 : 1;
  for (int i = 0; i < count; ++i) {
    // Values 0 to 2 are shortened by the LH time and 3 to 5 by the HL time. At level 2 with times
    // of 900 and 300 steps, 800, 2000, 3200, 1000, 2000, 3000 becomes 0, 2000, 3200, 700, 2000,
    // 3000.
    d[At(i)] = std::max(0, d[At(i)] - lh);
    d[At(3 + i)] = std::max(0, d[At(3 + i)] - hl);
  }
}

}  // namespace

void ConvertDigitalTiming(DigitalNetwork& net) {
  for (int gate = 1; gate <= net.GateCount; ++gate) {
    // The conversion comes first because the switching times are subtracted from its result in
    // steps.
    ConvertGate(net, gate);
    ApplySwitchingTimes(net, gate);
  }
  ConvertCheckTimes(net);
  ComputeLoadDelays(net);
}

void ComputeLoadDelays(DigitalNetwork& net) {
  const double step = net.context.digitalTimeStep;
  if (!(step > 0)) return;
  const int drvh = ModelParamIndex(kKindIo, "DRVH"), drvl = ModelParamIndex(kKindIo, "DRVL");
  const int outld = ModelParamIndex(kKindIo, "OUTLD"), inld = ModelParamIndex(kKindIo, "INLD");
  // ln 2 times resistance times capacitance is the time an RC stage takes to reach half its swing;
  // dividing by the step gives steps per unit of drive and load.
  const double k = std::log(2.0) / step;
  // The test is made before the load is multiplied in: a factor of 999 is kept, while 1000 becomes
  // 100.
  auto factor = [](double f) { return f >= kLargestLoadFactor ? kReplacedLoadFactor : f; };
  for (int gate = 1; gate <= net.GateCount; ++gate) {
    const void* io = net.GateIoModel[At(gate)];
    const double rise = factor(k * IoValue(io, drvh)), fall = factor(k * IoValue(io, drvl));
    for (int out = 1; out <= net.OutputCount(gate); ++out) {
      const int node = net.OutputNode(gate, out);
      double load = IoValue(io, outld);
      if (node > 0 && node <= net.NodeCount)
        for (int s = net.NodeFanoutStart[At(node)]; s < net.NodeFanoutStart[At(node) + 1]; ++s) {
          const int reader = net.FanoutGates[At(s)];
          if (reader <= 0) continue;
          const int type = net.GateComponentType[At(reader)];
          if (type == kTypeLogicexp || type == kTypePindly || type == kTypeConstraint) continue;
          load += IoValue(net.GateIoModel[At(reader)], inld);
        }
      const int slot = net.OutputSlot(gate, out);
      // The bound is taken from the rise table alone, so the fall table must be at least as long.
      if (slot < 0 || At(slot) >= net.OutputRiseLoadDelay.size()) continue;
      net.OutputRiseLoadDelay[At(slot)] = Truncated(load * rise);
      net.OutputFallLoadDelay[At(slot)] = Truncated(load * fall);
    }
  }
}

}  // namespace orvx
