/*
 * Backs a selector that narrows a circuit down to types, then parts, then attribute names, and
 * applies one action to the chosen parts. The listing functions walk the circuit's item list and
 * admit an item through one shared test, so they agree on which items count as components.
 * Attributes travel as display text: SelectorAttributes produces the names, and
 * ApplyAttributeChange turns each back into an identity or matches it against the display item
 * names. No state is kept between calls; the part pointers handed out still belong to the circuit
 * and are good only while those items exist.
 */
#include "schematic/component_selector.h"

#include <algorithm>
#include <map>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/str/str.h"

namespace orvx {

namespace {

// Rows no list shows have no name; array forms stay out of the type list.
constexpr std::uint32_t kTypeLeftOut = 0x10000000;

// Casts without checking, so the item must already be known to be a component. Gives 0 for a part
// without a definition, which IsSelectorComponent then rejects.
int TypeOf(const DrawingItem* item) {
  const auto* part = static_cast<const ComponentItem*>(item);
  return part->definition ? part->definition->type : 0;
}

bool Listed(int type) {
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  return row.name && row.name[0];
}

AttributeId IdentityOf(const std::string& text) { return LookupAttributeIndex(text.c_str()); }

}  // namespace

// A name's position is the DisplayItem value that ApplyAttributeChange indexes it by, so
// reordering the names would make a choice switch a different display.
DisplayItemNames DefaultDisplayItemNames() {
  return {"Pin markers", "Pin names", "Pin numbers", "Current", "Power", "Condition"};
}

// The order of tests matters: null and the item kind are settled before TypeOf casts, and the type
// goes through IsDefinitionIndex before Listed looks up its row.
bool IsSelectorComponent(const DrawingItem* item) {
  if (!item || item->kind != kItemComponent || item->CNode::kind == -1 || item->place.macroInstance != 1)
    return false;
  const int type = TypeOf(item);
  return type != 0 && type != kRowBlank && IsDefinitionIndex(type) && Listed(type);
}

// Marks the types present first and then reads the marks in ascending order, so each type appears
// once however many parts use it. kTypeLeftOut is tested only here; SelectorParts still returns
// parts of such a type when asked for it.
std::vector<int> SelectorTypes(const CCirThread& circuit) {
  std::vector<bool> present(kComponentTypeCount, false);
  for (const CNode* n = circuit.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (IsSelectorComponent(item)) present[static_cast<std::size_t>(TypeOf(item))] = true;
  }
  std::vector<int> types;
  for (int t = 1; t < kComponentTypeCount; ++t)
    if (t != kRowBlank && present[static_cast<std::size_t>(t)] && Listed(t) &&
        !(ComponentTypeRow(t).flags & kTypeLeftOut))
      types.push_back(t);
  return types;
}

// The type with the most selected parts, or -1 when no listed component is selected. With two
// selected parts of type 3 and two of type 7, the strict comparison keeps 3.
int PreselectedType(const CCirThread& circuit) {
  std::map<int, int> counts;
  for (const CNode* n = circuit.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (IsSelectorComponent(item) && (item->style.flags & kStyleSelected)) ++counts[TypeOf(item)];
  }
  int best = -1, most = 0;
  for (const auto& [type, count] : counts)  // in type order: the lower wins a tie
    if (count > most) {
      best = type;
      most = count;
    }
  return best;
}

std::vector<SelectorPart> SelectorParts(const CCirThread& circuit, const std::vector<int>& types) {
  std::vector<SelectorPart> parts;
  if (types.empty()) return parts;
  const bool sections = circuit.GetSectionCount() >= 2;
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!IsSelectorComponent(item) || std::find(types.begin(), types.end(), TypeOf(item)) == types.end()) continue;
    std::string text = GetAttributeText(item, kAttrIdPart);
    // With two or more sections the section name goes in front and takes part in the sort: part R1
    // in section Main becomes "Main:R1", or ":R1" when the section or its name is missing.
    if (sections) {
      const CircuitSection* section = circuit.GetSection(item->place.section);
      text = std::string(section && section->Name ? section->Name : "") + ":" + text;
    }
    parts.push_back({text, static_cast<ComponentItem*>(item)});
  }
  // Stable, so parts whose texts compare equal stay in circuit order.
  std::stable_sort(parts.begin(), parts.end(), [](const SelectorPart& a, const SelectorPart& b) {
    return CompareNatural(a.text.c_str(), b.text.c_str()) < 0;
  });
  return parts;
}

// The result is a union over the parts: a name is offered when at least one part has it, and parts
// lacking it are passed over when the change is applied. Names with identities from 256 up come
// first, in the order met; standard ones follow by ascending identity.
std::vector<std::string> SelectorAttributes(int action, const std::vector<ComponentItem*>& parts,
                                            const DisplayItemNames& items) {
  std::vector<std::string> names;
  if (action == kAttAdd) return names;
  if (action == kAttShowItem || action == kAttHideItem) {
    if (!parts.empty()) names.assign(items.begin(), items.end());
    return names;
  }
  std::vector<bool> standard(kAttrIdStdLast + 1, false);
  for (const ComponentItem* part : parts) {
    const int type = part->definition ? part->definition->type : 0;
    for (const CNode* n = part->attributes.head; n; n = n->next) {
      const auto* a = static_cast<const AttributeNode*>(n);
      // An attribute that the part's type defines can't be offered for deletion on account of this
      // part, though another part of a different type may still contribute the name.
      if (action == kAttDelete && DefinitionHasAttribute(type, static_cast<std::int64_t>(a->identity))) continue;
      if ((action == kAttDelete || action == kAttChangeValue) && a->identity == kAttrIdPart) continue;
      if (a->displayFlags & kAttrWarningText) continue;
      // Standard identities are only marked here, which removes duplicates and lets them be listed
      // in order later. One above kAttrIdStdLast but below 256 is not listed.
      if (a->identity < 256) {
        if (a->identity <= kAttrIdStdLast) standard[a->identity] = true;
        continue;
      }
      const std::string own = GetAttributeName(a->identity);
      if (std::find(names.begin(), names.end(), own) == names.end()) names.push_back(own);
    }
  }
  if (!parts.empty())
    for (AttributeId i = 1; i <= kAttrIdStdLast; ++i)
      if (standard[i])
        if (const char* name = GetAttributeName(i)) names.emplace_back(name);
  return names;
}

