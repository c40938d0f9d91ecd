// The shape renderer through the recording device: what each kind draws
// under orientations, modes and flags; Roots, blocks, texts, handles and
// the hot-spot recorder.
#include "desktop/shape_paint/shape_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/profile/fill_table.h"
#include "core/services/test_doubles.h"
#include "schematic/interaction_mode.h"
#include "desktop/shape_paint/tests/paint_fixture.h"
#include "schematic/library/shape_geometry.h"

namespace orvx::testing {
namespace {

ShapeObject Object(int kind, Rect r) {
  ShapeObject o(static_cast<std::int16_t>(kind));
  o.rect = r;
  return o;
}

std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::vector<std::string> Draw(const ShapeObject& o, unsigned orientation, unsigned flags, unsigned mode = 0,
                              bool selected = false) {
  PaintBench bench;
  bench.painter.mode = mode;
  bench.painter.selected = selected;
  bench.painter.document = &bench.document;
  bench.painter.colorScheme = &bench.scheme;
  DrawShape(bench.painter, o, orientation, 100, 50, flags);
  return bench.Take();
}

// The figure calls only (no pens, brushes, fonts or modes).
std::vector<std::string> Figures(const std::vector<std::string>& calls) {
  std::vector<std::string> figures;
  for (const std::string& c : calls)
    if (c.rfind("Select", 0) != 0 && c.rfind("Set", 0) != 0 && c.rfind("Bold", 0) != 0 &&
        c.rfind("Regular", 0) != 0)
      figures.push_back(c);
  return figures;
}

struct FigureCase {
  const char* what;
  ShapeObject object;
  unsigned orientation;
  std::vector<std::string> figures;
};

TEST(ShapeRenderer, FiguresPerKindAndOrientation) {
  ShapeObject arc = Object(kKindArc, {0, 0, 20, 20});
  arc.arcStart = {20, 10};
  arc.arcEnd = {10, 0};
  ShapeObject poly = Object(kKindPolyClosed, {});
  poly.points = {{0, 0}, {8, 0}, {0, 8}};
  ShapeObject open = Object(kKindPolyOpen, {});
  open.points = {{0, 0}, {8, 0}, {0, 8}};
  ShapeObject none = Object(kKindRectangle, {0, 0, 10, 10});
  none.fColor = kNoColour;
  none.bColor = kNoColour;
  ShapeObject outline = Object(kKindRectangle, {0, 0, 10, 10});
  outline.fColor = kNoColour;
  ShapeObject hiddenLine = Object(kKindLine, {0, 0, 10, 0});
  hiddenLine.bColor = kNoColour;
  const FigureCase cases[] = {
      {"line", Object(kKindLine, {10, 20, 30, 60}), 0, {"MoveTo 110,70", "LineTo 130,110"}},
      {"line turned a quarter", Object(kKindLine, {10, 20, 30, 60}), 1, {"MoveTo 80,60", "LineTo 40,80"}},
      {"line mirrored", Object(kKindLine, {10, 20, 30, 60}), 4, {"MoveTo 110,30", "LineTo 130,-10"}},
      {"a line of no colour draws nothing", hiddenLine, 0, {}},
      {"filled rectangle", Object(kKindRectangle, {0, 0, 10, 10}), 0,
       {"Polygon 100,50 110,50 110,60 100,60 100,50"}},
      {"unfilled rectangle", outline, 0, {"Polyline 100,50 110,50 110,60 100,60 100,50"}},
      {"no fill and no line", none, 0, {}},
      {"diamond", Object(kKindDiamond, {0, 0, 10, 10}), 0, {"Polygon 105,50 110,55 105,60 100,55 105,50"}},
      {"ellipse", Object(kKindEllipse, {0, 0, 10, 20}), 1, {"Ellipse 80,50-100,60"}},
      {"arc", arc, 0, {"Arc 100,50-120,70 120,60 110,50"}},
      // A mirror turns the sense: the arc runs from the end to the start.
      {"arc mirrored", arc, 4, {"Arc 100,30-120,50 110,50 120,40"}},
      {"closed polygon", poly, 0, {"Polygon 100,50 108,50 100,58 100,50"}},
      {"open polygon", open, 2, {"Polyline 100,50 92,50 100,42"}},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Figures(Draw(c.object, c.orientation, kComponentShapeFlags)), c.figures);
  }
}

TEST(ShapeRenderer, FlagsSayWhatIsDrawn) {
  const ShapeObject box = Object(kKindRectangle, {0, 0, 10, 10});
  // Without 0x20 nothing of the object; handles only when selected.
  EXPECT_TRUE(Draw(box, 0, kDrawUseDocument | kDrawUnitScale).empty());
  const std::vector<std::string> handles = Figures(Draw(box, 0, kDrawHandles | kDrawUnitScale, 0, true));
  EXPECT_EQ(handles.size(), 8u);
  EXPECT_EQ(handles[0], "Rectangle 98,48-102,52");  // half-size 2 at zoom 1
  const std::vector<std::string> primary =
      Figures(Draw(box, 0, kDrawHandles | kDrawUnitScale | kDrawPrimary, 0, true));
  EXPECT_EQ(primary[0], "Rectangle 96,46-104,54");
  // Zoom scaling without 0x100: coordinates times the zoom.
  PaintBench bench;
  bench.painter.zoomX = 2;
  bench.painter.zoomY = 3;
  DrawShape(bench.painter, Object(kKindLine, {1, 1, 2, 2}), 0, 0, 0, kDrawObject);
  EXPECT_EQ(Figures(bench.Take()), (std::vector<std::string>{"MoveTo 2,3", "LineTo 4,6"}));
}

TEST(ShapeRenderer, HandleSizes) {
  EXPECT_EQ(HandleHalfSize(0.5, false), 2);
  EXPECT_EQ(HandleHalfSize(1.0, false), 2);
  EXPECT_EQ(HandleHalfSize(1.5, false), 3);
  EXPECT_EQ(HandleHalfSize(4.0, false), 3);
  EXPECT_EQ(HandleHalfSize(4.0, true), 5);
  // Lines take two handles, texts four, arcs eight and two circles.
  PaintBench bench;
  DrawSelectionHandles(bench.ctx, {0, 0, 10, 10}, kKindLine, nullptr, false, 1, 0xFF);
  EXPECT_EQ(CountPrefix(bench.Take(), "Rectangle"), 2);
  DrawSelectionHandles(bench.ctx, {0, 0, 10, 10}, kKindText, nullptr, false, 1, 0xFF);
  EXPECT_EQ(CountPrefix(bench.Take(), "Rectangle"), 4);
  const PointI ends[2] = {{10, 5}, {5, 0}};
  DrawSelectionHandles(bench.ctx, {0, 0, 10, 10}, kKindArc, ends, false, 1, 0xFF);
  const std::vector<std::string> arc = bench.Take();
  EXPECT_EQ(CountPrefix(arc, "Rectangle"), 8);
  EXPECT_TRUE(Has(arc, "Ellipse 7,2-13,8"));  // radius half-size + 1
}

TEST(ShapeRenderer, ColoursFollowModeSelectionAndObject) {
  ShapeObject line = Object(kKindLine, {0, 0, 10, 0});
  line.bColor = 0x123456;
  // Own colour; a selected part of a page in the page's uniform pen (the
  // caller's), in the editors in the selection colour; the rubber band
  // leaves the pen to the caller; a weighted line in mode 2 is white.
  EXPECT_TRUE(Has(Draw(line, 0, kComponentShapeFlags), "SelectPen 123456"));
  EXPECT_EQ(CountPrefix(Draw(line, 0, kComponentShapeFlags, 0, true), "SelectPen"), 0);
  PaintBench editor;
  editor.painter.selected = 1;
  DrawShape(editor.painter, line, 0, 0, 0, kDrawObject | kDrawUnitScale);
  EXPECT_TRUE(Has(editor.Take(), "SelectPen 0000FF"));
  EXPECT_EQ(CountPrefix(Draw(line, 0, kComponentShapeFlags, kShapeModeRubberBand), "SelectPen"), 0);
  line.weight = 3;
  EXPECT_TRUE(Has(Draw(line, 0, kComponentShapeFlags, kShapeModeRubberBand), "SelectPen FFFFFF"));
  // The default colour is the page's component colour.
  EXPECT_TRUE(Has(Draw(Object(kKindLine, {0, 0, 10, 0}), 0, kComponentShapeFlags), "SelectPen 800000"));
}

TEST(ShapeRenderer, BlockDrawsHalfItsPinsOnEachSide) {
  ShapeObject block = Object(kKindBlock, {0, 0, 16, 40});
  for (int i = 0; i < 5; ++i) block.pins.push_back({kPinStyleLine, i < 2 ? -8 : 24, 8 + 8 * (i % 2)});
  block.pins[4].y = 32;
  std::vector<HotSpot> spots;
  SetHotSpotRecorder(&spots);
  const std::vector<std::string> calls = Figures(Draw(block, 0, kComponentShapeFlags));
  SetHotSpotRecorder(nullptr);
  // The box, then two pins left (to the left edge) and two right; the
  // fifth is not drawn.
  EXPECT_EQ(calls, (std::vector<std::string>{"Rectangle 100,50-116,90", "MoveTo 92,58", "LineTo 100,58",
                                             "MoveTo 92,66", "LineTo 100,66", "MoveTo 124,58", "LineTo 116,58",
                                             "MoveTo 124,66", "LineTo 116,66"}));
  ASSERT_EQ(spots.size(), 5u);
  EXPECT_EQ(spots[0].tag, 1);
  EXPECT_EQ(spots[4].tag, 2);
  // A bubble pin stops 8 units out and gets its circle; a clock a wedge.
  ShapeObject marked = Object(kKindBlock, {0, 0, 16, 40});
  marked.pins = {{kPinStyleInv, -16, 8}, {kPinStyleClock, 24, 8}};
  const std::vector<std::string> marks = Figures(Draw(marked, 0, kComponentShapeFlags));
  EXPECT_TRUE(Has(marks, "LineTo 92,58"));
  EXPECT_TRUE(Has(marks, "Ellipse 92,54-100,62"));
  EXPECT_TRUE(Has(marks, "LineTo 108,58"));  // the wedge's point 8 inside
}

TEST(ShapeRenderer, RootsComposeOrientationsAndStopOnCycles) {
  ShapeDef inner("Inner");
  AddShapeObject(inner, kKindLine)->rect = {0, 0, 10, 0};
  ShapeObject root(kKindRoot);
  root.rootShape = &inner;
  root.rootOrigin = {4, 0};
  root.rootRotation = 1;
  // Drawn at orientation 1: the insertion point turned, the line at
  // OrientationTable[1][1] = 2 (pointing left).
  EXPECT_EQ(OrientationTable[1][1], 2);
  EXPECT_EQ(Figures(Draw(root, 1, kComponentShapeFlags)),
            (std::vector<std::string>{"MoveTo 100,54", "LineTo 90,54"}));
  // Unresolved: nothing.
  root.rootShape = nullptr;
  EXPECT_TRUE(Figures(Draw(root, 0, kComponentShapeFlags)).empty());
  // A shape that places itself ends after a bounded depth.
  ShapeDef loop("Loop");
  ShapeObject* self = AddShapeObject(loop, kKindRoot);
  self->rootShape = &loop;
  AddShapeObject(loop, kKindLine)->rect = {0, 0, 1, 0};
  root.rootShape = &loop;
  EXPECT_LT(Draw(root, 0, kComponentShapeFlags).size(), 1000u);
}

TEST(ShapeRenderer, TextTurnsWithItsAlignmentAndTextUp) {
  ShapeObject text = Object(kKindText, {0, 0, 30, 10});
  text.text = "R1";
  // K 0: upright at the top left.
  std::vector<std::string> calls = Draw(text, 0, kComponentShapeFlags);
  EXPECT_TRUE(Has(calls, "Regular 0"));
  EXPECT_TRUE(Has(calls, "TextOut 100,50 R1"));
  // Alignment 2 turns it upside down from its right edge; TextUp keeps it
  // upright where it stands.
  text.textAlign = 2;
  calls = Draw(text, 0, kComponentShapeFlags);
  EXPECT_TRUE(Has(calls, "Regular 1800"));
  EXPECT_TRUE(Has(calls, "TextOut 130,50 R1"));
  text.textUp = 1;
  calls = Draw(text, 0, kComponentShapeFlags);
  EXPECT_TRUE(Has(calls, "Regular 0"));
  EXPECT_TRUE(Has(calls, "TextOut 100,50 R1"));
  // Outline mode draws the text's rectangle.
  EXPECT_EQ(Figures(Draw(text, 0, kComponentShapeFlags, kShapeModeOutline)),
            (std::vector<std::string>{"Rectangle 100,50-130,60"}));
}

TEST(ShapeRenderer, EditorTextIsMeasuredAndScaledThroughTheMapping) {
  // A text placed without a size takes its extent at screen resolution:
  // two characters of 6 by one line of 13.
  ShapeObject text = Object(kKindText, {10, 20, 10, 20});
  text.text = "R1";
  PaintBench bench;
  bench.painter.zoomX = bench.painter.zoomY = 2;
  DrawShape(bench.painter, text, 0, 0, 0, kDrawObject);
  EXPECT_EQ(Text(text.rect), "10,20-22,33");
  // At zoom 2 the text is written in its own units through a mapping that
  // doubles them (window 48 for a viewport of 96), then the mapping is back.
  std::vector<std::string> calls = bench.Take();
  const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  EXPECT_LT(at("SetMapMode 8"), at("TextOut 10,20 R1"));
  EXPECT_TRUE(Has(calls, "SetWindowExt 48,48"));
  EXPECT_TRUE(Has(calls, "SetViewportExt 96,96"));
  EXPECT_LT(at("TextOut 10,20 R1"), at("SetMapMode 1"));
  EXPECT_EQ(bench.dc.Mapping().mode, kMapText);
  // Through the mapping the text stands in its own rectangle (written from
  // its right edge, as a quarter turn writes); only a Root's objects
  // (0x400) are turned and moved by the Root's placing.
  const struct {
    unsigned flags;
    const char* call;
  } placings[] = {{kDrawObject, "TextOut 22,20 R1"}, {kDrawObject | kDrawRootObjects, "TextOut -15,13 R1"}};
  for (const auto& c : placings) {
    DrawShape(bench.painter, text, 1, 5, 3, c.flags);
    EXPECT_TRUE(Has(bench.Take(), c.call)) << c.call;
  }
  // A turned text takes the extent turned.
  ShapeObject turned = Object(kKindText, {0, 0, 0, 0});
  turned.text = "R1";
  turned.textAlign = 1;
  DrawShape(bench.painter, turned, 0, 0, 0, kDrawObject);
  EXPECT_EQ(Text(turned.rect), "0,0-13,12");
  bench.Take();
  // The schematic's drawing (the document's scaling) measures nothing and
  // maps nothing.
  ShapeObject placed = Object(kKindText, {0, 0, 0, 0});
  placed.text = "R1";
  DrawShape(bench.painter, placed, 0, 0, 0, kComponentShapeFlags);
  EXPECT_EQ(Text(placed.rect), "0,0-0,0");
  EXPECT_FALSE(Has(bench.Take(), "SetMapMode 8"));
}

TEST(ShapeRenderer, TheEditorsPrimaryObjectIsTheFirstSelected) {
  ShapeDef shape;
  for (int i = 0; i < 3; ++i) {
    ShapeObject* o = AddShapeObject(shape, kKindRectangle);
    o->rect = {0, 0, 10, 10};
    if (i > 0) o->flags |= kObjectSelected;
  }
  // Handles of half-size 2 (zoom 1), 4 for the primary selection: the
  // primary's squares are 8 wide.
  const auto primaryHandles = [](const std::vector<std::string>& calls) {
    return CountPrefix(calls, "Rectangle -4,-4-4,4");
  };
  const unsigned flags = kDrawObject | kDrawHandles | kDrawPrimary;
  for (const bool titleBlocks : {false, true}) {
    PaintBench bench;
    int primary = -1;
    bench.painter.editorPrimary = &primary;
    bench.painter.titleBlockEditor = titleBlocks;
    DrawShapeObjectRange(bench.painter, flags, false, false, shape, 0, -1, 0, 0, 0);
    EXPECT_EQ(primary, 1);
    // Only the title-block editor draws the larger handles, once.
    EXPECT_EQ(primaryHandles(bench.Take()), titleBlocks ? 1 : 0) << titleBlocks;
    // A primary object already chosen stays.
    primary = 2;
    DrawShapeObjectRange(bench.painter, flags, false, false, shape, 0, -1, 0, 0, 0);
    EXPECT_EQ(primary, 2);
  }
}

TEST(ShapeRenderer, LongPolygonsAreDrawnWhole) {
  ShapeObject poly = Object(kKindPolyClosed, {});
  for (int i = 0; i < 60; ++i) poly.points.push_back({i, i % 2});
  const std::vector<std::string> calls = Figures(Draw(poly, 0, kComponentShapeFlags));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(CountPrefix(calls, "Polygon 100,50"), 1);
  EXPECT_EQ(std::count(calls[0].begin(), calls[0].end(), ' '), 61);  // 60 points and the first again
}

// A picture fills a diamond or a polygon inside its outline: the clip is
// the figure itself, not the box around it, so the corners stay clear.
TEST(ShapeRenderer, PictureFillsClipToTheFigure) {
  FreeFillPatterns();
  doubles::AcceptingPictures pictures;
  FillRecord record;
  record.kind = kFillPicture;
  record.pictureFile = "board.png";
  const auto fill =
      static_cast<std::int32_t>(FillEffectFlag | static_cast<ColorValue>(FindOrAddFillPattern(record)));
  ShapeObject diamond = Object(kKindDiamond, {0, 0, 10, 10});
  diamond.fColor = fill;
  ShapeObject poly = Object(kKindPolyClosed, {});
  poly.points = {{0, 0}, {8, 0}, {0, 8}};
  poly.fColor = fill;
  const struct {
    const char* what;
    const ShapeObject& object;
    std::string clip;
  } cases[] = {
      {"diamond", diamond, "IntersectClipPolygon 105,50 110,55 105,60 100,55"},
      {"polygon", poly, "IntersectClipPolygon 100,50 108,50 100,58"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> calls = Draw(c.object, 0, kComponentShapeFlags);
    const auto clip = std::find(calls.begin(), calls.end(), c.clip);
    ASSERT_NE(clip, calls.end());
    EXPECT_EQ(CountPrefix(calls, "IntersectClip "), 0);
    const auto picture = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.rfind("DrawPictureOnto", 0) == 0;
    });
    ASSERT_NE(picture, calls.end());
    EXPECT_LT(clip, picture);
    EXPECT_TRUE(Has(calls, "Clip none"));
  }
  FreeFillPatterns();
}

