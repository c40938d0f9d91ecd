// The report host of the desktop program: the messages that reporting
// hands to the error window reach the main window's error window, from any
// thread (a worker's message is posted, see CErrorBar::AddMessage), and the
// window's clearing follows its "ClearOnRun" and "ClearOnEdit" options.
// Messages and questions are shown on screen: the message dialog where the
// wrapped host has none, the plain box before the main window, and the
// program's question and message services while the host is installed.
// Everything else is answered by the host it wraps, so batch output and
// the descriptions of parts and places stay as they were. Without an error
// window (an AutoRun start) its messages go to the wrapped host as well.
#pragma once

#include <memory>
#include <string>

#include "core/report/quiet_sections.h"
#include "core/services/report_host.h"

namespace orvx {

class DesktopReportHost : public IReportHost {
 public:
  // With an application object the question and message services show
  // their boxes on screen until the host goes.
  explicit DesktopReportHost(IReportHost& inner);
  ~DesktopReportHost() override;
  DesktopReportHost(const DesktopReportHost&) = delete;
  DesktopReportHost& operator=(const DesktopReportHost&) = delete;

  bool MainWindowExists() override;
  bool IsMainThread() override;
  bool HelpInErrorWindow() override;
  bool IsErrorBarShown() override;
  // Shown and listening: generation goes on after an error to list the
  // ones that follow.
  bool IsErrorWindowCollecting() override;
  void ClearErrorBarOnEdit() override;
  void ClearErrorBarOnRun() override;
  void ClearErrorBar() override;
  void ClearErrorBarNaming(int sourceIndex) override;
  void AddErrorMessage(const std::string& text, CThread* context, const DrawingItem* part,
                       const GridTextItem* grid, const SourcePos* place, bool raise, bool blankLine) override;
  // The message dialogs are the wrapped host's; where it cannot make one
  // (it has no windows) the message dialog shows on screen.
  int RunMessageDialog(const MessageRecord& record, CWnd* parent, bool* initialised) override;
  int CreateModelessMessageDialog(const MessageRecord& record, CWnd* parent, CMessageDlg** out) override;
  // Before the main window: a box on screen; a message with a category is
  // also kept for the error window, which lists it once it is made.
  int SystemMessageBox(const std::string& text, const std::string& caption, unsigned style) override;

