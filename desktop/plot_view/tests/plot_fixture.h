// A plot document with curves placed by hand in one panel, drawn on the
// recording device; helpers read the lines and texts back from its calls.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/documents/plot_mapping.h"
#include "desktop/gui/recording_dc.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx::testing {

// Stored points of the test curves: column c, point p.
class PointDoc : public CG2DDoc {
 public:
  std::vector<std::vector<double>> columns;
  // Reads go to the document's own point store instead of the columns.
  bool useStore = false;
  int reads = 0;
  const double* GetPointValue(CThread* context, int column, int point) override {
    ++reads;
    if (useStore) return CG2DDoc::GetPointValue(context, column, point);
    static const double zero = 0;
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size() || point < 0 ||
        static_cast<std::size_t>(point) >= columns[column].size())
      return &zero;
    return &columns[column][point];
  }
  bool HasPointData() const override { return !columns.empty(); }
  // The write count the columns report (-1: no pixel cache for them).
  std::int64_t generation = -1;
  std::int64_t PointGeneration(CThread* context) override {
    return useStore ? CG2DDoc::PointGeneration(context) : generation;
  }
};

struct Segment {
  int x1, y1, x2, y2;
};

class PlotFixture {
 public:
  explicit PlotFixture(int curves = 1) {
    EXPECT_EQ(GrowPlotRecords(&doc.plotRecords, curves, doc.recordTotal, &doc.recordCapacity, 10), 0);
    doc.recordTotal = doc.recordCount = curves;
    view.lineHeight = 15;
    view.widestChar = 6;
    doc.plotStyle.backgroundColour = 0xFFFFFF;
  }
  // Curve i in plot `plot` at `position`, its plot rectangle and ranges.
  PlotWaveform& Place(int i, int plot, int position, RectI r, double xl, double xh, double xs, double yl,
                      double yh, double ys) {
    PlotWaveform& c = doc.plotRecords[i];
    c.compactPlot = plot;
    c.plotPosition = position;
    c.pageIndex = 0;
    c.panelRects[0][0] = r.left, c.panelRects[0][1] = r.top;
    c.panelRects[0][2] = r.right, c.panelRects[0][3] = r.bottom;
    c.layout[0].cell[0] = 0, c.layout[0].cell[1] = r.top - 10;
    c.layout[0].cell[2] = r.right + 40, c.layout[0].cell[3] = r.bottom + 30;
    c.rangeLow[0] = xl, c.rangeHigh[0] = xh, c.gridStep[0] = xs;
    c.rangeLow[1] = yl, c.rangeHigh[1] = yh, c.gridStep[1] = ys;
    Map(i);
    return c;
  }
  void Map(int i) {
    PlotWaveform& c = doc.plotRecords[i];
    const std::int32_t* r = c.panelRects[0];
    ComputeAxisMapping(c, 0, 0, r[2] - r[0], r[2]);
    ComputeAxisMapping(c, 0, 1, r[3] - r[1], r[1]);
    for (int a = 0; a < 2; ++a) {
      std::snprintf(c.numberFormats[0][a].text, sizeof c.numberFormats[0][a].text, "3");
      c.numberFormats[0][a].Parse();
    }
    doc.UpdateScaleUnits(&c, 0);
    doc.UpdateScaleUnits(&c, 1);
  }
  // Pixels of values on an axis of curve i.
  std::vector<int> Pixels(int i, int axis, const std::vector<double>& values) const {
    std::vector<int> out;
    for (double v : values) out.push_back(ScaleToAxis(doc.plotRecords[i], 0, axis, v));
    return out;
  }
  // Pixels of the vertical (axis 0) or horizontal (axis 1) lines drawn.
  std::vector<int> LinePixels(int axis) const {
    std::vector<int> out;
    for (const Segment& s : Lines()) {
      if (axis == 0 && s.x1 == s.x2 && s.y1 != s.y2) out.push_back(s.x1);
      if (axis == 1 && s.y1 == s.y2 && s.x1 != s.x2) out.push_back(s.y1);
    }
    return out;
  }
  // Line segments drawn (MoveTo then LineTo; a polyline gives one each).
  std::vector<Segment> Lines() const {
    std::vector<Segment> out;
    int x = 0, y = 0;
    for (const std::string& call : dc.calls) {
      int a, b;
      if (std::sscanf(call.c_str(), "MoveTo %d,%d", &a, &b) == 2) {
        x = a, y = b;
      } else if (std::sscanf(call.c_str(), "LineTo %d,%d", &a, &b) == 2) {
        out.push_back({x, y, a, b});
        x = a, y = b;
      }
    }
    return out;
  }
  // X values of the vertical lines and Y values of the horizontal ones of
  // curve i, rounded to `digits` decimals.
  std::vector<double> GridValues(int i, int axis, int digits = 6) const {
    std::vector<double> out;
    const double scale = std::pow(10.0, digits);
    for (const Segment& s : Lines()) {
      if (axis == 0 && s.x1 == s.x2 && s.y1 != s.y2)
        out.push_back(std::round(PixelToValue(doc.plotRecords[i], 0, 0, s.x1) * scale) / scale);
      if (axis == 1 && s.y1 == s.y2 && s.x1 != s.x2)
        out.push_back(std::round(PixelToValue(doc.plotRecords[i], 0, 1, s.y1) * scale) / scale);
    }
    return out;
  }
  // Texts drawn, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const std::string& call : dc.calls)
      if (call.rfind("DrawText ", 0) == 0) out.push_back(call.substr(9, call.find(' ', 9) - 9));
    return out;
  }

  PointDoc doc;
  LogFont font{};
  CRecordingDC dc;
  CDrawContext ctx{&dc};
  CAPView view{&doc};
};

}  // namespace orvx::testing
