// The BSIM1 and BSIM2 MOSFET families: the drain-current evaluation of each
// model (normal-mode frame, vds >= 0) and the shared family operations.
#pragma once

#include "engine/devices/expansion_records.h"

namespace orvx {

class CDeviceHeader;

// One evaluation: the drain current, its derivatives, von and vdsat, and
// the operating region (0 leaves the record's region as it is).
struct Bsim12Result {
  double cdrain = 0, gm = 0, gds = 0, gmbs = 0, von = 0, vdsat = 0;
  int region = 0;
};

Bsim12Result EvaluateBsim1(const CMosfetRecord& q, const double* model, double vds, double vbs, double vgs);
// The bias is clamped to twice VBB, VGG and VDD first.
Bsim12Result EvaluateBsim2(const CMosfetRecord& q, const double* model, double vds, double vbs, double vgs);

int Bsim1Load(CDeviceHeader& header);
int Bsim2Load(CDeviceHeader& header);

}  // namespace orvx
