/*
 * Shows the curves of one part's characteristic in a modeless window and edits the limits of the
 * analysis behind them. ShowPlot stores the curves, row and title in the dialog and requests a
 * repaint, and the view reads them from its owner. Painting also leaves the screen paths that
 * CurveAt and PointOnCurve search, so hit tests answer for what was last painted. Commands,
 * closing and cancelling go through callbacks, which may be empty. The limits dialog edits strings
 * it does not own: Apply stores the fields, runs its callback, then reloads the fields from the
 * same strings.
 */
#include "schematic/render/device_plot_dlg.h"

#include <QAction>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPathStroker>
#include <QPushButton>
#include <QToolBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "platform/gui/color_grid.h"
#include "platform/gui/painter_dc.h"

namespace orvx {

// The view of the plot: a frame, the curves scaled to the extents of their
// points, the extents' values at the corners and the row's expressions.
class DevicePlotArea : public QWidget {
 public:
  explicit DevicePlotArea(CDevicePlotDlg* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QString::number(kDevicePlotView));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const DevicePlotRowSpec& row = owner_->row_;
    // The extents start inverted, so without points lo stays above hi and the test after the
    // titles ends the drawing.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    const bool linear[2] = {row.linearX, row.linearY};
    // A logarithmic axis works in decades of the absolute value: 1000 and -1000 both become 3.
    // Zero is raised to 1e-300 first, which keeps log10 finite at -300.
    auto axis = [&linear](int a, double v) { return linear[a] ? v : std::log10(std::max(std::abs(v), 1e-300)); };
    for (const DevicePlotCurve& c : owner_->curves_)
      for (const auto& branch : c.branches)
        for (const auto& [x, y] : branch) {
          const double p[2] = {axis(0, x), axis(1, y)};
          for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
          }
        }
    // Room left of the frame for a value such as "-1.721e-05".
    const QRect frame = rect().adjusted(76, 20, -20, -40);
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    painter.drawText(QRect(frame.left(), frame.bottom() + 18, frame.width(), 18), Qt::AlignHCenter,
                     QString::fromStdString(row.xExp));
    painter.drawText(QRect(0, 2, width(), 16), Qt::AlignHCenter,
                     QString::fromStdString(row.yExp + "   " + owner_->plotTitle_));
    // The x extent becomes a divisor, so a single point or a vertical line ends here with the
    // frame and its texts alone. A flat curve goes on, because the next line opens its y extent: 5
    // to 5 becomes 5 to 6.
    if (!(lo[0] < hi[0]) || !(lo[1] <= hi[1])) return;
    if (lo[1] == hi[1]) hi[1] = lo[1] + 1;
    // Turns an axis value back into the quantity itself, so a logarithmic corner at 3 reads 1000.
    auto label = [&linear](int a, double v) {
      char text[32];
      std::snprintf(text, sizeof text, "%.4g", linear[a] ? v : std::pow(10.0, v));
      return QString(text);
    };
    painter.drawText(frame.left() - 74, frame.bottom() - 6, 72, 14, Qt::AlignRight, label(1, lo[1]));
    painter.drawText(frame.left() - 74, frame.top(), 72, 14, Qt::AlignRight, label(1, hi[1]));
    painter.drawText(frame.left(), frame.bottom() + 2, 80, 14, Qt::AlignLeft, label(0, lo[0]));
    painter.drawText(frame.right() - 80, frame.bottom() + 2, 80, 14, Qt::AlignRight, label(0, hi[0]));
    painter.setRenderHint(QPainter::Antialiasing);
    int colour = 0;
    // Paths are numbered by branch across all curves, not by entry of curves_: if the first curve
    // has two branches, the second curve starts at index 2.
    paths_.clear();
    for (const DevicePlotCurve& c : owner_->curves_)
      for (const auto& branch : c.branches) {
        QPainterPath path;
        for (std::size_t i = 0; i < branch.size(); ++i) {
          // A point a quarter of the way from lo to hi lands a quarter of the frame's width from
          // its left edge. The y value is measured up from the bottom, since widget rows grow
          // downwards.
          const double px = frame.left() + (axis(0, branch[i].first) - lo[0]) / (hi[0] - lo[0]) * frame.width();
          const double py =
              frame.bottom() - (axis(1, branch[i].second) - lo[1]) / (hi[1] - lo[1]) * frame.height();
          if (i == 0)
            path.moveTo(px, py);
          else
            path.lineTo(px, py);
        }
        // The shared curve styles colour the first curves drawn.
        const CurveStyle& style = DevicePlotCurveStyles()[static_cast<std::size_t>(colour++ % kDevicePlotStyles)];
        painter.setPen(QPen(ToQColor(style.lineColor), 2));
        painter.drawPath(path);
        paths_.push_back(path);
      }
  }

  // A double click on a curve chooses its colour; the choice is the
  // shared style's, so the next refresh keeps it.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    const int hit = CurveAt(event->position());
    // Branches past the number of styles reuse the style of an earlier one, so only the first of
    // them can be recoloured; other clicks go on to the base class.
    if (hit < 0 || hit >= kDevicePlotStyles) return QWidget::mouseDoubleClickEvent(event);
    CurveStyle& style = DevicePlotCurveStyles()[static_cast<std::size_t>(hit)];
    // The dialog edits a copy, and the shared style changes only when it returns true.
    ColorValue colour = style.lineColor;
    if (ShowColorDialog(this, &colour, false, false)) {
      style.lineColor = colour;
      update();
    }
  }

 public:
  // The curve drawn within a few pixels of the point, -1 none.
  int CurveAt(QPointF at) const {
    // A stroke 8 wide accepts points up to about 4 pixels from the line. Where curves cross, the
    // one drawn first wins.
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      QPainterPathStroker stroker;
      stroker.setWidth(8);
      if (stroker.createStroke(paths_[i]).contains(at)) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<QPainterPath> paths_;

 private:
  CDevicePlotDlg* owner_;
};

