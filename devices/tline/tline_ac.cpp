// The lossless line in the small-signal analysis: ZO between each port's
// plus node and its internal node, and per port a branch whose voltage is
// the other port's wave delayed by TD, E = exp(-j omega TD). The value pass
// gives the power entering both ports as stored power.
#include <cmath>

#include "devices/tline/tline.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

int StampComplex(SmallSignalContext& t, int row, int col, double re, double im) {
  int code = StampReal(t, row, col, re);
  if (!code) code = StampImag(t, row, col, im);
  return code;
}

// Row br: V(inner) - V(minus) = E [(V(pos) - V(neg)) + (V(pos) - V(otherInner))],
// the far port's voltage and ZO times the current entering it.
int StampDelayedPort(SmallSignalContext& t, int br, int inner, int minus, int pos, int neg, int otherInner,
                     double er, double ei) {
  int code = StampComplex(t, br, pos, -er, -ei);
  if (!code) code = StampComplex(t, br, neg, er, ei);
  if (!code) code = StampBranch(t, br, inner, minus);
  if (!code) code = StampComplex(t, br, pos, -er, -ei);
  if (!code) code = StampComplex(t, br, otherInner, er, ei);
  return code;
}

}  // namespace

int TransmissionLineAC(SmallSignalContext& context, int flag) {
  for (CDevice* d = context.families[kFamTransmissionLine].First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = dynamic_cast<CIdealLineRecord*>(d);
    if (!l) continue;
    const int pos1 = l->pins[0], neg1 = l->pins[1], pos2 = l->pins[2], neg2 = l->pins[3];
    const int int1 = l->leftInner, int2 = l->rightInner;
    if (flag) {
      // The power entering both ports is stored; port 1's current is reported.
      ComplexValue power;
      LinePortPower(context, power, l->branch, l->branch2, pos1, neg1, pos2, neg2);
      const ComplexValue current = SolutionValue(context, l->branch);
      DeviceAcValues& ac = *l->ac;
      ac.reactiveAc[0] = power.re;
      ac.reactiveAc[1] = power.im;
      ac.currentAc[0] = current.re;
      ac.currentAc[1] = current.im;
      ac.dissipatedAc[0] = ac.dissipatedAc[1] = ac.generatedAc[0] = ac.generatedAc[1] = 0;
      continue;
    }
    const double G = 1 / LineImpedance(context.loadContext, *l);
    const double arg = context.ac.omega * l->td;
    const double er = std::cos(arg), ei = -std::sin(arg);
    int code = StampReal(context, pos1, pos1, G);
    if (!code) code = StampReal(context, int1, int1, G);
    if (!code) code = StampReal(context, pos1, int1, -G);
    if (!code) code = StampReal(context, int1, pos1, -G);
    if (!code) code = StampConductance(context, pos2, int2, G);
    if (!code) code = StampDelayedPort(context, l->branch, int1, neg1, pos2, neg2, int2, er, ei);
    if (!code) code = StampDelayedPort(context, l->branch2, int2, neg2, pos1, neg1, int1, er, ei);
    if (code) return code;
  }
  return 0;
}

}  // namespace orvx
