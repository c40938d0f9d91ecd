// Helpers shared by the operating-point methods (engine/op only).
#pragma once

#include "engine/context/operating_point_state.h"
#include "engine/devices/family_table.h"

namespace orvx {


// Which guard applies: source stepping, the Gmin methods, the pseudo-transient.
enum SteppingKind { kStepSources, kStepGmin, kStepPseudoTransient };

// Codes that end a method, the list of methods and the retry ladder at
// once: a stop by the user, no memory, a driver ending the list. Any other
// failure is one more point that did not converge.
inline bool EndsOperatingPoint(int code) {
  return code == kErrUserStop || code == kErrOutOfMemory || code == kErrStopQuietly;
}

// True when the method is to be skipped and return the code it was given.
bool SkipStepping(COperatingPointState& context, int code, int kind);
int MatrixFillins(const COperatingPointState& context);
// The verification solve: one Newton solve at RELTOL/10 in the float mode,
// continuing from the present solution; its iterations in *iterations.
int VerifySolve(COperatingPointState& context, int* iterations);
// CThread::VerifyOperatingPoint with the iterations of its solve (0 when it
// did not solve).
int VerifyCounted(COperatingPointState& context, int previous, int* iterations);

}  // namespace orvx
