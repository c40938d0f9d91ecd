// Working values of an IGBT: the constants the temperature update derives
// for each device (instance values may override the model's) and what each
// load pass leaves for the next one, for the convergence test and for
// display. Generation leaves them zero.
#pragma once

#include <cstdint>

namespace orvx {

// The device constants in the units the model equations use (cm, cm^2,
// cm^-3, F/cm).
struct IgbtConstants {
  double ni = 0;                   // intrinsic density at T_MEASURED
  double area = 0, baseWidth = 0;  // A, W_B
  double gateDrainArea = 0, kp = 0, tau = 0;
  double gateDrainArea2 = 0;  // Agd^2
  double cgs = 0;             // (A - Agd) CGS
  double coxdAgd = 0;         // COXD Agd
  double mobilityRatio = 0;   // b = MUN/MUP
  double areaCharge = 0;      // A q
  double vcrit = 0;           // the emitter junction's critical voltage
  double vt = 0;              // kT/q at the device temperature
  double ambipolarMobility = 0;
  double diffusionLength = 0;              // L
  double dopingCharge = 0;                 // q NB
  double zeroBiasCharge = 0;               // A sqrt(2 esi q NB 0.6)
  double exponentG = 0, dopingPowerG = 0;  // g and NB^g of the emitter-edge equation
  double breakdown = 0;                    // BVcbo
  double emitterSaturation = 0;            // A JSNE
  double esiQNb = 0, inverseDoping = 0;
  double diffusionFactor = 0;  // 4 b Vt MUP / (1 + b)
  double maxMultiplication = 0;
  double depletionFactor = 0;  // sqrt(2 esi / (q NB))
  double esiQ = 0;
  double generationFactor = 0;  // sqrt(esi q) A ni / tau
};

// One charge of the device as the last evaluation left it.
struct IgbtCharge {
  double charge = 0, current = 0, capacitance = 0, conductance = 0;
};

struct IgbtFields {
  double dissipated = 0, reactivePower = 0;
  // The currents of the last evaluation (Imos, Ibss and Icss with the
  // charge currents of their branches outside the DC solution) and their
  // partial derivatives by the controlling voltages.
  double imos = 0, ibss = 0, icss = 0, imult = 0, it = 0;
  double dImosVgs = 0, dImosVds = 0;
  double dIbssVeb = 0, dIbssVds = 0;
  double dIcssVeb = 0, dIcssVds = 0, dIcssVae = 0;
  double dImultVgs = 0, dImultVds = 0, dImultVae = 0, dImultVeb = 0;
  double dItVeb = 0, dItVds = 0, dItVae = 0;
  // Ccer at the last accepted point and the present one.
  double ccerLast = 0, ccer = 0;
  // Qgs, Qds, Qgd, Qb, Qcer, Qmult.
  IgbtCharge charges[6];
  double collectorCurrent = 0, gateCurrent = 0, emitterCurrent = 0;
  // The controlling voltages of the last evaluation.
  double vgs = 0, vds = 0, veb = 0, vdg = 0, vae = 0, vec = 0;
  IgbtConstants constants;
};

}  // namespace orvx
