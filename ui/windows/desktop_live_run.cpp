#include "ui/windows/desktop_live_run.h"

#include "circuit/cir_thread.h"
#include "core/lists/doc_list.h"
#include "engine/context/documents.h"
#include "engine/run/live_state_fills.h"
#include "platform/gui/view_host.h"
#include "schematic/library/paint/shape_painter.h"
#include "ui/documents/schematic_run.h"

namespace orvx {
namespace {

class DesktopLiveRun final : public ILiveRun {
 public:
  bool Running() const override { return ViewHost().RunInProgress(); }
  bool HasSolution(const ComponentItem& item) const override {
    const CThread* run = ContextOf(item);
    return run && ContextLiveRun(run).HasSolution(item);
  }
  bool HasDigitalStates(const ComponentItem& item) const override {
    const CThread* run = ContextOf(item);
    return run && ContextLiveRun(run).HasDigitalStates(item);
  }
  bool Fill(const ComponentItem& item, LiveState& state) const override {
    const CThread* run = ContextOf(item);
    return run && ContextLiveRun(run).Fill(item, state);
  }
  bool NodeValue(int, double*) const override { return false; }

 private:
  // The context whose run made a display device of the part; none while a
  // run is under way and not paused (a paused run's thread waits, its
  // arrays stay).
  static const CThread* ContextOf(const ComponentItem& item) {
    if (ViewHost().RunInProgress() && !ViewHost().RunPaused()) return nullptr;
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
      auto* schematic = dynamic_cast<CCirDoc*>(doc);
      CSchematicRunDoc* runDoc = schematic ? ExistingSchematicRunDocument(*schematic) : nullptr;
      const CThread* run = runDoc ? GetDocThread(runDoc) : nullptr;
      if (run && ContextLiveRun(run).Holds(item)) return run;
    }
    return nullptr;
  }
};

DesktopLiveRun g_liveRun;

}  // namespace

void InstallDesktopLiveRun() { SetLiveRun(&g_liveRun); }
void UninstallDesktopLiveRun() { SetLiveRun(nullptr); }

}  // namespace orvx
