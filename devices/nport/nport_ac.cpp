// N-ports in the small-signal analysis: every parameter interpolated at the
// point's frequency (the first table point at or above it bounds the
// interval; outside the table the end point's value), the matrix turned
// into admittances, and each Y(i, j) stamped as a transadmittance from port
// j's pair to port i's. The value pass gives the port currents' generated
// power.
#include <vector>

#include "devices/nport/nport.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// The device's admittance matrix at frequency f; 0 or the conversion's code.
int AdmittancesAt(CNPortDevice& n, double f, NetworkParamPoint& y) {
  const int count = n.PointCount();
  int j = 1;
  if (count > 1 && f > n.points[1].frequency)
    while (j < count - 1 && f > n.points[static_cast<std::size_t>(j)].frequency) ++j;
  NetworkParamPoint& work = n.workPoints[0];
  const std::size_t cells = static_cast<std::size_t>(n.portCount) * static_cast<std::size_t>(n.portCount);
  work.frequency = f;
  work.matrix.assign(cells, ComplexValue{});
  for (std::size_t k = 0; k < cells; ++k)
    InterpolateNPortParameter(n.points, work.matrix[k], j, static_cast<int>(k), f);
  return netparam_convert(n, static_cast<NetworkParamKind>(n.typeLetter), NetworkParamKind::Y, y, work);
}

}  // namespace

int NPortsAC(SmallSignalContext& context, int flag) {
  for (CDevice* d = context.families[kFamNPort].First(); d; d = CDeviceHeader::Next(d)) {
    auto* n = dynamic_cast<CNPortDevice*>(d);
    if (!n || n->portCount <= 0 || n->points.empty()) continue;
    const std::size_t N = static_cast<std::size_t>(n->portCount);
    if (n->plusNodes.size() < N || n->minusNodes.size() < N) continue;
    NetworkParamPoint y;
    if (const int code = AdmittancesAt(*n, context.ac.frequency, y)) return code;
    if (flag) {
      n->work.assign(N, ComplexValue{});
      n->acGenerated = ComplexValue{};
    }
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j) {
        const ComplexValue g = y.matrix[i * N + j];
        if (flag == 0) {
          if (const int code = StampTransadmittance(context, n->plusNodes[j], n->minusNodes[j],
                                                    n->plusNodes[i], n->minusNodes[i], g.re, g.im))
            return code;
          continue;
        }
        // Port i's current from port j's voltage, and its generated power.
        ComplexValue current;
        TransconductancePower(context, n->acGenerated, current, g, n->plusNodes[j], n->minusNodes[j],
                              n->plusNodes[i], n->minusNodes[i]);
        ComplexAdd(n->work[i], n->work[i], current);
      }
  }
  return 0;
}

}  // namespace orvx
