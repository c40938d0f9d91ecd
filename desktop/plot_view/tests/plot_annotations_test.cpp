// The plot annotations: dimension values, point-tag texts, where the parts
// of a dimension go, and what drawing and hit testing produce.
#include "desktop/plot_view/plot_annotations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/picture_object.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "desktop/gui/line_ends.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {
namespace {

class PlotAnnotationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 1), 0);
    doc.recordTotal = doc.recordCount = 1;
    doc.flags |= kDocAnalysisPlot;
    PlotWaveform& c = doc.plotRecords[0];
    c.xColumn = 0;
    c.yColumn = 1;
    // 100 pixels per unit on both axes, Y up from 300.
    c.scale[0][0] = 100, c.offset[0][0] = 0;
    c.scale[0][1] = -100, c.offset[0][1] = 300;
    object = doc.NewGraphicObject();
    ASSERT_NE(object, nullptr);
    context.doc = &doc;
  }
  CG2DDoc doc{kAnalysisTransient};
  PlotGraphicObject* object = nullptr;
  AnnotationContext context;
};

TEST_F(PlotAnnotationsTest, DimensionValues) {
  AnnotationFormat format;
  object->objectKind = kObjHorizontalMeasure;
  object->x1 = 0.002, object->x2 = 0.003;  // a 1 ms period
  format.measureCode = kMeasureReciprocal;
  EXPECT_EQ(DimensionValueText(*object, format), "1000");
  object->x2 = object->x1;
  EXPECT_EQ(DimensionValueText(*object, format), kNoValueText);  // no span: nothing to divide by
  format.measureCode = 0;
  object->x2 = 0.0005;
  EXPECT_EQ(DimensionValueText(*object, format), ".0015");
  object->objectKind = kObjVerticalMeasure;
  object->y1 = 2, object->y2 = -1.5;
  EXPECT_EQ(DimensionValueText(*object, format), "3.5");
}

// The value is written in the object's own number formats (the tag
// editor's Format...): X for a horizontal measure, Y for a vertical one; a
// format never set writes as before.
TEST_F(PlotAnnotationsTest, DimensionValuesTakeTheObjectsFormats) {
  object->objectKind = kObjHorizontalMeasure;
  object->x1 = 0, object->x2 = 1.23456;
  object->formats[0] = object->formats[1] = FormatSpec{};
  EXPECT_EQ(DimensionValueText(*object, AnnotationFormatOf(*object)), DimensionValueText(*object, AnnotationFormat{}));
  SetFormatSpec(&object->formats[0], "2F");
  EXPECT_EQ(DimensionValueText(*object, AnnotationFormatOf(*object)), "1.23");
  object->objectKind = kObjVerticalMeasure;
  object->y1 = 0, object->y2 = 1.23456;
  SetFormatSpec(&object->formats[1], "4F");
  EXPECT_EQ(DimensionValueText(*object, AnnotationFormatOf(*object)), "1.2346");
}

TEST_F(PlotAnnotationsTest, MissingTextAndNegativeCurveIndexAreStoredBack) {
  str_free(&object->text);
  EXPECT_STREQ(AnnotationText(*object), "No Value");
  EXPECT_STREQ(object->text, "No Value");
  object->recordIndex = -3;
  EXPECT_EQ(AnnotationCurve(doc, *object), &doc.plotRecords[0]);
  EXPECT_EQ(object->recordIndex, 0);
  object->recordIndex = 5;
  EXPECT_EQ(AnnotationCurve(doc, *object), nullptr);
}

