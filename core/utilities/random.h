// Seeding and integer draws of the simulation contexts' random generator
// (the generator itself, NextRandom, is in core/math/random.h). Seeding gives
// contexts created in the same millisecond different seeds.
#pragma once

#include <cstdint>

#include "core/math/random.h"

namespace orvx {

// The same step as NextRandom; the value (state >> 16) & 0x7FFF in 0..32767,
// 16383 in nominal mode (the state then stays).
int NextRandomInt(RandomContext* context);
// Stores seed; returns the previous one.
int SetRandomSeed(RandomContext* context, int seed);
// A positive seed is stored as it is; otherwise one is derived from the tick
// count. The seed used goes to *out (when given); returns the previous seed.
int SeedRandom(RandomContext* context, int seed, int* out);
// The seed a context starts with: the tick count.
void InitRandomState(RandomContext* context);

// Millisecond tick source used by seeding (the system tick by default).
// Tests install a fixed clock; null restores the system one.
using RandomTickSource = std::uint32_t (*)();
void SetRandomTickSource(RandomTickSource source);

}  // namespace orvx
