#include "ui/windows/fit_schematic.h"

#include <algorithm>

#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "schematic/standard_values/fit_command.h"
#include "ui/documents/schematic_run.h"

namespace orvx {

// Lends the schematic's page editors to the run context's copies of the
// same pages; returns what was lent.
std::set<const CTxtEdit*> LendEditors(CCirThread& context, CCirThread& drawn) {
  std::set<const CTxtEdit*> lent;
  const int sections = std::min(context.sectionCount, drawn.sectionCount);
  for (int s = 0; s < sections; ++s) {
    CircuitSection& mine = context.sections[s];
    const CircuitSection& theirs = drawn.sections[s];
    for (int p = 0; p < std::min(mine.pageCount, theirs.pageCount); ++p) {
      CircuitPage& page = mine.pages[p];
      const CircuitPage& source = theirs.pages[p];
      if (!IsTextPageType(source.Type) || page.textWindow || !source.textWindow) continue;
      page.textWindow = source.textWindow;
      lent.insert(source.textWindow);
    }
  }
  return lent;
}

// Takes the lent editors back, and copies the text of every other text page
// of the run context (a page the run added or one without an editor) into
// the schematic's page of that name.
void ReturnEditors(CCirThread& context, CCirThread& drawn, const std::set<const CTxtEdit*>& lent) {
  const int sections = std::min(context.sectionCount, drawn.sectionCount);
  for (int s = 0; s < sections; ++s) {
    for (int p = 0; p < context.sections[s].pageCount; ++p) {
      CircuitPage& page = context.sections[s].pages[p];
      if (page.textWindow && lent.count(page.textWindow)) {
        page.textWindow = nullptr;
        continue;
      }
      if (!IsTextPageType(page.Type)) continue;
      const std::string text = CCirThread::GetPageText(page);
      int target = drawn.sections[s].FindPageByName(page.GetName());
      if (target < 0) target = drawn.FindOrAddPage(s, page.Type, page.GetName());
      if (target < 0) continue;
      CircuitPage& into = drawn.sections[s].pages[target];
      if (CCirThread::GetPageText(into) != text) CCirThread::SetPageText(into, text);
    }
  }
}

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
  const std::set<const CTxtEdit*> lent = LendEditors(*circuit, schematic.circuit);
  run.undoDocument = &schematic;
  RunFitCommand(*context, run);
  ReturnEditors(*circuit, schematic.circuit, lent);
  schematic.DocumentChanged();
  context->spiceDialect = dialect;
  return true;
}

}  // namespace orvx
