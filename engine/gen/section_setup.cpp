// Selection and set-up of the section to generate: the three ways a section
// becomes current, the reset of the per-section generation state and the
// fixed order in which the section's definition texts are read.
#include <string>

#include "catalog/component_type.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/thread.h"
#include "engine/devices/kit_binding.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_process.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// Message 10860 for a section whose node numbering left an error; 15055 when
// there is one (reported unless quiet).
int PendingNodeError(CThread& context, int section, bool quiet) {
  const CircuitSection* record = context.GetSection(section);
  if (!record || !record->unresolvedPinName) return 0;
  if (!quiet) {
    const std::string part = Services::ReportHost().PartName(record->unresolvedPinPart);
    ReportMessage(&context, 0, "NE", record->unresolvedPinPart, kMsgPendingNodeError, part.c_str(),
                  record->unresolvedPinName);
  }
  return kErrAlreadyReported;
}

void RenumberSection(CThread& context, int section) { context.UpDateTheNodes(true, false, 1, section); }

}  // namespace

int SelectSectionForGenerate(CThread& context, int section) {
  IGenerationServices& services = GenerationServices();
  context.generation.currentSection = section;
  if (services.AttributeDialogOpen()) services.ResetSections(context, section);
  if (IsSchematicContext(context)) RenumberSection(context, section);
  Generation().sectionSelection = 1;
  services.SetAnalysisTarget(context, section);
  const int result = BeginGenerate(context, 0);
  Generation().sectionSelection = 0;
  context.generation.lastFailed = result != 0 ? 1 : 0;
  return result;
}

int SelectSectionForPaste(CThread& context, int section) {
  GenerationServices().ResetSections(context, section);
  context.generation.currentSection = section;
  Generation().sectionSelection = 1;
  const int result = BeginGenerate(context, kBeginKeepNodes);
  Generation().sectionSelection = 0;
  context.generation.lastFailed = result != 0 ? 1 : 0;
  return result;
}

int GenerateSection(CThread& context, int section, DrawingItem* single, int flags) {
  IGenerationServices& services = GenerationServices();
  GenerationGlobals& globals = Generation();
  GenerationState& g = context.generation;
  globals.sectionSelection = 1;
  services.SetAnalysisTarget(context, section);
  if (IsSchematicContext(context)) {
    if (const int code = PendingNodeError(context, section, false)) {
      globals.sectionSelection = 0;
      g.lastFailed = 1;
      return code;
    }
  }
  globals.otherSection = section != context.GetActiveSectionIndex() ? 1 : 0;
  g.currentSection = section;
  int result = BeginGenerate(context, 0);
  if (IsSchematicContext(context)) {
    RenumberSection(context, section);
    g.nodeTableCurrent = 1;
  }
  ResetPartCounts();
  if (result == 0) {
    if (IsTextContext(context)) {
      const int code = services.ProcessSpiceText(context);
      if (code != 0) {
        if (code != kErrAlreadyReported) ReportMessage(&context, 0, "E", code);
        result = kErrAlreadyReported;
      }
    } else {
      result = services.ApplyOptionLines(context, 1);
      if (result == 0) result = services.ExpandMacros(context, flags, single);
    }
  }
  // Active components of the section, and (with the models flag) their
  // models: the given item and the one after it, or all.
  for (CNode* node = context.items.head; result == 0 && node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
    auto* part = static_cast<ComponentItem*>(item);
    const int type = part->definition ? part->definition->type : 0;
    CountPart(type);
    if (!(flags & kSetUpModels)) continue;
    if (single && item != single && node->prev != single) continue;
    if (ComponentTypeRow(type).modelType >= 0) result = services.BindModelByName(context, *part);
  }
  if (result == 0) result = services.ApplyOptionLines(context, 0);
  globals.sectionSelection = 0;
  g.lastFailed = result != 0 ? 1 : 0;
  globals.analysisKind = kAnalysisKindNone;
  globals.otherSection = 0;
  return result;
}

int BeginGenerate(CThread& context, int flags) {
  // What the context calls back into generation for, before it holds
  // anything generated.
  InstallGenerationCalls();
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  // The kit's analysis record starts afresh with every netlist.
  if (IKitBinding* kit = GetKitBinding()) kit->ResetAnalysisContext(context);
  context.SelectDefinitionTable(g.currentSection);
  // A schematic's grid texts and text pages are read below with their
  // .MODEL statements: the last reading's go first, or a second export or
  // netlist of the circuit (or one after a run) finds each model twice.
  if (IsSchematicContext(context)) {
    // Sections read one after the other each keep their own models: only
    // the list of the section read now starts afresh.
    if (context.regeneratingSections)
      ModelListOfRow(context, context.definitionsRow).FreeEntries();
    else
      for (ModelList& list : context.modelStatementLists) list.FreeEntries();
    RemoveTextPageStatements(context);
  }
  // 1-2: the model binding record, markers and the error place.
  services.ResetModelBinding(context);
  g.lastFailed = 0;
  g.secondInstanceCount = 0;
  ClearPositionRecord(&context.position);
  services.RemoveGeneratedAttributes(context);
  // 3-5
  if (context.contextIndex == 0) ClearTextPageReadMarks();
  if (!services.AttributeDialogOpen()) services.ResetSections(context, g.currentSection);
  g.sectionModelsMark = 0;
  g.macroInstanceCount = -1;
  context.ClearDeviceMarks();
  ClearPageReadMarks(context);
  // Each reading finds the .TR and .RELTOL tables anew: the last one's
  // would make the text's own read as a second table.
  context.reltolTable.clear();
  context.maxStepTable.clear();
  // 6: the reading state.
  if (const int code = services.ResetReadingState(context)) {
    if (code != kErrAlreadyReported) ReportMessage(&context, 0, "E", code);
    return kErrAlreadyReported;
  }
  // 7-8
  if (const int code = SetUpSectionTexts(context, flags)) return code;
  services.ApplyGlobalSettings(context, 1);
  return 0;
}

