/*
 * Shows a model program document in a window of graph panes and entry fields, and connects it to
 * the fitting engine. An edit changes the current part or graph and marks the document, then
 * LayoutControls gives the engine its pane rectangles, ShowPart fills the fields, and paintEvent
 * has the engine evaluate before it draws. The engine answers through one shared run host, which
 * acts on the window in g_acting, so work that may call back is done under an ActingScope. The
 * engine's runLock and busy_ hold off edits meanwhile. The functions at the end open or create a
 * document with its window.
 */
#include "desktop/windows/tools/mdl_view.h"

#include "desktop/windows/tools/mdl_view_parts.h"
#include "core/errors/result_codes.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include <cstdio>
#include <map>
#include <new>
#include "catalog/model_types.h"
#include "circuit/edit_cursors.h"
#include "core/commands/command_table.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/path_groups.h"
#include "core/lists/doc_list.h"
#include "core/math/guarded_math.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/did_you_know.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/virtual_keys.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_operations.h"
#include "tools/model/mdl_run_host.h"
#include "shell/documents/document_factory.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/tools/mdl_dialogs.h"
#include "desktop/windows/tools/mdl_engine.h"
#include "desktop/windows/tools/mdl_limits_dlg.h"
#include "desktop/windows/tools/mdl_part_files_command.h"
#include "desktop/windows/tools/mdl_prop_sheet.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/tools/optimize_options_dlg.h"

namespace orvx {

using namespace mdl_view_parts;

namespace mdl_view_parts {

// A failed read and an empty text both count as no text.
bool ClipboardHasText() {
  std::string text;
  return ClipboardText().ReadText(&text) && !text.empty();
}

// The end is cut first, so a string of blanks is already empty when the front is scanned. The cast
// matters because std::isspace is undefined for negative char values.
std::string Trim(std::string s) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// Columns 0, 1 and 2 are x, y and z. A point past pointCount or past the column's own vector gives
// an empty text, so callers may ask for rows below the data.
std::string CellText(const CMDLDoc& doc, const MdlPart& part, const MdlGraph& graph, int column, int point) {
  if (point < 0 || point >= graph.pointCount) return {};
  const std::vector<double>& values = column == 0 ? graph.x : column == 1 ? graph.y : graph.z;
  if (point >= static_cast<int>(values.size())) return {};
  (void)doc;
  char text[64];
  // The stored number is multiplied by the axis sign: with a sign of -1, a stored 0.7 appears as
  // -0.7. The z column uses the x axis sign. %g keeps six significant digits, so the cell shows a
  // rounded value.
  std::snprintf(text, sizeof text, "%g",
                values[static_cast<std::size_t>(point)] * AxisSign(part, graph, column == 1 ? 1 : 0));
  CompactExponentText(text);
  return text;
}

// Setting equal text again would still move the cursor, drop the selection and clear the undo
// history, which would disturb a user typing in the field.
void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
  const QString q = QString::fromStdString(text);
  if (edit->text() != q) edit->setText(q);
}
void SetTextIfChanged(QLabel* label, const std::string& text) {
  const QString q = QString::fromStdString(text);
  if (label->text() != q) label->setText(q);
}

}  // namespace mdl_view_parts

