/*
 * Draws numbers in 0..1 by advancing the caller's context, unless nominal mode freezes it.
 */
#include "core/math/random.h"

namespace orvx {

double NextRandom(RandomContext& context) {
  if (context.nominalMode) return 16383.0 / 32767.0;
  context.randomState = context.randomState * 214013u + 2531011u;
  return static_cast<double>((context.randomState >> 16) & 0x7FFFu) / 32767.0;
}

}  // namespace orvx