int SetUpSectionTexts(CThread& context, int flags) {
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  const bool definitionsOnly = (flags & kBeginDefinitionsOnly) != 0;
  int result = 0;
  // 1-3
  services.MarkConditionalPages(context, g.currentSection);
  g.embeddedSpice = 0;
  g.formulaObjects = 0;
  g.includeList.clear();
  // Scopes 0 (global) and 1 (the document) before any statement names them.
  if ((result = InitTopLevelScopes(context, false))) return result;
  if ((result = services.OpenGlobalSource(context, "'GLOBAL'"))) return result;
  if ((result = AddDocumentLibrary(context))) return result;
  // 4-5: the program's files.
  if ((result = ReadProgramInclude(context, definitionsOnly ? 1 : 0))) return result;
  if (!definitionsOnly && services.AnalysisObjectExists(context) && (result = ReadMeasureLibrary(context)))
    return result;
  // 6-10: formulas, grid texts and text pages.
  if (IsSchematicContext(context)) {
    for (CNode* node = context.items.head; node; node = node->next) {
      const auto* item = static_cast<const DrawingItem*>(node);
      if (item->kind == kItemGraphicObject && static_cast<const GraphicObjectItem*>(item)->objectType == 18 &&
          context.IsComponentEnabled(item, g.currentSection)) {
        g.formulaObjects = 1;
        break;
      }
    }
    if (g.formulaObjects && (result = services.RunPass(context, GenPass::kEvaluateFormulaObjects, 0)))
      return result;
  }
  if ((result = ReadGridTextDotLines(context, 1, 1, definitionsOnly ? 1 : 0))) return result;
  if ((result = ReadSectionTextPages(context, 1, definitionsOnly ? 1 : 0))) return result;
  if (IsSchematicContext(context) && (result = services.RunPass(context, GenPass::kBindGridTexts, 0)))
    return result;
  if ((result = ReadGridTextDotLines(context, 2, 1, definitionsOnly ? 1 : 0))) return result;
  // 11: node numbering and the second pass over embedded SPICE blocks.
  if (!definitionsOnly) {
    if (IsSchematicContext(context) && !(flags & kBeginKeepNodes)) {
      if (g.formulaObjects) g.nodeTableCurrent = 1;
      if (!g.nodeTableCurrent) {
        if (CircuitSection* record = context.GetSection(g.currentSection))
          for (int n = 1; n < record->nodeCount && record->nodeTable; ++n)
            record->nodeTable[n].value[0] = record->nodeTable[n].value[1] = 0;
      }
      RenumberSection(context, g.currentSection);
      result = PendingNodeError(context, g.currentSection, services.AttributeDialogOpen());
      if (result == 0) result = ValidateGridTextNames(context, 1, 0);
    }
    if (g.embeddedSpice) {
      g.includeOnly = 1;
      result = ReadSectionTextPages(context, 1, 0);
      g.includeOnly = 0;
    }
    if (result) return result;
  }
  // 12-14: the default library, the definitions, the grid-text models.
  if ((result = AddDefaultLibrary(context))) return result;
  if ((result = services.FinishDefinitions(context, flags, 1))) return result;
  if (!definitionsOnly || context.regeneratingSections) {
    for (CNode* node = context.gridTexts.head; result == 0 && node; node = node->next) {
      const auto* text = static_cast<const GridTextItem*>(node);
      if (!context.IsGridTextEnabled(text, g.currentSection) || !text->block.text) continue;
      // A schematic's text pages left their statements as text lines.
      const bool pageLine = text->place.placeKind == kPlaceTextLine && IsSchematicContext(context);
      if (text->place.placeKind != kPlaceGridText && !pageLine) continue;
      const std::string_view line = text->block.text;
      if (line.size() < 6 || line[0] != '.') continue;
      SourcePos place;
      PlaceOfGridText(&place, text);
      result = services.ReadModelStatement(context, line, place);
    }
    if (services.AttributeDialogOpen()) result = 0;
  }
  return result;
}

void RemoveTextPageStatements(CThread& context) {
  if (!IsSchematicContext(context)) return;
  for (CNode* node = context.gridTexts.head; node;) {
    auto* text = static_cast<GridTextItem*>(node);
    node = node->next;
    if (text->place.placeKind == kPlaceTextLine) context.DeleteGridText(text);
  }
}

void ClearTextPageReadMarks() { GenerationServices().ClearOpenTextPageReadMarks(); }

void ClearPageReadMarks(CThread& context) { context.generation.pagesRead.clear(); }

int ValidateGridTextNames(CThread& context, int section, int flag) {
  (void)flag;
  IGenerationServices& services = GenerationServices();
  for (CNode* node = context.gridTexts.head; node; node = node->next) {
    const auto* text = static_cast<const GridTextItem*>(node);
    if (text->place.macroInstance != section || !text->block.text) continue;
    if (!context.IsGridTextEnabled(text, context.generation.currentSection)) continue;
    if (text->place.placeKind != kPlaceGridText || !(text->flags & kGridTextNodeLabel)) continue;
    if (services.CheckSymbolName(context, text->block.text, 0x128) != 0) return kErrAlreadyReported;
  }
  return 0;
}

}  // namespace orvx
