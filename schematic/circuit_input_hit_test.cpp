// The circuit window's view-level hit test: which attribute text, drawing
// item, handle of a selected item, grid text or node label lies under a
// point.
#include <cstdlib>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/item_bounds.h"
#include "core/commands/command_ids.h"
#include "schematic/circuit_input.h"
#include "schematic/circuit_input_rules.h"
#include "schematic/rect_handles.h"
#include "schematic/selection_edit.h"
#include "schematic/shape_hit.h"

namespace orvx {

using namespace circuit_input;

// Finds the handle of a selected wire or graphic object under a point given in pane coordinates; 0
// means no handle. The corners are converted to the pane first, so kHandleTolerance applies there
// unscaled. handlePlacement is reset on each call, even when the answer is 0, so it describes only
// the latest call.
int CircuitViewInput::ItemHandleHit(DrawingItem* item, int pane, GridPoint point) const {
  handlePlacement = 0;
  if (!Selected(item->style.flags)) return 0;
  if (item->kind != kItemWire && item->kind != kItemGraphicObject) return 0;
  if (IsTitleBlock(item)) {
    // Its handles are where its placements drew it.
    const std::vector<TitleBlockPlace> places = Host().TitleBlockPlaces(PageOfPane(pane));
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
      const TitleBlockPlace& place = places[static_cast<std::size_t>(i)];
      if (place.item != item) continue;
      const GridPoint a = DrawingToPane(pane, {place.rect.left, place.rect.top});
      const GridPoint b = DrawingToPane(pane, {place.rect.right, place.rect.bottom});
      if (const int code =
              HitTestRectHandles({a.x, a.y, b.x, b.y}, point.x, point.y, kHandleTolerance, 0xFF)) {
        // The index of the placement goes with the returned code: the code alone does not tell
        // which of a title block's drawn copies was hit.
        handlePlacement = i;
        return code;
      }
    }
  }
  const GridPoint a = DrawingToPane(pane, {item->x, item->y});
  const GridPoint b = DrawingToPane(pane, {item->endX, item->endY});
  // The mask limits which handles of the rectangle can answer. 0xFF lets all eight bits through, a
  // wire or an object of type 1 answers only at its line ends, and type 4 uses the diamond set.
  unsigned mask = 0xFF;
  if (item->kind == kItemWire) mask = kHandlesLineEnds;
  if (item->kind == kItemGraphicObject) {
    const int type = static_cast<GraphicObjectItem*>(item)->objectType;
    if (type == 1) mask = kHandlesLineEnds;
    if (type == 4) mask = kHandlesDiamond;
  }
  return HitTestRectHandles({a.x, a.y, b.x, b.y}, point.x, point.y, kHandleTolerance, mask);
}

namespace {

// A click is on a grid text inside the box it is drawn in: a turned text's
// turned outline, not its upright box.
bool GridTextCovers(const GridTextItem& text, GridPoint drawing) {
  // The point becomes a rectangle one unit wide and high because the outline test takes a
  // rectangle. Without a turned outline the text's upright box decides, and its right and bottom
  // edges are outside it.
  GridPoint outline[4];
  if (!RectEmpty(text.textRect) && TurnedGridTextOutline(text, outline))
    return RectTouchesQuad(Rect{drawing.x, drawing.y, drawing.x + 1, drawing.y + 1}, outline);
  return InRect(text.textRect, drawing.x, drawing.y);
}

}  // namespace

// Searches the texts of the pane's level, section and page from the tail, so of two overlapping
// texts the later in the list wins. With wantPart only the handle of a selected text counts;
// without it the handle or the text's box will do.
ViewHit CircuitViewInput::GridTextHit(int pane, GridPoint drawing, bool wantPart) const {
  ViewHit hit;
  const int level = view ? view->level : 1;
  const int section = Circuit().GetCurrentSectionOfView(pane),
            page = Circuit().GetCurrentPageIndexOfView(pane);
  // The comparison below is in drawing coordinates, so the pane tolerance is scaled here, unlike
  // in ItemHandleHit, which compares in the pane.
  const int tolerance = static_cast<int>(kHandleTolerance * PaneScale(pane));
  for (CNode* n = Circuit().gridTexts.tail; n; n = n->prev) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.macroInstance != level || text->place.section != section || text->place.page != page)
      continue;
    const bool handle = Selected(text->style.flags) && std::abs(drawing.x - text->x) <= tolerance &&
                        std::abs(drawing.y - text->y) <= tolerance;
    if (wantPart) {
      if (!handle) continue;
      hit.part = kPartTextHandle;
    } else if (!handle && !GridTextCovers(*text, drawing)) {
      continue;
    }
    hit.object = text;
    hit.kind = 2;
    hit.flags = &text->style.flags;
    return hit;
  }
  return hit;
}