namespace {
// The curve colours a new plot frame starts from (0x00BBGGRR).
void ResetPlotColours() {
  static const ColorValue kColours[] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x004080, 0x808000, 0x008080, 0x000000};
  CurveStyle styles[kDevicePlotStyles];
  for (int i = 0; i < kDevicePlotStyles; ++i) {
    styles[i].lineColor = kColours[i];
    styles[i].lineWidth = 2;
  }
  ResetDevicePlotCurveStyles(styles, kDevicePlotStyles);
}
}  // namespace

// The cast gives the null a type, which selects the base constructor taking a rectangle pointer.
CDevicePlotDlg::CDevicePlotDlg(QWidget* parent) : CDialog2(static_cast<RectI*>(nullptr)) {
  setParent(parent, Qt::Dialog);
  setModal(false);
  // An accepted close destroys the dialog, so a pointer to it must not be used afterwards; a close
  // that closeEvent ignores leaves it alive.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  QAction* limits = bar->addAction("Limits");
  limits->setToolTip("Opens the analysis limits (F9)");
  connect(limits, &QAction::triggered, this, [this] { OnCommand(kCmdDevicePlotLimits); });
  if (QWidget* button = bar->widgetForAction(limits)) button->setObjectName(QString::number(kCmdDevicePlotLimits));
  layout->addWidget(bar);
  // The styles are shared, so creating a plot also drops colours chosen in an earlier one.
  // ShowPlot does not reset them.
  ResetPlotColours();
  area_ = new DevicePlotArea(this);
  area_->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(area_, 1);
}

// Takes the middle of the painted path, rounds it to whole pixels and has CurveAt confirm it. The
// result is therefore false, with *at already written, when an earlier curve covers that point.
bool CDevicePlotDlg::PointOnCurve(int curve, QPoint* at) const {
  const auto* area = static_cast<const DevicePlotArea*>(area_);
  if (curve < 0 || static_cast<std::size_t>(curve) >= area->paths_.size()) return false;
  const QPainterPath& path = area->paths_[static_cast<std::size_t>(curve)];
  const QPointF point = path.pointAtPercent(0.5);
  *at = point.toPoint();
  return area->CurveAt(*at) == curve;
}

bool CDevicePlotDlg::OnCommand(int id) {
  if (id == kCmdDevicePlotLimits) {
    if (openLimits) openLimits();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// Asking stopsOnly may itself stop the run. On true the event is ignored, which also keeps
// delete-on-close from acting; OnCancel asks the same question for the other way out.
void CDevicePlotDlg::closeEvent(QCloseEvent* event) {
  if (stopsOnly && stopsOnly()) {
    event->ignore();
    return;
  }
  CDialog2::closeEvent(event);
}

void CDevicePlotDlg::OnCancel() {
  if (stopsOnly && stopsOnly()) return;
  CDialog2::OnCancel();
}

void CDevicePlotDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
    OnCommand(kCmdDevicePlotLimits);
    return;
  }
  CDialog2::keyPressEvent(event);
}

