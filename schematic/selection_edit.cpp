/*
 * Copies, mirrors, turns, flips and clears the selection of the current page, and tests what a
 * selection band touches. GetSelectionBounds gives the box the geometry is based on. Step and
 * Mirror put a copy mark on the selected objects, let CopyMarkedItems append copies to the lists,
 * and find the new ones as everything after the remembered tail. Names changed on the way collect
 * in the document's renameMap, which is then applied to the copies' expressions. A failed copy is
 * undone by dropping the command's undo step. ShiftIntoPositive finally brings back objects that
 * ended at negative coordinates.
 */
#include "schematic/selection_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_snap.h"
#include "circuit/item_bounds.h"
#include "circuit/item_copy.h"
#include "circuit/object_operations.h"
#include "circuit/rename_references.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/shape_hit.h"

namespace orvx {

namespace {

// The attributes of a copied part that hold expressions naming other parts.
const std::vector<AttributeId>& MapAttributes() {
  // Filled once, on first use, because some of the indices have to be looked up by name at run
  // time.
  static const std::vector<AttributeId> ids = [] {
    std::vector<AttributeId> out{kAttrIdValue, kAttrIdInductors, kAttrIdResistance, kAttrIdInductance,
                                 kAttrIdCapacitance};
    for (const char* name :
         {"FREQ", "INPUT EXPR", "SAMPLE EXPR", "NOISE_EXPRESSION", "INPUTEXPR", "CHARGE", "FLUX"})
      out.push_back(LookupAttributeIndex(name));
    return out;
  }();
  return ids;
}

struct Here {
  int section = 0;
  int page = 0;
};

Here CurrentPlace(const CCirDoc& document) {
  const CCirThread& c = document.circuit;
  // A document without sections yields section 0, page 0 and does not ask the circuit for a
  // current one.
  if (c.sectionCount <= 0) return {};
  return {c.GetCurrentSection(), c.GetCurrentPageIndex()};
}

bool OnPage(const PlaceRecord& place, const Here& here) {
  return place.macroInstance == 1 && place.section == here.section && place.page == here.page;
}

bool Selected(std::uint16_t flags) { return (flags & kStyleSelected) != 0; }

// An item or grid text of the current section and page (any level) that
// carries the flag.
template <class T>
bool FlaggedHere(const T* object, const Here& here, std::uint16_t flag) {
  return (object->style.flags & flag) && object->place.section == here.section &&
         object->place.page == here.page;
}

// Checks the upper side only. Negative positions are allowed while copying, since
// ShiftIntoPositive deals with them afterwards.
bool BeyondCopyLimit(GridPoint at) { return at.x > kLargestCopyPosition || at.y > kLargestCopyPosition; }

// Items that are no graphic objects give -1, which HasOrientation and IsRectangleLike both reject.
int ObjectType(const DrawingItem* item) {
  return item->kind == kItemGraphicObject ? static_cast<const GraphicObjectItem*>(item)->objectType : -1;
}

bool Turns(const DrawingItem* item) {
  return item->kind == kItemComponent || item->kind == kItemBus ||
         (item->kind == kItemGraphicObject && HasOrientation(ObjectType(item)));
}

bool HasSecondPoint(const DrawingItem* item) {
  return item->kind == kItemWire || item->kind == kItemGraphicObject;
}

// Mirroring or turning can put the first corner to the right of or below the second.
// Rectangle-like shapes get their corners sorted again; wires and other shapes keep the order of
// their ends.
void NormaliseIfRectangle(DrawingItem* item) {
  if (item->kind != kItemGraphicObject || !IsRectangleLike(ObjectType(item))) return;
  if (item->x > item->endX) std::swap(item->x, item->endX);
  if (item->y > item->endY) std::swap(item->y, item->endY);
}

void Dirty(DrawingItem* item) { item->attributesDirty = item->boundsDirty = 1; }

// A rectangle of odd width or height evened out the way its rotation turns it.
Rect EvenedBounds(DrawingItem* item) {
  Rect r = GetBoundingRect(item);
  const int code = item->rotation & 7;
  const bool oddWidth = ((r.right - r.left) & 1) != 0, oddHeight = ((r.bottom - r.top) & 1) != 0;
  if (oddWidth) {
    if (code == 0 || code == 6) --r.right;
    if (code == 1 || code == 5) ++r.right;
    if (code == 2 || code == 4) ++r.left;
    if (code == 3 || code == 7) --r.left;
  }
  if (oddHeight) {
    if (code == 0 || code == 6) --r.top;
    if (code == 1 || code == 5) --r.bottom;
    if (code == 2 || code == 4) ++r.bottom;
    if (code == 3 || code == 7) ++r.top;
  }
  NormalizeRect(&r);
  return r;
}

// Clears the copy mark on every object.
void ClearCopyMarks(CCirThread& c) {
  for (CNode* n = c.items.head; n; n = n->next)
    static_cast<DrawingItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleCopyMark);
  for (CNode* n = c.gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleCopyMark);
}

// Objects made after (itemTail, textTail): all when the tail was null.
template <class F>
void ForEachNewItem(CCirThread& c, CNode* itemTail, F&& f) {
  for (CNode* n = itemTail ? itemTail->next : c.items.head; n; n = n->next) f(static_cast<DrawingItem*>(n));
}
template <class F>
void ForEachNewText(CCirThread& c, CNode* textTail, F&& f) {
  for (CNode* n = textTail ? textTail->next : c.gridTexts.head; n; n = n->next)
    f(static_cast<GridTextItem*>(n));
}

}  // namespace

