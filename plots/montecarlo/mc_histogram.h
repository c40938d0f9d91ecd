// A Monte Carlo histogram's data without a window: a function text and the
// values the function took over the Monte Carlo runs of an analysis (the
// property sheet's trial), and a list of them for a worst-case calculation
// run without windows; on the desktop it reads the histogram windows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/stepping/worst_case_calc.h"
#include "plots/numeric_output/monte_carlo_statistics.h"

namespace orvx {

// Where a histogram's values come from after a run: the function's value
// for every Monte Carlo run of the analysis (values and their run numbers,
// in run order). 0 or a code.
using MonteCarloRunSource = std::function<int(const std::string& function, MonteCarloValues& into)>;

class MonteCarloHistogram : public WorstCaseHistogram {
 public:
  explicit MonteCarloHistogram(std::string function, MonteCarloRunSource source = {});

  const std::string& Function() const { return data_.functionName; }
  int Count() const { return static_cast<int>(data_.values.size()); }
  // Value i, 1-based as the window numbers them.
  double Value(int i) const { return data_.values[static_cast<std::size_t>(i - 1)]; }
  const MonteCarloValues& Data() const { return data_; }
  // Minimum, mean, maximum and population standard deviation; all 0 empty.
  MonteCarloSummary Statistics() const { return SummarizeMonteCarloValues(data_.values); }

  void Empty() override;
  // The values from the last run through the source; without a source the
  // values stay as they are. A failed source leaves the window empty.
  int Update() override;
  std::vector<double> Values() override { return data_.values; }
  // Marks the window for the next refresh; the window layer draws it.
  void Repaint() override;

  bool refreshPending = false;
  int repaints = 0;

 private:
  MonteCarloValues data_;
  MonteCarloRunSource source_;
};

// The histogram windows of one circuit for one analysis kind.
class MonteCarloHistogramList : public WorstCaseHistograms {
 public:
  explicit MonteCarloHistogramList(MonteCarloRunSource source = {}) : source_(std::move(source)) {}

  // The first window whose function text equals output without regard to
  // case; create adds one at the end when there is none.
  MonteCarloHistogram* Find(const std::string& output, bool create) override;
  MonteCarloHistogram* Add(const std::string& function);
  void Remove(const MonteCarloHistogram* window);
  void SetSource(MonteCarloRunSource source);
  // Clears the refresh mark of every marked window; how many were marked.
  int RefreshMarked();
  const std::vector<std::unique_ptr<MonteCarloHistogram>>& Windows() const { return windows_; }

 private:
  std::vector<std::unique_ptr<MonteCarloHistogram>> windows_;
  MonteCarloRunSource source_;
};

}  // namespace orvx
