/*
 * Checks what PaintPane does around the layers: which ones it calls and in what order, when it
 * stops early, and what it puts on the device itself. Most tests build a fixture, change view
 * options or painter fields, run PaintPane, then compare the recorded layer names or device calls.
 * Options that Init copies into the painter have to be set before Painter is called, while pane
 * and item fields are changed on the painter afterwards. The page tile tests call DrawPageTiles
 * and GetPrintPageSize directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/profile/fill_table.h"
#include "core/services/test_doubles.h"
#include "paint_fixture.h"

namespace orvx {
namespace {

using Layers = std::vector<std::string>;

TEST(PaintPane, LayerOrderFollowsTheFilledBoxPreference) {
  test::PaintFixture f;
  PanePainter p = f.Painter();
  f.view.PaintPane(p);
  EXPECT_EQ(f.view.layers, (Layers{"grid", "objects", "wires0", "buses0", "parts0", "texts", "nodes", "pins",
                                   "nodetexts", "values"}));
  // Highlight boxes of selected items lie below every item.
  f.view.layers.clear();
  // With the preference on, wires, buses and parts run twice: pass 1 for the boxes, before the
  // graphic objects, then pass 0 for the items themselves.
  f.view.options.selectionAsFilledBox = true;
  p = f.Painter();
  f.view.PaintPane(p);
  EXPECT_EQ(f.view.layers, (Layers{"grid", "wires1", "buses1", "parts1", "objects", "wires0", "buses0",
                                   "parts0", "texts", "nodes", "pins", "nodetexts", "values"}));
  // Erasing under the preference draws only the boxes; overlays only while
  // a drag is followed.
  f.view.layers.clear();
  f.view.paintMode = kPaintErase;
  p = f.Painter();
  f.view.PaintPane(p);
  EXPECT_EQ(f.view.layers, (Layers{"grid", "wires1", "buses1", "parts1", "objects", "texts"}));
  // Outline-only paints the components alone; the toggle flips it back.
  f.view.layers.clear();
  f.view.paintMode = kPaintNormal;
  // The toggle inverts outlineOnly on each call instead of setting it, so the second call below is
  // what restores normal painting.
  f.view.SetPaintFlags(kPaintFlagOutlineToggle);
  p = f.Painter();
  f.view.PaintPane(p);
  EXPECT_EQ(f.view.layers, (Layers{"parts0"}));
  f.view.SetPaintFlags(kPaintFlagOutlineToggle);
  EXPECT_FALSE(f.view.outlineOnly);
}

TEST(PaintPane, ConditionsThatEndPaintingEarly) {
  struct Case {
    const char* what;
    // Runs after the painter is built, so a case can spoil the painter's own rectangles and item
    // range as well as the view's options.
    void (*setUp)(test::PaintFixture&, PanePainter&);
    Layers expected;
  } cases[] = {
      {"locked document shows only its background",
       [](test::PaintFixture& f, PanePainter&) { f.view.options.locked = true; },
       {}},
      {"batch quiet option", [](test::PaintFixture& f, PanePainter&) { f.view.options.quiet = true; }, {}},
      {"empty update rectangle", [](test::PaintFixture&, PanePainter& p) { p.updateRect = {}; }, {}},
      {"zero-sized pane",
       [](test::PaintFixture&, PanePainter& p) {
         p.paneRect = {10, 10, 10, 10};
       },
       {}},
      {"empty item range",
       [](test::PaintFixture&, PanePainter& p) { p.firstItem = nullptr; },
       {"grid", "texts", "nodes", "pins", "nodetexts", "values"}},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps layer names and options from leaking into the next one.
    test::PaintFixture f;
    PanePainter p = f.Painter();
    c.setUp(f, p);
    f.view.PaintPane(p);
    EXPECT_EQ(f.view.layers, c.expected) << c.what;
    // Every path gives the painter its context back and ends the paint.
    EXPECT_EQ(p.ctx, &f.ctx) << c.what;
    EXPECT_EQ(p.buffer, nullptr) << c.what;
    EXPECT_FALSE(IsPaintingSchematic()) << c.what;
  }
  // The locked document still gets its background filled.
  test::PaintFixture f;
  f.view.options.locked = true;
  PanePainter p = f.Painter();
  f.view.PaintPane(p);
  // The fill covers the pane, 400 - 16 by 300 - 16, not the whole client.
  EXPECT_EQ(test::CountCalls(f.dc.calls, "FillRect 0,0-384,284 FFFFFF"), 1);
}

// A layer that starts another paint, as a message pump inside it would.
class NestingView : public test::LayerView {
 public:
  PanePainter* inner = nullptr;
  // Records the name before nesting, so a nested paint that was let through would add a second
  // "grid". It would also recurse without end, because inner stays set.
  void DrawGrid(PanePainter& p) override {
    LayerView::DrawGrid(p);
    if (inner) PaintPane(*inner);
  }
};

TEST(PaintPane, NestedPaintIsRefused) {
  test::PaintFixture f;
  NestingView view;
  view.geometry = f.view.geometry;
  PanePainter outer = f.Painter();
  outer.view = &view;
  // Copied before painting starts, so the nested call gets a complete painter with its own context
  // pointer and rectangles.
  PanePainter second = outer;
  view.inner = &second;
  view.PaintPane(outer);
  EXPECT_EQ(std::count(view.layers.begin(), view.layers.end(), "grid"), 1);
  // Once finished, painting works again.
  view.inner = nullptr;
  view.layers.clear();
  PanePainter again = f.Painter();
  view.PaintPane(again);
  EXPECT_FALSE(view.layers.empty());
}

TEST(PaintPane, PictureBackgroundInEraseModePaintsNothing) {
  // The fill table is shared between tests; it is emptied here and again at the end so that no row
  // outlives this test.
  FreeFillPatterns();
  doubles::AcceptingPictures pictures;  // no file behind the name
  FillRecord picture;
  picture.kind = kFillPicture;
  picture.pictureFile = "paper.png";
  const int index = FindOrAddFillPattern(picture);
  ASSERT_GE(index, 0);
  test::PaintFixture f;
  // With the flag set, the rest of the colour value is a row of the fill table instead of an RGB
  // colour.
  f.page.display.background = FillEffectFlag | static_cast<ColorValue>(index);
  f.view.paintMode = kPaintErase;
  PanePainter p = f.Painter();
  // Drops the calls recorded while the painter was set up, so the check for an empty list covers
  // PaintPane alone.
  f.dc.Take();
  f.view.PaintPane(p);
  EXPECT_TRUE(f.dc.calls.empty());
  EXPECT_TRUE(f.view.layers.empty());
  // In normal mode a partial repaint is widened to the whole lists and the
  // item filter cleared.
  DrawingItem first{}, last{};
  f.view.allFirstItem = &first;
  f.view.allLastItem = &last;
  f.view.paintMode = kPaintNormal;
  f.view.SetPaintFlags(kPaintFlagSelected);
  p = f.Painter();
  f.view.PaintPane(p);
  // Painter had set firstItem to the fixture's item, so finding the view's first item here shows
  // that PaintPane widened the range in the caller's painter.
  EXPECT_EQ(p.firstItem, &first);
  EXPECT_EQ(f.view.filterMask, 0u);
  FreeFillPatterns();
}

TEST(PaintPane, BoxRegionOnlyInItsPaneAndNeverWhilePrinting) {
  test::PaintFixture f;
  // The last value is the page index the box belongs to, matched against the painter's pageIndex.
  f.view.options.box = {{16, 16, 80, 64}, 0, 2};
  auto boxDrawn = [&](int pageIndex, int flags) {
    f.view.SetPaintFlags(flags);
    PanePainter p = f.Painter();
    p.pageIndex = pageIndex;
    f.dc.Take();
    f.view.PaintPane(p);
    // The outline is one pixel larger at right and bottom.
    return test::CountCalls(f.dc.calls, "Rectangle 16,16-81,65") == 1;
  };
  EXPECT_TRUE(boxDrawn(2, 3));
  EXPECT_FALSE(boxDrawn(1, 3));  // another page
  EXPECT_FALSE(boxDrawn(2, 7));  // printing: item flags ignored
  EXPECT_TRUE(boxDrawn(2, 3));   // and back after the page
  EXPECT_FALSE(boxDrawn(2, 2));  // unselected items only
  // Both item bits are set, as in the first call, so the extra flag alone suppresses the box.
  EXPECT_FALSE(boxDrawn(2, 3 | kPaintFlagNoBox));
}

TEST(PaintPane, PatternCellsStartAtThePageOrigin) {
  test::PaintFixture f;
  PanePainter p = f.Painter();
  p.originX = 64;
  p.originY = 24;
  f.view.PaintPane(p);
  // The brush origin is the negated page origin, so a pattern moves with the page when it is
  // scrolled: origin 64 gives -64.
  EXPECT_EQ(f.view.brushOriginX, -64);
  EXPECT_EQ(f.view.brushOriginY, -24);
}

TEST(PaintPane, SetPaintFlagsFilters) {
  CCirDrawView view;
  struct Case {
    int flags;
    unsigned mask, value;
    // Bits 1 and 2 ask for selected and unselected items. One alone sets the mask, with value 1 or
    // 0; both together need no filter, so the mask is 0. Adding 4 ignores the item flags but
    // leaves boxSwitch on, and adding 0x10 turns boxSwitch off.
    bool ignore, box;
  } cases[] = {{3, 0, 0, false, true},
               {7, 0, 0, true, true},
               {1, 1, 1, false, true},
               {2, 1, 0, false, true},
               {0x13, 0, 0, false, false}};
  for (const Case& c : cases) {
    // One view serves all rows, so each call must also undo the last: ignoreItemFlags has to fall
    // back to false after 7.
    view.SetPaintFlags(c.flags);
    EXPECT_EQ(view.filterMask, c.mask) << c.flags;
    EXPECT_EQ(view.filterValue, c.value) << c.flags;
    EXPECT_EQ(view.ignoreItemFlags, c.ignore) << c.flags;
    EXPECT_EQ(view.boxSwitch, c.box) << c.flags;
  }
}

TEST(PaintPane, MetafileFillsThePageAndPaintsBeyondIt) {
  test::PaintFixture f(kDeviceMetafile);
  PanePainter p = f.Painter();
  f.view.PaintPane(p);
  EXPECT_EQ(test::CountCalls(f.dc.calls, "FillRect 0,0-2000,1000 FFFFFF"), 1);
  // The visible area reaches 1200 units past the page on each axis: 2000 + 1200, and 1000 + 1200
  // below.
  EXPECT_EQ(f.view.visibleRect.right, 3200);
  EXPECT_EQ(f.view.visibleRect.bottom, 2200);
}

TEST(PageTiles, BorderOutlinesEverySheetBorderOneAllOfThem) {
  test::PaintFixture f;
  f.view.options.pageWidth = 1000;
  f.view.options.pageHeight = 800;
  // Part sheets count as whole ones: 2500 / 1000 gives 3 columns and 960 / 800 gives 2 rows, hence
  // six outlines, or one of 3000 by 1600.
  f.page.extentRect = {0, 0, 2500, 960};  // 2.5 by 1.2 sheets
  auto outlines = [&](int mode) {
    PanePainter p = f.Painter();
    p.borderMode = mode;
    f.dc.Take();
    f.view.DrawPageTiles(f.ctx, p, false, false);
    std::vector<std::string> rects;
    for (const std::string& c : f.dc.Take())
      if (c.rfind("Rectangle", 0) == 0) rects.push_back(c);
    return rects;
  };
  EXPECT_EQ(outlines(kBorderEach),
            (std::vector<std::string>{"Rectangle 0,0-1000,800", "Rectangle 1000,0-2000,800",
                                      "Rectangle 2000,0-3000,800", "Rectangle 0,800-1000,1600",
                                      "Rectangle 1000,800-2000,1600", "Rectangle 2000,800-3000,1600"}));
  EXPECT_EQ(outlines(kBorderOne), (std::vector<std::string>{"Rectangle 0,0-3000,1600"}));
  EXPECT_TRUE(outlines(kBorderNone).empty());
  // A page fitted on one sheet draws the single outline as well.
  f.page.PrinterScale = -1;
  EXPECT_EQ(outlines(kBorderEach).size(), 1u);
}

TEST(PageTiles, PrintedPageSizeFromTheDevice) {
  test::PaintFixture f(kDeviceRasterPrinter);
  f.dc.caps[kCapHorzRes] = 4800;
  f.dc.caps[kCapVertRes] = 6600;
  f.dc.caps[kCapLogPixelsX] = 600;
  f.dc.caps[kCapLogPixelsY] = 600;
  int w = 0, h = 0;
  GetPrintPageSize(f.ctx, 1.5, &w, &h);
  EXPECT_EQ(w, 1152);  // 4800 * 96 * 1.5 / 600
  // 6600 pixels at 600 per inch are 11 inches; 11 * 96 * 1.5 = 1584.
  EXPECT_EQ(h, 1584);
}

TEST(PaintPane, AbsurdStoredValuesNeitherOverflowNorHang) {
  test::PaintFixture f;
  f.page.extentRect = {0, 0, 256000, 256000};
  f.view.options.borderMode = kBorderEach;
  f.view.options.pageWidth = 1;  // millions of sheets
  f.view.options.pageHeight = 1;
  // NaN fails both comparisons below, so it passes only if PaintPane replaces it with a usable
  // zoom.
  for (double zoom : {1e300, -5.0, 1e-300, std::nan("")}) {
    PanePainter p = f.Painter();
    p.zoom = zoom;
    // Only 647 below the largest 32-bit int, so adding 384 pane pixels at two units each would
    // already overflow.
    p.originX = 2147483000;
    f.view.PaintPane(p);
    EXPECT_GE(f.view.currentZoom, 1e-6) << zoom;
    EXPECT_LE(f.view.currentZoom, 1e6) << zoom;
  }
  // The device is not emptied between rounds, so this covers all four paints: with so many sheets
  // no outline is drawn.
  EXPECT_EQ(test::CountCalls(f.dc.calls, "Rectangle"), 0);
}

}  // namespace
}  // namespace orvx
