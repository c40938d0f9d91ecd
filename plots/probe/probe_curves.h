// The probe curve table: one record per clicked node, pin pair, part,
// chosen variable or typed expression, the expressions a record yields and
// the table operations (initialising a record from the settings, automatic
// graph groups, deletion, the removal of a curve clicked twice). Headless;
// the process keeps one table while a plot document is in probe mode.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/profile/number_format.h"
#include "core/profile/value_records.h"
#include "plots/probe/probe_settings.h"

namespace orvx {

struct ProbeCurve {
  CurveStyle style;
  PlotNumberFormats formats{};
  std::int32_t digital = 0;
  std::int32_t node1 = -1, node2 = -1;
  // First letters of the clicked pin's name and of its partner's; blank
  // when the curve is no pin probe, the second 0 for a single pin.
  char pin[2] = {' ', ' '};
  std::int32_t yQuantity = kProbeYVoltage, xQuantity = kProbeXTime;
  std::int32_t xFunction = 0, yFunction = 0;
  // Part name of part and pin probes; empty for bus lines, chosen
  // variables and typed expressions; none for node probes.
  std::optional<std::string> name;
  std::string built[2];  // X, Y as BuildProbeExpression made them
  std::int32_t graphGroup = 1;
  std::int32_t rescale = 1;
  std::int32_t autoScale[2] = {1, 1};
  std::int32_t linear[2] = {1, 1};
  double low[2] = {0, 0}, high[2] = {0, 0};
  double grid[2] = {0, 0}, boldGrid[2] = {0, 0};
  std::int32_t plotOption = 0;
  std::optional<std::string> user[2];  // given or fixed at the first build; they win
  std::int32_t curveNumber = 2;
  std::int32_t fromList = 0;  // made from a text with a bracketed list
  std::int32_t typed = 0;     // made from a typed or .MEASURE expression
};

// The process-wide table and the style the first curve of a one-trace
// table starts with.
std::vector<ProbeCurve>& ProbeCurves();
CurveStyle& ProbeStyleTemplate();

// Graph group for a new record: the settings' group, or with automatic
// grouping the used groups made contiguous from 1 and the next one (19
// when all are used).
int NextProbeGroup(std::vector<ProbeCurve>& table, const ProbeSettings& s);
// A record for position n from the settings: quantities, group, ranges of
// the earlier curves of its group, the default style of the position, the
// lowest free curve number from 2.
void InitProbeCurve(ProbeCurve& record, int n, std::vector<ProbeCurve>& table, const ProbeSettings& s);
// Resizes the table to n records (new ones initialised); n <= 0 empties it.
// Non-zero (the table unchanged) when it cannot grow.
int SetProbeCurveCount(std::vector<ProbeCurve>& table, int n, const ProbeSettings& s);
// Removes record n; the curves of its group are rescaled at the next build.
void DeleteProbeCurve(std::vector<ProbeCurve>& table, int n);

// What an expression needs of the circuit and the run.
struct ProbeExpressionContext {
  int analysisKind = 0;
  // DC: the sweep variable is a plain source or part, and its name.
  bool dcSweepIsPart = true;
  std::string dcSweepName;
  // A node number's name (empty when it has none).
  std::function<std::string(int node, bool digital)> nodeName;
};
// The expression of a record for the letter, slot 0 X or 1 Y.
std::string BuildProbeExpression(const ProbeExpressionContext& c, char letter, const ProbeCurve& record,
                                 int slot);

// The duplicate rules after a build: a new record whose user expressions
// equal an older one's of the same group removes both (a second click
// takes a curve away); a typed record equal to another of its group goes.
// True when records were removed; newCount is lowered as records go.
bool RemoveProbeDuplicates(std::vector<ProbeCurve>& table, int* newCount);

}  // namespace orvx