TEST_F(PlotAnnotationsTest, PointTagTextAndItsBranchTitle) {
  object->objectKind = kObjTag;
  object->x1 = 1.5, object->y1 = -2;
  AnnotationFormat format;
  context.branchTitle = [](int branch) { return "Run " + std::to_string(branch + 1); };
  struct Case {
    int branches;
    bool flag;
    int branch;
    const char* text;
  } cases[] = {
      {2, true, 1, "1.5,-2:Run 2"},
      {1, true, 1, "1.5,-2"},   // a single branch
      {2, true, -1, "1.5,-2"},  // no branch
      {2, false, 1, "1.5,-2"},  // the flag is off
  };
  for (const Case& c : cases) {
    context.branchCount = c.branches;
    object->flags2 = c.flag ? kObjBranchTitle : 0;
    format.branch = c.branch;
    EXPECT_EQ(PointTagText(context, *object, format), c.text) << c.branches << c.flag << c.branch;
  }
  // A polar or Smith curve shows its complex value only in plot documents.
  doc.plotRecords[0].plotKind = kPlotSmith;
  EXPECT_FALSE(PointTagText(context, *object, format).empty());
  doc.flags &= ~kDocAnalysisPlot;
  EXPECT_EQ(PointTagText(context, *object, format), "");
}

TEST_F(PlotAnnotationsTest, DigitalTagShowsTheStateAtItsX) {
  PlotWaveform& c = doc.plotRecords[0];
  c.digital = 1;
  doc.pointStore.columnCount = 2;
  ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
  const double points[][2] = {{0, 0}, {1, 3}, {2, 0}, {3, 3}};  // states low, high
  for (int i = 0; i < 4; ++i) {
    doc.SetPointValue(nullptr, 0, i, &points[i][0]);
    doc.SetPointValue(nullptr, 1, i, &points[i][1]);
  }
  c.firstPoint = {0};
  c.lastPoint = {3};
  object->objectKind = kObjTag;
  AnnotationFormat format;
  object->x1 = 1.5;
  EXPECT_EQ(PointTagText(context, *object, format), "1.5,1");
  EXPECT_EQ(object->y1, 3);
  object->x1 = 2;  // on a point: that point's state
  EXPECT_EQ(PointTagText(context, *object, format), "2,0");
  object->x1 = 7;  // outside the data: nothing after the comma
  EXPECT_EQ(PointTagText(context, *object, format), "7,");
}

TEST(DimensionLayoutTest, TextsSitBetweenTheHalvesOrMoveOff) {
  // Vertical: 100 pixels tall, 13 high text: g = (100 - 13) / 2 - 2 = 41.
  DimensionLayout v = LayoutVerticalDimension({10, 150}, {30, 50}, 70, 20, 13, 1.0, 5);
  EXPECT_EQ(v.lines.front().y1, 50);  // ends ordered by y
  EXPECT_EQ(v.text.top, 50 + 41 + 2);
  EXPECT_EQ(v.text.bottom, 50 + 41 + 13 + 2);
  EXPECT_EQ(v.text.left, 60);
  // 20 pixels: no room, the text goes below: D = 2 * 5 + 2 * 1 = 12.
  v = LayoutVerticalDimension({10, 50}, {30, 70}, 70, 20, 13, 1.0, 5);
  const int g = (20 - 13) / 2 - 2;
  EXPECT_EQ(v.text.top, 50 + g + 13 + 2 + 12);
  EXPECT_EQ(v.text.bottom, v.text.top + 13);

  // Horizontal: B = (200 - 40) / 2 = 80, halves 78 long.
  DimensionLayout h = LayoutHorizontalDimension({300, 90}, {100, 80}, 60, 40, 14, 1.0, 5);
  EXPECT_EQ(h.lines[1].x1, 100);
  EXPECT_EQ(h.lines[1].x2, 178);
  EXPECT_EQ(h.lines[2].x1, 222);
  EXPECT_EQ(h.text.left, 180);
  EXPECT_EQ(h.text.top, 53);
  // A text wider than the span moves above the line (Y above the ends).
  h = LayoutHorizontalDimension({100, 90}, {130, 80}, 60, 40, 14, 1.0, 5);
  EXPECT_EQ(h.text.top, 60 - 21);
  EXPECT_EQ(h.text.bottom, 60 - 7);
}

