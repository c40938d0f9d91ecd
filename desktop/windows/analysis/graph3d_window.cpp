/*
 * Paints the 3D surface of a family of runs into an image, turns mouse and keyboard input into
 * rotations, cursors and drawn objects, and creates, lists, saves and reopens the plot windows.
 * Input reaches the canvas widget, which keeps just the state of a shape drag and hands the rest
 * to the view; the view changes the document's settings and repaints. PaintScene leaves the
 * projected grid and box outline behind, and placing a cursor reads them, so a click is matched
 * against the last picture on screen. Changes to the runs or grid density must pass through the
 * document's UpdateResults before a repaint. For the file, the settings are copied to and from one
 * record per window, grouped by analysis kind.
 */
#include "desktop/windows/analysis/graph3d_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "circuit/file/result_windows.h"
#include "circuit/file/settings_keys.h"
#include "core/commands/command_ids.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/view_gestures.h"
#include "plots/limits/plot_object_records.h"
#include "plots/plot2d/cursor_model.h"
#include "plots/plot2d/plot_window_record.h"
#include "plots/plot2d/result_windows.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/plot_view.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/usage_file.h"
#include "desktop/windows/analysis/analysis_print_layout_dlg.h"
#include "desktop/windows/analysis/graph3d_sheet.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/dialogs/windows_dlg.h"

