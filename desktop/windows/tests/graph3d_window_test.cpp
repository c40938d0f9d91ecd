// The 3D plot window offscreen: a rainbow surface inside its walls with the
// wall grid, tick labels, axis titles and the "Graph3D:" title, and the
// view commands that turn it.
// The document comes before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/analysis/graph3d_sheet.h"
// clang-format on

#include <gtest/gtest.h>

#include <QPolygon>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/context/plot_graphic_object.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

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
  ASSERT_TRUE(view.DispatchCommand(kCmdG3DContour));
  view.PaintScene(image);
  EXPECT_TRUE(MatchesGolden(image, "graph3d_contours.png"));
  // Cursor mode: both cursors on the surface and their table under it.
  ASSERT_TRUE(view.DispatchCommand(kCmdG3DContour));
  ASSERT_TRUE(view.DispatchCommand(kCmdCursor));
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

// A magenta rectangle a tenth of the window in from the left, nine tenths
// down, in the plot's area units.
void AddMagentaBox(CG3DDoc& doc) {
  PlotGraphicObject* object = doc.NewGraphicObject();
  ASSERT_NE(object, nullptr);
  object->objectKind = kObjRectangle;
  PlotObjectStyle style;
  style.fillColour = style.lineColour = 0xFF00FF;
  StyleForKind(*object, kObjRectangle, style);
  object->recordIndex = object->recordIndex2 = -1;
  object->x1 = 500, object->y1 = 8500, object->x2 = 1500, object->y2 = 9500;
}

// While a run goes on unpaused the plot shows its background and its
// graphic objects only, and its shape tools wait; a paused run's plot is
// drawn whole.
TEST_F(Graph3DWindowTest, ARunningAnalysisLeavesTheBackgroundAndObjectsOnly) {
  struct RestoreFlags {
    ~RestoreFlags() {
      RunFlags().runActive.store(0);
      RunFlags().runPaused.store(0);
    }
  } restore;
  doc.cursorReady = true;
  ASSERT_NO_FATAL_FAILURE(AddMagentaBox(doc));
  CG3DView view(&doc);
  view.resize(600, 450);
  doc.tool = kCmdRect;
  const QRgb white = qRgb(255, 255, 255), magenta = qRgb(255, 0, 255);
  struct Case {
    int active, paused;
    bool surface;
  } cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    RunFlags().runActive.store(c.active);
    RunFlags().runPaused.store(c.paused);
    QImage image(view.size(), QImage::Format_RGB32);
    view.PaintScene(image);
    EXPECT_EQ(view.LastPaint().drawn, c.surface) << c.active << c.paused;
    EXPECT_EQ(view.LastPaint().cells > 0, c.surface) << c.active << c.paused;
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y) | 0xFF000000;
        if (p != white && p != magenta) ++ink;
      }
    // No title, scales or surface: nothing but the background and the box.
    EXPECT_EQ(ink > 1000, c.surface) << ink;
    if (!c.surface) {
      EXPECT_EQ(ink, 0);
    }
    EXPECT_EQ(image.pixel(image.width() / 10, image.height() * 9 / 10) | 0xFF000000, magenta);
    CmdUIState cmd;
    cmd.id = kCmdRect;
    ASSERT_TRUE(view.DispatchUpdate(cmd));
    EXPECT_EQ(cmd.enabled, c.surface);
    EXPECT_EQ(view.ShapeKind() != 0, c.surface);
  }
}

