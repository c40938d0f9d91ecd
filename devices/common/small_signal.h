// The small-signal routines of the semiconductor families and of the
// independent sources: AC routines (flag 0 stamps the linearized device at
// the point's omega, flag 1 fills the device's currents and complex power
// from the solution) and noise routines (the device's noise sources at
// frequency f). Each lives in its family's folder.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/math/complex_value.h"

namespace orvx {

class CThread;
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
int StampEntries(CThread& context, std::initializer_list<StampEntry> entries);
int StampEntries(CThread& context, const std::vector<StampEntry>& entries);

// The phasor terminal currents of the field-effect families, in slot order.
inline constexpr const char* kFetAcCurrentNames[] = {"IG", "ID", "IS", "IB", nullptr};

int DiodeAC(CThread& context, int flag);
int BipolarAC(CThread& context, int flag);
int JfetAC(CThread& context, int flag);
int GaAsFetAC(CThread& context, int flag);
int MosfetAC(CThread& context, int flag);
int Bsim3AC(CThread& context, int flag);
int EkvAC(CThread& context, int flag);                 // flag 1: nothing
int IndependentSourcesAC(CThread& context, int flag);  // SPICE sources
int SineSourcesAC(CThread& context, int flag);
int PulseSourcesAC(CThread& context, int flag);
int TransmissionLineAC(CThread& context, int flag);
int DependentSourcesAC(CThread& context, int flag);
int SpicePolyAC(CThread& context, int flag);
int OpampsAC(CThread& context, int flag);  // levels 1 and 2
int NPortsAC(CThread& context, int flag);
int FunctionSourcesAC(CThread& context, int flag);

int DiodeNoise(CThread& context, double f);
int BipolarNoise(CThread& context, double f);
int JfetNoise(CThread& context, double f);
int GaAsFetNoise(CThread& context, double f);
int MosfetNoise(CThread& context, double f);
int Bsim3Noise(CThread& context, double f);
int EkvNoise(CThread& context, double f);
int FunctionSourceNoise(CThread& context, double f);  // 15055 after a reported failure

// The field-effect stamp the JFET and GaAsFET share: gate, drain and source
// with their internal nodes, the series conductances gG, gD, gS, the
// transconductance gm + j xgm, gds, the gate junction conductances and the
// susceptances.
struct JfetSmallSignal {
  int G = 0, Gi = 0, D = 0, Di = 0, S = 0, Si = 0;
  double gG = 0, gD = 0, gS = 0, gm = 0, xgm = 0, gds = 0, ggs = 0, ggd = 0;
  double Bgs = 0, Bgd = 0, Bds = 0;
};
int StampJfetSmallSignal(CThread& context, const JfetSmallSignal& s);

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
int StampMosSmallSignal(CThread& context, const MosSmallSignal& s);

// A source's current and generated power of the point, kept in its record
// for the expressions (its dissipated and stored parts are 0).
void KeepSourceValues(CGeneratedFields& record, ComplexValue current, ComplexValue generated);

}  // namespace orvx
