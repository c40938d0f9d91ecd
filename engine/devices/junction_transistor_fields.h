// Working values of the bipolar transistor, the JFET and the GaAsFET: what
// the temperature update derives for each device and what each load pass
// leaves for the next one (and for the small-signal loaders). Generation
// leaves them zero.
#pragma once

#include <cstdint>

namespace orvx {

// Terminal outputs, power and operating region shared by the three.
struct TransistorOutputs {
  double dissipated = 0, reactivePower = 0;
  std::int32_t region = 0;
  // The two AC components an AC-type run keeps of the powers and terminal
  // currents (state records).
  double dissipatedAc[2] = {0, 0}, reactiveAc[2] = {0, 0};
  double terminalAc[2][3] = {};
};

struct BipolarFields : TransistorOutputs {
  double multiplier = 1;
  // Present iterate: junction voltages (vbcx: base to the epi node), the
  // model currents and the small-signal conductances.
  double vbe = 0, vbc = 0, vbcx = 0, vsub = 0;
  double cc = 0, cb = 0;
  double gpi = 0, gmu = 0, gm = 0, go = 0, gx = 0, geqcb = 0, gcs = 0, geqbx = 0;
  double capbe = 0, capbc = 0, capcs = 0, capbx = 0;
  double gepiBc = 0, gepiBcx = 0, iepi = 0;  // quasi-saturation current and its derivatives
  double geqo = 0, geqw = 0;                 // conductances of its two charges
  double csub = 0, gsubDiode = 0;
  // Temperature values: emission voltages, area-scaled currents and
  // conductances, the substrate junction's critical voltage.
  double nfVt = 0, nrVt = 0, nsVt = 0, neVt = 0, ncVt = 0;
  double nfVtLow = 0, nrVtLow = 0, nsVtLow = 0;  // -5 times the emission voltages
  double subVcrit = 0;
  double satCur = 0, beLeakCur = 0, bcLeakCur = 0, subSatCur = 0, irbArea = 0;
  double emitterConductance = 0, collectorConductance = 0;
  double invRollOffF = 0, invRollOffR = 0;
  // Terminal currents and the output values of the last evaluation.
  double baseCurrent = 0, emitterCurrent = 0, collectorCurrent = 0, substrateCurrent = 0;
  double betaDC = 0, betaAC = 0, rpi = 0, rx = 0, ro = 0, ft = 0;
};

struct JfetFields : TransistorOutputs {
  double multiplier = 1;
  double vgs = 0, vgd = 0;
  double cd = 0, cg = 0, cgs = 0, cgd = 0;
  double ggs = 0, ggd = 0, gds = 0, gm = 0;
  double capgs = 0, capgd = 0;
  double drainCurrent = 0, gateCurrent = 0, sourceCurrent = 0;
};

struct GaAsFetFields : TransistorOutputs {
  double vgs = 0, vgd = 0;
  double cd = 0, cg = 0, cgs = 0, cgd = 0;
  double ggs = 0, ggd = 0, gds = 0, gm = 0;
  double capgs = 0, capgd = 0, cds = 0;
  double drainCurrent = 0, gateCurrent = 0, sourceCurrent = 0;
  // Parker-Skellern constants (temperature update) and states, each state
  // with its value at the last accepted point.
  double psIs = 0, psVbi = 0, psVknee2 = 0, psPowerFactor = 0, psHalf = 0.5, psVknee = 0;
  double psPower = 0, psPower1 = 0;
  double psVgsLf = 0, psVgsLf1 = 0, psVgdLf = 0, psVgdLf1 = 0;
  double psQgs = 0, psQgs1 = 0, psQgd = 0, psQgd1 = 0;
  double psVgs1 = 0, psVgd1 = 0;
};

}  // namespace orvx
