// What the steps of the BSIM4 load share for one device: the working
// voltages, the intermediate values the DC evaluation hands to the charge
// model, and the capacitive values the charge step hands to the stamps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "catalog/bsim4_rows.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx {

class CThread;

// The working voltages of one instance (n-channel sense, internal source
// as reference) with the ones derived from them. Left unset when made
// (Bsim4Bias{} gives zeros): the load writes the nine independent ones by
// its iteration mode, then Derive the others.
struct Bsim4Bias {
  double vds, vgs, vbs, vges, vgms, vdbs, vsbs, vses, vdes, qdef;
  double vbd, vgd, vgb, vged, vgmd, vgmb, vdbd, vbs_jct, vbd_jct;
  // Recomputes the derived voltages from the nine independent ones.
  void Derive(bool bodyNetwork) {
    vbd = vbs - vds;
    vgd = vgs - vds;
    vgb = vgs - vbs;
    vged = vges - vds;
    vgmd = vgms - vds;
    vgmb = vgms - vbs;
    vdbd = vdbs - vds;
    vbs_jct = bodyNetwork ? vsbs : vbs;
    vbd_jct = bodyNetwork ? vdbd : vbd;
  }
};

// The slot of each binnable row in a device's binned set (-1 for the other
// rows), made when compiling: the charge steps read binned values by row
// on every load, and the search by row was close to half their own work.
inline constexpr auto kBsim4SlotOfRow = [] {
  std::array<std::int16_t, b4row::Count> slot{};
  slot.fill(-1);
  for (int i = 0; i < kBsim4BinnedCount; ++i)
    slot[static_cast<std::size_t>(kBsim4BinnedRows[static_cast<std::size_t>(i)])] =
        static_cast<std::int16_t>(i);
  return slot;
}();
static_assert(kBsim4SlotOfRow[b4row::VTH0] == Bsim4BinnedSlot(b4row::VTH0) &&
              kBsim4SlotOfRow[b4row::FGISL] == Bsim4BinnedSlot(b4row::FGISL));

// One instance's evaluation: the model values by row, the instance, the
// run's minimum conductance.
struct Bsim4Context {
  const double* m;  // the bound model's values
  const ModelRecord& model;
  CBSim4Device& d;
  double gmin;
  double type;  // +1 N-channel, -1 P-channel

  double B(int row) const { return d.binned[kBsim4SlotOfRow[static_cast<std::size_t>(row)]]; }
  bool Given(int row) const { return model.Given(row); }
};

// What the DC evaluation leaves for the charge model, in the mode's frame.
struct Bsim4Intermediate {
  double Vds = 0, Vgs = 0, Vbs = 0;
  double Vgs_eff = 0, dVgs_eff_dVg = 1;
  double Vbseff = 0, dVbseff_dVb = 1, Phis = 0, dPhis_dVb = -1, sqrtPhis = 0, dsqrtPhis_dVb = 0;
  double n = 1, dn_dVb = 0, dn_dVd = 0;
  double Vth = 0, dVth_dVb = 0, dVth_dVd = 0, Vgst = 0;
  double Abulk0 = 1, dAbulk0_dVb = 0;
  double Vtm = 0, epssub = 0;
};

// The capacitive conductances, partition fractions and equivalent charge
// currents of one instance. Left unset when made: the load has
// Bsim4CapacitiveConductances write every field, or resets it to zeros
// (clearing all 62 on every load was 1 % of the run).
struct Bsim4Capacitive {
  double gcggb, gcgdb, gcgsb, gcgbb, gcdgb, gcddb, gcdsb, gcdbb;
  double gcsgb, gcsdb, gcssb, gcsbb, gcbgb, gcbdb, gcbsb, gcbbb;
  double gcgmgmb, gcgmdb, gcgmsb, gcgmbb, gcdgmb, gcsgmb, gcbgmb;
  double gcdbdb, gcsbsb;
  double gqdef, gcqgb, gcqdb, gcqsb, gcqbb, ggtg, ggtd, ggts, ggtb;
  double dxpart, sxpart;
  double ddxpart_dVd, ddxpart_dVg, ddxpart_dVb, ddxpart_dVs;
  double dsxpart_dVd, dsxpart_dVg, dsxpart_dVb, dsxpart_dVs;
  double ceqqg, ceqqb, ceqqd, ceqqgmid, ceqqjs, ceqqjd, cqdef, cqcheq;
};

// The state slots of an instance (offsets from its first state slot).
inline constexpr int kB4QGate = 0, kB4QBulk = 4, kB4QDrain = 8, kB4QDef = 12, kB4QCheq = 16, kB4QBs = 20,
                     kB4QBd = 24, kB4QGmid = 28, kB4QSource = 32;
// The NQS charge deficit as stored in the state vector.
inline constexpr double kB4NqsScale = 1e-9;

// The DC part of the evaluation: junction diodes, mode, threshold,
// mobility, channel current, impact ionisation, series resistances, GIDL
// and GISL, gate tunnelling, gate resistance and the noise values, into
// the instance's evaluation record and mode.
void Bsim4EvaluateDc(const Bsim4Context& c, const Bsim4Bias& v, Bsim4Intermediate* out);

// The intrinsic charges and capacitances by CAPMOD with the NQS values
// (the charges-needed case with XPART >= 0); qcheq is the NQS channel charge.
void Bsim4IntrinsicCharges(const Bsim4Context& c, const Bsim4Intermediate& x, double* qcheq);

// The junction charges of both sides at the junction voltages, with
// capbs and capbd into the evaluation record.
void Bsim4JunctionCharges(const Bsim4Context& c, double vbs_jct, double vbd_jct, double* qbs, double* qbd);

// The overlap charges and capacitances at the gate-drain and gate-source
// voltages, scaled by NF, into the instance.
void Bsim4OverlapCharges(const Bsim4Context& c, double vgdx, double vgsx);

// The capacitive conductances of the mode with the run's coefficient ag0
// and the terminal charges: qgate, qbulk, qdrn enter as the intrinsic
// charges (the stored ones for a bypassed instance) and leave as the
// totals with the overlap charges; qsrc and qgmid are set.
void Bsim4CapacitiveConductances(const Bsim4Context& c, const Bsim4Bias& v, double ag0, double* qgate,
                                 double* qbulk, double* qdrn, double* qsrc, double* qgmid,
                                 Bsim4Capacitive* g);

}  // namespace orvx