void ShiftIntoPositive(CCirDoc& document) {
  CCirThread& c = document.circuit;
  const Here here = CurrentPlace(document);
  // The minimum starts at 0, so it stays 0 unless some coordinate is negative.
  std::int32_t minX = 0, minY = 0;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!OnPage(item->place, here)) continue;
    minX = std::min(minX, item->x), minY = std::min(minY, item->y);
    if (HasSecondPoint(item)) minX = std::min(minX, item->endX), minY = std::min(minY, item->endY);
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (OnPage(text->place, here)) minX = std::min(minX, text->x), minY = std::min(minY, text->y);
  }
  if (minX >= 0 && minY >= 0) return;
  // Rounds up to whole grid steps so that aligned objects stay aligned. If kUnitsPerGrid is 8, a
  // minimum of -10 gives (10 + 7) / 8 = 2 steps, a shift of 16.
  const int gx = minX < 0 ? (-minX + kUnitsPerGrid - 1) / kUnitsPerGrid : 0;
  const int gy = minY < 0 ? (-minY + kUnitsPerGrid - 1) / kUnitsPerGrid : 0;
  int result = 0;
  document.ApplyToObjects(nullptr, gx, gy, gx * kUnitsPerGrid, gy * kUnitsPerGrid, 0, kOpMovePage, 0,
                          &result);
  DocRect& box = document.selectionRect;
  // The selection rectangle has to follow the objects it encloses, but only when it belongs to
  // this page.
  if (box.left != -1 && HasSelectionRectHere(document)) {
    box.left += gx * kUnitsPerGrid, box.right += gx * kUnitsPerGrid;
    box.top += gy * kUnitsPerGrid, box.bottom += gy * kUnitsPerGrid;
  }
}

namespace {

// Names that differ only in case count as unchanged and are not noted.
void RecordRename(CCirDoc& document, const std::string& before, const std::string& after) {
  if (EqualNoCase(before.c_str(), after.c_str())) return;
  try {
    document.renameMap.emplace_back(before, after);
  } catch (const std::bad_alloc&) {
    // A rename that cannot be noted leaves the copies' texts as they were.
  }
}

// Saves the command's undo step; false (reported) when it could not be made.
bool SaveStep(CCirDoc& document, const char* label) {
  const int rc = document.SaveUndo(label);
  if (rc == kErrOutOfMemory) ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
  return rc == 0;
}

// After a failed Step or Mirror the whole step goes back.
void TakeBackStep(CCirDoc& document, int code) {
  document.DropLastUndo(1);
  if (code == kErrOutOfMemory) ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
}

}  // namespace

// Rewrites names in the given copies alone, so the originals go on referring to the original
// parts. It runs after all objects are copied, since an expression may name a part that is copied
// later than the one holding it.
void ApplyRenamesToCopies(CCirDoc& document, const std::vector<DrawingItem*>& items,
                          const std::vector<GridTextItem*>& texts) {
  if (document.renameMap.empty()) return;
  const NamePairs& pairs = document.renameMap;
  for (DrawingItem* item : items) {
    if (!TakesPartInRename(document.circuit, item, item->place.section)) continue;
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* node = static_cast<AttributeNode*>(a);
      const auto& ids = MapAttributes();
      // Attributes outside the MapAttributes list are left alone, even if their text happens to
      // contain a renamed part.
      if (!node->value || !*node->value || std::find(ids.begin(), ids.end(), node->identity) == ids.end())
        continue;
      std::string value = node->value;
      if (ApplyNameMap(&value, pairs, false)) SetValue(node, value.c_str());
    }
  }
  for (GridTextItem* text : texts) {
    // Among the grid texts, just enabled command texts are rewritten. Flags were already
    // renumbered while they were copied.
    if (IsSwitchedOff(text->style) || (text->flags & kGridTextFlagMarker) ||
        !IsRenameCommandText(text->block.text))
      continue;
    std::string value = text->block.text;
    if (!ApplyNameMap(&value, pairs, true)) continue;
    // The old text is released only after the new one has been allocated. The flags are worked out
    // again because they belong to the text's content.
    if (char* copy = str_dup(value.c_str())) {
      str_free(&text->block.text);
      text->block.text = copy;
      text->UpdateFlags();
    }
  }
}

bool HasOrientation(int objectType) {
  // Bits 10, 13, 14, 15 and 19 of the mask are set, so these object types have an orientation. The
  // range test comes first because shifting a 32-bit value by 32 or more, or by a negative count,
  // is undefined.
  return objectType >= 0 && objectType < 32 && ((0x8E400u >> objectType) & 1u);
}

bool IsRectangleLike(int objectType) {
  switch (objectType) {
    case 2:
    case 3:
    case 4:
    case 10:
    case 13:
    case 14:
    case 15:
    case 18:
    case 19:
      return true;
    default:
      return false;
  }
}

bool HasSelectionRectHere(const CCirDoc& document) {
  // A left edge of -1 means that there is no selection rectangle.
  if (document.selectionRect.left == -1) return false;
  const Here here = CurrentPlace(document);
  return document.selectionSection == here.section && document.selectionPage == here.page;
}

