#include "circuit/object_operations.h"

#include <cstring>
#include <new>

#include "circuit/attributes.h"
#include "circuit/grid_snap.h"
#include "circuit/item_copy.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr int kPanelsComponentUse = 16;  // the side panels' favourites

ObjectListPair* g_namedEntry = nullptr;

// Component type of a tie: its name is never changed by a copy.
constexpr int kTypeTie = 23;

bool IsTitleBlock(const DrawingItem* item) {
  if (item->kind != kItemGraphicObject) return false;
  const auto* object = static_cast<const GraphicObjectItem*>(item);
  return object->objectType == kObjectTitleBlock && object->placement != kPlacementUser;
}

bool IsPicture(const DrawingItem* item) {
  return item->kind == kItemGraphicObject &&
         static_cast<const GraphicObjectItem*>(item)->objectType == kObjectPicture;
}

const char* PartText(const DrawingItem* item) {
  const char* text = FindAttribute(item, kAttrIdPart) ? GetAttributeText(item, kAttrIdPart) : nullptr;
  return text ? text : "";
}

void Deselect(DrawingItem* item) {
  item->style.flags = static_cast<std::uint16_t>(item->style.flags & ~kStyleSelected);
  for (CNode* n = item->attributes.head; n; n = n->next) static_cast<AttributeNode*>(n)->state = 0;
}

void RecordRename(CCirDoc& doc, const char* before, const char* after) {
  if (EqualNoCase(before ? before : "", after ? after : "")) return;
  try {
    doc.renameMap.emplace_back(before ? before : "", after ? after : "");
  } catch (const std::bad_alloc&) {
    // A rename that cannot be noted leaves its text as it is elsewhere.
  }
}

std::int64_t PackPosition(std::int32_t x, std::int32_t y) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                                   static_cast<std::uint32_t>(y));
}

// A graphic object moves by the drawing offset, every other item by the
// grid offset (a wire's second point too, snapped when asked).
void OffsetItem(DrawingItem* item, std::int32_t gx, std::int32_t gy, std::int32_t dx, std::int32_t dy,
                bool snapEnd) {
  if (item->kind == kItemGraphicObject) {
    item->x += dx;
    item->y += dy;
    item->endX += dx;
    item->endY += dy;
    return;
  }
  item->x += gx;
  item->y += gy;
  if (item->kind != kItemWire) return;
  GridPoint end{item->endX + gx, item->endY + gy};
  if (snapEnd) end = SnapToGrid(end);
  item->endX = end.x;
  item->endY = end.y;
}

}  // namespace

ObjectListPair& InternalClipboard() {
  static CNodeList items = [] {
    CNodeList list;
    list.Init();
    list.nodeSize = sizeof(DrawingItem);
    list.freeCallback = FreeDrawingItem;
    return list;
  }();
  static CNodeList texts = [] {
    CNodeList list;
    list.Init();
    list.nodeSize = sizeof(GridTextItem);
    list.freeCallback = FreeGridTextNode;
    return list;
  }();
  static ObjectListPair pair{&items, &texts, -1};
  return pair;
}

void FreeProgramClipboard() {
  ObjectListPair& clipboard = InternalClipboard();
  clipboard.items->FreeAll();
  clipboard.texts->FreeAll();
}

void SetNamedClipboardEntry(ObjectListPair* entry) { g_namedEntry = entry; }

DrawingItem* NewDrawingItemNode(CNodeList& list, int kind, std::int32_t stamp) {
  DrawingItem* item = AllocateItemRecord(list, kind);
  if (!item) return nullptr;
  item->place.fileIndex = stamp;
  list.AddTail(item);
  return item;
}

bool HasDuplicatePartName(const CCirThread& circuit, const DrawingItem* item) {
  if (!item || !FindAttribute(item, kAttrIdPart)) return false;
  const char* name = PartText(item);
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* other = static_cast<const DrawingItem*>(n);
    if (other == item || (other->kind != kItemComponent && other->kind != kItemBus)) continue;
    if (FindAttribute(other, kAttrIdPart) && EqualNoCase(PartText(other), name)) return true;
  }
  return false;
}

void NameInsertedItem(CCirThread& circuit, DrawingItem* item) {
  if (!item || (item->kind != kItemComponent && item->kind != kItemBus)) return;
  const ComponentDef* def =
      item->kind == kItemComponent ? static_cast<ComponentItem*>(item)->definition : nullptr;
  if (def && def->type == kTypeTie) return;
  if (!FindAttribute(item, kAttrIdPart)) return;
  if (!HasDuplicatePartName(circuit, item)) {
    circuit.NotePartNumber(item);
    return;
  }
  // The section's counters give the next name; one already taken (the
  // counters start afresh after a load) is passed over.
  char name[41] = "";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (item->kind == kItemBus)
      circuit.MakeBusName(item->place.section, name, static_cast<int>(sizeof name));
    else if (def)
      circuit.MakePartName(item->place.section, name, static_cast<int>(sizeof name), def->type);
    if (!name[0]) return;
    if (!circuit.SetAttribute(item, kAttrIdPart, name, false)) return;
    if (!HasDuplicatePartName(circuit, item)) return;
  }
}