TEST_F(PlotAnnotationsTest, DrawingAndHitTestingAHorizontalDimension) {
  object->objectKind = kObjHorizontalMeasure;
  object->x1 = 1, object->y1 = 1;
  object->x2 = 3, object->y2 = 1;
  object->level = 2;
  object->lineColour = 0x00FF00;
  CAPView view(&doc);
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  AnnotationFormat format;
  std::vector<RectI> region;
  DrawPlotAnnotation(view, ctx, context, *object, format, &region);
  EXPECT_EQ(region.size(), 5u);    // the text and four lines
  EXPECT_TRUE(dc.Take().empty());  // hit testing draws nothing
  RectI text;
  DrawPlotAnnotation(view, ctx, context, *object, format, nullptr, &text);
  EXPECT_EQ((text.top + text.bottom) / 2, 100);  // on the line at Y = 2
  DrawPlotAnnotation(view, ctx, context, *object, format);
  const std::vector<std::string> calls = dc.Take();
  auto has = [&](const std::string& call) {
    for (const std::string& c : calls)
      if (c.find(call) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("LineTo 300,100"));  // the right half ends at X = 3
  EXPECT_TRUE(has("LineTo 100,100"));  // the left extension line up from its end
  EXPECT_TRUE(has("DrawText 2 "));     // the value text
}

// A vertical dimension with arrow heads: both heads sit on the dimension
// line's ends and point away from each other; the object's own font is
// selected, scaled, and put back.
TEST_F(PlotAnnotationsTest, DimensionHeadsAndTheObjectsFont) {
  object->objectKind = kObjVerticalMeasure;
  object->x1 = 1, object->y1 = 2.5;  // (100, 50)
  object->x2 = 1, object->y2 = 0.5;  // (100, 250)
  object->level = 2;                 // X = 200
  object->flags2 = kEndTriangle & 0xF;
  object->font.height = 12;
  CAPView view(&doc);
  view.deviceScale = 2;
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  DrawPlotAnnotation(view, ctx, context, *object, AnnotationFormat{});
  std::vector<std::string> polygons, fonts;
  for (const std::string& call : dc.Take()) {
    if (call.rfind("Polygon", 0) == 0) polygons.push_back(call);
    if (call.rfind("SelectFont", 0) == 0) fonts.push_back(call);
  }
  // Head size (weight 10 + 4) x 2 = 28: each triangle's tip on an end, its
  // base 56 pixels inward.
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0], "Polygon 200,50 172,106 228,106 200,50");
  EXPECT_EQ(polygons[1], "Polygon 200,250 172,194 228,194 200,250");
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0], "SelectFont Arial 24");  // its height 12 at twice the scale
  // Without a style no heads are drawn.
  object->flags2 = 0;
  DrawPlotAnnotation(view, ctx, context, *object, AnnotationFormat{});
  for (const std::string& call : dc.Take()) EXPECT_NE(call.rfind("Polygon", 0), 0u) << call;
}

class AnnotationPaintModeTest : public QtAppTest {};

// Feedback drawn twice leaves the pixels as they were; erasing covers the
// drawn tag in the paper colour.
TEST_F(AnnotationPaintModeTest, XorFeedbackVanishesAndEraseCovers) {
  CG2DDoc doc{kAnalysisTransient};
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 1), 0);
  doc.recordTotal = doc.recordCount = 1;
  PlotWaveform& c = doc.plotRecords[0];
  c.scale[0][0] = 100, c.offset[0][0] = 0;
  c.scale[0][1] = -100, c.offset[0][1] = 150;
  PlotGraphicObject* tag = doc.NewGraphicObject();
  ASSERT_NE(tag, nullptr);
  tag->objectKind = kObjTag;
  tag->x1 = 0.2, tag->y1 = 1.2;  // T = (20, 30)
  tag->x2 = 1.6, tag->y2 = 0.3;  // the text's box ends at (160, 120)
  tag->flags2 = kEndArrow & 0xF;
  CAPView view(&doc);
  CImageDC image(200, 150);
  CDrawContext ctx(&image);
  ctx.FillColor({0, 0, 200, 150}, 0xFFFFFF);
  const QImage before = image.Image()->copy();
  AnnotationContext context;
  context.doc = &doc;
  context.paintMode = kPaintXor;
  DrawPlotAnnotation(view, ctx, context, *tag, AnnotationFormat{});
  EXPECT_NE(*image.Image(), before);
  DrawPlotAnnotation(view, ctx, context, *tag, AnnotationFormat{});
  EXPECT_EQ(*image.Image(), before);

  context.paintMode = kPaintNormal;
  DrawPlotAnnotation(view, ctx, context, *tag, AnnotationFormat{});
  EXPECT_NE(*image.Image(), before);
  context.paintMode = kPaintErase;
  context.paper = 0xFFFFFF;
  DrawPlotAnnotation(view, ctx, context, *tag, AnnotationFormat{});
  EXPECT_EQ(*image.Image(), before);
}

