/*
 * Looks up a device's operating-point quantity by its listing label and returns it as a double.
 * The record's dynamic type picks one of three static tables, and a linear search there finds the
 * row whose small function reads or computes the value. The row functions downcast without a check
 * of their own, so they rely on that type test having been made first. Nothing is cached here: EKV
 * and IGBT rows mostly read fields the record already holds, while BSIM4 rows derive their values
 * on demand.
 */
#include "devices/common/named_quantities.h"

#include <cstring>

#include "devices/bsim4/bsim4.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"

namespace orvx {

namespace {

// One table row. The macros fill the function pointer with a lambda that captures nothing, which
// is what lets it convert to a plain pointer; anything a row needs must come from the context or
// the device.
struct Entry {
  const char* name;
  double (*value)(LoadContext& context, const CDevice& device);
};

// The match is exact and case-sensitive, so "Id" finds the EKV drain current and "id" does not.
// The first matching row wins. A result of 0 can mean an unknown name as well as a quantity that
// is really zero.
template <std::size_t N>
double Find(const Entry (&table)[N], LoadContext& context, const CDevice& device, const char* name) {
  for (const Entry& e : table)
    if (!std::strcmp(e.name, name)) return e.value(context, device);
  return 0;
}

// Turns a stored conductance into the resistance to show: 0.01 gives 100. A conductance of 0 gives
// 0 instead of a division by zero.
double Reciprocal(double g) { return g == 0 ? 0 : 1 / g; }

// ---- EKV

const CEkvRecord& Ekv(const CDevice& d) { return static_cast<const CEkvRecord&>(d); }

// A junction charge the load keeps in the device's state slots (0 without
// states, as in a run that has none).
double EkvState(LoadContext& t, const CDevice& d, int offset) {
  // The sign is tested before the cast, because a negative index turned into an unsigned one would
  // become huge. With firstState 40 and offset 12 the slot is 52, which is read when the state
  // vector has at least 53 entries and gives 0 otherwise.
  if (d.firstState < 0) return 0;
  const std::size_t i = static_cast<std::size_t>(d.firstState + offset);
  return i < t.state.size() ? t.state[i] : 0;
}

// The expression sees the record as e. The cast to void keeps rows with a constant expression from
// raising an unused-variable warning, and the cast to double gives every row the same return type.
#define EKV(label, expr)                        \
  {                                             \
    label, [](LoadContext&, const CDevice& d) { \
      const CEkvRecord& e = Ekv(d);             \
      (void)e;                                  \
      return static_cast<double>(expr);         \
    }                                           \
  }

// The labels are lookup keys, so their uneven spelling and case have to stay as callers ask for
// them. The trd and trs rows subtract a separately listed part from the stored total: a total of
// 12 with trdc at 2 shows trd as 10.
const Entry kEkv[] = {
    EKV("Cbd(at v=0)", e.czbd),
    EKV("Cbdsw(at v=0)", e.czbdsw),
    EKV("Cbs(at v=0)", e.czbs),
    EKV("Cbssw(at v=0)", e.czbssw),
    EKV("gbd", e.gbd),
    EKV("gbs", e.gbs),
    EKV("gds", e.gds),
    EKV("gm", e.gm),
    EKV("gmb", e.gmbs),
    EKV("gms", e.gms),
    EKV("Ibd", e.cbd),
    EKV("Ibs", e.cbs),
    EKV("Id", e.cd),
    EKV("If", e.eval.forward),
    EKV("ir", e.eval.reverse),
    EKV("irprime", e.eval.reverseDerivative),
    EKV("isub", e.isub),
    EKV("n_slope", e.eval.n),
    {"qbd", [](LoadContext& t, const CDevice& d) { return EkvState(t, d, 12); }},
    {"qbs", [](LoadContext& t, const CDevice& d) { return EkvState(t, d, 16); }},
    EKV("rd", Reciprocal(e.drainConductance)),
    EKV("rs", Reciprocal(e.sourceConductance)),
    EKV("rg", Reciprocal(e.gateConductance)),
    EKV("rb", Reciprocal(e.bulkConductance)),
    // The model has no temperature-dependent AF or tau: both rows read 0.
    EKV("taf", 0),
    EKV("tau", 0),
    EKV("tcbd", e.cbdT),
    EKV("tcbs", e.cbsT),
    EKV("tcj", e.cjT),
    EKV("tcjsw", e.cjswT),
    EKV("tibb", e.ibbT),
    EKV("tis", e.isT),
    EKV("tjs", e.jsT),
    EKV("tjsw", e.jswT),
    EKV("tkp", e.kpT),
    EKV("tpb", e.pbT),
    EKV("tpbsw", e.pbswT),
    EKV("tphi", e.phiT),
    EKV("trd", e.drainTotalT - e.rdcT),
    EKV("trdc", e.rdcT),
    EKV("trs", e.sourceTotalT - e.rscT),
    EKV("trsc", e.rscT),
    EKV("trsh", e.rshT),
    EKV("tucrit", e.ucritT),
    EKV("tvto", e.vtoT),
    EKV("vcrit_drain", e.drainVcrit),
    EKV("vcrit_source", e.sourceVcrit),
    EKV("vbd", e.vbd),
    EKV("vbs", e.vbs),
    EKV("vds", e.vds),
    EKV("vdsat", e.vdsat),
    EKV("vgeff", e.lastGate),
    EKV("vgprime", e.eval.vgprime),
    EKV("vgs", e.vgs),
    EKV("vgstar", e.eval.vgstar),
    EKV("vp", e.eval.vp),
    EKV("vth", e.von),
    EKV("ad(eff)", e.drainArea),
    EKV("as(eff)", e.sourceArea),
    EKV("pd(eff)", e.drainPerimeter),
    EKV("ps(eff)", e.sourcePerimeter),
};
#undef EKV

// ---- IGBT (charges in the order Qgs, Qds, Qgd, Qb, Qcer, Qmult)

#define IGBT(label, expr)                                 \
  {                                                       \
    label, [](LoadContext&, const CDevice& d) {           \
      const auto& g = static_cast<const CIgbtRecord&>(d); \
      return static_cast<double>(expr);                   \
    }                                                     \
  }

// The capacitance and charge rows pick their element by position, so reordering the record's
// charges array would silently put values under the wrong labels. Index 3, for example, serves
// both CEB and QEB.
const Entry kIgbt[] = {
    IGBT("PD", g.dissipated),
    IGBT("CGS", g.charges[0].capacitance),
    IGBT("CDS", g.charges[1].capacitance),
    IGBT("CDG", g.charges[2].capacitance),
    IGBT("CEB", g.charges[3].capacitance),
    IGBT("CCER", g.charges[4].capacitance),
    IGBT("CMULT", g.charges[5].capacitance),
    IGBT("IC", g.collectorCurrent),
    IGBT("IBSS", g.ibss),
    IGBT("ICSS", g.icss),
    IGBT("IMULT", g.imult),
    IGBT("IMOS", g.imos),
    IGBT("IT", g.it),
    IGBT("QGS", g.charges[0].charge),
    IGBT("QDS", g.charges[1].charge),
    IGBT("QDG", g.charges[2].charge),
    IGBT("QEB", g.charges[3].charge),
    IGBT("QCER", g.charges[4].charge),
    IGBT("QMULT", g.charges[5].charge),
    IGBT("VAE", g.vae),
    IGBT("VDS", g.vds),
    IGBT("VEB", g.veb),
};
#undef IGBT

// ---- BSIM4

// The operating point is worked out from the evaluation on each read.
#define B4(field)                                                                                         \
  {                                                                                                       \
#field, [](LoadContext&, const CDevice& d) {                                                          \
      return Bsim4OperatingPointOf(static_cast<const CBSim4Device&>(d)).field;                            \
    }                                                                                                     \
  }

// The label is the field name turned into text, so renaming a field of the operating point also
// renames the quantity callers must ask for.
const Entry kBsim4[] = {
    B4(capbd), B4(capbs), B4(cbb),   B4(cbd),  B4(cbg),   B4(cbs),   B4(cdb),   B4(cdd), B4(cdg), B4(cds),
    B4(cgb),   B4(cgd),   B4(cgg),   B4(cgs),  B4(csb),   B4(csd),   B4(csg),   B4(css), B4(gds), B4(gm),
    B4(gmbs),  B4(ibd),   B4(ibs),   B4(id),   B4(igb),   B4(igcd),  B4(igcs),  B4(igd), B4(igidl),
    B4(igisl), B4(igs),   B4(isub),  B4(qb),   B4(gcrg),  B4(qd),    B4(qdef),  B4(qg),  B4(qs),  B4(gtau),
    B4(vbs),   B4(vds),   B4(vdsat), B4(vgs),  B4(vth),
};
#undef B4

}  // namespace

// A null device or name gives 0 before any cast or comparison. Each table is entered just after
// its own dynamic_cast succeeds, so a new family needs both a table and a test here.
double NamedOperatingPointQuantity(LoadContext& context, CDevice* device, const char* name) {
  if (!device || !name) return 0;
  if (dynamic_cast<CEkvRecord*>(device)) return Find(kEkv, context, *device, name);
  if (dynamic_cast<CIgbtRecord*>(device)) return Find(kIgbt, context, *device, name);
  if (dynamic_cast<CBSim4Device*>(device)) return Find(kBsim4, context, *device, name);
  return 0;
}

}  // namespace orvx