// A selection rectangle on this page decides the box; otherwise it is the union of the selected
// items. Grid texts never widen it, so a selection of texts alone returns false when there is no
// rectangle. The output is filled in even then.
bool GetSelectionBounds(CCirDoc& document, SelectionBounds* bounds) {
  CCirThread& c = document.circuit;
  const Here here = CurrentPlace(document);
  const bool hasRect = HasSelectionRectHere(document);
  Rect b{0, 0, 0, 0};
  bool counted = false, snaps = false;
  if (hasRect) {
    const DocRect& r = document.selectionRect;
    b = {r.left, r.top, r.right, r.bottom};
  }
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!FlaggedHere(item, here, kStyleSelected)) continue;
    if (item->kind != kItemGraphicObject) snaps = true;
    // With a rectangle the loop goes on just to learn whether anything snaps.
    if (hasRect) continue;
    const Rect r = EvenedBounds(item);
    // The first item sets the box. Joining it with the initial zeros would stretch the box to the
    // page's corner.
    if (!counted)
      b = r;
    else
      b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
           std::max(b.bottom, r.bottom)};
    counted = true;
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->gridSnap && FlaggedHere(text, here, kStyleSelected)) snaps = true;
  }
  // Widens the box outwards to multiples of 8 as soon as one snapping object is involved, so that
  // copies a box apart stay on the grid. A left of 13 becomes 8 and a right of 21 becomes 24.
  if (snaps) {
    b.left = b.left / 8 * 8, b.top = b.top / 8 * 8;
    b.right = (b.right + 7) / 8 * 8, b.bottom = (b.bottom + 7) / 8 * 8;
  }
  if (bounds) {
    bounds->drawing = b;
    bounds->grid = {CoordinateToGrid(b.left), CoordinateToGrid(b.top), CoordinateToGrid(b.right),
                    CoordinateToGrid(b.bottom)};
  }
  return hasRect || counted;
}

// The copy mark fixes the set of originals. Copies start with cleared flags, so repeated passes in
// StepSelection copy the same objects and not the copies as well.
void MarkSelectedItems(CCirDoc& document) {
  CCirThread& c = document.circuit;
  ClearCopyMarks(c);
  const Here here = CurrentPlace(document);
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (OnPage(item->place, here) && Selected(item->style.flags)) item->style.flags |= kStyleCopyMark;
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (OnPage(text->place, here) && Selected(text->style.flags)) text->style.flags |= kStyleCopyMark;
  }
}

// The new offset is minus the width minus the old offset. A text 30 wide at offset 10 covers 10 to
// 40 and moves to -40, covering -40 to -10. Doing it twice restores the offset. The width comes
// from textRect, so this must run while that rectangle still fits the text.
void MirrorAttributeOffsets(DrawingItem* item, int axis) {
  for (CNode* a = item->attributes.head; a; a = a->next) {
    auto* node = static_cast<AttributeNode*>(a);
    if (axis == 0)
      node->offsetX = node->textRect.left - node->textRect.right - node->offsetX;
    else
      node->offsetY = node->textRect.top - node->textRect.bottom - node->offsetY;
  }
}