namespace {

constexpr unsigned kMdlNumberFlags = 0x812;

// Null when no window is acting. The host's window methods then do nothing.
CMDLView* ActingView() { return g_acting; }

// The desktop's answers to the fitting engine: the window's titles, cells,
// fields and panes, the status bar and the error window.
class DesktopMdlRunHost : public MdlRunHost {
 public:
  bool HasWindow() override { return ActingView() != nullptr; }
  void SetPromptText(const std::string& text) override { Services::Status().SetPrompt(text); }
  void ClearPrompt() override { Services::Status().ClearPrompt(); }
  void ShowGraphTitle(int graph, const std::string& text) override {
    if (CMDLView* v = ActingView()) v->ShowGraphTitle(graph, text);
  }
  // Both arguments are ignored: the whole view is scheduled for repainting, and paintEvent decides
  // what to draw.
  void RedrawGraphs(int, bool) override {
    if (CMDLView* v = ActingView()) v->update();
  }
  void RefreshCells() override {
    if (CMDLView* v = ActingView()) v->FillDataCells();
  }
  // Runs the layout at the window's present size; mode has the meaning it has in LayoutControls.
  void Relayout(int mode) override {
    if (CMDLView* v = ActingView()) v->LayoutControls(v->width(), v->height(), mode);
  }
  void ResetLayout() override { Relayout(3); }
  void ShowPart() override {
    if (CMDLView* v = ActingView()) v->ShowPart(false, false);
  }
  void SetControlsReadOnly(bool locked) override {
    if (CMDLView* v = ActingView()) v->SetControlsReadOnly(locked);
  }
  // The tips of a new part (6806) and of a fit (6807), each with its own
  // show-again flag.
  void ShowTip(int tip) override {
    // The flags last for the program run. try_emplace starts a tip at 1 and leaves an existing
    // flag alone, so a tip the user has switched off stays off.
    static std::map<int, int> shown;
    shown.try_emplace(tip, 1);
    ShowDidYouKnowTip(tip, &shown[tip]);
  }
  bool ChooseCurve(const std::vector<std::string>& entries, const std::string& current,
                   int* chosen) override {
    // *chosen is written only after OK with a valid selection; otherwise the caller's value stays.
    CMDLGetMeasureTextDlg dialog(ActingView(), entries, current);
    if (dialog.DoModal() != kIdOk || dialog.Chosen() < 0) return false;
    *chosen = dialog.Chosen();
    return true;
  }
  void AddErrorBarLine(const std::string& text) override {
    Services::ReportHost().AddErrorMessage(text, nullptr, nullptr, nullptr, nullptr, false, false);
  }
};

// One host, created on first use, serves all model windows. It stores no window itself, which is
// why it has to ask for the acting one on each call.
DesktopMdlRunHost& DesktopHost() {
  static DesktopMdlRunHost host;
  return host;
}

RectI ToRect(const MdlRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// An unset colour is a marker, not a drawable value, so it must be replaced before it reaches a
// pen or brush.
ColorValue ColourOr(const MdlAppearance& a, ColorValue fallback) {
  return a.colour == kFontColorUnset ? fallback : a.colour;
}

// The window background: a fill effect's pattern with its cells on the
// view's origin, so that the labels, group boxes and check boxes over it
// (which paint no background of their own) continue it seamlessly.
void FillWindowColour(CDC& dc, const RectI& rect, ColorValue colour) {
  const BrushSpec brush = CreateColorBrush(colour);
  if (brush.kind == BrushSpec::Pattern)
    dc.FillPatternRect(rect, brush.fillIndex, 0, 0);
  else
    dc.FillRect(rect, brush.colour);
}

}  // namespace

// ------------------------------------------------------------------- document

CMDLFileDoc::CMDLFileDoc() { kind = kKindModelProgram; }

// A null path writes to the document's own. Both modified flags are cleared only on success, so a
// failed save leaves the document marked as changed.
int CMDLFileDoc::WriteToFile(const char* path) {
  const int code = model.WriteFile(path ? path : pathName);
  if (code == 0) {
    model.modified = false;
    SetModified(0, 0);
    UpdateFileTime();
  }
  return code;
}

// A failed load returns before the flags are touched. Afterwards the part is taken from the
// freshly loaded model, so the view does not go on with a pointer from before the load.
CIODoc* CMDLFileDoc::Reload() {
  if (model.LoadFile(pathName) != 0) return nullptr;
  model.modified = false;
  SetModified(0, 0);
  if (auto* v = dynamic_cast<CMDLView*>(view)) {
    v->SelectPart(model.currentPart);
    v->ShowPart(true, true);
  }
  return this;
}

// The defaults of MdlPaneColours stand in for records without a colour. The indices follow the
// document's record order.
MdlPaneColours PaneColoursOf(const CMDLDoc& doc) {
  MdlPaneColours c;
  c.window = ColourOr(doc.appearance[0], c.window);
  c.curve = ColourOr(doc.appearance[1], c.curve);
  c.points = ColourOr(doc.appearance[2], c.points);
  c.grid = ColourOr(doc.appearance[3], c.grid);
  c.background = ColourOr(doc.appearance[4], c.background);
  c.scale = ColourOr(doc.appearance[5], c.scale);
  return c;
}

// Sets the colours and leaves the fonts alone. ColorValue has blue in its high byte: 0x800000 is
// navy and 0x0000FF is red.
void ApplyFactoryAppearance(CMDLDoc& doc) {
  const ColorValue face = FromQColor(QApplication::palette().color(QPalette::Button));
  const ColorValue colours[6] = {face, 0x800000, 0x0000FF, 0xFFFFFF, 0xC0C0C0, 0x800000};
  for (int i = 0; i < 6; ++i) doc.appearance[i].colour = colours[i];
}

// Returns the typed text unchanged, blanks included, when it is blank or no file is found. Only a
// successful search yields the completed path.
std::string CompleteCircuitFile(const std::string& typed) {
  std::string found = Trim(typed);
  if (found.empty() || FindFileInPaths(found, kPathData) != 0) return typed;
  return found;
}

// The path group comes from what was typed before browsing, so the chosen file is made relative in
// relation to that group. chosen is a copy and is edited in place.
std::string RelativeCircuitFile(std::string chosen, const std::string& typed) {
  MakeRelativePath(chosen, kPathData, PathGroupIndex(Trim(typed)), 0);
  return chosen;
}

// ------------------------------------------------------------------- drawing

void DrawMdlAxis(CDC& dc, const CMDLDoc& doc, MdlGraph& graph, const MdlPart& part, bool logarithmic,
                 double low, double high, double pixelsPerUnit, int axis, int labelPosition,
                 const MdlRect& pane, const MdlPaneColours& colours) {
  // low, high and the tick positions are plotting coordinates. On a logarithmic axis these are
  // exponents of ten, while the labels show the values themselves: position 3 is labelled as 1000.
  const FormatSpec& format = axis == 0 ? doc.xFormat : doc.yFormat;
  auto label = [&](double v) {
    return Trim(FormatNumber(v, format.digits, format.letter, kMdlNumberFlags | format.formatFlags));
  };
  // Ticks and their values, in plotting coordinates.
  std::vector<std::pair<double, double>> ticks;  // position, value
  std::vector<bool> labelled;
  if (logarithmic) {
    // The small factor keeps the last tick when pow and the repeated additions leave it slightly
    // above the end value.
    const double end = std::pow(10.0, high) * 1.000001;
    double v = std::pow(10.0, low);
    double step = 0;
    // Bounds the loop at 400 ticks, so an extreme range can't keep the drawing going.
    int guard = 0;
    double lastDecade = -1;
    while (v <= end && guard++ < 400) {
      // The 1e-9 makes a value just below a power of ten, such as 999.9999999, count as part of
      // the decade it was meant to begin.
      const double decade = std::pow(10.0, std::floor(std::log10(v) + 1e-9));
      ticks.emplace_back(std::log10(v), v);
      // Only the first tick of a decade gets a label. From low 1 to high 3 the ticks are 10, 20 to
      // 90, 100, 200 to 900 and 1000, with labels at 10, 100 and 1000.
      labelled.push_back(decade != lastDecade);
      lastDecade = decade;
      if (step == 0 || decade != step) {
        // After the first tick the value drops to its decade and grows by it.
        step = decade;
        v = decade;
      }
      v += step;
    }
    // The end of the range is labelled even in mid-decade: from 1 to 50 the labels are 1, 10 and
    // 50.
    if (!labelled.empty()) labelled.back() = true;
  } else {
    // Five equal steps give six labelled ticks: 0 to 2.5 gives 0, 0.5, 1, 1.5, 2 and 2.5.
    for (int i = 0; i <= 5; ++i) {
      const double v = low + i * (high - low) / 5;
      ticks.emplace_back(v, v);
      labelled.push_back(true);
    }
  }
  // Grid lines strictly inside the pane, one pixel in from its borders, in
  // the two-colour halftone: the grid colour where x + y is odd, the
  // pane's background (already there) where it is even, so that crossing
  // lines share their pixels.
  PenSpec grid;
  grid.geometric = true;
  grid.capsAndJoins = kPenCapFlat;
  grid.dash = kPenUserDashes;
  grid.dashes = {1, 1};
  grid.colour = colours.grid;
  dc.SelectPen(grid);
  auto halftoneLine = [&](int x1, int y1, int x2, int y2) {
    // The dash pattern starts with a drawn pixel, so the start has to lie where x + y is odd. For
    // a vertical line at x 100 from y 20 the sum is even, and it starts at y 21 instead. Axis 0
    // draws vertical lines and moves y; axis 1 moves x.
    if (((x1 + y1) & 1) == 0) axis == 0 ? ++y1 : ++x1;
    // In a very small pane the shifted start may reach the end, and then nothing is drawn.
    if (x1 < x2 || y1 < y2) {
      dc.MoveTo(x1, y1);
      dc.LineTo(x2, y2);
    }
  };
  auto pixelOf = [&](double position) {
    // x grows to the right from pane.left and y upwards from pane.bottom. With left 60, low 0 and
    // 40 pixels per unit, position 2.5 lies at pixel 160.
    return axis == 0 ? static_cast<int>(std::lround(pane.left + (position - low) * pixelsPerUnit))
                     : static_cast<int>(std::lround(pane.bottom - (position - low) * pixelsPerUnit));
  };
  for (const auto& [position, value] : ticks) {
    const int p = pixelOf(position);
    if (axis == 0 && p > pane.left && p < pane.right)
      halftoneLine(p, pane.top + 1, p, pane.bottom - 1);
    else if (axis == 1 && p > pane.top && p < pane.bottom)
      halftoneLine(pane.left + 1, p, pane.right - 1, p);
  }
  // Labels.
  dc.SetBkMode(kBkTransparent);
  dc.SetTextColor(colours.scale);
  const TextMetrics tm = dc.GetTextMetrics();
  // The widest label is needed before any is drawn, because the labels of the y axis share one
  // left edge.
  int widest = 0;
  for (std::size_t i = 0; i < ticks.size(); ++i)
    if (labelled[i]) widest = std::max(widest, dc.TabbedTextWidth(label(ticks[i].second)));
  // Start values far outside the window, so the first label is never taken to overlap a previous
  // one.
  int previous = axis == 0 ? -100000 : 100000;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (!labelled[i]) continue;
    const std::string text = label(ticks[i].second);
    const int w = dc.TabbedTextWidth(text);
    const int p = pixelOf(ticks[i].first);
    if (axis == 0) {
      int x = p - w / 2;
      // Keeps the end labels within the pane's width instead of centring them on its borders. The
      // right limit is applied last and wins if the text is wider than the pane.
      x = std::max(x, pane.left);
      x = std::min(x, pane.right - w);
      // A label needs two free pixels after the one before: if that ended at 80, a label at 81 is
      // dropped and one at 82 is drawn.
      if (x < previous + 2) continue;
      dc.TextOut(x, pane.bottom + tm.height / 2, text);
      previous = x + w;
    } else {
      // Keeps the label column four pixels clear of the pane, but not further left than
      // labelPosition, the edge of the strip that was cleared for it.
      const int x = std::max(pane.left - widest - 4, labelPosition);
      const int y = p - tm.height / 2;
      // The y labels climb from the bottom, so this one has to end two pixels above the previous
      // top. With a height of 12 and a previous top of 100, y 86 is drawn and y 87 is dropped.
      if (y + tm.height > previous - 2 && previous != 100000) continue;
      dc.TextOut(x, y, text);
      previous = y;
    }
  }
  // The end values become the graph's range texts.
  const double sign = AxisSign(part, graph, axis);
  const double lo = logarithmic ? std::pow(10.0, low) : low, hi = logarithmic ? std::pow(10.0, high) : high;
  SetRangeText(graph, lo * sign, axis == 0 ? 0 : 2);
  SetRangeText(graph, hi * sign, axis == 0 ? 1 : 3);
}

