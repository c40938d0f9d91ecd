// Services that low layers call but higher layers provide (message display,
// progress prompts, Esc polling, questions, the string table, open-document
// page text, monitor geometry). Each has a headless default here; the window
// layer registers the real ones at start-up. One registry, so there are no scattered globals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/document_files.h"
#include "core/services/expression_service.h"
#include "core/services/paste_definitions_service.h"
#include "core/services/performance_service.h"
#include "core/services/report_host.h"
#include "core/services/run_preferences.h"
#include "core/services/run_text_names.h"
#include "core/services/text_run_service.h"

namespace orvx {

class CDoc;     // open documents (core/lists/doc_list.h)
class CAnalysisDoc;
class CMDIView;  // document window, owned by the window layer
class CThread;  // circuit and simulation context, owned by higher layers
struct InputRequest;
struct ListSelectRequest;
struct ReduceDataRequest;
struct FormatSpec;
class IToleranceDialogLogic;
struct ToleranceNameRequest;
struct ToleranceModelNameRequest;

// Shows (or routes) one message to the user; returns the button pressed,
// 0 when nothing was shown. The headless default writes to stderr.
class IMessageSink {
public:
  virtual ~IMessageSink() = default;
  // style: message-box style bits (16 = error icon, 48 = warning, 4 = Yes/No ...)
  virtual int ShowMessage(std::string_view caption, std::string_view text, unsigned style) = 0;
};

// Status-bar prompt and progress; may be called from worker threads, the
// real sink posts to the UI thread. Headless default: does nothing.
class IStatusSink {
public:
  virtual ~IStatusSink() = default;
  virtual void SetPrompt(std::string_view text) = 0;
  virtual void ClearPrompt() = 0;
  // The prompt shown now, so a passing prompt can put it back; "" when the
  // bar is hidden or there is none.
  virtual std::string CurrentPrompt() { return {}; }
};

// Keyboard polling of run loops (Esc breaks, P pauses). Headless: no key.
class IKeyPoller {
public:
  virtual ~IKeyPoller() = default;
  // Returns the virtual-key code of a key pressed since the last poll, or 0.
  virtual int PollKey() = 0;
};

// Yes/No/Cancel questions. Batch and test runs answer with a defined default.
class IQuestionAsker {
public:
  virtual ~IQuestionAsker() = default;
  // style as for IMessageSink; returns the button id (IDYES 6, IDNO 7, IDCANCEL 2, IDOK 1).
  virtual int Ask(std::string_view caption, std::string_view text, unsigned style) = 0;
};

// The program's string table: text by id. Headless default: the built-in
// English table (core/resources/string_table.h), else "".
class IStringTable {
public:
  virtual ~IStringTable() = default;
  virtual std::string GetString(int id) = 0;
  // Bytes of a dialog template of the catalogue (extended layout), empty
  // when it has none. The built-in table has no templates.
  virtual std::vector<unsigned char> GetDialogTemplate(int /*dialogId*/) { return {}; }
};

// One page of an open document as a text reader reads it.
struct OpenPageText {
  std::string text;             // lines ending in CR LF
  CThread* document = nullptr;  // circuit context of the document the page belongs to
  int sourceIndex = -1;         // the document's entry in the source-name table, if known
  int spiceType = 19607;        // SPICE dialect of the document (19607: not stated)
  int section = -1;
  int page = -1;
};

// Text of a page that is open in an editor window (so a reader sees unsaved
// edits), and what file helpers need of open documents beyond the list
// itself. Headless default: no open pages.
class IDocumentPageProvider {
public:
  virtual ~IDocumentPageProvider() = default;
  // Returns true and fills text (lines ending in CR LF) when path names an
  // open page.
  virtual bool GetOpenPageText(std::string_view path, std::string& text) = 0;

