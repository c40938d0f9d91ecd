// What a Monte Carlo histogram window shows and how: the function and the
// case it is plotted for, the title, the axes' number formats and ranges,
// nine colours and the text font; the program-wide defaults of colours and
// font; and what the window's property sheet asks of the histogram's
// document beyond the record.
#pragma once

#include <cstdint>
#include <string>

#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"
#include "core/profile/palette.h"
#include "engine/context/plot_waveform.h"

namespace orvx {

class CG2DDoc;
class MonteCarloHistogram;

inline constexpr int kMcColours = 9;
// The state word of a plot that must be computed again.
inline constexpr std::int32_t kMcStateRecompute = 3;

struct McHistogramAxis {
  std::string from, to, stepText;
  double step = 0;
  bool operator==(const McHistogramAxis&) const = default;
};

struct McHistogramSettings {
  std::string expression;
  PlotRowExtra selection;
  std::string titleText;
  std::int32_t autoTitle = 1;
  std::int32_t options[2] = {0, 0};
  FormatSpec formats[2];
  McHistogramAxis axes[2];  // 0 the percentage axis, 1 the data axis
  std::int32_t state = 0;
  // Colour 0 is the text font's colour; colours 1 to 8 follow.
  FontDesc font;
  ColorValue colours[kMcColours - 1] = {};

  ColorValue Colour(int i) const { return i == 0 ? font.colour : colours[i - 1]; }
  void SetColour(int i, ColorValue c) {
    if (i == 0)
      font.colour = c;
    else if (i > 0 && i < kMcColours)
      colours[i - 1] = c;
  }
};

// The selection's indices and the record's other fields are the same.
bool SameSettings(const McHistogramSettings& a, const McHistogramSettings& b);

struct McHistogramDefaults {
  ColorValue colours[kMcColours] = {0x000000, 0x808080, 0xC08040, 0x805020, 0xFFFFFF,
                                    0xE0E0E0, 0x0000FF, 0x008000, 0xFF0000};
  FontDesc font;
  McHistogramDefaults() { font.SetDefault(); }
};
// The program-wide defaults (UI thread only).
McHistogramDefaults& McHistogramDefaultSettings();

// What the property sheet asks of a histogram's document. The default
// works over the histogram's values: the data range is theirs, a
// recompute reads them again.
class McHistogramDocument {
 public:
  McHistogramDocument(McHistogramSettings* settings, MonteCarloHistogram* histogram, CG2DDoc* analysis)
      : settings_(settings), histogram_(histogram), analysis_(analysis) {}
  virtual ~McHistogramDocument() = default;

  McHistogramSettings* Settings() const { return settings_; }
  // The analysis document whose branches the case combos list.
  CG2DDoc* Analysis() const { return analysis_; }
  std::string fileName;

  virtual void Recompute();
  // The minimum and maximum of the plotted values (0, 0 without values).
  virtual void DataRange(double& low, double& high) const;
  virtual std::string FormatGridStep(double step) const;
  // The window shows an axis's texts in its axis fields.
  virtual void ShowAxis(int /*axis*/) {}
  virtual void ReevaluateTexts() {}
  virtual void Repaint();
  // The circuit document is told that it changed.
  virtual void CircuitChanged() {}

 private:
  McHistogramSettings* settings_;
  MonteCarloHistogram* histogram_;
  CG2DDoc* analysis_;
};

}  // namespace orvx
