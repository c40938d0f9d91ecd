// The context's part of the analysis and plot statements of SPICE text:
// what the reader keeps between a statement and the generation steps after
// the whole text was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context/run_messages.h"

namespace orvx {

class CStepping;
class CThread;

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
  // The stepped record that carries the binding (made by Bind).
  std::shared_ptr<CStepping> record;

  // Operation of Access that reads the present value into `value`.
  static constexpr int kReadValue = 5;
  // Resolves the name (a part's value or quantity, a model parameter, a
  // .define entry, a source parameter) in the context and keeps what it
  // changes; fills `value` with the present value. 0, or a code after the
  // failure was reported (mode 1 reports, any other mode does not).
  static int Bind(ParamRef& ref, CThread& context, int mode, int reserved);
  // An operation on the bound parameter; one that is not bound does
  // nothing and gives 0.
  static int Access(ParamRef& ref, CThread& context, int operation, int reserved);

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