  // The page a reader of path should see: first the macro instances of the
  // current analysis document whose source is path, then an open document
  // whose path equals it without regard to case. Page -1 asks for the page
  // the document model picks (the instance's page, else the text page of the
  // active section). The default serves the plain page text.
  virtual bool GetSourcePage(std::string_view path, int section, int page, OpenPageText& out) {
    out = OpenPageText();
    out.section = section;
    out.page = page;
    return GetOpenPageText(path, out.text);
  }
  // A given page of a circuit context's document.
  virtual bool GetDocumentPage(CThread* document, int section, int page, OpenPageText& out) {
    (void)document, (void)section, (void)page, (void)out;
    return false;
  }
  // Modification time of its file that the document recorded (0: unknown).
  virtual long long DocumentFileTime(const CDoc* doc) {
    (void)doc;
    return 0;
  }
  // Reloads an open text document from its file; 15055 when it cannot be read (reported).
  virtual int ReloadText(CDoc* doc) {
    (void)doc;
    return 0;
  }
};

// The cipher of password-protected circuit files, owned by the circuit-file
// layer. Headless default: refuses with 5355 (a file kind this build cannot read).
class IProtectedFileCipher {
public:
  virtual ~IProtectedFileCipher() = default;
  // Turns the stored bytes of a protected file (read whole into buffer, length
  // bytes) into plain text in place and sets length to the plain length;
  // presetPassword may be null; the password used is returned. 0 or a code.
  virtual int Decrypt(std::FILE* stream, const char* presetPassword, std::string& passwordUsed, char* buffer,
                      std::int64_t& length) = 0;
};

// The small modal dialogs (text request, multi-selection list). The window
// layer shows them; headless runs answer IDCANCEL (2) and change nothing.
class ISmallDialogs {
public:
  virtual ~ISmallDialogs() = default;
  // Returns IDOK (1), IDCANCEL (2) or 25; on IDOK the request holds the answer.
  virtual int RunEditText(InputRequest& request) = 0;
  virtual int RunListSelect(ListSelectRequest& request) = 0;
  // The plot-thinning dialog; headless: IDCANCEL.
  virtual int RunReduceData(ReduceDataRequest& /*request*/) { return 2; }
  // The tolerance dialog and its template-name and model-name dialogs;
  // headless: IDCANCEL.
  virtual int RunTolerance(IToleranceDialogLogic& /*logic*/) { return 2; }
  virtual int RunToleranceName(ToleranceNameRequest& /*request*/) { return 2; }
  virtual int RunToleranceModelName(ToleranceModelNameRequest& /*request*/) { return 2; }
  // The number-format spin edit (template 454); headless: IDCANCEL.
  virtual int RunFormatEdit(FormatSpec& /*format*/) { return 2; }
  // Text of a control of an open dialog, and setting it.
  virtual std::string GetItemText(CWnd* /*dialog*/, int /*controlId*/) { return {}; }
  virtual void SetItemText(CWnd* /*dialog*/, int /*controlId*/, const std::string& /*text*/) {}
};

// Monitor geometry, for placing windows where the user can reach them.
struct ScreenRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct MonitorArea {
  ScreenRect bounds;    // the whole monitor
  ScreenRect workArea;  // without task bars and docked bars
};
class IMonitorQuery {
public:
  virtual ~IMonitorQuery() = default;
  // Every monitor of the desktop. Empty when the geometry is unknown, as in
  // headless runs: then no stored window position is refused.
  virtual std::vector<MonitorArea> Monitors() = 0;
};

// Screen facts that colours and fonts depend on. The window layer registers
// the real ones; the headless default is a 96 dots-per-inch screen with
// plain light system colours and an English user interface.
struct UiLanguageInfo {
  int languageId = 9;  // 17 is Japanese
  int charSet = 0;     // 128 for a Japanese character set
};
class IDisplayInfo {
public:
  virtual ~IDisplayInfo() = default;
  // Vertical dots per inch of the main window's screen.
  virtual int LogPixelsY() { return 96; }
  // The system colour of a program colour slot 72..77 (window, button text,
  // window frame, button face, button shadow, button highlight), 0x00BBGGRR.
  virtual std::uint32_t SystemColor(int slot);
  virtual UiLanguageInfo UiLanguage() { return {}; }
  // Whether an installed fixed-pitch family has this face (any case). A
  // headless run cannot tell and keeps the face it has.
  virtual bool IsFixedPitchFace(const char* /*face*/) { return true; }
};

// What the walks over result windows of an analysis do to windows. The
// window layer registers the real one; headless runs have no windows, so
// the default makes none and a document's view stays null.
class IWindowService {
public:
  virtual ~IWindowService() = default;
  // Makes the document's frame and view (not yet visible), enters the
  // document into the open-document list when it is in none, records the
  // view in the document and sets the title when one is given; returns the
  // view, null when no frame can be made.
  virtual CMDIView* CreateFrameWindow(CDoc* document, const char* title) = 0;
  // Brings the view's frame to the top and activates it.
  virtual void ActivateFrame(CMDIView* view) = 0;
  // Applies the window placement stored in the view's document to its frame,
  // kept on screen.
  virtual void RestoreFramePlacement(CMDIView* view, int flag1, int flag2) = 0;
  // Fills the view's client area with its background colour at once.
  virtual void FillBackground(CMDIView* view) = 0;
  // Stores the frame's placement in the document, takes the document out of
  // the open-document list, destroys the frame (the document stays, its view
  // becomes null) and refreshes the document tab strip.
  virtual void CloseFrameKeepDocument(CMDIView* view) = 0;
  // The document is about to be freed: every view that still shows it lets
  // it go, so that the view's own end never reads it. Without windows there
  // is no view to tell.
  virtual void ForgetDocument(CDoc* /*document*/) {}
  // False only when the view is not the active one and the active view
  // wholly covers it.
  virtual bool IsPartlyVisible(CMDIView* view) = 0;
  // Invalidates the view's whole window without erasing and repaints it now.
  virtual void RepaintNow(CMDIView* view) = 0;
  // Refreshes the side-panel tabs of the kinds in the mask (0x20: also the
  // document tab strip).
  virtual void RefreshPanels(int mask) = 0;
  // The analysis plot document of the current circuit; null when none.
  virtual CAnalysisDoc* CurrentAnalysisDocument() = 0;

