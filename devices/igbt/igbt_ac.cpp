// The IGBT in the small-signal analysis: the partial derivatives of its
// five currents and its five capacitances from the last operating-point
// load, stamped at the point's omega, and, in the value pass, its terminal
// currents and complex power.
#include <algorithm>

#include "devices/common/small_signal.h"
#include "devices/igbt/igbt.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// The linearised device: the nodes, the fourteen conductances and the five
// capacitances.
struct IgbtSmallSignal {
  // Collector, gate, internal base (the MOS drain), emitter, internal
  // emitter.
  int C, G, B, E, EI;
  // The slopes of the load's currents by its controlling voltages
  // (vgs = G-E, vds = B-E, veb = EI-B, vae = C-EI):
  //   g1, g2         Imos by vgs, vds              (B to E)
  //   g3, g4         Ibss by veb, vds              (EI to B)
  //   g5, g6, g7     Icss by veb, vds, vae         (EI to E)
  //   g8 .. g11      Imult by vgs, vds, vae, veb   (B to E)
  //   g12, g13, g14  It by veb, vds, vae           (C to EI)
  double g[15];
  // c1 Cgs (G-E), c2 Cds (B-E), c3 Cgd (G-B), c4 the base charge's (EI-B),
  // c5 Ccer (a current EI to E driven by vds).
  double c[6];
};

IgbtSmallSignal ValuesOf(const CIgbtRecord& z) {
  IgbtSmallSignal s{};
  s.C = z.pins[0];
  s.G = z.pins[1];
  s.E = z.pins[2];
  s.B = z.innerBase;
  s.EI = z.innerEmitter;
  const double g[15] = {0,           z.dImosVgs,  z.dImosVds, z.dIbssVeb,  z.dIbssVds,
                        z.dIcssVeb,  z.dIcssVds,  z.dIcssVae, z.dImultVgs, z.dImultVds,
                        z.dImultVae, z.dImultVeb, z.dItVeb,   z.dItVds,    z.dItVae};
  std::copy(g, g + 15, s.g);
  s.c[1] = z.charges[kIgbtQgs].capacitance;
  s.c[2] = z.charges[kIgbtQds].capacitance;
  s.c[3] = z.charges[kIgbtQgd].capacitance;
  s.c[4] = z.charges[kIgbtQb].capacitance;
  s.c[5] = z.charges[kIgbtQcer].capacitance;
  return s;
}

int Stamp(SmallSignalContext& t, const IgbtSmallSignal& s, double omega) {
  const double* g = s.g;
  double c[6];
  for (int i = 0; i < 6; ++i) c[i] = omega * s.c[i];
  const int N1 = s.C, N2 = s.G, N3 = s.B, N4 = s.E, N5 = s.EI;
  // The element order is fixed: the set-up pass records the handles in
  // this order and every later pass replays them.
  return StampEntries(t, {
                             {'I', N4, N4, c[2] + c[1] + c[5]},
                             {'R', N4, N4, g[2] + g[1] + g[8] + g[9] + g[6]},
                             {'I', N2, N2, c[3] + c[1]},
                             {'R', N1, N1, g[14]},
                             {'I', N3, N3, c[3] + c[2] + c[4]},
                             {'R', N3, N3, g[3] + g[2] + g[9] - g[11] - g[4]},
                             {'I', N5, N5, c[4]},
                             {'R', N5, N5, g[3] - g[7] + g[5] - g[12] + g[14]},
                             {'I', N4, N2, -c[1]},
                             {'R', N4, N2, -g[1] - g[8]},
                             {'R', N4, N1, -g[7] - g[10]},
                             {'I', N4, N3, -c[2] - c[5]},
                             {'R', N4, N3, g[5] - g[2] - g[9] + g[11] - g[6]},
                             {'R', N4, N5, g[7] - g[5] + g[10] - g[11]},
                             {'I', N2, N4, -c[1]},
                             {'I', N2, N3, -c[3]},
                             {'R', N1, N4, -g[13]},
                             {'R', N1, N3, g[13] - g[12]},
                             {'R', N1, N5, g[12] - g[14]},
                             {'I', N3, N4, -c[2]},
                             {'R', N3, N4, g[4] - g[2] - g[1] - g[8] - g[9]},
                             {'I', N3, N2, -c[3]},
                             {'R', N3, N2, g[8] + g[1]},
                             {'R', N3, N1, g[10]},
                             {'I', N3, N5, -c[4]},
                             {'R', N3, N5, g[11] - g[10] - g[3]},
                             {'I', N5, N4, -c[5]},
                             {'R', N5, N4, g[13] - g[6] - g[4]},
                             {'R', N5, N1, g[7] - g[14]},
                             {'I', N5, N3, c[5] - c[4]},
                             {'R', N5, N3, g[12] - g[5] - g[3] + g[4] + g[6] - g[13]},
                         });
}