// The caller selects the scale font beforehand, since the metrics read here position the axis
// labels. The order matters: backgrounds, axes, points, then the curve on top.
void PaintMdlGraph(CDC& dc, MdlFitRunner& engine, int g, const MdlPaneColours& colours, int labelWidth,
                   int labelHeight, int measureLeft) {
  MdlPart* part = engine.Part();
  MdlGraph* graph = part ? part->GetGraph(g) : nullptr;
  if (!graph || g < 0 || g >= kMdlMaxGraphs) return;
  const MdlRect pane = engine.graphRects[g];
  if (pane.Empty()) return;
  const TextMetrics tm = dc.GetTextMetrics();
  // The strips that hold the labels, then the pane.
  FillWindowColour(dc, {pane.left - labelWidth, pane.top - 20, pane.left, pane.bottom + labelHeight},
                   colours.window);
  // Stops at measureLeft so that clearing the label strip does not run into the field panel.
  FillWindowColour(
      dc,
      {pane.left, pane.bottom + 4, std::min(pane.right + labelWidth, measureLeft), pane.bottom + labelHeight},
      colours.window);
  // The pane's right and bottom are its last pixels, while the fill excludes its far edges, hence
  // the added one.
  dc.FillRect({pane.left, pane.top, pane.right + 1, pane.bottom + 1}, colours.background);
  // A graph not plotted, or one named by a single blank, keeps an empty pane.
  if (!engine.plotted[g] || graph->name == " ") return;
  const double* r = engine.plotRanges[g];  // x min, y min, x max, y max
  // Bit 1 makes x logarithmic and bit 0 makes y so: 2 means x alone, 3 means both.
  const bool logX = (graph->logFlags & 2) != 0, logY = (graph->logFlags & 1) != 0;
  // Pixels per plotting unit, which is per decade on a logarithmic axis: 300 pixels over 0 to 5
  // give 60.
  const double px = (pane.right - pane.left) / (r[2] - r[0]);
  const double py = (pane.bottom - pane.top) / (r[3] - r[1]);
  DrawMdlAxis(dc, engine.doc, *graph, *part, logX, r[0], r[2], px, 0, pane.bottom + tm.height * 3 / 2, pane,
              colours);
  DrawMdlAxis(dc, engine.doc, *graph, *part, logY, r[1], r[3], py, 1, pane.left - labelWidth, pane, colours);
  const RectI clip = ToRect(pane);
  // Set only after the axes, whose labels lie outside the pane. Points and curve may leave the
  // plotted range and are cut at its border.
  dc.SelectClipRect(&clip);
  // The data points: 7 by 7 squares.
  PenSpec points;
  points.colour = colours.points;
  dc.SelectPen(points);
  BrushSpec hollow;
  hollow.kind = BrushSpec::Hollow;
  dc.SelectBrush(hollow);
  // Style 2 draws no more than two points, however many the graph holds.
  const int n = graph->style == 2 ? std::min(graph->pointCount, 2) : graph->pointCount;
  for (int i = 0; i < n; ++i) {
    int x = 0, y = 0;
    if (engine.PointToPixel(g, i, &x, &y)) dc.Rectangle({x - 3, y - 3, x + 4, y + 4});
  }
  // The model curve between consecutive valid positions of one family.
  PenSpec curve;
  curve.colour = colours.curve;
  dc.SelectPen(curve);
  // The positions are rebuilt for the plotted range, and the count is capped at kMdlPositions, the
  // bound for the loop over the curve arrays.
  const int count = std::min(engine.BuildCurvePositions(g, r[0], r[1], r[2], r[3], false), kMdlPositions);
  bool pen = false;
  double family = 0;
  for (int i = 0; i < count; ++i) {
    const double cx = engine.curveX[g][i], cy = engine.curveY[g][i];
    // An invalid or non-finite position lifts the pen, which leaves a gap. Without this the curve
    // would be bridged across the missing stretch.
    if (engine.invalidPoint[1][g][i] || !std::isfinite(cx) || !std::isfinite(cy)) {
      pen = false;
      continue;
    }
    const double X = PlotCoordinate(cx, logX), Y = PlotCoordinate(cy, logY);
    // A steep curve can land far outside the pane, so the rounded position is brought into int
    // range before clipping takes over.
    const int x = ClampToInt(std::lround((X - r[0]) * px + pane.left));
    const int y = ClampToInt(std::lround(pane.bottom - (Y - r[1]) * py));
    // Families are separate curves: the families 1, 1, 2, 2 give move, line, move, line, with no
    // stroke from the second point to the third.
    if (pen && engine.curveFamily[g][i] == family)
      dc.LineTo(x, y);
    else
      dc.MoveTo(x, y);
    pen = true;
    family = engine.curveFamily[g][i];
  }
  // The clip has to go before the next pane, whose labels would otherwise be cut off.
  dc.SelectClipRect(nullptr);
}

// ------------------------------------------------------------------- view

CMDLView::CMDLView(CMDLFileDoc* document, QWidget* parent)
    : CIOView(document, parent), doc_(document), engine_(MakeMdlEngine(document->model)) {
  kind = kKindModelProgram;
  // Each view installs the same host object, so opening another window changes nothing for those
  // already open.
  SetMdlRunHost(&DesktopHost());
  // Qt then reports mouse moves without a pressed button, which a coordinate readout under the
  // cursor relies on.
  setMouseTracking(true);
  CreateControls();
  InstallCommands();
}

CMDLView::~CMDLView() {
  // The menu is taken down before it is deleted. The remaining lines clear the outside pointers to
  // this view and its engine, but only where they still name this one, so another window's entry
  // survives.
  ShowModelMenu(false);
  delete modelMenu_;
  if (g_acting == this) g_acting = nullptr;
  if (RunningMdlEngine() == engine_.get()) SetRunningMdlEngine(nullptr);
  if (doc_ && doc_->view == this) doc_->view = nullptr;
}

CMDLDoc& CMDLView::Model() const { return doc_->model; }

// The current graph is remembered per part type, so returning to a part of another type brings
// back the graph last used there. Null without a part or when the index has no graph.
MdlGraph* CMDLView::CurrentGraph() const {
  MdlPart* part = Model().currentPart;
  return part ? part->GetGraph(Model().currentGraph[part->type]) : nullptr;
}

// A lock value of 1 means free. The reference editors set it to 0 while they are open, which turns
// away further edits.
bool CMDLView::Accepting() const { return engine_->runLock == 1 && !busy_; }

// The cells are stored column after column: column 1, row 0 is at index kMdlRows. Positions
// outside the grid give null.
QLineEdit* CMDLView::Cell(int column, int row) const {
  return column >= 0 && column < 3 && row >= 0 && row < kMdlRows ? cells_[column * kMdlRows + row] : nullptr;
}
QLabel* CMDLView::Title(int graph) const {
  return graph >= 0 && graph < kMdlMaxGraphs ? titles_[graph] : nullptr;
}
MdlRect CMDLView::PaneRect(int graph) const {
  return graph >= 0 && graph < kMdlMaxGraphs ? engine_->graphRects[graph] : MdlRect{};
}

MdlWindowState CMDLView::WindowState() const {
  MdlWindowState s;
  s.runLock = engine_->runLock;
  s.busy = busy_;
  s.anyModelRun = MdlProgramBusy();
  s.selectedRow = selectedRow_;
  s.clipboardText = false;  // read only for the rule that needs it
  s.templateCount = static_cast<int>(MdlTemplateList().size());
  return s;
}

