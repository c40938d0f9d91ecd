// The Monte Carlo options as the options dialog edits them: read from the
// plot document, written back on OK, and whether the change needs the
// document's run counter reset. Headless; the dialog shows the form.
#pragma once

#include <string>

#include "circuit/file/stepping_flags.h"
#include "core/commands/command_ids.h"

namespace orvx {

class CG2DDoc;

// Distributions: the low two bits of the options word.
inline constexpr int kMonteCarloNormal = 1, kMonteCarloLinear = 2, kMonteCarloWorstCase = 3;

struct MonteCarloOptionsForm {
  std::string runsText;
  std::string seedText;
  std::string performanceText;
  bool zeroTolerance = false;
  bool eliminateOutliers = false;
  int distribution = kMonteCarloNormal;
  bool on = false;
};

MonteCarloOptionsForm ReadMonteCarloOptions(const CG2DDoc& document);
// Writes the form back (the runs text trimmed; the options word replaced as
// a whole). True when the run count text or the on/off status changed, so
// the run counter must be reset; a changed distribution alone keeps it.
bool WriteMonteCarloOptions(CG2DDoc& document, const MonteCarloOptionsForm& form);
// Eliminating outliers applies to the normal distribution only; the box
// keeps its state while disabled.
inline bool EliminateOutliersApplies(int distribution) { return distribution == kMonteCarloNormal; }
// The text the last-seed button puts into the Seed edit.
std::string LastSeedText(const CG2DDoc& document);

}  // namespace orvx
