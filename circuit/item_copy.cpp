#include "circuit/item_copy.h"

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/str/str.h"

namespace orvx {

namespace {

void CopyHeader(DrawingItem& to, const DrawingItem& from, int instance) {
  to.style = from.style;
  to.style.flags = static_cast<std::uint16_t>(to.style.flags & ~kStyleSelected);
  to.place = from.place;
  to.place.macroInstance = instance;
  to.bounds = from.bounds;
  to.x = from.x;
  to.y = from.y;
  to.endX = from.endX;
  to.endY = from.endY;
  to.spiceDialect = from.spiceDialect;
  to.displayFlags = from.displayFlags;
  to.showPinMarkers = from.showPinMarkers;
  to.rotation = from.rotation;
  to.attributesDirty = 1;
  to.boundsDirty = from.boundsDirty;
}

}  // namespace

DrawingItem* CopyDrawingItem(CCirThread& to, const DrawingItem& from, int instance, bool* copyable) {
  if (copyable) *copyable = from.kind == kItemComponent || from.kind == kItemWire;
  DrawingItem* copy = nullptr;
  if (from.kind == kItemComponent) {
    ComponentItem* part = to.NewComponent();
    if (!part) return nullptr;
    const auto& source = static_cast<const ComponentItem&>(from);
    part->definition = source.definition;
    part->chosenShape = source.chosenShape;
    part->showCurrent = source.showCurrent;
    part->showPower = source.showPower;
    part->showCondition = source.showCondition;
    part->showPackagePins = source.showPackagePins;
    copy = part;
  } else if (from.kind == kItemWire) {
    copy = to.NewWire();
    if (!copy) return nullptr;
  } else {
    return nullptr;
  }
  CopyHeader(*copy, from, instance);
  if (CopyAttributes(copy, &from) != 0) {
    to.DeleteItem(copy);
    return nullptr;
  }
  if (instance >= 1 && instance < to.instanceCount && !to.instances[instance].firstItem)
    to.instances[instance].firstItem = copy;
  return copy;
}

GridTextItem* CopyGridText(CCirThread& to, const GridTextItem& from, int instance) {
  GridTextItem* copy = to.NewGridTextInInstance(instance);
  if (!copy) return nullptr;
  const PlaceRecord place = copy->place;
  copy->style = from.style;
  copy->style.flags = static_cast<std::uint16_t>(copy->style.flags & ~kStyleSelected);
  copy->place = from.place;
  copy->place.macroInstance = place.macroInstance;
  copy->x = from.x;
  copy->y = from.y;
  copy->font = from.font;
  copy->textRect = from.textRect;
  copy->flags = from.flags;
  copy->gridSnap = from.gridSnap;
  copy->block.angle = from.block.angle;
  copy->block.justifyH = from.block.justifyH;
  copy->block.justifyV = from.block.justifyV;
  copy->block.formula = from.block.formula;
  for (int i = 0; i < 3; ++i) copy->block.delimiters[i] = from.block.delimiters[i];
  copy->labelNode = -1;
  if (from.block.text && !(copy->block.text = str_dup(from.block.text))) {
    to.DeleteGridText(copy);
    return nullptr;
  }
  copy->UpdateFlags();
  return copy;
}

}  // namespace orvx
