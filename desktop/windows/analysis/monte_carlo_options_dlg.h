// The Monte Carlo options dialog (template 17460) over the plot document's
// options: status, distribution, runs, seed, zero tolerance, outliers and
// the performance expression.
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/stepping/monte_carlo_options.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kMonteCarloOptionsDialog = 17460;
inline constexpr int kMcRuns = 17461, kMcNormal = 17462, kMcLinear = 17463, kMcWorstCase = 17464,
                     kMcPerformance = 17465, kMcChooseFunction = 17466, kMcOn = 17467, kMcOff = 17468,
                     kMcSeed = 17469, kMcZeroTolerance = 17470, kMcTolerances = 17471, kMcLastSeed = 17481,
                     kMcEliminateOutliers = 2309;

// What the dialog's buttons reach beyond the document.
struct MonteCarloOptionsHooks {
  // The performance-function sheet: a function text to insert, or "".
  std::function<std::string()> choosePerformanceFunction;
  // The current circuit window's tolerance command.
  std::function<void()> tolerances;
  // The run counter reset and the circuit told that it changed.
  std::function<void()> resetRunCounter;
  std::function<void()> circuitChanged;
};

class CMonteCarloOptionsDlg : public CDialog2 {
 public:
  CMonteCarloOptionsDlg(QWidget* parent, CG2DDoc& document, MonteCarloOptionsHooks hooks = {});
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int CheckedDistribution() const;
  CG2DDoc& document_;
  MonteCarloOptionsHooks hooks_;
};

}  // namespace orvx
