#include "circuit/item_copy.h"

#include <cstdint>
#include <new>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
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

// The drawn primitive and the picture of a graphic object; false when
// memory ran out (what was made is freed with the item).
bool CopyGraphicObject(GraphicObjectItem& to, const GraphicObjectItem& from) {
  to.value = from.value;
  to.objectType = from.objectType;
  for (int i = 0; i < 4; ++i) to.words[i] = from.words[i];
  to.checked = from.checked;
  to.keepAspectRatio = from.keepAspectRatio;
  to.oneTitle = from.oneTitle;
  to.autoCreatePic = from.autoCreatePic;
  to.placement = from.placement;
  to.windowId = from.windowId;
  try {
    if (from.object) to.object = from.object->Clone();
    if (from.picture) {
      to.picture = new PictureRecord;
      CopyPictureFrom(*to.picture, *from.picture);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The line names and classes of a bus connector.
bool CopyBusLines(BusItem& to, const BusItem& from) {
  to.spacing = from.spacing;
  to.nodePlacement = from.nodePlacement;
  to.wireNodeAlignment = from.wireNodeAlignment;
  to.endMark = from.endMark;
  const int lines = from.nodeCount;
  if (lines <= 0) return true;
  const auto count = static_cast<std::uint64_t>(lines);
  if (from.lineNames) {
    to.lineNames = static_cast<char**>(alloc1(count, sizeof(char*)));
    if (!to.lineNames) return false;
    to.nodeCount = lines;  // the free routine walks this many names
    for (int i = 0; i < lines; ++i)
      if (from.lineNames[i] && !(to.lineNames[i] = str_dup(from.lineNames[i]))) return false;
  }
  if (from.lineClasses) {
    to.lineClasses = static_cast<std::int32_t*>(alloc1(count, sizeof(std::int32_t)));
    if (!to.lineClasses) return false;
    for (int i = 0; i < lines; ++i) to.lineClasses[i] = from.lineClasses[i];
  }
  to.nodeCount = lines;
  return true;
}

}  // namespace

int CopyDrawingItemContent(DrawingItem* to, const DrawingItem& from) {
  if (!to || to->kind != from.kind) return kErrOutOfMemory;
  bool complete = true;
  if (from.kind == kItemComponent) {
    auto* part = static_cast<ComponentItem*>(to);
    const auto& source = static_cast<const ComponentItem&>(from);
    part->definition = source.definition;
    part->chosenShape = source.chosenShape;
    part->showCurrent = source.showCurrent;
    part->showPower = source.showPower;
    part->showCondition = source.showCondition;
    part->showPackagePins = source.showPackagePins;
  } else if (from.kind == kItemGraphicObject) {
    complete =
        CopyGraphicObject(*static_cast<GraphicObjectItem*>(to), static_cast<const GraphicObjectItem&>(from));
  } else if (from.kind == kItemBus) {
    complete = CopyBusLines(*static_cast<BusItem*>(to), static_cast<const BusItem&>(from));
  } else if (from.kind != kItemWire) {
    return kErrOutOfMemory;
  }
  const std::int32_t stamp = to->place.fileIndex;
  CopyHeader(*to, from, from.place.macroInstance);
  to->style.flags = from.style.flags;
  to->place.fileIndex = stamp;
  if (!complete || CopyAttributes(to, &from) != 0) return kErrOutOfMemory;
  return 0;
}

DrawingItem* CopyDrawingItem(CCirThread& to, const DrawingItem& from, int instance) {
  DrawingItem* copy = from.kind >= kItemComponent && from.kind <= kItemBus ? to.NewItem(from.kind) : nullptr;
  if (!copy) return nullptr;
  if (CopyDrawingItemContent(copy, from) != 0) {
    to.DeleteItem(copy);
    return nullptr;
  }
  copy->place = from.place;
  copy->place.macroInstance = instance;
  copy->style.flags = static_cast<std::uint16_t>(copy->style.flags & ~kStyleSelected);
  if (instance >= 1 && instance < to.instanceCount && !to.instances[instance].firstItem)
    to.instances[instance].firstItem = copy;
  return copy;
}

int CopyGridTextContent(GridTextItem* copy, const GridTextItem& from) {
  if (!copy) return kErrOutOfMemory;
  const std::int32_t stamp = copy->place.fileIndex;
  copy->style = from.style;
  copy->place = from.place;
  copy->place.fileIndex = stamp;
  copy->x = from.x;
  copy->y = from.y;
  copy->font = from.font;
  copy->textRect = from.textRect;
  copy->flags = from.flags;
  copy->gridSnap = from.gridSnap;
  copy->pinIt = from.pinIt;
  copy->block.angle = from.block.angle;
  copy->block.justifyH = from.block.justifyH;
  copy->block.justifyV = from.block.justifyV;
  copy->block.formula = from.block.formula;
  for (int i = 0; i < 3; ++i) copy->block.delimiters[i] = from.block.delimiters[i];
  copy->labelNode = -1;
  if (from.block.text && !(copy->block.text = str_dup(from.block.text))) return kErrOutOfMemory;
  if (from.block.richText && !(copy->block.richText = str_dup(from.block.richText))) return kErrOutOfMemory;
  copy->UpdateFlags();
  return 0;
}

GridTextItem* CopyGridText(CCirThread& to, const GridTextItem& from, int instance) {
  GridTextItem* copy = to.NewGridTextInInstance(instance);
  if (!copy) return nullptr;
  const PlaceRecord place = copy->place;
  if (CopyGridTextContent(copy, from) != 0) {
    to.DeleteGridText(copy);
    return nullptr;
  }
  copy->style.flags = static_cast<std::uint16_t>(copy->style.flags & ~kStyleSelected);
  copy->place = from.place;
  copy->place.macroInstance = place.macroInstance;
  return copy;
}

int CopySectionToCircuit(CCirThread& from, int instance, int section, CCirThread& to, int toSection) {
  const CircuitSection* target = to.GetSection(toSection);
  if (!target || &from == &to) return kErrInvalidArgument;
  const int pages = target->pageCount;
  auto place = [&](PlaceRecord& p) {
    p.macroInstance = 1;
    p.section = toSection;
    if (p.page < 0 || p.page >= pages) p.page = 0;
  };
  for (CNode* n = from.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->place.macroInstance != instance || (section >= 0 && item->place.section != section)) continue;
    DrawingItem* copy = CopyDrawingItem(to, *item, 1);
    if (!copy) return kErrOutOfMemory;
    place(copy->place);
  }
  for (CNode* n = from.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (text->place.macroInstance != instance || (section >= 0 && text->place.section != section)) continue;
    GridTextItem* copy = CopyGridText(to, *text, 1);
    if (!copy) return kErrOutOfMemory;
    place(copy->place);
  }
  return 0;
}

}  // namespace orvx
