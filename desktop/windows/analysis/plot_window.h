// The 2D plot window of the desktop: the MDI frame and view an analysis
// opens in the main frame, hosting the plot view's window (which draws the
// run live from what the run threads leave it); the analysis popups put
// into the main menu bar while it is up; its run commands, its close (a
// run going on is stopped first) and the numeric output of the finished
// run in a text window.
#pragma once

#include <memory>
#include <vector>

#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "plots/plot2d/analysis_menus.h"
#include "plots/plot2d/result_windows.h"
#include "plots/plot2d/run_controls.h"

class QMenuBar;
class QWidget;

namespace orvx {

class CCTDoc;
class CDoc;
class CG2DDoc;
class CPlotViewWnd;
class CPlotSplitterWnd;

// The plot frame's view: the plot view's window fills it. The document is
// its circuit's and lives on when the window goes.
// Its client is the panel grid: one plot window to begin with, split and
// joined by the user; the grid kept with the circuit comes back when the
// window opens.
class CPlotHostView : public CMDIView {
 public:
  explicit CPlotHostView(CG2DDoc* document, QWidget* parent = nullptr);
  ~CPlotHostView() override;
  // The window commands go to: the active panel while the grid is on.
  CPlotViewWnd* Window() const;
  // The analysis tools (scale, cursor, the tags and dimensions) are the
  // active panel's own.
  bool OnCommand(int id) override;
  CG2DDoc* PlotDocument() const { return plot_; }
  CPlotSplitterWnd* Splitter() const { return splitter_; }
  // The windows of the grid's panels in panel order (the one window
  // without a grid).
  std::vector<CPlotViewWnd*> PanelWindows() const;
  // The document is about to go: the window that draws it goes first (a
  // grid's layout is kept with the circuit).
  void DropDocument();
  // The grid as the circuit keeps it, when it has more than one panel, and
  // the grid kept with the circuit (its window closes).
  void RestorePanels();
  void SavePanels();
  // The properties command (and a double click on the plot): the plot's
  // property sheet, not while a run goes on or waits paused.
  void OnProperties() override;
  // The property sheet opened on a page (kPlotSheetFftPage: the FFT page).
  void OpenPropertiesAt(int startPage);
  // Paste Image: the clipboard's picture as a new embedded picture object
  // of the active panel (one undo step "Paste Image Picture").
  void PasteImage() override;
  // Edit Copy and Cut of the selected objects of the active panel: they go
  // to the program clipboard, then the pictures among them named by
  // metafile files put those files on the clipboard (the last one stays).
  void Copy() override;
  void Cut(int refresh) override;
  // Edit Paste: the object clipboard onto the active panel, one "Paste" step.
  void Paste() override;
  // Delete: the active panel's selected objects, one "Clear" step.
  void Clear() override;
  // PRINT: the chosen windows of the analysis (this one at first) on one
  // sheet; PRINT_WINDOW: this window on the whole sheet.
  void Print() override;
  void PrintWindow() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // The window's commands, each registered once in Commands(): the
  // graphic defaults, the print preview, the edit commands on the active
  // panel's objects, Paste from Clipboard List and the properties.
  void InstallCommands();
  CPlotViewWnd* MakeWindow(QWidget* parent, CPlotViewWnd* from);
  bool EnsurePanels();
  bool RunGridCommand(CPlotViewWnd* pane, int id);
  // The plot's objects can be edited: it has curves and no run goes on.
  bool ObjectsEditable();
  CommandUpdate GridCommandUpdate(CPlotViewWnd* pane, int id) const;
  CG2DDoc* plot_;
  CPlotViewWnd* window_;
  CPlotSplitterWnd* splitter_ = nullptr;
};

class CPlotFrame : public CMDIFrame {
 protected:
  // While a run goes on (or waits paused) it is stopped and the frame
  // closes once it has ended.
  void closeEvent(QCloseEvent* event) override;
};

// The main menu bar as the analysis popups' set-up and restore see it.
class QtAnalysisMenuBar : public AnalysisMenuBar {
 public:
  explicit QtAnalysisMenuBar(QMenuBar* bar) : bar_(bar) {}
  int Count() const override;
  std::string TextAt(int position) const override;
  MenuPopupHandle PopupAt(int position) const override;
  MenuPopupHandle RemoveAt(int position) override;
  void InsertAt(int position, MenuPopupHandle popup, const std::string& text) override;
  MenuPopupHandle LoadMenu(int id) override;
  void RemoveItemAt(const MenuPopupHandle& popup, int position) override;
  bool ChildMaximised() const override { return false; }  // no system menu joins our bar
  std::string StringText(int id) const override;

 private:
  QMenuBar* bar_;
};

// The numeric output of a plot document in a text window of the main frame.
class DesktopNumericOutputHost : public NumericOutputHost {
 public:
  CDoc* FindTextDocument(const std::string& path) override;
  void Activate(CDoc& text) override;
  CDoc* OpenTextWindow(const std::string& path) override;
  bool ReloadText(CDoc& text) override;
  void CloseDocument(CDoc& text) override;
  bool TopFrameMaximised() override;
  void MaximiseFrame(CDoc& text) override;
};

// The plot window of the current analysis (null: none is open).
CPlotHostView* CurrentPlotView();
// A command of the plot window (Run, Pause, Stop, Resume, numeric output,
// the view's own); false when no plot window is open or the id is not one
// of them.
bool RunPlotWindowCommand(int id);

// Edit > Default Properties... (GRAPHICPROP) in an analysis window (2D
// plot, histogram, 3D, performance): the graphic-object defaults of the
// schematic the analysis belongs to; nothing happens without one. False
// for other commands.
bool UpdateAnalysisGraphicDefaults(CmdUIState& cmd);
bool RunAnalysisGraphicDefaults(CMDIView& view, int id);
// The commands every analysis result window (3D, FFT, performance)
// registers: Print, Print Window and Print Preview of the analysis's
// windows (not while a print job runs) and, with graphicDefaults, Default
// Properties.
void RegisterAnalysisWindowCommands(CMDIView& view, bool graphicDefaults);
// New objects drawn on a plot take those same defaults (at start-up).
void InstallPlotObjectDefaults();
// The window of a circuit or text document is closing: while a run of
// that document goes on it is stopped, and true tells the caller to keep
// the window until the run has ended (the close is asked again then).
bool DeferCloseWhileRunning(QWidget* frame, const CDoc* document);
// The window of the document the current analysis runs on closes: its plot
// window closes first, which ends analysis mode.
void EndAnalysisOfClosingWindow(const CDoc* document);
// File > Exit Analysis: the current analysis's plot window closes, as its
// own close does (a run going on stops first); false when none is shown.
bool AnalysisToExit();
bool ExitCurrentAnalysis();

// The run lifecycle's window steps (the plot frame made, shown and given
// back, the menus, the final redraw), for the program's life.
void InstallPlotWindows();
void UninstallPlotWindows();

}  // namespace orvx
