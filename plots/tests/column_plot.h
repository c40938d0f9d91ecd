// A 2D plot document of the tests whose point store is plain columns.
#pragma once

#include <vector>

#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"

namespace orvx::testing {

class ColumnPlot : public CG2DDoc {
 public:
  using CG2DDoc::CG2DDoc;
  std::vector<std::vector<double>> columns;
  // Out of the columns: 0.
  const double* GetPointValue(CThread*, int column, int index) override {
    static const double zero = 0;
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size() || index < 0 ||
        static_cast<std::size_t>(index) >= columns[static_cast<std::size_t>(column)].size())
      return &zero;
    return &columns[static_cast<std::size_t>(column)][static_cast<std::size_t>(index)];
  }
  // Curve i (its record already made) gets columns 2i (X) and 2i+1 (Y),
  // one branch over all points, X expression "T".
  PlotWaveform& SetCurve(int i, std::vector<double> x, std::vector<double> y, const char* text = "V(OUT)") {
    if (columns.size() < static_cast<std::size_t>(2 * i + 2)) columns.resize(2 * i + 2);
    PlotWaveform& c = plotRecords[i];
    c.xColumn = 2 * i;
    c.yColumn = 2 * i + 1;
    c.firstPoint = {0};
    c.lastPoint = {static_cast<std::int32_t>(x.size()) - 1};
    c.currentPoint = static_cast<std::int32_t>(x.size()) - 1;
    c.expressionText[0] = "T";
    c.expressionText[1] = text;
    columns[2 * i] = std::move(x);
    columns[2 * i + 1] = std::move(y);
    return c;
  }
};

}  // namespace orvx::testing