// True when both actions draw on the same list of names, so the user's choice still fits: show
// name to hide value keeps it, show name to show item does not. The range test relies on the four
// name and value actions being consecutive.
bool KeepsAttributeChoice(int from, int to) {
  auto nameOrValue = [](int a) { return a >= kAttShowName && a <= kAttHideValue; };
  auto item = [](int a) { return a == kAttShowItem || a == kAttHideItem; };
  return (nameOrValue(from) && nameOrValue(to)) || (item(from) && item(to));
}

// Returns the number of parts touched, not of attributes: changing three attributes of one part
// counts 1. A part counts even when the new value equals the old. Exclusions such as the Part
// attribute on delete are made in SelectorAttributes and not repeated here.
int ApplyAttributeChange(CCirThread& circuit, const AttributeChange& change, const DisplayItemNames& items) {
  const std::vector<std::string>* groups = circuit.document ? &circuit.document->shapeGroups : nullptr;
  auto shapeAgain = [&](ComponentItem* part) {
    // Without a document there are no shape groups, and the attribute changes without the shape
    // being applied again.
    if (groups) circuit.ApplyShapeGroup(part, *groups);
  };
  int touched = 0;
  for (ComponentItem* part : change.parts) {
    bool did = false;
    switch (change.action) {
      case kAttAdd: {
        if (change.name.empty()) break;
        const AttributeId id = IdentityOf(change.name);
        if (FindAttribute(part, id)) break;  // an attribute of that name stays as it is
        AttributeNode* added = circuit.SetAttribute(part, id, change.value.c_str(), true);
        part->attributesDirty = 1;
        did = true;
        if (added && added->identity == kAttrIdShapeGroup) shapeAgain(part);
        break;
      }
      case kAttDelete:
        for (const std::string& text : change.attributes)
          if (AttributeNode* a = FindAttribute(part, IdentityOf(text))) {
            // Read before the removal, because the node is freed by the next statement.
            const bool shape = a->identity == kAttrIdShapeGroup;
            part->attributes.RemoveAndFree(a);
            part->attributesDirty = 1;
            did = true;
            if (shape) shapeAgain(part);
          }
        break;
      case kAttChangeValue:
      case kAttChangeColor:
      case kAttChangeFont:
        for (const std::string& text : change.attributes) {
          AttributeNode* a = FindAttribute(part, IdentityOf(text));
          if (!a) continue;
          did = true;
          if (change.action == kAttChangeColor) {
            // Only the colour is taken from the font given; the attribute's other font settings
            // stay. Font changes copy it through Copy.
            a->font.colour = change.font.colour;
          } else if (change.action == kAttChangeFont) {
            a->font.Copy(change.font);
          } else {
            SetValue(a, change.value.c_str());
            part->attributesDirty = 1;
            if (a->identity == kAttrIdShapeGroup) shapeAgain(part);
          }
        }
        break;
      case kAttShowName:
      case kAttHideName:
      case kAttShowValue:
      case kAttHideValue: {
        const std::uint16_t bit =
            change.action == kAttShowName || change.action == kAttHideName ? kAttrShowName : kAttrShowValue;
        const bool on = change.action == kAttShowName || change.action == kAttShowValue;
        for (const std::string& text : change.attributes)
          if (AttributeNode* a = FindAttribute(part, IdentityOf(text))) {
            a->displayFlags = static_cast<std::uint16_t>(on ? a->displayFlags | bit : a->displayFlags & ~bit);
            part->attributesDirty = 1;
            did = true;
          }
        break;
      }
      case kAttShowItem:
      case kAttHideItem: {
        const std::uint8_t on = change.action == kAttShowItem ? 1 : 0;
        // Compared in this order, exactly: the first name that matches.
        static constexpr DisplayItem kOrder[6] = {kItemPinText, kItemPinMarkers, kItemPackagePins,
                                                  kItemCurrent, kItemPower,      kItemCondition};
        for (const std::string& text : change.attributes)
          for (DisplayItem which : kOrder) {
            // An exact match, so the names must be the same set the choice was made from; a text
            // matching none changes nothing.
            if (text != items[which]) continue;
            switch (which) {
              case kItemPinText:
                // Pin texts are one bit of the part's displayFlags, so the other bits must be
                // preserved; the remaining displays have fields of their own.
                part->displayFlags = static_cast<std::uint16_t>(on ? part->displayFlags | 0x8000
                                                                   : part->displayFlags & ~0x8000);
                break;
              case kItemPinMarkers:
                part->showPinMarkers = on;
                break;
              case kItemPackagePins:
                part->showPackagePins = on;
                break;
              case kItemCurrent:
                part->showCurrent = on;
                break;
              case kItemPower:
                part->showPower = on;
                break;
              case kItemCondition:
                part->showCondition = on;
                break;
            }
            did = true;
            // Leaves the kOrder loop only, so one text switches one display even if two display
            // names are equal, and the next text is still handled.
            break;
          }
        break;
      }
      default:
        break;
    }
    if (did) {
      part->boundsDirty = 1;
      ++touched;
    }
  }
  return touched;
}

}  // namespace orvx
