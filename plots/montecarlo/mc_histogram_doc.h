// The Monte Carlo histogram window's document without a window: one value
// per Monte Carlo run with the run it came from, its statistics, the axis
// settings and texts of the histogram, the sorting of the values into bars
// (with the automatic X and Y ranges the painter takes), the bars' tip text,
// the settings as the circuit file keeps them, and the text of a run case
// whose report condition held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/profile/number_format.h"

namespace orvx {

struct MonteCarloWindow;

inline constexpr int kMcBarCountMin = 2;
inline constexpr int kMcBarCountMax = 1000;
inline constexpr int kMcMaxBins = 1000;
inline constexpr char kMcTitlePrefix[] = "Monte Carlo:";
inline constexpr char kMcUpdatingPrompt[] = "Updating %s";

// Minimum, mean, maximum and population standard deviation (divided by n)
// of the first count values; all four 0 when count <= 0. mean and sigma
// may be null.
void ComputeStatistics(const std::vector<double>& values, int count, double* minimum, double* mean,
                       double* maximum, double* sigma);

// One axis's texts as the window's edits show them: step (X: bin width;
// Y: grid spacing), low and high.
struct McAxisTexts {
  std::string step, low, high;
};

struct McHistogramState {
  // One entry per collected run, in the order they were evaluated.
  std::vector<double> values;
  std::vector<int> runBranch;
  std::vector<double> cursorX1, cursorX2;

  McAxisTexts axis[2];  // [0] X, [1] Y
  std::string barCountText = "11";
  std::int32_t autoX = 1, autoY = 1;
  std::int32_t showValues = 1, showHits = 0, trackerMouse = 0;
  FormatSpec formulaFormat, xFormat, yFormat;
  std::uint32_t backgroundColor = 0xFFFFFF, gridColor = 0x000000, foreColor = 0xC08040,
                shadowColor = 0x805020;

  // In force after the last layout.
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  double xBinWidth = 0, yStep = 0;
  int barCount = 11;

  McHistogramState();
  int ValueCount() const { return static_cast<int>(values.size()); }
  void ClearValues();
  // The first count values stay (all when there are fewer).
  void KeepValues(int count);
  // Appends one run's value; the four lists stay the same length.
  void AddValue(double value, int branch, double x1, double x2);
  // A value written with an axis's format (0 X, 1 Y), trimmed.
  std::string FormatAxisValue(int axis, double value) const;
};

// The bars of one layout: counts per bin (bins + 1 entries, the last one
// always 0 because a value on the right edge counts into the last bar),
// whether bars are drawn, and the total percent the drawn bars show.
struct McBins {
  int bins = 0;
  std::vector<int> counts;
  bool drawBars = false;
  double totalPercent = 0;
  double Percent(int bin, int valueCount) const {
    return valueCount > 0 ? 100.0 * counts[static_cast<std::size_t>(bin)] / valueCount : 0.0;
  }
};

// Decides the ranges (automatic or from the texts), rewrites the texts the
// painter rewrites, sorts the values into bins and, with auto Y, takes the
// Y range from the counts. A bin width that is not positive, or below
// 1e-5 of the X high limit, gives no bars (the counts stay 0).
McBins LayoutHistogram(McHistogramState& state);

// "Y=%g XLow=%s XHigh=%s" for bin (percent of the runs, and the bin's edges).
std::string BarTipText(const McHistogramState& state, const McBins& bins, int bin);
// The bin under value position b = (x - binLow) / binWidth: -1 when none.
int BarUnderPosition(const McHistogramState& state, const McBins& bins, double b);

// The circuit file's record of the window and back.
void StoreHistogramSettings(const McHistogramState& state, MonteCarloWindow& into);
void LoadHistogramSettings(const MonteCarloWindow& from, McHistogramState& state);

// ---- the case report --------------------------------------------------------
struct McCasePart {
  std::string name;
  // Parts of the model types that carry a scale value: the attribute's name
  // (empty for others) and the part's value.
  std::string scaleAttribute;
  double scaleValue = 0;
  bool disabled = false;
  bool unusedInstance = false;
};
struct McCaseModel {
  std::string cardText;  // ".MODEL name kind (...)" with the case's values
  bool toleranced = false;
  bool deviated = false;
  std::vector<McCasePart> parts;
};
struct McTolerancedPart {
  std::string name;
  double tolerance = 0;
  double value = 0;
};
struct McCaseDefine {
  std::string name, valueText;
  bool toleranced = false;
  double tolerance = 0;
};
struct McCaseDraw {
  std::vector<McCaseModel> models;  // in model-type table order
  std::vector<McTolerancedPart> parts;
  std::vector<McCaseDefine> defines;
};

struct McCaseText {
  std::string text;
  bool modelOrDefine = false;  // a model card or a define was written
};
// The text of one case: the deviated model cards with the parts that use
// them, the toleranced parts' values and the toleranced defines.
McCaseText CaseParameterText(const McCaseDraw& draw);
// What the numeric output receives for a case whose condition held: a
// blank line first when a model or define was written, then "%s %s:\n"
// with the condition, the case header and the text (nothing of these when
// the case drew nothing).
std::string CaseReportBlock(const std::string& condition, const std::string& header, const McCaseText& text);

// The case texts of a run, one per Monte Carlo case. Sized before the cases
// start; a case outside the list is refused rather than grown into, so
// cases finishing on several threads never reallocate it under each other.
class McCaseTexts {
 public:
  void Reset(int cases) { texts_.assign(static_cast<std::size_t>(cases > 0 ? cases : 0), std::string()); }
  bool Store(int caseNumber, std::string text);
  // Null for a case outside the list.
  const std::string* Text(int caseNumber) const;
  int Count() const { return static_cast<int>(texts_.size()); }

 private:
  std::vector<std::string> texts_;
};

}  // namespace orvx
