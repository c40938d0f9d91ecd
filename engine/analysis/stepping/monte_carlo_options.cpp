/*
 * Copies a document's Monte Carlo settings into a form and back, packing distribution and on/off
 * switch into one options word, and reports whether the edit calls for a run counter reset.
 */
#include "engine/analysis/stepping/monte_carlo_options.h"

#include "core/str/str.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/context/documents.h"

namespace orvx {

MonteCarloOptionsForm ReadMonteCarloOptions(const CG2DDoc& document) {
  MonteCarloOptionsForm form;
  form.runsText = document.runsText;
  form.seedText = document.seedText;
  form.performanceText = document.performanceText;
  form.zeroTolerance = document.zeroTolerance != 0;
  form.eliminateOutliers = document.eliminateOutliers != 0;
  const int distribution = document.monteCarloOptions & 3;
  // A stored distribution of 0 reads as normal, so writing the form back unedited turns that 0
  // into 1.
  form.distribution = distribution == 0 ? kMonteCarloNormal : distribution;
  form.on = (document.monteCarloOptions & kMonteCarloOn) != 0;
  return form;
}

bool WriteMonteCarloOptions(CG2DDoc& document, const MonteCarloOptionsForm& form) {
  const std::string runs(str_trim_blanks(form.runsText));
  // Must run before the assignment below. The stored text is compared untrimmed, so a stored " 5"
  // against an edited "5" counts as a change.
  bool reset = runs != document.runsText;
  document.runsText = runs;
  document.zeroTolerance = form.zeroTolerance ? 1 : 0;
  document.eliminateOutliers = form.eliminateOutliers ? 1 : 0;
  document.performanceText = form.performanceText;
  document.seedText = form.seedText;
  const int options = (form.distribution & 3) | (form.on ? kMonteCarloOn : 0);
  if ((options & kMonteCarloOn) != (document.monteCarloOptions & kMonteCarloOn)) reset = true;
  document.monteCarloOptions = options;
  // The runs follow the switch as they do when a file turns it on.
  document.monteCarloActive = form.on ? 1 : 0;
  return reset;
}

std::string LastSeedText(const CG2DDoc& document) {
  // Before a document has any run state the text is "0".
  return std::to_string(document.monteCarlo ? document.monteCarlo->initialSeed : 0);
}

}  // namespace orvx