  // What the document base asks of the main window (defaults: no window).
  // The full-path title preference ("Show Full Paths Title").
  virtual bool ShowFullPathsInTitle() { return false; }
  // The cached system window colour, the background of new documents.
  virtual std::uint32_t SystemWindowColour() { return 0xFFFFFF; }
  // Rebuilds the document tab strip: always (0), or only when its items
  // changed (1).
  virtual void RefreshDocumentTabs(int /*onlyWhenChanged*/) {}
  // Passes the side panel's visibility to its model-program page and
  // refreshes panel group 4 (after a model-program document closed).
  virtual void RefreshModelProgramPanel() {}
  // Repaints the side-panel tabs of the kinds in the mask without
  // rebuilding them.
  virtual void InvalidatePanels(int /*mask*/) {}
  // Points the side panels at a component definition (a ComponentDef of
  // the circuit layer): the browser's preview and tree follow it.
  virtual void SetPanelsObject(const void* /*definition*/) {}
  // Whether the main window is minimised (titles are then left alone).
  virtual bool MainWindowMinimised() { return false; }
  // Sets the window text of a view and of its frame.
  virtual void SetViewTitle(CMDIView* /*view*/, std::string_view /*text*/) {}
  // Repaints a view after its document changed what it shows.
  virtual void RedrawView(CMDIView* /*view*/) {}
  // Hides or shows a command's button on the document's tool bar (when it
  // has one) and refreshes the tool bar's state.
  virtual void ShowToolButton(CDoc* /*document*/, int /*command*/, bool /*show*/) {}
};

// What the analysis documents ask of their views (panel index, plot group,
// painting) and of the object renderer. The window layer registers the real
// one; the headless default has one panel of group 0 and paints nothing.
struct PlotGraphicObject;
class IAnalysisViewService {
public:
  virtual ~IAnalysisViewService() = default;
  virtual int PanelIndex(CMDIView* /*view*/) { return 0; }
  virtual int PlotGroup(CMDIView* /*view*/) { return 0; }
  // The plot a view shows and the plot page it is on; setting them.
  virtual void SetPlotGroup(CMDIView* /*view*/, int /*group*/) {}
  virtual int PlotPage(CMDIView* /*view*/) { return 0; }
  virtual void SetPlotPage(CMDIView* /*view*/, int /*page*/) {}
  virtual void Invalidate(CMDIView* /*view*/, bool /*erase*/) {}
  // Lays out every page of the view's document in the view's panel with
  // the view's font and drawing rectangle; 1 when the layout asks the
  // paint or the run's plotting to stop.
  virtual int LayoutPages(CMDIView* /*view*/) { return 0; }
  // Paints the view's plot into its drawing context (transparent background).
  virtual void PaintPlot(CMDIView* /*view*/) {}
  virtual void UpdateNow(CMDIView* /*view*/) {}
  // Takes (hold) or releases the view's drawing context for a bracket of
  // drawing calls (transparent background while held).
  virtual void HoldDrawingContext(CMDIView* /*view*/, bool /*hold*/) {}
  // The range of graphic objects the view draws when asked for objects only.
  virtual void SetObjectDrawRange(CMDIView* /*view*/, void* /*first*/, void* /*last*/) {}
  virtual void ClearHoverObject(CMDIView* /*view*/) {}
  // Finishes a polygon being drawn in the view.
  virtual void FinishPolygon(CMDIView* /*view*/) {}
  // Moves the object's points by a device offset (pointMask 0xf00: all four
  // coordinates; 0x100 x1, 0x200 x2, 0x400 y1, 0x800 y2). False when the
  // view has no mapping: the document then moves them in world units as given.
  virtual bool OffsetObject(CMDIView* /*view*/, PlotGraphicObject* /*object*/, int /*dx*/, int /*dy*/,
                            unsigned /*pointMask*/) {
    return false;
  }
  virtual void RedrawObject(CMDIView* /*view*/, PlotGraphicObject* /*object*/) {}
  // The rectangle an object occupies in the view (left, top, right, bottom):
  // the drawn line or tag of the measurement kinds and tags, the text
  // rectangle of texts, else the object's own. False without a renderer:
  // the document then uses the object's coordinates.
  virtual bool ObjectRect(CMDIView* /*view*/, PlotGraphicObject* /*object*/, double* /*rect*/) { return false; }
  // Sets the object's points from a rectangle (pointMask as for
  // OffsetObject); false without a renderer.
  virtual bool SetObjectPoints(CMDIView* /*view*/, PlotGraphicObject* /*object*/, const double* /*rect*/,
                               unsigned /*pointMask*/) {
    return false;
  }
  // Point tags: evaluates the value text; measurement and point tags: binds
  // the object to the curve under it again.
  virtual void UpdateLiveValueText(CDoc* /*document*/, PlotGraphicObject* /*object*/) {}
  // Every point tag of the document evaluated again (drawNow: drawn at once).
  virtual void UpdateAllLiveValueTexts(CDoc* /*document*/, bool /*drawNow*/) {}
  virtual void ReattachToCurve(CDoc* /*document*/, PlotGraphicObject* /*object*/) {}
};

// The help viewer: topics by context id and keyword lookup in the help
// index. Headless default: no help, nothing shown.
class IHelpViewer {
public:
  virtual ~IHelpViewer() = default;
  // Whether help can be shown for the current document window.
  virtual bool HelpAvailable() { return false; }
  // Opens the help at a context id.
  virtual void ShowHelpContext(int /*topic*/) {}
  // The help context of a message number, 0 when the help has none.
  virtual int MessageHelpContext(int /*message*/) { return 0; }
  // True when the help index holds the keyword and its topic was shown.
  virtual bool ShowKeywordHelp(std::string_view /*keyword*/) { return false; }
};

// The registry. Set* takes a non-owning pointer (null restores the headless
// default); the owner keeps the object alive until it unregisters it.
class Services {
public:
  static IMessageSink& Messages();
  static IStatusSink& Status();
  static IKeyPoller& Keys();
  static IQuestionAsker& Questions();
  static IStringTable& Strings();
  static IDocumentPageProvider& Pages();
  static IProtectedFileCipher& Cipher();
  static ISmallDialogs& Dialogs();
  static IReportHost& ReportHost();
  static IExpressionService& Expressions();
  static IMonitorQuery& Monitors();
  static IWindowService& Windows();
  static IDocumentFiles& DocumentFiles();
  static IHelpViewer& Help();
  static IDisplayInfo& Display();
  static IAnalysisViewService& AnalysisViews();
  static IPerformanceFunctions& Performance();
  static ITransientTextRun& TransientTextRun();
  static IRunPreferences& RunPreferences();
  static IRunTextNames& RunTextNames();
  static IPasteDefinitions& PasteDefinitions();

