// The tolerances a simulation context's netlist gave its parts, models and
// definitions, as the context keeps them; the worst-case and Monte Carlo
// tools read them (engine/analysis/stepping/worst_case_rows.h).
#pragma once

#include <string>

namespace orvx {

struct DrawingItem;

// A tolerance the netlist gave a part, model or definition (read with the
// netlist's tolerance specifications).
struct CircuitToleranceEntry {
  std::string partName;
  std::string parameterName;
  int kind = 0;      // stepping kind bits
  bool lot = false;  // the text names LOT
  std::string text;  // keyword, 0x01, value; specifications joined by 0x02
  DrawingItem* part = nullptr;
};

}  // namespace orvx
