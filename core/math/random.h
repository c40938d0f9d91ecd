// The random generator of a simulation context: a 32-bit linear congruential
// generator whose values are k/32767. Each context has its own, used by one
// thread at a time.
#pragma once

#include <cstdint>

namespace orvx {

struct RandomContext {
  std::uint32_t randomState = 0;
  bool nominalMode = false;  // every draw gives the middle value; the state stays
};

// state = state * 214013 + 2531011 (wrapping); the value is bits 16 to 30 of
// the new state divided by 32767. In nominal mode 16383/32767.
double NextRandom(RandomContext& context);

}  // namespace orvx
