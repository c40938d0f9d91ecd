// Pulse and sine source models become the inline PULSE and SIN value lists
// of the exported source lines, since other SPICE programs have no such
// model types.
#pragma once

#include <string>

namespace orvx {

class CThread;

// The seven PULSE values "V1 V2 TD TR TF PW PER" of the model's VZERO, VONE
// and P1 to P5, each "%lg " (a negative width becomes 0).
std::string PulseToSpiceValues(const double levels[7]);
// Replaces the model text by its PULSE list. 0 or 15055 (reported).
int PulseModelToSpec(CThread& context, std::string& modelText);

// "DC A F 0 damping [phase]" of the sine model: damping 1/TAU (0 when TAU
// is 0), phase PH in degrees except in SPICE2G. 0 or 15055 (reported).
int SineModelToSpec(CThread& context, std::string& modelText, int dialect);

}  // namespace orvx