TEST(ShapeRenderer, RubberBandsOfTheResizeTracker) {
  PaintBench bench;
  // A selection rectangle: four sides, zoomed, XOR, clipped to the area.
  DrawRubberBand(bench.ctx, Rect{1, 2, 11, 12}, 0, nullptr, 2, 2, {0, 0, 100, 100});
  std::vector<std::string> calls = bench.Take();
  EXPECT_EQ(calls.front(), "IntersectClip 0,0-100,100");
  EXPECT_EQ(CountPrefix(calls, "LineTo"), 4);
  EXPECT_TRUE(Has(calls, "LineTo 22,4"));
  EXPECT_EQ(calls.back(), "Clip none");
  // An ellipse being drawn: the object itself, unfilled, with handles.
  DrawRubberBand(bench.ctx, Rect{0, 0, 20, 10}, kKindEllipse, nullptr, 1, 1, {0, 0, 100, 100});
  calls = bench.Take();
  EXPECT_TRUE(Has(calls, "Ellipse 0,0-20,10"));
  EXPECT_TRUE(Has(calls, "SelectBrush hollow"));  // no fill of its own
  EXPECT_EQ(CountPrefix(calls, "Rectangle"), 8);
  // An arc between its tracked points.
  const ShapePoint ends[2] = {{20, 10}, {10, 0}};
  DrawRubberBand(bench.ctx, Rect{0, 0, 20, 20}, kKindArc, ends, 1, 1, {0, 0, 100, 100});
  EXPECT_TRUE(Has(bench.Take(), "Arc 0,0-20,20 20,10 10,0"));
}

