#include "ui/windows/localize_schematic.h"

#include <set>

#include "circuit/cir_thread.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/spice/localize.h"
#include "ui/documents/schematic_run.h"

namespace orvx {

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
    options.LocalizeMacros = false;
    schematic.SaveUndo(kLocalizeUndoLabel);
    confirmed = true;
    return true;
  });
  const int dialect = context->spiceDialect;
  context->spiceDialect = schematic.fileSettings.spiceType;
  CCirThread* circuit = context;
  const std::set<const CTxtEdit*> lent = LendEditors(*circuit, schematic.circuit);
  Localize(*context, false, false);
  ReturnEditors(*circuit, schematic.circuit, lent);
  context->spiceDialect = dialect;
  SetLocalizeDialog(std::move(shown));
  if (!confirmed) return false;
  // The user's macro choice stays for the text windows.
  LocalizeSettings().LocalizeMacros = macros;
  schematic.DocumentChanged();
  return true;
}

}  // namespace orvx
