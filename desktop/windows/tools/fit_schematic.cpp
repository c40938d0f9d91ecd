/*
 * Runs the fit on the schematic's run context, which borrows the schematic's text editors for the
 * duration. The early returns come before anything is lent.
 */
#include "desktop/windows/tools/fit_schematic.h"

#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "schematic/standard_values/fit_command.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

bool FitSchematicToStandardValues(CCirDoc& schematic, FitRun& run) {
  CSchematicRunDoc* runDocument = SchematicRunDocumentOf(schematic);
  if (!runDocument || runDocument->Busy()) return false;
  if (runDocument->TakeRunCircuit() != 0) return false;  // reported
  CThread* context = GetDocThread(runDocument);
  if (!context) return false;
  CCirThread* circuit = context;  // its sections and pages
  // The schematic states its dialect; its sections' definitions and models
  // are read in it.
  const int dialect = context->spiceDialect;
  context->spiceDialect = schematic.fileSettings.spiceType;
  // From here to ReturnEditors there must be no return: the editors would stay lent and the
  // context would keep the schematic's dialect. The set records which editors were lent, and
  // ReturnEditors needs it.
  const std::set<const CTxtEdit*> lent = LendEditors(*circuit, schematic.circuit);
  run.undoDocument = &schematic;
  RunFitCommand(*context, run);
  ReturnEditors(*circuit, schematic.circuit, lent);
  schematic.DocumentChanged();
  context->spiceDialect = dialect;
  return true;
}

}  // namespace orvx
