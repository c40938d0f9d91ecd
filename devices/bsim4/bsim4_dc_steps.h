// The working record of one BSIM4 DC evaluation and its steps, in the
// order Bsim4EvaluateDc (bsim4_dc.cpp) runs them. The steps are written in
// three files: the junction diodes (bsim4_dc_junctions.h), GIDL and GISL and
// gate tunnelling (bsim4_dc_gate.h), and the channel, from the threshold to
// the drain current and the noise values (bsim4_dc.cpp). The first two are
// inline definitions that only bsim4_dc.cpp includes: the evaluation is
// flattened into one function, so that the working record stays in
// registers where it can, and the record's clearing is dropped where a step
// overwrites it.
#pragma once

#include <cmath>

#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_load.h"
#include "devices/bsim4/bsim4_preprocess.h"

namespace orvx::b4dc {

// The steps name the model's rows and its exponent guards as the published
// model does.
using namespace b4row;
using b4const::kExpThreshold;
using b4const::kMaxExp;
using b4const::kMinExp;

// The general guarded exponential with its slope.
inline void GuardedExp(double x, double* y, double* dy) {
  if (x > kExpThreshold) {
    *y = kMaxExp * (1.0 + x - kExpThreshold);
    *dy = kMaxExp;
  } else if (x < -kExpThreshold) {
    *y = kMinExp;
    *dy = 0.0;
  } else {
    *y = std::exp(x);
    *dy = *y;
  }
}

// One DC evaluation, step by step in the order the model builds it. Each
// step reads the bias and what the steps before it left in the members, and
// leaves its own results there (and in the device's evaluation record).
struct DcEvaluation {
  DcEvaluation(const Bsim4Context& context, const Bsim4Bias& bias, Bsim4Intermediate* intermediate)
      : c(context),
        v(bias),
        m(context.m),
        d(context.d),
        e(context.d.eval),
        s(context.d.size),
        out(intermediate),
        nf(s.nf),
        gmin(context.gmin),
        vtm(m[kB4ModelVtm]),
        vtm0(m[kB4ModelVtm0]),
        coxe(m[kB4ModelCoxe]),
        vbs_jct(bias.vbs_jct),
        vbd_jct(bias.vbd_jct),
        vds(bias.vds),
        vgs(bias.vgs),
        vbs(bias.vbs),
        vgd(bias.vgd),
        vbd(bias.vbd) {}

  const Bsim4Context& c;
  const Bsim4Bias& v;
  const double* m;
  CBSim4Device& d;
  Bsim4Evaluation& e;
  const Bsim4SizeValues& s;
  Bsim4Intermediate* out;
  const double nf, gmin, vtm, vtm0, coxe;
  const double vbs_jct, vbd_jct;
  const double vds, vgs, vbs, vgd, vbd;

  // A binned parameter by its row, the row's slot found when compiling (the
  // search would otherwise run at every use).
  template <int Row>
  double B() const {
    constexpr int slot = Bsim4BinnedSlot(Row);
    static_assert(slot >= 0, "not a binned parameter");
    return d.binned[slot];
  }

  // The mode's frame, the material and the effective body bias.
  double Vds = 0, Vgs = 0, Vbs = 0;
  double epsrox = 0, toxe = 0, epssub = 0;
  double Vbseff = 0, dVbseff_dVb = 0;
  double Phis = 0, dPhis_dVb = 0, sqrtPhis = 0, dsqrtPhis_dVb = 0, Xdep = 0, dXdep_dVb = 0, Leff = 0;
  // Threshold and swing.
  double Theta0 = 0, dTheta0_dVb = 0, Vth_NarrowW = 0, Lpe_Vb = 0;
  double Vth = 0, dVth_dVb = 0, dVth_dVd = 0;
  double n = 0, dn_dVb = 0, dn_dVd = 0;
  // Gate overdrive.
  double Vgs_eff = 0, dVgs_eff_dVg = 0, Vgst = 0;
  double Vgsteff = 0, dVgsteff_dVg = 0, dVgsteff_dVd = 0, dVgsteff_dVb = 0;
  // Width, series resistance and bulk charge.
  double Weff = 0, dWeff_dVg = 0, dWeff_dVb = 0;
  bool rdsMod = false;
  double Rds = 0, dRds_dVg = 0, dRds_dVb = 0;
  double Abulk0 = 0, dAbulk0_dVb = 0, Abulk = 0, dAbulk_dVg = 0, dAbulk_dVb = 0;
  // Mobility and saturation.
  double ueff = 0, dueff_dVg = 0, dueff_dVd = 0, dueff_dVb = 0;
  double WVCoxRds = 0, Esat = 0, EsatL = 0, dEsatL_dVg = 0, dEsatL_dVd = 0, dEsatL_dVb = 0;
  double Lambda = 0, Vgst2Vtm = 0;
  // dLambda_dVg / Lambda^2, and the slopes of ln(Rds Weff) by Vg and Vb.
  double lambdaSlope = 0, dlnWR_dVg = 0, dlnWR_dVb = 0;
  double Vdsat = 0, dVdsat_dVg = 0, dVdsat_dVd = 0, dVdsat_dVb = 0;
  double Vdseff = 0, dVdseff_dVg = 0, dVdseff_dVd = 0, dVdseff_dVb = 0, diffVds = 0;
  double Vasat = 0, dVasat_dVg = 0, dVasat_dVb = 0, dVasat_dVd = 0;
  // Oxide capacitance, gain and the linear-region current.
  double Coxeff = 0, CoxeffWovL = 0, beta = 0, dbeta_dVg = 0, dbeta_dVd = 0, dbeta_dVb = 0;
  double gche = 0, Idl = 0, dIdl_dVg = 0, dIdl_dVd = 0, dIdl_dVb = 0;
  // Output resistance.
  double FP = 0, dFP_dVg = 0;
  double Cclm = 0, dCclm_dVg = 0, dCclm_dVb = 0, dCclm_dVd = 0;
  double VACLM = 0, dVACLM_dVg = 0, dVACLM_dVb = 0, dVACLM_dVd = 0;
  double VADIBL = 0, dVADIBL_dVg = 0, dVADIBL_dVb = 0, dVADIBL_dVd = 0;
  double Va = 0, dVa_dVg = 0, dVa_dVb = 0, dVa_dVd = 0;
  double VADITS = 0, dVADITS_dVg = 0, dVADITS_dVd = 0;
  double VASCBE = 0, dVASCBE_dVg = 0, dVASCBE_dVd = 0, dVASCBE_dVb = 0;
  // Currents.
  double Idsa = 0, dIdsa_dVg = 0, dIdsa_dVd = 0, dIdsa_dVb = 0;
  double Ids = 0, Gm = 0, Gds = 0, Gmb = 0, cdrain = 0;
  // The slopes of Ids by the terminal voltages, through Vgsteff.
  double dIds_dVd = 0, dIds_dVb = 0, dIds_dVg = 0;
  // Gate tunnelling.
  bool igc = false, igb = false;
  double Vfb = 0, Voxacc = 0, dVoxacc_dVg = 0, dVoxacc_dVb = 0;
  double Voxdepinv = 0, dVoxdepinv_dVg = 0, dVoxdepinv_dVd = 0, dVoxdepinv_dVb = 0;
  double vtTunnel = 0;