int CCirDoc::ApplyToObjects(int /*panel*/, int dx, int dy, int op, int mask, int* result) {
  return ApplyToObjects(nullptr, 0, 0, dx, dy, 0, op, mask, result);
}

int CCirDoc::ApplyToObjects(void* /*reserved*/, int gridDx, int gridDy, int dx, int dy, int turns, int op,
                            int mask, int* result) {
  int code = 0;
  if (result) *result = 0;
  if (op & kOpRecordRenames) renameMap.clear();

  ObjectListPair live{&circuit.items, &circuit.gridTexts, circuit.fileNameIndex};
  auto* record = CurrentUndoRecord();
  ObjectListPair undo{record ? &record->itemSnapshot : nullptr, record ? &record->textSnapshot : nullptr,
                      circuit.fileNameIndex};
  ObjectListPair* from = (op & kOpFromCircuit)      ? &live
                         : (op & kOpFromClipboard)  ? &InternalClipboard()
                         : (op & kOpFromNamedEntry) ? g_namedEntry
                                                    : &undo;
  ObjectListPair* to = (op & kOpToCircuit)      ? &live
                       : (op & kOpToClipboard)  ? &InternalClipboard()
                       : (op & kOpToNamedEntry) ? g_namedEntry
                                                : &undo;
  if (!from || !to || !from->items || !to->items) return 0;
  if (op & kOpClearTarget) {
    to->items->FreeAll();
    to->texts->FreeAll();
  }
  const bool postInsert = (op & (kOpFromClipboard | kOpFromCircuit | kOpFromNamedEntry)) &&
                          (op & kOpToCircuit) && !(op & kOpNoPostInsert);
  const int section = circuit.sectionCount > 0 ? circuit.GetCurrentSection() : 0;
  const int page = circuit.sectionCount > 0 ? circuit.GetCurrentSchematicPage(section < 0 ? 0 : section) : 0;
  const bool sameList = from->items == to->items;
  const bool bounded = (op & kOpSameList) != 0;
  const bool copying = !sameList || bounded;
  const bool takesPlace = (op & (kOpKeepPlace | kOpNoUseCount | kOpToCircuit)) == kOpToCircuit;
  const std::int32_t gx = gridDx * kUnitsPerGrid, gy = gridDy * kUnitsPerGrid;
  bool useCountChanged = false;
  int counted = 0;

  auto placeCopy = [&](PlaceRecord& place) {
    if (takesPlace) {
      place.section = section;
      place.page = page;
    }
    if (op & kOpToNamedEntry) place.section = place.page = 0;
  };

  // The circuit's own objects also leave its scope records.
  auto removeItem = [&](DrawingItem* item) {
    if (from == &live)
      circuit.DeleteItem(item);
    else
      from->items->RemoveAndFree(item);
  };
  auto removeText = [&](GridTextItem* text) {
    if (from == &live)
      circuit.DeleteGridText(text);
    else
      from->texts->RemoveAndFree(text);
  };

  // Items.
  CNode* last = from->items->tail;
  for (CNode* n = from->items->head; n;) {
    auto* item = static_cast<DrawingItem*>(n);
    CNode* next = n->next;
    const bool isLast = n == last;
    const bool candidate =
        (!(op & kOpOwnStamp) || item->place.fileIndex == circuit.fileNameIndex) &&
        item->place.placeKind == kPlaceDrawingItem && item->place.macroInstance == 1 &&
        (!(op & kOpFromCircuit) || IsTitleBlock(item) ||
         (item->place.section == section && item->place.page == page) || (op & kOpOwnStamp)) &&
        ((op & kOpAll) || (item->style.flags & mask));
    if (candidate) {
      ++counted;
      if (copying) {
        DrawingItem* copy = NewDrawingItemNode(*to->items, item->kind, to->stamp);
        if (!copy) {
          ReportMessage(nullptr, 0, "dE", view, kErrOutOfMemory);
          code = kErrAlreadyReported;
          break;
        }
        if (const int rc = CopyDrawingItemContent(copy, *item)) {
          // A half-made copy never stays behind.
          to->items->RemoveAndFree(copy);
          ReportMessage(nullptr, 0, "dE", view, rc);
          code = kErrAlreadyReported;
          break;
        }
        copy->place.fileIndex = to->stamp;
        if (op & kOpFromNamedEntry) copy->style.flags |= kStyleSelected;
        RemoveTransientAttributes(copy);
        if (sameList) Deselect(item);
        OffsetItem(copy, gx, gy, dx, dy, false);
        copy->boundsDirty = 1;
        if (item->kind == kItemComponent && (op & kOpToCircuit) && !(op & kOpNoUseCount))
          if (const ComponentDef* def = static_cast<ComponentItem*>(item)->definition) {
            ++const_cast<ComponentDef*>(def)->used;
            useCountChanged = true;
          }
        placeCopy(copy->place);
        if (postInsert) {
          NameInsertedItem(circuit, copy);
          if (op & kOpRecordRenames) RecordRename(*this, PartText(item), PartText(copy));
        }
        if (op & kOpRemove) removeItem(item);
      } else if (op & kOpRemove) {
        removeItem(item);
      } else if (!IsTitleBlock(item) || (op & kOpMoveTitleBlocks)) {
        OffsetItem(item, gx, gy, dx, dy, true);
        if (turns) {
          const auto* object = static_cast<const GraphicObjectItem*>(item);
          if (IsTitleBlock(item) || (IsPicture(item) && object->picture)) {
            // Width and height change places about the first point.
            const std::int32_t w = item->endX - item->x, h = item->endY - item->y;
            item->endX = item->x + h;
            item->endY = item->y + w;
          }
          item->rotation = static_cast<std::int16_t>(((item->rotation + turns) % 8 + 8) % 8);
          LayoutAttributeTexts(item);
          item->boundsDirty = item->attributesDirty = 1;
          if (item->kind == kItemComponent)
            if (const ComponentDef* def = static_cast<ComponentItem*>(item)->definition) {
              auto* mutableDef = const_cast<ComponentDef*>(def);
              mutableDef->flags =
                  (mutableDef->flags & ~0x700u) | (static_cast<std::uint32_t>(item->rotation) << 8);
            }
        }
        if (dx || dy || gx || gy) item->boundsDirty = item->attributesDirty = 1;
      }
    }
    if (bounded && isLast) break;
    n = next;
  }

  // Grid texts.
  if (!code) {
    bool incrementTable = false;
    CNode* lastText = from->texts->tail;
    for (CNode* n = from->texts->head; n;) {
      auto* text = static_cast<GridTextItem*>(n);
      CNode* next = n->next;
      const bool isLast = n == lastText;
      const bool candidate =
          (!(op & kOpOwnStamp) || text->place.fileIndex == circuit.fileNameIndex) &&
          (text->place.placeKind == kPlaceGridText || (op & kOpFromClipboard)) &&
          text->place.macroInstance == 1 &&
          (!(op & kOpFromCircuit) || (text->place.section == section && text->place.page == page) ||
           (op & kOpOwnStamp)) &&
          ((op & kOpAll) || (text->style.flags & mask));
      if (candidate) {
        ++counted;
        if (copying) {
          if (text->block.text && text->block.text[0]) {
            to->texts->nodeSize = sizeof(GridTextItem);
            auto* copy = static_cast<GridTextItem*>(to->texts->NewNode(kTagGridText));
            if (!copy) {
              ReportMessage(nullptr, 0, "E", view, kErrOutOfMemory);
              code = kErrAlreadyReported;
              break;
            }
            copy->block.Init();
            copy->place.fileIndex = to->stamp;
            to->texts->AddTail(copy);
            if (const int rc = CopyGridTextContent(copy, *text)) {
              to->texts->RemoveAndFree(copy);
              ReportMessage(nullptr, 0, "E", view, rc);
              code = kErrAlreadyReported;
            } else {
              copy->place.fileIndex = to->stamp;
              if (op & kOpFromNamedEntry) copy->style.flags |= kStyleSelected;
              if (op & kOpFromClipboard) copy->place.placeKind = kPlaceGridText;
              if (sameList)
                text->style.flags = static_cast<std::uint16_t>(text->style.flags & ~kStyleSelected);
              if (copy->gridSnap) {
                const GridPoint anchor = SnapToGrid(GridPoint{copy->x + gx, copy->y + gy});
                copy->x = anchor.x;
                copy->y = anchor.y;
              } else {
                copy->x += dx;
                copy->y += dy;
              }
              placeCopy(copy->place);
              if (postInsert && (copy->flags & (kGridTextFlagMarker | kGridTextNodeLabel)) &&
                  circuit.HasDuplicateGridText(copy)) {
                if (!incrementTable) incrementTable = circuit.NewRenameList() == 0;
                circuit.RenumberPastedLabel(copy);
              }
              if (postInsert && (op & kOpRecordRenames))
                RecordRename(*this, text->block.text, copy->block.text);
            }
          }
          if (op & kOpRemove) removeText(text);
        } else if (op & kOpRemove) {
          removeText(text);
        } else {
          if (text->gridSnap) {
            const GridPoint anchor = SnapToGrid(GridPoint{text->x + gx, text->y + gy});
            text->x = anchor.x;
            text->y = anchor.y;
          } else {
            text->x += dx;
            text->y += dy;
          }
          const std::uint8_t markers[3] = {kGridTextBannerAC, kGridTextBannerDC, kGridTextBannerTF};
          for (int i = 0; i < 3; ++i)
            if (text->flags & markers[i]) markerPositions[i] = PackPosition(text->x, text->y);
        }
      }
      if (bounded && isLast) break;
      n = next;
    }
    if (incrementTable) circuit.FreeRenameList();
  }
  // The favourites panel lists definitions by their use counts.
  if (useCountChanged) Services::Windows().RefreshPanels(kPanelsComponentUse);
  if (to == &live || from == &live) circuit.renumberFlag = 1;
  if (result) *result = code;
  return counted;
}

}  // namespace orvx