  static void SetMessages(IMessageSink* sink);
  static void SetStatus(IStatusSink* sink);
  static void SetKeys(IKeyPoller* poller);
  static void SetQuestions(IQuestionAsker* asker);
  static void SetStrings(IStringTable* table);
  static void SetPages(IDocumentPageProvider* provider);
  static void SetCipher(IProtectedFileCipher* cipher);
  static void SetDialogs(ISmallDialogs* dialogs);
  static void SetReportHost(IReportHost* host);
  static void SetExpressions(IExpressionService* service);
  static void SetMonitors(IMonitorQuery* query);
  static void SetWindows(IWindowService* service);
  static void SetDocumentFiles(IDocumentFiles* files);
  static void SetHelp(IHelpViewer* viewer);
  static void SetDisplay(IDisplayInfo* display);
  static void SetAnalysisViews(IAnalysisViewService* service);
  static void SetPerformance(IPerformanceFunctions* functions);
  static void SetTransientTextRun(ITransientTextRun* run);
  static void SetRunPreferences(IRunPreferences* preferences);
  static void SetRunTextNames(IRunTextNames* names);
  static void SetPasteDefinitions(IPasteDefinitions* service);
};

// Restores every service to its headless default when the scope ends; tests
// use it so a registered double never leaks into the next test.
class ScopedServicesReset {
public:
  ScopedServicesReset() = default;
  ~ScopedServicesReset();
  ScopedServicesReset(const ScopedServicesReset&) = delete;
  ScopedServicesReset& operator=(const ScopedServicesReset&) = delete;
};

}  // namespace orvx
