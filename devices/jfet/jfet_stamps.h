// The stamp table of a JFET device, shared by the set-up (which reserves
// the elements of the rows that apply) and the load (which adds the values
// in the same order).
#pragma once

#include "devices/jfet/jfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx {

// The values the stamp table adds.
struct JfetConductances {
  double gD = 0, gS = 0, ggd = 0, ggs = 0, gm = 0, gds = 0;
};

inline double DrainConductance(const CJfetRecord& j) { return j.area * j.model->ModelValues[kJfRd]; }
inline double SourceConductance(const CJfetRecord& j) { return j.area * j.model->ModelValues[kJfRs]; }

// The 15-row stamp table; rows 1-3 and 4-6 only with a drain or source
// resistance.
template <class F>
void ForEachJfetStamp(const CJfetRecord& j, const JfetConductances& g, F f) {
  const int d = j.drain, gt = j.gate, s = j.source, dp = j.innerDrain, sp = j.innerSource;
  if (DrainConductance(j) > 0) {
    f(d, dp, -g.gD);
    f(dp, d, -g.gD);
    f(d, d, g.gD);
  }
  if (SourceConductance(j) > 0) {
    f(s, sp, -g.gS);
    f(sp, s, -g.gS);
    f(s, s, g.gS);
  }
  f(gt, dp, -g.ggd);
  f(gt, sp, -g.ggs);
  f(dp, gt, g.gm - g.ggd);
  f(dp, sp, -(g.gds + g.gm));
  f(sp, gt, -(g.ggs + g.gm));
  f(sp, dp, -g.gds);
  f(gt, gt, g.ggd + g.ggs);
  f(dp, dp, g.gds + g.gD + g.ggd);
  f(sp, sp, g.gds + g.gS + g.gm + g.ggs);
}

}  // namespace orvx
