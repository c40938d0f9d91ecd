// The matrix elements of a BSIM4 device, in the one order the set-up
// reserves them and the load stamps them: the load walks the same groups
// under the same conditions, so the cursor stays aligned for every family
// that follows.
#pragma once

#include "engine/devices/expansion_records.h"

namespace orvx {
namespace bsim4_layout {

// The most elements one device holds (rgateMod 3, bias-dependent series
// resistances, body network and charge node).
inline constexpr int kMaxHandles = 82;

struct Nodes {
  int ge, d, s, b, gp, dp, sp, bp, q, gm, db, sb;
};
inline Nodes NodesOf(const CBSim4Device& r) {
  auto& m = const_cast<CBSim4Device&>(r);
  return {m.gNodeExt(), m.dNode(),    m.sNode(), m.bNode(),  r.gNodePrime, r.dNodePrime,
          r.sNodePrime, r.bNodePrime, r.qNode,   r.gNodeMid, r.dbNode,     r.sbNode};
}

// Which groups a device holds.
struct Groups {
  int rgateMod;
  bool rdsMod, body, nqs;
};

// Calls f(row, column) for every element in order; the count of elements.
template <class F>
int ForEachElement(const Nodes& n, const Groups& g, F&& f) {
  int count = 0;
  const auto e = [&](int row, int column) {
    f(row, column);
    ++count;
  };
  switch (g.rgateMod) {
    case 1:
      e(n.ge, n.ge), e(n.gp, n.ge), e(n.ge, n.gp);
      break;
    case 2:
      e(n.ge, n.ge), e(n.ge, n.gp), e(n.ge, n.dp), e(n.ge, n.sp), e(n.ge, n.bp), e(n.gp, n.ge);
      break;
    case 3:
      e(n.ge, n.ge), e(n.ge, n.gm), e(n.gm, n.ge), e(n.gm, n.gm), e(n.gm, n.dp), e(n.gm, n.gp);
      e(n.gm, n.sp), e(n.gm, n.bp), e(n.dp, n.gm), e(n.gp, n.gm), e(n.sp, n.gm), e(n.bp, n.gm);
      break;
    default:
      break;
  }
  e(n.gp, n.gp), e(n.gp, n.dp), e(n.gp, n.sp), e(n.gp, n.bp);
  if (g.rdsMod) e(n.d, n.gp), e(n.d, n.sp), e(n.d, n.bp), e(n.s, n.dp), e(n.s, n.gp), e(n.s, n.bp);
  e(n.dp, n.dp), e(n.dp, n.d), e(n.dp, n.gp), e(n.dp, n.sp), e(n.dp, n.bp), e(n.d, n.dp), e(n.d, n.d);
  e(n.sp, n.dp), e(n.sp, n.gp), e(n.sp, n.sp), e(n.sp, n.s), e(n.sp, n.bp), e(n.s, n.sp), e(n.s, n.s);
  e(n.bp, n.dp), e(n.bp, n.gp), e(n.bp, n.sp), e(n.bp, n.bp);
  // Gate-induced drain and source leakage.
  e(n.dp, n.dp), e(n.dp, n.gp), e(n.dp, n.sp), e(n.dp, n.bp), e(n.bp, n.dp), e(n.bp, n.gp), e(n.bp, n.sp),
      e(n.bp, n.bp);
  e(n.sp, n.dp), e(n.sp, n.gp), e(n.sp, n.sp), e(n.sp, n.bp), e(n.bp, n.dp), e(n.bp, n.gp), e(n.bp, n.sp),
      e(n.bp, n.bp);
  if (g.body) {
    e(n.dp, n.db), e(n.sp, n.sb), e(n.db, n.dp), e(n.db, n.db), e(n.db, n.bp), e(n.db, n.b);
    e(n.bp, n.db), e(n.bp, n.b), e(n.bp, n.sb), e(n.bp, n.bp), e(n.sb, n.sp), e(n.sb, n.bp);
    e(n.sb, n.b), e(n.sb, n.sb), e(n.b, n.db), e(n.b, n.bp), e(n.b, n.sb), e(n.b, n.b);
  }
  if (g.nqs)
    e(n.q, n.q), e(n.q, n.gp), e(n.q, n.dp), e(n.q, n.sp), e(n.q, n.bp), e(n.dp, n.q), e(n.sp, n.q),
        e(n.gp, n.q);
  return count;
}

}  // namespace bsim4_layout
}  // namespace orvx
