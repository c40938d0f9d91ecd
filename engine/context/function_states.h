// The running state of the curves' and measurements' state-keeping
// functions (PH, GD, SUM, DEL, RMS, AVG, LAST, MINR, MAXR, DELAY), kept by
// the plot document from the end of one run to the start of the next so
// that with "StateVar" Leave or Retrace a new run continues where the last
// one ended. A record matches its node by expression row, exact expression
// text, node position and opcode: an edited or restructured expression
// starts afresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/complex_value.h"

namespace orvx {

struct RPNNode;

// Bytes of the largest fixed state (SUM: six complex values and one word).
inline constexpr int kFunctionStateBytes = 104;

// Whether an opcode's state is carried between runs, and its fixed size in
// bytes (LAST and DELAY carry owned arrays instead: 0 here).
bool KeepsFunctionState(int op);
int FunctionStateBytes(int op);

struct FunctionStateRecord {
  std::int32_t opcode = 0;
  std::int32_t position = 0;  // index of the node in its expression's list
  std::int32_t rowId = 0;     // the limits row or measurement compiled for
  std::string text;           // the expression text it was compiled from
  unsigned char state[kFunctionStateBytes] = {};
  // LAST: the ring with its position; DELAY: the times and values tables
  // (capacity elements each).
  std::vector<ComplexValue> first, second;
  std::int32_t head = 0, filled = 0, size = 0;

  // Copy by opcode; 0, or 15002 when an array cannot be made (the record or
  // the node then keeps what it had).
  int SaveFromNode(const RPNNode& node);
  int RestoreToNode(RPNNode& node) const;
};

}  // namespace orvx
