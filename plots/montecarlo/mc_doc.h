// The document of a Monte Carlo histogram window: one value of its
// expression per Monte Carlo run of the analysis plot it belongs to, with
// the histogram's settings. The window layer gives it the source of the
// values (the expression evaluated on each run branch of the plot).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/context/analysis_doc.h"
#include "plots/montecarlo/mc_histogram_doc.h"
#include "plots/montecarlo/mc_histogram_settings.h"
#include "plots/numeric_output/monte_carlo_statistics.h"

namespace orvx {

// Where the values come from: the expression's value on every run from
// the branch firstBranch (from 0) on, with the runs' numbers (from 1). 0
// or a code.
using McValuesSource =
    std::function<int(const std::string& expression, int firstBranch, MonteCarloValues& into)>;

class CMCDoc : public CANDoc {
 public:
  CMCDoc();

  McHistogramState state;
  // What the property sheet edits: the expression, the title, formats.
  McHistogramSettings settings;
  McValuesSource source;
  // The error of the last update (empty when it collected); the window
  // shows it as its message object.
  std::string messageText;

  // How far the collection got: values kept and branches looked at.
  int valuesDone = 0, branchesDone = 0;

  const std::string& Expression() const { return settings.expression; }
  // Collects the expression's value on the runs not yet evaluated while a
  // run goes on or the plot keeps its earlier runs, else on every run
  // again: 0, or the source's code (nothing collected). yFormat is "2"
  // after it.
  int UpdateResults();
  // The next update starts from the first run (a run begins, the
  // expression changed).
  void ResetResults();
  // The last run is taken back to be repeated: it is evaluated again.
  void StepBack();
  // "Monte Carlo:" and the title the settings give (the expression when
  // the title is generated).
  std::string WindowTitle() const;
  std::optional<std::string> GetTitleText(int a, int b, int c) override;

 private:
  std::string TitleBody() const;
};

}  // namespace orvx
