// The Monte Carlo histogram window on the desktop: its view (the histogram
// painted by the histogram painter, the list of the runs' values, the four
// statistics fields, the total and run count, and the X and Y axis edits
// with their Auto boxes and the bar count), its frame, the analysis
// commands that add such a window after a Monte Carlo run, show one and
// list them, and the circuit file's record of the windows.
#pragma once

// The document comes before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "plots/montecarlo/mc_doc.h"
// clang-format on

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/plot_view/mc_histogram_view.h"

class QCheckBox;
class QPoint;
class QRect;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QListWidget;

namespace orvx {

class CCTDoc;
class CCirDoc;
class CG2DDoc;
class WorstCaseHistograms;
struct MonteCarloWindow;

// Controls of the window.
inline constexpr int kMcRunList = 13902;
inline constexpr int kMcStatLabelFirst = 13903;  // to 13906
inline constexpr int kMcStatValueFirst = 13907;  // to 13910: minimum, mean, maximum, sigma
inline constexpr int kMcTotalField = 13911;
inline constexpr int kMcAxisLabels[3] = {13912, 13913, 13914};
inline constexpr int kMcXEdits[3] = {13915, 13916, 13917};
inline constexpr int kMcAutoX = 13918;
inline constexpr int kMcYEdits[3] = {13919, 13920, 13921};
inline constexpr int kMcAutoY = 13922;
inline constexpr int kMcRunsField = 13923;
inline constexpr int kMcBarCountEdit = 13925;
inline constexpr int kMcBarCountLabel = 13926;
// The main window's commands: the first window shown (of ten), the list.
inline constexpr int kCmdMonteCarloShowFirst = 17371;

class CMCView : public CMDIView {
 public:
  explicit CMCView(CMCDoc* document, QWidget* parent = nullptr);
  ~CMCView() override;
  CMCDoc* HistogramDocument() const { return doc_; }
  QWidget* Control(int id) const;
  QWidget* Canvas() const { return canvas_; }
  const McHistogramPaint& LastPaint() const { return paint_; }
  // The values collected again, the run list filled, the histogram drawn.
  void Refresh();
  void FillRunList();
  // After a paint: the statistics fields and the axis edits.
  void ShowPaintResults();
  // Selects the list entry of a run branch (nothing when none has it).
  void SelectRun(int branch);
  // The property sheet (1 properties, 2 a new window); 1 with OK.
  int EditProperties(int mode);
  void OnProperties() override;
  // A shape dragged out over the histogram with a shape tool: one "Add %s"
  // undo step; the select tool again.
  void AddShape(int kind, const QRect& box);
  // A new object of the kind, first in the list, in its default style: one
  // undo step "Add <kind>"; null (reported) when memory runs out.
  PlotGraphicObject* NewObject(int kind);
  // The select tool's click: the object under the point selected, every
  // other one not (the message is never picked).
  void SelectObjectAt(const QPoint& point);
  bool HasSelectedObject() const;
  // The object under a canvas point (the message never), the first of the
  // list winning; null when none.
  PlotGraphicObject* ObjectAt(const QPoint& point) const;
  // The corner handle of a selected object under the point: its point mask
  // (0x100 x1 or 0x200 x2, with 0x400 y1 or 0x800 y2), 0 when none.
  unsigned HandleAt(const QPoint& point, PlotGraphicObject** object) const;
  // A drag of the select tool: the selected objects move by the canvas
  // pixels (one "Move" step for the whole drag), or the object's handle
  // follows the mouse ("Resize Object").
  void BeginObjectDrag(const QPoint& point, PlotGraphicObject* object, unsigned handle);
  void DragObjectsTo(const QPoint& point);
  void EndObjectDrag() { drag_ = {}; }
  bool ObjectDragging() const { return drag_.active; }
  // A double click on an object: the object is selected alone and its
  // editor opens (a picture's dialog, a text's sheet, else the element
  // editor); false when none is there and the properties should open.
  bool OpenObjectAt(const QPoint& point);
  // The polygon tool: the first click makes the polygon (one "Add Poly"
  // step), every click after it adds a vertex; a click on the last vertex
  // again, a double click or another tool ends it, closed.
  void AddPolygonPoint(const QPoint& point);
  void FinishPolygon();
  // The polygon being drawn (null: none).
  PlotGraphicObject* DrawnPolygon() const;
  // A polygon's vertex on the canvas.
  QPoint VertexOnCanvas(const PlotGraphicObject& polygon, int vertex) const;
  void SetToolMode(int tool) override;
  // Clear (Delete): the selected objects go, as one undo step.
  void Clear() override;
  // The selected objects to the plot windows' object clipboard (Cut also
  // takes them away, one "Cut" step); Paste puts the clipboard's objects
  // over the histogram a little below and right of where they were, one
  // "Paste" step, selected.
  void Cut(int refresh) override;
  void Copy() override;
  void Paste() override;
  bool UpdateCommand(CmdUIState& cmd) override;
  bool OnCommand(int id) override;
  void PaintInto(CDC& dc, const RectI& rect);
  void PaintInto(CDrawContext& ctx, const RectI& rect);
  // The window goes while its document stays with the circuit.
  void ReleaseDocument() { doc_ = nullptr; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Up and Down in an axis edit move among the three edits of its axis.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void EditFinished(int id);
  void AutoClicked(int axis);
  void RunSelected();
  CMCDoc* doc_;
  QWidget* canvas_ = nullptr;
  QListWidget* runList_ = nullptr;
  std::map<int, QWidget*> controls_;
  McHistogramPaint paint_;
  bool filling_ = false;
  bool polygonDrawing_ = false;
  struct ObjectDrag {
    bool active = false;
    bool undoSaved = false;
    PlotGraphicObject* object = nullptr;  // the resized one
    unsigned handle = 0;                  // 0: the selection moves
    QPoint last;
  } drag_;
};

class CMCFrame : public CMDIFrame {
 public:
  CMCFrame();