// Creates the controls once and gives the header rows their places. LayoutControls later places
// and shows the others, so those have no useful geometry before it has run.
void CMDLView::CreateControls() {
  auto named = [this](QWidget* w, int id) {
    // The object name carries the control's number, which lets code that holds only the widget
    // find out which field it is. An id of 0 leaves it unnamed.
    if (id) w->setObjectName(QString::number(id));
    w->installEventFilter(this);
    return w;
  };
  auto edit = [&](int id) {
    auto* e = new QLineEdit(this);
    named(e, id);
    return e;
  };
  // Group boxes first, so that their rows lie above them.
  analysisGroup_ = new QGroupBox("Analysis Type", this);
  circuitGroup_ = new QGroupBox("Circuit", this);
  paramGroup_ = new QGroupBox("Model Parameters", this);
  measGroup_ = new QGroupBox("Measurement Conditions", this);
  partCaption_ = new QLabel("Part 1", this);
  partCaption_->setAlignment(Qt::AlignCenter);
  deviceCaption_ = new QLabel(this);
  const char* headerNames[4] = {"Name", "Source", "Memo", "Author"};
  for (int k = 0; k < 4; ++k) {
    headerLabels_[k] = new QLabel(headerNames[k], this);
    header_[k] = edit(kMdlHeaderField + k);
  }
  dataBar_ = new QScrollBar(Qt::Vertical, this);
  named(dataBar_, kMdlDataBar);
  // Does nothing when the bar is merely brought in line with firstRow_, so only a real move
  // scrolls the data.
  connect(dataBar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (v != firstRow_) ScrollData(v);
  });
  for (QLabel*& h : headings_) {
    h = new QLabel(this);
    h->setAlignment(Qt::AlignCenter);
  }
  editGraph_ = new QPushButton("...", this);
  named(editGraph_, kCmdMdlEditGraph);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < kMdlRows; ++r) {
      // Ids run column after column like cells_, in one unbroken block, which StatusHelp depends
      // on.
      QLineEdit* cell = edit(kMdlCell + kMdlRows * c + r);
      cell->setMaxLength(20);
      cells_[c * kMdlRows + r] = cell;
    }
  analysis_ = new QComboBox(this);
  named(analysis_, kMdlAnalysisType);
  analysis_->addItems({"Transient", "AC", "DC"});
  connect(analysis_, &QComboBox::currentIndexChanged, this, [this](int index) {
    MdlPart* part = Model().currentPart;
    MdlGraph* g = CurrentGraph();
    // The signal also comes from changes made by code. Comparing with the graph's own index stops
    // those, and part, graph and lock are checked before anything is written.
    if (!part || !part->IsUser() || !g || !Accepting() || index < 0 || index == g->analysisIndex) return;
    ActingScope acting(this);
    g->analysisIndex = index;
    Changed();
    // DC is evaluated at once, while Transient and AC get two columns. This has to precede
    // LayoutControls, which reads columnKind to decide which columns show.
    if (index == 2)
      engine_->EvaluateCurrentGraph();
    else
      g->columnKind = 2;
    LayoutControls(width(), height(), 1);
    MdlChooseMeasuredCurve(*engine_);
    ShowPart(true, true);
  });
  circuit_ = edit(kMdlCircuitField);
  circuitButton_ = new QPushButton("...", this);
  named(circuitButton_, kMdlCircuitButton);
  local_ = new QCheckBox("Use Local Settings", this);
  named(local_, kMdlLocalSettings);
  logError_ = new QCheckBox("Use Log Error", this);
  named(logError_, kMdlLogError);
  // clicked comes only from the user, so the setChecked calls in ShowPart do not mark the document
  // as changed.
  connect(local_, &QCheckBox::clicked, this, [this](bool on) {
    if (MdlGraph* g = CurrentGraph(); g && Accepting()) {
      g->localSettings = on ? 1 : 0;
      // Results obtained under the previous settings no longer apply and are dropped.
      g->ResetMethodResults();
      Changed();
    }
  });
  connect(logError_, &QCheckBox::clicked, this, [this](bool on) {
    if (MdlGraph* g = CurrentGraph(); g && Accepting()) {
      g->logError = on ? 1 : 0;
      Changed();
    }
  });
  for (int r = 0; r < kMdlParamRows; ++r) {
    paramLabels_[r] = new QLabel(this);
    paramLabels_[r]->installEventFilter(this);  // a double click edits the row's slot
    params_[r] = edit(kMdlParamField + r);
    paramButtons_[r] = new QPushButton("...", this);
    named(paramButtons_[r], kMdlParamButton + r);
  }
  paramBar_ = new QScrollBar(Qt::Vertical, this);
  named(paramBar_, kMdlParamBar);
  // The highest position still leaves a full page of rows, so paramScroll_ plus the row number
  // stays below kMdlMaxSlots.
  paramBar_->setRange(0, kMdlMaxSlots - kMdlParamRows);
  paramBar_->setPageStep(7);
  connect(paramBar_, &QScrollBar::valueChanged, this, [this](int v) {
    // Labels come before values: ShowParameterLabels recounts doc.fieldCount, and
    // ShowParameterValues uses it.
    paramScroll_ = v;
    ShowParameterLabels();
    ShowParameterValues();
  });
  for (int r = 0; r < 3; ++r) {
    measLabels_[r] = new QLabel(this);
    measLabels_[r]->installEventFilter(this);
    meas_[r] = edit(kMdlMeasField + r);
    measButtons_[r] = new QPushButton("...", this);
    named(measButtons_[r], kMdlMeasButton + r);
  }
  for (int g = 0; g < kMdlMaxGraphs; ++g) {
    titles_[g] = new QLabel(this);
    named(titles_[g], kMdlTitle + g);
    titles_[g]->setAlignment(Qt::AlignCenter);
    titles_[g]->hide();
  }
  // The header rows at their fixed places.
  const QFontMetrics fm(font());
  const int H = fm.height() + fm.leading();
  int W = 0;
  for (QChar c : QString("WXZ@")) W = std::max(W, fm.horizontalAdvance(c));
  const int S = fm.horizontalAdvance("Source");
  // A row is one and a half text lines high. With H 16, R is 24 and the header fields start at y
  // 29, 55, 81 and 107.
  const int R = H + H / 2;
  partCaption_->setGeometry(3, 3, 7 * W, 20);
  deviceCaption_->setGeometry(20 * W + 3, 3, 7 * W, H);
  for (int k = 0; k < 4; ++k) {
    headerLabels_[k]->setGeometry(3, R + 6 + k * (R + 2), S + 3, R - 2);
    header_[k]->setGeometry(S + 7, R + 5 + k * (R + 2), 25 * W, R);
  }
  // The slot is worked out at the click, not here: with the list scrolled by 4, the button in row
  // 2 edits slot 6.
  for (int r = 0; r < kMdlParamRows; ++r)
    connect(paramButtons_[r], &QPushButton::clicked, this,
            [this, r] { EditParameterSlot(paramScroll_ + r); });
  for (int r = 0; r < 3; ++r)
    connect(measButtons_[r], &QPushButton::clicked, this, [this, r] { EditMeasurementCondition(r); });
  connect(circuitButton_, &QPushButton::clicked, this, [this] {
    if (!CurrentGraph()) return;
    // The text typed before browsing is kept, because RelativeCircuitFile takes the path group
    // from it. The graph is left alone unless the dialog returns 1 with a name.
    const std::string typed = circuit_->text().toStdString();
    std::string file = CompleteCircuitFile(typed);
    if (BrowseForFileOfType(this, kPathData, file, 10121, "Load Test Circuit", nullptr) == 1 && !file.empty())
      SetTestCircuitFile(RelativeCircuitFile(file, typed));
  });
  connect(editGraph_, &QPushButton::clicked, this, [this] { DispatchCommand(kCmdMdlEditGraph); });
}

// Model and window document each have a flag of their own, and an edit has to set both.
void CMDLView::Changed() {
  Model().modified = true;
  doc_->SetModified(1, 1);
}

// Text fields become read-only rather than disabled, so their contents can still be selected and
// copied. The reference buttons follow Accepting, not locked, so the engine's lock has to be up to
// date before this call.
void CMDLView::SetControlsReadOnly(bool locked) {
  for (QLineEdit* e : header_) e->setReadOnly(locked);
  for (QLineEdit* e : cells_) e->setReadOnly(locked);
  for (QLineEdit* e : params_) e->setReadOnly(locked);
  for (QLineEdit* e : meas_) e->setReadOnly(locked);
  circuit_->setReadOnly(locked);
  UpdateReferenceButtons();
  analysis_->setEnabled(!locked);
  local_->setEnabled(!locked);
  circuitButton_->setEnabled(!locked);
  logError_->setEnabled(!locked);
}

// ------------------------------------------------------------------- layout

