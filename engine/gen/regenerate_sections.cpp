#include "engine/gen/regenerate_sections.h"

#include <algorithm>
#include <string>

#include "core/errors/error_texts.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/document_kind.h"

namespace orvx {

void ResetSections(CThread& context, int section) {
  IGenerationServices& services = GenerationServices();
  const int first = section >= 0 ? section : 0;
  const int last = section >= 0 ? section : std::max(context.sectionCount, 1) - 1;
  for (int s = first; s <= last; ++s) {
    // The definition table, the model records and the arrays of the section.
    context.ClearSectionDefinitions(s);
  }
  services.FreeMacroInstances(context);
  services.FreeLibraryList(context, 0);
  for (const auto& table : context.sectionDefinitions)
    if (table) table->libraryLoaded = 0;
  // The cases of a run share the file searches of the run (a library missing
  // at its start is not searched for again by every case); outside a run
  // each generation searches afresh.
  if (!services.AnalysisRunActive(context)) services.ResetPathCache();
}

namespace {

bool HasPages(const CThread& context, int section) {
  return section >= 0 && section < context.sectionCount && context.sections[section].pages != nullptr;
}

int RegenerateSection(CThread& context, int section, bool spiceText) {
  IGenerationServices& services = GenerationServices();
  // Messages of a regeneration are quiet: the user sees them when the
  // circuit is generated for a run.
  context.regeneratingSections = 1;
  context.generation.currentSection = section;
  // The section's .MODEL statements go into its own model list, where
  // lookups in that section find them.
  const int savedRow = context.definitionsRow;
  context.definitionsRow = section;
  context.SelectDefinitionTable(section);
  services.ResetSections(context, section);
  services.ClearOpenTextPageReadMarks();
  services.StampGenerationTime(context);
  const bool text = spiceText && IsTextContext(context);
  int result = 0;
  if (text) result = services.ResetReadingState(context);
  if (result == 0) result = BeginGenerate(context, kBeginDefinitionsOnly);
  if (result == 0 && text) result = services.ProcessSpiceText(context);
  context.definitionsRow = savedRow;
  context.regeneratingSections = 0;
  return result;
}

}  // namespace

int RegenerateSections(CThread& context, int section, int spiceText, int force) {
  IGenerationServices& services = GenerationServices();
  context.ErrorText.clear();
  context.resultCode = 0;
  if (context.spiceDialect == 19607) return 0;
  int result = 0;
  if (!services.AnalysisRunActive(context) || force) {
    services.ApplyGlobalSettings(context, 1);
    const int first = section >= 0 ? section : 0;
    const int last = section >= 0 ? section : context.sectionCount - 1;
    for (int s = first; s <= last; ++s) {
      if (!HasPages(context, s)) continue;
      result = RegenerateSection(context, s, spiceText != 0);
      if (result == 0) continue;
      context.resultCode = result;
      if (context.ErrorText.empty()) ErrorCodeText(context.ErrorText, result, {}, false);
      services.ResetSections(context, s);
      break;
    }
  }
  const int current = section >= 0 ? section : services.FirstVisibleSection(context);
  context.generation.currentSection = current;
  context.SelectDefinitionTable(current);
  context.regeneratingSections = 0;
  return result;
}

void CheckAnalysisTexts(CThread& context) { CheckAnalysisTexts(context, GenerationServices().AnalysisTexts(context)); }

void CheckAnalysisTexts(CThread& context, const AnalysisExpressionTexts& texts) {
  CDefineTable* table = context.definitions;
  if (!table) return;
  auto expand = [&](const std::string& text) {
    std::string discarded;
    table->Substitute(discarded, 1, text, 1, kSubstEvaluate, 0, nullptr, -1);
  };
  const int quiet = table->quiet;
  table->quiet = 1;
  for (const std::string& text : texts.quiet) expand(text);
  table->quiet = quiet;
  for (const std::string& text : texts.shown) expand(text);
}

}  // namespace orvx
