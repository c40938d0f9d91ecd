// Edge times of pulse sources put in order before a run: PUL models and
// SPICE PULSE sources with zero rise or fall times.
#pragma once

namespace orvx {

struct LoadContext;

enum PulseSlot : int { kPulVZero = 0, kPulVOne, kPulP1, kPulP2, kPulP3, kPulP4, kPulP5 };

// P2..P5 that do not rise above their predecessor are moved just past it;
// then the times must not decrease (message 11851). 0 or 15055.
int OrderPulseModels(LoadContext& context);
// Orders the edge times of one PUL model (values in slot order).
void OrderPulseEdges(double* values);

// The times of a SPICE PULSE source.
struct SpicePulseTimes {
  double V1 = 0, V2 = 0, TD = 0, TR = 0, TF = 0, PW = 0, PER = 0;
};
// A zero TR or TF becomes a millionth of the width (1e-12 for a zero
// width), and the width gives up that time.
void AdjustSpicePulse(SpicePulseTimes& pulse);
// The same for every SPICE PULSE source of the run.
void AdjustSpicePulses(LoadContext& context);

}  // namespace orvx
