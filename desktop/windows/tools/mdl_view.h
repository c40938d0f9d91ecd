// The model program window: a .mdl document in a frame whose view shows
// one part at a time - its header fields, a pane per shown graph with the
// data points, the fitted model curve and the axes, and a panel with the
// current graph's data grid, parameters and measurement conditions. The
// view lays its controls out itself, commits what is typed into the
// document, moves the focus through the data grid, adds and drags points
// with the mouse and answers the window's commands through the headless
// fitting engine it owns (tools/model). Opened by File Open and File New.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The model program's headers come before any of Qt's, whose keyword
// macros would take their "slots" members.
// clang-format off
#include "core/commands/command_ids.h"
#include "tools/model/fit_runner.h"
#include "tools/model/graph_axes.h"
#include "tools/model/mdl_commands.h"
#include "desktop/gui/draw_context.h"
#include "desktop/windows/documents/io_view.h"
#include "desktop/windows/tools/mdl_window.h"
// clang-format on

#include <QMenuBar>
#include <QPoint>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;

namespace orvx {

// The last parameter reference and measurement condition a user entered in
// any model program window while the program runs: they prefill the picker
// when an empty slot or condition is edited. Flags are the picker's kind bits.
struct MdlRememberedReference {
  std::uint32_t flags = 0;
  std::string text;  // empty: nothing entered yet
};
MdlRememberedReference& RememberedMdlParameter();
MdlRememberedReference& RememberedMdlCondition();

// Control ids of the window.
inline constexpr int kMdlHeaderField = 7202;  // Name, Source, Memo, Author: 7202 to 7205
inline constexpr int kMdlPane = 7206;         // graph panes 7206 to 7215
inline constexpr int kMdlTitle = 7216;        // graph titles 7216 to 7225
inline constexpr int kMdlDataBar = 7226;
inline constexpr int kMdlParamBar = 7227;
inline constexpr int kMdlCell = 7230;        // column c, row r: 7230 + 15c + r
inline constexpr int kMdlParamField = 7291;  // 7291 to 7298
inline constexpr int kMdlMeasField = 7300;   // 7300 to 7302
inline constexpr int kMdlAnalysisType = 7303;
inline constexpr int kMdlCircuitField = 7304;
inline constexpr int kMdlCircuitButton = 7305;
inline constexpr int kMdlLocalSettings = 7307;
inline constexpr int kMdlLogError = 7308;
inline constexpr int kMdlParamButton = 7320;  // 7320 to 7327
inline constexpr int kMdlMeasButton = 7410;   // 7410 to 7412
inline constexpr int kMdlRows = 15;
inline constexpr int kMdlParamRows = 8;
// Focus keys as the window's commands.

// The window's file document: the model program document it reads and
// writes.
class CMDLFileDoc : public CIODoc {
 public:
  CMDLFileDoc();
  CMDLDoc model;
  // The document's branch is open in the side panel's tree; kept across
  // the tree's rebuilds.
  bool panelExpanded = false;
  int WriteToFile(const char* path) override;
  CIODoc* Reload() override;
};

// What the panes are drawn with (the document's appearance records).
struct MdlPaneColours {
  ColorValue window = 0xC0C0C0, curve = 0x0000FF, points = 0x800000, grid = 0x808080, background = 0xFFFFFF,
             scale = 0;
};
MdlPaneColours PaneColoursOf(const CMDLDoc& doc);
// The factory colours of a new document's six appearance records (window
// background the system's button face, curve navy, points red, grid
// white, graph background silver, scale navy), until the program-wide
// defaults of the preferences give others.
void ApplyFactoryAppearance(CMDLDoc& doc);

// Draws graph g of the engine's current part as its last drawing scaled
// it: the pane's background, the label strips, both axes with grid and
// labels, the data points and the model curve. labelWidth and labelHeight
// are the axis margins; measureLeft bounds the bottom strip (the panel's
// left edge). Nothing for a graph that could not be plotted but its
// background.
void PaintMdlGraph(CDC& dc, MdlFitRunner& engine, int g, const MdlPaneColours& colours, int labelWidth,
                   int labelHeight, int measureLeft);
// One axis (0 x, 1 y) of a pane: grid lines and labels from low to high
// (decades on a logarithmic axis); the end values go to the graph's range
// texts.
void DrawMdlAxis(CDC& dc, const CMDLDoc& doc, MdlGraph& graph, const MdlPart& part, bool logarithmic,
                 double low, double high, double pixelsPerUnit, int axis, int labelPosition,
                 const MdlRect& pane, const MdlPaneColours& colours);

// A user graph's test circuit as the browse button takes it: the typed
// name completed through the data search paths (left as typed when no
// search finds it) is where the file dialog starts; the chosen file is
// named again relative to the folders the typed name's "<Group>" prefix
// (or the data paths) search, when that finds the same file.
std::string CompleteCircuitFile(const std::string& typed);
std::string RelativeCircuitFile(std::string chosen, const std::string& typed);

class CMDLView : public CIOView {
 public:
  explicit CMDLView(CMDLFileDoc* document, QWidget* parent = nullptr);
  ~CMDLView() override;

