// The compression and intercept labels of an intermodulation performance
// plot: read from its curves' stored points and its rows' intercept
// samples, made as text tags on their curves, made afresh with each build.
#include "desktop/plot_view/distortion_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/recording_dc.h"
#include "plots/distortion/distortion_measure_names.h"
#include "plots/performance/performance_doc.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {
namespace {

constexpr std::uint32_t kPinDbm = kDistPin | kDistDbm | kDistPeak;

// Two curves of one plot, one column each: a fundamental of gain 10 dB
// that compresses above -20 dBm and an IM3 product of slope 3 through
// (-40, -80) dBm; the curves' points sit in columns (x, y) per curve.
class SweepDoc : public CPMDoc {
 public:
  SweepDoc() {
    analysisKind = kAnalysisImDistortion;
    EXPECT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, 2), 0);
    recordCount = 2;
    rows.resize(2);
    rows[0].selection.distortionXFlags = rows[1].selection.distortionXFlags = kPinDbm;
    rows[0].selection.distortionYFlags = kDistH1 | kDistPower | kDistDbm | kDistPeak;
    const std::uint32_t im3 = kDistIm3 | kDistPower | kDistDbm | kDistPeak | kDistMinusLO;
    rows[1].selection.distortionYFlags = static_cast<std::int32_t>(im3);
    rows[1].distortionValues.resize(1);
    rows[1].distortionValues[0].yFlags = static_cast<std::int32_t>(im3);
    columns.resize(4);
    for (double x = -50; x <= 0; x += 5) {
      columns[0].push_back(x);
      columns[1].push_back(x + 10 - (x > -20 ? 0.5 * (x + 20) : 0));
      if (x <= -30) {
        columns[2].push_back(x);
        columns[3].push_back(-80 + 3 * (x + 40));
        rows[1].distortionValues[0].values.insert(rows[1].distortionValues[0].values.end(),
                                                   {x + 30, x, -80 + 3 * (x + 40)});
      }
    }
    for (int i = 0; i < 2; ++i) {
      PlotWaveform& c = plotRecords[i];
      c.plotGroup = 1;
      c.xColumn = 2 * i;
      c.yColumn = 2 * i + 1;
      c.firstPoint = {0};
      c.lastPoint = {static_cast<std::int32_t>(columns[2 * i].size()) - 1};
    }
    plotRecords[1].style.textColor = 0x123456;
  }
  ~SweepDoc() override { graphicObjects.FreeAll(); }
  const double* GetPointValue(CThread*, int column, int point) override {
    return &columns[static_cast<std::size_t>(column)][static_cast<std::size_t>(point)];
  }
  std::vector<PlotGraphicObject*> Labels() {
    std::vector<PlotGraphicObject*> out;
    for (CNode* n = graphicObjects.head; n; n = n->next) out.push_back(static_cast<PlotGraphicObject*>(n));
    return out;
  }
  std::vector<std::vector<double>> columns;
};

