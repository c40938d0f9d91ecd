// What message reporting needs to know about, and hand to, the layers above
// the core: the main window and its error window, views and documents, run
// state, worst-case and sanity reports, AutoRun output, the demonstration
// player and the message dialog. Every member has the headless answer as its
// default (no main window, nothing running), so a test double overrides only
// what it exercises and the window layer replaces the whole at start-up.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CThread;      // simulation context
class CDoc;         // document
class CMDIView;     // document window
class CMDIFrame;    // frame of a document window
class CWnd;         // any window
class CMessageDlg;  // the message dialog
struct DrawingItem;
struct GridTextItem;
struct SourcePos;
struct MeasureStatement;
struct MessageRecord;
struct ThreadRecord;

// A raw window handle (code D); the window layer turns it into a window.
struct WindowHandle {
  const void* value = nullptr;
};

struct ReportViewInfo {
  CWnd* window = nullptr;  // the view as a window (the owner)
  bool hasFrame = false;
  int kind = 0;  // 1 circuit, 2 text, 3 model library ...
  CDoc* document = nullptr;
  int documentFlags = 0;  // 0x100: the document hands its messages to a master document
  CDoc* masterDocument = nullptr;
  std::string documentPath;
  std::string masterPath;
  // Monte Carlo, performance, 3D-plot and FFT windows: never a run case.
  bool resultWindow = false;
};

struct ReportFrameInfo {
  CWnd* window = nullptr;
  int kind = 0;
  std::string documentPath;  // path of the document of the frame's view
};

struct ReportMacroInstance {
  std::string name;
  int kind = 0;            // 22 macro, else subcircuit
  int fileIndex = -1;      // source-name index of its file
  std::string callerFile;  // FILE attribute of the calling item
  std::string callerName;  // NAME attribute of the calling item
  // The instance's text is password protected (itself or an instance that
  // encloses it; the outermost such instance is then the one described).
  bool protectedText = false;
};

struct ReportGridText {
  std::string text;
  int macroIndex = -1;
  int sourceIndex = -1;
};

struct ReportSourcePos {
  int kind = 0;  // 1, 2 and 4 carry a macro-instance index
  int macroIndex = -1;
  int sourceIndex = -1;
  int line = 0;  // the text line of the place, from 1; 0 when it is none
};

struct ReportMeasure {
  std::string text;
  const SourcePos* pos = nullptr;
  int blockIndex = -1;
};

struct ReportAnalysisDoc {
  bool exists = false;
  bool optimizerRunning = false;
  int threadCount = 0;
  int casesStarted = 0;       // run cases started in threads
  bool modelProgram = false;  // belongs to the model program
};

class IReportHost {
 public:
  virtual ~IReportHost() = default;

  // --- main window
  virtual bool MainWindowExists() { return false; }
  virtual bool IsMainThread() { return true; }
  virtual int QuietCounter(int /*which 0 or 1*/) { return 0; }
  virtual double MessageTimeout() { return 0; }  // seconds; timed messages need > 0
  virtual bool SoundOption(int /*kind 0..2*/) { return false; }
  virtual bool HelpInErrorWindow() { return false; }
  virtual bool IsErrorBarShown() { return false; }
  // An edit is undone or redone: the error bar is cleared when its
  // "ClearOnEdit" option is on.
  virtual void ClearErrorBarOnEdit() {}
  // An analysis starts: the error bar is cleared when its "ClearOnRun"
  // option is on.
  virtual void ClearErrorBarOnRun() {}
  // A run starts: the error bar's messages, when it holds any, are cleared.
  virtual void ClearErrorBar() {}
  // A document of that source closes: the error bar is cleared when one of
  // its lines names the source index.
  virtual void ClearErrorBarNaming(int /*sourceIndex*/) {}
  // The error window collects messages (IsErrorWindowCollecting): generation
  // then goes on after an error to report the ones that follow.
  virtual bool IsErrorWindowCollecting() { return false; }
  virtual void AddErrorMessage(const std::string& /*text*/, CThread*, const DrawingItem*, const GridTextItem*,
                               const SourcePos*, bool /*raise*/, bool /*blankLine*/) {}
  virtual void Beep(int /*type*/) {}
  virtual CWnd* ActiveWindow() { return nullptr; }
  virtual CWnd* MainWindow() { return nullptr; }
  virtual CWnd* WindowFromHandle(WindowHandle) { return nullptr; }
  virtual std::string WindowText(CWnd*) { return {}; }
  virtual CWnd* SplashWindow() { return nullptr; }
  virtual CWnd* CurrentLimitsDialog() { return nullptr; }
  virtual void EnableMainWindow(bool) {}
  virtual std::string CommandShortcutText(int /*command*/) { return {}; }

