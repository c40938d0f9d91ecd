// Pieces of a component's hover text: the value line of a passive part, the
// logic function of a digital gate such as "~(a & b)" for a two-input NAND,
// and the gate a subcircuit's memo names ("quad 2-input NAND gate").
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

// The value line of a battery, resistor, inductor or capacitor: a line
// break, the attribute's name, "=", then the value without "(", ")", "{"
// and "}": as a number with 3 significant digits in engineering form when
// it evaluates (the shared formatter at precision 3), else the text cut to 50 characters ("..." after it when it
// was longer than 60).
std::string PassiveValueLine(const std::string& attributeName, std::string_view value);

// The function of a gate type over its inputs' names; empty for a type
// that is no gate or when inputs are missing.
std::string GetGateFunctionText(int gateType, const std::vector<std::string>& inputs);

}  // namespace orvx
