// The .OPTIONS line of a set of simulator options for a SPICE dialect.
#pragma once

#include <string>

namespace orvx {

struct SimulatorOptions;

// True when the option row belongs to the dialect's line (codes outside the
// five dialects take every row).
bool OptionBelongsToDialect(int row, int dialect);

// ".OPTIONS ACCT LIST OPTS" (".OPTION " in HSPICE) and the dialect's options
// in table order; with wrap, a line break ("\r\n+" with continuation,
// "\r\n" otherwise) before an item that would pass the WIDTH option.
std::string BuildOptionsLine(const SimulatorOptions& options, int dialect, bool wrap, bool continuation);

}  // namespace orvx
