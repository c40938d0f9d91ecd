#include "desktop/windows/documents/localize_schematic.h"

#include <set>

#include "circuit/cir_thread.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/spice_edits/localize.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

namespace {

// Macro circuits copied by the run context: the sections it made and the
// parts, wires and texts it appended to the drawing it borrows become the
// schematic's own. The parts and texts that generation added go first, so
// only the copies stay in the lists the schematic takes over.
int TakeLocalizedMacros(CThread& context, CCirDoc& schematic, int drawnSections) {
  ClearGenerated(context, kClearItems);
  CCirThread& drawn = schematic.circuit;
  drawn.items = context.items;
  drawn.gridTexts = context.gridTexts;
  if (context.sectionCount > drawnSections) {
    if (const int code = drawn.SetSectionCount(context.sectionCount)) return code;
    for (int s = drawnSections; s < context.sectionCount; ++s)
      if (const int code = drawn.sections[s].CopyFrom(context.sections[s])) return code;
  }
  return 0;
}

}  // namespace

bool LocalizeSchematic(CCirDoc& schematic) {
  CSchematicRunDoc* runDocument = SchematicRunDocumentOf(schematic);
  if (!runDocument || runDocument->Busy()) return false;
  if (runDocument->TakeRunCircuit() != 0) return false;  // reported
  CThread* context = GetDocThread(runDocument);
  if (!context) return false;
  // The options as the user confirms them; the schematic's undo step is
  // saved only then, so a cancelled dialog leaves no empty step.
  bool confirmed = false;
  bool macros = false;
  LocalizeDialog shown = SetLocalizeDialog(nullptr);
  SetLocalizeDialog([&](CThread& c, LocalizeOptions& options, bool haveSelection, bool& selectedOnly) {
    if (shown && !shown(c, options, haveSelection, selectedOnly)) return false;
    macros = options.LocalizeMacros;
    schematic.SaveUndo(kLocalizeUndoLabel);
    confirmed = true;
    return true;
  });
  const int dialect = context->spiceDialect;
  context->spiceDialect = schematic.fileSettings.spiceType;
  CCirThread* circuit = context;
  const int drawnSections = schematic.circuit.sectionCount;
  const std::set<const CTxtEdit*> lent = LendEditors(*circuit, schematic.circuit);
  Localize(*context, false, false);
  ReturnEditors(*circuit, schematic.circuit, lent);
  context->spiceDialect = dialect;
  SetLocalizeDialog(std::move(shown));
  if (!confirmed) return false;
  // A section that could not be made is reported; what was copied stays,
  // and Undo Localize takes it all back.
  if (macros && TakeLocalizedMacros(*context, schematic, drawnSections) != 0)
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
  schematic.DocumentChanged();
  return true;
}

}  // namespace orvx
