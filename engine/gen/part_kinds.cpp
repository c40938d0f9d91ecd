/*
 * Gives generic parts the component type their model calls for by swapping the definition record
 * they point to. MatchPartKindsToModels walks the item list and makes up to three attempts per
 * part: the MODEL text as it stands, then for some bipolar types the first word of the value as
 * the model, then a load through g_loader and a second match. Each match searches the model list
 * scope by scope and lets PartTypeForModel judge the fit. Definition records are looked up through
 * context.typeDefinitions, which also owns the records made here. A part that nothing fits keeps
 * its type, without an error.
 */
#include "engine/gen/part_kinds.h"

#include <algorithm>
#include <string>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/drawing_item.h"
#include "circuit/node_numbering.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/gen/node_table.h"
#include "engine/spice/model_statement.h"

namespace orvx {

namespace {

// Shared by all contexts. While it is null the load step is skipped.
ModelLoader g_loader = nullptr;

// These are model types, as in a list entry's levelType, and not component types: 36 here has
// nothing to do with kTypeNpn4, which is also 36.
bool IsBinnedKind(int kind) { return kind == 36 || kind == 37 || kind == 39 || kind == 40; }

bool IsBipolarPart(int type) {
  return type == kTypeNpn || type == kTypeNpn4 || type == kTypeNpnT || type == kTypeNpn4T;
}
bool IsMosPart(int type) { return type == kTypeNmos || type == kTypeNmosT; }

// The device kind a model type names (its component-type row).
int DeviceKindOf(int modelType) { return ModelTypeRow(modelType).DefinitionIndex; }

// The last return stands for the JFET. It is right only because the caller has already narrowed
// the type to those that follow their model.
int SearchKindOf(int type) {
  if (IsBipolarPart(type)) return 15;
  if (IsMosPart(type)) return 16;
  return 17;
}

// Moves slots 0 to 8 up by one, starting from the back so that no entry is overwritten before it
// has moved. The entry in the tenth slot drops out.
void PromoteToFront(TypeDefinitionCache& cache, const ComponentDef* def) {
  std::move_backward(cache.slots, cache.slots + 9, cache.slots + 10);
  cache.slots[0] = def;
}

}  // namespace

void SetPartKindModelLoader(ModelLoader loader) { g_loader = loader; }

int AcFormatIndex(std::string_view word) {
  static constexpr std::string_view kWords[] = {"MAG", "DB", "DEG", "RAD", "R_I"};
  for (int i = 0; i < 5; ++i)
    if (word == kWords[i]) return i;
  return -1;
}

// The keyword type decides whether the model fits the part at all, and the row of the
// LEVEL-selected type gives the polarity. Example: part type 36 with a bipolar model whose row
// names kind 7 and is not thermal has nType false and becomes 38. A MOS model on the same part
// gives -1.
int PartTypeForModel(int partType, int modelType, int levelType) {
  const bool bipolarModel = modelType == 2 || modelType == 15 || modelType == 38;
  const bool mosModel = modelType == 3 || modelType == 16;
  const bool jfetModel = modelType == 4 || modelType == 17;
  // The LEVEL-selected type decides the device kind and the thermal variant.
  const int detail = levelType >= 0 ? levelType : modelType;
  const int kind = DeviceKindOf(detail);
  const bool nType = kind == kTypeNpn || kind == kTypeNmos || kind == kTypeNjfet;
  const bool thermal = ModelTypeRow(detail).TypeFlags & kTypeThermal;
  switch (partType) {
    case kTypeNpn:
      return bipolarModel ? kind : -1;
    case kTypeNpnT:
      return bipolarModel ? (nType ? kTypeNpnT : kTypePnpT) : -1;
    case kTypeNpn4:
      if (!bipolarModel) return -1;
      if (thermal) return nType ? kTypeNpnT : kTypePnpT;
      return nType ? kTypeNpn4 : kTypePnp4;
    case kTypeNpn4T:
      return bipolarModel ? (nType ? kTypeNpn4T : kTypePnp4T) : -1;
    case kTypeNmos:
      return mosModel ? kind : -1;
    case kTypeNmosT:
      return mosModel ? (nType ? kTypeNmosT : kTypePmosT) : -1;
    case kTypeNjfet:
      return jfetModel ? kind : -1;
    default:
      return -1;
  }
}

int SubstrateVariant(int partType) {
  switch (partType) {
    case kTypeNpn:
      return kTypeNpn4;
    case kTypePnp:
      return kTypePnp4;
    case kTypeNpnT:
      return kTypeNpn4T;
    default:
      return -1;
  }
}

// Example for a binned kind: the text "nch" is answered by "nch.1", but not by "nch.", which has
// nothing after the dot, nor by "nch2.1", where the dot is not directly behind the text.
bool ModelNameMatches(std::string_view recordName, int modelKind, std::string_view text) {
  if (str_equal_nocase(recordName, text)) return true;
  return IsBinnedKind(modelKind) && recordName.size() > text.size() + 1 && recordName.starts_with(text) &&
         recordName[text.size()] == '.';
}

// The first match in library order wins. The record stays owned by its library.
const ComponentDef* FindGlobalTypeDefinition(int type) {
  for (int i = 0, n = ComponentLibraryCount(); i < n; ++i) {
    const ComponentLibrary* library = GetComponentLibrary(i);
    if (!library) continue;
    for (const auto& def : library->definitions)
      if (def && def->type == type) return def.get();
  }
  return nullptr;
}

// Looks in the slots first, then in the circuit's own definitions, then in the libraries, so a
// circuit definition wins over a library one of the same type. Only finds from the last two enter
// the slots; a hit in the slots leaves their order alone.
const ComponentDef* FindTypeDefinition(CThread& context, int type) {
  TypeDefinitionCache& cache = context.typeDefinitions;
  if (type == 0) {
    // Only the slots are emptied. The circuit's definitions and the records made by SetPartType
    // remain.
    std::fill(std::begin(cache.slots), std::end(cache.slots), nullptr);
    return nullptr;
  }
  for (const ComponentDef* def : cache.slots)
    if (def && def->type == type) return def;
  for (const ComponentDef* def : cache.circuitDefinitions)
    if (def && def->type == type) {
      PromoteToFront(cache, def);
      return def;
    }
  if (const ComponentDef* def = FindGlobalTypeDefinition(type)) {
    PromoteToFront(cache, def);
    return def;
  }
  return nullptr;
}

// The result is 0 even when the type is unknown; the part then keeps its old definition.
int SetPartType(CThread& context, ComponentItem& part, int type) {
  const ComponentDef* def = FindTypeDefinition(context, type);
  if (!def) {
    TypeDefinitionCache& cache = context.typeDefinitions;
    for (const auto& made : cache.made)
      if (made->type == type) def = made.get();
    if (!def && IsDefinitionIndex(type)) {
      auto made = std::make_unique<ComponentDef>();
      made->type = type;
      const int pins = ComponentTypeRow(type).pinCount;
      if (pins > 0) made->SetPinCount(pins);
      def = made.get();
      // The cache keeps ownership because parts hold plain pointers to the record. Later calls for
      // the same type find it in the loop above instead of making another.
      cache.made.push_back(std::move(made));
    }
  }
  if (def) part.definition = def;
  return 0;
}

// Searches from the given scope outwards, so a fitting model in an inner scope hides one of the
// same name further out. Within a scope the first fitting entry in list order wins. An empty MODEL
// is no error: found stays 0.
int MatchPartKindToModel(CThread& context, ComponentItem& part, int scope, int& found) {
  found = 0;
  if (!part.definition) return 0;
  const int type = part.definition->type;
  const char* text = GetAttributeText(&part, kAttrIdModel);
  const std::string model = text ? std::string(str_trim_blanks(text)) : std::string();
  if (model.empty()) return 0;
  const ModelList& list = CurrentModelList(context);
  for (int s = scope; s >= 1;) {
    for (const ModelListEntry& entry : list.entries) {
      if (entry.place.macroInstance != s) continue;
      if (!ModelNameMatches(entry.name, entry.levelType, model)) continue;
      const int newType = PartTypeForModel(type, entry.modelType, entry.levelType);
      // A name that matches but belongs to another device family does not end the search; a later
      // entry or an outer scope may still fit.
      if (newType < 0) continue;
      SetPartType(context, part, newType);
      found = 1;
      return 0;
    }
    // Scope 1 is the outermost one, so no parent is asked for.
    if (s < 2) break;
    s = ParentScope(&context, s);
  }
  return 0;
}

// Example: MODEL "SUB" and VALUE "QN 2", with QN a fitting NPN model. MODEL becomes "QN", the type
// goes from 6 to 36, "SUB" becomes the node of the last pin and VALUE is left as "2".
int TakeSubstrateNode(CThread& context, ComponentItem& part, int& found) {
  found = 0;
  const char* valueText = GetAttributeText(&part, kAttrIdValue);
  if (!valueText || !*valueText) return 0;
  const std::string value = valueText;
  const char* modelText = GetAttributeText(&part, kAttrIdModel);
  // Kept as a copy because MODEL is overwritten below, while the old text is still needed to undo
  // a failed try or to name the substrate node.
  const std::string oldModel = modelText ? modelText : "";
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  std::size_t end = i;
  while (end < value.size() && end - i < 99 && value[end] != ' ' && value[end] != '\t' && value[end] != ';')
    ++end;
  if (end == i) return 0;
  SetAttribute(&part, kAttrIdModel, value.substr(i, end - i).c_str());
  int matched = 0;
  const int result = MatchPartKindToModel(context, part, part.place.macroInstance, matched);
  if (result) return result;
  if (!matched) {
    SetAttribute(&part, kAttrIdModel, oldModel.c_str());
    return 0;
  }
  found = 1;
  const int variant = SubstrateVariant(part.definition ? part.definition->type : -1);
  if (variant >= 0) {
    SetPartType(context, part, variant);
    const int pins = ComponentTypeRow(variant).pinCount;
    if (pins > 0) {
      const int oldCount = part.nodes ? part.nodeCount : 0;
      if (!SizeNodeArray(&part, pins)) return kErrOutOfMemory;
      // Clears the pins the part did not have before, and any from index 3 on, so none holds a
      // stale node when the last pin gets its own. With 3 old nodes and 4 pins only index 3 is
      // cleared.
      for (int p = std::min(3, oldCount); p < pins; ++p) part.nodes[p] = 0;
      const int r = AddPinNode(context, part, oldModel, pins - 1);
      if (r) return r;
    }
  }
  SetAttribute(&part, kAttrIdValue,
               std::string(str_trim_blanks(std::string_view(value).substr(end))).c_str());
  return 0;
}

// The types listed must agree with the test for follows in MatchPartKindsToModels; one missing
// here would not raise the flag for its parts.
void NoteModelDependentPart(CThread& context, int type) {
  switch (type) {
    case kTypeNpn:
    case kTypeNmos:
    case kTypeNjfet:
    case kTypeNpn4:
    case kTypeNpnT:
    case kTypeNpn4T:
    case kTypeNmosT:
      context.subcktReader.modelKindPartRead = 1;
      break;
    default:
      break;
  }
}

ComponentItem* NewDevicePart(CThread& context, int instance, bool fromGridText) {
  DrawingItem* item = context.NewItemInInstance(kItemComponent, instance);
  if (!item) return nullptr;
  if (fromGridText) item->style.flags |= kItemFromGridText;
  return static_cast<ComponentItem*>(item);
}

namespace {

// A top-level part read from a text page that does not take part now: its
// section is not the active one or its page is switched off.
bool OnInactiveTextPage(const CThread& context, const DrawingItem& item) {
  if (item.place.macroInstance != 1 || item.place.placeKind != kPlaceTextLine) return false;
  const CircuitSection* section = context.GetSection(item.place.section);
  // An unknown section, like an invalid page below, counts as active, so the part is still
  // matched.
  if (!section) return false;
  if (item.place.section != context.GetActiveSectionIndex()) return true;
  return section->ValidPage(item.place.page) && !section->pages[item.place.page].Enable;
}

}  // namespace

int MatchPartKindsToModels(CThread& context, int scope, DrawingItem* first, bool onlyMarked) {
  // Without a first item the whole list is walked, otherwise the walk runs from that item to the
  // end of the list.
  CNode* node = first ? static_cast<CNode*>(first) : context.items.head;
  for (; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (item->kind != kItemComponent) continue;
    auto& part = *static_cast<ComponentItem*>(item);
    if (!context.IsComponentEnabled(item, -1) || (item->style.flags & kItemSkipKindMatch)) continue;
    if (OnInactiveTextPage(context, *item)) continue;
    if (item->place.macroInstance != scope || part.RunTimeObjectOf()) continue;
    if (onlyMarked && !(item->style.flags & kItemFromGridText)) continue;
    if (!part.definition) continue;
    const int type = part.definition->type;
    const bool follows = type == kTypeNpn || type == kTypeNmos || type == kTypeNjfet || type == kTypeNpn4 ||
                         type == kTypeNpnT || type == kTypeNpn4T || type == kTypeNmosT;
    // Types such as PNP are not among those that follow, so a part already turned to one is left
    // alone by a later pass.
    if (!follows || ComponentTypeRow(type).modelType < 0) continue;
    const char* model = GetAttributeText(item, kAttrIdModel);
    if (!model || !*model) continue;
    int found = 0;
    if (const int r = MatchPartKindToModel(context, part, scope, found)) return r;
    if (found) continue;
    // Only the three-terminal bipolar types can have had their substrate node read as the model.
    // Once changed to a four-terminal type, a part does not come here again.
    if (type == kTypeNpn || type == kTypeNpnT) {
      if (const int r = TakeSubstrateNode(context, part, found)) return r;
      if (found) continue;
    }
    // A loader result of 0 means the model list is worth searching again. If that search finds
    // nothing, the part stays as it was.
    if (g_loader && g_loader(context, part, SearchKindOf(type)) == 0) {
      if (const int r = MatchPartKindToModel(context, part, scope, found)) return r;
    }
  }
  return 0;
}

}  // namespace orvx
