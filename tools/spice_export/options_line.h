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

// The export's options record: the line without wrapping, TEMP taken from
// the temperature text of the first analysis switched on ("27" when it has
// none), followed by "\n*\n".
std::string ExportOptionsLineText(const SimulatorOptions& options, int dialect,
                                  const std::string& temperatureText);

}  // namespace orvx