// However small the window's font, the title is drawn at least 10 pixels
// high; larger fonts keep their size.
TEST_F(Graph3DWindowTest, TheTitleFontIsAtLeastTenPixelsHigh) {
  CG3DView view(&doc);
  view.resize(600, 450);
  // Rows of the band of title ink from the top of the window.
  auto titleRows = [&](int height) {
    doc.settings.font.height = static_cast<std::int16_t>(height);
    QImage image(view.size(), QImage::Format_RGB32);
    view.PaintScene(image);
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
      bool ink = false;
      for (int x = 0; x < image.width() && !ink; ++x) {
        const QColor p = image.pixelColor(x, y);
        ink = p.blue() > p.red() + 60 && p.blue() > p.green() + 60;
      }
      if (ink && first < 0) first = y;
      if (ink) last = y;
      if (!ink && first >= 0) break;
    }
    return first < 0 ? 0 : last - first + 1;
  };
  const int ten = titleRows(-10);
  EXPECT_GE(ten, 7);
  EXPECT_EQ(titleRows(-4), ten);
  EXPECT_EQ(titleRows(-7), ten);
  EXPECT_GT(titleRows(-20), ten);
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
    ASSERT_TRUE(view.DispatchUpdate(cmd));
    EXPECT_TRUE(cmd.enabled) << s.command;
    ASSERT_TRUE(view.DispatchCommand(s.command));
    EXPECT_EQ(doc.settings.xRot, s.x) << s.command;
    EXPECT_EQ(doc.settings.yRot, s.y) << s.command;
    EXPECT_EQ(doc.settings.zRot, s.z) << s.command;
    EXPECT_EQ(doc.settings.contour, s.contour) << s.command;
  }
  // The two log-label choices exclude each other.
  view.DispatchCommand(kCmdG3DMinorLog);
  EXPECT_EQ(doc.settings.minorLogGrids, 1);
  view.DispatchCommand(kCmdG3DLog25);
  EXPECT_EQ(doc.settings.minorLog25, 1);
  EXPECT_EQ(doc.settings.minorLogGrids, 0);
  view.DispatchCommand(kCmdG3DLog25);
  EXPECT_EQ(doc.settings.minorLog25, 0);
  // 355.5 and ten more: 5.5.
  doc.settings.xRot = 355.5;
  view.DispatchCommand(kCmdG3DXUp);
  EXPECT_DOUBLE_EQ(doc.settings.xRot, 5.5);
  // Without data there is nothing to reset or copy.
  doc.dataReady = 0;
  for (int id : {kCmdG3DResetView, kCmdG3DCursorToClipboard}) {
    CmdUIState cmd;
    cmd.id = id;
    view.DispatchUpdate(cmd);
    EXPECT_FALSE(cmd.enabled) << id;
  }
}

// A recording device that keeps each text drawn with the turn of the font
// it was drawn in.
class TurnedTextDC : public CRecordingDC {
 public:
  struct Text {
    int x, y;
    std::string text;
    int escapement;
  };
  std::vector<Text> texts;
  LogFont SelectFont(const LogFont& font) override {
    escapement_ = font.lfEscapement;
    return CRecordingDC::SelectFont(font);
  }
  void TextOut(int x, int y, std::string_view text) override {
    texts.push_back({x, y, std::string(text), escapement_});
    CRecordingDC::TextOut(x, y, text);
  }

 private:
  int escapement_ = 0;
};

// The box 0..1 (X), -1..1 (value), 0..2 (Z) turned as the window turns it
// and moved into a 600 x 450 window.
struct ScaleScene {
  Graph3DTransform t;
  Graph3DSettings settings;
  Graph3DScaleInput in;
  ScaleScene(double xRot, double yRot) {
    const double ranges[3][2] = {{0, 1}, {-1, 1}, {0, 2}};
    t.Reset(ranges, Graph3DAxes{}, 400, 40, 340);
    t.Rotate(xRot, 0);
    t.Rotate(yRot, 1);
    t.Rotate(0, 2);
    t.ox = 150;
    t.oy = 150;
    in.transform = &t;
    in.settings = &settings;
    for (int a = 0; a < 3; ++a) {
      in.bounds[a][0] = in.lo[a] = ranges[a][0];
      in.bounds[a][1] = in.hi[a] = ranges[a][1];
    }
    in.titles[0] = "T";
    in.titles[1] = "V(OUT)";
    in.titles[2] = "Run";
  }
  QPoint At(double a, double b, double c) const {
    int x = 0, y = 0;
    t.Project(a, b, c, &x, &y);
    return {x, y};
  }
  // The projected box's outline.
  QPolygon Hull() const {
    std::vector<QPoint> points;
    for (int i = 0; i < 8; ++i) points.push_back(At(i & 1 ? 1 : 0, i & 2 ? 1 : -1, i & 4 ? 2 : 0));
    QPolygon hull;
    // Gift wrapping: few points, no dependence on their order.
    std::size_t start = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
      if (points[i].x() < points[start].x() ||
          (points[i].x() == points[start].x() && points[i].y() < points[start].y()))
        start = i;
    std::size_t p = start;
    do {
      hull << points[p];
      std::size_t q = (p + 1) % points.size();
      for (std::size_t r = 0; r < points.size(); ++r) {
        const long cross = long(points[q].x() - points[p].x()) * (points[r].y() - points[p].y()) -
                           long(points[q].y() - points[p].y()) * (points[r].x() - points[p].x());
        if (cross < 0) q = r;
      }
      p = q;
    } while (p != start && hull.size() <= 8);
    return hull;
  }
};