TEST(DistortionLabelsTest, CompressionAndInterceptBecomeTagsOnTheirCurves) {
  SweepDoc doc;
  const DistSweepRecord product = DistSweepRecordOf(doc, 1);
  ASSERT_EQ(product.columns.size(), 1u);
  EXPECT_EQ(product.columns[0].size(), 5u);
  ASSERT_EQ(product.samples.size(), 1u);
  EXPECT_EQ(product.samples[0].points[1].inputDbm, -45);

  ASSERT_EQ(AddDistortionLabels(doc), 2);
  std::vector<PlotGraphicObject*> labels = doc.Labels();
  ASSERT_EQ(labels.size(), 2u);
  const PlotGraphicObject& p1 = *labels[0];
  EXPECT_STREQ(TextObjectShownText(p1), "P1dBm -18.0,-9.0");
  EXPECT_EQ(p1.recordIndex, 0);
  EXPECT_DOUBLE_EQ(p1.x1, -18);
  EXPECT_EQ(p1.flags2 & kP1dBTagFlags, kP1dBTagFlags);
  const PlotGraphicObject& ip3 = *labels[1];
  EXPECT_STREQ(TextObjectShownText(ip3), "IP3=-15.0,-5.0");
  EXPECT_EQ(ip3.recordIndex, 1);
  EXPECT_EQ(ip3.recordIndex2, 0);  // the column
  EXPECT_DOUBLE_EQ(ip3.x1, -15);
  EXPECT_DOUBLE_EQ(ip3.y1, -5);
  EXPECT_EQ(ip3.font.colour, 0x123456u);
  for (const PlotGraphicObject* o : labels) {
    EXPECT_EQ(o->subKind, kDistortionLabelText);
    EXPECT_EQ(o->plotGroup, 1);
    EXPECT_TRUE(o->flags2 & kObjBoundToCurve);
  }

  // A rebuild replaces the labels; other objects of the plot stay.
  ASSERT_NE(AddTextTag(doc, "note", 0, 0, -1, 1), nullptr);
  doc.intermodDisplay[kShowP1dB] = 0;
  EXPECT_EQ(AddDistortionLabels(doc), 1);
  labels = doc.Labels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_STREQ(TextObjectShownText(*labels[0]), "note");
  EXPECT_STREQ(TextObjectShownText(*labels[1]), "IP3=-15.0,-5.0");
  doc.intermodDisplay[kShowIP3] = 0;
  EXPECT_EQ(AddDistortionLabels(doc), 0);
  EXPECT_EQ(doc.Labels().size(), 1u);
  // Harmonic plots have no such labels.
  doc.intermodDisplay[kShowP1dB] = doc.intermodDisplay[kShowIP3] = 1;
  doc.analysisKind = kAnalysisHmDistortion;
  EXPECT_EQ(AddDistortionLabels(doc), 0);
}

// The lines go from the fundamental's linear point and from the product's
// lowest sample to IP3 (-15, -5) and a tenth of their span further, each in
// its curve's colour, inside the plot.
TEST(DistortionLabelsTest, InterceptLinesAreDrawnInTheirPlot) {
  SweepDoc doc;
  for (int i = 0; i < 2; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    c.compactPlot = 1;
    c.pageIndex = 0;
    c.panelRects[0][0] = 50, c.panelRects[0][1] = 20, c.panelRects[0][2] = 550, c.panelRects[0][3] = 420;
    c.rangeLow[0] = -60, c.rangeHigh[0] = 20, c.rangeLow[1] = -120, c.rangeHigh[1] = 40;
    ComputeAxisMapping(c, 0, 0, 500, 550);
    ComputeAxisMapping(c, 0, 1, 400, 20);
    c.style.lineColor = i ? 0x0000FF : 0x00FF00;
  }
  CAPView view{&doc};
  CRecordingDC dc;
  CDrawContext ctx{&dc};
  const auto px = [&](int i, double v) { return std::to_string(ValueToPixel(doc.plotRecords[i], 0, 0, v)); };
  const auto py = [&](int i, double v) { return std::to_string(ValueToPixel(doc.plotRecords[i], 0, 1, v)); };
  view.DrawInterceptLines(ctx);
  std::vector<std::string> segments;
  for (const std::string& call : dc.calls)
    if (call.rfind("MoveTo ", 0) == 0 || call.rfind("LineTo ", 0) == 0) segments.push_back(call);
  const std::vector<std::string> expected = {
      "MoveTo " + px(0, -50) + "," + py(0, -40), "LineTo " + px(0, -11.5) + "," + py(0, -1.5),
      "MoveTo " + px(1, -50) + "," + py(1, -110), "LineTo " + px(1, -11.5) + "," + py(1, 5.5)};
  EXPECT_EQ(segments, expected);
  // Harmonic plots draw none.
  dc.calls.clear();
  doc.analysisKind = kAnalysisHmDistortion;
  view.DrawInterceptLines(ctx);
  for (const std::string& call : dc.calls) EXPECT_NE(call.rfind("LineTo ", 0), 0u) << call;
}

}  // namespace
}  // namespace orvx
