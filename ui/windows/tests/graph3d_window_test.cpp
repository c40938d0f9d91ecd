// The 3D plot window offscreen: a rainbow surface inside its walls with the
// wall grid, tick labels, axis titles and the "Graph3D:" title, and the
// view commands that turn it.
// The document comes before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "ui/windows/graph3d_window.h"
// clang-format on

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/gui/tests/golden_image.h"
#include "platform/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class Graph3DWindowTest : public QtAppTest {
 protected:
  void SetUp() override {
    // A saddle over 0..1 and three runs at Z 0, 1 and 2.
    std::vector<Graph3DRun> runs;
    for (int k = 0; k < 3; ++k) {
      Graph3DRun r;
      r.z = k;
      for (int i = 0; i <= 50; ++i) {
        r.x.push_back(i / 50.0);
        r.y.push_back(std::sin(3 * i / 50.0) * (k - 1));
      }
      runs.push_back(r);
    }
    const double xr[2] = {0, 1}, zr[2] = {0, 2};
    ASSERT_EQ(PrepareGraph3DGrid(runs, 20, 20, xr, zr, Graph3DAxes{}, false, doc.grid), 0);
    for (int a = 0; a < 3; ++a)
      for (int e = 0; e < 2; ++e) doc.displayed[a][e] = doc.grid.range[a][e];
    doc.axisTitle[0] = "T";
    doc.axisTitle[1] = "V(OUT)";
    doc.axisTitle[2] = "Run";
    doc.dataReady = 1;
  }
  CG3DDoc doc;
};

TEST_F(Graph3DWindowTest, GoldenImagesOfARainbowSurface) {
  GoldenStyleScope style;
  CG3DView view(&doc);
  view.resize(600, 450);
  QImage image(view.size(), QImage::Format_RGB32);
  view.PaintScene(image);
  EXPECT_TRUE(view.LastPaint().drawn);
  EXPECT_EQ(view.LastPaint().cells, 400);
  EXPECT_TRUE(MatchesGolden(image, "graph3d_rainbow_surface.png"));
  // Contour mode looks down on the surface with five labelled iso-lines.
  ASSERT_TRUE(view.OnCommand(kCmdG3DContour));
  view.PaintScene(image);
  EXPECT_TRUE(MatchesGolden(image, "graph3d_contours.png"));
  // Cursor mode: both cursors on the surface and their table under it.
  ASSERT_TRUE(view.OnCommand(kCmdG3DContour));
  ASSERT_TRUE(view.OnCommand(kCmdG3DCursorMode));
  doc.cursorRow[1] = 20;
  doc.cursorColumn[1] = 10;
  view.PaintScene(image);
  EXPECT_TRUE(MatchesGolden(image, "graph3d_cursors.png"));
}

// On paper each cell has one colour from 120 levels and the background is
// white unless colours are printed; monochrome output is grey throughout
// with a black mesh and black texts. The window's own cursor geometry is
// kept by a print.
TEST_F(Graph3DWindowTest, PaperAndMonochromePictures) {
  GoldenStyleScope style;
  doc.settings.windowBackground = 0x00FFFF;  // yellow
  CG3DView view(&doc);
  view.resize(600, 450);
  QImage screen(view.size(), QImage::Format_RGB32);
  view.PaintScene(screen);
  EXPECT_EQ(screen.pixelColor(2, 2), QColor(255, 255, 0));
  const Graph3DPaint shown = view.LastPaint();

  struct Case {
    bool monochrome, colourBackground;
    QColor corner;
  } cases[] = {{false, true, QColor(255, 255, 0)}, {false, false, Qt::white}, {true, true, Qt::white}};
  for (const Case& c : cases) {
    QImage paper(view.size(), QImage::Format_RGB32);
    Graph3DPaintMode mode;
    mode.paper = true;
    mode.monochrome = c.monochrome;
    mode.colourBackground = c.colourBackground;
    view.PaintScene(paper, mode);
    EXPECT_EQ(paper.pixelColor(2, 2), c.corner) << c.monochrome << c.colourBackground;
    std::set<QRgb> colours;
    bool grey = true;
    for (int y = 0; y < paper.height(); ++y)
      for (int x = 0; x < paper.width(); ++x) {
        const QColor p = paper.pixelColor(x, y);
        colours.insert(p.rgb());
        grey = grey && p.red() == p.green() && p.green() == p.blue();
      }
    // 120 levels and the mesh, walls and texts, never the screen's blend.
    EXPECT_LE(colours.size(), 140u);
    EXPECT_EQ(grey, c.monochrome);
    EXPECT_EQ(view.LastPaint().box, shown.box);
    if (c.monochrome) {
      EXPECT_TRUE(MatchesGolden(paper, "graph3d_monochrome_print.png"));
    }
  }
}

TEST_F(Graph3DWindowTest, ViewCommandsTurnAndResetThePlot) {
  CG3DView view(&doc);
  struct Step {
    int command;
    double x, y, z;
    int contour;
  } steps[] = {{kCmdG3DXUp, 40, 30, 0, 0},          {kCmdG3DXDown + 1, 40, 20, 0, 0},
               {kCmdG3DXDown + 2, 40, 20, 350, 0},  {kCmdG3DContour, 40, 20, 350, 1},
               {kCmdG3DXView, 0, 90, 350, 0},       {kCmdG3DYView, 90, 0, 350, 0},
               {kCmdG3DZView, 0, 0, 350, 0},        {kCmdG3DResetView, 30, 30, 0, 0}};
  for (const Step& s : steps) {
    CmdUIState cmd;
    cmd.id = s.command;
    ASSERT_TRUE(view.UpdateCommand(cmd));
    EXPECT_TRUE(cmd.enabled) << s.command;
    ASSERT_TRUE(view.OnCommand(s.command));
    EXPECT_EQ(doc.settings.xRot, s.x) << s.command;
    EXPECT_EQ(doc.settings.yRot, s.y) << s.command;
    EXPECT_EQ(doc.settings.zRot, s.z) << s.command;
    EXPECT_EQ(doc.settings.contour, s.contour) << s.command;
  }
  // The two log-label choices exclude each other.
  view.OnCommand(kCmdG3DMinorLog);
  EXPECT_EQ(doc.settings.minorLogGrids, 1);
  view.OnCommand(kCmdG3DLog25);
  EXPECT_EQ(doc.settings.minorLog25, 1);
  EXPECT_EQ(doc.settings.minorLogGrids, 0);
  view.OnCommand(kCmdG3DLog25);
  EXPECT_EQ(doc.settings.minorLog25, 0);
  // 355.5 and ten more: 5.5.
  doc.settings.xRot = 355.5;
  view.OnCommand(kCmdG3DXUp);
  EXPECT_DOUBLE_EQ(doc.settings.xRot, 5.5);
  // Without data there is nothing to reset or copy.
  doc.dataReady = 0;
  for (int id : {kCmdG3DResetView, kCmdG3DCursorToClipboard}) {
    CmdUIState cmd;
    cmd.id = id;
    view.UpdateCommand(cmd);
    EXPECT_FALSE(cmd.enabled) << id;
  }
}

}  // namespace
}  // namespace orvx
