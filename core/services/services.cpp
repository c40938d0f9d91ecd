#include "core/services/services.h"

#include <atomic>
#include <cstdio>

#include "core/demo/demo_state.h"
#include "core/resources/string_table.h"

namespace orvx {
namespace {

class HeadlessMessages final : public IMessageSink {
public:
  int ShowMessage(std::string_view caption, std::string_view text, unsigned) override {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return 0;
  }
};

class HeadlessStatus final : public IStatusSink {
public:
  void SetPrompt(std::string_view) override {}
  void ClearPrompt() override {}
};

class HeadlessKeys final : public IKeyPoller {
public:
  int PollKey() override { return 0; }
};

// Without a user to ask, the safe answer is the one that changes nothing:
// No for Yes/No questions, Cancel where there is one, else OK.
class HeadlessQuestions final : public IQuestionAsker {
public:
  int Ask(std::string_view, std::string_view, unsigned style) override {
    switch (style & 0xF) {
      case 3: return 2;  // Yes/No/Cancel: Cancel
      case 4: return 7;  // Yes/No: No
      case 1: return 2;  // OK/Cancel: Cancel
      default: return 1;
    }
  }
};

class HeadlessStrings final : public IStringTable {
public:
  std::string GetString(int id) override { return std::string(ProgramString(id)); }
};

class HeadlessPages final : public IDocumentPageProvider {
public:
  bool GetOpenPageText(std::string_view, std::string&) override { return false; }
};

class HeadlessCipher final : public IProtectedFileCipher {
public:
  int Decrypt(std::FILE*, const char*, std::string&, char*, std::int64_t&) override { return 5355; }
};

class HeadlessDialogs final : public ISmallDialogs {
public:
  int RunEditText(InputRequest&) override { return 2; }
  int RunListSelect(ListSelectRequest&) override { return 2; }
};

class HeadlessMonitors final : public IMonitorQuery {
public:
  std::vector<MonitorArea> Monitors() override { return {}; }
};

class HeadlessWindows final : public IWindowService {
public:
  CMDIView* CreateFrameWindow(CDoc*, const char*) override { return nullptr; }
  void ActivateFrame(CMDIView*) override {}
  void RestoreFramePlacement(CMDIView*, int, int) override {}
  void FillBackground(CMDIView*) override {}
  void CloseFrameKeepDocument(CMDIView*) override {}
  bool IsPartlyVisible(CMDIView*) override { return true; }
  void RepaintNow(CMDIView*) override {}
  void RefreshPanels(int) override {}
  CAnalysisDoc* CurrentAnalysisDocument() override { return nullptr; }
};

HeadlessMessages g_default_messages;
IReportHost g_default_report_host;
IExpressionService g_default_expressions;
HeadlessStatus g_default_status;
HeadlessKeys g_default_keys;
HeadlessQuestions g_default_questions;
HeadlessStrings g_default_strings;
HeadlessPages g_default_pages;
HeadlessCipher g_default_cipher;
HeadlessDialogs g_default_dialogs;
HeadlessMonitors g_default_monitors;
HeadlessWindows g_default_windows;
IDocumentFiles g_default_document_files;
IHelpViewer g_default_help;
IDisplayInfo g_default_display;
IAnalysisViewService g_default_analysis_views;
IPerformanceFunctions g_default_performance;
ITransientTextRun g_default_text_run;
IRunPreferences g_default_run_preferences;
IRunTextNames g_default_run_text_names;
IPasteDefinitions g_default_paste_definitions;

// Atomic so a worker thread reading a service never sees a torn pointer while
// the UI thread registers one at start-up.
std::atomic<IMessageSink*> g_messages{nullptr};
std::atomic<IStatusSink*> g_status{nullptr};
std::atomic<IKeyPoller*> g_keys{nullptr};
std::atomic<IQuestionAsker*> g_questions{nullptr};
std::atomic<IStringTable*> g_strings{nullptr};
std::atomic<IDocumentPageProvider*> g_pages{nullptr};
std::atomic<IProtectedFileCipher*> g_cipher{nullptr};
std::atomic<ISmallDialogs*> g_dialogs{nullptr};
std::atomic<IReportHost*> g_report_host{nullptr};
std::atomic<IExpressionService*> g_expressions{nullptr};
std::atomic<IMonitorQuery*> g_monitors{nullptr};
std::atomic<IWindowService*> g_windows{nullptr};
std::atomic<IDocumentFiles*> g_document_files{nullptr};
std::atomic<IHelpViewer*> g_help{nullptr};
std::atomic<IDisplayInfo*> g_display{nullptr};
std::atomic<IAnalysisViewService*> g_analysis_views{nullptr};
std::atomic<IPerformanceFunctions*> g_performance{nullptr};
std::atomic<ITransientTextRun*> g_text_run{nullptr};
std::atomic<IRunPreferences*> g_run_preferences{nullptr};
std::atomic<IRunTextNames*> g_run_text_names{nullptr};
std::atomic<IPasteDefinitions*> g_paste_definitions{nullptr};

template <typename T>
T& Current(const std::atomic<T*>& slot, T& fallback) {
  T* p = slot.load(std::memory_order_acquire);
  return p ? *p : fallback;
}

}  // namespace

IMessageSink& Services::Messages() { return Current(g_messages, static_cast<IMessageSink&>(g_default_messages)); }
IStatusSink& Services::Status() { return Current(g_status, static_cast<IStatusSink&>(g_default_status)); }
IKeyPoller& Services::Keys() { return Current(g_keys, static_cast<IKeyPoller&>(g_default_keys)); }
IQuestionAsker& Services::Questions() { return Current(g_questions, static_cast<IQuestionAsker&>(g_default_questions)); }
IStringTable& Services::Strings() { return Current(g_strings, static_cast<IStringTable&>(g_default_strings)); }
IDocumentPageProvider& Services::Pages() { return Current(g_pages, static_cast<IDocumentPageProvider&>(g_default_pages)); }
ISmallDialogs& Services::Dialogs() { return Current(g_dialogs, static_cast<ISmallDialogs&>(g_default_dialogs)); }

IReportHost& Services::ReportHost() { return Current(g_report_host, g_default_report_host); }
IExpressionService& Services::Expressions() { return Current(g_expressions, g_default_expressions); }

void Services::SetMessages(IMessageSink* sink) { g_messages.store(sink, std::memory_order_release); }
void Services::SetStatus(IStatusSink* sink) { g_status.store(sink, std::memory_order_release); }
void Services::SetKeys(IKeyPoller* poller) { g_keys.store(poller, std::memory_order_release); }
void Services::SetQuestions(IQuestionAsker* asker) { g_questions.store(asker, std::memory_order_release); }
void Services::SetStrings(IStringTable* table) { g_strings.store(table, std::memory_order_release); }
void Services::SetPages(IDocumentPageProvider* provider) { g_pages.store(provider, std::memory_order_release); }
IProtectedFileCipher& Services::Cipher() { return Current(g_cipher, static_cast<IProtectedFileCipher&>(g_default_cipher)); }
void Services::SetCipher(IProtectedFileCipher* cipher) { g_cipher.store(cipher, std::memory_order_release); }
void Services::SetDialogs(ISmallDialogs* dialogs) { g_dialogs.store(dialogs, std::memory_order_release); }
void Services::SetReportHost(IReportHost* host) { g_report_host.store(host, std::memory_order_release); }
void Services::SetExpressions(IExpressionService* service) { g_expressions.store(service, std::memory_order_release); }
IMonitorQuery& Services::Monitors() { return Current(g_monitors, static_cast<IMonitorQuery&>(g_default_monitors)); }
void Services::SetMonitors(IMonitorQuery* query) { g_monitors.store(query, std::memory_order_release); }
IWindowService& Services::Windows() { return Current(g_windows, static_cast<IWindowService&>(g_default_windows)); }
void Services::SetWindows(IWindowService* service) { g_windows.store(service, std::memory_order_release); }
IDocumentFiles& Services::DocumentFiles() { return Current(g_document_files, g_default_document_files); }
void Services::SetDocumentFiles(IDocumentFiles* files) { g_document_files.store(files, std::memory_order_release); }
IHelpViewer& Services::Help() { return Current(g_help, g_default_help); }
void Services::SetHelp(IHelpViewer* viewer) { g_help.store(viewer, std::memory_order_release); }
IAnalysisViewService& Services::AnalysisViews() { return Current(g_analysis_views, g_default_analysis_views); }
void Services::SetAnalysisViews(IAnalysisViewService* service) {
  g_analysis_views.store(service, std::memory_order_release);
}

IPerformanceFunctions& Services::Performance() { return Current(g_performance, g_default_performance); }
void Services::SetPerformance(IPerformanceFunctions* functions) {
  g_performance.store(functions, std::memory_order_release);
}
ITransientTextRun& Services::TransientTextRun() { return Current(g_text_run, g_default_text_run); }
void Services::SetTransientTextRun(ITransientTextRun* run) { g_text_run.store(run, std::memory_order_release); }
IRunPreferences& Services::RunPreferences() { return Current(g_run_preferences, g_default_run_preferences); }
void Services::SetRunPreferences(IRunPreferences* preferences) {
  g_run_preferences.store(preferences, std::memory_order_release);
}
IRunTextNames& Services::RunTextNames() { return Current(g_run_text_names, g_default_run_text_names); }
void Services::SetRunTextNames(IRunTextNames* names) { g_run_text_names.store(names, std::memory_order_release); }
IPasteDefinitions& Services::PasteDefinitions() { return Current(g_paste_definitions, g_default_paste_definitions); }
void Services::SetPasteDefinitions(IPasteDefinitions* service) {
  g_paste_definitions.store(service, std::memory_order_release);
}

IDisplayInfo& Services::Display() { return Current(g_display, g_default_display); }
void Services::SetDisplay(IDisplayInfo* display) { g_display.store(display, std::memory_order_release); }

std::uint32_t IDisplayInfo::SystemColor(int slot) {
  switch (slot) {
    case 72: return 0xFFFFFF;  // window
    case 75: return 0xF0F0F0;  // button face
    case 76: return 0xA0A0A0;  // button shadow
    case 77: return 0xFFFFFF;  // button highlight
    default: return 0;         // button text, window frame
  }
}

ScopedServicesReset::~ScopedServicesReset() {
  Services::SetMessages(nullptr);
  Services::SetStatus(nullptr);
  Services::SetKeys(nullptr);
  Services::SetQuestions(nullptr);
  Services::SetStrings(nullptr);
  Services::SetPages(nullptr);
  Services::SetCipher(nullptr);
  Services::SetDialogs(nullptr);
  Services::SetReportHost(nullptr);
  Services::SetExpressions(nullptr);
  Services::SetMonitors(nullptr);
  Services::SetWindows(nullptr);
  Services::SetDocumentFiles(nullptr);
  Services::SetHelp(nullptr);
  Services::SetDisplay(nullptr);
  Services::SetAnalysisViews(nullptr);
  Services::SetPerformance(nullptr);
  Services::SetTransientTextRun(nullptr);
  Services::SetRunPreferences(nullptr);
  Services::SetRunTextNames(nullptr);
  Services::SetPasteDefinitions(nullptr);
}

bool IReportHost::DemoRunning() { return DemoPlayer().running != 0; }

void IReportHost::NotifyDemoError() { RequestDemoStop(); }

void IReportHost::SetDemoErrorText(const std::string& text) { DemoProblemText() = text; }

int IReportHost::SystemMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (style & 0x0F) return Services::Questions().Ask(caption, text, style);
  return Services::Messages().ShowMessage(caption, text, style);
}

}  // namespace orvx
