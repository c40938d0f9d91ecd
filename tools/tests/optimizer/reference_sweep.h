// The reference simulator's AC sweep of a 2.2 kOhm / 100 nF low-pass as a
// curve file ("F,DB(V(OUT))" and one line per frequency), for the fits that
// must recover the resistor from it.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/tests/reference_simulator.h"

namespace orvx::testing {

// Empty when the simulator gave too few points to fit.
inline std::string ReferenceLowPassGainCsv() {
  const auto points = RunReferenceSimulatorPoints(
      "rc\nv1 in 0 dc 0 ac 1\nr1 in out 2.2k\nc1 out 0 100n\n.ac dec 4 100 100k\n.end\n");
  if (points.size() <= 10) return {};
  std::string csv = "F,DB(V(OUT))\n";
  for (const auto& p : points) {
    const double re = p.at("v(out)"), im = p.at("im:v(out)");
    char line[80];
    std::snprintf(line, sizeof line, "%.10g,%.10g\n", p.at("frequency"), 10 * std::log10(re * re + im * im));
    csv += line;
  }
  return csv;
}

}  // namespace orvx::testing