ComplexValue Sum(ComplexValue a, ComplexValue b) { return {a.re + b.re, a.im + b.im}; }
ComplexValue Difference(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }

// The value pass: every conductance term of the stamp as generated power
// (a term whose output and controlling pairs coincide adds negative
// generated power), every capacitance as stored power, and the currents
// into the collector, gate and emitter.
void Power(SmallSignalContext& t, CIgbtRecord& z, const IgbtSmallSignal& s) {
  z.ClearPower();
  const double omega = t.ac.omega;
  const int C = s.C, G = s.G, B = s.B, E = s.E, EI = s.EI;
  // Conductance k carries a current from out1 to out2 driven by the
  // voltage ctl1 - ctl2.
  struct Term {
    int k, out1, out2, ctl1, ctl2;
  };
  static constexpr Term kTerms[14] = {{1, 2, 0, 1, 0},  {2, 2, 0, 2, 0},  {3, 3, 2, 3, 2},  {4, 3, 2, 2, 0},
                                      {5, 3, 0, 3, 2},  {6, 3, 0, 2, 0},  {7, 3, 0, 4, 3},  {8, 2, 0, 1, 0},
                                      {9, 2, 0, 2, 0},  {10, 2, 0, 4, 3}, {11, 2, 0, 3, 2}, {12, 4, 3, 3, 2},
                                      {13, 4, 3, 2, 0}, {14, 4, 3, 4, 3}};
  // Local node numbers of the terms: 0 E, 1 G, 2 B, 3 EI, 4 C.
  const int node[5] = {E, G, B, EI, C};
  ComplexValue collector{}, emitterOut{}, current;
  for (const Term& term : kTerms) {
    TransconductancePower(t, z.acGenerated, current, ComplexValue{s.g[term.k], 0}, node[term.ctl1],
                          node[term.ctl2], node[term.out1], node[term.out2]);
    // It enters at the collector; Imos, Imult and Icss leave at the emitter.
    if (term.k >= 12)
      collector = Sum(collector, current);
    else if (term.k != 3 && term.k != 4)
      emitterOut = Sum(emitterOut, current);
  }
  // The two-terminal capacitances.
  ComplexValue gateSource, gateDrain, drainSource;
  SusceptancePower(t, z.acStored, gateSource, omega * s.c[1], G, E);
  SusceptancePower(t, z.acStored, drainSource, omega * s.c[2], B, E);
  SusceptancePower(t, z.acStored, gateDrain, omega * s.c[3], G, B);
  SusceptancePower(t, z.acStored, current, omega * s.c[4], EI, B);
  // Ccer: a current from EI to E driven by vds.
  const ComplexValue vds = Difference(SolutionValue(t, B), SolutionValue(t, E));
  const ComplexValue cer{-omega * s.c[5] * vds.im, omega * s.c[5] * vds.re};
  const ComplexValue vout = Difference(SolutionValue(t, EI), SolutionValue(t, E));
  const ComplexValue stored{0.5 * (vout.re * cer.re + vout.im * cer.im),
                            0.5 * (vout.im * cer.re - vout.re * cer.im)};
  z.acStored = Sum(z.acStored, stored);
  t.ac.PST = Sum(t.ac.PST, stored);
  emitterOut = Sum(Sum(emitterOut, cer), Sum(gateSource, drainSource));
  z.acCurrent[0] = collector;
  z.acCurrent[1] = ComplexValue{gateSource.re + gateDrain.re, gateSource.im + gateDrain.im};
  z.acCurrent[2] = ComplexValue{-emitterOut.re, -emitterOut.im};
  z.acCurrent[3] = ComplexValue{};
}

}  // namespace

int IgbtAC(SmallSignalContext& context, int flag) {
  for (CDevice* p = context.families[kFamIgbt].First(); p; p = CDeviceHeader::Next(p)) {
    auto& z = *static_cast<CIgbtRecord*>(p);
    const IgbtSmallSignal s = ValuesOf(z);
    if (flag == 0) {
      if (const int code = Stamp(context, s, context.ac.omega)) return code;
    } else {
      Power(context, z, s);
    }
  }
  return 0;
}

}  // namespace orvx
