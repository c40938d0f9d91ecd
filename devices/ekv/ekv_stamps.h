// The matrix layout of an EKV device, shared by the set-up (which reserves
// the elements) and the load (which stamps them in the same order). The
// names stay in a namespace of their own: the other MOS families have
// layouts of the same names.
#pragma once

#include "devices/ekv/ekv.h"
#include "engine/devices/expansion_records.h"

namespace orvx {
namespace ekv_layout {

inline constexpr int kElementCount = 28;

// External terminals and their inner nodes.
struct Nodes {
  int g, d, s, b, gp, dp, sp, bp;
};
inline Nodes NodesOf(const CEkvRecord& q) {
  return {q.pins[1], q.pins[0], q.pins[2], q.pins[3], q.gatePrime, q.drainPrime, q.sourcePrime, q.bulkPrime};
}

// The 28 matrix positions in set-up order.
inline void Positions(const Nodes& n, int (&rc)[kElementCount][2]) {
  const int table[kElementCount][2] = {
      {n.g, n.g},   {n.g, n.gp},  {n.gp, n.g},  {n.b, n.b},   {n.b, n.bp},  {n.bp, n.b},  {n.d, n.d},
      {n.gp, n.gp}, {n.s, n.s},   {n.bp, n.bp}, {n.dp, n.dp}, {n.sp, n.sp}, {n.d, n.dp},  {n.gp, n.bp},
      {n.gp, n.dp}, {n.gp, n.sp}, {n.s, n.sp},  {n.bp, n.dp}, {n.bp, n.sp}, {n.dp, n.sp}, {n.dp, n.d},
      {n.bp, n.gp}, {n.dp, n.gp}, {n.sp, n.gp}, {n.sp, n.s},  {n.dp, n.bp}, {n.sp, n.bp}, {n.sp, n.dp}};
  for (int i = 0; i < kElementCount; ++i) rc[i][0] = table[i][0], rc[i][1] = table[i][1];
}

}  // namespace ekv_layout
}  // namespace orvx
