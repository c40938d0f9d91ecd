// Clearing generated data selectively: each bit of the flag word frees one
// group, in a fixed order, so callers free only what they must (after a
// successful generation, before a paste, when a section is re-read, at the
// end of a run).
#include "circuit/cir_view.h"
#include "core/files/search_paths.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/include_stack.h"

namespace orvx {
namespace {

// The order in which the groups are freed; 0x001 has two parts.
struct ClearStep {
  unsigned group;
  int part;
};
constexpr ClearStep kClearOrder[] = {
    {kClearModels, 0},    {kClearDefinitions, 0}, {kClearReading, 0},   {kClearItems, 0},
    {kClearRunValues, 0}, {kClearRecords, 0},     {kClearShowLevel, 0}, {kClearDocuments, 0},
    {kClearMacros, 0},    {kClearReading, 1},     {kClearPaths, 0},     {kClearRenumber, 0},
};

// Items that generation added: those of macro levels other than the top one
// and those not drawn on a schematic page. Drawn components stay and forget
// their devices.
void RemoveGeneratedItems(CThread& context) {
  IGenerationServices& services = GenerationServices();
  for (CNode* node = context.items.head; node;) {
    auto* item = static_cast<DrawingItem*>(node);
    CNode* next = node->next;
    if (item->place.macroInstance != 1 || item->place.placeKind != kPlaceDrawingItem)
      context.DeleteItem(item);
    else if (item->kind == kItemComponent)
      services.UnbindComponent(context, *static_cast<ComponentItem*>(item));
    node = next;
  }
  RemoveGeneratedGridTexts(context);
}

void ClearGroup(CThread& context, const ClearStep& step) {
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  switch (step.group) {
    case kClearModels:
      services.FreeModels(context);
      break;
    case kClearDefinitions:
      services.ClearDefinitions(context);
      // The measurements go with the definitions, not with the reading
      // state: a successful generation clears that one, and the statements
      // it just parsed are the run's. During an analysis the records stay
      // (regeneration only refreshes their places); the kept lines go.
      if (!services.AnalysisRunActive(context)) {
        if (const GenPassHandler clear = FindGenPass(GenPass::kClearMeasures)) clear(context, 0);
      } else if (context.contextIndex == 0 && context.runPlotDocument)
        context.runPlotDocument->measures.texts.clear();
      break;
    case kClearReading:
      if (step.part == 0) {
        g.scratch.clear();
        g.nameRecords.clear();
        std::erase_if(g.libraries, [](const ModelLibraryEntry& e) { return e.level == 0; });
      } else {
        CloseAllIncludes(context);
        context.measureBlockRow = -1;
        g.changedNames.clear();
        g.changedNameCount = 0;
        g.digitalPowerNames.clear();
      }
      break;
    case kClearItems:
      RemoveGeneratedItems(context);
      // The generated nodes and the node and part names belong to the items
      // just removed: a later generation must not find a label by its old node.
      context.generatedNodes.Clear();
      context.nodeNames.Clear();
      context.nameTries.Reset();
      break;
    case kClearDocuments:
      services.CloseGenerationDocuments(context);
      break;
    case kClearMacros:
      services.FreeMacroInstances(context);
      break;
    case kClearPaths:
      ClearDotPathAdditions();
      break;
    case kClearRenumber:
      if (context.documentKind == kDocSchematic) {
        const int saved = context.renumberFlag;
        context.renumberFlag = 1;
        context.UpDateTheNodes(true, false, 1, g.currentSection);
        context.renumberFlag = saved;
      }
      break;
    case kClearRunValues:
      if (services.ViewShowsRunValues(context)) context.RemoveAllTransientAttributes();
      break;
    case kClearShowLevel:
      if (services.DocumentHasView(context)) services.ShowLevel(context, 1);
      break;
    default:
      break;
  }
  services.ClearGroup(context, step.group, step.part);
}

}  // namespace

void ClearGenerated(CThread& context, unsigned flags) {
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  if (services.AnalysisRunActive(context) && g.netlistExport) return;
  ScopedPrompt prompt(kPromptClearing);
  g.duplicateNameLines.clear();
  g.collectedLines.clear();
  g.collectedIndex = -1;
  services.ClearInstanceParameters(context);
  // A window showing one of this context's macro levels lets go of it
  // before the items and instances it draws are freed.
  if (flags & (kClearItems | kClearMacros | kClearShowLevel)) ReleaseLentLevels(context);
  for (const ClearStep& step : kClearOrder)
    if (flags & step.group) ClearGroup(context, step);
  // The definitions made for device lines (gates, subcircuit calls) belong
  // to the generated circuit: once its items are gone, nothing points at
  // them, and a circuit generated again makes its own.
  if ((flags & kClearRecords) && (flags & kClearItems)) RemoveMarkedComponents(context);
  if (flags == kClearAll) g.currentSection = services.FirstVisibleSection(context);
}

void RemoveMarkedComponents(CThread& context) { context.typeDefinitions.generated.clear(); }

void ResetGenerated(CThread& context, int full) {
  IGenerationServices& services = GenerationServices();
  if (context.generation.currentSection >= 0) ClearGenerated(context, full ? kClearAll : kClearAllKeepNodes);
  services.SetAnalysisTarget(context, -1);
  context.generation.currentSection = services.FirstVisibleSection(context);
  if (context.documentKind == kDocSpiceText && full) services.RegenerateSections(context, -1, 0, 0);
}

void RemoveGeneratedGridTexts(CThread& context) {
  for (CNode* node = context.gridTexts.head; node;) {
    auto* text = static_cast<GridTextItem*>(node);
    CNode* next = node->next;
    const bool drawn =
        text->place.placeKind == kPlaceGridText && text->place.macroInstance == 1 && !(text->flags & 0x80);
    if (!drawn) context.DeleteGridText(text);
    node = next;
  }
}

void FreeGeneratedCircuit(CThread& context) {
  bool generated = false;
  for (int i = 0; i < context.allFamilyCount && !generated; ++i)
    generated = context.allFamilies[i]->count != 0;
  if (!generated) return;
  context.FreeDevices(0);
  for (CNodeList& list : context.modelLists) list.FreeAll();
  context.FreeAnalysisMatrices();
  ClearGenerated(context, kClearReading | kClearDefinitions | kClearMacros | kClearItems | kClearModels |
                              kClearRecords | kClearPaths);
  // The parts' bindings pointed into the devices and models just freed.
  context.generation.partBindings.clear();
}

}  // namespace orvx
