// What the preparation, the temperature update and the load of an EKV
// MOSFET keep in its record: effective geometry, the mismatch and
// short/narrow-channel factors, the series resistance totals, the device
// temperature, the internal nodes, the values at the device temperature,
// the junction and terminal values, and the bias, currents, conductances
// and capacitances of the last loads.
#pragma once

#include <cstdint>

namespace orvx {

// Intermediate values of the last static evaluation.
struct EkvEvaluation {
  double beta = 0, vgstar = 0, vgprime = 0, vp = 0, n = 1;
  double forward = 0, reverse = 0, reverseDerivative = 0;
};

struct EkvPreparedFields {
  double leff = 0, weff = 0;
  double mismatch = 0;  // 1/sqrt(Leff*Weff)
  double narrowFactor = 0, shortFactor = 0;
  double drainTotal = 0, sourceTotal = 0;  // RD + RDC, RS + RSC
  double deviceTemperature = 0;            // kelvin
  std::int32_t geometry = 0;               // GEO, 0..3
  std::int32_t drainPrime = 0, gatePrime = 0, sourcePrime = 0, bulkPrime = 0;

  // At the device temperature.
  double kpT = 0, phiT = 0, vtoT = 0, isT = 0, jsT = 0, jswT = 0, cbdT = 0, cbsT = 0, cjT = 0, cjswT = 0;
  double pbT = 0, pbswT = 0, forwardThreshold = 0, ucritT = 0, ibbT = 0, thetaT = 0;
  double sourceTotalT = 0, drainTotalT = 0, rgT = 0, rbT = 0, rshT = 0, rgshT = 0, rbshT = 0, rscT = 0,
         rdcT = 0;
  // The area method's own resistances at the device temperature.
  double acmRs = 0, acmRd = 0, acmRsh = 0, acmRsc = 0, acmRdc = 0;
  double drainArea = 0, sourceArea = 0, drainPerimeter = 0, sourcePerimeter = 0;
  double sourceConductance = 0, drainConductance = 0, gateConductance = 0, bulkConductance = 0;
  double sourceVcrit = 0, drainVcrit = 0;
  // Zero-bias bottom and sidewall capacitances and forward-bias
  // coefficients f2, f3, f4 of the drain and source junctions.
  double czbd = 0, czbdsw = 0, czbs = 0, czbssw = 0;
  double drainF[3] = {0, 0, 0}, sourceF[3] = {0, 0, 0};
  double drainSatCur = 0, sourceSatCur = 0;

  // The load.
  std::int32_t region = 0;  // 4: dissipated power above the rating
  double dissipated = 0, storedPower = 0;
  double gateCurrent = 0, drainCurrent = 0, sourceCurrent = 0, bulkCurrent = 0;
  double von = 0, vdsat = 0;  // polarity times the value
  EkvEvaluation eval;
  double lastGate = 0;  // bulk-referred gate voltage of the last evaluation
  // cdrain: the channel current of the last evaluation in its conducting
  // direction, kept for a bypassed load (cd also carries charge currents).
  double cdrain = 0, cd = 0, isub = 0, cbs = 0, cbd = 0, gmbs = 0, gm = 0, gms = 0, gds = 0, gbd = 0, gbs = 0;
  double capbd = 0, capbs = 0;
  std::int32_t mode = 1;
  double cgsTotal = 0, cgdTotal = 0, cgbTotal = 0;
  double vbd = 0, vbs = 0, vgs = 0, vds = 0;
  double capgs = 0, capgd = 0, capgb = 0;
  double vbs1 = 0, vgs1 = 0, vds1 = 0, vbs2 = 0, vgs2 = 0, vds2 = 0;
  double capgs1 = 0, capgd1 = 0, capgb1 = 0;
};

}  // namespace orvx