// A picture object over a plot: the image across its rectangle (found by
// name once, then drawn from what was loaded) with its border and, when
// selected, its corner marks; without an image a white framed box says
// what is missing; feedback draws only the outline.
TEST_F(PlotAnnotationsTest, PicturesDrawTheirImageOrSayWhatIsMissing) {
  doubles::AcceptingPictures decoder;
  object->objectKind = kObjPicture;
  object->x1 = 0.5, object->y1 = 2.5;  // (50, 50)
  object->x2 = 1.5, object->y2 = 2;    // (150, 100)
  object->lineColour = 0x00FF00;
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  auto calls = [&](const char* prefix) {
    std::vector<std::string> found;
    for (const std::string& call : dc.Take())
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  };
  PictureRecord* picture = object->GetPicture();
  ASSERT_NE(picture, nullptr);
  struct Case {
    const char* name;
    bool refused;
    const char* message;
  } missing[] = {{"", false, "DrawText Missing file name. "},
                 {"logo.png", true, "DrawText Missing Picture:for file logo.png. "}};
  for (const Case& c : missing) {
    ReleasePicture(*picture);
    picture->sourceName = c.name;
    if (c.refused) decoder.refused.insert(ResolvePictureName(c.name, doc.PictureFolder()));
    DrawPlotPicture(ctx, context, *object);
    const std::vector<std::string> texts = calls("DrawText");
    ASSERT_EQ(texts.size(), 1u) << c.name;
    EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
  }

  decoder.refused.clear();
  ReleasePicture(*picture);
  picture->sourceName = "photo.png";
  object->flags |= kObjSelected;
  DrawPlotPicture(ctx, context, *object);
  DrawPlotPicture(ctx, context, *object);
  EXPECT_EQ(decoder.fileDecodes, 2);  // once for the refused file, once here
  const std::vector<std::string> drawn = dc.Take();
  const auto count = [&](const std::string& prefix) {
    return std::count_if(drawn.begin(), drawn.end(),
                         [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("DrawPictureOnto 50,50 151,50 50,101"), 2);  // turned by nothing, over the rectangle
  EXPECT_EQ(count("DrawText"), 0);
  EXPECT_EQ(count("Rectangle 50,50-151,101"), 2);  // the border
  EXPECT_EQ(count("Rectangle 47,47-53,53"), 2);    // a corner mark
  int w = 0, h = 0;
  EXPECT_EQ(object->GetPictureSize(&w, &h), 1);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);

  context.paintMode = kPaintXor;
  DrawPlotPicture(ctx, context, *object);
  const std::vector<std::string> outline = dc.Take();
  EXPECT_EQ(std::count_if(outline.begin(), outline.end(),
                          [](const std::string& c) { return c.rfind("DrawPictureOnto", 0) == 0; }),
            0);
  EXPECT_NE(std::find(outline.begin(), outline.end(), "Rectangle 50,50-151,101"), outline.end());
}

}  // namespace
}  // namespace orvx
