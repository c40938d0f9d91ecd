// What a semiconductor device keeps from the small-signal analysis: its
// complex power of the last AC point split into generated, dissipated and
// stored parts, its terminal currents (peak phasors), and the indexes of
// its noise sources in the context's noise table (-1 for a source not
// created at the last point).
#pragma once

#include <cstdint>

#include "core/math/complex_value.h"

namespace orvx {

struct SmallSignalFields {
  ComplexValue acGenerated, acDissipated, acStored;
  // Terminal order of the family: bipolar collector, base, emitter,
  // substrate; field-effect gate, drain, source, bulk; IGBT collector,
  // gate, emitter; diode junction current in the first two.
  ComplexValue acCurrent[4];
  std::int32_t noiseIndex[6] = {-1, -1, -1, -1, -1, -1};
  void ClearPower() { acGenerated = acDissipated = acStored = ComplexValue{}; }
};

}  // namespace orvx
