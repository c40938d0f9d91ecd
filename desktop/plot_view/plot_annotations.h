// The annotation objects of analysis plots: the point tag (a value text
// "x,y" joined to a data point by a leader line) and the horizontal and
// vertical dimensions (a measured difference between two extension lines).
// The same routines give the objects' hit-test rectangles and text
// rectangles, or draw them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/context/analysis_doc.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

class CAPView;

// Measure code of a horizontal dimension: the value shown is 1 / difference
// (a period turned into a frequency).
inline constexpr int kMeasureReciprocal = 8;
// Second flag byte of an object: no end handles; append the branch title.
inline constexpr std::uint32_t kObjNoEndHandles = 0x10;
inline constexpr std::uint32_t kObjBranchTitle = kObjTagShowsBranch;
inline constexpr const char* kNoValueText = "No Value";

// What an annotation shows besides its object record: the number formats
// of its X and Y values, the measure code and the run branch it belongs to.
struct AnnotationFormat {
  int xPrecision = 4;
  char xFormat = 'G';
  int yPrecision = 4;
  char yFormat = 'G';
  int measureCode = 0;
  int branch = -1;  // -1 none
};

// What the annotation needs of the document around it.
struct AnnotationContext {
  CAPDoc* doc = nullptr;
  int panel = 0;
  int branchCount = 1;
  // The title of a run branch (empty: none).
  std::function<std::string(int branch)> branchTitle;
  // kPaintNormal, kPaintXor (feedback while dragging) or kPaintErase; the
  // paper colour erases, the selection colour marks a selected object.
  int paintMode = kPaintNormal;
  ColorValue paper = 0xFFFFFF;
  ColorValue selection = 0x0000FF;
};
// The low nibble of the second flag word: the line-end style of the
// object's ends (heads of a dimension, the mark at a tag's data point).
inline constexpr std::uint32_t kObjLineEndMask = 0xF;

// The object's curve (a negative index is stored back as 0); null when the
// document has no curve at that index.
PlotWaveform* AnnotationCurve(CAPDoc& doc, PlotGraphicObject& object);
// The object's text, "No Value" stored when it has none.
const char* AnnotationText(PlotGraphicObject& object);

// The measured value of a dimension: |dy| for a vertical one, |dx| or, for
// measure code 8, 1 / |dx| for a horizontal one; "No Value" when the
// reciprocal has no difference to divide by.
// The object's own X and Y number formats (a format not set keeps the
// default), and its branch.
AnnotationFormat AnnotationFormatOf(const PlotGraphicObject& object);
std::string DimensionValueText(const PlotGraphicObject& object, const AnnotationFormat& format);
// The point tag's text (a digital curve's state at X is stored back as the
// object's Y value).
std::string PointTagText(const AnnotationContext& c, PlotGraphicObject& object,
                         const AnnotationFormat& format);

// Where a dimension's parts go, in device pixels.
struct DimensionLayout {
  struct Line {
    int x1, y1, x2, y2;
    bool dotted;
  };
  std::vector<Line> lines;  // extension lines dotted, dimension line halves solid
  RectI text{};
};
// A vertical dimension between P0 and P1 at X (ends ordered by y), its
// value text A pixels wide; h the line height, s the view's scale and d
// the line-end size.
DimensionLayout LayoutVerticalDimension(PointI p0, PointI p1, int x, int a, int h, double s, int d);
// A horizontal dimension between P0 and P1 at Y (ends ordered by x).
DimensionLayout LayoutHorizontalDimension(PointI p0, PointI p1, int y, int a, int h, double s, int d);

// Grows the rectangle by 4 on every side and adds it to the region.
void AddRectToRegion(std::vector<RectI>& region, RectI rect);

// Draws the annotation (types 7 and 9: a dimension; any other type: a
// point tag), or with a region only adds its parts, or with a text
// rectangle only computes that. Plot texts (type 12) belong to the text
// layer and are not drawn here.
void DrawPlotAnnotation(CAPView& view, CDrawContext& ctx, const AnnotationContext& c,
                        PlotGraphicObject& object, const AnnotationFormat& format,
                        std::vector<RectI>* region = nullptr, RectI* textRect = nullptr);
// Draws a picture object (kind 10) over its rectangle: the fill, the image
// (loaded on first use from the circuit's folder) and the border, or a
// white framed box naming what is missing; the corner marks when selected.
// Feedback draws only the outline, erasing covers it with the paper.
// A window without curves (area given) places the picture on that device
// rectangle; on a plot it follows its curve.
void DrawPlotPicture(CDrawContext& ctx, const AnnotationContext& c, PlotGraphicObject& object,
                     const RectI* area = nullptr);

// A curve fit's line or polyline in the fitted curve's values, in its line
// colour and pattern, clipped to the curve's plot; or a fit's label: its
// lines of text from its placed point (nothing while unplaced or empty).
void DrawCurveFitObject(CDrawContext& ctx, const AnnotationContext& c, const PlotGraphicObject& object);

}  // namespace orvx
