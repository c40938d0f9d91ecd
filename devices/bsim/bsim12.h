// The BSIM1 and BSIM2 MOSFET families: the drain-current evaluation of each
// model (normal-mode frame, vds >= 0) and the shared family operations.
#pragma once

#include "engine/devices/expansion_records.h"

namespace orvx {

struct SmallSignalContext;

class CDeviceHeader;
class CThread;
struct LoadContext;

// One evaluation: the drain current, its derivatives, von and vdsat, and
// the operating region (0 leaves the record's region as it is); with
// charges asked for, the intrinsic gate, bulk and drain charges and the
// nine capacitances of gate, bulk and drain against gate, drain and source
// (cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb), else all 0.
struct Bsim12Result {
  double cdrain = 0, gm = 0, gds = 0, gmbs = 0, von = 0, vdsat = 0;
  double qg = 0, qb = 0, qd = 0;
  double c[9] = {};
  int region = 0;
};
enum Bsim12Cap { kCgg, kCgd, kCgs, kCbg, kCbd, kCbs, kCdg, kCdd, kCds };

Bsim12Result EvaluateBsim1(const CMosfetRecord& q, const double* model, double vds, double vbs, double vgs,
                           bool charges);
// The bias is clamped to twice VBB, VGG and VDD first. With XPART -2 .. -24
// the drain current is replaced by the diagnostic quantity (the charges
// then computed even where the run needs none, for XPART -5 and below).
Bsim12Result EvaluateBsim2(const CMosfetRecord& q, const double* model, double vds, double vbs, double vgs,
                           bool charges);

// The conductances of the charges (rows gate, bulk, drain, source against
// the gate, drain and source) and the terminal charges.
struct Bsim12ChargeTerms {
  double gg = 0, gd = 0, gs = 0, bg = 0, bd = 0, bs = 0, dg = 0, dd = 0, ds = 0, sg = 0, sd = 0, ss = 0;
  double qgate = 0, qbulk = 0, qdrain = 0;
};
// The charge conductances (the capacitances c of the device's own terminals,
// with the overlap and junction capacitances, times scale: the integration
// coefficient, or omega) and the terminal charges from the evaluation's
// gate, bulk and drain charges at the bias given.
Bsim12ChargeTerms Bsim12ChargeConductances(const CMosfetRecord& q, const double* c, double scale, bool normal,
                                           double vgd, double vgs, double vgb, double qg, double qb,
                                           double qNear);
// The nine capacitances of the device's last load, in Bsim12Cap order.
void Bsim12Capacitances(const CMosfetRecord& q, double* c);

int Bsim1Load(CDeviceHeader& header);
// At an accepted time point: the bias history of every MOSFET-like device,
// and the currents, conductances and capacitances a predicted step of the
// next point starts from.
void Bsim12AdvanceStates(LoadContext& context, CDeviceHeader& header);
int Bsim2Load(CDeviceHeader& header);
// The small-signal stamps (flag 1: nothing) and the noise sources.
int Bsim1AC(SmallSignalContext& context, int flag);
int Bsim2AC(SmallSignalContext& context, int flag);
int Bsim1Noise(SmallSignalContext& context, double f);
int Bsim2Noise(SmallSignalContext& context, double f);

}  // namespace orvx
