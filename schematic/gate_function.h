// The logic function of a digital gate as the hover text shows it, such as
// "~(a & b)" for a two-input NAND, and the gate a subcircuit's memo names
// ("quad 2-input NAND gate").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// The gate word of a memo, upper-cased: the word before "GATE" (the last
// blank-separated word before it, "EXCLUSIVE-OR" giving "XOR"); without
// "GATE", "INV" for "INVERTER", "BUF" for "BUFFER", "XOR" for
// "EXCLUSIVE-OR"; else empty.
std::string GateWordFromMemo(std::string_view memo);

// The component type of the digital primitive a memo names; -1 for none.
int GateTypeFromMemo(std::string_view memo);

// The function of a gate type over its inputs' names; empty for a type
// that is no gate or when inputs are missing.
std::string GetGateFunctionText(int gateType, const std::vector<std::string>& inputs);

}  // namespace orvx
