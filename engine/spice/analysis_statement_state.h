// The context's part of the analysis and plot statements of SPICE text:
// what the reader keeps between a statement and the generation steps after
// the whole text was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/run_messages.h"

namespace orvx {

inline constexpr std::size_t kMaxTransferOutputs = 10;

// One stepped or toleranced parameter of an analysis: the part and the
// parameter it names (empty: none).
struct ParamRef {
  std::string name;
  std::string parameter;
  // Stepping: the range (or the value list), the step (for logarithmic
  // stepping the ratio of neighbouring values), the kind flags and the
  // kind used while a value list is expanded.
  std::string fromText, toText, stepText;
  std::uint32_t flags = 0;
  std::uint32_t activeKind = 0;
  bool Empty() const { return name.empty() && parameter.empty(); }

  // What a reference bound to a circuit model parameter knows of it: the
  // model-type row and parameter index (-1 when none), the present value
  // and the device letter of its part ('R', 'L', 'C', ...; 0 when none).
  std::int32_t modelType = -1;
  std::int32_t modelParam = -1;
  double value = 0;
  char deviceLetter = 0;
  // While a tool drives the circuit: the value text written into the
  // circuit (one number, or several joined with ","), the code of the last
  // failed binding (0 when none) and whether the reference is bound.
  std::string valueText;
  std::int32_t errorCode = 0;
  bool bound = false;

  // Resets the reference to the text: a leading "*" (after blanks) leaves
  // it out of fitting, otherwise flag 0x10 is set. The text stays the
  // reference's name.
  void SetText(std::string_view text) {
    *this = ParamRef{};
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] != '*') flags |= 0x10;
    name = std::string(text);
  }
};

// The stored .PLOT and .PRINT lines with their places, the next row per
// analysis and the plot-group counter; reset with the reader.
struct StoredPlotCommand {
  std::string line;
  SourcePos place;
};
struct AnalysisStatementState {
  std::vector<StoredPlotCommand> plotCommands;
  std::int32_t nextRow[3] = {0, 0, 0};
  std::int32_t plotGroupCounter = 0;
  // .TF: the input source and the output expressions, newest first.
  std::string transferInput;
  std::vector<std::string> transferOutputs;
  void Reset() { *this = AnalysisStatementState{}; }
};

}  // namespace orvx