void CMDLView::LayoutControls(int Wc, int Hc, int mode) {
  // Mode 2 places only panes and titles and returns early. Mode 3 does everything except refit the
  // header fields. Other modes do it all. Besides moving controls, it updates the pane rectangles,
  // layoutFlag and visibleRows, which painting and scrolling read afterwards.
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  const bool user = part && part->IsUser();
  const QFontMetrics fm(font());
  // The widest printable character: a scalable font's maximum width counts
  // glyphs no control ever shows.
  int M = 1;
  for (char c = ' '; c <= '~'; ++c) M = std::max(M, fm.horizontalAdvance(QChar(c)));
  const int L = fm.height() + fm.leading();
  // A is the height of a field, B the distance from row to row, and T the height of a graph title.
  const int A = L + L / 2, B = A + 2, T = 2 * L;
  // The axis margins fit the axis labels, drawn in the scale font.
  const QFontMetrics scale(ToQFont(ScaleFont(), logicalDpiY()));
  int Nx = 0;
  for (QChar c : QString("1234567890eE+-.fpnumKMGT")) Nx = std::max(Nx, scale.horizontalAdvance(c));
  const int Ny = scale.height() + scale.leading();
  labelWidth_ = 6 * Nx;
  labelHeight_ = Ny + Ny / 2;
  const int V = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int shownCount = engine_->CountShownGraphs();
  // What is left for the panes beside the panel. With Wc 1000, M 12, Nx 8 and V 16 this is 642. At
  // Wc 500 it would be 142, under the minimum of 200, so the panel is hidden and the panes get
  // 416.
  int P = Wc - 24 * M - 6 * Nx - V - 6;
  doc.layoutFlag = 1;
  panelShown_ = true;
  if (P < 200 || shownCount == 0) {
    panelShown_ = false;
    doc.layoutFlag = 0;
    P = Wc - 3 * M - 6 * Nx;
  }
  // Graph region and panes.
  const int regionTop = header_[3]->geometry().bottom() + 2;
  const MdlRect region{0, regionTop, 6 * Nx + P, Hc};
  // Counts only shown graphs, so they fill the cells without gaps. A hidden graph gets an empty
  // rectangle, which painting and the cursor readout skip.
  int n = 0;
  for (int g = 0; g < kMdlMaxGraphs; ++g) {
    const std::int32_t* shown = part ? ShownFlagOf(doc, *part, g) : nullptr;
    if (!part || g >= part->graphCount || !shown || !*shown) {
      engine_->graphRects[g] = MdlRect{};
      titles_[g]->hide();
      continue;
    }
    MdlRect cell;
    GetGraphCellRect(region, &cell, shownCount, n++);
    // Inside its cell a pane leaves room for the y labels on the left, the title above and the x
    // labels below.
    MdlRect pane{cell.left + 6 * Nx, cell.top + T, cell.right, cell.bottom - (Ny + Ny / 2)};
    titles_[g]->setGeometry(pane.left, pane.top - T, std::max(0, pane.right - pane.left), T);
    titles_[g]->show();
    // From here on right and bottom name the pane's last pixel. The title above was sized before
    // this step.
    pane.right -= 1;
    pane.bottom -= 1;
    engine_->graphRects[g] = pane;
  }
  UpdateTitleFonts();
  if (mode == 2) {
    update();
    return;
  }
  // Panel.
  const int X0 = P + 3 * M + 6 * Nx;
  // paintEvent uses this as the limit for clearing label strips. With the panel hidden the sum
  // comes out as Wc, so the panel's place begins at the window's right edge.
  panelLeft_ = X0;
  const int Wp = Wc - X0 - 2;
  const int Hw = (Wc - X0 - 11) / 2;
  const int Xf = X0 + Wp - Hw - 3;
  const int Xb = Wc - A - 8;
  // The panel is built from the bottom up: the conditions lie lowest, the parameters above them,
  // and for a user part the circuit and analysis boxes above those.
  const int rows = user ? 3 : 2;
  const int D = B * (rows + 1);
  int Em = Hc - D - 2;
  // The height left once the groups are stacked. For a user part with A 24, B is 26 and D is 104,
  // so F is Hc - 468. In a lower window the conditions are dropped, and the others move down into
  // their place.
  const int F = user ? Hc - D - 14 * A - 28 : Em - 9 * B - 2 - A;
  if (F < 0) {
    doc.layoutFlag = 0;
    Em = Hc;
  }
  const bool measShown = panelShown_ && doc.layoutFlag == 1;
  measGroup_->setGeometry(X0, Em, Wp, D);
  measGroup_->setVisible(measShown);
  for (int r = 0; r < 3; ++r) {
    const int y = Em + D - B * rows - 1 + r * B;
    const bool show = measShown && r < rows;
    measLabels_[r]->setGeometry(X0 + 5, y, Hw, A);
    meas_[r]->setGeometry(Xf, y, user ? Hw - A - 5 : Hw, A);
    measButtons_[r]->setGeometry(Xb, y, A, A);
    measLabels_[r]->setVisible(show);
    meas_[r]->setVisible(show);
    measButtons_[r]->setVisible(show && user);
  }
  // Twelve rows above the conditions: nine for the parameter group and three for the circuit box
  // with the check boxes under it.
  const int J = Em - 12 * B;
  local_->setGeometry(X0, J + 2 * A + 5, Wp / 2, A);
  logError_->setGeometry(X0 + Wp / 2, J + 2 * A + 5, Wp / 2, A);
  circuitGroup_->setGeometry(X0, J, Wp, 2 * A);
  circuit_->setGeometry(X0 + 6, J + A / 2 + 5, Wp - A - 14, A);
  circuitButton_->setGeometry(Xb, J + A / 2 + 5, A, A);
  const int analysisTop = J - 2 * A - 2;
  analysisGroup_->setGeometry(X0, analysisTop, Wp, 2 * A);
  analysis_->setGeometry(X0 + 6, analysisTop + A / 2 + 5, Wp - 12, A);
  for (QWidget* w : std::initializer_list<QWidget*>{local_, logError_, circuitGroup_, circuit_,
                                                    circuitButton_, analysisGroup_, analysis_})
    w->setVisible(panelShown_ && user);
  // Parameters.
  const int Ep = std::max(0, Em - 9 * B - 2);
  paramGroup_->setGeometry(X0, Ep, Wp, 9 * B);
  paramGroup_->setVisible(panelShown_);
  for (int r = 0; r < kMdlParamRows; ++r) {
    const int y = Ep + 9 * B - (8 * A + 16) - 1 + r * B;
    paramLabels_[r]->setGeometry(X0 + 5, y, Hw, A);
    params_[r]->setGeometry(Xf, y, user ? Hw - A - V - 7 : Hw, A);
    paramButtons_[r]->setGeometry(Xb - V - 2, y, A, A);
    paramLabels_[r]->setVisible(panelShown_);
    params_[r]->setVisible(panelShown_);
    paramButtons_[r]->setVisible(panelShown_ && user);
  }
  paramBar_->setGeometry(X0 + Wp - V - 4, Ep + 9 * B - (8 * A + 16) - 1, V, 8 * A + 14);
  paramBar_->setVisible(panelShown_ && user);
  // Other parts have no visible scroll bar, so an offset left from a user part would hide their
  // first parameters with no way back.
  if (!user && paramScroll_ != 0) {
    paramScroll_ = 0;
    paramBar_->setValue(0);
  }
  // Header fields.
  if (mode != 3)
    for (QLineEdit* f : header_) {
      // The field widens to the graph region's edge, with 25 M as its wish, but ends two pixels
      // before the panel or the window border. If no width remains, it is hidden.
      QRect g = f->geometry();
      int right = std::max(g.left() + 25 * M, region.right);
      right = std::min({right, X0 - 2, Wc - 2});
      if (right < g.left()) {
        f->hide();
        continue;
      }
      g.setRight(right);
      f->setGeometry(g);
      f->show();
      f->setEnabled(part != nullptr);
    }
  // Data grid.
  const int limit = user ? analysisTop : Ep - A;
  // The heading takes one row. With limit 300 and B 26 this gives 10 rows, and a negative space
  // gives 0.
  int dataRows = std::clamp((limit - B) / B, 0, kMdlRows);
  const int G = Wc - V - 2 - 21 * M - 6;
  // A grid that would cover the header fields is not shown at all.
  if (!panelShown_ || G < header_[0]->geometry().right()) dataRows = 0;
  const int oldRows = doc.visibleRows;
  doc.visibleRows = dataRows;
  MdlGraph* graph = CurrentGraph();
  const int columns = graph ? std::clamp(graph->columnKind, 0, 3) : 0;
  const bool singleRow = graph && doc.IsSingleRowGraph(doc.currentGraph[part->type]);
  dataBar_->setGeometry(Wc - V - 2, B, V, std::max(0, B * dataRows - 2));
  for (int j = 0; j < 3; ++j) {
    // The columns are aligned to the right: with two of them they take places 1 and 2, and place 0
    // stays free.
    const int slot = 3 - columns + j;
    headings_[j]->setGeometry(G + slot * 7 * M, B - A - 2, 7 * M, A);
    headings_[j]->setVisible(j < columns && dataRows > 0);
    for (int r = 0; r < kMdlRows; ++r) {
      QLineEdit* cell = Cell(j, r);
      cell->setGeometry(G + slot * (7 * M + 2), B + r * (A + 2), 7 * M, A);
      // A single-row graph shows its first row alone, even if there is space for more.
      cell->setVisible(j < columns && r < dataRows && (!singleRow || r == 0));
    }
  }
  editGraph_->setGeometry(Wc - A - 2, 1, A, A);
  editGraph_->setVisible(user && panelShown_ && dataRows > 0);
  const bool bar = dataRows > 0 && columns > 0 && !singleRow;
  dataBar_->setVisible(bar);
  if (graph) {
    // The range ends at pointCount, one past the last point, so the blank row after the data can
    // be scrolled to.
    dataBar_->setRange(0, std::max(0, graph->pointCount));
    // A page is one row less than visible, which keeps one row in sight as an anchor, but is at
    // least 1.
    dataBar_->setPageStep(std::max(1, dataRows - 1));
  }
  // Rows that have just become visible may hold old text. Fewer or equally many rows need no
  // refill.
  if (dataRows > oldRows) FillDataCells();
  update();
}