 protected:
  // A histogram its circuit still lists keeps its document: the window
  // goes, its placement stays with the document.
  void closeEvent(QCloseEvent* event) override;
};

// Command 17366: a new histogram over the analysis plot, its sheet opened
// on the expression of the plot's selected curve; Cancel closes it again.
CMCDoc* NewMonteCarloHistogram(CG2DDoc& analysis);
// The analysis has Monte Carlo runs and no run goes on.
bool NewMonteCarloHistogramEnabled(CG2DDoc* analysis);
std::vector<CMCDoc*> MonteCarloWindowsOf(CCTDoc* circuit, int analysisType);
// Shows the n-th histogram of the analysis, making its window again when
// it was closed.
void ShowMonteCarloWindow(CCTDoc* circuit, int analysisType, int n);
void OpenMonteCarloWindowList(CCTDoc* circuit, int analysisType, QWidget* owner);
// Every histogram of the analysis collects from its first run next (a run
// begins).
void ResetMonteCarloWindows(CG2DDoc& analysis);
// The analysis the histogram belongs to is left: its window closes as its
// own close does (the circuit keeps the document), and the analysis's next
// set-up opens it again where it was.
void CloseMonteCarloWindowWithAnalysis(CMCDoc& doc);
void ReopenMonteCarloWindow(CMCDoc& doc);
// Every histogram of the analysis collects its values again (after a run).
void RefreshMonteCarloWindows(CG2DDoc& analysis);
// The circuit file's records of the histograms, and the windows they
// saved opened again over the analysis plot (once per schematic).
void StoreMonteCarloWindows(CCirDoc& schematic);
void OpenSavedMonteCarloWindows(CG2DDoc& plot);
// A histogram document set from its saved record, collecting from the
// runs of its parent plot; 0, or the code of objects it could not take.
int MonteCarloDocumentFromRecord(CMCDoc& doc, const MonteCarloWindow& record);
void InstallMonteCarloWindows();

// The worst-case analysis's Monte Carlo spreads, read from the analysis's
// histogram windows: an output's window is the first whose expression is
// the output (without regard to case), made and shown when asked to; the
// windows are emptied before the analysis's Monte Carlo runs, collect
// after each case and, when live says so, are repainted as the
// calculation paces it. While a worst-case calculation runs without live
// the windows show no bars.
std::unique_ptr<WorstCaseHistograms> MonteCarloWindowHistograms(CG2DDoc& analysis,
                                                                std::function<bool()> live);
// After such a calculation: the analysis's windows show what they hold
// (their run lists filled, their histograms painted).
void ShowMonteCarloWindowsAgain(CG2DDoc& analysis);

}  // namespace orvx
