/*
 * Turns a device's linearised values into additions to the complex AC matrix. Callers describe a
 * stamp as a list of row, column, part and value, and one shared loop passes each entry to the
 * real or imaginary stamp call, stopping at the first nonzero code. The MOSFET stamp builds such a
 * list from conductances and susceptances. The source routine is separate: it touches no matrix
 * and only writes into the source's record.
 */
#include "devices/common/small_signal.h"

#include "devices/bsim/bsim12.h"
#include "devices/resistor/resistor.h"
#include "devices/switches/switches.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"

namespace orvx {

namespace {
// One template serves both containers. Any part other than 'R' goes to the imaginary stamp, and
// entries made before a failure are not undone here.
template <class Entries>
int StampAll(SmallSignalContext& context, const Entries& entries) {
  for (const StampEntry& e : entries)
    if (const int code =
            e.part == 'R' ? StampReal(context, e.row, e.col, e.x) : StampImag(context, e.row, e.col, e.x))
      return code;
  return 0;
}
}  // namespace

int StampEntries(SmallSignalContext& context, std::initializer_list<StampEntry> entries) {
  return StampAll(context, entries);
}
// For lists whose length is set at run time; an empty one stamps nothing and returns 0.
int StampEntries(SmallSignalContext& context, const std::vector<StampEntry>& entries) {
  return StampAll(context, entries);
}

// The record's stateValues must exist, as it is dereferenced unchecked. Index 0 holds the real
// part and 1 the imaginary.
void KeepSourceValues(CGeneratedFields& record, ComplexValue current, ComplexValue generated) {
  CGeneratedFields::StateValues& v = *record.stateValues;
  v.currentAc[0] = current.re;
  v.currentAc[1] = current.im;
  v.generatedAc[0] = generated.re;
  v.generatedAc[1] = generated.im;
  // Cleared at each call, so no earlier values remain in these fields.
  v.dissipatedAc[0] = v.dissipatedAc[1] = v.reactiveAc[0] = v.reactiveAc[1] = 0;
}

int StampMosSmallSignal(SmallSignalContext& t, const MosSmallSignal& s) {
  // 1 in normal mode, -1 in reverse. With xrev 1, (Dp,Gp) gets -gm and (Sp,Gp) +gm, while gm +
  // gmbs moves from the Sp diagonal to the Dp one.
  const double dir = s.xnrm - s.xrev;
  // In both parts, each row and column sums to zero, so a term changed in one entry needs its
  // counterparts changed too. Zero values are stamped as well, which keeps the sequence of calls
  // the same in either mode.
  return StampEntries(t, {
                             {'I', s.Gp, s.Gp, s.xgd + s.xgs + s.xgb},
                             {'I', s.Bp, s.Bp, s.xbd + s.xgb + s.xbs},
                             {'I', s.Dp, s.Dp, s.xbd + s.xgd},
                             {'I', s.Sp, s.Sp, s.xbs + s.xgs},
                             {'I', s.Gp, s.Bp, -s.xgb},
                             {'I', s.Gp, s.Dp, -s.xgd},
                             {'I', s.Gp, s.Sp, -s.xgs},
                             {'I', s.Bp, s.Gp, -s.xgb},
                             {'I', s.Bp, s.Dp, -s.xbd},
                             {'I', s.Bp, s.Sp, -s.xbs},
                             {'I', s.Dp, s.Gp, -s.xgd},
                             {'I', s.Dp, s.Bp, -s.xbd},
                             {'I', s.Sp, s.Gp, -s.xgs},
                             {'I', s.Sp, s.Bp, -s.xbs},
                             {'R', s.G, s.G, s.gG},
                             {'R', s.Gp, s.Gp, s.gG},
                             {'R', s.G, s.Gp, -s.gG},
                             {'R', s.Gp, s.G, -s.gG},
                             {'R', s.D, s.D, s.gD},
                             {'R', s.S, s.S, s.gS},
                             {'R', s.Bp, s.Bp, s.gbs + s.gbd + s.gB},
                             {'R', s.Bp, s.B, -s.gB},
                             {'R', s.B, s.Bp, -s.gB},
                             {'R', s.B, s.B, s.gB},
                             {'R', s.Dp, s.Dp, s.gD + s.gds + s.gbd + s.xrev * (s.gm + s.gmbs)},
                             {'R', s.Sp, s.Sp, s.gS + s.gds + s.gbs + s.xnrm * (s.gm + s.gmbs)},
                             {'R', s.D, s.Dp, -s.gD},
                             {'R', s.S, s.Sp, -s.gS},
                             {'R', s.Bp, s.Dp, -s.gbd},
                             {'R', s.Bp, s.Sp, -s.gbs},
                             {'R', s.Dp, s.D, -s.gD},
                             {'R', s.Dp, s.Gp, dir * s.gm},
                             {'R', s.Dp, s.Bp, dir * s.gmbs - s.gbd},
                             {'R', s.Dp, s.Sp, -(s.gds + s.xnrm * (s.gm + s.gmbs))},
                             {'R', s.Sp, s.Gp, -dir * s.gm},
                             {'R', s.Sp, s.S, -s.gS},
                             {'R', s.Sp, s.Bp, -(s.gbs + dir * s.gmbs)},
                             {'R', s.Sp, s.Dp, -(s.gds + s.xrev * (s.gm + s.gmbs))},
                         });
}

}  // namespace orvx