  // The source and drain junction diodes by DIOMOD, with their trap-assisted

  // The source and drain junction diodes by DIOMOD, with their trap-assisted
  // tunnelling and recombination under reverse bias.
  void JunctionDiodes();

  // The mode (drain and source exchanged for a negative Vds) and the oxide
  // and substrate of the material model.
  void ModeAndMaterial();

  // The effective body bias, clamped below the surface potential, and the
  // depletion width it gives.
  void EffectiveBodyBias();

  // The threshold voltage: body effect, short-channel and narrow-width
  // roll-off, temperature and DIBL.
  void ThresholdVoltage();

  // The subthreshold swing factor n.
  void SubthresholdSwing();

  // The drain-induced threshold shift of the pocket implant.
  void PocketImplantShift();

  // Poly-gate depletion and the effective gate overdrive Vgsteff, smooth
  // from subthreshold to strong inversion.
  void EffectiveGateOverdrive();

  // The bias-dependent effective width and the channel's series resistance.
  void EffectiveWidthAndSeriesResistance();

  // The bulk charge factor Abulk.
  void BulkChargeFactor();

  // The effective mobility by MOBMOD.
  void Mobility();

  // The saturation field and the saturation voltage Vdsat.
  void SaturationVoltage();

  // The effective drain voltage Vdseff, smooth through Vdsat.
  void EffectiveDrainVoltage();

  // Velocity overshoot raising the saturation field.
  void VelocityOvershoot();

  // The Early voltage at saturation Vasat.
  void SaturationEarlyVoltage();

  // The effective oxide capacitance of the DC current and the gain factor beta.
  void OxideCapacitanceAndBeta();

  // The linear-region current with the series resistance.
  void LinearRegionCurrent();

  // The Early voltages of channel-length modulation and DIBL.
  void ClmAndDiblEarlyVoltages();

  // The Early voltages of drain-induced threshold shift and of the
  // substrate current's body effect.
  void DitsAndScbeEarlyVoltages();

  // The channel current with the output-resistance terms.
  void ChannelCurrent();

  // The substrate current of impact ionisation.
  void ImpactIonisation();

  // The drain current with the substrate current's body effect and
  // ballistic transport, and its conductances.
  void DrainCurrent();

  // The intrinsic-input conductance of the gate-resistance and NQS models.
  void GateResistanceConductance();

  // The bias-dependent source and drain resistances.
  void SeriesResistances();

  // Gate-induced drain and source leakage.
  void GidlAndGisl();

  // The oxide voltages in accumulation and in depletion or inversion that
  // drive gate tunnelling.
  void OxideVoltages();

  // Gate-to-channel tunnelling split between source and drain, and the
  // source and drain edge tunnelling.
  void GateChannelTunnelling();

  // Gate-to-body tunnelling in accumulation and in depletion or inversion.
  void GateBulkTunnelling();

  // The currents and conductances of all fingers, and the sums of each group.
  void FingerScaling();

  // The values the noise model reads.
  void NoiseValues();

  // What the charge model reads, in the mode's frame.
  void Publish();
};

}  // namespace orvx::b4dc