  CMDLFileDoc* FileDocument() const { return doc_; }
  CMDLDoc& Model() const;
  MdlFitRunner& Engine() const { return *engine_; }
  MdlWindowState WindowState() const;

  void RefreshView(std::uint32_t hints) override;
  // The window's registered commands, then those of the view it is built on.
  bool OnCommand(int id) override { return Commands().Run(id) || CIOView::OnCommand(id); }
  bool UpdateCommand(CmdUIState& cmd) override { return QueryRegistered(cmd) || CIOView::UpdateCommand(cmd); }
  // Makes the part of that index current and shows it (nothing for a bad
  // index).
  void SelectPartAt(int index);

  // Lays the controls out for the client size (mode 1 full, 2 panes only,
  // 3 full with only the data cells repainted).
  void LayoutControls(int width, int height, int mode);
  // Fills every field of the current part; with redraw the panes again.
  void ShowPart(bool redraw, bool evaluate);
  void SelectPart(MdlPart* part);
  void FillDataCells();
  void ShowParameterLabels();
  void ShowParameterValues();
  void ShowConditionFields();
  // The "..." buttons and the label double-clicks of a user part: the
  // reference editor over the bound test circuit's parts, models and
  // symbols for a parameter slot or a measurement condition.
  void EditParameterSlot(int slot);
  void EditMeasurementCondition(int index);
  // The buttons act while the window accepts input on a user graph with a
  // test circuit.
  void UpdateReferenceButtons();
  void UpdateTitleFonts();
  void ShowGraphTitle(int graph, const std::string& text);
  void SetControlsReadOnly(bool locked);
  // The status-bar texts under the mouse: the coordinates over a pane
  // ("%s=%g,%s=%g"), a title's parameters ("%s=%s "); empty when none.
  std::string CursorCoordinates(QPoint point) const;
  std::string TitleParameterText(int graph) const;
  // The prompt of a control under the mouse: a parameter field's name (and
  // for standard parts its description), the data cells' and titles' own
  // prompts, else the prompt of the control's id.
  std::string StatusHelp(int controlId) const;
  // Moves the focus through the data grid (Up backward; Down and Enter
  // forward), scrolling at its ends.
  void MoveDataCellFocus(bool forward);
  // The XOR square around a dragged point, drawn twice to vanish.
  void DrawPointMarker(CDC& dc, QPoint at) const;
  // The font of the axis labels: the document's scale record, the view's
  // own font while that record is unset.
  LogFont ScaleFont() const;
  // The cursor of the view's mode while the program has a current analysis
  // document (the wait cursor while this window fits); else the default.
  void UpdateModeCursor();

  // The step dialog's redraw: the current graph evaluated with the work
  // vector as it stands, the panes repainted and the parameter fields shown.
  void EvaluateAndRedraw();
  // After a fill or a paste: the document modified, the data grid at its
  // top, the fields and graphs refreshed.
  void DataChanged();
  // After the parts list copied parts in (false) or deleted some (true).
  void PartsChanged(bool deleted);
  // The property sheet of the window.
  void OnProperties() override;
  // The curve entries ("X vs. Y") a test circuit's analysis plots, each
  // once; none when the circuit cannot be opened.
  std::vector<std::string> CircuitCurves(const std::string& circuit, int analysis);
  // The new-part dialog's commands: MDL_USER, MDL_ADDGRAPH, MDL_EDITDGRAPH.
  void NewPartFromDialog();
  void AddOrEditGraph(bool edit);
  void ManualScale();
  void ExportData();
  void SpecialPaste();
  void EditOptimizerSettings(bool global);