  // The main window's count of sections that hold message dialogs back,
  // with the wrapped host's.
  int QuietCounter(int a0) override { return QuietSectionCount(a0) + inner_->QuietCounter(a0); }
  // The rest is the wrapped host's.
  double MessageTimeout() override { return inner_->MessageTimeout(); }
  bool SoundOption(int a0) override { return inner_->SoundOption(a0); }
  void Beep(int a0) override { inner_->Beep(a0); }
  CWnd* ActiveWindow() override { return inner_->ActiveWindow(); }
  CWnd* MainWindow() override { return inner_->MainWindow(); }
  CWnd* WindowFromHandle(WindowHandle a0) override { return inner_->WindowFromHandle(a0); }
  std::string WindowText(CWnd* a0) override { return inner_->WindowText(a0); }
  CWnd* SplashWindow() override { return inner_->SplashWindow(); }
  // The open analysis-limits dialog, which is modeless: a message or a
  // chooser it owns disables the main window while it is up.
  CWnd* CurrentLimitsDialog() override;
  // Off and on in pairs (they nest): the main window's own bars and
  // documents take no input in between; the windows it owns (the limits
  // dialog, the message over it) stay enabled.
  void EnableMainWindow(bool enable) override;
  std::string CommandShortcutText(int a0) override { return inner_->CommandShortcutText(a0); }
  ReportViewInfo DescribeView(CMDIView* a0) override { return inner_->DescribeView(a0); }
  ReportFrameInfo DescribeFrame(CMDIFrame* a0) override { return inner_->DescribeFrame(a0); }
  void ActivateFrame(CMDIView* a0) override { inner_->ActivateFrame(a0); }
  CThread* DocumentContext(CDoc* a0) override { return inner_->DocumentContext(a0); }
  bool CurrentCircuitDocExists() override { return inner_->CurrentCircuitDocExists(); }
  CThread* CurrentCircuitContext() override { return inner_->CurrentCircuitContext(); }
  CThread* CurrentThreadContext() override { return inner_->CurrentThreadContext(); }
  ThreadRecord* ContextThreadRecord(CThread* a0) override { return inner_->ContextThreadRecord(a0); }
  bool RunningRunCase(CThread* a0) override { return inner_->RunningRunCase(a0); }
  bool GeneratingCircuit(CThread* a0) override { return inner_->GeneratingCircuit(a0); }
  bool HasMacroInstances(CThread* a0) override { return inner_->HasMacroInstances(a0); }
  bool MacroInstance(CThread* a0, int a1, ReportMacroInstance* a2) override {
    return inner_->MacroInstance(a0, a1, a2);
  }
  std::string PartName(const DrawingItem* a0) override { return inner_->PartName(a0); }
  int PartTextLine(const DrawingItem* a0) override { return inner_->PartTextLine(a0); }
  int PartMacroIndex(const DrawingItem* a0) override { return inner_->PartMacroIndex(a0); }
  std::string AttributeName(const DrawingItem* a0, int a1) override { return inner_->AttributeName(a0, a1); }
  std::string AttributeText(const DrawingItem* a0, int a1) override { return inner_->AttributeText(a0, a1); }
  std::string ExpandedAttributeText(CThread* a0, const DrawingItem* a1, int a2) override {
    return inner_->ExpandedAttributeText(a0, a1, a2);
  }
  CWnd* PlotViewOf(CThread* a0) override { return inner_->PlotViewOf(a0); }
  ReportGridText DescribeGridText(const GridTextItem* a0) override { return inner_->DescribeGridText(a0); }
  ReportSourcePos DescribeSourcePos(const SourcePos* a0) override { return inner_->DescribeSourcePos(a0); }
  ReportMeasure DescribeMeasure(const MeasureStatement* a0) override { return inner_->DescribeMeasure(a0); }
  bool AutoRunOutputOpen() override { return inner_->AutoRunOutputOpen(); }
  bool WorstCaseRecording() override { return inner_->WorstCaseRecording(); }
  bool SanityReportWriting() override { return inner_->SanityReportWriting(); }
  bool SuppressWarnings() override { return inner_->SuppressWarnings(); }
  bool ErrorWindowOnly() override { return inner_->ErrorWindowOnly(); }
  bool DemoRunning() override { return inner_->DemoRunning(); }
  bool AnalysisRunActive() override { return inner_->AnalysisRunActive(); }
  bool DynamicUpdateRunning() override { return inner_->DynamicUpdateRunning(); }
  ReportAnalysisDoc CurrentAnalysisDoc() override { return inner_->CurrentAnalysisDoc(); }
  std::string AnalysisBlockName(int a0) override { return inner_->AnalysisBlockName(a0); }
  void RecordWorstCaseMessage(const std::string& a0, const std::string& a1) override {
    inner_->RecordWorstCaseMessage(a0, a1);
  }
  void WriteSanityMessage(const std::string& a0) override { inner_->WriteSanityMessage(a0); }
  void WriteBatchMessage(CWnd* a0, const std::string& a1, const std::string& a2) override {
    inner_->WriteBatchMessage(a0, a1, a2);
  }
  void SkipRunCase(CThread* a0, int a1, const std::string& a2) override { inner_->SkipRunCase(a0, a1, a2); }
  void SetDocumentMessageText(CDoc* a0, const std::string& a1) override {
    inner_->SetDocumentMessageText(a0, a1);
  }
  void SetDemoErrorText(const std::string& a0) override { inner_->SetDemoErrorText(a0); }
  void NotifyDemoError() override { inner_->NotifyDemoError(); }
  void MarkDynamicUpdateMessageShown() override { inner_->MarkDynamicUpdateMessageShown(); }
  void SetPlotErrorShown() override { inner_->SetPlotErrorShown(); }
  void ShowPlotMessageText(const std::string& a0) override { inner_->ShowPlotMessageText(a0); }
  void RemovePlotMessageText() override { inner_->RemovePlotMessageText(); }
  void SetErrorPlace(CThread* a0, const SourcePos* a1) override { inner_->SetErrorPlace(a0, a1); }
  void SetErrorLocation(CThread* a0, const DrawingItem* a1, const GridTextItem* a2) override {
    inner_->SetErrorLocation(a0, a1, a2);
  }

 private:
  class ScreenBoxes;
  IReportHost* inner_;
  std::unique_ptr<ScreenBoxes> boxes_;
};

}  // namespace orvx