// In a special interaction mode a selected part shows its selection only
// while the mode's attribute dialog is open.
TEST(ShapeRenderer, InAnInteractionModeTheSelectionShowsOnlyWithItsDialog) {
  PaintBench bench;
  ComponentItem* part = bench.Part(1);
  ShapeDef shape("Lead");
  AddShapeObject(shape, kKindLine)->rect = {0, 0, 8, 0};
  bench.definitions.back()->shape = &shape;
  part->style.flags = 0x1;  // selected
  const int dialog = 0;
  const struct {
    int mode;
    const void* open;
    bool shown;
  } cases[] = {{-1, nullptr, true}, {3, nullptr, false}, {3, &dialog, true}};
  for (const auto& c : cases) {
    SchematicInteractionMode() = {c.mode, c.open};
    ASSERT_EQ(DrawComponentShape(bench.painter, *part), 1);
    // Selected parts take the page's pen; unselected ones their colour.
    EXPECT_EQ(Has(bench.Take(), "SelectPen 800000"), !c.shown) << c.mode;
  }
  SchematicInteractionMode() = {};
}

TEST(ShapeRenderer, ComponentShapesAreDrawnAtThePart) {
  PaintBench bench;
  ComponentItem* part = bench.Part(1);
  EXPECT_EQ(DrawComponentShape(bench.painter, *part), 0);  // no shape
  ShapeDef shape("Lead");
  AddShapeObject(shape, kKindLine)->rect = {0, 0, 8, 0};
  ComponentDef& def = *bench.definitions.back();
  def.shape = &shape;
  part->x = 40;
  part->y = 16;
  part->rotation = 1;
  part->style.flags = 0x1;  // selected
  EXPECT_EQ(DrawComponentShape(bench.painter, *part), 1);
  const std::vector<std::string> calls = bench.Take();
  EXPECT_EQ(CountPrefix(calls, "SelectPen"), 0);  // selected: the page's pen
  EXPECT_TRUE(Has(calls, "LineTo 40,24"));
  part->style.flags = 0;
  EXPECT_EQ(DrawComponentShape(bench.painter, *part), 1);
  EXPECT_TRUE(Has(bench.Take(), "SelectPen 800000"));
}

}  // namespace
}  // namespace orvx::testing