// ------------------------------------------------------------------- showing

void CMDLView::UpdateTitleFonts() {
  // Without a part the index is -1, which matches no title, so none is underlined.
  const int current = Model().currentPart ? Model().currentGraph[Model().currentPart->type] : -1;
  // Plain Arial at the height of the system font, the current graph's
  // underlined.
  const QFont system = QApplication::font();
  QFont plain(QStringLiteral("Arial"));
  // Qt gives a pixel size of -1 for a font set in points, and then the point size has to be
  // copied.
  if (system.pixelSize() > 0)
    plain.setPixelSize(system.pixelSize());
  else
    plain.setPointSizeF(system.pointSizeF());
  plain.setWeight(QFont::Normal);
  plain.setItalic(false);
  for (int g = 0; g < kMdlMaxGraphs; ++g) {
    QFont f = plain;
    f.setUnderline(g == current);
    // The layout calls this on each resize, so the font is set only where it differs.
    if (titles_[g]->font() != f) titles_[g]->setFont(f);
  }
}

void CMDLView::ShowGraphTitle(int graph, const std::string& text) {
  if (QLabel* t = Title(graph)) SetTextIfChanged(t, text);
}

void CMDLView::FillDataCells() {
  MdlPart* part = Model().currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!part || !graph) return;
  // setRange can clamp the value and setValue can change it; the blocked signal keeps that from
  // scrolling the data again.
  const QSignalBlocker block(dataBar_);
  dataBar_->setRange(0, std::max(0, graph->pointCount));
  dataBar_->setValue(firstRow_);
  // Columns the graph lacks are emptied, so their hidden cells don't keep text from the graph
  // shown before.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < kMdlRows; ++r)
      SetTextIfChanged(Cell(c, r),
                       c < graph->columnKind ? CellText(Model(), *part, *graph, c, firstRow_ + r) : "");
}

void CMDLView::ShowParameterLabels() {
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  paramGroup_->setTitle(part && part->IsUser() ? "Parameters" : "Model Parameters");
  MdlGraph* graph = CurrentGraph();
  const int g = part ? doc.currentGraph[part->type] : -1;
  // Recounted here for the current graph. It is 0 without one, which empties the value fields and
  // disables the group.
  doc.fieldCount = 0;
  std::string names[kMdlMaxSlots];
  if (graph)
    for (int i = 0; i < kMdlMaxSlots && i < graph->paramCount; ++i) {
      names[i] = part->GetParameterName(g, i);
      ++doc.fieldCount;
    }
  for (int r = 0; r < kMdlParamRows; ++r) {
    const int slot = paramScroll_ + r;
    std::string label = slot < kMdlMaxSlots ? names[slot] : std::string();
    const bool exists = graph && slot < doc.fieldCount;
    // Brackets mark a slot with a fixed text: RS is shown as [RS].
    if (const MdlSlot* s = exists ? MdlSlotOf(*graph, slot) : nullptr; s && s->hasFixedText)
      label = "[" + label + "]";
    SetTextIfChanged(paramLabels_[r], label);
    // A slot that does not exist has no usable field. In a user part an inactive slot's field is
    // disabled too, though its label stays.
    params_[r]->setEnabled(exists && (!part->IsUser() || part->IsSlotActive(g, slot)));
  }
  paramGroup_->setEnabled(doc.fieldCount > 0);
}

void CMDLView::UpdateReferenceButtons() {
  const MdlPart* part = Model().currentPart;
  const MdlGraph* graph = CurrentGraph();
  // The buttons pick references out of the test circuit, so a user graph without a circuit file
  // has nothing to offer.
  const bool can = Accepting() && part && part->IsUser() && graph && !graph->circuitFile.empty();
  for (QPushButton* b : paramButtons_) b->setEnabled(can);
  for (QPushButton* b : measButtons_) b->setEnabled(can);
}

namespace {

// Only the reference's kind (part, model, symbol) is remembered.
constexpr std::uint32_t kRememberedKinds = kPickPart | kPickModel | kPickSymbolic;

// An empty record opens on what was entered last, enabled.
PickedReference Prefilled(const MdlRememberedReference& last) {
  // The flags parsed from the text are replaced by the remembered kind, so other states of the
  // last entry don't carry over.
  PickedReference reference = PickedFromText(last.text);
  reference.flags = (last.flags & kRememberedKinds) | kPickEnabled;
  return reference;
}

void Remember(MdlRememberedReference& last, const PickedReference& reference) {
  last.flags = reference.flags & kRememberedKinds;
  last.text = PickedDescription(reference);
}

// The reference editor's choices over the bound test circuit.
PickerSource CircuitChoices(MdlFitRunner& engine) {
  PickerSource source;
  bool ac = false;
  // Without a bound circuit the source stays empty. The functions below keep the context pointer,
  // so they may be used only while the circuit is bound; both editors close the picker before
  // EndUserRun.
  CThread* context = MdlBoundCircuitContext(engine, &ac);
  if (!context) return source;
  source.hasSymbols = !SteppingNameChoices(*context, kPickSymbolic).empty();
  source.names = [context](std::uint32_t kind) { return SteppingNameChoices(*context, kind); };
  source.parameters = [context, ac](std::uint32_t kind, const std::string& name, const std::string& current,
                                    int* selected) {
    return SteppingParameterChoices(*context, kind, name, current, ac, selected);
  };
  return source;
}

}  // namespace

// Shared by all model windows for the program run. Parameters and conditions have separate
// memories, so one does not prefill the other.
MdlRememberedReference& RememberedMdlParameter() {
  static MdlRememberedReference last;
  return last;
}

MdlRememberedReference& RememberedMdlCondition() {
  static MdlRememberedReference last;
  return last;
}

// Binds the test circuit, lets the user pick a reference, unbinds it and only then changes the
// slot. The run lock is closed for the whole span.
void CMDLView::EditParameterSlot(int slot) {
  MdlPart* part = Model().currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!Accepting() || !part || !part->IsUser() || !graph || graph->circuitFile.empty()) return;
  MdlSlot* edited = slot < kMdlMaxSlots ? MdlSlotOf(*graph, slot) : nullptr;
  if (!edited) return;
  // Another window's engine is at work, and binding this circuit now would interfere with it.
  if (RunningMdlEngine() && RunningMdlEngine() != engine_.get()) return;
  const int gi = engine_->GraphIndex();
  CMDLDoc& doc = Model();
  // workValues holds only the active slots, packed together, so an edit that activates or removes
  // one shifts the rest. The values are therefore saved by slot: with slot 1 inactive,
  // workValues[1] goes to saved[2].
  double saved[kMdlMaxSlots] = {};
  for (int s = 0; s < kMdlMaxSlots && MdlSlotOf(*graph, s); ++s)
    if (const int k = MdlActiveSlotPosition(*graph, part->type, s); k >= 0) saved[s] = doc.workValues[k];
  engine_->SetRunLock(0);
  engine_->PrepareGraphRun(*part, gi, false);
  PickedReference reference = PickedFromText(edited->name);
  // An empty slot opens on the last reference confirmed or, at the first use, on an enabled, empty
  // part reference.
  if (edited->name.empty())
    reference = RememberedMdlParameter().text.empty() ? PickedReference{{}, {}, kPickPart | kPickEnabled}
                                                      : Prefilled(RememberedMdlParameter());
  // For an existing slot the state comes from the slot, not from its name: a fixed text sets
  // kPickThird alone, otherwise the slot's own enabled bit is taken.
  if (slot < graph->paramCount) {
    reference.flags &= ~(kPickEnabled | kPickThird);
    reference.flags |= edited->hasFixedText ? kPickThird : edited->ref.flags & kPickEnabled;
  }
  const PickerSource source = CircuitChoices(*engine_);
  COptimizeOptionsDlg picker(this, reference, source, false, false, kPickerModelTemplate);
  const int end = picker.DoModal();
  engine_->EndUserRun(*part);
  // The end button removes a slot only if it exists; on the empty slot after the last it does
  // nothing. Cancel changes nothing either.
  if (end == kPickerEndButton && slot < graph->paramCount)
    MdlDeleteSlot(*engine_, slot);
  else if (end == kIdOk) {
    Remember(RememberedMdlParameter(), reference);
    MdlApplySlotEdit(*engine_, slot, PickedDescription(reference), reference.flags, saved);
  }
  // Must be open again before ShowPart, whose call of UpdateReferenceButtons would otherwise leave
  // the buttons disabled.
  engine_->SetRunLock(1);
  if (doc.modified) Changed();
  ShowPart(true, true);
}