// Copies the marked objects of the page once, shifted or mirrored, and returns 0 or an error code.
// On failure the copies made so far stay in the lists, and the caller has to take the undo step
// back. The name notes are started anew on each call.
int CopyMarkedItems(CCirDoc& document, GridPoint origin, const Rect& bounds, bool mirror, bool copyTexts,
                    int direction) {
  CCirThread& c = document.circuit;
  const Here here = CurrentPlace(document);
  document.renameMap.clear();
  c.NewRenameList();
  const bool leftRight = direction == kMirrorLeftRight;
  // When mirroring, the image of x is sx - x. MirrorSelection passes the box's right edge as
  // origin.x, so with a right edge of 80 the sum is 160 and x 50 lands at 110.
  const std::int32_t sx = bounds.right + origin.x, sy = bounds.bottom + origin.y;
  const std::int32_t dx = origin.x - bounds.left, dy = origin.y - bounds.top;
  std::vector<DrawingItem*> newItems;
  std::vector<GridTextItem*> newTexts;
  int code = 0;
  // Every return after this point goes through finish, so that the rename list made above is
  // released on errors too.
  auto finish = [&](int result) {
    document.DocumentChanged();
    c.FreeRenameList();
    return result;
  };
  auto place = [&](std::int32_t x, std::int32_t y) -> GridPoint {
    if (!mirror) return {x + dx, y + dy};
    return leftRight ? GridPoint{sx - x, y} : GridPoint{x, sy - y};
  };

  try {
    // At most one copy is made for each item now in the list, so push_back below needs no further
    // allocation that could fail after a copy is already linked in.
    newItems.reserve(static_cast<std::size_t>(std::max(0, c.items.count)));
    // The copies join the same list that is being walked. Stopping at the old tail keeps the loop
    // from running on into them.
    CNode* last = c.items.tail;
    for (CNode* n = c.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      const bool isLast = n == last;
      if (FlaggedHere(item, here, kStyleCopyMark)) {
        const GridPoint at = place(item->x, item->y);
        std::int16_t rotation = item->rotation;
        // Flipping these bits gives the mirrored orientation, and flipping them again restores it:
        // rotation 1 becomes 7 left to right and 5 top to bottom.
        if (mirror && Turns(item)) rotation = static_cast<std::int16_t>(rotation ^ (leftRight ? 6 : 4));
        if (BeyondCopyLimit(at)) {
          ReportMessage(nullptr, 0, "dNE", document.view, item, kMsgCopyTooFar);
          return finish(kErrAlreadyReported);
        }
        DrawingItem* copy = NewDrawingItemNode(c.items, item->kind, c.fileNameIndex);
        if (!copy) return finish(kErrOutOfMemory);
        if (CopyDrawingItemContent(copy, *item) != 0) {
          // The node is already in the circuit's list, so a half-filled one must be taken out
          // again before returning.
          c.items.RemoveAndFree(copy);
          return finish(kErrOutOfMemory);
        }
        newItems.push_back(copy);
        if (item->kind == kItemComponent)
          if (const ComponentDef* def = static_cast<ComponentItem*>(item)->definition)
            ++const_cast<ComponentDef*>(def)->used;
        RemoveTransientAttributes(copy);
        Dirty(copy);
        copy->rotation = rotation;
        // Clears both the selected flag and the copy mark taken over from the original; callers
        // set the ones they need afterwards.
        copy->style.flags = 0;
        copy->x = at.x, copy->y = at.y;
        if (mirror) {
          // Only the mirrored coordinate changes. The other one already came over with the item's
          // content.
          if (HasSecondPoint(item)) {
            if (leftRight)
              copy->endX = sx - item->endX;
            else
              copy->endY = sy - item->endY;
          }
          MirrorAttributeOffsets(copy, leftRight ? 0 : 1);
        } else if (HasSecondPoint(item)) {
          copy->endX = item->endX + dx, copy->endY = item->endY + dy;
        }
        // The copy still has the original's name here. Comparing the two part names after this
        // call shows whether a new one was given.
        NameInsertedItem(c, copy);
        if (item->kind == kItemComponent || item->kind == kItemBus)
          RecordRename(document, GetAttributeText(item, kAttrIdPart), GetAttributeText(copy, kAttrIdPart));
        NormaliseIfRectangle(copy);
      }
      if (isLast) break;
    }

    if (copyTexts) {
      CNode* lastText = c.gridTexts.tail;
      for (CNode* n = c.gridTexts.head; n; n = n->next) {
        auto* text = static_cast<GridTextItem*>(n);
        const bool isLast = n == lastText;
        if (FlaggedHere(text, here, kStyleCopyMark)) {
          const GridPoint at = place(text->x, text->y);
          // Adding 720 keeps the value positive before the remainder is taken, so 90 gives 630 %
          // 360 = 270 and 0 stays 0.
          const int angle = mirror ? (720 - text->block.angle) % 360 : text->block.angle;
          if (BeyondCopyLimit(at)) {
            ReportMessage(nullptr, 0, "dTE", document.view, text, kMsgCopyTooFar);
            return finish(kErrAlreadyReported);
          }
          GridTextItem* copy = c.NewGridText();
          if (!copy) return finish(kErrOutOfMemory);
          if (CopyGridTextContent(copy, *text) != 0) {
            c.gridTexts.RemoveAndFree(copy);
            return finish(kErrOutOfMemory);
          }
          newTexts.push_back(copy);
          copy->style.flags = 0;
          copy->UpdateFlags();
          copy->block.angle = angle;
          if (mirror && leftRight) {
            // Justifications 1 and 2 change places through 3 - value; any other horizontal value
            // is symmetric here and stays.
            if (copy->block.justifyH == 1 || copy->block.justifyH == 2)
              copy->block.justifyH = static_cast<std::uint8_t>(3 - copy->block.justifyH);
          } else if (mirror) {
            copy->block.justifyV = copy->block.justifyV == 1 ? 2 : 1;
          }
          // Flags and node labels carry names too, so their copies are renumbered and the change
          // is noted for the expressions.
          if (text->flags & (kGridTextFlagMarker | kGridTextNodeLabel)) {
            if (c.RenumberPastedLabel(copy) != 0) return finish(kErrOutOfMemory);
            RecordRename(document, text->block.text ? text->block.text : "",
                         copy->block.text ? copy->block.text : "");
          }
          copy->x = at.x, copy->y = at.y;
        }
        if (isLast) break;
      }
    }
    // Still inside the try block, because the string work in there can run out of memory as well.
    ApplyRenamesToCopies(document, newItems, newTexts);
  } catch (const std::bad_alloc&) {
    code = kErrOutOfMemory;
  }
  return finish(code);
}

