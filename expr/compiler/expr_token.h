// One token of the compiler's token buffer.
#pragma once

#include <cstdint>
#include <string>

#include "core/math/complex_value.h"

namespace orvx {

// The token's 16-byte value is kept as three plain fields: `value` for
// constants, `address` for the address kinds and `index` for the index
// kinds (the same split as RPNNode).
struct ExprToken {
  uint32_t kind = 0;  // opcode or operand kind; 0 ends the list
  int32_t prec = 0;   // 15 operand, 14 function, 1-13 operators, -1 comma, -2 brackets, 0 end
  ComplexValue value;
  void* address = nullptr;
  int64_t index = 0;
  std::string text;
  uint32_t synthetic = 0;  // inserted by the tokenizer itself
  int32_t pos = 0;         // start of the token in the text
};

}  // namespace orvx
