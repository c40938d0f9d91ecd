// The BSIM1 and BSIM2 MOSFET families: the drain-current evaluation of each
// model (normal-mode frame, vds >= 0) and the shared family operations.
#pragma once

#include "engine/devices/expansion_records.h"

namespace orvx {

class CDeviceHeader;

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

int Bsim1Load(CDeviceHeader& header);
int Bsim2Load(CDeviceHeader& header);

}  // namespace orvx