  // --- views, documents, contexts, items
  virtual ReportViewInfo DescribeView(CMDIView*) { return {}; }
  virtual ReportFrameInfo DescribeFrame(CMDIFrame*) { return {}; }
  virtual void ActivateFrame(CMDIView*) {}
  virtual CThread* DocumentContext(CDoc*) { return nullptr; }
  virtual bool CurrentCircuitDocExists() { return false; }
  virtual CThread* CurrentCircuitContext() { return nullptr; }
  virtual CThread* CurrentThreadContext() { return nullptr; }
  virtual ThreadRecord* ContextThreadRecord(CThread*) { return nullptr; }
  virtual bool RunningRunCase(CThread*) { return false; }
  virtual bool GeneratingCircuit(CThread*) { return false; }
  virtual bool HasMacroInstances(CThread*) { return false; }
  // False when the context has no instance at that index.
  virtual bool MacroInstance(CThread*, int /*index*/, ReportMacroInstance*) { return false; }
  virtual std::string PartName(const DrawingItem*) { return {}; }
  // The line (from 1) of the text a part was read from; 0 for a drawn part.
  virtual int PartTextLine(const DrawingItem*) { return 0; }
  virtual int PartMacroIndex(const DrawingItem*) { return -1; }
  virtual std::string AttributeName(const DrawingItem*, int /*index*/) { return {}; }
  virtual std::string AttributeText(const DrawingItem*, int /*index*/) { return {}; }
  // Value of the attribute after expansion through the current section's
  // definitions.
  virtual std::string ExpandedAttributeText(CThread*, const DrawingItem*, int /*index*/) { return {}; }
  // The plot view of the context's document (owner of measurement errors).
  virtual CWnd* PlotViewOf(CThread*) { return nullptr; }
  virtual ReportGridText DescribeGridText(const GridTextItem*) { return {}; }
  virtual ReportSourcePos DescribeSourcePos(const SourcePos*) { return {}; }
  virtual ReportMeasure DescribeMeasure(const MeasureStatement*) { return {}; }

  // --- program-wide run state
  virtual bool AutoRunOutputOpen() { return false; }
  virtual bool WorstCaseRecording() { return false; }
  virtual bool SanityReportWriting() { return false; }
  virtual bool SuppressWarnings() { return false; }
  virtual bool ErrorWindowOnly() { return false; }
  // Default: the demonstration player's running flag (core/demo).
  virtual bool DemoRunning();
  virtual bool AnalysisRunActive() { return false; }
  virtual bool DynamicUpdateRunning() { return false; }
  virtual ReportAnalysisDoc CurrentAnalysisDoc() { return {}; }
  virtual std::string AnalysisBlockName(int /*index*/) { return {}; }

  // --- destinations
  virtual void RecordWorstCaseMessage(const std::string& /*caption*/, const std::string& /*text*/) {}
  virtual void WriteSanityMessage(const std::string& /*text*/) {}
  virtual void WriteBatchMessage(CWnd* /*owner*/, const std::string& /*caption*/,
                                 const std::string& /*text*/) {}
  virtual void SkipRunCase(CThread*, int /*code*/, const std::string& /*text*/) {}
  // Message text of the document's first context (code e).
  virtual void SetDocumentMessageText(CDoc*, const std::string& /*text*/) {}
  // Default: kept as the demonstration's problem text (core/demo).
  virtual void SetDemoErrorText(const std::string& text);
  // Default: RequestDemoStop.
  virtual void NotifyDemoError();
  virtual void MarkDynamicUpdateMessageShown() {}
  virtual void SetPlotErrorShown() {}
  virtual void ShowPlotMessageText(const std::string& /*text*/) {}
  virtual void RemovePlotMessageText() {}
  virtual void SetErrorPlace(CThread*, const SourcePos*) {}
  virtual void SetErrorLocation(CThread*, const DrawingItem*, const GridTextItem*) {}

  // The message dialog, modal: the button pressed, -1 when it could not run
  // (*initialised tells whether it got as far as its initialisation).
  virtual int RunMessageDialog(const MessageRecord&, CWnd* /*parent*/, bool* initialised) {
    *initialised = false;
    return -1;
  }
  // Modeless (code o): the dialog keeps its own copy of the record's texts;
  // 2 when it cannot be made, else the creation result.
  virtual int CreateModelessMessageDialog(const MessageRecord&, CWnd* /*parent*/, CMessageDlg** out) {
    if (out) *out = nullptr;
    return 2;
  }
  // The plain box used before the main window exists. Headless: questions go
  // to the question service (its defined default answers), everything else
  // to the message sink.
  virtual int SystemMessageBox(const std::string& text, const std::string& caption, unsigned style);
};

}  // namespace orvx