// Follows the steps of EditParameterSlot for the three conditions. These have no fixed or disabled
// state, so no values need saving and the reference is offered as enabled.
void CMDLView::EditMeasurementCondition(int index) {
  MdlPart* part = Model().currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!Accepting() || !part || !part->IsUser() || !graph || graph->circuitFile.empty()) return;
  if (index < 0 || index > 2) return;
  if (RunningMdlEngine() && RunningMdlEngine() != engine_.get()) return;
  engine_->SetRunLock(0);
  engine_->PrepareGraphRun(*part, engine_->GraphIndex(), false);
  // The remembered reference is used only for an empty condition; a condition with a name opens on
  // its own.
  PickedReference reference = graph->conditionNames[index].empty() && !RememberedMdlCondition().text.empty()
                                  ? Prefilled(RememberedMdlCondition())
                                  : PickedFromText(graph->conditionNames[index]);
  reference.flags |= kPickEnabled;
  const PickerSource source = CircuitChoices(*engine_);
  COptimizeOptionsDlg picker(this, reference, source, false, true, kPickerModelTemplate);
  const int end = picker.DoModal();
  engine_->EndUserRun(*part);
  // An empty condition has nothing to delete, so the end button then only closes the picker.
  if (end == kPickerEndButton && !graph->conditionNames[index].empty())
    MdlDeleteCondition(*engine_, index);
  else if (end == kIdOk) {
    Remember(RememberedMdlCondition(), reference);
    MdlApplyConditionEdit(*engine_, index, PickedDescription(reference));
  }
  engine_->SetRunLock(1);
  if (Model().modified) Changed();
  ShowPart(true, true);
}

void CMDLView::ShowParameterValues() {
  CMDLDoc& doc = Model();
  // Marks the span in which the field texts are set by code rather than typed by the user.
  fillingParameters_ = true;
  int position = 0;
  std::string texts[kMdlMaxSlots];
  // Slots scrolled out of view are worked through as well, because position advances from one slot
  // to the next and the visible rows depend on the count before them.
  for (int j = 0; j < doc.fieldCount && j < kMdlMaxSlots; ++j)
    texts[j] = MdlSlotValueText(*engine_, j, &position);
  for (int r = 0; r < kMdlParamRows; ++r) {
    const int slot = paramScroll_ + r;
    SetTextIfChanged(params_[r], slot < doc.fieldCount ? texts[slot] : std::string());
  }
  fillingParameters_ = false;
}

void CMDLView::ShowConditionFields() {
  std::string labels[3], fields[3];
  MdlConditionFields(*engine_, labels, fields);
  for (int r = 0; r < 3; ++r) {
    SetTextIfChanged(measLabels_[r], labels[r]);
    SetTextIfChanged(meas_[r], fields[r]);
  }
}

// Brings the controls in line with the current part and graph. It does not move them, so a change
// of part type or column count needs LayoutControls first.
void CMDLView::ShowPart(bool redraw, bool evaluate) {
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  MdlGraph* graph = CurrentGraph();
  UpdateReferenceButtons();
  // The fields show the current graph's parameters.
  if (part) part->TransferParameters(engine_->GraphIndex(), false, doc.workValues, part->values.data());
  if (part && graph) {
    for (int c = 0; c < 3; ++c) SetTextIfChanged(headings_[c], GetColumnHeading(*part, *graph, c));
    FillDataCells();
    ShowParameterLabels();
    ShowParameterValues();
    if (part->IsUser()) {
      // Blocked so that showing the stored analysis does not look like a choice by the user. An
      // index of -1 leaves the box without a selection.
      const QSignalBlocker block(analysis_);
      analysis_->setCurrentIndex(std::clamp(graph->analysisIndex, -1, 2));
      SetTextIfChanged(circuit_, graph->circuitFile);
    }
    local_->setChecked(graph->localSettings != 0);
    logError_->setChecked(graph->logError != 0);
  }
  if (part) {
    const std::string* texts[4] = {&part->name, &part->source, &part->memo, &part->author};
    for (int k = 0; k < 4; ++k) SetTextIfChanged(header_[k], *texts[k]);
    const int mt = ModelTypeOfPart(part->type, part->polarity);
    SetTextIfChanged(deviceCaption_, part->IsUser() ? std::string("User") : GetModelTypeName(mt));
    char caption[64];
    // Counted from 1 for the user: the first of three parts reads "Part 1 of 3".
    std::snprintf(caption, sizeof caption, "Part %d of %d", doc.IndexOfPart(part) + 1, doc.PartCount());
    SetTextIfChanged(partCaption_, caption);
    engine_->rebuildTables = true;
    ShowConditionFields();
  } else {
    partCaption_->clear();
    deviceCaption_->clear();
  }
  if (redraw) {
    // Qt merges several updates into one paint. Adding to the flag keeps an earlier request for
    // evaluation alive when a later call asks only for a redraw.
    evaluateOnPaint_ = evaluateOnPaint_ || evaluate;
    update();
  }
}

void CMDLView::SelectPartAt(int index) {
  if (MdlPart* part = Model().Part(index)) SelectPart(part);
}

// The engine has to know the part before the layout runs, since the part's type and graphs decide
// which panes and fields appear. Both scroll positions return to the start, as the old ones belong
// to another part.
void CMDLView::SelectPart(MdlPart* part) {
  ActingScope acting(this);
  firstRow_ = 0;
  paramScroll_ = 0;
  paramBar_->setValue(0);
  evaluateOnPaint_ = true;
  engine_->SelectPart(part);
  LayoutControls(width(), height(), 1);
  ShowPart(true, true);
}

// The argument is not used: a refresh is always a full layout followed by refilling and
// evaluation.
void CMDLView::RefreshView(std::uint32_t) {
  LayoutControls(width(), height(), 1);
  ShowPart(true, true);
}

std::string CMDLView::TitleParameterText(int g) const {
  const CMDLDoc& doc = Model();
  const MdlPart* part = doc.currentPart;
  const MdlGraph* graph = part ? part->GetGraph(g) : nullptr;
  if (!graph || part->type == kMdlOpamp) return {};
  std::string text = GetGraphMenuName(*part, *graph) + ": ";
  // Counts active slots only, because workValues is packed without the inactive ones. It must not
  // advance for a skipped slot, or later names would get the wrong values.
  int k = 0;
  for (int i = 0; i < graph->paramCount && i < kMdlMaxSlots; ++i) {
    if (part->IsUser() && !part->IsSlotActive(g, i)) continue;
    char cell[160];
    const std::string value = Trim(
        FormatNumber(doc.workValues[k++], doc.valueFormat.digits, doc.valueFormat.letter, kMdlNumberFlags));
    // A pair longer than 159 characters is cut. The blank after each pair separates it from the
    // next, and the last one is trimmed.
    std::snprintf(cell, sizeof cell, "%s=%s ", part->GetParameterName(g, i).c_str(), value.c_str());
    text += cell;
  }
  return Trim(text);
}

// Parameter fields get a text made from the slot they currently show, so it changes with
// scrolling. All titles share one resource text, and so do all cells.
std::string CMDLView::StatusHelp(int id) const {
  char text[512];
  if (id >= kMdlParamField && id < kMdlParamField + kMdlParamRows) {
    const CMDLDoc& doc = Model();
    const MdlPart* part = doc.currentPart;
    MdlGraph* graph = part ? const_cast<MdlPart*>(part)->GetGraph(doc.currentGraph[part->type]) : nullptr;
    const int slot = paramScroll_ + id - kMdlParamField;
    const MdlSlot* s = graph ? MdlSlotOf(*graph, slot) : nullptr;
    if (!s) return {};
    const int g = doc.currentGraph[part->type];
    // A user part's parameters are references into its circuit and have no catalogue description,
    // so the name alone is shown.
    if (part->IsUser()) return part->GetParameterName(g, slot);
    const ModelParameter* p = ModelParamRecord(ModelTypeOfPart(part->type, part->polarity), s->index);
    return part->GetParameterName(g, slot) + ":" + (p && p->Description ? p->Description : "");
  }
  if (id >= kMdlTitle && id < kMdlTitle + kMdlMaxGraphs) return LoadResString(text, sizeof text, kMdlTitle);
  if (id >= kMdlCell && id < kMdlCell + kCells) return LoadResString(text, sizeof text, kMdlCell);
  return LoadResString(text, sizeof text, id);
}

