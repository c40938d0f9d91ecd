/*
 * Shows, closes, recalculates and repaints the windows of analysis documents by walking their
 * linked list. A document counts as shown while its view is set; closing stores that state in
 * reopen, and a later show with index -1 reads it to bring the same windows back. Each walk reads
 * the successor before it works on a document, so that work may unlink the document itself but
 * must not remove the one after it.
 */
#include "core/lists/analysis_windows.h"

#include "core/errors/fp_guard.h"
#include "core/services/services.h"
#include "core/sys/tick.h"

namespace orvx {

namespace {

constexpr int kPanelDocumentTabs = 0x20;

}  // namespace

void ShowAnalysisWindow(CAnalysisDoc* doc) {
  if (!doc) return;
  IWindowService& windows = Services::Windows();
  if (doc->view) {
    windows.ActivateFrame(doc->view);
    return;
  }
  CMDIView* view = windows.CreateFrameWindow(doc, "");
  if (!view) return;
  windows.RestoreFramePlacement(view, 1, 1);
  // Paint the background before the recalculation, which may take a while,
  // so the new window does not show what was behind it.
  windows.FillBackground(view);
  doc->Recalculate(1, 0);
}

void ShowAnalysisWindows(AnalysisDocList* list, int index) {
  IWindowService& windows = Services::Windows();
  bool taken = false;
  if (list) {
    int i = 0;
    for (CAnalysisDoc* doc = list->head; doc; ++i) {
      CAnalysisDoc* next = doc->nextAnalysis;
      if (i == index || (index == -1 && doc->reopen)) {
        taken = true;
        if (CAnalysisDoc* current = windows.CurrentAnalysisDocument()) current->PrepareWindows();
        ShowAnalysisWindow(doc);
        if (index != -1) break;
      }
      doc = next;
    }
  }
  // Asked for afresh, because the walk may have changed the current document. This runs even when
  // the list is null or nothing was shown.
  if (CAnalysisDoc* current = windows.CurrentAnalysisDocument()) current->EndWindows();
  if (taken) windows.RefreshPanels(kPanelDocumentTabs);
}

void CloseAnalysisWindows(AnalysisDocList* list) {
  if (!list) return;
  for (CAnalysisDoc* doc = list->head; doc;) {
    CAnalysisDoc* next = doc->nextAnalysis;
    // Must be read before the frame closes. A second call with the windows already closed sets the
    // flags to 0.
    doc->reopen = doc->view ? 1 : 0;
    if (doc->view) Services::Windows().CloseFrameKeepDocument(doc->view);
    doc = next;
  }
}

void FreeFlaggedAnalysisData(AnalysisDocList* list) {
  if (!list) return;
  for (CAnalysisDoc* doc = list->head; doc;) {
    CAnalysisDoc* next = doc->nextAnalysis;
    if (doc->view && (doc->docFlags & kAnalysisDataReleasable)) doc->FreeAnalysisData();
    doc = next;
  }
}

int RefreshAnalysisWindows(AnalysisDocList* list, int onlyVisible, int force) {
  IWindowService& windows = Services::Windows();
  int result = 0;
  for (CAnalysisDoc* doc = list ? list->head : nullptr; doc;) {
    CAnalysisDoc* next = doc->nextAnalysis;
    if (doc->view && (!onlyVisible || windows.IsPartlyVisible(doc->view))) {
      int r = doc->Recalculate(0, 0);
      // A later success does not hide an earlier error: codes 0, 7, 0 return 7.
      if (r != 0) result = r;
      // The view may have closed during the recalculation.
      if (doc->view) {
        auto now = static_cast<std::uint32_t>(sys::TickMilliseconds());
        // The unsigned difference survives the wrap: last 0xFFFFFFF0 and now 0x60 give 112 ms, so
        // the view is repainted.
        if (force || RepaintIntervalElapsed(now, doc->lastRepaintTick)) {
          windows.RepaintNow(doc->view);
          doc->lastRepaintTick = now;
        }
      }
    }
    doc = next;
  }
  if (result != 0) return result;
  return GetMathError(nullptr);
}

}  // namespace orvx