void CDevicePlotDlg::ShowPlot(int analysisKind, const std::string& plotTitle, const DevicePlotRowSpec& row,
                              std::vector<DevicePlotCurve> curves) {
  static const char* kKinds[] = {"Transient", "AC", "DC"};
  // A kind outside the three names leaves the word empty instead of indexing past the table.
  setWindowTitle(QString::asprintf("Plot:%s Analysis",
                                   analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisDC ? kKinds[analysisKind] : ""));
  plotTitle_ = plotTitle;
  row_ = row;
  curves_ = std::move(curves);
  // This only queues a repaint, so PointOnCurve still answers for the previous curves until the
  // view has painted.
  area_->update();
}

void CDevicePlotDlg::PlaceBesideParent() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  const QRect p = parent->frameGeometry();
  QScreen* screen = parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect w = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
  // QRect's right and bottom are the last pixel inside, while these rectangles take the edge after
  // it: left 0 and width 100 give right() 99, and 100 is passed.
  const PixelRect placed = PlacePlotDialog({p.left(), p.top(), p.right() + 1, p.bottom() + 1},
                                           {w.left(), w.top(), w.right() + 1, w.bottom() + 1}, nullptr);
  // The placed rectangle is the window's, frame included.
  const int frameW = frameGeometry().width() - geometry().width();
  const int frameH = frameGeometry().height() - geometry().height();
  move(placed.left, placed.top);
  // resize sets the size without the frame although move places the frame, so the frame's share is
  // taken off, down to one pixel at least.
  resize(std::max(1, placed.Width() - frameW), std::max(1, placed.Height() - frameH));
}

bool CDevicePlotDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  PlaceBesideParent();
  return false;
}

// The limit strings are not copied, so the array must outlive the dialog.
CAttLimitsDlg::CAttLimitsDlg(int analysisKind, std::string* limitStrings, QWidget* parent)
    : CDialog2(DevicePlotLimitsTemplate(analysisKind), parent), kind_(analysisKind), strings_(limitStrings) {}

void CAttLimitsDlg::UpdateLimitsDialog(bool enable) {
  if (QWidget* apply = GetDlgItem(kLimitsApply)) apply->setEnabled(enable);
  for (int edit = 0; edit < 2; ++edit)
    if (QWidget* w = GetDlgItem(kLimitsFirstEdit + edit)) w->setEnabled(!lockRanges);
  update();
}

void CAttLimitsDlg::FillFields() {
  for (int edit = 0; edit < 4; ++edit) {
    auto* field = Item<QLineEdit>(kLimitsFirstEdit + edit);
    // A negative index means that this analysis kind has no limit for the edit, which is then left
    // alone.
    const int index = DevicePlotLimitIndex(kind_, kLimitsFirstEdit + edit);
    if (field && index >= 0) field->setText(QString::fromLatin1(strings_[index].c_str()));
  }
}

void CAttLimitsDlg::ReadLimitEdits() {
  for (int edit = 0; edit < 4; ++edit) {
    auto* field = Item<QLineEdit>(kLimitsFirstEdit + edit);
    const int index = DevicePlotLimitIndex(kind_, kLimitsFirstEdit + edit);
    // A character outside Latin-1 is not preserved here.
    if (field && index >= 0) strings_[index] = field->text().toLatin1().toStdString();
  }
}

bool CAttLimitsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // Without a running callback the plot counts as idle and Apply is enabled.
  UpdateLimitsDialog(!(running && running()));
  FillFields();
  return true;
}

bool CAttLimitsDlg::OnCommand(int id) {
  if (id == kLimitsApply) {
    // The strings must hold the edits before the callback runs, and the fields are filled again
    // because it may have changed them.
    ReadLimitEdits();
    if (apply) apply();
    FillFields();
    return true;
  }
  if (id == kLimitsDefaults) {
    if (defaults) defaults();
    // The edits were not read here, so whatever was typed is replaced by the strings.
    FillFields();
    return true;
  }
  return CDialog2::OnCommand(id);
}

}  // namespace orvx
