// The analysis limits of a circuit that an exported SPICE text is written
// from: the limits documents of its transient, AC and DC analyses and its
// transfer-function settings.
#pragma once

#include <string>

#include "engine/gen/analysis_statements.h"

namespace orvx {

// The analysis limits of a circuit document, by analysis kind (0 transient,
// 1 AC, 2 DC), and the transfer-function settings.
struct CircuitAnalysisLimits {
  // The analyses as their limits documents hold them (rows with their
  // printed flags and states, stepping records, Monte Carlo, watch list).
  // The export writes each with the formatters the text write-back shares,
  // so a deck and a text document say the same; the .Options line takes
  // the temperature of the first analysis switched on.
  AnalysisStatementLimits documents[3];
  // False when the circuit has no limits documents at all (a circuit made
  // headless): each analysis switched on then writes only its separator.
  bool fromDocuments = false;
  std::string tfOutput, tfInput;
};

}  // namespace orvx