// Gives the values under the cursor for the pane it is in, or an empty text outside the panes and
// while the window is busy.
std::string CMDLView::CursorCoordinates(QPoint point) const {
  if (busy_) return {};
  const MdlPart* part = Model().currentPart;
  if (!part || part->type == kMdlOpamp) return {};
  for (int g = 0; g < part->graphCount && g < kMdlMaxGraphs; ++g) {
    const MdlRect& r = engine_->graphRects[g];
    const MdlGraph* graph = part->GetGraph(g);
    if (r.Empty() || !graph || !graph->plotFlag || (part->type == kMdlMosfet && g == 6)) continue;
    // The borders belong to the pane, matching its inclusive right and bottom.
    if (point.x() < r.left || point.x() > r.right || point.y() < r.top || point.y() > r.bottom) continue;
    char text[256];
    std::snprintf(text, sizeof text, "%s=%g,%s=%g", GetColumnHeading(*part, *graph, 0).c_str(),
                  engine_->PixelToValue(g, point.x(), 0), GetColumnHeading(*part, *graph, 1).c_str(),
                  engine_->PixelToValue(g, point.y(), 1));
    std::string out = text;
    if (graph->columnKind == 3) {
      // Nearness is measured in screen pixels, so both axes count alike whatever their units and
      // whether or not they are logarithmic.
      const int family =
          engine_->NearestPointFamily(g, point.x(), point.y(), [&](int i, double* x, double* y) {
            int px = 0, py = 0;
            engine_->PointToPixel(g, i, &px, &py);
            *x = px;
            *y = py;
          });
      std::snprintf(text, sizeof text, ",%s=%d", GetColumnHeading(*part, *graph, 2).c_str(), family);
      out += text;
    }
    return Trim(out);
  }
  return {};
}

// ------------------------------------------------------------------- painting

void CMDLView::paintEvent(QPaintEvent*) {
  // Can change more than pixels: the engine may evaluate here, and the parameter fields are
  // refilled with the result.
  MdlPart* part = Model().currentPart;
  ActingScope acting(this);
  // While a fit runs on this window its engine is mid-evaluation: the
  // panes show what was drawn last instead of evaluating again. The
  // evaluation comes before the painter: a user graph's test circuit runs
  // with events processed, and a paint of this window meanwhile must not
  // find a painter already open on it.
  if (part && !busy_ && !engine_->inDrawing && RunningMdlEngine() != engine_.get()) {
    // The pending request is passed on and then cleared, so later paints redraw without evaluating
    // again until something asks for it.
    engine_->DrawGraphs(-1, evaluateOnPaint_);
    evaluateOnPaint_ = false;
    // A drawing may change what the parameter fields show (the fit's
    // values, a graph's estimates).
    ShowParameterValues();
  }
  QPainter painter(this);
  CPainterDC dc(&painter);
  const MdlPaneColours colours = PaneColoursOf(Model());
  // The background is filled even without a part, so an empty document shows its window colour.
  FillWindowColour(dc, {0, 0, width(), height()}, colours.window);
  if (!part) return;
  // Selected before the panes are drawn, since PaintMdlGraph takes its text metrics from the
  // current font.
  dc.SelectFont(ScaleFont());
  for (int g = 0; g < part->graphCount && g < kMdlMaxGraphs; ++g)
    if (!engine_->graphRects[g].Empty())
      PaintMdlGraph(dc, *engine_, g, colours, labelWidth_, labelHeight_, panelShown_ ? panelLeft_ : width());
}

// LayoutControls sizes the axis margins with this same font, so the labels fit their strips. An
// unset record falls back to the window's font.
LogFont CMDLView::ScaleFont() const {
  const FontDesc& scale = Model().appearance[5].font;
  if (scale.IsUnset()) return FromQFont(font(), logicalDpiY());
  LogFont font;
  scale.ToLogFont(&font);
  return font;
}

void CMDLView::resizeEvent(QResizeEvent* event) {
  CIOView::resizeEvent(event);
  // The layout runs in mode 1, so the panes in the engine match the new size before the next
  // paint.
  ActingScope acting(this);
  LayoutControls(width(), height(), 1);
}

void CMDLView::DrawPointMarker(CDC& dc, QPoint at) const {
  PenSpec pen;
  pen.colour = PaneColoursOf(Model()).points;
  // XOR drawing undoes itself: drawing the marker again at the same place restores the pixels, so
  // it can follow the mouse without a repaint. Copy mode is set again at the end.
  dc.SetROP2(kRop2XorPen);
  dc.SelectPen(pen);
  BrushSpec hollow;
  hollow.kind = BrushSpec::Hollow;
  dc.SelectBrush(hollow);
  dc.Rectangle({at.x() - 3, at.y() - 3, at.x() + 4, at.y() + 4});
  dc.SetROP2(kRop2CopyPen);
}

// ------------------------------------------------------------------- frame

CMDLFrame::CMDLFrame() { kind = kKindModelProgram; }

namespace {

// Takes over doc: if no view can be made, the document is closed and deleted, and the caller must
// not touch it after a null result.
CMDIView* ShowModelDocument(CMDLFileDoc* doc, const std::string& path) {
  auto* view = dynamic_cast<CMDLView*>(CreateFrameAndView(doc, path.c_str()));
  if (!view) {
    CloseAndDeleteDocument(doc);
    return nullptr;
  }
  IODocumentHost().ShowAndActivate(doc);
  // A file without a current part opens on its first one. An empty document goes on with none.
  if (CMDLDoc& model = doc->model; !model.currentPart && model.PartCount() > 0)
    model.currentPart = model.Part(0);
  // The part is selected before its first shown graph is looked for, and the refresh then lays out
  // the window for that graph.
  view->SelectPart(doc->model.currentPart);
  if (view->FileDocument()->model.currentPart) view->FileDocument()->model.SelectFirstShownGraph();
  view->RefreshView(0);
  // The side panel's Model tab shows the new document.
  ShowModelPanel();
  RefreshPanels(kPanelModel);
  return view;
}

}  // namespace

// False means the document is of another kind. True means it was recognised, even if memory ran
// out, so the caller still has to check both pointers. Without a frame no view is made.
bool MakeModelProgramFrame(CDoc* document, CMDIFrame** frame, CMDIView** view) {
  auto* model = dynamic_cast<CMDLFileDoc*>(document);
  if (!model) return false;
  *frame = new (std::nothrow) CMDLFrame;
  *view = *frame ? new (std::nothrow) CMDLView(model) : nullptr;
  return true;
}

CMDIView* OpenModelProgramWindow(const std::string& path) {
  // The fits need the parameter limits.
  EnsureLimitTables();
  // A file already open in a window is brought to the front instead of being read a second time,
  // so there are never two editable copies from this path.
  if (CDoc* open = FindOpenDocByPath(path.c_str()); open && open->view) {
    IODocumentHost().ShowAndActivate(open);
    return open->view;
  }
  auto* doc = new (std::nothrow) CMDLFileDoc;
  if (!doc) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, path.c_str());
    return nullptr;
  }
  doc->pathName = path;
  // A reader failure is reported with the path; the window does not open.
  if (doc->model.LoadFile(path) != 0) {
    // No frame or view exists yet, so a plain delete is enough here, unlike the failure case in
    // ShowModelDocument.
    delete doc;
    return nullptr;
  }
  // The parameter format is not in the file: the program's.
  doc->model.valueFormat = MdlDefaultFormat(2);
  // Done after the load, so that what was just read counts as unchanged and its file time is the
  // one on record.
  doc->untitled = 0;
  doc->model.modified = false;
  doc->UpdateFileTime();
  return ShowModelDocument(doc, path);
}

CMDIView* NewModelProgramWindow(const std::string& path) {
  EnsureLimitTables();
  auto* doc = new (std::nothrow) CMDLFileDoc;
  if (!doc) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, path.c_str());
    return nullptr;
  }
  doc->pathName = path;
  // The factory colours come first and the user's defaults go over them, so the defaults decide
  // where both set a value.
  ApplyFactoryAppearance(doc->model);
  ApplyMdlDefaults(doc->model, true);
  doc->untitled = 1;
  // A new document counts as changed from the start, because its contents are not in any file yet.
  doc->SetModified(1, 1);
  return ShowModelDocument(doc, path);
}

}  // namespace orvx
