/*
 * Stamps the line's equations at each load, in one of two forms. In the DC form each branch row
 * refers directly to the far port's voltage and current; otherwise the far port enters only
 * through a delayed wave on the right-hand side. The stamps carry no row or column, so their order
 * must match the element table in TransmissionLineSetup.
 */
#include <algorithm>

#include "devices/common/family_load.h"
#include "devices/tline/tline.h"
#include "engine/devices/source_records.h"

namespace orvx {

double LineImpedance(const LoadContext& context, const CIdealLineRecord& line) {
  return std::max(context.options.RMIN, line.zo);
}

// Each wave is the port voltage plus the drop over the impedance: with the plus node at 5 V, minus
// at 0 V and the inner node at 3 V it is 5 + 2 = 7.
void LineWaves(const LoadContext& context, const CIdealLineRecord& line, double* wave1, double* wave2) {
  const auto v = [&](int node) { return context.solution[static_cast<std::size_t>(node)]; };
  *wave1 = (v(line.pins[0]) - v(line.pins[1])) + (v(line.pins[0]) - v(line.leftInner));
  *wave2 = (v(line.pins[2]) - v(line.pins[3])) + (v(line.pins[2]) - v(line.rightInner));
}

namespace {

int LoadLine(LoadContext& t, CDevice* d) {
  auto* l = static_cast<CIdealLineRecord*>(d);
  // The first step starts from the operating point: both sources carry
  // the waves the line holds at the start.
  if (t.time == t.caseStartTime) LineWaves(t, *l, &l->delayed1, &l->delayed2);

  const auto x = [&](int unknown) { return t.solution[static_cast<std::size_t>(unknown)]; };
  if (l->valueMark || l->variableMark) {
    l->current = x(l->branch);
    l->current2 = x(l->branch2);
  }
  if (l->variableMark) {
    const double v1 = x(l->pins[0]) - x(l->pins[1]), v2 = x(l->pins[2]) - x(l->pins[3]);
    l->reactivePower = v2 * x(l->branch2) + v1 * x(l->branch);
    t.powerTotals[kTotalStored] += l->reactivePower;
  }

  const double Z = LineImpedance(t, *l);
  const double gmin = t.options.GMIN;
  const bool dc = t.dcForm != 0;
  // The waves cross over: port 1's branch gets the wave of port 2, and the reverse.
  if (!dc) {
    t.rhs[static_cast<std::size_t>(l->branch)] = l->delayed2;
    t.rhs[static_cast<std::size_t>(l->branch2)] = l->delayed1;
  }
  if (dc) {
    // GMIN between the plus and minus node of each port, elements 1 to 8.
    for (int port = 0; port < 2; ++port) {
      t.Stamp(gmin);
      t.Stamp(gmin);
      t.Stamp(-gmin);
      t.Stamp(-gmin);
    }
    // Completes the far port's wave in row branch: impedance times branch2's current, reduced by
    // the factor 1 - GMIN.
    t.Stamp(-(1 - gmin) * Z);  // 9
  }
  t.Stamp(1);  // 10
  t.Stamp(-1);
  if (dc) {
    t.Stamp(1);  // 12
    t.Stamp(-1);
    t.Stamp(-(1 - gmin) * Z);  // 14
  }
  t.Stamp(1);                             // 15
  if (dc) t.Stamp(1);                     // 16
  t.Stamp(-1);                            // 17
  if (dc) t.Stamp(-1);                    // 18
  for (int port = 0; port < 2; ++port) {  // 19-24
    t.Stamp(1);
    t.Stamp(1 / Z);
    t.Stamp(-1 / Z);
  }
  t.Stamp(-1);  // 25, 26
  t.Stamp(-1);
  for (int port = 0; port < 2; ++port) {  // 27-30
    t.Stamp(-1 / Z);
    t.Stamp(1 / Z);
  }
  return 0;
}

}  // namespace

int TransmissionLineLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CTransmissionLineHeader::LoadDevices", LoadLine);
}

}  // namespace orvx
