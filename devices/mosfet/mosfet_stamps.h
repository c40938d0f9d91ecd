// The matrix layout of a SPICE-level MOSFET, shared by the set-up (which
// reserves the elements) and the load (which stamps them in the same
// order). The names stay in a namespace of their own: the other MOS
// families have layouts of the same names.
#pragma once

#include "devices/mosfet/mosfet.h"
#include "engine/devices/expansion_records.h"

namespace orvx {
namespace mos_layout {

struct Nodes {
  int g, d, s, b, gp, dp, sp, bp;
};
inline Nodes NodesOf(const CMosfetRecord& q) {
  return {q.gate, q.drain, q.source, q.bulk, q.innerGate, q.innerDrain, q.innerSource, q.innerBody};
}

// The 32 matrix positions in stamp order.
inline void StampPositions(const Nodes& n, int (&rc)[32][2]) {
  const int table[32][2] = {
      {n.dp, n.sp}, {n.sp, n.dp}, {n.dp, n.dp}, {n.sp, n.sp}, {n.d, n.d},   {n.gp, n.gp}, {n.gp, n.g},
      {n.g, n.gp},  {n.g, n.g},   {n.s, n.s},   {n.bp, n.bp}, {n.bp, n.b},  {n.b, n.bp},  {n.b, n.b},
      {n.dp, n.dp}, {n.sp, n.sp}, {n.d, n.dp},  {n.gp, n.bp}, {n.gp, n.dp}, {n.gp, n.sp}, {n.s, n.sp},
      {n.bp, n.dp}, {n.bp, n.sp}, {n.dp, n.sp}, {n.dp, n.d},  {n.bp, n.gp}, {n.dp, n.gp}, {n.sp, n.gp},
      {n.sp, n.s},  {n.dp, n.bp}, {n.sp, n.bp}, {n.sp, n.dp}};
  for (int i = 0; i < 32; ++i) rc[i][0] = table[i][0], rc[i][1] = table[i][1];
}

}  // namespace mos_layout
}  // namespace orvx