// Makes nx further columns and ny further rows of the selection, each one box width or height
// apart. An empty selection returns 0 without an undo step. Afterwards the originals and all
// copies are selected.
int StepSelection(CCirDoc& document, int nx, int ny, bool copyTexts,
                  const std::function<void(const std::string&)>& progress) {
  SelectionBounds b;
  if (!GetSelectionBounds(document, &b)) return 0;
  nx = std::clamp(nx, 0, kStepCountMax), ny = std::clamp(ny, 0, kStepCountMax);
  CCirThread& c = document.circuit;
  const bool hasRect = HasSelectionRectHere(document);
  if (!SaveStep(document, "Step")) return kErrAlreadyReported;
  MarkSelectedItems(document);
  const Rect& B = b.drawing;
  const std::int32_t dx = B.right - B.left, dy = B.bottom - B.top;
  // The number of boxes to be made, without the original. With nx 3 and ny 2 this is 3 * 4 - 1 =
  // 11: two from the first pass, then three columns of three.
  const int total = (ny + 1) * (nx + 1) - 1;
  int done = 0, code = 0;
  // Noted before the first copy, so that everything behind it is new. Null means that the list was
  // empty.
  CNode* itemTail = c.items.tail;
  CNode* textTail = c.gridTexts.tail;
  auto report = [&] {
    if (!progress || total <= 0) return;
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, "Copying %d%% complete.", static_cast<int>(100.0 * done / total));
    progress(prompt);
  };
  // When both directions are wanted, the first column is completed before it is repeated sideways.
  // The rename map therefore starts afresh for each box here and for each whole column later.
  if (nx > 0 && ny > 0) {
    GridPoint origin{B.left, B.top};
    for (int i = 0; i < ny && !code; ++i) {
      origin.y += dy;
      code = CopyMarkedItems(document, origin, B, false, copyTexts, 0);
      if (!code) ++done, report();
    }
    // The row pass copies whole columns.
    ForEachNewItem(c, itemTail, [](DrawingItem* item) { item->style.flags |= kStyleCopyMark; });
    ForEachNewText(c, textTail, [](GridTextItem* text) { text->style.flags |= kStyleCopyMark; });
  }
  const int n = nx > 0 ? nx : ny;
  // Starts again at the original box; the first pass moved its own origin.
  GridPoint origin{B.left, B.top};
  for (int i = 0; i < n && !code; ++i) {
    if (nx > 0)
      origin.x += dx;
    else
      origin.y += dy;
    code = CopyMarkedItems(document, origin, B, false, copyTexts, 0);
    // In the two-way case one call copies a whole column, which counts as ny + 1 boxes.
    if (!code) done += nx > 0 && ny > 0 ? ny + 1 : 1, report();
  }
  if (code) {
    TakeBackStep(document, code);
    return code;
  }
  ForEachNewItem(c, itemTail, [](DrawingItem* item) { item->style.flags |= kStyleSelected; });
  ForEachNewText(c, textTail, [](GridTextItem* text) { text->style.flags |= kStyleSelected; });
  ClearCopyMarks(c);
  // The rectangle grows to cover the copies as well: a width of 80 and nx 3 move its right edge by
  // 240.
  if (hasRect) {
    if (nx > 0) document.selectionRect.right += nx * dx;
    if (ny > 0) document.selectionRect.bottom += ny * dy;
  }
  ShiftIntoPositive(document);
  document.DocumentChanged();
  return 0;
}

// Keeps the original and adds its mirror image next to it, edge to edge: a box from 40 to 80 gets
// its image at 80 to 120. FlipSelection, by contrast, changes the objects in place.
int MirrorSelection(CCirDoc& document, int direction, bool copyTexts) {
  SelectionBounds b;
  if (!GetSelectionBounds(document, &b)) return 0;
  CCirThread& c = document.circuit;
  const bool hasRect = HasSelectionRectHere(document);
  if (!SaveStep(document, "Mirror")) return kErrAlreadyReported;
  MarkSelectedItems(document);
  const Rect& B = b.drawing;
  const bool leftRight = direction == kMirrorLeftRight;
  // Just the coordinate across the mirror line matters; the other one is ignored when mirroring.
  const GridPoint origin{leftRight ? B.right : B.left, leftRight ? B.top : B.bottom};
  CNode* itemTail = c.items.tail;
  CNode* textTail = c.gridTexts.tail;
  const int code = CopyMarkedItems(document, origin, B, true, copyTexts, direction);
  if (code) {
    TakeBackStep(document, code);
    return code;
  }
  const Here here = CurrentPlace(document);
  ForEachNewItem(c, itemTail, [&](DrawingItem* item) {
    if (!OnPage(item->place, here)) return;
    item->style.flags |= kStyleSelected;
    Dirty(item);
  });
  ForEachNewText(c, textTail, [&](GridTextItem* text) {
    if (OnPage(text->place, here)) text->style.flags |= kStyleSelected;
  });
  ClearCopyMarks(c);
  if (hasRect) {
    // Original and image together take up twice the extent, so the rectangle grows by its own
    // size.
    if (leftRight)
      document.selectionRect.right += B.right - B.left;
    else
      document.selectionRect.bottom += B.bottom - B.top;
  }
  ShiftIntoPositive(document);
  document.DocumentChanged();
  return 0;
}