namespace orvx {

namespace {

// Counts a paused run as going on, unlike the next test: new plots and the cursor table wait for
// the run to end, while the surface is drawn again during a pause.
bool RunGoingOn() { return RunFlags().runActive.load() != 0 || RunFlags().runPaused.load() != 0; }
// A run in progress and not paused: the window shows only its background
// and objects, and the mouse leaves the plot alone.
bool RunLocksWindow() { return RunFlags().runActive.load() != 0 && RunFlags().runPaused.load() == 0; }

// The shape a tool drags out over the plot (0: none). Polygons (click by
// click), pictures and texts need editors the plot's window does not have.
int DraggedShapeOf(int tool) {
  // Any command id may be passed: one that is not a shape tool gives 0 here, which OnCommand
  // relies on when it tests every command it receives.
  ShapeToolStart start;
  if (!ShapeToolStartOf(tool, &start) || start.shapeKind <= 0) return 0;
  if (start.shapeKind == kObjPolygon || start.shapeKind == kObjPicture ||
      start.shapeKind == kObjTitleBlock)
    return 0;
  return start.shapeKind;
}

// The cursor keys of cursor mode: left, right, up, down.
constexpr int kCursorKeys[] = {kCmdCursorKeyLeft, kCmdCursorKeyRight, kCmdCursorKeyUp, kCmdCursorKeyDown};

// Gives null for a null document, for one without a window and for one whose view is of another
// class, so callers need a single test.
CG3DView* ViewOf(CG3DDoc* doc) { return doc ? dynamic_cast<CG3DView*>(doc->view) : nullptr; }

// Red sits in the lowest byte and blue in the third: 0xC08040 gives red 0x40, green 0x80, blue
// 0xC0. The top byte is ignored.
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Per-vertex colours of one triangle filled into the image (the colours
// blended by the point's barycentric weights).
void FillTriangle(QImage& image, const QPoint p[3], const QColor c[3], const QRect& clip) {
  // The triangle's bounding box cut to the clip rectangle. Pixels are written straight into the
  // image without another bounds test, so the clip must lie inside the image.
  const int minX = std::max({clip.left(), std::min({p[0].x(), p[1].x(), p[2].x()})});
  const int maxX = std::min({clip.right(), std::max({p[0].x(), p[1].x(), p[2].x()})});
  const int minY = std::max({clip.top(), std::min({p[0].y(), p[1].y(), p[2].y()})});
  const int maxY = std::min({clip.bottom(), std::max({p[0].y(), p[1].y(), p[2].y()})});
  // Twice the signed area. Its sign also appears in the numerators below and cancels, so both
  // windings fill. For corners (0,0), (4,0), (0,4) it is 16, and the pixel (1,1) gets the weights
  // 8/16, 4/16 and the remaining 0.25.
  const double area =
      double(p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - double(p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
  // Corners on one line or on one pixel have no area and would divide by zero below; a box wholly
  // outside the clip ends up with its minimum above its maximum.
  if (area == 0 || minX > maxX || minY > maxY) return;
  for (int y = minY; y <= maxY; ++y) {
    // The cast needs a format of 32 bits per pixel, which both callers of PaintScene in this
    // program's view code provide by creating RGB32 images.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = minX; x <= maxX; ++x) {
      const double w0 = (double(p[1].x() - x) * (p[2].y() - y) - double(p[2].x() - x) * (p[1].y() - y)) / area;
      const double w1 = (double(p[2].x() - x) * (p[0].y() - y) - double(p[0].x() - x) * (p[2].y() - y)) / area;
      const double w2 = 1 - w0 - w1;
      // Points on an edge count as inside, with room for rounding, so two triangles that share an
      // edge leave no unpainted pixels between them.
      if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
      const int r = static_cast<int>(w0 * c[0].red() + w1 * c[1].red() + w2 * c[2].red() + 0.5);
      const int g = static_cast<int>(w0 * c[0].green() + w1 * c[1].green() + w2 * c[2].green() + 0.5);
      const int b = static_cast<int>(w0 * c[0].blue() + w1 * c[1].blue() + w2 * c[2].blue() + 0.5);
      // A weight may lie a trace below 0 or above 1 on an edge, so the rounded channels are held
      // in range before they are packed.
      line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    }
  }
}

std::string TickText(double v, const FormatSpec& f) {
  // Trailing blanks would widen the measured label and push it away from its tick.
  std::string s = FormatNumber(v, f.digits, f.letter, 0);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Tick values of an axis between its displayed bounds (either order):
// `divisions` equal steps on a linear axis, the marked log positions on a
// log one.
std::vector<double> TickValues(double a, double b, bool linear, int divisions, const Graph3DSettings& s,
                               bool labels) {
  // The result ascends even for a reversed axis; the direction comes back when each value is
  // projected.
  if (a > b) std::swap(a, b);
  std::vector<double> ticks;
  if (!linear) return LogAxisPositions(a, b, s.minorLogGrids != 0, s.minorLog25 != 0, labels);
  // With bounds 0 and 10 and 5 divisions the ticks are 0, 2, 4, 6, 8, 10, one more than the
  // divisions. A count of 0 or less is taken as 1, which leaves the two bounds.
  const int n = std::max(1, divisions);
  for (int i = 0; i <= n; ++i) ticks.push_back(a + i * std::fabs(b - a) / n);
  return ticks;
}

// A position or a direction in pixels. It holds fractions because label offsets are multiplied by
// sines and cosines before they are cut to whole pixels.
struct ScreenPoint {
  double x = 0, y = 0;
};

// The child widget that covers the view, shows the scene and receives the input. Whether a shape
// may be drawn, a cursor placed or a turn begun is asked of the view at each press.
class Graph3DCanvas : public QWidget {
 public:
  explicit Graph3DCanvas(CG3DView* view) : QWidget(view), view_(view) {
    setObjectName("graph3d");
    // Qt then skips erasing the background, which avoids flicker; in exchange paintEvent must
    // cover the whole widget, and the image it draws does.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // The scene is built in an image first because coloured triangles are written pixel by pixel,
  // which a widget's painter can't do. The drag outline is added on the widget afterwards, so it
  // does not become part of the scene.
  void paintEvent(QPaintEvent*) override {
    QImage image(size(), QImage::Format_RGB32);
    view_->PaintScene(image);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
    // A press that has not moved yet has equal ends and shows no outline.
    if (shapeKind_ && from_ != to_) {
      // The shape being dragged out, inverted to show over any colour.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
      painter.setBrush(Qt::NoBrush);
      if (shapeKind_ == kObjLine)
        painter.drawLine(from_, to_);
      else if (shapeKind_ == kObjEllipse)
        painter.drawEllipse(QRect(from_, to_).normalized());
      else
        painter.drawRect(QRect(from_, to_).normalized());
    }
  }
  // A shape tool drags out a new object with the left button. In cursor
  // mode the left button places the left cursor and the right button the
  // right one; Ctrl with the right button turns the plot.
  void mousePressEvent(QMouseEvent* e) override {
    // The order of the tests decides who gets the button: a shape tool, then the cursors, then
    // turning. ShapeKind gives 0 in cursor mode, so the first two don't compete. Outside cursor
    // mode the right button turns the plot with or without Ctrl.
    const QPoint at = e->position().toPoint();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->button() == Qt::LeftButton) {
      if (const int kind = view_->ShapeKind()) {
        shapeKind_ = kind;
        from_ = to_ = at;
        return;
      }
    }
    if (view_->CursorMode() && (e->button() == Qt::LeftButton || (e->button() == Qt::RightButton && !ctrl))) {
      view_->PlaceCursorAt(e->button() == Qt::LeftButton ? 0 : 1, at);
      return;
    }
    if (e->button() == Qt::RightButton) view_->BeginTurn(at);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && !view_->CursorMode()) view_->OnProperties();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // A shape drag takes every move until its button is released, even if the right button is
    // pressed meanwhile. update() lets Qt merge several moves into one paint.
    if (shapeKind_) {
      to_ = e->position().toPoint();
      update();
      return;
    }
    if ((e->buttons() & Qt::RightButton) && view_->Turning()) view_->Turn(e->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && shapeKind_) {
      to_ = e->position().toPoint();
      // The kind is cleared before AddShape runs, because AddShape repaints at once and paintEvent
      // would otherwise still draw the drag outline over the new object.
      const int kind = std::exchange(shapeKind_, 0);
      view_->AddShape(kind, from_, to_);
      update();
      return;
    }
    // Sent for every release of the right button, also one that placed a cursor; EndTurn returns
    // at once when no turn is under way.
    if (e->button() == Qt::RightButton) view_->EndTurn();
  }
  // Home is the reset-view key of the command table, the arrows its
  // cursor keys.
  void keyPressEvent(QKeyEvent* e) override {
    static const std::pair<int, int> arrows[] = {{Qt::Key_Left, kCmdCursorKeyLeft},
                                                 {Qt::Key_Right, kCmdCursorKeyRight},
                                                 {Qt::Key_Up, kCmdCursorKeyUp},
                                                 {Qt::Key_Down, kCmdCursorKeyDown}};
    // Arrows are taken only in cursor mode and without modifiers; otherwise they fall through to
    // the widget's own handling at the end.
    for (auto [key, command] : arrows)
      if (e->key() == key && e->modifiers() == Qt::NoModifier && view_->CursorMode()) {
        view_->DispatchCommand(command);
        return;
      }
    if (e->key() == Qt::Key_Home && e->modifiers() == Qt::NoModifier) {
      CmdUIState cmd;
      cmd.id = kCmdG3DResetView;
      // The key goes round the menu, so the command's enabled state is asked first; the reset
      // needs ready data. The key is used up either way.
      if (view_->DispatchUpdate(cmd) && cmd.enabled) view_->DispatchCommand(kCmdG3DResetView);
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  CG3DView* view_;
  int shapeKind_ = 0;  // the kind being dragged out, 0 none
  // The ends of the drag in canvas pixels, in dragging order; they have a meaning only while
  // shapeKind_ is not 0.
  QPoint from_, to_;
};

}  // namespace

// ---------------------------------------------------------------- scales

void DrawGraph3DScales(CDC& dc, const Graph3DScaleInput& in, RectI* measure,
                       std::vector<Graph3DLabelBox>* drawn) {
  // Works in two ways with the same geometry. With a `measure` rectangle nothing is written on the
  // device and the rectangle is widened to take in the texts; without one the texts are drawn.
  // `drawn` receives the text boxes in either case. PaintScene measures repeatedly to fit the plot
  // and then draws, so a change to a label's position must be made for both.
  if (!in.transform || !in.settings) return;
  const Graph3DTransform& t = *in.transform;
  const Graph3DSettings& s = *in.settings;
  const double* lo = in.lo;
  const double* hi = in.hi;
  auto project = [&](double a, double b, double c) {
    int x = 0, y = 0;
    t.Project(a, b, c, &x, &y);
    return ScreenPoint{double(x), double(y)};
  };
  auto minus = [](ScreenPoint p, ScreenPoint q) { return ScreenPoint{p.x - q.x, p.y - q.y}; };
  // Within one pixel in both directions, which is how far the rounding of projected points can
  // hide a collapsed edge.
  auto tiny = [](ScreenPoint v) { return std::fabs(v.x) <= 1 && std::fabs(v.y) <= 1; };
  const ScreenPoint p0 = project(lo[0], lo[1], lo[2]);
  // A face counts as edge-on when one of its two edges from the low corner, or its diagonal,
  // shrinks to about a point.
  auto edgeOn = [&](ScreenPoint e1, ScreenPoint e2, ScreenPoint diagonal) {
    return tiny(minus(e1, p0)) || tiny(minus(e2, p0)) || tiny(minus(diagonal, p0));
  };
  // The three faces through the low corner: X-value at the lowest Z,
  // value-Z at the lowest X, and the floor.
  const bool xValue =
      edgeOn(project(hi[0], lo[1], lo[2]), project(lo[0], hi[1], lo[2]), project(hi[0], hi[1], lo[2]));
  const bool valueZ =
      edgeOn(project(lo[0], hi[1], lo[2]), project(lo[0], lo[1], hi[2]), project(lo[0], hi[1], hi[2]));
  const bool floor =
      edgeOn(project(hi[0], lo[1], lo[2]), project(lo[0], lo[1], hi[2]), project(hi[0], lo[1], hi[2]));
  // Two faces seen edge-on: the view looks along the axis both contain, and
  // that axis's labels would all fall on one point.
  int lookAlong = -1;
  // The one face that is not edge-on names the axis. If that is value-Z, the edge-on faces are
  // X-value and the floor, which share X, so 0 is skipped; if it is the floor the value axis (1)
  // is, otherwise Z (2). Any other count leaves -1 and all three axes are labelled.
  if (int(xValue) + int(valueZ) + int(floor) == 2) lookAlong = !valueZ ? 0 : !floor ? 1 : 2;

  LogFont base;
  s.font.ToLogFont(&base);
  // In GDI's convention a height of 0 asks for a default size, so it is replaced by the smallest
  // explicit one.
  if (base.lfHeight == 0) base.lfHeight = -1;
  // The caller's font, text colour and background mode are kept here and put back after the last
  // axis. The loop below skips with continue, not return, so the restoring lines are reached.
  const LogFont oldFont = dc.SelectFont(base);
  const int oldMode = measure ? 0 : dc.SetBkMode(kBkTransparent);
  ColorValue oldColour = 0;
  if (!measure) oldColour = dc.SetTextColor(s.fontColor & 0xFFFFFF);
  auto widen = [&](double x, double y) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    // An empty rectangle takes the first point as its start; joining it with the point would drag
    // in the origin. Right and bottom are exclusive, hence the + 1. Call this only while
    // measuring.
    if (measure->Empty()) {
      *measure = {ix, iy, ix + 1, iy + 1};
      return;
    }
    measure->left = std::min(measure->left, ix);
    measure->top = std::min(measure->top, iy);
    measure->right = std::max(measure->right, ix + 1);
    measure->bottom = std::max(measure->bottom, iy + 1);
  };
  auto box = [&](int axis, bool title, const std::string& text, ScreenPoint c, ScreenPoint along,
                 ScreenPoint down, int w, int h) {
    // Corners run from the text's origin along its direction by w, then down by h, so the box
    // turns with the text.
    if (!drawn) return;
    Graph3DLabelBox b;
    b.axis = axis;
    b.title = title;
    b.text = text;
    const ScreenPoint p[4] = {c,
                              {c.x + w * along.x, c.y + w * along.y},
                              {c.x + w * along.x + h * down.x, c.y + w * along.y + h * down.y},
                              {c.x + h * down.x, c.y + h * down.y}};
    for (int k = 0; k < 4; ++k) b.corner[k] = {static_cast<int>(p[k].x), static_cast<int>(p[k].y)};
    drawn->push_back(std::move(b));
  };
  constexpr double kDegree = 3.14159265358979323846 / 180.0;

  for (int axis = 0; axis < 3; ++axis) {
    // The skipped axis loses its title as well as its labels.
    if (axis == lookAlong) continue;
    // The label edge's reference corner K and sign: the direction H (P0 - K)
    // leads from the label edge into the box.
    std::array<double, 3> k{};
    double sign = 1;
    // K normally differs from P0 along one other axis. If the view looks along just that axis,
    // both project to the same point and give no direction, so a second edge takes over. For the X
    // labels that is the value edge instead of the Z edge when the view looks along Z, and the
    // sign changes with it.
    if (axis == 0) {
      k = lookAlong == 2 ? std::array<double, 3>{lo[0], hi[1], lo[2]}
                         : std::array<double, 3>{lo[0], lo[1], hi[2]};
      sign = lookAlong == 2 ? -1 : 1;
    } else if (axis == 1) {
      k = lookAlong == 0 ? std::array<double, 3>{lo[0], lo[1], hi[2]}
                         : std::array<double, 3>{hi[0], lo[1], lo[2]};
      sign = lookAlong == 0 ? 1 : -1;
    } else {
      k = lookAlong == 1 ? std::array<double, 3>{hi[0], lo[1], lo[2]}
                         : std::array<double, 3>{lo[0], hi[1], lo[2]};
      sign = lookAlong == 1 ? -1 : 1;
    }
    const ScreenPoint ref = minus(p0, project(k[0], k[1], k[2]));
    const int alpha = EdgeAngle(sign * ref.x, sign * ref.y);
    // u is the direction in which the label reads and d its downward direction. Screen y grows
    // downwards, hence the minus. At 0 degrees u is (1, 0) and d is (0, 1); at 90 degrees the text
    // climbs with u at (0, -1), and d points right.
    const ScreenPoint u{std::cos(alpha * kDegree), -std::sin(alpha * kDegree)};
    const ScreenPoint d{std::sin(alpha * kDegree), std::cos(alpha * kDegree)};
    LogFont turned = base;
    // A LogFont gives its angles in tenths of a degree: 30 degrees is 300.
    turned.lfEscapement = turned.lfOrientation = 10 * alpha;
    dc.SelectFont(turned);
    // Metrics and widths belong to the selected font, so they are read after the turned one is in
    // place.
    const TextMetrics tm = dc.GetTextMetrics();
    const int h = tm.height + tm.externalLeading;
    const int w0 = dc.TabbedTextWidth("0"), w00 = dc.TabbedTextWidth("00");
    const bool linear = in.axes.linear[axis] != 0;
    int widest = 0;
    for (double v : TickValues(in.bounds[axis][0], in.bounds[axis][1], linear, in.divisions[axis], s, true)) {
      // lo and hi were converted by AxisSpace too; an unconverted value would land elsewhere on a
      // log axis.
      const double at = AxisSpace(v, linear);
      const ScreenPoint tick = axis == 0   ? project(at, lo[1], hi[2])
                               : axis == 1 ? project(hi[0], at, lo[2])
                                           : project(lo[0], hi[1], at);
      const std::string text = TickText(v, s.scaleFormat[axis]).substr(0, 400);
      const int w = dc.TabbedTextWidth(text);
      // The title below is placed beyond the widest label of its axis.
      widest = std::max(widest, w);
      ScreenPoint c;
      // Value labels begin two digit widths past the tick. The others end one digit width before
      // it, so their start moves back by the whole text: with w = 30, w0 = 6, no rotation and a
      // tick at x = 200, the label runs from 164 to 194. Value and Z labels are also raised by
      // half a line to centre on the tick.
      if (axis == 1) {
        c = {tick.x + std::trunc(w00 * u.x) - std::trunc(h / 2.0 * d.x),
             tick.y + std::trunc(w00 * u.y) - std::trunc(h / 2.0 * d.y)};
      } else {
        c = {tick.x - std::trunc((w + w0) * u.x), tick.y - std::trunc((w + w0) * u.y)};
        if (axis == 2) c = {c.x - std::trunc(h / 2.0 * d.x), c.y - std::trunc(h / 2.0 * d.y)};
      }
      c = {std::trunc(c.x), std::trunc(c.y)};
      if (measure) {
        // The label's far end, with a square of half-side w0 around it.
        const double reach = axis == 1 ? w + w00 : -(w + w0 + w00);
        const ScreenPoint far{tick.x + reach * u.x, tick.y + reach * u.y};
        widen(far.x - w0, far.y - w0);
        widen(far.x + w0, far.y + w0);
      } else {
        dc.TextOut(static_cast<int>(c.x), static_cast<int>(c.y), text);
      }
      box(axis, false, text, c, u, d, w, h);
    }
    // The axis title: centred along its edge, beyond the labels.
    const std::string& title = in.titles[axis];
    // The title reads from f to v. On the value and Z axes it starts at the high end, and the
    // order of the two points sets the angle of the text.
    std::array<double, 3> f{}, v{};
    if (axis == 0) {
      f = {lo[0], lo[1], hi[2]};
      v = {hi[0], lo[1], hi[2]};
    } else if (axis == 1) {
      f = {hi[0], hi[1], lo[2]};
      v = {hi[0], lo[1], lo[2]};
    } else {
      f = {lo[0], hi[1], hi[2]};
      v = {lo[0], hi[1], lo[2]};
    }
    const ScreenPoint fp = project(f[0], f[1], f[2]);
    const ScreenPoint edge = minus(project(v[0], v[1], v[2]), fp);
    const double length = std::hypot(edge.x, edge.y);
    // An edge that projects to one point has no direction, and dividing by its length below would
    // fail.
    if (title.empty() || length == 0) continue;
    const int beta = EdgeAngle(edge.x, edge.y);
    turned = base;
    turned.lfEscapement = turned.lfOrientation = 10 * beta;
    dc.SelectFont(turned);
    const int tw = dc.TabbedTextWidth(title);
    // Distance from the edge along the labels' direction u, past the widest label and two text
    // lines; the value axis lies on the opposite side. With widest = 40, w00 = 12 and h = 15 it is
    // 82 for the value axis and -70 for the others.
    const double reach = axis == 1 ? widest + w00 + 2.0 * h : -(widest + 2.0 * h);
    const ScreenPoint along{edge.x / length, edge.y / length};
    // A title longer than its edge makes (length - tw) negative, so it hangs over both ends by the
    // same amount.
    const ScreenPoint c{std::trunc(fp.x + (length - tw) / 2 * along.x + reach * u.x),
                        std::trunc(fp.y + (length - tw) / 2 * along.y + reach * u.y)};
    if (measure) {
      widen(c.x, c.y);
      widen(c.x + tw * along.x, c.y + tw * along.y);
    } else {
      dc.TextOut(static_cast<int>(c.x), static_cast<int>(c.y), title);
    }
    const ScreenPoint titleDown{std::sin(beta * kDegree), std::cos(beta * kDegree)};
    box(axis, true, title, c, along, titleDown, tw, h);
  }
  dc.SelectFont(oldFont);
  if (!measure) {
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
  }
}

// ---------------------------------------------------------------- view

CG3DView::CG3DView(CG3DDoc* document, QWidget* parent) : CMDIView(document, parent), doc_(document) {
  kind = kKindPlot3D;
  canvas_ = new Graph3DCanvas(this);
  // The flash timer runs for the life of the view.
  auto* flash = new QTimer(this);
  // The timer's id doubles as its object name, so it can be found among the view's children. The
  // view owns the timer, and the connection ends with the view.
  flash->setObjectName(QString::number(kG3DFlashTimer));
  flash->setInterval(kG3DFlashPeriodMs);
  connect(flash, &QTimer::timeout, this, [this] { FlashTick(); });
  flash->start();
  InstallCommands();
}

// Returns whether a flash began. cursorsHidden_ doubles as the guard against a second flash while
// the first is under way, and it keeps the cursor marks out of any other repaint in that time.
bool CG3DView::FlashTick() {
  if (!doc_ || !doc_->settings.flashCursor || !cursorMode_ || cursorsHidden_ || !doc_->dataReady) return false;
  // The window with the focus: the active one of the main window's area.
  const bool focused = canvas_->hasFocus() || hasFocus() ||
                       (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame);
  if (!focused) return false;
  // The cursors go for a moment and come back; the window stays live
  // meanwhile rather than waiting.
  cursorsHidden_ = true;
  // The single shot is tied to this view, so it does not fire into a view closed while the cursors
  // were hidden.
  ++flashes_;
  Repaint();
  QTimer::singleShot(kG3DFlashHiddenMs, this, [this] {
    cursorsHidden_ = false;
    Repaint();
  });
  return true;
}

// Renders at screen resolution and stretches the picture onto the page, so fonts and line widths
// keep the proportions they have in a window. A rectangle 4800 dots wide at 600 dpi with screenDpi
// 96 gives an image of 768 pixels.
void CG3DView::PrintInto(CDrawContext& ctx, const RectI& rect, int screenDpi) {
  CDC& dc = *ctx.dc;
  const int dpiX = std::max(dc.DeviceCaps(kCapLogPixelsX), 1), dpiY = std::max(dc.DeviceCaps(kCapLogPixelsY), 1);
  // The product is formed in 64 bits because a large page times the resolution can pass the range
  // of int. The clamp avoids an empty image and limits its memory.
  const int w = std::clamp(static_cast<int>(static_cast<long long>(rect.right - rect.left) * screenDpi / dpiX), 1, 4000);
  const int h = std::clamp(static_cast<int>(static_cast<long long>(rect.bottom - rect.top) * screenDpi / dpiY), 1, 4000);
  QImage image(w, h, QImage::Format_RGB32);
  Graph3DPaintMode mode;
  mode.paper = true;
  // Grey and black-and-white output are both treated as monochrome here.
  mode.monochrome = ctx.monochrome || ctx.greyScale || ctx.blackAndWhite;
  mode.colourBackground = Preferences().printBackground != 0;
  PaintScene(image, mode);
  dc.StretchBitmap(CImageBitmap(std::move(image)), rect);
}

void CG3DView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  canvas_->setGeometry(rect());
}

void CG3DView::Repaint() {
  // repaint() paints a visible canvas before it returns, so screen_ and paint_ are up to date when
  // the caller goes on. It must not be called from within painting.
  canvas_->update();
  canvas_->repaint();
}

void CG3DView::Refresh() {
  if (!doc_) return;
  // The results come first, because the paint at the end reads the grid they leave. The title is
  // set only when it differs, which spares rebuilding the tabs on each refresh.
  doc_->UpdateResults();
  if (frame) {
    const QString title = QString::fromStdString(doc_->WindowTitle());
    if (frame->windowTitle() != title) {
      frame->setWindowTitle(title);
      // The window's tab is named after its title.
      Services::Windows().RefreshDocumentTabs(0);
    }
  }
  Repaint();
}

void CG3DView::PaintScene(QImage& image) { PaintScene(image, Graph3DPaintMode{}); }

// Draws from back to front: background, title, axis texts, the walls behind, the cells, contour
// lines, the walls in front, the graphic objects and last the cursors. It returns early while a
// run is active, for a message and without data; paint_.drawn is set on the last line, so it tells
// a complete scene from these.
void CG3DView::PaintScene(QImage& image, const Graph3DPaintMode& mode) {
  // Paper keeps what the window shows: its cursor geometry stays.
  struct Keep {
    // The destructor puts the old geometry back on every way out, the early returns included.
    // Without it, printing would leave screen_ in page pixels and the next click would pick a
    // wrong grid point.
    CG3DView& v;
    bool on;
    Graph3DPaint paint;
    std::vector<QPoint> screen;
    QPolygon outline;
    ~Keep() {
      if (!on) return;
      v.paint_ = paint;
      v.screen_ = std::move(screen);
      v.outline_ = outline;
    }
  } keep{*this, mode.paper, paint_, mode.paper ? screen_ : std::vector<QPoint>(), outline_};
  paint_ = Graph3DPaint{};
  // The output mode changes this copy, so printing in grey does not alter the document's colours.
  Graph3DSettings shown;
  if (doc_) shown = doc_->settings;
  // Monochrome output: the coloured modes in grey, the mesh black unless
  // it is white, the texts black.
  if (mode.monochrome) {
    // Modes 0 and 2 pass as they are; every other mode is shown as mode 2.
    if (shown.color != 0 && shown.color != 2) shown.color = 2;
    if ((shown.wireGridColor & 0xFFFFFF) != 0xFFFFFF) shown.wireGridColor = 0;
    shown.fontColor = 0;
    for (std::uint32_t* c : {&shown.gridColor, &shown.backGround[0], &shown.backGround[1], &shown.backGround[2]})
      *c = GreyOf(*c);
  }
  // The window's own background reaches paper only if the caller asked for it and the output is in
  // colour.
  if (mode.paper && (!mode.colourBackground || mode.monochrome)) shown.windowBackground = 0xFFFFFF;
  const Graph3DSettings* s = doc_ ? &shown : nullptr;
  image.fill(FromColorRef(s ? s->windowBackground : 0xFFFFFF));
  if (!doc_) return;
  QPainter painter(&image);
  QFont font = canvas_->font();
  if (s) {
    LogFont logical;
    s->font.ToLogFont(&logical);
    font = ToQFont(logical, image.logicalDpiY() > 0 ? image.logicalDpiY() : 96);
  }
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int h = metrics.height();
  const QRect area(0, 0, image.width(), image.height());
  int titleHeight = 0;  // the title block's lines
  // The graphic objects lie over whatever the window shows.
  auto drawObjects = [&] {
    // Counted on every paint, also the early returns, since each of them calls this first.
    paint_.objects = 0;
    for (const CNode* n = doc_->graphicObjects.head; n; n = n->next) ++paint_.objects;
    if (!paint_.objects) return;
    CPainterDC objectDc(&painter);
    CDrawContext ctx(&objectDc);
    // QRect's right and bottom lie on the last pixel while RectI's lie one past it, hence the + 1.
    DrawAreaObjects(ctx, *doc_, {area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                    s->windowBackground);
  };
  // While a run goes on unpaused the surface is not drawn from data that
  // are being replaced: the background and the objects only.
  if (RunLocksWindow()) {
    drawObjects();
    return;
  }
  // The title block: as many lines as the title needs at the window's width,
  // centred when one is enough, in the window's font at least 10 pixels high
  // so that a small font leaves the title readable.
  painter.setPen(FromColorRef(s->fontColor));
  {
    // A height of -6 becomes -10 and 6 becomes 10: the sign is kept because it says whether the
    // height is that of the character or of the whole cell. A height of 0 stays as it is.
    LogFont titleLogical;
    s->font.ToLogFont(&titleLogical);
    if (titleLogical.lfHeight != 0 && std::abs(titleLogical.lfHeight) < kG3DTitleMinHeight)
      titleLogical.lfHeight = titleLogical.lfHeight < 0 ? -kG3DTitleMinHeight : kG3DTitleMinHeight;
    const QFont titleFont = ToQFont(titleLogical, image.logicalDpiY() > 0 ? image.logicalDpiY() : 96);
    painter.setFont(titleFont);
    // These two hide the outer metrics and h: the title's lines use the title font's height, while
    // the layout further down uses the window font's.
    const QFontMetrics metrics(titleFont);
    const int h = metrics.height();
    const QString title = QString::fromStdString(doc_->WindowTitle());
    std::vector<QString> lines;
    // Lines break at the last character that fits, not at a word. n starts at 1, so a window
    // narrower than one character still moves forward and the loop ends. Blanks at a break are
    // dropped.
    for (qsizetype at = 0; at < title.size();) {
      qsizetype n = 1;
      while (at + n < title.size() && metrics.horizontalAdvance(title.mid(at, n + 1)) <= area.width()) ++n;
      lines.push_back(title.mid(at, n));
      at += n;
      while (at < title.size() && title[at] == ' ') ++at;
    }
    int y = area.top() + h / 14;
    for (const QString& line : lines) {
      painter.drawText(QRect(area.left(), y, area.width(), h),
                       (lines.size() == 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextSingleLine, line);
      y += h;
    }
    paint_.titleLines = static_cast<int>(lines.size());
    // Stays 0 for an empty title, and the plot then takes the room.
    titleHeight = paint_.titleLines * h;
    painter.setFont(font);
  }
  // A message replaces the surface, one line below the title; the objects are still drawn.
  if (!doc_->messageText.empty()) {
    painter.setPen(QColor(0xC0, 0, 0));
    painter.drawText(area.adjusted(10, titleHeight + h, -10, -10), Qt::TextWordWrap,
                     QString::fromStdString(doc_->messageText));
    drawObjects();
    return;
  }
  if (!doc_->dataReady) {
    drawObjects();
    return;
  }
  const Graph3DGrid& g = doc_->grid;
  const Graph3DAxes& axes = doc_->axes;
  // The plot area: 5 % in from each side, four lines above the bottom.
  const int left = area.left() + area.width() * 5 / 100, right = area.left() + area.width() * 95 / 100;
  const int top = area.top() + area.height() * 5 / 100;
  const int bottom = area.top() + area.height() * 95 / 100 - 4 * h;
  // Rotations do not commute, so X, Y, Z is a fixed order. Contour mode puts fixed angles in place
  // of xRot and yRot, leaving the stored ones for the return to the 3D view, but zRot still turns
  // the contour picture.
  Graph3DTransform t;
  t.Reset(doc_->displayed, axes, right - left, top, bottom);
  if (s->contour) {
    t.Rotate(90, 0);
    t.Rotate(0, 1);
  } else {
    t.Rotate(s->xRot, 0);
    t.Rotate(s->yRot, 1);
  }
  t.Rotate(s->zRot, 2);
  // lo holds the first displayed bound of each axis in axis space. On a reversed axis it is the
  // larger one, so nothing below may assume lo < hi.
  const double lo[3] = {AxisSpace(doc_->displayed[0][0], axes.linear[0]),
                        AxisSpace(doc_->displayed[1][0], axes.linear[1]),
                        AxisSpace(doc_->displayed[2][0], axes.linear[2])};
  const double hi[3] = {AxisSpace(doc_->displayed[0][1], axes.linear[0]),
                        AxisSpace(doc_->displayed[1][1], axes.linear[1]),
                        AxisSpace(doc_->displayed[2][1], axes.linear[2])};
  // The bits of i choose the high bound: 1 for X, 2 for the value, 4 for Z. Corner 6 is the lowest
  // X with the highest value and Z.
  auto corner = [&](int i) { return std::array<double, 3>{i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]}; };
  Graph3DScaleInput scales;
  scales.transform = &t;
  scales.settings = s;
  scales.axes = axes;
  for (int a = 0; a < 3; ++a) {
    scales.bounds[a][0] = doc_->displayed[a][0];
    scales.bounds[a][1] = doc_->displayed[a][1];
    scales.lo[a] = lo[a];
    scales.hi[a] = hi[a];
    scales.titles[a] = doc_->axisTitle[a];
  }
  // X and the value step by the analysis plot's division counts, Z by five.
  if (const auto* source = dynamic_cast<const CAPDoc*>(doc_->parentPlot)) {
    // At least 1, as the linear wall lines divide by it. A parent that is not such a plot leaves
    // the counts the input structure starts with.
    scales.divisions[0] = std::max(1, source->axisOptions.xDivisions);
    scales.divisions[1] = std::max(1, source->axisOptions.yDivisions);
  }
  // The box's bounds, with the labels and titles when they are shown.
  auto bounds = [&](bool withScales) {
    // Needs the current scales of t, and is therefore called anew in every fitting pass. RectI
    // takes exclusive ends, so 1 is added on the way in and taken off on the way out.
    QRect r;
    for (int i = 0; i < 8; ++i) {
      const auto c = corner(i);
      int x, y;
      t.Project(c[0], c[1], c[2], &x, &y);
      r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
    }
    if (withScales && s->scales) {
      CPainterDC measuring(&painter);
      RectI m{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
      DrawGraph3DScales(measuring, scales, &m);
      r = QRect(QPoint(m.left, m.top), QPoint(m.right - 1, m.bottom - 1));
    }
    return r;
  };
  // The fit: the box and its labels scaled onto the window inside a margin
  // of 5 % each side, below the title and above the cursor table's room.
  {
    const int margin = static_cast<int>(area.width() * 0.05);
    const int wa = area.width() - 2 * margin;
    // Keeps six text lines free under the plot in cursor mode, which hold the table's rows, and
    // two otherwise.
    const int ha = area.height() - titleHeight - (cursorMode_ ? 6 : 2) * h;
    // Text does not shrink with the box, so one scaling is not enough. Take 400 pixels of room and
    // a box of 600 with 100 of labels: the first pass gives about 343 + 100, the next 310 + 100,
    // and the passes close in on 300 + 100.
    for (int pass = 0; pass < 9; ++pass) {
      const QRect b = bounds(true);
      if (b.width() > 1 && wa > 0) t.sx *= double(wa) / b.width();
      if (b.height() > 1 && ha > 0) t.sy *= double(ha) / b.height();
    }
    const QRect b = bounds(true);
    // The offsets follow the last change of scale, which would move the box again. They are in
    // unscaled units: 50 pixels at a scale of 2 are an offset of 25.
    t.ox = (area.left() + margin - b.left()) / t.sx;
    t.oy = (area.top() + titleHeight - b.top()) / t.sy;
  }
  auto project = [&](double a, double b, double c) {
    int x, y;
    t.Project(a, b, c, &x, &y);
    return QPoint(x, y);
  };
  paint_.box = bounds(false);
  painter.setRenderHint(QPainter::Antialiasing, false);

  if (s->scales) {
    // Drawn before the walls and cells, so the surface covers a label where they overlap.
    CPainterDC scaleDc(&painter);
    DrawGraph3DScales(scaleDc, scales, nullptr, &paint_.labels);
  }

  // The walls: the X wall at the lowest X, the floor and the Z wall at the
  // lowest Z, each drawn behind the surface or over it as the rotations
  // turn it towards the viewer or away.
  auto drawWalls = [&](bool behind) {
    // Called twice with opposite arguments; each wall belongs to exactly one of the calls, so none
    // is drawn twice. Contour mode makes neither call.
    if (!s->axes && !s->grid && !s->axisBackground) return;
    const QPen line = s->axes || s->grid ? QPen(FromColorRef(s->gridColor)) : QPen(Qt::NoPen);
    std::vector<int> pass;
    for (int wall : {kWallX, kWallFloor, kWallZ})
      if (WallBehindSurface(wall, s->xRot, s->yRot) == behind) pass.push_back(wall);
    for (int wall : pass) {
      // Wall k lies at the lowest bound of axis k and spans the other two.
      const int u = (wall + 1) % 3, v = (wall + 2) % 3;
      // Takes positions along the wall's own two directions and supplies the third coordinate.
      // Wall 0 gets u = 1 and v = 2, so cu is a value and cv a Z position.
      auto at = [&](double cu, double cv) {
        std::array<double, 3> c{};
        c[static_cast<std::size_t>(wall)] = lo[wall];
        c[static_cast<std::size_t>(u)] = cu;
        c[static_cast<std::size_t>(v)] = cv;
        return project(c[0], c[1], c[2]);
      };
      QPolygon face;
      // The corners go round the face; in another order the polygon would cross itself.
      face << at(lo[u], lo[v]) << at(hi[u], lo[v]) << at(hi[u], hi[v]) << at(lo[u], hi[v]);
      const std::uint32_t fill = s->backGround[wall];
      painter.setPen(Qt::NoPen);
      painter.setBrush(s->axisBackground ? QBrush(FromColorRef(fill)) : QBrush(Qt::NoBrush));
      painter.drawPolygon(face);
      painter.setBrush(Qt::NoBrush);
      if (!s->grid) continue;
      painter.setPen(line);
      // Lines along one direction of the wall at the other's ticks.
      for (int dir : {u, v}) {
        const int other = dir == u ? v : u;
        // One line: p is fixed in direction dir and the line crosses the wall from the low to the
        // high bound of the other direction.
        auto lineAt = [&](double p, QPoint* a, QPoint* b) {
          const double ends[2] = {lo[other], hi[other]};
          for (int e = 0; e < 2; ++e) {
            const double cu = dir == u ? p : ends[e], cv = dir == u ? ends[e] : p;
            (e ? *b : *a) = at(cu, cv);
          }
        };
        // Linear positions are spaced directly in axis space, while log ones are found as plain
        // values and then converted.
        const bool linear = axes.linear[dir] != 0;
        std::vector<double> positions;
        if (linear) {
          const int n = std::max(1, scales.divisions[dir]);
          for (int i = 0; i <= n; ++i) positions.push_back(lo[dir] + i * (hi[dir] - lo[dir]) / n);
        } else {
          // The bounds and the marked positions between them; a bound that
          // falls on its neighbour's line is left out.
          const double a = std::min(doc_->displayed[dir][0], doc_->displayed[dir][1]);
          const double b = std::max(doc_->displayed[dir][0], doc_->displayed[dir][1]);
          positions.push_back(AxisSpace(a, false));
          for (double p : TickValues(a, b, false, 0, *s, false)) positions.push_back(AxisSpace(p, false));
          positions.push_back(AxisSpace(b, false));
        }
        QPoint previous[2];
        bool any = false;
        for (double p : positions) {
          QPoint a, b;
          lineAt(p, &a, &b);
          // Positions that project onto the same pixels as the line before are skipped, which also
          // thins crowded log lines in a small window.
          if (any && a == previous[0] && b == previous[1]) continue;
          painter.drawLine(a, b);
          if (!behind) paint_.frontLines.emplace_back(a, b);
          previous[0] = a;
          previous[1] = b;
          any = true;
        }
      }
    }
    // One axis edge per wall of the pass, from the low corner.
    if (s->axes || s->grid) {
      painter.setPen(line);
      const QPoint origin = project(lo[0], lo[1], lo[2]);
      for (int wall : pass) {
        // Each wall brings a different edge: the X wall the value axis, the floor the Z axis and
        // the Z wall the X axis. The two passes together draw all three, each once.
        const QPoint end = wall == kWallX       ? project(lo[0], hi[1], lo[2])
                           : wall == kWallFloor ? project(lo[0], lo[1], hi[2])
                                                : project(hi[0], lo[1], lo[2]);
        painter.drawLine(origin, end);
        if (!behind) paint_.frontLines.emplace_back(origin, end);
      }
    }
    if (!behind) paint_.frontWalls = static_cast<int>(pass.size());
  };
  if (!s->contour) drawWalls(true);

  // The surface, cells from back to front.
  std::vector<QPoint>& screen = screen_;
  // One pixel position per grid point, row after row, in the order of g.values. Points marked
  // invalid have an entry too, so an index means the same in both.
  screen.assign(g.values.size(), QPoint());
  outline_.clear();
  // Six of the eight corners, without 0 and 7. Neighbours in this list differ in one bit, so the
  // closed outline follows edges of the box. PlaceCursorAt takes clicks inside it.
  for (int i : {4, 6, 2, 3, 1, 5}) {
    const auto c = corner(i);
    outline_ << project(c[0], c[1], c[2]);
  }
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c)
      screen[static_cast<std::size_t>(r * g.columns + c)] =
          project(AxisSpace(g.xs[static_cast<std::size_t>(c)], axes.linear[0]), AxisSpace(g.Value(r, c), axes.linear[1]),
                  AxisSpace(g.zs[static_cast<std::size_t>(r)], axes.linear[2]));
  const std::vector<std::uint32_t> ramp = s->color == 6 ? ColourRamp(s->color1, s->color2) : std::vector<std::uint32_t>();
  // Contour mode must use the same fixed angles here as in the transform above, or cells would be
  // painted in an order that does not fit the view.
  const CellOrder order = s->contour ? SurfaceCellOrder(90, 0) : SurfaceCellOrder(s->xRot, s->yRot);
  painter.setBrush(Qt::NoBrush);
  const bool mesh = s->isolines && !s->contour;
  painter.setPen(mesh ? QPen(FromColorRef(s->wireGridColor)) : QPen(Qt::NoPen));
  // A grid of fewer than two rows or columns has no cells, and the loops do nothing.
  for (int rr = 0; rr < g.rows - 1; ++rr) {
    const int r = order.rowsAscending ? rr : g.rows - 2 - rr;
    for (int cc = 0; cc < g.columns - 1; ++cc) {
      const int c = order.columnsDescending ? g.columns - 2 - cc : cc;
      QPoint p[4];
      double v[4];
      int n = 0;
      // The corners go round the cell: 0 and 1 on this row, 2 and 3 back along the next one.
      // Invalid ones are left out; three remaining corners still make a triangle, and fewer are
      // skipped.
      for (auto [dr, dc] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 0}}) {
        const std::size_t i = static_cast<std::size_t>((r + dr) * g.columns + c + dc);
        if (!g.valid[i]) continue;
        p[n] = screen[i];
        v[n] = g.values[i];
        ++n;
      }
      if (n < 3) continue;
      if (s->color != 0 && mode.paper) {
        // One colour per cell, its mean value on 120 levels.
        double mean = 0;
        for (int k = 0; k < n; ++k) mean += v[k];
        mean /= n;
        const double lo = g.colourRange[0], span = g.colourRange[1] - g.colourRange[0];
        // Rounds the mean to one of 120 evenly spaced values. From a range of 0 to 10, 3.33 is at
        // 39.6 steps, becomes step 40 and gives 3.361. A flat surface has no span to divide by and
        // keeps its mean.
        if (span > 0) mean = lo + std::round((mean - lo) / span * 119.0) / 119.0 * span;
        painter.setBrush(QBrush(FromColorRef(SurfaceColour(s->color, mean, g.colourRange, ramp))));
        painter.setPen(mesh ? QPen(FromColorRef(s->wireGridColor)) : QPen(Qt::NoPen));
        painter.drawPolygon(p, n);
        painter.setBrush(Qt::NoBrush);
        ++paint_.cells;
        continue;
      }
      if (s->color != 0) {
        QColor colour[4];
        for (int k = 0; k < n; ++k) colour[k] = FromColorRef(SurfaceColour(s->color, v[k], g.colourRange, ramp));
        // Chooses the diagonal that avoids the highest corner, so that the peak lies in one
        // triangle only. With values 5, 1, 1, 1 corner 0 is highest and the cell is split from 1
        // to 3. Among equal values the first counts.
        int highest = 0;
        for (int k = 1; k < n; ++k)
          if (v[k] > v[highest]) highest = k;
        std::vector<std::array<int, 3>> triangles;
        if (n == 3)
          triangles = {{0, 1, 2}};
        else if (highest == 0 || highest == 2)
          triangles = {{0, 1, 3}, {1, 2, 3}};
        else
          triangles = {{0, 1, 2}, {0, 2, 3}};
        // FillTriangle writes to the image's memory, so the painter is closed first. begin()
        // starts with fresh settings, which is why pen and brush are set again after the
        // triangles.
        painter.end();
        for (const auto& tri : triangles) {
          const QPoint tp[3] = {p[tri[0]], p[tri[1]], p[tri[2]]};
          const QColor tc[3] = {colour[tri[0]], colour[tri[1]], colour[tri[2]]};
          FillTriangle(image, tp, tc, area);
        }
        painter.begin(&image);
        painter.setPen(mesh ? QPen(FromColorRef(s->wireGridColor)) : QPen(Qt::NoPen));
        painter.setBrush(Qt::NoBrush);
      }
      // The mesh is drawn over the cell's own colour and before the next cell, so nearer cells
      // hide the lines behind them. In colour mode 0 this outline is all that is drawn of a cell.
      if (mesh) painter.drawPolygon(p, n);
      ++paint_.cells;
    }
  }

  // Contour mode: five iso-lines, each labelled once where it meets a
  // cell's right edge.
  if (s->contour && s->isolines) {
    painter.setPen(QPen(FromColorRef(s->wireGridColor)));
    // Set again because reopening the painter in the cell loop drops its font.
    painter.setFont(font);
    const double vlo = doc_->displayed[1][0], vhi = doc_->displayed[1][1];
    for (double level : ContourLevels(vlo, vhi)) {
      // All points of a level share this height; only X and Z change along the line.
      const double b = AxisSpace(level, axes.linear[1]);
      auto at = [&](double x, double z) { return project(AxisSpace(x, axes.linear[0]), b, AxisSpace(z, axes.linear[2])); };
      bool labelled = false;
      for (int r = 0; r + 1 < g.rows; ++r)
        for (int c = 0; c + 1 < g.columns; ++c) {
          const ContourCrossings x = CellContour(g, r, c, level);
          // With three crossings the line runs through all of them; with four the cell holds two
          // separate pieces, 0 to 1 and 2 to 3. A single crossing gives no line.
          if (x.count < 2) continue;
          QPoint p[4];
          for (int k = 0; k < x.count; ++k) p[k] = at(x.x[k], x.z[k]);
          if (x.count == 3) {
            painter.drawPolyline(p, 3);
          } else {
            painter.drawLine(p[0], p[1]);
            if (x.count == 4) painter.drawLine(p[2], p[3]);
          }
          if (!labelled && (x.onRight[0] || x.onRight[1])) {
            labelled = true;
            char text[64];
            std::snprintf(text, sizeof text, kContourLabelFormat, level);
            painter.drawText(p[0], QString::fromLatin1(text).trimmed());
          }
        }
    }
  }
  // Over the surface: the walls turned towards the viewer, then the
  // graphic objects.
  if (!s->contour) drawWalls(false);
  drawObjects();

  // Cursor mode: both cursors marked on the surface (inverting what lies
  // under them) and their table under the plot.
  if (cursorMode_ && !RunGoingOn()) {
    // White in this mode inverts the pixels beneath, so the marks show on any surface colour. The
    // mode must be set back before the table is written.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Paper and the hidden phase of a flash leave out the marks but keep the table.
    for (int k = 0; k < 2 && !cursorsHidden_ && !mode.paper; ++k) {
      // The grid may be smaller than the stored position, for instance while a fine grid turns as
      // a coarse one. The clamp applies to the drawing; the document's cursor stays unchanged.
      const int r = std::clamp(doc_->cursorRow[k], 0, g.rows - 1), c = std::clamp(doc_->cursorColumn[k], 0, g.columns - 1);
      const QPoint p = screen[static_cast<std::size_t>(r * g.columns + c)];
      // The pen width tells the cursors apart: 1 for the first and 2 for the second. Each is a
      // cross reaching to its neighbouring grid points, with the arms beyond the grid's edge left
      // out.
      painter.setPen(QPen(Qt::white, k + 1));
      for (int nr : {r - 1, r + 1})
        if (nr >= 0 && nr < g.rows) painter.drawLine(screen[static_cast<std::size_t>(nr * g.columns + c)], p);
      for (int nc : {c - 1, c + 1})
        if (nc >= 0 && nc < g.columns) painter.drawLine(screen[static_cast<std::size_t>(r * g.columns + nc)], p);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(FromColorRef(s->fontColor));
    const std::vector<std::vector<std::string>> table = doc_->CursorTable();
    const int charW = metrics.maxWidth();
    // Five columns inside a margin of two characters on each side: 640 pixels and a character
    // width of 10 give (640 - 40) / 5 = 120.
    const int columnW = (area.width() - 4 * charW) / 5;
    int y = area.bottom() - 5 * h;
    for (const std::vector<std::string>& row : table) {
      for (std::size_t k = 0; k < row.size() && k < 5; ++k) {
        QString text = QString::fromStdString(row[k]);
        const QRect cell(area.left() + 2 * charW + static_cast<int>(k) * columnW, y, columnW - 1, h);
        // A number that is too wide is replaced as a whole, because a cut one would read as a
        // different value.
        if (metrics.horizontalAdvance(text) > cell.width()) text = "#";
        painter.drawText(cell, (k == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine, text);
      }
      y += h;
    }
  }
  paint_.drawn = true;
}

bool CG3DView::PlaceCursorAt(int cursor, QPoint at) {
  // False means that nothing changed: no data, an unknown cursor, a click outside the box outline
  // or no valid point.
  if (!doc_ || !doc_->dataReady || !doc_->cursorReady || cursor < 0 || cursor > 1) return false;
  const Graph3DGrid& g = doc_->grid;
  // Differing sizes mean that the grid was rebuilt since the last paint, so the screen positions
  // do not belong to it.
  if (screen_.size() != g.values.size() || !outline_.containsPoint(at, Qt::OddEvenFill)) return false;
  long best = -1;
  int bestIndex = -1;
  for (std::size_t i = 0; i < screen_.size(); ++i) {
    if (!g.valid[i]) continue;
    const long dx = screen_[i].x() - at.x(), dy = screen_[i].y() - at.y();
    const long d = dx * dx + dy * dy;
    // Squared distances are enough to compare. At equal distance the first point in row order
    // stays.
    if (best < 0 || d < best) {
      best = d;
      bestIndex = static_cast<int>(i);
    }
  }
  if (bestIndex < 0) return false;
  // The arrow keys move the cursor placed last.
  activeCursor_ = cursor;
  // Grid points are numbered row by row: with 41 columns, index 100 is row 2, column 18.
  doc_->cursorRow[cursor] = bestIndex / g.columns;
  doc_->cursorColumn[cursor] = bestIndex % g.columns;
  // With AlignZ the other cursor follows to the same row.
  if (doc_->settings.alignZ) doc_->cursorRow[1 - cursor] = doc_->cursorRow[cursor];
  Repaint();
  return true;
}

int CG3DView::ShapeKind() const {
  // The same conditions as in UpdateCommand, plus cursor mode, in which the left button belongs to
  // the cursor.
  if (!doc_ || cursorMode_ || !doc_->dataReady || !doc_->cursorReady || RunLocksWindow()) return 0;
  return DraggedShapeOf(doc_->tool);
}

bool CG3DView::AddShape(int kind, QPoint from, QPoint to) {
  // Tested again on release, since the tool may have changed or a run may have started during the
  // drag.
  if (!doc_ || RunLocksWindow() || DraggedShapeOf(doc_->tool) != kind) return false;
  PlotGraphicObject* object = NewDrawnPlotObject(*doc_, kind, QRect(from, to).normalized(), this);
  if (!object) return false;
  // The plot has no selection of objects: the new one is drawn plainly.
  object->flags &= ~kObjSelected;
  // In plot-area units over the whole window, as its objects are drawn;
  // the corners in the order they were dragged (a line keeps its way).
  CAPDoc noCurves;
  // A temporary view over an empty plot, used for its conversion from pixels to object units with
  // the whole canvas as its page. DrawAreaObjects gets the whole window as its area too, so the
  // object appears where it was dragged.
  CAPView area(&noCurves);
  area.layoutView.page = {0, 0, canvas_->width(), canvas_->height()};
  area.DeviceToObject(-1, {from.x(), from.y()}, &object->x1, &object->y1);
  area.DeviceToObject(-1, {to.x(), to.y()}, &object->x2, &object->y2);
  doc_->NotifyChanged();
  Repaint();
  return true;
}

bool CG3DView::UpdateCommand(CmdUIState& cmd) {
  if (IsShapeTool(cmd.id) || cmd.id == kCmdText) {
    // The shapes the plot takes, while its surface is there to draw on.
    cmd.enabled =
        doc_ && doc_->dataReady && doc_->cursorReady && !RunLocksWindow() && DraggedShapeOf(cmd.id) != 0;
    // A tool for which DraggedShapeOf gives 0 is greyed here and not passed on to the base class.
    cmd.checked = doc_ && !cursorMode_ && doc_->tool == cmd.id;
    return true;
  }
  return CMDIView::UpdateCommand(cmd);
}

void CG3DView::OnProperties() {
  if (!doc_) return;
  CG3DGetSheet sheet(this, kG3DSheetProperties);
  sheet.DoModal();
}

void CG3DView::InstallCommands() {
  RegisterAnalysisWindowCommands(*this, true);
  CommandHandlers& c = Commands();
  // The handlers below use doc_ without testing it, so each is paired with an enabled test that
  // does. `shown` allows changes of the view before there are data; `data` asks for a finished
  // surface.
  const auto shown = [this] { return doc_ != nullptr; };
  const auto data = [this] { return doc_ && doc_->dataReady; };
  // The font's colour is the window's text colour.
  c.On(kCmdPlotFont, {.run =
                          [this] {
                            Graph3DSettings& s = doc_->settings;
                            // The colour is held twice. fontColor is the one that counts: it goes
                            // into the font before the dialog opens and is read back from it, cut
                            // to 24 bits, after a change.
                            s.font.colour = s.fontColor;
                            if (DialogHost().EditFont(this, &s.font)) {
                              s.fontColor = s.font.colour & 0xFFFFFF;
                              Repaint();
                            }
                          },
                      .enabled = data});
  c.On(kCmdG3DContour, {.run =
                            [this] {
                              doc_->settings.contour = !doc_->settings.contour;
                              Repaint();
                            },
                        .enabled = shown,
                        .checked = [this] { return doc_ && doc_->settings.contour; }});
  // The views along an axis and the turns by 10 degrees: repainted when a
  // whole degree of a turn or the contour changed.
  const auto turn = [this](void (*change)(Graph3DSettings&)) {
    // Wraps a change of the settings into a command handler. The angles are normalized before the
    // comparison, so a turn that comes back to the same whole degrees does not repaint.
    return [this, change] {
      Graph3DSettings& s = doc_->settings;
      const double before[3] = {std::trunc(s.xRot), std::trunc(s.yRot), std::trunc(s.zRot)};
      const int contour = s.contour;
      change(s);
      s.NormalizeAngles();
      if (std::trunc(s.xRot) != before[0] || std::trunc(s.yRot) != before[1] ||
          std::trunc(s.zRot) != before[2] || s.contour != contour)
        Repaint();
    };
  };
  // The three axis views leave contour mode and set xRot and yRot, but keep whatever zRot the user
  // had.
  c.On(kCmdG3DXView,
       {.run = turn([](Graph3DSettings& s) { s.contour = 0, s.xRot = 0, s.yRot = 90; }), .enabled = shown});
  c.On(kCmdG3DYView,
       {.run = turn([](Graph3DSettings& s) { s.contour = 0, s.xRot = 90, s.yRot = 0; }), .enabled = shown});
  c.On(kCmdG3DZView,
       {.run = turn([](Graph3DSettings& s) { s.contour = 0, s.xRot = 0, s.yRot = 0; }), .enabled = shown});
  c.On(kCmdG3DXUp, {.run = turn([](Graph3DSettings& s) { s.xRot += 10; }), .enabled = shown});
  c.On(kCmdYUp, {.run = turn([](Graph3DSettings& s) { s.yRot += 10; }), .enabled = shown});
  c.On(kCmdZUp, {.run = turn([](Graph3DSettings& s) { s.zRot += 10; }), .enabled = shown});
  c.On(kCmdG3DXDown, {.run = turn([](Graph3DSettings& s) { s.xRot -= 10; }), .enabled = shown});
  c.On(kCmdYDown, {.run = turn([](Graph3DSettings& s) { s.yRot -= 10; }), .enabled = shown});
  c.On(kCmdZDown, {.run = turn([](Graph3DSettings& s) { s.zRot -= 10; }), .enabled = shown});
  c.On(kCmdG3DResetView, {.run =
                              [this] {
                                doc_->ResetView();
                                Repaint();
                              },
                          .enabled = data});
  c.On(kCmdCursor, {.run =
                        [this] {
                          cursorMode_ = !cursorMode_;
                          // Cursor mode takes the mouse from a shape tool.
                          if (cursorMode_ && DraggedShapeOf(doc_->tool)) SetToolMode(kCmdSelect);
                          Repaint();
                        },
                    .enabled = data,
                    .checked = [this] { return cursorMode_; }});
  // The two label choices exclude each other.
  c.On(
      {kCmdG3DMinorLog, kCmdG3DLog25},
      [this](int id) {
        Graph3DSettings& s = doc_->settings;
        // A reference to the chosen flag. Switching one on clears the other; switching it off
        // leaves both off.
        std::int32_t& on = id == kCmdG3DMinorLog ? s.minorLogGrids : s.minorLog25;
        on = !on;
        if (on) (id == kCmdG3DMinorLog ? s.minorLog25 : s.minorLogGrids) = 0;
        Repaint();
      },
      [data](int) { return data(); },
      [this](int id) {
        return doc_ &&
               (id == kCmdG3DMinorLog ? doc_->settings.minorLogGrids : doc_->settings.minorLog25) != 0;
      });
  c.On(kCmdG3DCursorToClipboard, {.run =
                                      [this] {
                                        const std::string text = doc_->CursorTableText();
                                        CopyTextToClipboard(text.c_str(), text.size());
                                      },
                                  .enabled = data});
}

bool CG3DView::OnCommand(int id) {
  if (!doc_) return CMDIView::OnCommand(id);
  if (DraggedShapeOf(id)) {
    // A shape tool ends cursor mode.
    if (cursorMode_) {
      // Done before the tool is set, because ShapeKind gives 0 for as long as cursor mode lasts.
      cursorMode_ = false;
      Repaint();
    }
    return CMDIView::OnCommand(id);
  }
  // The cursor keys move the active cursor one grid step along X (left,
  // right) or Z (up, down) in cursor mode.
  const int step = static_cast<int>(std::ranges::find(kCursorKeys, id) - std::begin(kCursorKeys));
  if (step == static_cast<int>(std::size(kCursorKeys))) return CMDIView::OnCommand(id);
  // Outside cursor mode the key is used up without effect.
  if (!cursorMode_ || !doc_->dataReady) return true;
  const Graph3DGrid& g = doc_->grid;
  int& column = doc_->cursorColumn[activeCursor_];
  int& row = doc_->cursorRow[activeCursor_];
  // The cursor stops at the edge of the grid and does not wrap. Up goes to the next higher row.
  if (step == 0) column = std::max(0, column - 1);
  if (step == 1) column = std::min(g.columns - 1, column + 1);
  if (step == 2) row = std::min(g.rows - 1, row + 1);
  if (step == 3) row = std::max(0, row - 1);
  if (doc_->settings.alignZ) doc_->cursorRow[1 - activeCursor_] = row;
  Repaint();
  return true;
}

void CG3DView::BeginTurn(QPoint at) {
  if (!doc_ || turning_ == 1) return;
  const int w = std::max(1, canvas_->width()), h = std::max(1, canvas_->height());
  // Mouse positions are scaled so that the canvas's full width or height means 360 degrees: on a
  // canvas 720 wide, x = 100 becomes 50.
  turnAt_ = QPoint(at.x() * 360 / w, at.y() * 360 / h);
  turning_ = 1;
  reduced_ = false;
  Graph3DSettings& s = doc_->settings;
  // Saved before the reduction below and read by EndTurn. The coarse values sit in the document's
  // own settings during the drag, so each turn begun has to be ended.
  savedPatches_[0] = s.patchesX;
  savedPatches_[1] = s.patchesZ;
  // A fine grid turns as a coarse one; the fine one comes back on release.
  if (s.patchesX > kGraph3DReducedPatches || s.patchesZ > kGraph3DReducedPatches) {
    reduced_ = true;
    // Each direction is limited on its own; one that is already coarser keeps its count. The new
    // grid shows with the first move, as nothing is repainted here.
    s.patchesX = std::min(s.patchesX, kGraph3DReducedPatches);
    s.patchesZ = std::min(s.patchesZ, kGraph3DReducedPatches);
    doc_->UpdateResults();
  }
}

void CG3DView::Turn(QPoint at) {
  if (!doc_ || turning_ != 1 || doc_->settings.contour) return;
  const int w = std::max(1, canvas_->width()), h = std::max(1, canvas_->height());
  const QPoint now(at.x() * 360 / w, at.y() * 360 / h);
  Graph3DSettings& s = doc_->settings;
  // Dragging down raises xRot and dragging right lowers yRot: 20 pixels to the right on a canvas
  // 720 wide take 10 degrees off. Whole positions are subtracted, not rounded steps, so the
  // fractions of a slow drag are not lost.
  s.xRot += now.y() - turnAt_.y();
  s.yRot += turnAt_.x() - now.x();
  turnAt_ = now;
  s.NormalizeAngles();
  Repaint();
}

void CG3DView::EndTurn() {
  // Only a turn under way (1) is ended; -1 marks a finished one. If the grid was not reduced, the
  // last move already painted the final picture.
  if (turning_ != 1) return;
  turning_ = -1;
  if (doc_ && reduced_) {
    doc_->settings.patchesX = savedPatches_[0];
    doc_->settings.patchesZ = savedPatches_[1];
    reduced_ = false;
    doc_->UpdateResults();
    Repaint();
  }
}

// ---------------------------------------------------------------- frame

CG3DFrame::CG3DFrame() {
  kind = kKindPlot3D;
  // Closing the frame deletes it, so no pointer to it may be used after close().
  setAttribute(Qt::WA_DeleteOnClose, true);
}

// ---------------------------------------------------------------- commands

bool NewGraph3DPlotEnabled(CG2DDoc* analysis) {
  // Needs at least one curve, and two runs or more, since the runs form the surface's second
  // direction.
  return analysis && !RunGoingOn() && analysis->recordCount > 0 && analysis->branches.size() >= 2;
}

CG3DDoc* NewGraph3DPlot(CG2DDoc& analysis) {
  if (!NewGraph3DPlotEnabled(&analysis)) return nullptr;
  auto* doc = dynamic_cast<CG3DDoc*>(CreateAnalysisChildDocument(&analysis, kKindPlot3D, nullptr));
  CG3DView* view = ViewOf(doc);
  if (!doc || !view) return nullptr;
  CountCommandUse(kCmdAddGraph3D);
  // Saved plots of the analysis first, so a save keeps them beside the new one.
  OpenSavedGraph3DWindows(analysis);
  // The plot's selected curve (else its first) is the surface.
  int curve = analysis.selectedCurve;
  // The enabled test above has made sure of at least one record, so index 0 exists.
  if (curve < 0 || curve >= analysis.recordCount) curve = 0;
  const PlotWaveform& c = analysis.plotRecords[curve];
  // Comes before the plot's own settings below, so that the defaults do not overwrite them.
  ApplyGraph3DDefaults(*doc);
  // A distortion run's surface starts from the quantities of a new
  // distortion plot.
  if (analysis.analysisKind == kAnalysisHmDistortion || analysis.analysisKind == kAnalysisImDistortion) {
    doc->selection.documentKind = kKindPlot3D;
    InitSelection(&analysis, doc->selection, analysis.analysisKind);
  }
  // The second text is the curve's Y expression and the first its X. An empty Y is given as "?".
  doc->settings.expression = c.expressionText[1].empty() ? "?" : c.expressionText[1];
  doc->settings.expressionX = c.expressionText[0];
  doc->settings.xRot = doc->settings.yRot = 30;
  doc->settings.zRot = 0;
  doc->settings.minorLogGrids = analysis.displayOptions.minorLog;
  doc->settings.minorLog25 = analysis.displayOptions.log25;
  // The window is shown and filled before the sheet opens, so the user sees the plot while
  // choosing.
  view->ShowAndLayoutFrame(1, 0);
  view->Refresh();
  // The new plot's sheet: anything but OK takes the plot away again.
  CG3DGetSheet sheet(view, kG3DSheetCreation);
  if (sheet.DoModal() != 1) {
    // Closing the frame takes the document too, so `doc` must not be returned after this.
    view->frame->close();
    return nullptr;
  }
  return doc;
}

std::vector<CG3DDoc*> Graph3DWindowsOf(CCTDoc* circuit, int analysisType) {
  std::vector<CG3DDoc*> out;
  // A missing circuit or a type outside 0 to 5 gives an empty list, so callers can loop over the
  // result without a test.
  if (!circuit || analysisType < 0 || analysisType >= 6) return out;
  for (CANDoc* d : circuit->resultDocs[analysisType][kResults3D])
    if (auto* g = dynamic_cast<CG3DDoc*>(d)) out.push_back(g);
  return out;
}

void ShowGraph3DWindow(CCTDoc* circuit, int analysisType, int n) {
  const std::vector<CG3DDoc*> list = Graph3DWindowsOf(circuit, analysisType);
  // n counts in the order of Graph3DWindowsOf. The window may have closed since the number was
  // handed out, so a number past the end does nothing.
  if (n < 0 || static_cast<std::size_t>(n) >= list.size()) return;
  if (CG3DView* view = ViewOf(list[static_cast<std::size_t>(n)])) view->ShowAndLayoutFrame(1, 0);
}

namespace {

// Close and Delete both take a 3D plot away with its window; Show brings
// its window up.
class Graph3DListSource : public IWindowListSource {
 public:
  // Keeps the circuit and the type but no list of plots; every call asks the circuit again, so
  // closing a window needs no update here.
  Graph3DListSource(CCTDoc* circuit, int analysisType) : circuit_(circuit), type_(analysisType) {}
  std::vector<WindowRow> Rows() override {
    std::vector<WindowRow> rows;
    for (CG3DDoc* doc : Graph3DWindowsOf(circuit_, type_))
      rows.push_back(DocumentWindowRow(doc, doc->WindowTitle(), false, "", false));
    return rows;
  }
  void Activate(const WindowRow& row) override { Show(row); }
  void Save(WindowRow&) override {}
  void Close(const WindowRow& row) override {
    if (CG3DView* view = ViewOf(Graph(row)); view && view->frame) view->frame->close();
  }
  void Delete(const WindowRow& row) override { Close(row); }
  void Show(const WindowRow& row) override {
    if (CG3DView* view = ViewOf(Graph(row))) view->ShowAndLayoutFrame(1, 0);
  }

 private:
  // Only a document still listed: a row may outlive its document.
  CG3DDoc* Graph(const WindowRow& row) const {
    // The row's pointer is compared and not followed, as it may point to a deleted document. A
    // null result passes through ViewOf, so Close and Show then do nothing.
    for (CG3DDoc* doc : Graph3DWindowsOf(circuit_, type_))
      if (doc == row.document) return doc;
    return nullptr;
  }
  CCTDoc* circuit_;
  int type_;
};

}  // namespace

void OpenGraph3DWindowList(CCTDoc* circuit, int analysisType, QWidget* owner) {
  // The dialog works on this source, so the source is declared first and outlives it.
  Graph3DListSource source(circuit, analysisType);
  CWindowsDlg dialog(WindowListMode::kAnalysisWindows, source, owner);
  dialog.DoModal();
}

void CloseGraph3DWindowWithAnalysis(CG3DDoc& doc) {
  CG3DView* view = ViewOf(&doc);
  if (!view) return;
  // Marks the document as living on without a window; ReopenGraph3DWindow accepts only documents
  // with this mark. After the frame is gone the view lets go of the document.
  doc.keptByCircuit = true;
  // The frame's own close would take the document with it.
  Services::Windows().CloseFrameKeepDocument(view);
  view->ReleaseDocument();
}

void ReopenGraph3DWindow(CG3DDoc& doc) {
  if (doc.view || !doc.keptByCircuit) return;
  auto* view = dynamic_cast<CG3DView*>(CreateFrameAndView(&doc, nullptr));
  if (!view) return;
  // Cleared only once the new window exists, so after a failure the document can still be reopened
  // later.
  doc.keptByCircuit = false;
  view->ShowAndLayoutFrame(0, 0);
  view->Refresh();
  Services::Windows().RefreshDocumentTabs(0);
}

void RefreshGraph3DWindows(CG2DDoc& analysis) {
  // Plots kept without a window have no view and are passed over; ReopenGraph3DWindow refreshes
  // them when they return.
  for (CG3DDoc* doc : Graph3DWindowsOf(analysis.ownerDoc, analysis.analysisKind))
    if (CG3DView* view = ViewOf(doc)) view->Refresh();
}

namespace {

void StoreSettings(const CG3DDoc& doc, Graph3DWindow& w) {
  // The counterpart of LoadSettings: a setting added here must be read there as well, or it is
  // lost when the file is opened again.
  const Graph3DSettings& s = doc.settings;
  GivePrintLayout(doc, w.window.printPreview);
  w.wireGridColor = s.wireGridColor;
  w.gridColor = s.gridColor;
  for (int i = 0; i < 3; ++i) {
    w.background[i] = s.backGround[i];
    w.valueFormat[i] = s.valueFormat[i];
    w.scaleFormat[i] = s.scaleFormat[i];
  }
  w.schemeColor[0] = s.color1;
  w.schemeColor[1] = s.color2;
  w.colorScheme = s.color;
  // The order of these seven is the order of the record's display array and must match the list in
  // LoadSettings.
  const std::int32_t display[7] = {s.isolines, s.axisBackground, s.grid, s.axes, s.scales, s.contour, s.flashCursor};
  std::copy(std::begin(display), std::end(display), w.display);
  w.patchesX = s.patchesX;
  w.patchesZ = s.patchesZ;
  w.rotation[0] = s.xRot;
  w.rotation[1] = s.yRot;
  w.rotation[2] = s.zRot;
  w.performance = s.performance;
  // The run-case choices, the X and Z variables and the performance
  // expression.
  const PerformanceSelection& sel = doc.selection;
  w.expression.pmExpression = sel.expression;
  w.expression.xData = sel.xVariable;
  w.expression.zData = sel.secondVariable;
  w.expression.cases.tempCase = sel.temperature;
  w.expression.cases.mcCase = sel.monteCarlo;
  w.expression.cases.dcVar2Case = sel.secondSweep;
  w.expression.cases.run = sel.run;
  // Two limits, because the selection's array and the record's array each have a size of their
  // own.
  for (int k = 0; k < kMaxSteppingCases && k < PlotRowExtra::kStepRows; ++k)
    w.expression.cases.stepping[k] = sel.steps[k];
  // A distortion surface's two quantities, its harmonic and its naming.
  if (sel.distortionPlot) {
    // For other plots these four fields keep what ResetPlotExpression gave them.
    w.expression.quantity = static_cast<std::uint32_t>(sel.distortionXFlags);
    w.expression.quantityY = static_cast<std::uint32_t>(sel.distortionYFlags);
    w.expression.harmonic = sel.harmonic;
    w.expression.designator = sel.namedQuantity;
  }
  w.slopeCalculation = s.slopeCalculation;
  w.expressionText = s.expression;
  w.expressionX = s.expressionX;
  w.minorLog25 = s.minorLog25;
  w.minorLogGrids = s.minorLogGrids;
  w.flipZ = s.flipZ;
  w.alignZ = s.alignZ;
  w.formulaFormat = s.formulaFormat;
  w.window.font = s.font;
  // Follows the copy of the font, whose own colour may lag behind fontColor.
  w.window.font.colour = s.fontColor;
  w.window.background = s.windowBackground;
  w.window.selectColor = s.selectColor;
  w.window.anchorColor = s.anchorColor;
  w.window.selectBoxColor = s.selectBoxColor;
  // The plot's graphic objects follow its section in the file.
  GiveGraphicObjectsToFile(doc, w.objects);
}

// A record's settings over the defaults; colours the file did not give
// and patch counts outside their bounds keep the defaults.
void LoadSettings(const Graph3DWindow& w, CG3DDoc& doc) {
  // Writes over a document that already has its defaults: what the record leaves open keeps the
  // value found here.
  Graph3DSettings& s = doc.settings;
  TakePrintLayout(w.window.printPreview, doc);
  auto colour = [](std::uint32_t from, std::uint32_t& to) {
    if (from != kNoColor) to = from;
  };
  colour(w.wireGridColor, s.wireGridColor);
  colour(w.gridColor, s.gridColor);
  for (int i = 0; i < 3; ++i) {
    colour(w.background[i], s.backGround[i]);
    // An empty format text means that none was given.
    if (w.valueFormat[i].text[0]) s.valueFormat[i] = w.valueFormat[i];
    if (w.scaleFormat[i].text[0]) s.scaleFormat[i] = w.scaleFormat[i];
  }
  colour(w.schemeColor[0], s.color1);
  colour(w.schemeColor[1], s.color2);
  if (w.colorScheme >= 0 && w.colorScheme <= 6) s.color = w.colorScheme;
  std::int32_t* display[7] = {&s.isolines, &s.axisBackground, &s.grid, &s.axes, &s.scales, &s.contour, &s.flashCursor};
  // Same order as in StoreSettings. Any nonzero number becomes 1.
  for (int i = 0; i < 7; ++i) *display[i] = w.display[i] != 0;
  if (w.patchesX >= 1 && w.patchesX <= kGraph3DMaxPatches) s.patchesX = w.patchesX;
  if (w.patchesZ >= 1 && w.patchesZ <= kGraph3DMaxPatches) s.patchesZ = w.patchesZ;
  s.xRot = w.rotation[0];
  s.yRot = w.rotation[1];
  s.zRot = w.rotation[2];
  // The file may hold any angle, so it is normalized before the view uses it.
  s.NormalizeAngles();
  s.performance = w.performance;
  PerformanceSelection& sel = doc.selection;
  sel.expression = w.expression.pmExpression;
  sel.xVariable = w.expression.xData;
  sel.secondVariable = w.expression.zData;
  sel.temperature = w.expression.cases.tempCase;
  sel.monteCarlo = w.expression.cases.mcCase;
  sel.secondSweep = w.expression.cases.dcVar2Case;
  sel.run = w.expression.cases.run;
  for (int k = 0; k < kMaxSteppingCases && k < PlotRowExtra::kStepRows; ++k)
    sel.steps[k] = w.expression.cases.stepping[k];
  if (w.analysisKind == kAnalysisHmDistortion || w.analysisKind == kAnalysisImDistortion) {
    // The record's analysis kind decides, not the quantities. Quantities of 0 keep the present
    // ones, and a harmonic below 1 becomes 1.
    sel.distortionPlot = 1;
    sel.analysis = w.analysisKind;
    if (w.expression.quantity) sel.distortionXFlags = static_cast<std::int32_t>(w.expression.quantity);
    if (w.expression.quantityY) sel.distortionYFlags = static_cast<std::int32_t>(w.expression.quantityY);
    sel.harmonic = std::max(1, w.expression.harmonic);
    sel.namedQuantity = w.expression.designator;
  }
  s.slopeCalculation = w.slopeCalculation;
  // An empty curve expression keeps the present one, as a surface needs a curve; an empty X
  // expression is taken over.
  if (!w.expressionText.empty()) s.expression = w.expressionText;
  s.expressionX = w.expressionX;
  s.minorLog25 = w.minorLog25;
  s.minorLogGrids = w.minorLogGrids;
  s.flipZ = w.flipZ;
  s.alignZ = w.alignZ;
  if (w.formulaFormat.text[0]) s.formulaFormat = w.formulaFormat;
  // A record written without a font has an all-zero one.
  const FontDesc& f = w.window.font;
  if (!f.IsUnset() && (f.colour || f.height || f.face || f.style)) {
    // The copy may bring in a colour that was not given. fontColor takes the colour only if it
    // was, and is then written back, so both places agree.
    s.font.Copy(w.window.font);
    colour(w.window.font.colour, s.fontColor);
    s.font.colour = s.fontColor;
  }
  colour(w.window.background, s.windowBackground);
  colour(w.window.selectColor, s.selectColor);
  colour(w.window.anchorColor, s.anchorColor);
  colour(w.window.selectBoxColor, s.selectBoxColor);
  TakeGraphicObjectsFromFile(w.objects, doc);
}

}  // namespace

void StoreGraph3DWindows(CCirDoc& schematic) {
  ResultWindows& saved = ResultWindowsOf(schematic);
  CSchematicRunDoc* run = SchematicRunDocumentOf(schematic);
  for (int kind = 0; kind < kResultAnalysisKinds; ++kind) {
    // Records never made windows stay as the file gave them.
    if (!saved.graph3DOpened[kind]) continue;
    // The records of an opened kind are rebuilt from the plots that exist now, so a plot the user
    // closed disappears from the file.
    saved.graph3D[kind].clear();
    for (CG3DDoc* doc : Graph3DWindowsOf(run, kind)) {
      auto w = std::make_unique<Graph3DWindow>();
      w->analysisKind = kind;
      w->expression.windowKind = kDocKindGraph3D;
      // Sets the starting values for this analysis kind first; StoreSettings then overwrites the
      // ones the plot has its own values for.
      ResetPlotExpression(w->expression, kind);
      StoreSettings(*doc, *w);
      saved.graph3D[kind].push_back(std::move(w));
    }
  }
}

void Graph3DDocumentFromRecord(CG3DDoc& doc, const Graph3DWindow& record) { LoadSettings(record, doc); }

void OpenSavedGraph3DWindows(CG2DDoc& plot) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(plot.ownerDoc);
  if (!run || plot.analysisKind < 0 || plot.analysisKind >= kResultAnalysisKinds) return;
  ResultWindows& saved = ResultWindowsOf(run->Schematic());
  // The saved plots of an analysis kind are opened once; later calls for the same kind return
  // here.
  if (saved.graph3DOpened[plot.analysisKind]) return;
  // Raised before the first window is made, so a call that arrives meanwhile does not open them
  // twice. From now on StoreGraph3DWindows writes the windows instead of the records read from the
  // file.
  saved.graph3DOpened[plot.analysisKind] = true;
  for (const std::unique_ptr<Graph3DWindow>& w : saved.graph3D[plot.analysisKind]) {
    auto* doc = dynamic_cast<CG3DDoc*>(CreateAnalysisChildDocument(&plot, kKindPlot3D, nullptr));
    CG3DView* view = ViewOf(doc);
    if (!doc || !view) continue;
    // The settings go in before the window is shown, so it does not appear with the defaults
    // first.
    LoadSettings(*w, *doc);
    view->ShowAndLayoutFrame(0, 0);
  }
}

void InstallGraph3DWindows() {
  // With nothrow, a lack of memory gives a null document instead of an exception.
  SetDocumentTemplate(kKindPlot3D, []() -> CDoc* { return new (std::nothrow) CG3DDoc(); });
}

}  // namespace orvx
