#include "ui/windows/desktop_window_facts.h"

#include <algorithm>
#include <string>

#include "core/errors/result_codes.h"
#include "core/files/document_files.h"
#include "core/files/file_search.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/documents/run_lifecycle.h"
#include "engine/run/run_messages.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/view_host.h"
#include "platform/gui/window_management.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "ui/documents/document_windows.h"
#include "ui/services/autorun/batch_state.h"
#include "ui/windows/error_bar.h"
#include "ui/windows/status_bar2.h"
#include "ui/windows/text_view.h"

// After the run context: the Qt headers define a name its records use.
// clang-format off
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
// clang-format on

namespace orvx {

ModePaneFacts CurrentModePaneFacts() {
  IViewHost& host = ViewHost();
  ModePaneFacts facts;
  facts.dynamicDisplay = host.DynamicAnalysisMode();
  facts.runActive = host.RunInProgress() && !host.RunPaused();
  facts.probeMode = host.ProbeMode();
  if (const CDoc* doc = GetActiveDoc()) {
    facts.activeKind = doc->kind;
    facts.plotActive = doc->kind == kKindPlot2D;
    facts.toolCommand = doc->tool;
  }
  return facts;
}

int CountRunningThreads() {
  CCTDoc* circuit = GetCurrentCircuitDocument();
  if (!circuit || !GetRunDocument() || !circuit->threads) return -1;
  const int count = std::min(circuit->runThreadCount, circuit->threadCapacity);
  int running = 0;
  for (int i = 0; i < count; ++i)
    if (const CThread* context = circuit->threads[i]; context && context->IsWorkerRunning()) ++running;
  return running;
}

bool SelectEditorLine(TextPageEditor& editor, int line) {
  if (line < 0 || line >= editor.buffer.GetLineCount()) return false;
  const std::int64_t start = editor.buffer.LineIndex(line);
  editor.SetSelection(start, start + editor.buffer.LineLength(start));
  editor.ScrollToLine(std::max(0, line - 2));  // a little of what leads to it stays in view
  return true;
}

namespace {

bool IsCircuitSource(int sourceIndex) {
  const std::string name = GetSourceName(sourceIndex);
  if (name.empty()) return false;
  int protectedFlag = 0;
  const int known = Services::DocumentFiles().IsCircuitFile(name, &protectedFlag);
  return known >= 0 ? known == 1 : IsCircuitFileName(name);
}

}  // namespace

void GoToErrorLine(const MessageLocation& place) {
  if (place.kind == 4) {
    // A field or a curve row's cell of the current analysis's limits: the
    // dialog comes up with the entry marked and focused.
    CG2DDoc* plot = CurrentAnalysis().plotDocument;
    if (!plot || !plot->OpenLimit()) return;
    const bool cell = place.documentKind == kLimitsAreaCurveRow;
    plot->SelectLimitField(cell ? kLimitsAreaCurveRow : kLimitsAreaField, place.line,
                           cell ? place.section : 0);
    return;
  }
  if (place.kind != 2 && place.kind != 3) return;  // places inside a drawing: not opened here
  const std::string name = GetSourceName(place.sourceIndex);
  if (name.empty()) return;
  CMDIView* view = OpenDocumentOfKind(name, place.documentKind == 1 ? kDocKindCircuit : kDocKindText);
  auto* text = dynamic_cast<CTxtView*>(view);
  if (!text || place.kind != 3) return;
  if (TextPageEditor* editor = text->CurrentEditor()) {
    SelectEditorLine(*editor, place.line);
    editor->Focus();
  }
}

namespace {

// A file another part of the program wrote for the user (numeric output, a
// report, an exported model) in its window: 0x10 activates it, 0x2
// maximises it when the active window is. Asked off the window thread, the
// open waits for the event loop.
int OpenWrittenDocument(std::string_view path, unsigned flags) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return 0;
  std::string name(path);
  if (QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(
        app, [name, flags] { OpenWrittenDocument(name, flags); }, Qt::QueuedConnection);
    return 0;
  }
  QMdiArea* area = ViewHost().MdiClient();
  const bool maximised = area && area->activeSubWindow() && area->activeSubWindow()->isMaximized();
  const int kind = FindDocumentFile(name, kLookupOpen, -1, 0);
  CMDIView* view = OpenDocumentOfKind(name, kind);
  if (!view) return kErrAlreadyReported;
  QMdiSubWindow* frame = view->frame;
  if (frame && (flags & 0x2) && maximised) frame->showMaximized();
  if (frame && area && (flags & 0x10)) area->setActiveSubWindow(frame);
  return 0;
}

}  // namespace

void InstallDesktopWindowFacts() {
  SetDocumentOpener(OpenWrittenDocument);
  MainStatusFacts status;
  status.modeFacts = CurrentModePaneFacts;
  status.runningThreads = CountRunningThreads;
  status.runActive = [] { return ViewHost().RunInProgress() && !ViewHost().RunPaused(); };
  status.analysisCurrent = [] { return ViewHost().AnalysisPlotCurrent(); };
  status.quietBatch = [] { return GetRunHost().QuietBatch(); };
  SetMainStatusFacts(std::move(status));

  ErrorBarHooks hooks;
  hooks.runActive = [] { return ViewHost().RunInProgress() || ViewHost().RunPaused(); };
  hooks.dynamicShown = [] { return ViewHost().DynamicAnalysisMode(); };
  // With an analysis display only places in the current circuit open.
  hooks.inTopCircuit = [](const MessageLocation& place) {
    return !place.document || place.document == static_cast<void*>(GetCurrentCircuitDocument());
  };
  hooks.goToLocation = GoToErrorLine;
  hooks.isCircuitSource = IsCircuitSource;
  SetErrorBarHooks(std::move(hooks));
}

void RemoveDesktopWindowFacts() {
  SetDocumentOpener(nullptr);
  SetMainStatusFacts({});
  SetErrorBarHooks({});
}

}  // namespace orvx
