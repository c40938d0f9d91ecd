#include "ui/windows/desktop_live_run.h"

#include <QApplication>

#include "circuit/cir_thread.h"
#include "core/lists/doc_list.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/run/live_state_fills.h"
#include "platform/gui/view_host.h"
#include "schematic/library/paint/shape_painter.h"
#include "schematic/render/cir_window_view.h"
#include "ui/documents/schematic_run.h"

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