QPolygon BoxOf(const Graph3DLabelBox& label) {
  QPolygon box;
  for (const PointI& p : label.corner) box << QPoint(p.x, p.y);
  return box;
}

// The tick labels of each axis turned to the direction that leads into the
// box from its label edge (X: along Z towards its low end; value: along X;
// Z: down the value axis), each ending (X, Z) or starting (value) a
// character's width or two from its tick, outside the box; the titles run
// along their edges. No two labels touch.
TEST(Graph3DScales, LabelsAreTurnedByTheirAxisAndStandOutsideTheBox) {
  ScaleScene scene(30, 30);
  scene.in.divisions[0] = 4;
  scene.in.divisions[1] = 2;
  TurnedTextDC dc;
  std::vector<Graph3DLabelBox> boxes;
  DrawGraph3DScales(dc, scene.in, nullptr, &boxes);
  auto angle = [](QPoint v) { return EdgeAngle(v.x(), v.y()); };
  const QPoint p0 = scene.At(0, -1, 0);
  const int turn[3] = {angle(p0 - scene.At(0, -1, 2)), angle(scene.At(1, -1, 0) - p0),
                       angle(p0 - scene.At(0, 1, 0))};
  // Each linear axis in its own number of divisions.
  const std::vector<std::string> texts[3] = {
      {"0", "250m", "500m", "750m", "1"}, {"-1", "0", "1"}, {"0", "400m", "800m", "1.2", "1.6", "2"}};
  const QPolygon hull = scene.Hull();
  ASSERT_EQ(dc.texts.size(), boxes.size());
  ASSERT_EQ(boxes.size(), 17u);
  int k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const int n = static_cast<int>(texts[axis].size());
    for (int i = 0; i < n; ++i, ++k) {
      const Graph3DLabelBox& b = boxes[static_cast<std::size_t>(k)];
      EXPECT_EQ(b.axis, axis);
      EXPECT_FALSE(b.title);
      EXPECT_EQ(dc.texts[static_cast<std::size_t>(k)].text, texts[axis][static_cast<std::size_t>(i)]);
      EXPECT_EQ(dc.texts[static_cast<std::size_t>(k)].escapement, 10 * turn[axis]) << axis;
      EXPECT_EQ(QPoint(dc.texts[static_cast<std::size_t>(k)].x, dc.texts[static_cast<std::size_t>(k)].y),
                QPoint(b.corner[0].x, b.corner[0].y));
      // The end of the text near its tick: a "0" (X, Z) or "00" (value)
      // away from it.
      const double v = i / (n - 1.0);
      const QPoint tick = axis == 0   ? scene.At(v, -1, 2)
                          : axis == 1 ? scene.At(1, -1 + 2 * v, 0)
                                      : scene.At(0, 1, 2 * v);
      const QPointF mid =
          axis == 0 ? QPointF(b.corner[1].x, b.corner[1].y)
                    : QPointF((b.corner[0].x + b.corner[3].x) / 2.0, (b.corner[0].y + b.corner[3].y) / 2.0);
      const QPointF near = axis == 1 ? mid
                                     : (axis == 0 ? mid
                                                  : QPointF((b.corner[1].x + b.corner[2].x) / 2.0,
                                                            (b.corner[1].y + b.corner[2].y) / 2.0));
      EXPECT_NEAR(std::hypot(near.x() - tick.x(), near.y() - tick.y()), axis == 1 ? 12 : 6, 1.5)
          << axis << " " << texts[axis][static_cast<std::size_t>(i)];
      EXPECT_FALSE(BoxOf(b).intersects(hull)) << texts[axis][static_cast<std::size_t>(i)];
    }
    // The title after the axis's labels, along its edge.
    const Graph3DLabelBox& title = boxes[static_cast<std::size_t>(k)];
    EXPECT_TRUE(title.title);
    EXPECT_EQ(title.text, scene.in.titles[axis]);
    const QPoint edge = axis == 0   ? scene.At(1, -1, 2) - scene.At(0, -1, 2)
                        : axis == 1 ? scene.At(1, -1, 0) - scene.At(1, 1, 0)
                                    : scene.At(0, 1, 0) - scene.At(0, 1, 2);
    EXPECT_EQ(dc.texts[static_cast<std::size_t>(k)].escapement, 10 * angle(edge)) << axis;
    EXPECT_FALSE(BoxOf(title).intersects(hull)) << title.text;
    ++k;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(BoxOf(boxes[i]).intersects(BoxOf(boxes[j]))) << boxes[i].text << " / " << boxes[j].text;
}

