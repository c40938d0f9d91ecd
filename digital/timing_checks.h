// The timing checks of the CONSTRAINT and PINDLY primitives (setup and
// hold, pulse width, frequency, general), the warnings they write to the
// numeric output, and the pin-transition records both primitives keep for
// the transition functions of their expressions.
#pragma once

#include <cstdint>

namespace orvx {

class DigitalNetwork;
struct PinDelayRecord;
struct PrimitiveRule;

// The checks, at a change of `node` of the primitive whose pins start at
// `pinBase`, at digital time `now`. The caller has decided that checks
// run at all (timing active, past the first accepted point, warnings
// allowed).
void CheckSetupHold(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now);
void CheckWidth(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now);
void CheckFrequency(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now);
void CheckGeneral(DigitalNetwork& net, PrimitiveRule& rule, int gate, int now);
// The check of the rule's type (nothing for the other types).
void RunTimingCheck(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now);

// The change records of a CONSTRAINT's pins at `now` (a PINDLY's output
// records are kept by its own evaluation).
void UpdatePinRecords(DigitalNetwork& net, int gate, int now);
// Run start: every CONSTRAINT's pin records and rules start afresh at the
// digital time of the last accepted time.
void ResetConstraints(DigitalNetwork& net);
// Fresh start: the same for every PINDLY's output records and rules, its
// report counts kept.
void ResetPinDelays(DigitalNetwork& net);
// After each time point: every record's present change becomes its
// previous one.
void ShiftPinRecords(DigitalNetwork& net);
// The pin-delay hook: the rule's delay expression for the transition of its
// output from oldWord to newWord at `now`, with the record's levels and its
// inputs' change records; the triple in steps (negative delays as 0). An
// expression that cannot be evaluated leaves delay as it was.
void PinDelayOf(DigitalNetwork& net, const PinDelayRecord& rec, const PrimitiveRule& rule, int output,
                int newWord, int oldWord, int now, std::int32_t delay[3]);
// Run start: the check limits of every rule in digital steps.
void ConvertCheckTimes(DigitalNetwork& net);

}  // namespace orvx
