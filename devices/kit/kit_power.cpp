/*
 * Turns the kit's branch currents into terminal currents and into dissipated and stored power. For
 * the large-signal case, a hook picked by record name gathers the instance's outputs by name into
 * a positional array, and a family method combines them with the node voltages and charge-slot
 * currents of the load context. For AC, the kit's derivatives are multiplied by small-signal node
 * values, and each contribution goes to an accumulator chosen by device class. Both paths also add
 * to totals kept in the context, which nothing here resets, so running a pass twice on the same
 * totals counts its power twice.
 */
#include "devices/kit/kit_power.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "devices/common/family_load.h"
#include "engine/context/ac_system.h"
#include "engine/devices/load_context.h"

namespace orvx::kit {
namespace {

using Complex = std::complex<double>;

// Null when any link from the device to its load context is absent; DeviceView::valid() reports
// that case to the power methods.
LoadContext* LoadOf(const CDevice* device) { return device && device->header ? device->header->load : nullptr; }

// The small-signal data hangs off the header's owner, not off the load context that LoadOf
// returns.
SmallSignalContext* SmallSignalOf(const CDevice* device) {
  return device && device->header && device->header->owner ? &SmallSignalContextOf(*device->header->owner)
                                                            : nullptr;
}

// The present node voltages and charge-slot currents of one device.
class DeviceView {
 public:
  // The device is dereferenced at once and must not be null. The context may be null: the readers
  // then give 0, but Power() uses it unchecked, so valid() has to be tested first.
  explicit DeviceView(CKitDevice* device) : d_(*device), t_(LoadOf(device)) {}
  bool valid() const { return t_ != nullptr; }
  // Equation 0 is ground and reads as 0 V, as does an index beyond the solution vector.
  double V(int node) const {
    return t_ && node > 0 && static_cast<std::size_t>(node) < t_->solution.size()
               ? t_->solution[static_cast<std::size_t>(node)]
               : 0.0;
  }
  // Current of charge slot k (the first of its four entries).
  double i(int slot) const {
    if (!t_ || slot < 0) return 0;
    // Charge slots are four state entries apart: with firstState 100, slot 3 is read at entry 112.
    const std::size_t h = static_cast<std::size_t>(d_.firstState) + 4 * static_cast<std::size_t>(slot);
    return h < t_->stateDerivative.size() ? t_->stateDerivative[h] : 0.0;
  }
  // Current at a state offset (in entries).
  double at(int offset) const {
    // Unlike i(), the offset already counts entries and is not multiplied by four. A negative
    // offset gives no current, so an absent charge drops out of the sums.
    if (!t_ || offset < 0) return 0;
    const std::size_t h = static_cast<std::size_t>(d_.firstState) + static_cast<std::size_t>(offset);
    return h < t_->stateDerivative.size() ? t_->stateDerivative[h] : 0.0;
  }
  // The conductance is the device's own current value, which may differ from the kit's default
  // while it is raised.
  double gmin() const { return d_.kit ? d_.kit->minimumConductance : 0.0; }
  // Stores PD and PS and adds them to the context's totals.
  void Power(double pd, double ps) const {
    // One value that is not finite drops both, since a NaN added to the shared totals would spoil
    // them for every device that follows. The device then keeps its earlier powers.
    if (!std::isfinite(pd) || !std::isfinite(ps)) return;
    d_.powerDissipated = pd;
    d_.powerStored = ps;
    t_->powerTotals[kTotalDissipated] += pd;
    t_->powerTotals[kTotalStored] += ps;
  }