// Looking straight down (contour mode) the value axis has neither labels
// nor title; the Z labels take the X direction, flat, on the low X side of
// their edge, and the X labels stand beyond the high Z.
TEST(Graph3DScales, LookingDownTheValueAxisHasNoLabels) {
  ScaleScene scene(90, 0);
  TurnedTextDC dc;
  std::vector<Graph3DLabelBox> boxes;
  DrawGraph3DScales(dc, scene.in, nullptr, &boxes);
  const int xLow = scene.At(0, 1, 0).x();
  const int zHigh = scene.At(0, -1, 2).y(), zLow = scene.At(0, -1, 0).y();
  ASSERT_NE(zHigh, zLow);
  int counts[3] = {0, 0, 0};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Graph3DLabelBox& b = boxes[i];
    ++counts[b.axis];
    if (b.axis == 2 && !b.title) {
      EXPECT_EQ(dc.texts[i].escapement, 0) << b.text;
      for (const PointI& p : b.corner) EXPECT_LE(p.x, xLow) << b.text;
    }
    if (b.axis == 0 && !b.title) {
      for (const PointI& p : b.corner) EXPECT_TRUE(zHigh > zLow ? p.y >= zHigh : p.y <= zHigh) << b.text;
    }
  }
  // Five divisions each and a title.
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[0], 7);
  EXPECT_EQ(counts[2], 7);
}

// Measuring draws nothing and widens the rectangle to take in every label.
TEST(Graph3DScales, MeasuringTakesInTheLabels) {
  ScaleScene scene(30, 30);
  TurnedTextDC drawn;
  std::vector<Graph3DLabelBox> boxes;
  DrawGraph3DScales(drawn, scene.in, nullptr, &boxes);
  const QRect box = scene.Hull().boundingRect();
  RectI measured{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  TurnedTextDC measuring;
  DrawGraph3DScales(measuring, scene.in, &measured);
  EXPECT_TRUE(measuring.texts.empty());
  EXPECT_LT(measured.left, box.left());
  EXPECT_GT(measured.right, box.right() + 1);
  for (const Graph3DLabelBox& b : boxes) {
    if (b.title) continue;
    // The label's middle on the line through its tick.
    double x = (b.corner[0].x + b.corner[1].x) / 2.0, y = (b.corner[0].y + b.corner[1].y) / 2.0;
    if (b.axis != 0) {
      x += (b.corner[3].x - b.corner[0].x) / 2.0;
      y += (b.corner[3].y - b.corner[0].y) / 2.0;
    }
    EXPECT_GE(x, measured.left - 1) << b.text;
    EXPECT_LE(x, measured.right + 1) << b.text;
    EXPECT_GE(y, measured.top - 1) << b.text;
    EXPECT_LE(y, measured.bottom + 1) << b.text;
  }
}

// The property sheet's hint line names the control of the page shown: the
// title edit of the plot page its own prompt, the colour list the item
// chosen, and nothing for a control of a page not shown.
TEST_F(Graph3DWindowTest, SheetHintsFollowThePageShown) {
  CG3DView view(&doc);
  CG3DGetSheet sheet(&view, kG3DSheetProperties);
  sheet.Initialize();
  for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
  auto* title = sheet.PlotPage()->findChild<QWidget*>(QString::number(kG3DTitleEdit));
  auto* colours = sheet.ColorPage()->findChild<QWidget*>(QString::number(kG3DColorList));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(sheet.HintFor(title), kG3DTitleEdit);
  EXPECT_EQ(sheet.HintFor(colours), 0) << "the colour page is not shown";
  sheet.SetActivePage(3);
  EXPECT_EQ(sheet.HintFor(title), 0) << "the plot page is not shown";
  sheet.ColorPage()->SelectEntry(8);
  EXPECT_EQ(sheet.HintFor(colours), 19122);
  EXPECT_EQ(sheet.HintFor(nullptr), 0);
  EXPECT_FALSE(sheet.windowTitle().isEmpty());
  sheet.reject();
}

}  // namespace
}  // namespace orvx
