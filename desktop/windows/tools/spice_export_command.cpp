// The engine's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
// clang-format off
#include "desktop/windows/tools/spice_export_command.h"

#include "circuit/cir_thread.h"
#include "core/files/file_system.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "plots/plot2d/dynamic_display.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/export_run.h"
#include "tools/spice_export/netlist_writer.h"
#include "shell/documents/schematic_run.h"

#include <QApplication>

#include "desktop/gui/view_host.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/rename_after_generation.h"
#include "desktop/windows/tools/spice_export_dlg.h"
// clang-format on

namespace orvx {

namespace {

// The window layer's answers to the command: the dialog over the circuit
// window, the open documents, the wait cursor and the schematic's redraw.
class CircuitWindowExportHost : public SpiceExportDialogHost {
 public:
  CircuitWindowExportHost(CCirHostView& view, CCirDoc& schematic)
      : SpiceExportDialogHost(&view), schematic_(schematic) {}
  ~CircuitWindowExportHost() override {
    if (waiting_) QApplication::restoreOverrideCursor();
  }

  bool OpenAsNonTextDocument(const std::string& path) override {
    const CDoc* open = FindOpenDocByPath(path.c_str());
    return open && open->kind != kDocKindText;
  }
  void SetBusy(CThread&, bool busy) override {
    if (busy == waiting_) return;
    waiting_ = busy;
    if (busy) {
      // The lines of an earlier run or export would read as this export's.
      Services::ReportHost().ClearErrorBar();
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else
      QApplication::restoreOverrideCursor();
  }
  void AfterExport(CThread& context) override {
    SpiceExportDialogHost::AfterExport(context);
    // The drawing numbers its nodes again at its next update.
    schematic_.circuit.renumberFlag = 1;
  }

 private:
  static constexpr int kDocKindText = 2;
  CCirDoc& schematic_;
  bool waiting_ = false;
};

}  // namespace

bool IsSpiceExportEnabled() {
  return CurrentAnalysis().currentKind < 0 &&
         SpiceExportCommandEnabled(ViewHost().ModelProgramBusy(),
                                   CurrentToolDialog() != nullptr || ViewHost().PathDelayDialogOpen(),
                                   ViewHost().DynamicAnalysisMode() || DynamicModes().On(),
                                   ViewHost().RunInProgress());
}

void RunSpiceExportCommand(CCirHostView& view) {
  CCirDoc* schematic = view.CircuitDocument();
  if (!schematic || view.RunUnderWay()) return;
  CSchematicRunDoc* run = view.RunDocument();
  CThread* context = run ? GetDocThread(run) : nullptr;
  if (!context) return;
  // The run document's context reads the schematic as it is now.
  if (run->TakeRunCircuit() != 0) return;  // reported
  {
    CircuitWindowExportHost host(view, *schematic);
    OnFileCirToSpice(*context, schematic->pathName, host, SpiceExportSettings());
  }
  // What the export generated goes; the lists end where the schematic's do.
  run->ForgetBorrowedLists();
  RefreshSchematicWindow(*schematic);
}

void InstallSpiceExportServices() {
  SetSpiceExportOpenWritten([](const std::string& path, int) { ReloadOpenTextDoc(path.c_str()); });
}

void UninstallSpiceExportServices() { SetSpiceExportOpenWritten(nullptr); }

}  // namespace orvx
