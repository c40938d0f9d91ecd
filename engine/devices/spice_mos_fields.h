// Working values of a MOSFET of the SPICE levels (also used by the BSIM1 to
// BSIM3 records for their instance defaults and parasitic conductances):
// the instance values as generation made them, the temperature values the
// preparation fills and what each load pass leaves for the next one.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

// What a BSIM3 load leaves in its record for the next iteration, the
// small-signal analysis and the displays (zero until the first load).
struct Bsim3OperatingValues {
  double csub = 0, gbbs = 0, gbgs = 0, gbds = 0, Idtot = 0;
  double qgate = 0, qbulk = 0, qdrn = 0, qinv = 0, qdef = 0, qbs = 0, qbd = 0;
  double cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0;
  double cqgb = 0, cqdb = 0, cqsb = 0, cqbb = 0;
  double cgdo = 0, cgso = 0;  // bias-dependent overlap capacitances
  double gtau = 0, taunet = 0;
  double vgsteff = 0, vdseff = 0, abulk = 0, abovVgst2Vtm = 0, ueff = 0, rds = 0, thetavth = 0;
};

struct SpiceMosFields {
  // The eight instance values (L, W, AD, AS, PD, PS, NRD, NRS) as
  // generation made them; the model check restores them from here.
  double generated[8] = {};
  std::int32_t generatedKept = 0;

  // Terminal outputs and power (the limit is the part's POWER value, kept
  // by generation; 0 for none).
  double gateCurrent = 0, drainCurrent = 0, sourceCurrent = 0, bulkCurrent = 0;
  double dissipated = 0, reactivePower = 0;
  std::int32_t region = 0;
  // AC-type runs: the two AC components of the terminal currents (drain,
  // gate, source, bulk) and of the powers, as the state records keep them.
  double terminalAc[2][4] = {};
  double dissipatedAc[2] = {}, reactiveAc[2] = {};

  // Conductances of the series resistances (0 when absent).
  double drainConductance = 0, sourceConductance = 0, gateConductance = 0, bulkConductance = 0;
  double vdsat = 0, von = 0;
  double modeSign = 1.0;  // +1 normal, -1 drain and source exchanged
  double vto = 0;
  double vbs = 0, vgs = 0, vds = 0, vbd = 0;  // present iterate
  double vgs1 = 0, vbs1 = 0, vds1 = 0;        // last accepted point
  double vbs2 = 0, vgs2 = 0, vds2 = 0;        // the point before
  double cd = 0, cbs = 0, cbd = 0;
  double gm = 0, gds = 0, gmbs = 0, gbd = 0, gbs = 0;
  double capgb = 0, capgd = 0, capgs = 0;
  double gateSourceOverlapCap = 0, gateDrainOverlapCap = 0, gateBulkOverlapCap = 0;
  double capbd = 0, capbs = 0;
  double sourceVcrit = 0, drainVcrit = 0;
  double cbd0 = 0, cbs0 = 0, cbdsw = 0, cbssw = 0;
  double junctionVt = 0;
  double sourceSatCur = 0, drainSatCur = 0;
  double leff = 0, weff = 0;
  double capgs0 = 0, capgs1 = 0, capgd0 = 0, capgd1 = 0, capgb0 = 0, capgb1 = 0;
  double f2d = 0, f3d = 0, f4d = 0, f2s = 0, f3s = 0, f4s = 0;
  double depCap = 0;
  double vbi = 0, phi = 0, oxideCap = 0, beta = 0, surfaceMobility = 0, bulkPot = 0;

  // What a load of the SPICE levels added for a bypassed device without
  // series resistances: a device bypassed again in the next load pass of
  // the same Newton loop computes the same values from the same record and
  // adds these instead.
  struct BypassReplay {
    std::uint64_t loop = 0;  // the context's Newton loop (0: nothing kept)
    std::uint64_t pass = 0;  // the context's load pass
    std::int32_t initMode = -1;
    double stamps[16] = {};  // the sixteen live stamps in table order
    double rhs[4] = {};      // subtracted at the inner gate and body, added at the inner drain and source
  } replay;

  // BSIM1 to BSIM3: the size-dependent parameter set (one value per model
  // slot, binned where the model bins), the C-V lengths, the oxide
  // capacitance per area and the threshold; the further values derived
  // from that set (indexed by the family's own list, see devices/bsim).
  std::vector<double> sizeParams;
  std::vector<double> derived;
  double leffCV = 0, weffCV = 0, cox = 0, threshold = 0;
  Bsim3OperatingValues b3;
};

}  // namespace orvx