// Searches attribute texts, then items, then grid texts, and returns at the first match. A point
// outside every pane, or in a pane without a page, gives the empty hit.
ViewHit CircuitViewInput::HitTest(GridPoint point, int flags, bool wantPart) {
  ViewHit hit;
  const int p = PaneFromPoint(point);
  if (p < 0 || !PageOfPane(p)) return hit;
  const int level = view ? view->level : 1;
  const int section = Circuit().GetCurrentSectionOfView(p), page = Circuit().GetCurrentPageIndexOfView(p);
  const GridPoint d = PaneToDrawing(p, point);
  const DocRect& box = document->selectionRect;
  // A left edge of -1 means there is no selection box. Inside a box the attribute search is
  // skipped, so a point there reaches the items even where an attribute text lies over them.
  const bool outsideBox =
      box.left == -1 || !(d.x >= box.left && d.x < box.right && d.y >= box.top && d.y < box.bottom);
  // A level shown from a run's context draws that context's parts: Info
  // and the probe find them there (they only read them); the other tools
  // find nothing on such a level.
  const bool lent = view && view->LevelSource() && level > 1;
  if (lent && document->tool != kCmdPanelComponentInfo && document->tool != kCmdProbe) return hit;
  const CCirThread& shown = lent ? *view->LevelSource() : Circuit();
  // Pass 0 accepts only what is selected and pass 1 the rest, so a selected item wins over an
  // unselected one drawn above it. With kHitSelectedOnly the second pass stays limited to selected
  // things too.
  for (int pass = 0; pass < 2; ++pass) {
    if ((flags & kHitAttributes) && outsideBox) {
      for (CNode* n = shown.items.tail; n; n = n->prev) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->place.macroInstance != level || item->place.section != section || item->place.page != page)
          continue;
        for (CNode* a = item->attributes.head; a; a = a->next) {
          auto* attribute = static_cast<AttributeNode*>(a);
          const bool selected = attribute->state & 1;
          if ((pass == 0 || (flags & kHitSelectedOnly)) && !selected) continue;
          const Rect r = GetAttributeTextRect(item, attribute);
          if (RectEmpty(r) || !InRect(r, d.x, d.y)) continue;
          hit.object = attribute;
          hit.kind = 10;
          hit.flags = &attribute->state;
          return hit;
        }
      }
    }
    for (CNode* n = shown.items.tail; n; n = n->prev) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->place.macroInstance != level) continue;
      // A title block is exempt from the section and page comparison, but it must still be on the
      // shown level.
      const bool titleBlock = item->kind == kItemGraphicObject &&
                              static_cast<GraphicObjectItem*>(item)->objectType == kObjectTitleBlock;
      if (!titleBlock && (item->place.section != section || item->place.page != page)) continue;
      const bool selected = Selected(item->style.flags);
      if (pass == 0 && !selected) continue;
      if ((flags & kHitSelectedOnly) && !selected) continue;
      if (item->kind == kItemComponent && !static_cast<ComponentItem*>(item)->definition) continue;
      if ((flags & kHitSkipGraphics) && item->kind == kItemGraphicObject) continue;
      if ((flags & kHitComponentsOnly) && item->kind != kItemComponent) continue;
      // A handle is tried before the item's body, since handles may lie outside the shape. The
      // code from ItemHandleHit is passed on only when the caller wants the part.
      if (const int code = ItemHandleHit(item, p, point)) {
        hit.object = item;
        hit.kind = 1;
        hit.flags = &item->style.flags;
        hit.part = wantPart ? code : kPartItemHandle;
        return hit;
      }
      if (wantPart) continue;
      // The qualified name is needed: inside this class a plain HitTest would find the member
      // function and not the free one for items.
      if (!orvx::HitTest(item, d.x, d.y)) continue;
      hit.object = item;
      hit.kind = 1;
      hit.flags = &item->style.flags;
      return hit;
    }
  }
  return GridTextHit(p, d, wantPart);
}

// Returns the node's index in the section's table, or 0 for none. The search can use 0 that way
// because it starts at index 1.
int CircuitViewInput::NodeLabelAt(GridPoint point) const {
  if (RunActive() || !showNodeLabels) return 0;
  const int p = PaneFromPoint(point);
  if (p < 0 || !PageOfPane(p)) return 0;
  CircuitSection* s = Circuit().GetSection(Circuit().GetCurrentSectionOfView(p));
  if (!s || !s->nodeTable) return 0;
  const int page = Circuit().GetCurrentPageIndexOfView(p);
  const GridPoint d = PaneToDrawing(p, point);
  // Both limits are checked, so a count larger than the table's capacity does not lead past its
  // end.
  for (int i = 1; i < s->nodeCount && i < s->nodeCapacity; ++i) {
    const SchematicNode& node = s->nodeTable[i];
    if (node.page == page && InRect(node.labelRect, d.x, d.y)) return i;
  }
  return 0;
}

// Takes an index as NodeLabelAt returns it and checks it again against the table, since the
// section may have changed in between.
void CircuitViewInput::MoveNodeLabel(int label, GridPoint point) {
  if (label <= 0 || RunActive() || !showNodeLabels) return;
  const int p = PaneFromPoint(point);
  if (p < 0 || !PageOfPane(p)) return;
  CircuitSection* s = Circuit().GetSection(Circuit().GetCurrentSectionOfView(p));
  if (!s || !s->nodeTable || label >= s->nodeCount || label >= s->nodeCapacity) return;
  SchematicNode& node = s->nodeTable[label];
  const GridPoint d = PaneToDrawing(p, point);
  // The position is kept relative to the node's reference point: with referenceX 100 and a point
  // at x 130, offsetX becomes 30. The earlier offset plays no part, so repeated moves do not add
  // up.
  node.offsetX = d.x - node.referenceX;
  node.offsetY = d.y - node.referenceY;
  Host().Refresh(kHintRepaintSchematic);
}

}  // namespace orvx
