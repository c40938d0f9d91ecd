// The matrix layout of an IGBT device, shared by the set-up (which reserves
// the elements) and the load (which stamps them in the same order).
#pragma once

#include "devices/igbt/igbt.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx {

// Local terminal numbers: emitter, gate, collector, internal base,
// internal emitter.
enum : int { kE, kG, kC, kB, kEI };

// The 21 matrix elements of a device in set-up order.
constexpr int kElements[21][2] = {{kE, kE}, {kG, kG},  {kC, kC}, {kB, kB},  {kEI, kEI}, {kE, kG},  {kE, kC},
                                  {kE, kB}, {kE, kEI}, {kG, kE}, {kG, kB},  {kC, kE},   {kC, kB},  {kC, kEI},
                                  {kB, kE}, {kB, kG},  {kB, kC}, {kB, kEI}, {kEI, kE},  {kEI, kC}, {kEI, kB}};

struct Terminals {
  int node[5];
};
inline Terminals TerminalsOf(const CIgbtRecord& z) {
  return {{z.pins[2], z.pins[1], z.pins[0], z.innerBase, z.innerEmitter}};
}

}  // namespace orvx