// A quarter turn about the middle of the box. When not interactive there is no undo step, no
// DocumentChanged and no shift into the positive range, so the caller has to see to these.
void RotateSelection(CCirDoc& document, bool interactive) {
  SelectionBounds b;
  if (!GetSelectionBounds(document, &b)) return;
  if (interactive && !SaveStep(document, "Rotate")) return;
  CCirThread& c = document.circuit;
  const Here here = CurrentPlace(document);
  const Rect& B = b.drawing;
  const Rect& G = b.grid;
  // The half sizes are whole grid steps, so the centre stays on the grid. A box of 10 by 4 grid
  // units at 0, 0 gives hw 5, hh 2, l = 56 and m = -24; the turned box runs from 24 to 56 and from
  // -24 to 56.
  const std::int32_t hw = (G.right - G.left) / 2, hh = (G.bottom - G.top) / 2;
  const std::int32_t l = (G.left + hw + hh) * 8, m = (G.top + hh - hw) * 8;
  auto map = [&](std::int32_t* x, std::int32_t* y) {
    // Both old values are saved first, because x is overwritten before y is computed from it. In
    // the example above the corner 80, 0 goes to 24, -24.
    const std::int32_t ox = *x, oy = *y;
    *x = oy + l - B.bottom;
    *y = m + B.right - ox;
  };
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!FlaggedHere(item, here, kStyleSelected)) continue;
    if (Turns(item)) {
      const int r = item->rotation & 7;
      // Codes 0 to 3 count down and the mirrored codes 4 to 7 count up, each within its own group:
      // 0 becomes 3, 4 becomes 5 and 7 becomes 4. Four turns give the first code again.
      item->rotation = static_cast<std::int16_t>(r & 4 ? 4 + ((r + 1) & 3) : (r + 3) & 3);
    }
    map(&item->x, &item->y);
    if (HasSecondPoint(item)) map(&item->endX, &item->endY);
    Dirty(item);
    NormaliseIfRectangle(item);
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!FlaggedHere(text, here, kStyleSelected)) continue;
    map(&text->x, &text->y);
    text->block.angle = (text->block.angle + 90) % 360;
  }
  if (document.selectionRect.left != -1) {
    document.selectionRect = {(G.left + hw - hh) * 8, m, l, (G.top + hw + hh) * 8};
    document.selectionSection = here.section;
    document.selectionPage = here.page;
  }
  if (!interactive) return;
  document.DocumentChanged();
  // A wide, low box near the top turns into a tall one that can reach above 0, as m = -24 shows.
  ShiftIntoPositive(document);
}

// Mirrors the selection in place about the middle of its grid box. With which 0 the y coordinates
// change, otherwise the x coordinates.
void FlipSelection(CCirDoc& document, int which) {
  SelectionBounds b;
  if (!GetSelectionBounds(document, &b)) return;
  if (!SaveStep(document, "Flip")) return;
  CCirThread& c = document.circuit;
  const Here here = CurrentPlace(document);
  const Rect& G = b.grid;
  const bool flipX = which == 0;  // mirrors y
  // Holds twice the centre in drawing units, so s - y is the mirrored position. For a top of 2 and
  // a bottom of 6 grid units it is 64, and y 16 moves to 48.
  const std::int32_t s = flipX ? (G.top + G.bottom) * 8 : (G.left + G.right) * 8;
  // The box maps onto itself, so the rectangle keeps its place and just takes over the rounding to
  // the grid.
  if (HasSelectionRectHere(document)) {
    const Rect& B = b.drawing;
    document.selectionRect = {B.left, B.top, B.right, B.bottom};
  }
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!FlaggedHere(item, here, kStyleSelected)) continue;
    if (Turns(item)) {
      item->rotation = static_cast<std::int16_t>(item->rotation ^ (flipX ? 4 : 6));
      // Runs before Dirty, while textRect still describes the text as it was before the flip.
      MirrorAttributeOffsets(item, flipX ? 1 : 0);
    }
    if (flipX) {
      item->y = s - item->y;
      if (HasSecondPoint(item)) item->endY = s - item->endY;
    } else {
      item->x = s - item->x;
      if (HasSecondPoint(item)) item->endX = s - item->endX;
    }
    Dirty(item);
    NormaliseIfRectangle(item);
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!FlaggedHere(text, here, kStyleSelected)) continue;
    if (flipX) {
      text->y = s - text->y;
      // Vertical justification 1 becomes 2 and any other value becomes 1, as in CopyMarkedItems.
      text->block.justifyV = text->block.justifyV == 1 ? 2 : 1;
    } else {
      text->x = s - text->x;
      if (text->block.justifyH == 1 || text->block.justifyH == 2)
        text->block.justifyH = static_cast<std::uint8_t>(3 - text->block.justifyH);
    }
    text->block.angle = (720 - text->block.angle) % 360;
  }
  ShiftIntoPositive(document);
  document.DocumentChanged();
}

// Decides whether a selection command can be used now. Without a rectangle at least one item must
// be selected; grid texts alone are not enough, which matches GetSelectionBounds finding no box
// for them.
bool SelectionCommandEnabled(const CCirDoc& document, int command, int shownLevel, bool analysisMode) {
  if (shownLevel > 1) return false;
  const CCirThread& c = document.circuit;
  if (c.sectionCount > 0 && c.GetCurrentPageTypeOfView(c.GetCurrentPane()) != kPageSchematic) return false;
  const bool hasRect = document.selectionRect.left != -1;
  const int any = c.CountSelected(3, nullptr);
  if (!analysisMode && hasRect) return any != 0;
  // Reached in analysis mode or without a selection rectangle, so making a macro needs both a
  // rectangle and the editing mode.
  if (command == kCmdMakeMacro) return false;
  return hasRect ? any != 0 : c.CountSelected(1, nullptr) >= 1;
}

