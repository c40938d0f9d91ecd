/*
 * Fixes the default values of a new plot document and the order, keys and defaults of its display
 * options. The document's cursor accessors are checked against the option field they read and
 * write. The option fields are reached by index, and the same index selects the id and keyword in
 * Keys(), so the two orders must stay in step.
 */
#include "engine/context/plot_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/context/analysis_doc.h"

namespace orvx {
namespace {

TEST(PlotSettingsTest, NewPlotDocumentDefaults) {
  CAPDoc doc;
  EXPECT_NE(doc.flags & kDocAnalysisPlot, 0);
  EXPECT_EQ(doc.titleBlockText, "$OV\n$user\n$company\n$Analysis of $name\n$date $time");
  EXPECT_EQ(doc.separator, ' ');
  EXPECT_EQ(doc.colourByBranch, 1);
  EXPECT_EQ(std::string(doc.plotStyle.numberFormats[2].text), "3");
  EXPECT_EQ(doc.plotStyle.numberFormats[0].text[0], 0);
  EXPECT_EQ(doc.plotStyle.frameWidth, 1);
  EXPECT_EQ(doc.plotStyle.minorGridStyle, 2);
  EXPECT_EQ(doc.plotStyle.zeroLine.width, 1);
  EXPECT_EQ(doc.plotStyle.zeroLine.style, 2);

  const PlotAxisOptions& a = doc.axisOptions;
  EXPECT_EQ(a.sameYScales + a.xZoomable + a.yZoomable + a.linkXRanges + a.useDivisions, 0);
  EXPECT_EQ(a.xDivisions, 2);
  EXPECT_EQ(a.yDivisions, 2);

  EXPECT_EQ(doc.noDraw + doc.stopOnCondition + doc.scaleColumnWidth + doc.keepPreviousRuns + doc.threadedRun +
                doc.auxiliaryStore + doc.plottingStarted + doc.timeBasedRun + doc.leftCursorCurve +
                doc.rightCursorCurve,
            0);
  EXPECT_TRUE(doc.outputOrder.empty());
  // Addresses are compared: the document hands out entry 2 of its own style, not a copy.
  EXPECT_EQ(doc.GetNumberFormat(), &doc.plotStyle.numberFormats[2]);
  // The caller owns what CreateObject returns, hence the unique_ptr.
  std::unique_ptr<CAPDoc> made(CAPDoc::CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->colourByBranch, 1);
  EXPECT_EQ(doc.derivedInts[1], -1);
}

// Aligned cursors are one setting: the display option the sheets edit is
// what the document's cursor code reads.
TEST(PlotSettingsTest, AlignCursorsIsTheDisplayOption) {
  CAPDoc doc;
  EXPECT_EQ(doc.GetAlignCursors(), 1);
  // The link is checked both ways: a write to the field shows in the getter, and the setter writes
  // the field.
  doc.displayOptions.alignCursors = 0;
  EXPECT_EQ(doc.GetAlignCursors(), 0);
  doc.SetAlignCursors(1);
  EXPECT_EQ(doc.displayOptions.alignCursors, 1);
}

TEST(PlotSettingsTest, DisplayOptionFieldsInOrderWithKeys) {
  struct Row {
    int id;
    const char* keyword;
    int value;
  };
  // The position of a row is the field index. In the last row the default equals the id, 17576.
  const Row rows[PlotDisplayOptions::kFieldCount] = {
      {18400, "DATAPTS", 0},
      {18402, "TOKENS", 0},
      {18401, "RULER", 0},
      {18407, "PLUS", 0},
      {18403, "XAXIS", 1},
      {18404, "YAXIS", 1},
      {18405, "MINORLOG", 1},
      {18408, "LOG25", 0},
      {18409, "LABELALLMINOR", 0},
      {18406, "BASELINE", 0},
      {18415, "MARGINLINE", 0},
      {18416, "MARGINARROW", 0},
      {18417, "", 0},
      {18418, "", 0},
      {18047, "HORIZCUR", 0},
      {16500, "TRACKER_CURSOR", 1},
      {16501, "TRACKER_INTERCEPT", 0},
      {16503, "TRACKER_CURSOR_BRANCHINFO", 0},
      {16502, "TRACKER_MOUSE", 1},
      {17194, "ALIGN_CURSORSZ", 1},
      {17190, "ALIGN_CURSORS", 1},
      {17576, "SCALE", 17576},
  };
  PlotDisplayOptions options;
  // No default is 7, so if two indices led to the same integer, the later one would read 7 and
  // fail.
  for (int i = 0; i < PlotDisplayOptions::kFieldCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PlotDisplayOptions::Keys()[i].id, rows[i].id);
    EXPECT_STREQ(PlotDisplayOptions::Keys()[i].keyword, rows[i].keyword);
    ASSERT_NE(options.Field(i), nullptr);
    EXPECT_EQ(*options.Field(i), rows[i].value);
    *options.Field(i) = 7;  // every field is its own
  }
  // Valid indices are 0 to 21; the first one past the end and a negative one both give null.
  EXPECT_EQ(options.Field(22), nullptr);
  EXPECT_EQ(options.Field(-1), nullptr);
  PlotDisplayOptions copy;
  // All fields of the source are 7 by now, so a field missed by the copy would keep its default
  // and break the equality.
  copy.CopyFrom(options);
  EXPECT_EQ(copy, options);
  EXPECT_EQ(copy.alignCursors, 7);
  copy.SetDefaults();
  EXPECT_EQ(copy, PlotDisplayOptions{});
}

}  // namespace
}  // namespace orvx
