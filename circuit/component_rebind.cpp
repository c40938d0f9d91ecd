/*
 * Applies one step of a library change to placed components: RefreshPlacedComponents walks the
 * open circuits and hands their item lists, undo snapshots included, to RebindComponentItem, which
 * picks the work for that step. The steps pass the definition's name to each other in an attribute
 * on the part itself, so they must run in the order remember, look up, drop.
 */
#include "circuit/component_rebind.h"

#include <algorithm>

#include "catalog/attribute_names.h"
#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/node_numbering.h"
#include "core/lists/doc_list.h"
#include "core/sys/global_locks.h"

namespace orvx {

namespace {

constexpr AttributeId kAttrIdComponentTempName = 46;

PlacedItemListsHook g_hook = nullptr;

bool UsesAutoMacroShape(const ComponentDef* def) {
  return def->shape && EqualNoCase(def->shape->name.c_str(), kAutoMacroShapeName);
}

// A new block from the definition that keeps the old box and the places of
// the pins both have.
void RenewAutoMacroBlock(ComponentItem* part) {
  // The old block is detached so that creation starts from a part without one, and is hung back
  // only for FreeAutoMacroPins, which takes the part and not a block. If creation gives nothing,
  // the part ends with no block.
  AutoMacroPinBlock* old = part->autoMacroPins;
  part->autoMacroPins = nullptr;
  CreateAutoMacroPins(part);
  AutoMacroPinBlock* made = part->autoMacroPins;
  if (old && made) {
    made->frame = old->frame;
    // Going from 4 pins to 6, pins 0 to 3 take their old places while 4 and 5 stay where
    // CreateAutoMacroPins put them. Names are not copied.
    const int kept = std::min(old->pinCount, made->pinCount);
    for (int i = 0; i < kept; ++i) {
      made->pins[i].x1 = old->pins[i].x1;
      made->pins[i].y1 = old->pins[i].y1;
      made->pins[i].x2 = old->pins[i].x2;
      made->pins[i].y2 = old->pins[i].y2;
    }
    // The frame and pins were written directly, so the bounds must be computed again.
    UpdateAutoMacroBounds(made);
  }
  part->autoMacroPins = old;
  FreeAutoMacroPins(part);
  part->autoMacroPins = made;
}

void LookUpAgain(ComponentItem* part) {
  ComponentDef& unknown = BuiltinComponentDef();
  if (part->definition == &unknown) return;
  part->SetRunTimeObject(nullptr);
  const char* name = GetAttributeText(part, kAttrIdComponentTempName);
  const ComponentDef* def = FindComponentDef(name, nullptr, true);
  if (!def) def = &unknown;
  part->definition = def;
  SizeNodeArray(part, def->PinCount());
  if (UsesAutoMacroShape(def)) {
    if (!part->autoMacroPins || part->autoMacroPins->pinCount != def->PinCount()) RenewAutoMacroBlock(part);
  } else if (part->autoMacroPins) {
    FreeAutoMacroPins(part);
  }
}

}  // namespace

void RebindComponentItem(DrawingItem* item, int step) {
  if (!item) return;
  // Tested before the kind, so wires, buses and graphic objects drop their transient attributes
  // too.
  if (step == kRebindDropNames) {
    RemoveTransientAttributes(item);
    return;
  }
  if (item->kind != kItemComponent) return;
  auto* part = static_cast<ComponentItem*>(item);
  if (!part->definition) return;
  if (step == kRebindRememberNames) {
    if (AttributeNode* node = SetAttribute(part, kAttrIdComponentTempName, part->definition->name.c_str()))
      node->displayFlags |= kAttrTransient;
  } else if (step == kRebindLookUpNames) {
    LookUpAgain(part);
  }
}

void RebindComponentItems(CNodeList& items, int step) {
  for (CNode* n = items.head; n; n = n->next) RebindComponentItem(static_cast<DrawingItem*>(n), step);
}

void SetPlacedItemListsHook(PlacedItemListsHook hook) { g_hook = hook; }

void RefreshPlacedComponents(int step) {
  {
    sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
      auto* circuit = dynamic_cast<CCirDoc*>(doc);
      if (!circuit) continue;
      RebindComponentItems(circuit->circuit.items, step);
      for (CNode* n = circuit->undoList.head; n; n = n->next) {
        auto* record = static_cast<CircuitUndoRecord*>(n);
        RebindComponentItems(record->itemSnapshot, step);
        RebindComponentItem(record->objectCopy, step);
      }
    }
  }
  // Runs after the guard's scope has closed, so this function no longer holds the document list
  // lock during the hook.
  if (g_hook) g_hook(step);
}

}  // namespace orvx
