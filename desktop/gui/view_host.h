// What the document views and frames need of the layers above the window
// framework (the main window, the circuit and analysis views, the model
// program, the drag tracker). The main window registers the real host at
// start-up; until then the headless default answers: no main window, no
// run, nothing open, and every call that would act does nothing.
#pragma once

#include <cstdint>
#include <string>

class QAction;
class QMdiArea;

namespace orvx {

class CDoc;
class CMDIView;
class CMDIFrame;

class IViewHost {
 public:
  virtual ~IViewHost() = default;

  // ---- the main window and its furniture
  virtual bool MainWindowExists() { return false; }
  // The MDI client of the main window; null while there is none.
  virtual QMdiArea* MdiClient() { return nullptr; }
  // The program runs minimised (batch and quiet runs).
  virtual bool ApplicationMinimised() { return false; }
  // Restores the main window when minimised, activates it, moves it up.
  virtual void BringMainWindowToFront() {}
  virtual void UpdateMainWindow() {}
  virtual void InvalidateMainWindow() {}
  virtual void RebuildDocumentTabs() {}
  // True when the tab strip exists and has no tab for the frame.
  virtual bool TabStripLacks(CMDIFrame* /*frame*/) { return false; }
  virtual void SelectDocumentTab(CMDIView* /*view*/) {}
  virtual void UpdateModePane() {}
  virtual void ClearPrompt() {}
  virtual void UpdateFindDialog() {}
  // The main window is in dynamic analysis mode.
  virtual bool DynamicAnalysisMode() { return false; }
  // The command's text in the main menu (empty when absent) and its
  // shortcut text as shown after a menu entry (with the leading tab).
  virtual std::string MainMenuText(int /*command*/) { return {}; }
  virtual std::string ShortcutText(int /*command*/) { return {}; }
  // The main window's action of a command of the table, its state brought
  // up to date: the one object that is the command's menu item, button and
  // shortcut, for a window's own menus to show. Null without a main window
  // or for an id that is no command of the table.
  virtual QAction* SharedCommandAction(int /*command*/) { return nullptr; }
  // The main window's "Block Select Flag" and "Print Background" settings.
  virtual bool BlockSelect() { return false; }
  virtual bool PrintBackground() { return false; }

  // Lays the frame's control bars out around the pane with that id.
  virtual void RepositionControlBars(CMDIFrame* /*frame*/, int /*paneId*/) {}

  // ---- runs and modal states
  virtual bool RunInProgress() { return false; }
  virtual bool RunPaused() { return false; }
  virtual bool ModelProgramBusy() { return false; }
  virtual bool PathDelayDialogOpen() { return false; }
  // The current analysis plot document exists and has probe mode on.
  virtual bool ProbeMode() { return false; }
  // While an analysis is active and its plot is in probe mode: the frame of
  // the analysed document and the plot's frame, and the main frame's
  // plot-side flag (set: the plot frame leads, the other stays behind it).
  virtual bool ProbePair(CMDIFrame** /*analysed*/, CMDIFrame** /*plot*/, bool* /*plotLeads*/) {
    return false;
  }
  // An analysis plot document is current.
  virtual bool AnalysisPlotCurrent() { return false; }
  // The view of the document the current analysis runs on; null when none.
  virtual CMDIView* CurrentAnalysisView() { return nullptr; }
  // A run is being prepared (edits are not told to the analysis side then).
  virtual bool RunBeingPrepared() { return false; }
  // The circuit or text behind the view was edited: open analyses are out
  // of date (and, in probe or automatic re-run mode, run again).
  virtual void OnCircuitEdited(CMDIView* /*view*/, int /*flag*/) {}
  // Asks the run's workers to stop at their next safe point and waits until
  // each has acknowledged; true when they did (the caller then resumes
  // them). Workers are never suspended where they stand: one may hold the
  // plot lock that the layout's repaint takes.
  virtual bool PauseRunThreads() { return false; }
  virtual void ResumeRunThreads() {}

  // ---- the views of the layers above
  // A circuit (or text) view showing a hierarchy level below the top.
  virtual bool InMacroLevel(const CMDIView* /*view*/) { return false; }
  // A circuit view whose focus is in its text page, or a text view.
  virtual bool ShowsTextPage(const CMDIView* /*view*/) { return false; }
  // An analysis document (kinds 5 to 13 with analysis data).
  virtual bool IsAnalysisDocument(const CDoc* /*doc*/) { return false; }
  // The analysis document holds plot records / point data.
  virtual bool HasPlotRecords(const CDoc* /*doc*/) { return false; }
  virtual bool HasPointData(const CDoc* /*doc*/) { return false; }
  // The view of several panels the document currently works in.
  virtual CMDIView* ActivePanelView(CDoc* /*doc*/) { return nullptr; }
  virtual bool IsPanelViewOf(CDoc* /*doc*/, const CMDIView* /*view*/) { return false; }
  // A tool-bar drop-down of the view for the pressed button's command.
  virtual void OpenDropDown(CMDIView* /*view*/, int /*command*/) {}
  // The tool change of a view reached the CURSOR tool or left it: curve
  // caches are freed and all views of the document repainted.
  virtual void CursorToolChanged(CMDIView* /*view*/) {}
  // Clipboard contents the edit commands ask about.
  virtual bool ClipboardHasObjects(const CMDIView* /*view*/) { return false; }
  virtual bool ClipboardHasText() { return false; }
  virtual bool ClipboardHasPicture() { return false; }
  virtual bool TextPageHasSelection(const CMDIView* /*view*/) { return false; }
  virtual bool TextPageHasText(const CMDIView* /*view*/) { return false; }
  virtual bool HasAnyObject(const CMDIView* /*view*/) { return false; }

  // Builds the document's tool bar (KindToolbar) in the view's frame,
  // destroying the old one; false when it cannot be made.
  virtual bool BuildKindToolbar(CMDIView* /*view*/) { return true; }
  // A 3D plot document shown inside another window.
  virtual bool EmbeddedPlot(const CDoc* /*doc*/) { return false; }
  // The view was the current plot view: the pointer is cleared (or moved
  // to the replacement panel view, null when none).
  virtual void ViewDestroyed(CMDIView* /*view*/, CMDIView* /*replacement*/) {}
  // A circuit or text frame was activated (the file-change check and the
  // parameter sliders of a dynamic analysis) or deactivated.
  virtual void CircuitFrameActivation(CMDIView* /*view*/, bool /*activated*/) {}
  // The document of several panels drops its panel layout on close.
  virtual void DropPanelLayout(CDoc* /*doc*/) {}

  // The picture commands: the window or its selection area as a bitmap on
  // the clipboard, and the picture exports by command id.
  virtual void CopyBitmapToClipboard(CMDIView* /*view*/, int /*selectionOnly*/) {}
  virtual void ExportPicture(CMDIView* /*view*/, int /*command*/) {}
  virtual void PrintPreview(CMDIView* /*view*/) {}
  // A button press in a view of a circuit document: the active marks of
  // the parameter sliders of its current analysis are cleared.
  virtual void ClearSliderMarks(CMDIView* /*view*/) {}

  // ---- gestures
  // One command to the drag tracker: an argument and an opcode; the
  // command's answer (1 when nothing tracks).
  virtual int DragTrackerCommand(std::intptr_t /*argument*/, std::uint32_t /*opcode*/) { return 1; }
  // Shows a "Did you know?" tip once, as the tip service allows.
  virtual void ShowTip(int /*stringId*/) {}
};

IViewHost& ViewHost();
// Registers the host (null: the headless default again).
void SetViewHost(IViewHost* host);

}  // namespace orvx