namespace {

// A hit changes the flags as the band's mode says; 1 when they changed.
int MarkHit(std::uint16_t* flags, bool hit, int mode) {
  if (!hit || !flags) return 0;
  const std::uint16_t before = *flags;
  if (mode & kBandMark) *flags |= kStyleCopyMark;
  if (mode & kBandSelect) *flags |= kStyleSelected;
  if (mode & kBandToggle) *flags ^= kStyleSelected;
  return *flags != before;
}

}  // namespace

int MarkIfHit(std::uint16_t* flags, const Rect& band, const Rect& object, int mode, int objectType,
              std::uint8_t penWidth, std::uint32_t fill) {
  const auto colour = static_cast<ColorValue>(fill);
  int hit = 0;
  switch (objectType) {
    case 2:
      hit = RectTouchesEllipse(band, object, penWidth, colour);
      break;
    case 3:
      hit = RectTouchesRectangle(band, object, penWidth, colour);
      break;
    case 4:
      hit = RectTouchesDiamond(band, object, penWidth, colour);
      break;
    case 6:
      hit = RectTouchesPie(band, object, penWidth, colour);
      break;
    default:
      // For all other types the two rectangles must overlap by more than an edge: a band from 0 to
      // 10 misses an object that starts at 10.
      hit = std::max(band.left, object.left) < std::min(band.right, object.right) &&
            std::max(band.top, object.top) < std::min(band.bottom, object.bottom);
      break;
  }
  return MarkHit(flags, hit, mode);
}

int MarkIfHit(std::uint16_t* flags, const Rect& band, const GridPoint corners[4], int mode) {
  // Without kBandPolygon in the mode the outline is not tested at all and the flags stay as they
  // are.
  return MarkHit(flags, (mode & kBandPolygon) && RectTouchesQuad(band, corners), mode);
}

// False means that there is no turned outline and the corners were not written, so the plain
// textRect applies. This holds for multiples of 360 degrees and for texts shown as icons.
bool TurnedGridTextOutline(const GridTextItem& text, GridPoint corners[4]) {
  if (text.block.angle % 360 == 0 || (text.flags & kGridTextShowAsIcon)) return false;
  const double a = text.block.angle * 3.14159265358979323846 / 180;
  const double c = std::cos(a), s = std::sin(a);
  const Rect& r = text.textRect;
  // The corners go round the rectangle in order, so neighbours in the array are joined by a side.
  const GridPoint box[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  for (int i = 0; i < 4; ++i) {
    // The painter's turn about the origin (device y grows downwards).
    const double dx = box[i].x - text.x, dy = box[i].y - text.y;
    corners[i].x = static_cast<std::int32_t>(std::lround(text.x + c * dx - s * dy));
    corners[i].y = static_cast<std::int32_t>(std::lround(text.y + s * dx + c * dy));
  }
  return true;
}

// The output order is left, right, top, bottom, then the middle in x and y. The margin pushes out
// the four edges alone. A rectangle from 0 to 11 with margin 2 gives -2, 13 and a middle of 5.
void GetRectHandlePoints(std::int32_t out[6], const Rect& rect, int margin) {
  out[0] = rect.left, out[1] = rect.right, out[2] = rect.top, out[3] = rect.bottom;
  out[4] = rect.left + (rect.right - rect.left) / 2;
  out[5] = rect.top + (rect.bottom - rect.top) / 2;
  if (margin > 0) out[0] -= margin, out[1] += margin, out[2] -= margin, out[3] += margin;
}

// Finds where a wire crosses one edge of the box, with the calculated coordinate rounded to the
// grid of 8. Out may be null when just the answer is wanted.
bool IntersectWireWithEdge(GridPoint* out, GridPoint a, GridPoint b, GridPoint edgeFrom, GridPoint edgeTo) {
  const double e = a.x, f = a.y, g = b.x, h = b.y;
  const double ea = edgeFrom.x, eb = edgeFrom.y, ec = edgeTo.x, ed = edgeTo.y;
  double x = 0, y = 0;
  // A vertical wire has no slope, so it is handled apart to avoid dividing by zero; the crossing
  // takes the wire's x and the edge's y.
  if (a.x == b.x) {
    x = e, y = eb;
  } else {
    const double k = (f - h) / (e - g);
    if (edgeFrom.x == edgeTo.x) {
      x = ea;
      y = ea * k + (f - e * k);
    } else {
      const double r = (eb - ed) / (ea - ec);
      // Equal slopes mean parallel lines, and the division below would have a zero divisor.
      if (k == r) return false;
      x = std::trunc(((eb - ea * r - (f - e * k)) / (k - r) + 4) * 0.125) * 8;
      y = x * r + (eb - ea * r);
    }
    // Adding 4 before cutting off rounds a positive value to the nearest multiple of 8: 13 gives
    // 17 / 8, cut to 2, so 16.
    y = std::trunc((y + 4) * 0.125) * 8;
  }
  // The formulas above treat both lines as endless, so the point must also lie within the wire and
  // the edge.
  auto within = [](double v, double lo, double hi) { return v >= std::min(lo, hi) && v <= std::max(lo, hi); };
  if (!within(x, ea, ec) || !within(x, e, g) || !within(y, eb, ed) || !within(y, f, h)) return false;
  const GridPoint p{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  // A crossing at an end of the wire does not count, since cutting there would leave a piece
  // without length.
  if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y)) return false;
  if (out) *out = p;
  return true;
}

