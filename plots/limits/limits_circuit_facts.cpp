/*
 * Gathers what the limits dialog needs to know of a circuit into one record of plain facts.
 * CircuitFactsOf takes the whole record from a registered source or, without one, runs four
 * readers over the document's context, each appending to the same record. The readers add nothing
 * for a null context. The section reader must come before the definition reader, which takes its
 * number of sections from the record. Component group menus are not read up front but through a
 * stored function, when a caller asks.
 */
#include "plots/limits/limits_circuit_facts.h"

#include <algorithm>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "expr/ui/variable_menus.h"
#include "plots/distortion/distortion_limits.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// The static is built on the first call, so a source can be registered even while other files'
// statics are still being initialised. An empty function means that none is registered.
LimitsCircuitFactsSource& Source() {
  static LimitsCircuitFactsSource source;
  return source;
}

}  // namespace

void SetLimitsCircuitFactsSource(LimitsCircuitFactsSource source) { Source() = std::move(source); }

LimitsCircuitFacts CircuitFactsOf(const CAnalysisLimitsDoc& document) {
  LimitsCircuitFacts facts;
  if (Source()) {
    facts = Source()(document);
  } else {
    ReadContextSectionsAndNodes(document.Context(), facts);
    ReadContextParts(document.Context(), facts);
    ReadContextDefinitions(document.Context(), facts);
    ReadContextModels(document.Context(), facts);
  }
  // This also covers a registered source that filled in everything but the menus. The function
  // keeps the bare context pointer, so it may be called only while that context exists. A null
  // context gives an empty menu.
  if (!facts.componentGroups) {
    CThread* context = document.Context();
    facts.componentGroups = [context](int group, int* nextId, bool build) {
      return EvaluatorComponentGroup(context, group, nextId, build);
    };
  }
  return facts;
}

void ReadContextSectionsAndNodes(CThread* context, LimitsCircuitFacts& facts) {
  if (!context) return;
  int count = 0;
  const CircuitSection* sections = context->GetSections(&count);
  // A null array adds no sections whatever the count says, and a section without a name is kept
  // with an empty one, so indexes still match the context's.
  for (int s = 0; sections && s < count; ++s)
    facts.sections.push_back({sections[s].Name ? sections[s].Name : "", sections[s].Enable != 0});
  // The name table does not say which section a name was made in: every
  // name counts as the top level's.
  for (const NodeNameEntry& entry : context->nodeNames.entries) {
    if (entry.name.empty() || entry.name == "0") continue;
    if (entry.nodeClass != kNodeClassAnalog && entry.nodeClass != kNodeClassDigital) continue;
    facts.nodeNames.push_back({entry.name, entry.nodeClass, 0, entry.number > 0});
  }
}

void ReadContextParts(CThread* context, LimitsCircuitFacts& facts) {
  if (!context) return;
  const int active = context->GetActiveSectionIndex();
  const auto hasText = [](const char* text) { return text && *text; };
  for (CNode* n = context->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    const char* name = GetAttributeText(item, kAttrIdPart);
    if (!hasText(name)) continue;
    const auto* component = static_cast<const ComponentItem*>(item);
    LimitsPartFact part;
    part.name = name;
    part.componentKind = component->definition ? component->definition->type : 0;
    part.section = -1;  // the enable test below already looked at the section
    // Section -1 passes SectionEnabled, so for these parts PartTakesPart depends on this flag
    // alone.
    part.disabled = !context->IsComponentEnabled(item, active);
    part.hasValueOrModel =
        hasText(GetAttributeText(item, static_cast<AttributeId>(GetValueAttributeIndex(component)))) ||
        hasText(GetAttributeText(item, kAttrIdModel));
    part.distortionSource = IsDistInputSource(*context, item);
    facts.parts.push_back(std::move(part));
  }
}

void ReadContextDefinitions(CThread* context, LimitsCircuitFacts& facts) {
  if (!context) return;
  // At least one pass is made, so section 0's table is read even when the record holds no
  // sections.
  const int sections = std::max<int>(1, static_cast<int>(facts.sections.size()));
  constexpr int kTopLevelScope = 1;
  constexpr int kParametersKind = 2;  // .PARAMETERS
  for (int s = 0; s < sections; ++s) {
    const CDefineTable* table = context->DefinitionTableOf(s);
    if (!table || table->RowCount() <= kTopLevelScope) continue;
    for (const DefineEntry& entry : table->rows[kTopLevelScope]) {
      LimitsDefinitionFact d;
      const std::string& written = entry.displayName.empty() ? entry.name : entry.displayName;
      // Cuts the argument list off a function's name: "f(x,y)" becomes "f". Without a bracket,
      // find gives npos and substr keeps the whole text.
      d.name = written.substr(0, written.find('('));
      d.arguments = entry.params;
      d.isFunction = entry.IsFunction();
      d.kind = entry.kind;
      d.parameter = entry.kind == kParamKind || entry.kind == kParametersKind;
      d.section = s;
      facts.definitions.push_back(std::move(d));
    }
  }
}

void ReadContextModels(CThread* context, LimitsCircuitFacts& facts) {
  if (!context) return;
  for (int type = 0; type < kModelTypeCount; ++type) {
    const char* keyword = ModelTypeRow(type).Keyword;
    if (!keyword || !*keyword) continue;
    for (CNode* n = context->modelLists[type].head; n; n = n->next) {
      const auto* model = static_cast<const ModelRecord*>(n);
      // Records that hold only defaults or have no scoped name give the lists nothing to show.
      if (model->defaultsOnly || model->scopedName.empty()) continue;
      facts.models.push_back({keyword, model->scopedName, true});
    }
  }
}

ComponentGroupMenu EvaluatorComponentGroup(CThread* context, int group, int* nextId, bool build) {
  ComponentGroupMenu menu;
  if (!context) return menu;
  VariableMenuRequest request;
  request.context = context;
  request.type = group;
  request.flags = kVarMenuCount;
  menu.count = CountVariables(request);
  // The count is taken first and returned even when no items are built. A caller that asked for
  // items can therefore get a count above kVarMenuCountLimit with an empty list, and must not take
  // the count as the list's size.
  if (!build || menu.count <= 0 || menu.count > kVarMenuCountLimit) return menu;
  request.flags = kVarMenuPopup;
  request.nextId = nextId;
  VariableMenuResult result = BuildVariableMenu(request);
  if (result.menu)
    for (const MenuItemModel& item : result.menu->items) menu.items.emplace_back(item.text, item.id);
  return menu;
}

}  // namespace orvx
