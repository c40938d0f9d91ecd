// The program's main window: the document area, the eight tool bars, the
// status bar, dropped files, hand-overs from a second start, and the close
// that ends the program with its log lines.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_handlers.h"
#include "desktop/gui/view_host.h"
#include "shell/bars/side_panels.h"
#include "shell/main_window/command_line_handover.h"
#include "shell/main_window/document_templates.h"
#include "shell/main_window/idle_work.h"

class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace orvx {

class CG2DDoc;
class CPlotViewWnd;

inline constexpr int kFirstToolBarId = 14900;  // "File" .. "Help": 14900 to 14907
inline constexpr int kErrorBarId = 18348;
inline constexpr int kDocumentTabsId = 16450;
inline constexpr int kMsgConfirmExit = 14063;

// What the frame's window commands need of the current analysis: its
// windows, the extra-window lists and the watch window. The analysis plot
// documents answer; until they exist there is no analysis.
class FrameAnalysisWindows {
 public:
  virtual ~FrameAnalysisWindows() = default;
  virtual bool PlotDocumentCurrent() { return false; }
  // Active, with its document and plot window, not in dynamic mode.
  virtual bool AnalysisShown() { return false; }
  virtual bool ProbeMode() { return false; }
  // The current analysis plot document, null when none.
  virtual CG2DDoc* CurrentPlotDocument() { return nullptr; }
  virtual QMdiSubWindow* AnalysedWindow() { return nullptr; }
  virtual QMdiSubWindow* PlotWindow() { return nullptr; }
  // The main frame's plot-side flag: the plot window comes first.
  virtual bool PlotLeads() { return false; }
  virtual int WindowsInList(int /*list*/) { return 0; }
  // Activates the n-th window of a list, re-creating a closed one.
  virtual void ShowListWindow(int /*list*/, int /*n*/) {}
  // The window-list dialog on a list.
  virtual void OpenWindowList(int /*list*/) {}
  // A list's add command: whether the windows of the list are made here,
  // whether the current plot can have one, and the new window made.
  virtual bool HandlesAddCommand(int /*list*/) { return false; }
  virtual bool AddListWindowEnabled(int /*list*/) { return false; }
  virtual void AddListWindow(int /*list*/) {}
  // A new watch window document's frame (kind 11, "Watch"), or null.
  virtual QMdiSubWindow* CreateWatchWindow() { return nullptr; }
  // Puts a saved placement back; false when the plot document has none.
  virtual bool RestoreWatchPlacement(QMdiSubWindow* /*watch*/) { return false; }
  // The current plot window's own commands (Run, Stop, numeric output,
  // ...); false when there is no plot window or it does not take the id.
  virtual bool RunPlotCommand(int /*id*/) { return false; }
  // The drawing window of the current plot (the active plot view's, else
  // the current analysis's), whose values the cursor readout shows; null
  // when there is none.
  virtual CPlotViewWnd* CurrentPlotWindow() { return nullptr; }
};
// Null puts back the default (no analysis). The main frame takes the window
// lists' add commands that the new windows make.
void SetFrameAnalysisWindows(FrameAnalysisWindows* windows);
// The analysis windows in place now.
FrameAnalysisWindows& FrameAnalysis();

// The save-changes dialog of the main window's close and Close All: the
// caption word, the document names, each ticked on entry; false for Cancel.
// Until one is installed each modified document asks its own save question.
using SaveChangesDialog = std::function<bool(const std::string& word, const std::vector<std::string>& names,
                                             std::vector<bool>& ticked)>;
void SetSaveChangesDialog(SaveChangesDialog dialog);

class CMainFrame;
class MainStatusBar;
class CErrorBar;
// The main frame while it exists (null before and after).
CMainFrame* MainFrame();

class CMainFrame : public QMainWindow, public IViewHost {
 public:
  explicit CMainFrame(bool firstInstance);
  ~CMainFrame() override;