  QLineEdit* Cell(int column, int row) const;
  QLabel* Title(int graph) const;
  QLabel* ParameterLabel(int row) const {
    return row >= 0 && row < kMdlParamRows ? paramLabels_[row] : nullptr;
  }
  MdlRect PaneRect(int graph) const;
  int FirstVisibleRow() const { return firstRow_; }
  int SelectedRow() const { return selectedRow_; }
  bool Busy() const { return busy_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CommitCell(int id);
  void CommitParameter(int row);
  void CommitCondition(int row);
  void CommitHeader(int field);
  // A user graph's test circuit: stored when it differs in more than case,
  // then the shared parameters and the measured curve follow it.
  void SetTestCircuitFile(const std::string& path);
  void ScrollData(int first);
  void FocusCell(int column, int row);
  // The data cell with the focus (false when none), its value committed.
  bool FocusedDataCell(int* column, int* row) const;
  void CommitFocusedDataCell();
  // Tab and Shift+Tab in the data grid; false leaves the plain tab order.
  bool MoveAlongDataRow(bool forward);
  void RunFit(int id);
  bool PartFileCommandEnabled();
  void CreatePartFilesCommand(int id);
  // After parts were added or removed: the part becomes current and shown
  // as newly selected, the document modified, the panels refreshed.
  void PartListChanged(MdlPart* current);
  // The "Model" menu of the menu bar while this window is the active one;
  // its entries are built each time it opens.
  void ShowModelMenu(bool shown);
  void FillModelMenu(QMenu* menu);
  // The window's accelerators before its controls see the key: a key bound
  // to one of the model program's commands runs it. True when one did.
  bool TranslateAccelerator(QKeyEvent* event);
  void AddMenuCommand(QMenu* menu, int id, const std::string& text = std::string());
  // The edit commands on the focused edit field (Undo, Cut, Copy, Paste,
  // Clear, Select All; Redo does nothing); false for other ids.
  // Registers the window's commands (once, at construction).
  void InstallCommands();
  bool EditCommand(int id, CmdUIState* update);
  void Changed();
  MdlGraph* CurrentGraph() const;
  bool Accepting() const;

  CMDLFileDoc* doc_;
  std::unique_ptr<MdlFitRunner> engine_;
  bool busy_ = false;
  bool evaluateOnPaint_ = true;
  bool fillingParameters_ = false;
  int firstRow_ = 0;
  int selectedRow_ = -1;
  int dragPoint_ = -1;
  int dragGraph_ = -1;
  QPoint dragLast_;
  int paramScroll_ = 0;
  int labelWidth_ = 0, labelHeight_ = 0, panelLeft_ = 0;
  bool panelShown_ = true;

  QLabel* partCaption_ = nullptr;
  QLabel* deviceCaption_ = nullptr;
  QLabel* headerLabels_[4] = {};
  QLineEdit* header_[4] = {};
  QScrollBar* dataBar_ = nullptr;
  QLabel* headings_[3] = {};
  QPushButton* editGraph_ = nullptr;
  QLineEdit* cells_[3 * kMdlRows] = {};
  QGroupBox* analysisGroup_ = nullptr;
  QComboBox* analysis_ = nullptr;
  QGroupBox* circuitGroup_ = nullptr;
  QLineEdit* circuit_ = nullptr;
  QPushButton* circuitButton_ = nullptr;
  QCheckBox* local_ = nullptr;
  QCheckBox* logError_ = nullptr;
  QGroupBox* paramGroup_ = nullptr;
  QLabel* paramLabels_[kMdlParamRows] = {};
  QLineEdit* params_[kMdlParamRows] = {};
  QPushButton* paramButtons_[kMdlParamRows] = {};
  QScrollBar* paramBar_ = nullptr;
  QGroupBox* measGroup_ = nullptr;
  QLabel* measLabels_[3] = {};
  QLineEdit* meas_[3] = {};
  QPushButton* measButtons_[3] = {};
  QLabel* titles_[kMdlMaxGraphs] = {};
  QMenu* modelMenu_ = nullptr;
  QAction* modelMenuAction_ = nullptr;
  // The bar the menu went into: it may go before this window does.
  QPointer<QMenuBar> menuBar_;
  bool activationWatched_ = false;
};

class CMDLFrame : public CIOFrame {
 public:
  CMDLFrame();
};

}  // namespace orvx
