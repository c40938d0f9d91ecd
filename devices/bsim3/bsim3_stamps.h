// The matrix layout of a BSIM3 device, shared by the set-up (which reserves
// the elements) and the load (which stamps them in the same order). The
// names stay in a namespace of their own: the other MOS families have
// layouts of the same names.
#pragma once

#include "engine/devices/expansion_records.h"

namespace orvx {
namespace bsim3_layout {

// Matrix elements of every device, and the more of a device with its
// non-quasi-static charge node.
inline constexpr int kBaseHandles = 32, kNqsHandles = 8;

struct Nodes {
  int g, d, s, b, gp, dp, sp, bp, q;
};
inline Nodes NodesOf(const CMosfetRecord& r) {
  return {r.gate, r.drain, r.source, r.bulk, r.innerGate, r.innerDrain, r.innerSource, r.innerBody, r.chargeNode};
}
inline bool HasNqs(const CMosfetRecord& r) { return r.nqsMode != 0 && r.chargeNode != 0; }

// The matrix positions in reservation (and stamp) order.
inline int Positions(const CMosfetRecord& r, int (&rc)[kBaseHandles + kNqsHandles][2]) {
  const Nodes n = NodesOf(r);
  const int table[kBaseHandles + kNqsHandles][2] = {
      {n.dp, n.sp}, {n.sp, n.dp}, {n.dp, n.dp}, {n.sp, n.sp}, {n.d, n.d},   {n.gp, n.gp}, {n.gp, n.g},
      {n.g, n.gp},  {n.g, n.g},   {n.s, n.s},   {n.bp, n.bp}, {n.bp, n.b},  {n.b, n.bp},  {n.b, n.b},
      {n.dp, n.dp}, {n.sp, n.sp}, {n.d, n.dp},  {n.gp, n.bp}, {n.gp, n.dp}, {n.gp, n.sp}, {n.s, n.sp},
      {n.bp, n.gp}, {n.bp, n.dp}, {n.bp, n.sp}, {n.dp, n.d},  {n.dp, n.gp}, {n.dp, n.bp}, {n.dp, n.sp},
      {n.sp, n.gp}, {n.sp, n.s},  {n.sp, n.bp}, {n.sp, n.dp}, {n.q, n.q},   {n.dp, n.q},  {n.sp, n.q},
      {n.gp, n.q},  {n.q, n.gp},  {n.q, n.dp},  {n.q, n.sp},  {n.q, n.bp}};
  for (int i = 0; i < kBaseHandles + kNqsHandles; ++i) rc[i][0] = table[i][0], rc[i][1] = table[i][1];
  return HasNqs(r) ? kBaseHandles + kNqsHandles : kBaseHandles;
}

}  // namespace bsim3_layout
}  // namespace orvx