  void SetMainTitle();
  // The first placement: in quiet mode a small minimised window at (0, 0),
  // else maximised.
  void PlaceMainWindow(bool quiet);
  bool CreateStatusBar(bool visible);
  bool CreateToolBars();
  // The side panel (docked left) and the error bar (docked at the bottom);
  // false when one cannot be made. Deleted when the window closes.
  bool CreatePanel();
  bool CreateErrorWindow();
  QDockWidget* Panel() const { return panel_; }
  QDockWidget* ErrorBar() const { return errorBar_; }
  // The status bar's operations (null before CreateStatusBar); the error
  // window's (null before CreateErrorWindow).
  MainStatusBar* Status() const { return status_; }
  CErrorBar* Errors() const { return errors_; }
  const std::vector<QToolBar*>& ToolBars() const { return toolBars_; }
  QMdiArea* MdiArea() const { return mdi_; }
  // The top edge of the document area in the frame's coordinates: below the
  // menu and the bars docked at the top. Dialogs that open over the documents
  // place themselves from it so they leave the top bars free.
  int ClientAreaTop() const;
  // A hand-over received from a second start.
  void OnHandOver(const std::vector<std::string>& arguments);
  // Opens the files as a drop does.
  void DropFiles(const std::vector<std::string>& files);
  CommandLineRunner& CommandLine() { return *commandLine_; }
  // The commands the main window owns, each registered once with what it
  // does and when it is enabled, checked or retitled (main_frame_commands.cpp).
  CommandHandlers& Commands() { return commands_; }
  const CommandHandlers& Commands() const { return commands_; }
  // A command issued to the main window: logged, counted and run by its
  // handler (even while greyed where the handler allows the program to),
  // else by the current plot window; false when neither has it.
  bool OnCommand(int id, int code = 0);
  // The analysed window and the analysis plot side by side (probe mode
  // keeps both in view).
  void TileAnalysisWindows();
  // A registered command's enabled and checked state (true and false for a
  // command the main window does not own), and whether it owns it.
  bool CommandEnabled(int id);
  bool HasCommandHandler(int id) const;
  bool CommandChecked(int id);
  // The window lists' commands again, after the analysis windows changed.
  void InstallWindowListCommands();
  QMdiSubWindow* WatchWindow() const { return watch_; }
  // The save-changes step for every document window; false when cancelled.
  bool SaveChangesOfAll(bool closing);
  IdleState& Idle() { return idle_; }
  // The document templates the frame makes windows with, in creation order.
  void RegisterDocumentTemplates(std::span<const DocumentTemplateRow> rows);
  const std::vector<DocumentTemplateRow>& Templates() const { return templates_; }

  // The view host of the documents' windows.
  bool MainWindowExists() override { return true; }
  QMdiArea* MdiClient() override { return mdi_; }
  // The document tab strip (desktop/windows/frame/document_tab_strip.h).
  void RebuildDocumentTabs() override;
  bool TabStripLacks(CMDIFrame* frame) override;
  void SelectDocumentTab(CMDIView* view) override;
  void BringMainWindowToFront() override;
  bool RunInProgress() override;
  // An analysis document's tools act once it holds points.
  bool IsAnalysisDocument(const CDoc* doc) override;
  bool HasPlotRecords(const CDoc* doc) override;
  bool HasPointData(const CDoc* doc) override;
  // The digital path-delay dialog is open: the main menu is off meanwhile.
  bool PathDelayDialogOpen() override;
  // An edit of a circuit closes the state-variables editor: its values
  // belong to the circuit as it was.
  // In a dynamic mode the edited circuit is recomputed and shown.
  void OnCircuitEdited(CMDIView* view, int flag) override;
  bool DynamicAnalysisMode() override;
  void ClearSliderMarks(CMDIView* view) override;
  // Copy Window (or Selection) as Bitmap; Save Window as Picture File.
  void CopyBitmapToClipboard(CMDIView* view, int selectionOnly) override;
  void ExportPicture(CMDIView* view, int command) override;
  // A bitmap, a TIFF or an enhanced metafile is on the clipboard.
  bool ClipboardHasPicture() override;
  int DragTrackerCommand(std::intptr_t argument, std::uint32_t opcode) override;
  QAction* SharedCommandAction(int command) override;
  // A window bar's drop-down arrow: the button's command, which its view
  // handles knowing it came from the arrow.
  void OpenDropDown(CMDIView* view, int command) override;

  // The program's shortcuts for a key pressed in the main window or the
  // current modeless tool dialog, before the focused control sees it: the
  // command of the first shortcut table that has the key, when the main
  // window runs it. True when the key was used.
  bool PreTranslateKey(int key, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool first_;
  QMdiArea* mdi_ = nullptr;
  std::vector<QToolBar*> toolBars_;
  std::unique_ptr<CommandLineHost> commandHost_;
  std::unique_ptr<CommandLineRunner> commandLine_;
  std::unique_ptr<IdleHost> idleHost_;
  IdleState idle_;
  std::vector<DocumentTemplateRow> templates_;
  CommandHandlers commands_;
  QPointer<QMdiSubWindow> watch_;
  QDockWidget* panel_ = nullptr;
  QDockWidget* errorBar_ = nullptr;
  MainStatusBar* status_ = nullptr;
  CErrorBar* errors_ = nullptr;
  // A key not taken goes up the parents, through the filter again: the last
  // one translated, so that it is translated once.
  const QEvent* lastKey_ = nullptr;
  quint64 lastKeyTime_ = 0;
  QPointer<QWidget> lastKeyWidget_;

  // The registrations, by what the commands are about.
  void InstallCommands();
  void InstallBarAndWindowCommands();
  void InstallFileCommands();
  void InstallAnalysisCommands();
  void InstallToolCommands();
  void InstallHelpCommands();
  // Opens the n-th file of the recent-files list with the kind its name has.
  void OpenRecentFile(int index);
  // NEW: the new-document dialog, then an untitled document of the kind.
  void NewDocument();
  // OPENFILE: the File Open dialog, then each chosen file in its window.
  void OpenDocuments();
  // The waveform buffer manager over the current plot document.
  void OpenMonteCarloOptions();
  void OpenWaveformBufferDialog();
  void ToggleWatchWindow();
  void SpanAllMonitors();
};

}  // namespace orvx
