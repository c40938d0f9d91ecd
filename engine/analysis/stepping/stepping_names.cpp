/*
 * Supplies the stepping dialog's name and parameter choices and the present value of a chosen
 * quantity from a generated circuit. Names and parts are gathered into plain chooser structures,
 * and the chooser functions decide what is offered. Parts come from the context's item list,
 * models from the section's model list and symbolic names from the definition table.
 * ReadSteppingRowValue works differently: it binds a temporary record through the same setup a
 * stepped row uses and reads the value back.
 */
#include "engine/analysis/stepping/stepping_names.h"

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/parameter_chooser.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/model_statement.h"

namespace orvx {

namespace {

// The models of the section the context generated, and the row of the
// top-level definitions.
int ModelRow(const CThread& context) { return context.definitionsRow > 0 ? context.definitionsRow : 0; }
constexpr int kTopDefinitions = 1;

std::string Text(const DrawingItem* item, AttributeId id) {
  const char* text = GetAttributeText(item, id);
  return text ? text : "";
}

std::vector<ComponentItem*> TopLevelParts(CThread& context) {
  std::vector<ComponentItem*> parts;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Parts inside macros carry another instance number and are passed over, so names match only
    // at the top level.
    if (item->kind != kItemComponent || item->place.macroInstance != 1) continue;
    parts.push_back(static_cast<ComponentItem*>(item));
  }
  return parts;
}

ChooserPart PartFacts(CThread& context, ComponentItem* part) {
  ChooserPart facts;
  facts.name = Text(part, kAttrIdPart);
  // A part without a definition gets type 0.
  facts.componentType = part->definition ? part->definition->type : 0;
  facts.hasModel = !Text(part, kAttrIdModel).empty();
  // Passive parts keep their value under their own attribute.
  for (AttributeId id : {kAttrIdValue, kAttrIdResistance, kAttrIdCapacitance, kAttrIdInductance})
    facts.hasValue = facts.hasValue || !Text(part, id).empty();
  facts.hiddenOrDeleted = !context.IsComponentEnabled(part, -1);
  return facts;
}

int ModelTypeOfName(CThread& context, const std::string& model) {
  // Case is ignored and the first match wins; -1 tells the caller that the section has no model of
  // that name.
  for (const ModelListEntry& entry : ModelListOfRow(context, ModelRow(context)).entries)
    if (str_equal_nocase(entry.name, model)) return entry.modelType;
  return -1;
}

}  // namespace

std::vector<std::string> SteppingNameChoices(CThread& context, std::uint32_t kind) {
  if (kind & kStepComponent) {
    std::vector<std::string> names;
    for (ComponentItem* part : TopLevelParts(context)) {
      const ChooserPart facts = PartFacts(context, part);
      // Unnamed parts are dropped before the chooser is asked, since a step row finds its part by
      // name.
      if (!facts.name.empty() && OffersComponentName(facts, true)) names.push_back(facts.name);
    }
    return names;
  }
  if (kind & kStepModel) {
    std::vector<ChooserModel> models;
    for (const ModelListEntry& entry : ModelListOfRow(context, ModelRow(context)).entries)
      models.push_back({entry.modelType, entry.name, false, true});
    return ModelNameEntries(models, true);
  }
  // The row count is tested first because the top-level row is indexed directly and the table may
  // not have it yet.
  if ((kind & kStepSymbolic) && context.definitions &&
      kTopDefinitions < context.definitions->RowCount()) {
    std::vector<ChooserDefinition> definitions;
    for (const DefineEntry& entry : context.definitions->rows[kTopDefinitions])
      definitions.push_back({entry.name, entry.value, 0, false, 0, false});
    return SymbolicNameEntries(definitions, true);
  }
  return {};
}

std::vector<std::string> SteppingParameterChoices(CThread& context, std::uint32_t kind,
                                                  const std::string& name, const std::string& current,
                                                  bool acAnalysis, int* selected) {
  // Set before the early returns, so a caller that gets an empty list also gets no selection.
  if (selected) *selected = -1;
  ParameterRequest request;
  request.name = name;
  request.current = current;
  request.acAnalysis = acAnalysis;
  if (kind & kStepComponent) {
    request.componentKind = true;
    // If no top-level part has this name, the flag stays false and FillParameters still runs with
    // it.
    request.partFound = false;
    for (ComponentItem* part : TopLevelParts(context)) {
      if (!str_equal_nocase(Text(part, kAttrIdPart), name)) continue;
      const ChooserPart facts = PartFacts(context, part);
      request.partFound = true;
      request.componentType = facts.componentType;
      request.hasValue = facts.hasValue;
      // The type is looked up by the part's model name and becomes -1 when the section does not
      // list that model.
      if (facts.hasModel) request.modelType = ModelTypeOfName(context, Text(part, kAttrIdModel));
      break;
    }
  } else if (kind & kStepModel) {
    request.componentKind = false;
    // The part before the blank must be a known type keyword. The model's own name is not checked,
    // as the parameters depend on the type alone.
    const std::size_t blank = name.find(' ');
    if (blank == std::string::npos) return {};
    request.modelType = ModelTypeIndex(name.substr(0, blank));
    if (request.modelType < 0) return {};
  } else {
    return {};  // a symbolic parameter has no parameters
  }
  const ParameterChoice choice = FillParameters(request);
  std::vector<std::string> out;
  out.reserve(choice.entries.size());
  for (const SteppableNameList::Entry& entry : choice.entries) out.push_back(entry.quantity);
  if (selected) *selected = choice.selected;
  return out;
}

SteppingRowValue ReadSteppingRowValue(CThread& context, std::uint32_t kind, const std::string& name,
                                      const std::string& param) {
  SteppingRowValue out{kNotGiven};
  if (name.empty()) return out;
  CStepping trial;
  // Other bits of kind are dropped, and the method is linear whatever the dialog row uses, to fit
  // the range 1 to 2 with step 1 below.
  trial.flags =
      (kind & (kStepComponent | kStepModel | kStepSymbolic)) | kStepOn | kStepLinear;
  trial.name = name;
  trial.param = param;
  trial.fromText = "1";
  trial.toText = "2";
  trial.stepText = "1";
  // A zero result alone does not prove a binding, so the bound mark is tested too. On failure the
  // caller gets kNotGiven, which makes FillSteppingDefaults empty the texts.
  if (SetupStepValue(trial, context, 0, false) != 0 || !trial.bound || trial.name.empty()) return out;
  // Operation 5 reads the present value without writing anything.
  if (ApplyStepOperation(trial, context, 0, 5, false) != 0) return out;
  out.value = trial.savedValue;
  // A component row may also reach a model parameter, but it keeps -1 for both indexes, and those
  // match none of the fixed defaults.
  if (trial.flags & kStepModel) {
    out.paramIndex = trial.paramIndex;
    out.modelType = trial.modelType;
  }
  return out;
}

}  // namespace orvx
