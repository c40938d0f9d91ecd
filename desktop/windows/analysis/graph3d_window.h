// The 3D plot window on the desktop: its view (the surface of a stepped
// run painted as coloured cells inside a box of three walls, with the wall
// grid, tick labels, axis titles, title and graphic objects), turning the
// plot with the right button, the view and step-rotation commands of its
// tool bar, the cursor table onto the clipboard, its frame, and the analysis
// commands that add such a window after a stepped run and show one.
#pragma once

// The document comes before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "plots/graph3d/graph3d_doc.h"
// clang-format on

#include <QImage>
#include <QLine>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "desktop/gui/draw_context.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"

class QCloseEvent;

namespace orvx {

class CCTDoc;
class CCirDoc;
struct Graph3DWindow;

// The turns by 10 degrees about X, Y and Z, up and down.
inline constexpr int kCmdGraph3DShowFirst = 14603;

inline constexpr int kG3DFlashTimer = 5679;
inline constexpr int kG3DFlashPeriodMs = 750;
inline constexpr int kG3DFlashHiddenMs = 125;
// The smallest height of the title's font (pixels).
inline constexpr int kG3DTitleMinHeight = 10;

// How a picture of the plot is drawn: on the screen, or on paper (a print
// or its preview: the cells filled with one colour each from 120 levels,
// the background white unless colours are printed), and in grey and
// black for monochrome output.
struct Graph3DPaintMode {
  bool paper = false;
  bool monochrome = false;
  bool colourBackground = true;
};

// One tick label or axis title as drawn: its text, the axis (0 X, 1
// value, 2 Z) and the four corners of its turned rectangle (top left, top
// right, bottom right, bottom left of the text).
struct Graph3DLabelBox {
  int axis = 0;
  bool title = false;
  std::string text;
  PointI corner[4];
};

// What the tick labels and axis titles are drawn from: the projection, the
// displayed bounds of each axis (as values, and in axis space), the axes'
// kinds, and the settings' formats, log-label options, font and colour.
struct Graph3DScaleInput {
  const Graph3DTransform* transform = nullptr;
  const Graph3DSettings* settings = nullptr;
  double bounds[3][2] = {};
  double lo[3] = {}, hi[3] = {};
  Graph3DAxes axes;
  std::string titles[3];
  int divisions[3] = {5, 5, 5};  // of each linear axis
};

// The tick labels and axis titles of the box, each axis's labels turned to
// the direction that leads out of the box from its label edge and placed
// outside it. With `measure`, nothing is drawn: the rectangle only widens to
// take in the labels and titles (the window's fit). `drawn` hears every
// label and title drawn.
void DrawGraph3DScales(CDC& dc, const Graph3DScaleInput& in, RectI* measure,
                       std::vector<Graph3DLabelBox>* drawn = nullptr);

// What the last paint drew, for the window's own checks and tests.
struct Graph3DPaint {
  bool drawn = false;
  int cells = 0;
  QRect box;  // bounds of the projected box
  int titleLines = 0;
  int frontWalls = 0;             // walls drawn over the surface
  std::vector<QLine> frontLines;  // their grid lines and axis edges
  int objects = 0;                // graphic objects in the document when drawn
  std::vector<Graph3DLabelBox> labels;
};

class CG3DView : public CMDIView {
 public:
  explicit CG3DView(CG3DDoc* document, QWidget* parent = nullptr);
  CG3DDoc* Graph() const { return doc_; }
  QWidget* Canvas() const { return canvas_; }
  const Graph3DPaint& LastPaint() const { return paint_; }
  // The grid built again from the analysis and the window repainted.
  void Refresh();
  // The whole picture into an image of the canvas's size.
  void PaintScene(QImage& image);
  void PaintScene(QImage& image, const Graph3DPaintMode& mode);
  // The plot printed into a rectangle of the drawing context (a print or
  // its preview), laid out as a screen window of the rectangle's size.
  void PrintInto(CDrawContext& ctx, const RectI& rect, int screenDpi);
  // The flash timer's tick: with "Flash Cursor" on, the focus in the
  // window and cursor mode, the cursors are hidden for a moment. True
  // when they were.
  bool FlashTick();
  bool CursorsHidden() const { return cursorsHidden_; }
  int Flashes() const { return flashes_; }
  // The shape tools' states, and the shape tools and the cursor keys the
  // window's own keys give; its other commands are registered once each.
  bool UpdateCommand(CmdUIState& cmd) override;
  bool OnCommand(int id) override;
  // The property sheet (double-click or the window's properties command).
  void OnProperties() override;
  void ReleaseDocument() {
    doc_ = nullptr;
    SetDocument(nullptr);
  }

  bool CursorMode() const { return cursorMode_; }
  // The shape the current tool drags out over the plot (0: none): one of
  // the analysis views' shape tools, outside cursor mode, while the plot
  // has its surface and no run goes on unpaused.
  int ShapeKind() const;
  // A shape dragged out from one canvas point to another: a new graphic
  // object over the plot in the window's plot-area units (one "Add <kind>"
  // undo step); false when none was made.
  bool AddShape(int kind, QPoint from, QPoint to);
  // Cursor mode: the cursor (0 left, 1 right) to the grid point nearest to
  // a point inside the plotted box; false when none is.
  bool PlaceCursorAt(int cursor, QPoint at);
  // Right-button turning (the canvas forwards its mouse events).
  void BeginTurn(QPoint at);
  void Turn(QPoint at);
  void EndTurn();
  bool Turning() const { return turning_ == 1; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InstallCommands();
  void Repaint();
  CG3DDoc* doc_;
  QWidget* canvas_ = nullptr;
  Graph3DPaint paint_;
  int turning_ = -1;
  QPoint turnAt_;
  bool reduced_ = false;
  bool cursorMode_ = false;
  bool cursorsHidden_ = false;
  int flashes_ = 0;
  int activeCursor_ = 0;
  std::vector<QPoint> screen_;  // the grid's points as last painted
  QPolygon outline_;            // the box's outline as last painted
  int savedPatches_[2] = {0, 0};
};

class CG3DFrame : public CMDIFrame {
 public:
  CG3DFrame();
};

// Command 14600: a new 3D plot of the analysis plot's selected curve over
// its stepped runs.
CG3DDoc* NewGraph3DPlot(CG2DDoc& analysis);
// The analysis holds at least two runs and no run goes on.
bool NewGraph3DPlotEnabled(CG2DDoc* analysis);
std::vector<CG3DDoc*> Graph3DWindowsOf(CCTDoc* circuit, int analysisType);
void ShowGraph3DWindow(CCTDoc* circuit, int analysisType, int n);
// The analysis's 3D plots in the Windows dialog.
void OpenGraph3DWindowList(CCTDoc* circuit, int analysisType, QWidget* owner);
// Every 3D plot of the analysis built again (after a run).
void RefreshGraph3DWindows(CG2DDoc& analysis);
// The analysis the plot belongs to is left: its window closes, the circuit
// keeps the document (saved with it) and the analysis's next set-up opens
// the window again.
void CloseGraph3DWindowWithAnalysis(CG3DDoc& doc);
void ReopenGraph3DWindow(CG3DDoc& doc);
// The circuit file's records of the 3D plots, and the windows they saved
// opened again over the analysis plot (once per analysis kind).
void StoreGraph3DWindows(CCirDoc& schematic);
void OpenSavedGraph3DWindows(CG2DDoc& plot);
// A 3D plot document set from its saved record.
void Graph3DDocumentFromRecord(CG3DDoc& doc, const Graph3DWindow& record);
void InstallGraph3DWindows();

}  // namespace orvx
