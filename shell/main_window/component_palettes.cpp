/*
 * Works out the contents, sizes, places and menu state of the component palettes as plain values,
 * without touching a window. Hiding and restoring work as a pair on the caller's PaletteState
 * array: hiding leaves a mark per reason, and restoring acts on that mark alone. The other
 * functions keep no state and depend on their arguments, apart from the loaded libraries that
 * PaletteComponents walks.
 */
#include "shell/main_window/component_palettes.h"

#include <algorithm>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "core/log/verbose_log.h"
#include "shell/main_window/menu_builders.h"

namespace orvx {

PaletteSizes ComputePaletteSizes(int widest, int itemHeight, int count, int workAreaHeight, int scrollWidth) {
  PaletteSizes s;
  const int w = std::max(0, widest);
  const int h = std::max(1, itemHeight);
  // The list may fill about half the work area: 1040 pixels at 16 per item give 65 / 2 = 32 rows.
  // Ten items then get a list 166 high without a scroll bar; forty get 32 rows, 520 high, widened
  // by scrollWidth.
  const int rows = std::max(1, workAreaHeight / h / 2);
  const int c = std::max(0, count);
  if (c < rows)
    s.listSize = {w + 12, h * c + 6};
  else
    s.listSize = {scrollWidth + w + 4, h * rows + 8};
  s.listBarSize = {s.listSize.cx + 7, s.listSize.cy + 6};
  s.listImageSize = s.listSize;
  s.comboWidth = w + scrollWidth + 8;
  s.comboDropHeight = h * (std::min(c, rows) + 1) + 12;
  s.comboBarSize = {s.comboWidth + 7, 22};
  s.comboImageSize = {s.comboWidth, 15};
  return s;
}

std::vector<ComponentDef*> PaletteComponents(int paletteNumber) {
  std::vector<ComponentDef*> out;
  if (paletteNumber <= 0) return out;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (ComponentLibrary* library = GetComponentLibrary(i))
      for (const auto& def : library->definitions) {
        // The low four bits of the flags hold the palette number; 0 means the component is on no
        // palette.
        const int n = static_cast<int>(def->flags & 0xF);
        if (n != 0 && n == paletteNumber) out.push_back(def.get());
      }
  return out;
}

void HideComponentPalettes(int reason, std::array<PaletteState, kPaletteCount>& palettes) {
  if (reason < 0 || reason > 1) return;
  if (VerboseLevel() == 1) VerboseLog("tools_hide\n");
  for (PaletteState& p : palettes) {
    // A palette already out of sight gets no mark, so the later restore does not bring up one the
    // user had closed.
    if (!p.hasWindow || !p.visible) continue;
    if (p.floating) p.visible = false;
    p.controlsEnabled = false;
    p.hiddenBy[static_cast<std::size_t>(reason)] = 1;
  }
  if (VerboseLevel() == 1) VerboseLog("did tools_hide\n");
}

void RestoreComponentPalettes(int reason, std::array<PaletteState, kPaletteCount>& palettes) {
  if (reason < 0 || reason > 1) return;
  for (PaletteState& p : palettes) {
    if (!p.hasWindow || !p.hiddenBy[static_cast<std::size_t>(reason)]) continue;
    p.controlsEnabled = true;
    if (p.floating) p.visible = true;
    p.hiddenBy[static_cast<std::size_t>(reason)] = 0;
  }
}

PaletteCommandState PaletteCommandUpdate(int commandId, const PaletteState& palette, bool analysisOpen) {
  PaletteCommandState s;
  const int n = commandId - (kCmdComponentPalette1 - 1);
  // Ids outside the nine palette commands get the default state: no text, unchecked and disabled.
  if (n < 1 || n > kPaletteCount) return s;
  s.text = FormatMenuText(commandId, "&%d:%s", n, palette.title.c_str());
  s.checked = palette.hasWindow && palette.visible;
  s.enabled = palette.hasWindow && palette.itemCount > 0 && !analysisOpen;
  return s;
}

std::array<PalettePoint, kPaletteCount> FirstStartPalettePlaces(const ScreenRect& area,
                                                                const std::array<PaletteSize, kPaletteCount>& sizes,
                                                                int vScrollWidth, int hScrollHeight,
                                                                int captionHeight) {
  std::array<PalettePoint, kPaletteCount> at{};
  int runningX = area.left;
  for (int i = 0; i < kPaletteCount; ++i) {
    const PaletteSize& s = sizes[static_cast<std::size_t>(i)];
    PalettePoint& p = at[static_cast<std::size_t>(i)];
    const int rightX = area.right - vScrollWidth - s.cx - 4;
    const int bottomY = area.bottom - (hScrollHeight + s.cy + captionHeight);
    switch (i) {
      case 0:
        p = {area.left, area.top};
        runningX = area.left + s.cx + 8;
        break;
      case 1:
        p = {rightX, area.top};
        break;
      case 2:
        p = {rightX, bottomY};
        break;
      case 3:
        p = {area.left, bottomY};
        break;
      default:
        // Relies on case 0 having set runningX first. With area.left 0 and palette 1 100 wide,
        // palette 5 starts at 108; if that is 90 wide, palette 6 starts at 206.
        p = {runningX, area.top};
        runningX += s.cx + 8;
    }
  }
  return at;
}

bool KeepRectOnWorkArea(ScreenRect& r, const ScreenRect& w) {
  bool moved = false;
  // Both edges move by the same amount, so the frame keeps its size.
  auto shiftX = [&](int dx) { r.left += dx, r.right += dx, moved = true; };
  auto shiftY = [&](int dy) { r.top += dy, r.bottom += dy, moved = true; };
  // A frame from -300 to -100 beside a work area starting at 0 moves by 300 and ends up at 0 to
  // 200.
  if (r.right < w.left) shiftX(w.left - r.left);
  if (w.right < r.left) shiftX(w.right - r.right);
  if (w.bottom < r.top) shiftY(w.bottom - r.bottom);
  if (r.bottom < w.top) shiftY(w.top - r.top);
  return moved;
}

}  // namespace orvx
