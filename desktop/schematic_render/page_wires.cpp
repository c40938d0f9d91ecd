// Wires, connection dots and warnings, pin markers and the node highlight.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "circuit/auto_macro_pins.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/page_layers.h"
#include "desktop/schematic_render/render_tools.h"

namespace orvx {

using render::HollowBrush;
using render::SolidBrush;
using render::ThinPen;

namespace render {

// Half the size, at least 1, is added on each side of the point, with a fixed margin that is one
// unit wider to the right and below. Size 4 at 100, 100 gives 96, 96, 105, 105.
RectI JunctionRect(int x, int y, int size) {
  const int f = size < 2 ? 1 : size / 2;
  return {x - f - 2, y - f - 2, x + f + 3, y + f + 3};
}

// Index 5 is the fallback: it is used when bits 3 to 8 are all clear and when the low three bits
// hold 6 or 7. State 0x00A gives index 2, while 0x002 gives 5.
int DigitalStateColourIndex(std::uint16_t state) {
  if (!(state & 0x1F8)) return 5;
  const int index = state & 7;
  return index < 6 ? index : 5;
}

}  // namespace render

namespace {

// Calls f for each item from firstItem up to and including lastItem, or to the end of the list
// when lastItem is null. A return inside the callback only moves on to the next item.
template <class F>
void ForItems(const PanePainter& p, F f) {
  for (DrawingItem* it = p.firstItem; it;
       it = it == p.lastItem ? nullptr : static_cast<DrawingItem*>(it->next))
    f(*it);
}

bool IsStraight(const DrawingItem& w) { return w.x == w.endX || w.y == w.endY; }

// Whether a point lies on a horizontal or vertical wire, ends included.
bool PointOnWire(const DrawingItem& w, int x, int y) {
  // A diagonal wire matches no point. A horizontal wire from x 16 to 80 matches 80 but not 81,
  // whichever end was stored first.
  if (w.y == w.endY && y == w.y) return x >= std::min(w.x, w.endX) && x <= std::max(w.x, w.endX);
  if (w.x == w.endX && x == w.x) return y >= std::min(w.y, w.endY) && y <= std::max(w.y, w.endY);
  return false;
}

}  // namespace

// Without a model the view counts as level 1, so only items whose macroInstance is 1 are painted.
int CCirDrawView::CurrentLevel() const { return model ? model->level : 1; }

bool IsOnPaintedPage(const CCirDrawView& v, const PanePainter& p, const DrawingItem& it) {
  return it.place.section == p.sectionIndex && it.place.page == p.pageIndex &&
         it.place.macroInstance == v.CurrentLevel();
}

// The result is 0 when the wire is covered and 1 when it should be drawn. A selected wire earlier
// in the list covers it by lying on the same line and spanning it: 0 to 100 covers 20 to 60. The
// search stops at the wire itself, so of two equal wires the first is still drawn. Diagonal and
// zero-length wires give 1.
int CCirDrawView::IsWireCovered(const PanePainter& p, const WireItem& wire) const {
  if (!IsStraight(wire) || (wire.x == wire.endX && wire.y == wire.endY)) return 1;
  const bool horizontal = wire.y == wire.endY;
  const int lo = horizontal ? std::min(wire.x, wire.endX) : std::min(wire.y, wire.endY);
  const int hi = horizontal ? std::max(wire.x, wire.endX) : std::max(wire.y, wire.endY);
  for (DrawingItem* it = p.firstItem; it && it != &wire;
       it = it == p.lastItem ? nullptr : static_cast<DrawingItem*>(it->next)) {
    if (it->kind != kItemWire || !(it->style.flags & kItemSelected)) continue;
    if (it->place.section != wire.place.section || it->place.page != wire.place.page ||
        it->place.macroInstance != wire.place.macroInstance)
      continue;
    if (horizontal) {
      if (it->y != it->endY || it->y != wire.y) continue;
      if (std::min(it->x, it->endX) <= lo && std::max(it->x, it->endX) >= hi) return 0;
    } else {
      if (it->x != it->endX || it->x != wire.x) continue;
      if (std::min(it->y, it->endY) <= lo && std::max(it->y, it->endY) >= hi) return 0;
    }
  }
  return 1;
}

// Width and colour are worked out per wire, and the pen is changed just when one of them differs
// from the last. In normal painting pass 1 draws a wider underlay for marked wires, so it has to
// run before pass 0 draws the wires themselves.
void CCirDrawView::DrawWires(PanePainter& p, int pass) {
  if (textsOnly || !p.ctx || !p.ctx->dc || !p.page) return;
  CDrawContext& ctx = *p.ctx;
  CircuitDisplaySettings& d = p.page->display;
  if (p.view) {
    ComplementIfBackground(d.background, &d.wireColor);
    ComplementIfBackground(d.background, &d.busColor);
  }
  // State colours need a current analysis with animation on; a first entry of 0xFFFF in the state
  // table switches them off for the whole page.
  const bool digital = options.analysisCurrent && options.animateDigital && !options.digitalStates.empty() &&
                       options.digitalStates[0] != 0xFFFF;
  if (digital)
    for (std::uint32_t& c : d.digitalColors) ComplementIfBackground(d.background, &c);
  const ColorValue plain = ctx.MapColor(d.wireColor, true), bus = ctx.MapColor(d.busColor, true);
  const bool printing = ctx.preview || p.deviceKind == kDeviceRasterPrinter;
  int lastWidth = -1;
  ColorValue lastColour = 0xFFFFFFFF;
  PenSpec saved;
  bool penSaved = false;
  ForItems(p, [&](DrawingItem& it) {
    if (it.kind != kItemWire || !IsOnPaintedPage(*this, p, it)) return;
    auto& wire = static_cast<WireItem&>(it);
    const bool live = IsLiveItem(it, p.page);
    if (printing && options.printLiveOnly && !live) return;
    const std::uint16_t flags = ignoreItemFlags ? 0 : it.style.flags;
    if ((flags & filterMask) != filterValue) return;
    const bool isBus = wire.extra > 0;  // the bus line it carries
    // A wire that carries a bus line is two units wider. The visibility box grows by half the
    // width plus 2, so a plain wire of weight 1 gets a margin of 2 units and a bus line of the
    // same weight 3.
    int w = std::max<int>(1, it.style.weight) + (isBus ? 2 : 0);
    RectI r{std::min(it.x, it.endX) - (w / 2 + 2), std::min(it.y, it.endY) - (w / 2 + 2),
            std::max(it.x, it.endX) + (w / 2 + 2), std::max(it.y, it.endY) + (w / 2 + 2)};
    if (!IsRectVisible(r)) return;
    const bool marked = (flags & (kItemSelected | kItemNodeHighlight)) != 0;
    ColorValue colour;
    bool stateColour = false;
    if (paintMode != kPaintNormal) {
      colour = paperColour;
      // The pass 1 underlay is two units wider than the wire, so erasing has to be as wide, or its
      // edges would remain.
      if (paintMode == kPaintErase && options.selectionAsFilledBox) w += 2;
    } else if (digital && live && wire.nodeKind == kNodeDigital && wire.node > 0 &&
               static_cast<std::size_t>(wire.node) < options.digitalStates.size()) {
      colour = ctx.MapColor(
          d.digitalColors[render::DigitalStateColourIndex(options.digitalStates[wire.node])], true);
      stateColour = true;
    } else if (live && (flags & kItemDigitalPath)) {
      colour = ctx.MapColor(d.digitalPathColor, true);
      stateColour = true;
    } else {
      const bool hasOwn = it.style.borderColour != ColorDefault;
      const ColorValue standard = isBus ? bus : plain;
      ColorValue warning;
      // With filled boxes, pass 0 keeps a marked wire in its own or the standard colour and leaves
      // the highlight to the underlay. Otherwise the line itself takes the highlight colour, node
      // highlight before selection. An unmarked wire's own colour comes before the warning and
      // disabled colours.
      if (marked && !(pass == 0 && options.selectionAsFilledBox)) {
        colour = (flags & kItemNodeHighlight) ? ctx.MapColor(nodeHighlightColour, true)
                                              : ctx.MapColor(selectionColour, true);
      } else if (!marked && hasOwn) {
        colour = ctx.MapColor(it.style.borderColour, true);
      } else if (marked) {
        colour = hasOwn ? ctx.MapColor(it.style.borderColour, true) : standard;
      } else if (WarningColourOf(it, &warning)) {
        colour = ctx.MapColor(warning, true);
      } else if (!live) {
        colour = ctx.MapColor(d.disabledText, true);
      } else {
        colour = standard;
      }
    }
    if (pass == 1 && paintMode == kPaintNormal) {
      // An underlay in the selection or highlight colour.
      if (!marked || stateColour) return;
      w += 2;
    }
    if (w != lastWidth || colour != lastColour) {
      PenSpec pen = CreateStylePen(&ctx, 0, w, colour, kPenSquareMitred);
      if (colour == ColorNone) pen.dash = kPenNull;
      const PenSpec old = ctx.dc->SelectPen(pen);
      // Only the pen found before the first change is kept, since that is the one the caller had
      // selected.
      if (!penSaved) {
        saved = old;
        penSaved = true;
      }
      lastWidth = w;
      lastColour = colour;
    }
    // A second XOR stroke over the same pixels would cancel the first, so a wire lying under a
    // selected one earlier in the list is left out.
    if (paintMode == kPaintXor && filterValue == 1 && !ignoreItemFlags && !IsWireCovered(p, wire)) return;
    ctx.dc->MoveTo(it.x, it.y);
    ctx.dc->LineTo(it.endX, it.endY);
  });
  if (penSaved) ctx.dc->SelectPen(saved);
}

// One pen and brush serve all dots; DrawConnectionDots swaps in others for a warning and puts
// these back before the next point. Nothing is drawn without a view or in erase mode.
void CCirDrawView::DrawNodeOverlays(PanePainter& p) {
  if (!p.view || paintMode == kPaintErase || !p.ctx || !p.ctx->dc || !p.page) return;
  CDrawContext& ctx = *p.ctx;
  CircuitDisplaySettings& d = p.page->display;
  ComplementIfBackground(d.background, &d.pinConnectionFont.colour);
  const ColorValue c = ctx.MapColor(d.pinConnectionFont.colour, true);
  const PenSpec oldPen = ctx.dc->SelectPen(ThinPen(c));
  const BrushSpec oldBrush = ctx.dc->SelectBrush(SolidBrush(c));
  DrawConnectionDots(ctx, p);
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
}

void CCirDrawView::DrawConnectionDots(CDrawContext& ctx, PanePainter& p) {
  if (!p.sections || p.sectionIndex < 0 || p.sectionIndex >= p.sectionCount) return;
  const CircuitSection& s = p.sections[p.sectionIndex];
  if (!s.connectionPoints) return;
  const bool labels = options.showNodes || (options.showVoltages && options.runValues);
  for (int i = 0; i < s.connectionPointCount; ++i) {
    const ConnectionPoint& cp = s.connectionPoints[i];
    if (cp.page != p.pageIndex) continue;
    const bool kindShown = cp.junction == 1 || (cp.junction == 3 && options.showGridText) ||
                           (cp.junction == 0 && options.showPins);
    // Connection points are stored in steps of 8 drawing units. The product is formed in long long
    // and compared with the cull rectangle first, so the values cast to int are known to lie
    // inside it.
    const long long lx = 8LL * cp.x, ly = 8LL * cp.y;
    if (lx < cullRect.left || lx > cullRect.right || ly < cullRect.top || ly > cullRect.bottom) continue;
    const int x = static_cast<int>(lx), y = static_cast<int>(ly);
    // While node numbers or run voltages are shown, a point with a reference gets no dot; the
    // warning below does not depend on this.
    if (kindShown && (!labels || !cp.reference)) ctx.dc->Ellipse(render::JunctionRect(x, y, cp.weight));
    if (options.showConnWarn && cp.open) {
      const PointI tri[3] = {{x, y - 6}, {x + 5, y + 5}, {x - 5, y + 5}};
      const BrushSpec ob = ctx.dc->SelectBrush(SolidBrush(ctx.MapColor(0x00FFFF, true)));
      const PenSpec op = ctx.dc->SelectPen(ThinPen(0));
      ctx.dc->Polygon(tri, 3);
      ctx.dc->SelectBrush(ob);
      ctx.dc->SelectPen(op);
    }
  }
}

// Bus positions are used as given, while part pins are scaled by 8, rotated and moved to the
// part's position. The filled brush selected here applies to all markers except special pins.
void CCirDrawView::DrawPinMarkers(PanePainter& p) {
  if (textsOnly || !p.ctx || !p.ctx->dc || !p.page) return;
  CDrawContext& ctx = *p.ctx;
  CircuitDisplaySettings& d = p.page->display;
  ComplementIfBackground(d.background, &d.pinMarkerColor);
  const ColorValue c = ctx.MapColor(d.pinMarkerColor, true);
  const PenSpec oldPen = ctx.dc->SelectPen(ThinPen(c));
  const BrushSpec oldBrush = ctx.dc->SelectBrush(SolidBrush(c));
  ForItems(p, [&](DrawingItem& it) {
    if ((it.kind != kItemComponent && it.kind != kItemBus) || !it.showPinMarkers ||
        !IsOnPaintedPage(*this, p, it))
      return;
    const std::uint16_t flags = ignoreItemFlags ? 0 : it.style.flags;
    if ((flags & filterMask) != filterValue) return;
    if (it.kind == kItemBus) {
      auto& bus = static_cast<BusItem&>(it);
      for (int i = 0; i < bus.nodeCount; ++i) {
        const GridPoint g = bus.GetPinOffset(i);
        DrawPinDot(ctx, g.x, g.y, bus.lineClasses && bus.lineClasses[i] == 1);
      }
      return;
    }
    auto& part = static_cast<ComponentItem&>(it);
    const ComponentDef* def = part.definition;
    if (!def) return;
    auto pinAt = [&](int i) {
      std::int32_t ox, oy;
      RotateOffset(it.rotation, &ox, &oy, ScaledToInt32(def->pins[i].x, 8), ScaledToInt32(def->pins[i].y, 8));
      return PointI{SaturateToInt32(static_cast<std::int64_t>(ox) + it.x),
                    SaturateToInt32(static_cast<std::int64_t>(oy) + it.y)};
    };
    if (IsAutoMacroItem(part)) {
      const AutoMacroPinBlock* block = part.autoMacroPins;
      for (int i = 0; i < block->pinCount; ++i) {
        std::int32_t ox, oy;
        RotateOffset(it.rotation, &ox, &oy, ScaledToInt32(block->pins[i].x1, 8),
                     ScaledToInt32(block->pins[i].y1, 8));
        DrawPinDot(ctx, SaturateToInt32(static_cast<std::int64_t>(ox) + it.x),
                   SaturateToInt32(static_cast<std::int64_t>(oy) + it.y), false);
      }
      return;
    }
    for (int i = 0; i < def->PinCount(); ++i) {
      // Special pins are left out while a model is attached. Otherwise they are drawn with a
      // hollow brush, and the filled one is put back at once for the pins that follow.
      if (def->IsSpecialPin(i)) {
        if (model) continue;
        const BrushSpec ob = ctx.dc->SelectBrush(HollowBrush());
        const PointI q = pinAt(i);
        DrawPinDot(ctx, q.x, q.y, def->IsDigitalKindPin(i));
        ctx.dc->SelectBrush(ob);
        continue;
      }
      const PointI q = pinAt(i);
      DrawPinDot(ctx, q.x, q.y, def->IsDigitalKindPin(i));
    }
    // For this type, input i is joined to pin i + k + m, where k is the number of inputs and m
    // counts pins whose names start with a lower-case r or e. With k 4 and m 2, input 0 goes to
    // pin 6 and input 3 to pin 9; the loop stops once that index passes the last pin.
    if (def->type == 121) {
      const int k = def->inputPins;
      int m = 0;
      for (const PinDef& pin : def->pins)
        if (!pin.name.empty() && (pin.name[0] == 'r' || pin.name[0] == 'e')) ++m;
      for (int i = 0; i < k; ++i) {
        const int j = i + k + m;
        if (j >= def->PinCount()) break;
        const PointI a = pinAt(i), b = pinAt(j);
        ctx.dc->MoveTo(a.x, a.y);
        ctx.dc->LineTo(b.x, b.y);
        DrawLineEnd(ctx, a, b, kEndArrow & 0x000F, 4, 0);
      }
    }
  });
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
}

// Updates the highlight flag on items, node records and texts, then refreshes the view if a flag
// changed. With a picked item the nodes come from the live wires touching its points, otherwise
// from node and nodeKey. A section of -1 stands for all sections. The item loop leaves the picked
// item's own flag as it is.
void CCirDrawView::HighlightNode(CircuitSection* sections, int sectionCount, int section, int node,
                                 int nodeKey, DrawingItem* picked, int busLine, DrawingItem* firstItem,
                                 GridTextItem* firstText) {
  constexpr std::size_t kMaxKeys = 128;
  std::vector<std::pair<int, int>> keys;
  auto addKey = [&](int n, int k) {
    if (keys.size() >= kMaxKeys) return;
    for (auto& e : keys)
      if (e.first == n && e.second == k) return;
    keys.emplace_back(n, k);
  };
  if (picked) {
    std::vector<PointI> points;
    if (picked->kind == kItemWire) {
      points = {{picked->x, picked->y}, {picked->endX, picked->endY}};
    } else {
      int count = 0;
      GridPoint* grid = GetGridPoints(picked, &count);
      for (int i = 0; i < count && grid; ++i)
        points.push_back({SaturateToInt32(8LL * grid[i].x), SaturateToInt32(8LL * grid[i].y)});
      FreeGridPoints(grid);
    }
    for (const PointI& pt : points)
      for (CNode* n = firstItem; n; n = n->next) {
        auto* w = static_cast<DrawingItem*>(n);
        if (w->kind != kItemWire || !IsLiveItem(*w, nullptr)) continue;
        if (w->place.page != picked->place.page || w->place.section != picked->place.section) continue;
        if (PointOnWire(*w, pt.x, pt.y))
          addKey(static_cast<WireItem*>(w)->node, static_cast<WireItem*>(w)->nodeKind);
      }
    // A node of -1 matches nothing in inSet, so picking an item that touches no wire clears the
    // highlight on the items visited below.
    if (keys.empty()) keys.emplace_back(-1, -1);
  } else {
    keys.emplace_back(node, nodeKey);
  }
  // Page of an item or text; null when the section table does not hold it.
  auto pageOf = [&](const PlaceRecord& place) -> const CircuitPage* {
    if (!sections || place.section < 0 || place.section >= sectionCount) return nullptr;
    const CircuitSection& s = sections[place.section];
    return s.ValidPage(place.page) ? &s.pages[place.page] : nullptr;
  };
  auto offPage = [&](const PlaceRecord& place) {
    const CircuitPage* pg = pageOf(place);
    return pg && (!pg->Enable || pg->Type != kPageSchematic);
  };
  bool changed = false;
  const bool boxes = options.selectionAsFilledBox && (paintMode == kPaintNormal || paintMode == kPaintErase);
  // Touches just the highlight bit and records whether it changed. With filled boxes, in normal or
  // erase painting, removing it from a wire, bus or text also asks for a full repaint.
  auto setFlag = [&](std::uint16_t& f, bool on, bool boxed) {
    const std::uint16_t before = f;
    f = on ? f | kItemNodeHighlight : f & ~kItemNodeHighlight;
    if (before != f) {
      changed = true;
      if (boxed && boxes && !on) fullRepaintNeeded = true;
    }
  };
  // The kind is compared only while an analysis is current and k is not -1. With the pair 5, 1
  // held, node 5 of kind 2 matches without a current analysis and fails with one.
  auto inSet = [&](int n, int k) {
    if (n == -1) return false;
    for (auto& e : keys)
      if (e.first == n && (k == -1 || !options.analysisCurrent || e.second == k)) return true;
    return false;
  };
  const int level = CurrentLevel();
  for (CNode* n = firstItem; n; n = n->next) {
    auto* it = static_cast<DrawingItem*>(n);
    if (it == picked) continue;
    const bool boxed = it->kind == kItemWire || it->kind == kItemBus;
    // Disabled, hidden and off-page items lose the highlight whatever their level or section;
    // items skipped by the level and section test after this keep the flag they had.
    if (it->style.disabled || (it->style.flags & kItemHidden) || offPage(it->place)) {
      setFlag(it->style.flags, false, boxed);
      continue;
    }
    if (it->place.macroInstance != level || (section != -1 && it->place.section != section)) continue;
    if (it->kind == kItemBus) {
      setFlag(it->style.flags, false, true);  // buses carry no line number of their own
    } else if (it->kind == kItemWire) {
      auto* w = static_cast<WireItem*>(it);
      // A wire carrying a bus line is compared by line and not by node, so a busLine of 0 clears
      // the highlight on such wires.
      if (w->extra > 0)
        setFlag(it->style.flags, busLine > 0 && w->extra == busLine, true);
      else
        setFlag(it->style.flags, inSet(w->node, w->nodeKind), true);
    } else {
      setFlag(it->style.flags, false, false);
    }
  }
  // Node records, by their run number while an analysis is current.
  for (int si = 0; sections && si < sectionCount; ++si) {
    if (section != -1 && si != section) continue;
    CircuitSection& s = sections[si];
    const int count = s.nodeTable ? std::min(s.nodeCount, s.nodeCapacity) : 0;
    // Entry 0 is skipped. The bound is the smaller of nodeCount and nodeCapacity, so a count
    // larger than the capacity cannot lead past it.
    for (int e = 1; e < count; ++e) {
      SchematicNode& entry = s.nodeTable[e];
      const int number = options.analysisCurrent ? entry.number : e;
      setFlag(entry.flags, inSet(number, entry.kind), false);
    }
  }
  for (CNode* n = firstText; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    if (t->style.disabled || (t->style.flags & kItemHidden) || offPage(t->place)) {
      setFlag(t->style.flags, false, true);
      continue;
    }
    if (t->place.macroInstance != level || (section != -1 && t->place.section != section)) continue;
    setFlag(t->style.flags, t->labelNode > 0 && inSet(t->labelNode, t->labelKind), true);
  }
  if (!changed) return;
  lastRefreshHints = options.editOperationPending ? 0x104028 : kHintRepaintSchematic;
  if (!options.editOperationPending) hoveredText = nullptr;
  if (model) model->RefreshView(lastRefreshHints);
}

}  // namespace orvx