// Splits a wire at the selection rectangle, which must be set. Returns 0 when both ends lie
// inside, -1 when no edge is crossed, otherwise the number of crossings. With two, pieces 0 and 2
// are the outer ones and piece 1 lies between the crossings.
int ClipWireAtSelection(const CCirDoc& document, const DrawingItem& wire, GridPoint starts[3],
                        GridPoint ends[3]) {
  const DocRect& box = document.selectionRect;
  const std::int32_t L = CoordinateToGrid(box.left) * 8, T = CoordinateToGrid(box.top) * 8;
  const std::int32_t R = CoordinateToGrid(box.right) * 8, B = CoordinateToGrid(box.bottom) * 8;
  auto inside = [&](GridPoint p) { return p.x >= L && p.x < R + 1 && p.y >= T && p.y < B + 1; };
  GridPoint f{wire.x, wire.y}, g{wire.endX, wire.endY};
  if (inside(f) && inside(g)) return 0;
  const bool vertical = f.x == g.x;
  // Puts the left or, for a vertical wire, the upper end first, so that the crossings can be
  // sorted along the wire.
  if (vertical ? f.y > g.y : f.x > g.x) std::swap(f, g);
  GridPoint hits[2];
  int count = 0;
  const GridPoint edges[4][2] = {{{L, T}, {L, B}}, {{R, T}, {R, B}}, {{L, T}, {R, T}}, {{L, B}, {R, B}}};
  for (const auto& edge : edges) {
    GridPoint p;
    if (count < 2 && IntersectWireWithEdge(&p, f, g, edge[0], edge[1])) {
      if (count == 1 && p.x == hits[0].x && p.y == hits[0].y) continue;  // a corner counts once
      hits[count++] = p;
    }
  }
  if (count == 0) return -1;
  if (count == 2) {
    // The crossing nearer to f comes first.
    const bool swap =
        vertical ? (hits[1].y < hits[0].y || (hits[1].y == hits[0].y && hits[1].x < hits[0].x))
                 : (hits[1].x < hits[0].x ||
                    (hits[1].x == hits[0].x && (g.y >= f.y ? hits[1].y < hits[0].y : hits[1].y > hits[0].y)));
    if (swap) std::swap(hits[0], hits[1]);
  }
  starts[0] = f, ends[0] = hits[0];
  if (count == 2) {
    starts[1] = hits[0], ends[1] = hits[1];
    starts[2] = hits[1], ends[2] = g;
  } else {
    starts[1] = hits[0], ends[1] = g;
    // If f is the inner end, the swap makes piece 0 run from g to the crossing. Piece 0 is thus
    // the part outside, which is the one ClearAndCutWires keeps.
    if (inside(f)) std::swap(starts[0], ends[1]);
  }
  return count;
}

}  // namespace orvx

namespace orvx {

// Deletes the selection but keeps the parts of wires that stick out of the selection rectangle. It
// works by deselecting what should stay, so that the final delete finds only the rest. Returns 0
// when nothing is selected, otherwise the refresh hint.
int ClearAndCutWires(CCirDoc& document) {
  CCirThread& c = document.circuit;
  if (c.CountSelected(3, nullptr) == 0) return 0;
  document.SaveUndo("Clear");
  if (document.selectionRect.left != -1) {
    const Here here = CurrentPlace(document);
    // Collected first, because cutting a wire twice adds a new item to the list being walked.
    std::vector<DrawingItem*> wires;
    for (CNode* n = c.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemWire && (item->style.flags & kStyleSelected) &&
          item->place.section == here.section && item->place.page == here.page &&
          item->place.macroInstance == 1)
        wires.push_back(item);
    }
    for (DrawingItem* wire : wires) {
      GridPoint starts[3], ends[3];
      const int crossings = ClipWireAtSelection(document, *wire, starts, ends);
      if (crossings == 0) continue;  // wholly inside: deleted with the selection
      auto keep = [](DrawingItem* w, GridPoint a, GridPoint b) {
        w->x = a.x, w->y = a.y, w->endX = b.x, w->endY = b.y;
        w->style.flags &= ~kStyleSelected;
        w->boundsDirty = 1;
      };
      if (crossings < 0) {
        wire->style.flags &= ~kStyleSelected;  // nothing of it lies inside
        continue;
      }
      // The existing wire shrinks to the first outer piece. The part between two crossings is not
      // made into a wire and so disappears.
      keep(wire, starts[0], ends[0]);
      if (crossings == 2) {
        DrawingItem* copy = c.NewItem(kItemWire);
        if (!copy || CopyDrawingItemContent(copy, *wire) != 0) {
          if (copy) c.DeleteItem(copy);
          ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
          continue;
        }
        // The copy takes over the wire's content, ends included, so it needs its own ends set
        // afterwards.
        keep(copy, starts[2], ends[2]);
      }
    }
    c.RequestWireCleanUp();
  }
  int result = -1;
  // Must come after the cutting: wires that were trimmed or lie outside have lost their selected
  // flag by now and survive.
  document.ApplyToObjects(nullptr, 0, 0, 0, 0, 0, kOpDelete, kStyleSelected, &result);
  document.DocumentChanged();
  c.ResetPartCounters(-1);
  return kHintClearCutWires;
}

}  // namespace orvx