 private:
  CKitDevice& d_;
  LoadContext* t_;
};

double Sq(double x) { return x * x; }

void MosCurrents(CKitMosDevice& d, double id, double is, double ig) {
  // The four currents are replaced together or not at all, so they stay a matching set from one
  // evaluation.
  if (!std::isfinite(id) || !std::isfinite(is) || !std::isfinite(ig)) return;
  d.terminals[kKitDrain].present = id;
  d.terminals[kKitSource].present = is;
  d.terminals[kKitGate].present = ig;
  // The bulk current closes the sum of the four terminals to zero: with 1 mA at the drain, -1.2 mA
  // at the source and none at the gate, 0.2 mA flows in at the bulk.
  d.terminals[kKitBulk].present = -(id + is + ig);
}

// Charge slots of the PSP methods: Q(BP_S), Q(BD_D), Q(BS_S), Q(GP_BP),
// Q(GP_D), Q(GP_S), Q(D_S).
void PspPower(CKitDevice* device, const double* v, const int (&slot)[7]) {
  // The cast is unchecked; the hook table is what pairs this method with PSP records only.
  auto& d = *static_cast<CKitPspDevice*>(device);
  DeviceView x(device);
  if (!x.valid()) return;
  // The enumerators index v and therefore follow the order of the names in PSP_VALUES.
  enum { B_BI, BD_BI, BS_BI, BP_BI, G_GP, BD_D, BS_S, GP_BP, S_D, S_BP, GP_D, GP_S, D_S, D_BP };
  const double vd = x.V(d.drain), vs = x.V(d.source), vg = x.V(d.gate), vb = x.V(d.bulk);
  const double vgp = x.V(d.gp), vbp = x.V(d.bp), vbi = x.V(d.bi), vbs = x.V(d.bs), vbd = x.V(d.bd);
  double q[7];
  // slot translates the seven charges, in the order given above, to the device's charge slots, so
  // that the sums below are the same for both PSP variants.
  for (int k = 0; k < 7; ++k) q[k] = x.i(slot[k]);
  const double gmin = x.gmin(), vds = vd - vs;
  if (d.currentsRequested) {
    // A current named X_Y flows from X to Y: it counts plus at X and minus at Y. D_S is thus added
    // at the drain and subtracted at the source, and the minimum conductance between the two is
    // treated the same way.
    const double id = v[D_S] - v[S_D] - v[BD_D] + v[D_BP] - v[GP_D] - q[1] - q[4] + q[6] + gmin * vds;
    const double is = v[S_D] - v[D_S] - v[BS_S] + v[S_BP] - v[GP_S] - q[0] - q[2] - q[5] - q[6] - gmin * vds;
    const double ig = v[GP_D] + v[GP_S] + q[3] + q[4] + q[5];
    MosCurrents(d, id, is, ig);
  }
  if (d.powerRequested) {
    // Each term is a branch current times the voltage across that same branch, so the drops
    // between the terminals and the inner nodes count too, such as vg - vgp for G_GP. The minimum
    // conductance carries gmin * vds and so adds gmin * vds squared.
    const double pd = vds * v[D_S] + (vs - vd) * v[S_D] + (vs - vbp) * v[S_BP] + (vd - vbp) * v[D_BP] +
                      (vgp - vd) * v[GP_D] + (vgp - vs) * v[GP_S] + (vbs - vs) * v[BS_S] +
                      (vbd - vd) * v[BD_D] + (vg - vgp) * v[G_GP] + (vb - vbi) * v[B_BI] +
                      (vbs - vbi) * v[BS_BI] + (vbd - vbi) * v[BD_BI] + (vbp - vbi) * v[BP_BI] +
                      gmin * Sq(vds);
    // The voltages follow the direction of the charge currents in q. A term is negative while its
    // charge gives energy back, so the sum can have either sign.
    const double ps = (vbp - vs) * q[0] + (vbd - vd) * q[1] + (vbs - vs) * q[2] + (vgp - vbp) * q[3] +
                      (vgp - vd) * q[4] + (vgp - vs) * q[5] + vds * q[6];
    x.Power(pd, ps);
  }
}

}  // namespace

// The conduction current is the single named value and the charge current is slot 0; both run from
// anode to cathode, so one voltage serves for both powers.
void ComputeJuncapPower(CKitDevice* device, const double* values) {
  auto& d = *static_cast<CKitJuncapDevice*>(device);
  DeviceView x(device);
  if (!x.valid()) return;
  const double j = values[0], v = x.V(d.anode) - x.V(d.cathode), q = x.i(0);
  // Testing the sum covers both parts at once, because a NaN or an infinity in either leaves the
  // sum not finite.
  if (d.currentsRequested && std::isfinite(j + q)) d.current.present = j + q;
  if (d.powerRequested) x.Power(v * j + x.gmin() * Sq(v), v * q);
}

// Serves two groups of records. The group whose plan has empty names for the three gate currents
// gets 0 for them, and those terms vanish.
void ComputeMos11Power(CKitDevice* device, const double* values) {
  auto& d = *static_cast<CKitMosDevice*>(device);
  DeviceView x(device);
  if (!x.valid()) return;
  const double ids = values[0], idb = values[1], isb = values[2], igd = values[3], igs = values[4],
               igb = values[5];
  const double vd = x.V(d.drain), vs = x.V(d.source), vg = x.V(d.gate), vb = x.V(d.bulk);
  // The directions can be read from the stored power below: slot 0 runs from drain to gate, slot 1
  // from gate to source, slot 2 from source to gate and slot 3 from bulk to gate. The signs in the
  // terminal sums depend on this, so a change to one must be made in the other.
  const double i0 = x.i(0), i1 = x.i(1), i2 = x.i(2), i3 = x.i(3);
  if (d.currentsRequested)
    MosCurrents(d, ids + idb - igd + i0, isb - ids - igs - i1 + i2, igs + igd + igb - i0 + i1 - i2 - i3);
  if (d.powerRequested)
    x.Power((vd - vs) * ids + (vd - vb) * idb + (vs - vb) * isb + (vg - vd) * igd + (vg - vs) * igs +
                (vg - vb) * igb + x.gmin() * Sq(vd - vs),
            (vd - vg) * i0 + (vg - vs) * i1 + (vs - vg) * i2 + (vb - vg) * i3);
}

// Uses the same four charge directions as the MOS Model 11 method, but has no conduction current
// at the gate: only charge currents reach that terminal.
void ComputeMos20Power(CKitDevice* device, const double* values) {
  auto& d = *static_cast<CKitMosDevice*>(device);
  DeviceView x(device);
  if (!x.valid()) return;
  const double ids = values[0], idb = values[1], isb = values[2];
  const double vd = x.V(d.drain), vs = x.V(d.source), vg = x.V(d.gate), vb = x.V(d.bulk);
  const double i0 = x.i(0), i1 = x.i(1), i2 = x.i(2), i3 = x.i(3);
  if (d.currentsRequested) MosCurrents(d, ids + idb + i0, isb - ids - i1 + i2, i1 - i0 - i2 - i3);
  if (d.powerRequested)
    x.Power((vd - vs) * ids + (vd - vb) * idb + (vs - vb) * isb + x.gmin() * Sq(vd - vs),
            (vd - vg) * i0 + (vg - vs) * i1 + (vs - vg) * i2 + (vb - vg) * i3);
}

void ComputeMos3140Power(CKitDevice* device, const double* values) {
  auto& d = *static_cast<CKitMosDevice*>(device);
  DeviceView x(device);
  if (!x.valid()) return;
  const double ids = values[0];
  const double vd = x.V(d.drain), vs = x.V(d.source), vg = x.V(d.gate), vb = x.V(d.bulk);
  // These slots are laid out differently from the two methods above: drain to source, gate to
  // source, gate to drain, bulk to source and bulk to drain. Slots 3 and 4 do not appear in the
  // gate current and reach the bulk through the closing sum in MosCurrents.
  const double i0 = x.i(0), i1 = x.i(1), i2 = x.i(2), i3 = x.i(3), i4 = x.i(4);
  if (d.currentsRequested) MosCurrents(d, ids + i0 - i2 - i4, -ids - i0 - i1 - i3, i1 + i2);
  if (d.powerRequested)
    x.Power((vd - vs) * ids + x.gmin() * Sq(vd - vs),
            (vd - vs) * i0 + (vg - vs) * i1 + (vg - vd) * i2 + (vb - vs) * i3 + (vb - vd) * i4);
}

// The seven charges lie in consecutive slots here, in the order PspPower expects.
void ComputePspPower(CKitDevice* device, const double* values) {
  PspPower(device, values, {0, 1, 2, 3, 4, 5, 6});
}

// Only the first charge keeps its slot; the other six are at slots 10 to 15. The charge BD_D, for
// example, is read 40 entries after the device's first state.
void ComputePspNqsPower(CKitDevice* device, const double* values) {
  PspPower(device, values, {0, 10, 11, 12, 13, 14, 15});
}

void ComputeMextramPower(CKitDevice* device, const double* v) {
  auto& d = *static_cast<CKitMextramDevice*>(device);
  DeviceView x(device);
  if (!x.valid()) return;
  // Indexes v in the order of MEXTRAM_VALUES. The three substrate currents are not adjacent: ISF
  // is entry 11, ISUB and XISUB are entries 14 and 15.
  enum { RC, RE, RB, XIBR, IC1C2, IN, IAVL, IBF, IB1B2, SIB1, IBR, ISF, RCBLX, RCBLI, ISUB, XISUB };
  const bool sub = d.hasSubstrate != 0;
  double q[10];
  // The charges of this family are found through a table of entry offsets instead of fixed slots,
  // hence at() and not i().
  for (int k = 0; k < 10; ++k) q[k] = x.at(d.stateOffsets[k]);
  const double vb = x.V(d.base), ve = x.V(d.emitter), vc = x.V(d.collector), vs = x.V(d.substrate);
  const double vb1 = x.V(d.base1), vb2 = x.V(d.base2), vc1 = x.V(d.collector1), vc2 = x.V(d.collector2);
  const double vc3 = x.V(d.collector3), vc4 = x.V(d.collector4), ve1 = x.V(d.emitter1);
  // Without a substrate pin these currents are forced to 0, so the base current below needs no
  // case of its own.
  const double xisub = sub ? v[XISUB] : 0.0, isf = sub ? v[ISF] : 0.0, isub = sub ? v[ISUB] : 0.0;
  if (d.currentsRequested) {
    // q[8] and q[9] run from the base terminal to the collector and emitter terminals. They are
    // subtracted at those two and added at the base, and so cancel in the sum of all terminals.
    const double ic = v[RC] - q[8], ie = v[RE] - q[9], ib = v[RB] + v[XIBR] + xisub + q[5] + q[8] + q[9];
    if (std::isfinite(ic + ie + ib)) {
      d.terminals[kKitCollector].present = ic;
      d.terminals[kKitEmitter].present = ie;
      d.terminals[kKitBase].present = ib;
      d.terminals[kKitSubstrate].present = -(ic + ie + ib);
    }
  }
  if (d.powerRequested) {
    const double gmin = x.gmin();
    // The RCBLI term enters by its magnitude, so it adds to the dissipation whichever direction
    // the kit reports for that current.
    double pd = (vc - vc3) * v[RC] + (vb - vb1) * v[RB] + (ve - ve1) * v[RE] + (vc1 - vc2) * v[IC1C2] +
                (vc2 - ve1) * v[IN] + (vb2 - vc2) * v[IAVL] + (vb2 - ve1) * v[IBF] + (vb1 - vb2) * v[IB1B2] +
                (vb1 - ve1) * v[SIB1] + (vb1 - vc4) * v[IBR] + (vb - vc3) * v[XIBR] + (vc3 - vc4) * v[RCBLX] +
                std::fabs((vc4 - vc1) * v[RCBLI]) +
                gmin * (Sq(vb2 - ve1) + Sq(vc1 - vc2) + Sq(vb2 - vc2) + Sq(vb1 - vb2));
    double ps = (vb2 - vc2) * q[0] + (vb2 - ve1) * q[1] + (vb1 - vb2) * q[2] + (vb1 - ve1) * q[3] +
                (vb1 - vc4) * q[4] + (vb - vc3) * q[5] + (vb - vc) * q[8] + (vb - ve) * q[9];
    // Node voltage vs is used in this block only; for a device without a substrate pin it means
    // nothing and must stay out of the sums above.
    if (sub) {
      pd += (vb - vs) * xisub + (vs - vc1) * isf + (vb1 - vs) * isub + gmin * Sq(vs - vc1);
      ps += (vs - vc1) * q[6];
    }
    x.Power(pd, ps);
  }
}

void ComputeModellaPower(CKitDevice* device, const double* v) {
  auto& d = *static_cast<CKitModellaDevice*>(device);
  DeviceView x(device);
  if (!x.valid()) return;
  // Indexes v in the order of the names in the bjt500 row of kHookPlans.
  enum { ILAT, IRV, IBR, IVF, IBF, ISC, ISE, ISF, IB2B, IB1B, REEX, REIN, RCEX, RCIN, RSB };
  const double vb = x.V(d.base), ve = x.V(d.emitter), vc = x.V(d.collector), vs = x.V(d.substrate);
  const double vb1 = x.V(d.base1), vb2 = x.V(d.base2), vc1 = x.V(d.collector1), vc2 = x.V(d.collector2);
  const double ve1 = x.V(d.emitter1), ve2 = x.V(d.emitter2);
  const double i0 = x.i(0), i1 = x.i(1), i2 = x.i(2), i3 = x.i(3), i4 = x.i(4);
  if (d.currentsRequested) {
    // RCEX and REEX run from the inner nodes out to the terminals, so the currents into the device
    // are their negatives. The substrate is summed from its branches, and the base takes the
    // remainder, unlike Mextram, where the substrate does.
    const double ic = -v[RCEX], ie = -v[REEX], is = v[RSB] + v[ISF] - v[ISC] - v[ISE] + i4;
    if (std::isfinite(ic + ie + is)) {
      d.terminals[kKitCollector].present = ic;
      d.terminals[kKitEmitter].present = ie;
      d.terminals[kKitSubstrate].present = is;
      d.terminals[kKitBase].present = -(ic + ie + is);
    }
  }
  if (d.powerRequested) {
    // As the voltages show, each series resistance is measured from the node its current leaves:
    // RCEX from vc2 to vc, REEX from ve2 to ve.
    const double pd = (vc1 - ve1) * v[ILAT] + (vc2 - ve1) * v[IRV] + (vc2 - vb2) * v[IBR] +
                      (ve2 - vc1) * v[IVF] + (ve2 - vb1) * v[IBF] + (vc2 - vs) * v[ISC] +
                      (ve2 - vs) * v[ISE] + (vs - vb) * v[ISF] + (vb2 - vb) * v[IB2B] + (vb1 - vb) * v[IB1B] +
                      (ve2 - ve) * v[REEX] + (ve1 - ve2) * v[REIN] + (vc2 - vc) * v[RCEX] +
                      (vc1 - vc2) * v[RCIN] + (vs - vb) * v[RSB] +
                      x.gmin() * (Sq(vc1 - vb) + Sq(ve1 - vb) + Sq(vs - vb));
    const double ps =
        (vc1 - vb) * i0 + (ve1 - vb) * i1 + (vc2 - vb2) * i2 + (ve2 - vb1) * i3 + (vs - vb) * i4;
    x.Power(pd, ps);
  }
}

namespace {

using PowerMethod = void (*)(CKitDevice*, const double*);

// The named kit currents a record's hook hands its method; "" stands for a
// value the record has no output of (0).
struct HookPlan {
  // Names are matched as whole words, so they need exactly one space between them.
  const char* records;  // space-separated record names
  PowerMethod method;
  // The position of a name is its index in the array the method receives, so a missing value needs
  // "" as a place holder. Sixteen is also the size of the array in Hook, and count must not exceed
  // it.
  const char* values[16];
  int count;
};

// Shared by both PSP rows. Inserting or moving a name shifts the currents after it, and the enum
// in PspPower has to change with it.
#define PSP_VALUES                                                                                        \
  {                                                                                                       \
    "I(B_BI)", "I(BD_BI)", "I(BS_BI)", "I(BP_BI)", "I(G_GP)", "I(BD_D)", "I(BS_S)", "I(GP_BP)", "I(S_D)", \
        "I(S_BP)", "I(GP_D)", "I(GP_S)", "I(D_S)", "I(D_BP)"                                              \
  }
// The substrate names are parameters so that a record without them can pass "" while RCBLX and
// RCBLI keep positions 12 and 13.
#define MEXTRAM_VALUES(ISF_, ISUB_, XISUB_)                                                                 \
  {                                                                                                         \
    "RC", "RE", "RB", "XIBR", "IC1C2", "IN", "IAVL", "IBF", "IB1B2", "SIB1", "IBR", ISF_, "RCBLX", "RCBLI", \
        ISUB_, XISUB_                                                                                       \
  }

// A row's index selects its Hook instantiation, and both arrays are derived from this one. Rows
// can therefore be added or reordered without touching anything else.
const HookPlan kHookPlans[] = {
    {"juncap", ComputeJuncapPower, {"G"}, 1},
    {"juncap200", ComputeJuncapPower, {"I(A_K)"}, 1},
    {"mos1100 mos1100e mos11010 mos11011 mos1101e mos11010t mos11011t mos1101et",
     ComputeMos11Power,
     {"IDS", "IDB", "ISB", "IGD", "IGS", "IGB"},
     6},
    {"mos11020 mos11021 mos1102e mos11020t mos11021t mos1102et",
     ComputeMos11Power,
     {"IDS", "IDB", "ISB", "", "", ""},
     6},
    {"mos2001 mos2001e mos2001t mos2001et mos2002 mos2002e", ComputeMos20Power, {"IDS", "IDB", "ISB"}, 3},
    {"mos3100 mos3100t mos40 mos40t", ComputeMos3140Power, {"IDS"}, 1},
    {"psp1020 psp1021 psp102e", ComputePspPower, PSP_VALUES, 14},
    {"pspnqs1020 pspnqs1021 pspnqs102e", ComputePspNqsPower, PSP_VALUES, 14},
    {"bjt504 bjt504t", ComputeMextramPower, MEXTRAM_VALUES("ISF", "ISUB", "XISUB"), 16},
    {"bjtd504 bjtd504t", ComputeMextramPower, MEXTRAM_VALUES("", "", ""), 16},
    {"bjt500 bjt500t",
     ComputeModellaPower,
     {"ILAT", "IRV", "IBR", "IVF", "IBF", "ISC", "ISE", "ISF", "IB2B", "IB1B", "REEX", "REIN", "RCEX", "RCIN",
      "RSB"},
     15},
};

// Compares lengths before characters, so "mos1100" does not match the entry "mos1100e": 7
// characters against 8.
bool ListsRecord(const char* records, const char* name) {
  const std::size_t n = std::strlen(name);
  for (const char* p = records; *p;) {
    const char* end = std::strchr(p, ' ');
    const std::size_t len = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (len == n && std::strncmp(p, name, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

// The first row that lists the name wins; a null or unlisted name has no plan.
const HookPlan* PlanOfRecord(const char* name) {
  if (!name) return nullptr;
  for (const HookPlan& plan : kHookPlans)
    if (ListsRecord(plan.records, name)) return &plan;
  return nullptr;
}

// A hook receives nothing but the device pointer, so the plan is fixed at compile time by one
// instantiation per row.
template <int Index>
void Hook(void* program) {
  // The untyped pointer is read back as a CDevice and only then narrowed, so callers must pass a
  // CDevice address, not that of a derived class turned straight into void*.
  auto* device = static_cast<CKitDevice*>(static_cast<CDevice*>(program));
  if (!device || !device->kit || !device->kit->handles || !device->kit->handles->instance) return;
  // Skips the search by name when neither result is wanted.
  if (!device->currentsRequested && !device->powerRequested) return;
  const HookPlan& plan = kHookPlans[Index];
  const kitlib::KitInstanceObject& object = *device->kit->handles->instance;
  // Zeroed first: an empty name, or one the instance has no output for, leaves its current at 0.
  double values[16] = {};
  for (int k = 0; k < plan.count; ++k) {
    if (!plan.values[k] || !*plan.values[k]) continue;
    // The outputs are searched afresh on each call and the first one with the name is taken, so
    // the plan does not depend on the order of the kit's outputs.
    for (const kitlib::KitOutput& o : object.outputs)
      if (o.name == plan.values[k]) {
        values[k] = o.value;
        break;
      }
  }
  plan.method(device, values);
}

template <std::size_t... I>
constexpr std::array<KitPowerHook, sizeof...(I)> MakeHooks(std::index_sequence<I...>) {
  // Expands to Hook<0>, Hook<1> and so on, which makes kHooks[i] the hook of kHookPlans[i].
  return {Hook<static_cast<int>(I)>...};
}
constexpr std::size_t kPlanCount = sizeof(kHookPlans) / sizeof(kHookPlans[0]);
const std::array<KitPowerHook, kPlanCount> kHooks = MakeHooks(std::make_index_sequence<kPlanCount>{});

// AC: the power of one contribution to one of the three accumulators and
// the context's complex totals.
void AddAcPower(Complex& accumulator, ComplexValue& total, Complex power) {
  accumulator += power;
  total.re += power.real();
  total.im += power.imag();
}

// Real and imaginary parts alternate in the vector: equation 3 is at entries 6 and 7. Ground,
// negative equations and indexes past the end give a zero phasor.
Complex NodeValue(const SmallSignalContext& t, int equation) {
  const std::size_t k = 2 * static_cast<std::size_t>(equation);
  if (equation <= 0 || k + 1 >= t.smallSignal.size()) return {};
  return {t.smallSignal[k], t.smallSignal[k + 1]};
}

}  // namespace

KitPowerHook KitPowerHookOf(const char* recordName) {
  const HookPlan* plan = PlanOfRecord(recordName);
  // The row's distance from the start of the plan table is its index in kHooks.
  return plan ? kHooks[static_cast<std::size_t>(plan - kHookPlans)] : nullptr;
}

// Also writes null into the slot of a record that has no plan, replacing whatever was there.
void InstallKitPowerHooks() {
  for (kitlib::KitModelRecord* record : kitlib::KitModelRecords())
    if (record) record->powerHook = KitPowerHookOf(record->name);
}

void AccumulateTwoTerminalAcCurrent(CKitDevice* device, int first, int /*second*/, Complex current) {
  auto& d = *static_cast<CKitJuncapDevice*>(device);
  // Position 0 as the starting node counts as current into the device; any other start is taken as
  // the reverse direction, so a pair (1, 0) carrying c contributes -c.
  d.current.ac += first == 0 ? current : -current;
}

void AccumulateBipolarAcCurrent(CKitDevice* device, int first, int second, Complex current) {
  auto& d = *static_cast<CKitBipolarDevice*>(device);
  // Kit order: collector, base, emitter, substrate. A Mextram device without
  // a substrate pin has no fourth terminal: its position 3 is another node.
  static constexpr int kBlock[4] = {kKitCollector, kKitBase, kKitEmitter, kKitSubstrate};
  // The cast gives null for a bipolar device of another class, which then has all four terminals.
  const auto* mextram = dynamic_cast<const CKitMextramDevice*>(device);
  const int terminals = mextram && !mextram->hasSubstrate ? 3 : 4;
  // A contribution enters at its first node and leaves at its second. Positions outside the
  // terminals are inner nodes or ground (-1) and are ignored, so a current between two inner nodes
  // changes no terminal.
  if (first >= 0 && first < terminals) d.terminals[kBlock[first]].ac += current;
  if (second >= 0 && second < terminals) d.terminals[kBlock[second]].ac -= current;
}

void AccumulateMosAcCurrent(CKitDevice* device, int first, int second, Complex current) {
  auto& d = *static_cast<CKitMosDevice*>(device);
  // Translates node positions, in the order drain, gate, source, bulk, to the indexes of the
  // terminal array.
  static constexpr int kBlock[4] = {kKitDrain, kKitGate, kKitSource, kKitBulk};
  if (first >= 0 && first < 4) d.terminals[kBlock[first]].ac += current;
  if (second >= 0 && second < 4) d.terminals[kBlock[second]].ac -= current;
}

// Splits each kit current and charge into contributions per controlling branch and sums their
// currents and powers. The caller must have cleared the terminal currents beforehand, since the
// accumulators only add to them.
int ComputeKitAcCurrents(CKitDevice* device, KitAcAccumulator accumulate) {
  SmallSignalContext* t = SmallSignalOf(device);
  // Cleared before the checks below, so a device without a context or kit instance shows zero
  // power and not a stale one.
  device->acPowerDissipated = device->acPowerStored = device->acPowerGenerated = {};
  KitInstance* k = device->kit;
  if (!t || !k || !k->handles || !k->handles->instance) return 0;
  const kitlib::KitInstanceObject& object = *k->handles->instance;
  const double omega = t->ac.omega;
  const Complex j(0, 1);
  // The map is shifted by one to hold kit node -1 at entry 0: kit node 2 is looked up at entry 3.
  // A node outside the map counts as ground.
  auto position = [k](int kitNode) {
    const int entry = kitNode + 1;
    const KitHandles* h = k->handles;
    return h->nodeMap && entry >= 0 && entry < h->nodeMapCount ? h->nodeMap[entry] : -1;
  };
  // Goes from kit node to device position to equation and then to the phasor; a position out of
  // range reads as 0.
  auto H = [&](int kitNode) {
    const int p = position(kitNode);
    return p >= 0 && p < k->nodePositionCount ? NodeValue(*t, k->nodePositions[1 + p]) : Complex{};
  };
  // A missing output or branch has derivative 0, so its contribution vanishes.
  auto derivative = [&object](const kitlib::KitOutputEntry& e, int branch) {
    if (e.output < 0 || static_cast<std::size_t>(e.output) >= object.outputs.size()) return 0.0;
    const auto& d = object.outputs[static_cast<std::size_t>(e.output)].derivatives;
    return branch >= 0 && static_cast<std::size_t>(branch) < d.size() ? d[static_cast<std::size_t>(branch)]
                                                                      : 0.0;
  };
  // The voltage phasor across a controlling branch, which need not lie between the nodes its
  // current flows through.
  auto across = [&](int branch) {
    if (branch < 0 || static_cast<std::size_t>(branch) >= object.branches.size()) return Complex{};
    const kitlib::KitBranch& b = object.branches[static_cast<std::size_t>(branch)];
    return H(b.posNode) - H(b.negNode);
  };
  auto emit = [&](const kitlib::KitNodePair& nodes, Complex current, Complex& accumulator,
                  ComplexValue& total, double sign) {
    if (!std::isfinite(current.real()) || !std::isfinite(current.imag())) return;
    const Complex v = H(nodes.posNode) - H(nodes.negNode);
    // Half the conjugate current times the voltage is the mean complex power of peak phasors. With
    // 2 V and 0.5 A in phase this gives 0.5; the sign -1 used for generated power turns it into
    // -0.5.
    AddAcPower(accumulator, total, sign * 0.5 * std::conj(current) * v);
    accumulate(device, position(nodes.posNode), position(nodes.negNode), current);
  };
  // The small-signal current is the sum of derivative times voltage over the controlling branches;
  // emitting the products one at a time gives the same sum.
  for (const kitlib::KitOutputEntry& e : object.currents)
    for (int branch : e.branches)
      emit({e.posNode, e.negNode}, derivative(e, branch) * across(branch), device->acPowerGenerated,
           t->ac.PGT, -1.0);
  for (const kitlib::KitOutputEntry& e : object.derivativeTerms) {
    // Uses the first branch only, and by magnitude, so this term never counts as negative
    // dissipation. The voltage is taken between the entry's own nodes.
    const double g = e.branches.empty() ? 0.0 : std::fabs(derivative(e, e.branches[0]));
    emit({e.posNode, e.negNode}, g * (H(e.posNode) - H(e.negNode)), device->acPowerDissipated, t->ac.PDT,
         1.0);
  }
  // The factor j * omega turns a charge derivative into a current. For 1 pF at omega 1e6 and 1 V
  // the current is j * 1e-6 and the power -j * 5e-7: a positive capacitance gives a negative
  // imaginary part.
  for (const kitlib::KitOutputEntry& e : object.charges)
    for (int branch : e.branches)
      emit({e.posNode, e.negNode}, j * omega * derivative(e, branch) * across(branch), device->acPowerStored,
           t->ac.PST, 1.0);
  // Like derivativeTerms these have one derivative across their own nodes, but here its sign is
  // kept.
  for (const kitlib::KitOutputEntry& e : object.singleCharges) {
    const double c = e.branches.empty() ? 0.0 : derivative(e, e.branches[0]);
    emit({e.posNode, e.negNode}, j * omega * c * (H(e.posNode) - H(e.negNode)), device->acPowerStored,
         t->ac.PST, 1.0);
  }
  // The minimum conductances are not among the kit's outputs, so their current and dissipation are
  // added here from the device's present value.
  for (const kitlib::KitNodePair& pair : object.minConductancePairs)
    emit(pair, k->minimumConductance * (H(pair.posNode) - H(pair.negNode)), device->acPowerDissipated,
         t->ac.PDT, 1.0);
  return 0;
}

int ComputeKitFamilyAcCurrents(CDeviceHeader& family) {
  for (CDevice* record = family.First(); record; record = CDeviceHeader::Next(record)) {
    CKitDevice* device = AsKitDevice(record);
    // A skipped device keeps the AC currents and powers of an earlier pass.
    if (!device || !device->kit || (!device->currentsRequested && !device->powerRequested)) continue;
    KitAcAccumulator accumulate;
    // The class decides both which terminal currents are cleared and which accumulator fits them.
    // The accumulators cast without a check, so the two choices must stay together.
    if (auto* juncap = dynamic_cast<CKitJuncapDevice*>(device)) {
      juncap->current.ac = {};
      accumulate = AccumulateTwoTerminalAcCurrent;
    } else if (auto* bipolar = dynamic_cast<CKitBipolarDevice*>(device)) {
      for (KitCurrentBlock& b : bipolar->terminals) b.ac = {};
      accumulate = AccumulateBipolarAcCurrent;
    } else if (auto* mos = dynamic_cast<CKitMosDevice*>(device)) {
      for (KitCurrentBlock& b : mos->terminals) b.ac = {};
      accumulate = AccumulateMosAcCurrent;
    } else {
      // A kit device of none of these classes has no accumulator and is passed over.
      continue;
    }
    if (const int code = ComputeKitAcCurrents(device, accumulate)) return code;
  }
  return 0;
}

}  // namespace orvx::kit
