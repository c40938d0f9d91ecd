// What the preparation of an EKV MOSFET leaves in its record: effective
// geometry, the mismatch and short/narrow-channel factors, the series
// resistance totals, the device temperature and the internal nodes.
#pragma once

#include <cstdint>

namespace orvx {

struct EkvPreparedFields {
  double leff = 0, weff = 0;
  double mismatch = 0;  // 1/sqrt(Leff*Weff)
  double narrowFactor = 0, shortFactor = 0;
  double drainTotal = 0, sourceTotal = 0;  // RD + RDC, RS + RSC
  double deviceTemperature = 0;            // kelvin
  std::int32_t geometry = 0;               // GEO, 0..3
  std::int32_t drainPrime = 0, gatePrime = 0, sourcePrime = 0, bulkPrime = 0;
};

}  // namespace orvx
