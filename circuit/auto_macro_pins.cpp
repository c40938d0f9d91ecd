/*
 * A component can own a block with its own frame, bounds and pin positions, seeded from its
 * definition and freed as one unit. CreateAutoMacroPins builds it through AllocAutoMacroPins and
 * then has the bounds computed. The rectangle and lead queries read the block; pins are stored in
 * grid steps, while frame, bounds and results are in drawing units.
 */
#include "circuit/auto_macro_pins.h"

#include <algorithm>

#include "circuit/component_def.h"
#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx {

namespace {

// Drawing units per grid step.
constexpr std::int32_t kGrid = 8;

}  // namespace

void FreeAutoMacroPins(ComponentItem* item) {
  AutoMacroPinBlock* block = item->autoMacroPins;
  if (!block) return;
  // Names are separate heap texts, so they go before the array that holds their pointers.
  for (int i = 0; block->pins && i < block->pinCount; ++i) str_free(&block->pins[i].name);
  mem_detail::FreeBlock(block->pins);
  mem_detail::FreeBlock(block);
  item->autoMacroPins = nullptr;
}

AutoMacroPinBlock* AllocAutoMacroPins(ComponentItem* item, int n) {
  auto* block = static_cast<AutoMacroPinBlock*>(alloc1(1, sizeof(AutoMacroPinBlock)));
  if (!block) return nullptr;
  // At least one pin is allocated even for n = 0, while pinCount stays 0.
  block->pins =
      static_cast<AutoMacroPin*>(alloc1(static_cast<std::uint64_t>(std::max(n, 1)), sizeof(AutoMacroPin)));
  if (!block->pins) {
    mem_detail::FreeBlock(block);
    return nullptr;
  }
  block->pinCount = std::max(n, 0);
  // The old block is released only once the new one is complete, so a failed allocation leaves the
  // item as it was.
  FreeAutoMacroPins(item);
  item->autoMacroPins = block;
  return block;
}

void CreateAutoMacroPins(ComponentItem* item) {
  const ComponentDef* def = item->definition;
  const int count = def ? def->PinCount() : 0;
  AutoMacroPinBlock* block = AllocAutoMacroPins(item, count);
  if (!block) return;
  if (def) {
    // A frame edge at grid 3 is stored as 24; pin positions below stay unscaled.
    block->frame = {def->autoRect.left * kGrid, def->autoRect.top * kGrid, def->autoRect.right * kGrid,
                    def->autoRect.bottom * kGrid};
    for (int i = 0; i < count; ++i) {
      const PinDef& pin = def->pins[static_cast<std::size_t>(i)];
      block->pins[i].x1 = pin.x;
      block->pins[i].y1 = pin.y;
      block->pins[i].x2 = pin.x2;
      block->pins[i].y2 = pin.y2;
    }
  }
  UpdateAutoMacroBounds(block);
}

void UpdateAutoMacroBounds(AutoMacroPinBlock* block) {
  if (!block) return;
  // Bounds restart from the frame, so they can shrink again after a pin moves inward.
  block->bounds = block->frame;
  for (int i = 0; i < block->pinCount; ++i) {
    const std::int32_t x = block->pins[i].x1 * kGrid, y = block->pins[i].y1 * kGrid;
    block->bounds.left = std::min(block->bounds.left, x);
    block->bounds.right = std::max(block->bounds.right, x);
    block->bounds.top = std::min(block->bounds.top, y);
    block->bounds.bottom = std::max(block->bounds.bottom, y);
  }
}

Rect GetAutoMacroRect(const ComponentItem* item) {
  const AutoMacroPinBlock* block = item->autoMacroPins;
  if (!block) return Rect{item->x, item->y, item->x, item->y};
  Rect r{};
  RotateOffset(item->rotation, &r.left, &r.top, block->frame.left, block->frame.top);
  RotateOffset(item->rotation, &r.right, &r.bottom, block->frame.right, block->frame.bottom);
  r = {SaturateToInt32(std::int64_t{r.left} + item->x), SaturateToInt32(std::int64_t{r.top} + item->y),
       SaturateToInt32(std::int64_t{r.right} + item->x), SaturateToInt32(std::int64_t{r.bottom} + item->y)};
  // Rotation can swap the two corners' order, so the edges are sorted again.
  NormalizeRect(&r);
  return r;
}

bool GetAutoMacroPinLead(const AutoMacroPinBlock* block, int n, GridPoint* start, GridPoint* end) {
  // The lead ends at the frame point nearest the pin: with a frame from 0 to 40 on both axes, a
  // pin at (56, 16) gets the end (40, 16). For a pin inside the frame, start and end coincide.
  if (!block || n < 0 || n >= block->pinCount) return false;
  const std::int32_t x = block->pins[n].x1 * kGrid, y = block->pins[n].y1 * kGrid;
  const Rect& r = block->frame;
  *start = {x, y};
  *end = {x <= r.left ? r.left : std::min(x, r.right), y <= r.top ? r.top : std::min(y, r.bottom)};
  return true;
}

}  // namespace orvx
