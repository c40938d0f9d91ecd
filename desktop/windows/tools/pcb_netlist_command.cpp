// The engine's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
// clang-format off
#include "desktop/windows/tools/pcb_netlist_command.h"

#include "circuit/cir_thread.h"
#include "core/files/file_system.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/library/pcb_netlist.h"
#include "schematic/textwindow/open_text_document.h"
#include "shell/documents/schematic_run.h"

#include <QApplication>

#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/pcb_netlist_dlg.h"
#include "desktop/windows/documents/rename_after_generation.h"
// clang-format on

namespace orvx {

namespace {

CSchematicRunDoc* RunDocumentOf(CCirThread& circuit) {
  auto* context = dynamic_cast<CThread*>(&circuit);
  return context ? dynamic_cast<CSchematicRunDoc*>(context->ownerDocument) : nullptr;
}

// The undo step the export's rename made; only that step is taken back.
const void* g_renameStep = nullptr;

// Rename Components before the export: the renamed drawing is what the run
// context borrows.
bool RenameBeforeExport(CCirThread& circuit) {
  g_renameStep = nullptr;
  CSchematicRunDoc* run = RunDocumentOf(circuit);
  if (!run) return false;
  const void* before = run->Schematic().CurrentUndoRecord();
  if (!RenameBorrowedSchematic(*run)) return false;
  const void* step = run->Schematic().CurrentUndoRecord();
  if (step != before) g_renameStep = step;
  return true;
}

// After the export the schematic is left as it was: the rename is undone
// and its undo step dropped, so Redo does not offer it either.
void UndoRenameAfterExport(CCirThread& circuit) {
  CSchematicRunDoc* run = RunDocumentOf(circuit);
  if (!run) return;
  CCirDoc& schematic = run->Schematic();
  // A rename whose step could not be saved cannot be taken back: an
  // earlier step of the user's is never undone in its place.
  const bool own = g_renameStep && schematic.CurrentUndoRecord() == g_renameStep;
  g_renameStep = nullptr;
  if (!own) return;
  run->ForgetBorrowedLists();
  schematic.DropLastUndo(1);
  schematic.DocumentChanged();
  if (run->TakeSchematic() != 0) run->ForgetBorrowedLists();
  RefreshSchematicWindow(schematic);
}

void OpenWrittenText(const std::string& path) {
  CDoc* open = FindOpenDocByPath(path.c_str());
  if (open) {
    ReloadOpenTextDoc(path.c_str());
  } else {
    int code = 0;
    open = OpenTextDocument(path.c_str(), kOpenTextShowFrame, &code, nullptr);
  }
  if (open && open->view) Services::Windows().ActivateFrame(open->view);
}

void CloseOpenDocument(const std::string& path) {
  if (CDoc* open = FindOpenDocByPath(path.c_str()))
    if (open->view && open->view->frame) open->view->frame->close();
}

}  // namespace

bool IsPcbNetlistEnabled() {
  return CurrentAnalysis().currentKind < 0 && !ViewHost().RunInProgress() &&
         !ViewHost().DynamicAnalysisMode();
}

void RunPcbNetlist(CCirHostView& view) {
  CCirDoc* schematic = view.CircuitDocument();
  if (!schematic || view.RunUnderWay()) return;
  CSchematicRunDoc* run = view.RunDocument();
  CThread* context = run ? GetDocThread(run) : nullptr;
  if (!context) return;
  // The run document's context reads the schematic as it is now.
  if (run->TakeRunCircuit() != 0) return;  // reported
  bool waiting = false;
  RunPcbNetlistCommand(*context, schematic->pathName, [&view, &waiting](PcbNetlistDialogState& state) {
    if (!AskPcbNetlistChoice(state, &view)) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting = true;
    return true;
  });
  if (waiting) QApplication::restoreOverrideCursor();
  // What the export generated goes; the lists end where the schematic's do.
  run->ForgetBorrowedLists();
}

void InstallPcbNetlistServices() {
  PcbExportServices& s = PcbServices();
  s.renameComponents = RenameBeforeExport;
  s.undoRename = UndoRenameAfterExport;
  s.openTextWindow = OpenWrittenText;
  s.closeDocument = CloseOpenDocument;
}

void UninstallPcbNetlistServices() { ResetPcbServices(); }

}  // namespace orvx
