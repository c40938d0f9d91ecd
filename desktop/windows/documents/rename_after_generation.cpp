// The engine's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
// clang-format off
#include "desktop/windows/documents/rename_after_generation.h"

#include "circuit/cir_thread.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "schematic/rename_components.h"
#include "shell/documents/schematic_run.h"

#include <QApplication>
#include <QWidget>

#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/selection_edit_dlgs.h"
#include "desktop/windows/documents/document_window_service.h"
// clang-format on

namespace orvx {
namespace {

CCirWindowView* SchematicWindow(const CCirDoc& schematic) {
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* host = dynamic_cast<CCirHostView*>(widget))
      if (host->CircuitDocument() == &schematic && host->Window()) return host->Window();
  return nullptr;
}

void RenameAfterGeneration(CThread& context) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(context.ownerDocument);
  // Only the schematic's own context borrows its drawing; a run's other
  // contexts and hidden copies are never renamed.
  if (!run || GetDocThread(run) != &context) return;
  OnWindowThread([run] { return RenameBorrowedSchematic(*run); });
}

}  // namespace

bool RenameBorrowedSchematic(CSchematicRunDoc& run) {
  CCirDoc& schematic = run.Schematic();
  CCirWindowView* window = SchematicWindow(schematic);
  CRenameComponentDlg dialog(window ? static_cast<QWidget*>(window) : QApplication::activeWindow());
  // A wait cursor of the caller gives way while the user chooses.
  const bool waiting = QApplication::overrideCursor() != nullptr;
  if (waiting) QApplication::restoreOverrideCursor();
  const bool ok = dialog.DoModal() == kIdOk;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (ok) {
    // What generation added to the borrowed lists goes first: the rename
    // orders the schematic's own list, which must end where the
    // schematic's ends. Then the context borrows the renamed drawing.
    run.ForgetBorrowedLists();
    RenameComponents(schematic, RenameOrderRemembered() == kRenameByRows);
    if (run.TakeSchematic() != 0) run.ForgetBorrowedLists();  // the next start reports it
    RefreshSchematicWindow(schematic);
  }
  if (!waiting) QApplication::restoreOverrideCursor();
  return ok;
}

void RefreshSchematicWindow(CCirDoc& schematic) {
  CCirWindowView* window = SchematicWindow(schematic);
  if (!window) return;
  window->StepRestored();
  window->RefreshView(0x438);
  window->update();
}

void InstallRenameAfterGeneration() { SetRenameComponentsRunner(RenameAfterGeneration); }

void UninstallRenameAfterGeneration() { SetRenameComponentsRunner(nullptr); }

}  // namespace orvx
