// What the small-signal routines of several families share: the ordered
// stamp entries, the phasor current names of the field-effect families,
// the stamps the JFET and GaAsFET and the MOSFET levels and EKV have in
// common, and the values a source keeps of its AC point.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/math/complex_value.h"

namespace orvx {

struct SmallSignalContext;
class CGeneratedFields;

// One entry of a device's small-signal stamp: the real ('R') or imaginary
// ('I') part of element (row, col) gets x. A device's entries go in their
// fixed order (the element handles are replayed in call order).
struct StampEntry {
  char part;
  int row, col;
  double x;
};
// Stamps the entries in order; 0 or the first failure.
int StampEntries(SmallSignalContext& context, std::initializer_list<StampEntry> entries);
int StampEntries(SmallSignalContext& context, const std::vector<StampEntry>& entries);

// The phasor terminal currents of the field-effect families, in slot order.
inline constexpr const char* kFetAcCurrentNames[] = {"IG", "ID", "IS", "IB", nullptr};
// The noise sources of a MOSFET record (the SPICE levels, BSIM1 to 3 and
// EKV): its four series resistances, the channel and its flicker noise.
inline constexpr const char* kMosfetNoiseSources[] = {"RD", "RS", "RG", "RB", "ID", "FN", nullptr};
// The one source of a family whose noise is reported as a total.
inline constexpr const char* kTotalNoiseSource[] = {"TOTAL", nullptr};

// The field-effect stamp the JFET and GaAsFET share: gate, drain and source
// with their internal nodes, the series conductances gG, gD, gS, the
// transconductance gm + j xgm, gds, the gate junction conductances and the
// susceptances.
struct JfetSmallSignal {
  int G = 0, Gi = 0, D = 0, Di = 0, S = 0, Si = 0;
  double gG = 0, gD = 0, gS = 0, gm = 0, xgm = 0, gds = 0, ggs = 0, ggd = 0;
  double Bgs = 0, Bgd = 0, Bds = 0;
};
int StampJfetSmallSignal(SmallSignalContext& context, const JfetSmallSignal& s);

// The MOSFET stamp the SPICE levels and the EKV share: terminals with their
// internal nodes, normal (xnrm 1) or reverse (xrev 1) mode, the series
// conductances, the channel and junction conductances and the susceptances
// (omega times the total gate-source, gate-drain, gate-bulk and junction
// capacitances).
struct MosSmallSignal {
  int G, Gp, D, Dp, S, Sp, B, Bp;
  double xnrm, xrev;
  double gG, gD, gS, gB, gm, gds, gmbs, gbd, gbs;
  double xgs, xgd, xgb, xbd, xbs;
};
int StampMosSmallSignal(SmallSignalContext& context, const MosSmallSignal& s);

// A source's current and generated power of the point, kept in its record
// for the expressions (its dissipated and stored parts are 0).
void KeepSourceValues(CGeneratedFields& record, ComplexValue current, ComplexValue generated);

}  // namespace orvx
