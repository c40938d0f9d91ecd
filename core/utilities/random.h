// The random-number generator of the simulation contexts: a 32-bit linear
// congruential step per context, and seeding that gives contexts created in
// the same millisecond different seeds.
#pragma once

#include <cstdint>

namespace orvx {

// Random fields of one simulation context. The seed belongs to that context
// and is used by its own thread only.
struct RandomState {
  std::uint32_t seed = 0;
  // Set while the context runs the pseudo-transient phase of an operating
  // point: the generators then return the middle value and keep the seed.
  int pseudoTransient = 0;
};

// Next value in [0, 1]: seed = seed * 214013 + 2531011 (mod 2^32), value
// ((seed >> 16) & 0x7FFF) / 32767.
double NextRandom(RandomState* state);
// The same step, the value (seed >> 16) & 0x7FFF in 0..32767.
int NextRandomInt(RandomState* state);
// Stores seed; returns the previous one.
int SetRandomSeed(RandomState* state, int seed);
// A positive seed is stored as it is; otherwise one is derived from the tick
// count. The seed used goes to *out (when given); returns the previous seed.
int SeedRandom(RandomState* state, int seed, int* out);
// The seed a context starts with: the tick count.
void InitRandomState(RandomState* state);

// Millisecond tick source used by seeding (the system tick by default).
// Tests install a fixed clock; null restores the system one.
using RandomTickSource = std::uint32_t (*)();
void SetRandomTickSource(RandomTickSource source);

}  // namespace orvx
