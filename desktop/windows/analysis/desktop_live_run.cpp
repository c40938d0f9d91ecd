#include "desktop/windows/analysis/desktop_live_run.h"

#include <QApplication>
#include <string>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/lists/doc_list.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/watch_breakpoints.h"
#include "engine/context/documents.h"
#include "engine/run/live_state_fills.h"
#include "desktop/gui/view_host.h"
#include "desktop/shape_paint/shape_painter.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/schematic_run.h"

namespace orvx {
namespace {

class DesktopLiveRun final : public ILiveRun {
 public:
  bool Running() const override { return ViewHost().RunInProgress(); }
  bool HasSolution(const ComponentItem& item) const override {
    bool published = false;
    const CThread* run = ContextOf(item, &published);
    if (!run) return false;
    return published ? PublishedLiveRun(run).HasSolution(item) : ContextLiveRun(run).HasSolution(item);
  }
  bool HasDigitalStates(const ComponentItem& item) const override {
    bool published = false;
    const CThread* run = ContextOf(item, &published);
    if (!run) return false;
    return published ? PublishedLiveRun(run).HasDigitalStates(item) : ContextLiveRun(run).HasDigitalStates(item);
  }
  bool Fill(const ComponentItem& item, LiveState& state) const override {
    bool published = false;
    const CThread* run = ContextOf(item, &published);
    if (!run) return false;
    return published ? PublishedLiveRun(run).Fill(item, state) : ContextLiveRun(run).Fill(item, state);
  }
  bool NodeValue(int, double*) const override { return false; }
  // The shown analysis's last value of the current, when the part belongs
  // to the schematic that ran it; none while the run's thread owns its
  // arrays (an unpaused run) or before its first run has ended.
  bool PinCurrentValue(const ComponentItem& item, const char* name, double* value) const override {
    const CurrentAnalysisState& analysis = CurrentAnalysis();
    if (analysis.currentKind < 0 || !analysis.circuitDocument || !analysis.plotDocument) return false;
    if (ViewHost().RunInProgress() ? !ViewHost().RunPaused() : analysis.plotDocument->finishedRuns <= 0)
      return false;
    const std::string part = GetAttributeText(&item, kAttrIdPart);
    if (part.empty()) return false;
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
      auto* schematic = dynamic_cast<CCirDoc*>(doc);
      if (!schematic || ExistingSchematicRunDocument(*schematic) != analysis.circuitDocument) continue;
      bool holds = false;
      for (CNode* n = schematic->circuit.items.head; n && !holds; n = n->next) holds = n == &item;
      double im = 0;
      return holds && EvaluateRunValue(analysis.circuitDocument, analysis.currentKind,
                                       std::string(name) + "(" + part + ")", value, &im);
    }
    return false;
  }

 private:
  // The context whose run made a display device of the part. While a run
  // goes on unpaused its thread owns the run's arrays: the painters then
  // read only the values it published (`published` set); a paused run's
  // thread waits and its arrays stay.
  static const CThread* ContextOf(const ComponentItem& item, bool* published) {
    *published = ViewHost().RunInProgress() && !ViewHost().RunPaused();
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
      auto* schematic = dynamic_cast<CCirDoc*>(doc);
      CSchematicRunDoc* runDoc = schematic ? ExistingSchematicRunDocument(*schematic) : nullptr;
      const CThread* run = runDoc ? GetDocThread(runDoc) : nullptr;
      if (!run) continue;
      if (*published ? PublishedLiveRun(run).Holds(item) : ContextLiveRun(run).Holds(item)) return run;
    }
    return nullptr;
  }
};

DesktopLiveRun g_liveRun;

// New values of a run's display parts: the circuit windows are painted
// again on the user-interface thread.
void RepaintLiveParts(CG2DDoc&) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [] {
        for (QWidget* widget : QApplication::allWidgets())
          if (auto* window = dynamic_cast<CCirWindowView*>(widget)) window->update();
      },
      Qt::QueuedConnection);
}

}  // namespace

void InstallDesktopLiveRun() {
  SetLiveRun(&g_liveRun);
  LifecycleHooks().refreshLiveParts = RepaintLiveParts;
}
void UninstallDesktopLiveRun() {
  SetLiveRun(nullptr);
  LifecycleHooks().refreshLiveParts = nullptr;
}

}  // namespace orvx
