// Digital delays in whole ticks of the digital time step (single triples
// and the time constants of exported digital code).
#pragma once

#include <vector>

#include "expr/compiler/rpn_header.h"

namespace orvx {

class CThread;

// Entry kinds of exported digital code.
inline constexpr int kExportDelayTriple = 8;     // starts a minimum, typical, maximum triple
inline constexpr int kExportTimeConstant = 140;  // a single time constant

// Completes a (minimum, typical, maximum) triple in seconds, a negative
// value being missing, with the options DIGMNTYSCALE and DIGTYMXSCALE, and
// converts it to ticks (negative values count as 0; rounded to the nearest
// tick). A context without a positive digital time step gives 0 ticks.
void DelayTicks3(const CThread& context, int& minTicks, int& typTicks, int& maxTicks, double min, double typ,
                 double max);
// The same without the scale options: a missing minimum is 0, a missing
// maximum the typical value when positive (else the minimum), a missing
// typical value the mean of the other two.
void DelayTicks3Plain(const CThread& context, int& minTicks, int& typTicks, int& maxTicks, double min,
                      double typ, double max);
// Converts every time constant of exported code in place: each triple
// (DelayTicks3) and each single constant.
void ConvertExportedDelays(const CThread& context, std::vector<CompactNode>& code);

}  // namespace orvx
