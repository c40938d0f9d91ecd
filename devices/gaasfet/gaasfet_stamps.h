// The stamp table of a GaAsFET device, shared by the set-up (which
// reserves the elements of the rows that apply) and the load (which adds
// the values in the same order), with the view of either model type both
// read.
#pragma once

#include <cstddef>

#include "devices/common/model_slots.h"
#include "devices/common/model_walk.h"
#include "devices/gaasfet/gaasfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx {

// The values of either model type the load reads.
struct ModelView {
  bool parker = false;
  int level = 0;
  double vto = 0, beta = 0, is = 0, n = 1, m = 0.5, vbi = 1, cgd = 0, cgs = 0, cds = 0;
  double gRg = 0, gRd = 0, gRs = 0, vt = 0, vcrit = 0;
  int fcSlot = kGasFc, coefA = kGasCoefA;
};

// How many slots the device's model type has (what Usable asks of its model).
inline std::size_t SlotCountOf(const CGaAsFetRecord& g) {
  return g.modelKind == kModelTypeParkerSkellern ? std::size_t{kPsSlotCount} : std::size_t{kGasSlotCount};
}

inline ModelView ViewOf(const CGaAsFetRecord& g) {
  ModelView mv;
  const double* v = g.model->ModelValues.data();
  if (g.modelKind == kModelTypeParkerSkellern) {
    mv.parker = true;
    mv.level = 4;
    mv.vto = v[kPsVto];
    mv.beta = v[kPsBeta];
    mv.is = v[kPsIs];
    mv.n = v[kPsN];
    mv.vbi = v[kPsVbi];
    mv.cgd = v[kPsCgd];
    mv.cgs = v[kPsCgs];
    mv.cds = v[kPsCds];
    mv.gRg = v[kPsRg];
    mv.gRd = v[kPsRd];
    mv.gRs = v[kPsRs];
    mv.vt = v[kPsVt];
    mv.vcrit = v[kPsVcrit];
    mv.fcSlot = kPsFc;
    mv.coefA = kPsCoefA;
    return mv;
  }
  mv.level = static_cast<int>(v[kGasLevel]);
  mv.vto = v[kGasVto];
  mv.beta = v[kGasBeta];
  mv.is = v[kGasIs];
  mv.n = v[kGasN];
  mv.m = v[kGasM];
  mv.vbi = v[kGasVbi];
  mv.cgd = v[kGasCgd];
  mv.cgs = v[kGasCgs];
  mv.cds = v[kGasCds];
  mv.gRg = v[kGasRg];
  mv.gRd = v[kGasRd];
  mv.gRs = v[kGasRs];
  mv.vt = v[kGasVt];
  mv.vcrit = v[kGasVcrit];
  return mv;
}

// The values the stamp table adds.
struct GaAsFetConductances {
  double gG = 0, gD = 0, gS = 0, ggd = 0, ggs = 0, gm = 0, gds = 0;
};

// The 18-row stamp table; rows 1-3, 4-6 and 7-9 only with a gate, drain or
// source resistance (RG is not scaled by the area).
template <class F>
void ForEachGaAsFetStamp(const CGaAsFetRecord& q, const ModelView& mv, const GaAsFetConductances& g, F f) {
  const int G = q.gate, D = q.drain, S = q.source, gp = q.innerGate, dp = q.innerDrain, sp = q.innerSource;
  if (mv.gRg > 0) {
    f(G, gp, -g.gG);
    f(gp, G, -g.gG);
    f(G, G, g.gG);
  }
  if (mv.gRd * q.area > 0) {
    f(D, dp, -g.gD);
    f(dp, D, -g.gD);
    f(D, D, g.gD);
  }
  if (mv.gRs * q.area > 0) {
    f(S, sp, -g.gS);
    f(sp, S, -g.gS);
    f(S, S, g.gS);
  }
  f(gp, dp, -g.ggd);
  f(gp, sp, -g.ggs);
  f(dp, gp, g.gm - g.ggd);
  f(dp, sp, -(g.gds + g.gm));
  f(sp, gp, -(g.ggs + g.gm));
  f(sp, dp, -g.gds);
  f(gp, gp, g.ggd + g.ggs + g.gG);
  f(dp, dp, g.gD + g.gds + g.ggd);
  f(sp, sp, g.gS + g.gds + g.gm + g.ggs);
}

}  // namespace orvx
