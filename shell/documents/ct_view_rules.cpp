/*
 * Decides what a circuit or text view's commands do, leaving window work to the caller or to
 * IViewFurniture. The text page functions edit a copy of the font and pass it to the document's
 * ChangeFont; the key, close and caret functions work from their arguments alone.
 */
#include "shell/documents/ct_view_rules.h"

#include <cstdio>
#include <cstdlib>

#include "core/commands/command_table.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {

int CreateViewFurniture(CCTDoc& document, CMDIView* view, int paneCount, bool noFurniture,
                        IViewFurniture& windows) {
  // Returns before the document is bound to the view.
  if (noFurniture) return 0;
  document.view = view;
  // Without a context there are no page editors to open, but the bars are still created.
  if (CThread* context = GetDocThread(&document))
    for (int s = 0; s < context->GetSectionCount(); ++s)
      for (int p = 0; p < context->GetPageCount(s); ++p)
        if (document.TextPage(s, p) && !windows.OpenPageEditor(s, p)) return -1;
  // The control id bases lie at least four apart, so a fifth pane's horizontal bar, 12382 + 4,
  // would take the id of the first vertical bar.
  paneCount = paneCount < 1 ? 1 : paneCount > kMaxViewPanes ? kMaxViewPanes : paneCount;
  // Stops at the first failure; what was already created, and the binding to the view, are left in
  // place for the caller.
  for (int pane = 0; pane < paneCount; ++pane)
    if (!windows.CreateScrollBar(kPaneHScrollBase + pane, true) ||
        !windows.CreateScrollBar(kPaneVScrollBase + pane, false) ||
        !windows.CreateTabBar(kPageTabBarBase + pane, false) ||
        !windows.CreateTabBar(kSectionTabBarBase + pane, true))
      return -1;
  return 0;
}

bool ZoomTextFont(FontDesc& font, int command) {
  const int height = font.height;
  const int size = std::abs(height);
  // Works on the magnitude, so zooming in takes -12 to -13 and 12 to 13.
  int next = size;
  if (command == kCmdZoomOut && size > 2) next = size - 1;
  if (command == kCmdZoomIn && size < 72) next = size + 1;
  // Covers both size limits and any command other than the two zooms.
  if (next == size) return false;
  font.height = static_cast<std::int16_t>(height < 0 ? -next : next);
  return true;
}

bool ZoomTextPage(CCTDoc& document, int section, int page, int command) {
  CircuitPage* p = document.TextPage(section, page);
  if (!p) return false;
  // A copy, so the page's own font is untouched until ChangeFont gets the new one.
  FontDesc font = p->display.textFont;
  if (!ZoomTextFont(font, command)) return false;
  return document.ChangeFont(section, page, font, "Font Change");
}

bool SetTextPageColor(CCTDoc& document, int section, int page, std::uint32_t colour) {
  CircuitPage* p = document.TextPage(section, page);
  if (!p || static_cast<std::uint32_t>(p->display.textFont.colour) == colour) return false;
  FontDesc font = p->display.textFont;
  font.colour = static_cast<ColorValue>(colour);
  return document.ChangeFont(section, page, font, "Color Change");
}

bool KeysShared(const CommandDef& repeat, const CommandDef& exitAnalysis) {
  const std::int32_t a[2] = {repeat.key1, repeat.key2};
  const std::int32_t b[2] = {exitAnalysis.key1, exitAnalysis.key2};
  // Zero means no key. Two equal second keys do not count as shared.
  if (!a[0] || !b[0]) return false;
  return a[0] == b[0] || (b[1] && a[0] == b[1]) || (a[1] && a[1] == b[0]);
}

int SharedKeyCommand(int command, bool shared, bool analysisActive, bool documentFlag4) {
  if (!shared) return command;
  // With a shared key the incoming command no longer matters: both give the same answer.
  return analysisActive && !documentFlag4 ? kCmdExitAnalysis : kCmdRepeat;
}

int FrameCloseCommand(bool modalDialogOpen, bool analysisActive, bool currentCircuitFrame) {
  // Tested first, so a modal dialog blocks the close even during an analysis.
  if (modalDialogOpen) return -1;
  return analysisActive && currentCircuitFrame ? kCmdUpLevel : 0;
}

std::string CaretPositionText(std::int32_t caretLine, std::int64_t caretLineStart, std::int64_t selStart,
                              std::int64_t selEnd, bool selectionStartsOnCaretLine) {
  char line[32];
  FormatThousandsInt(line, sizeof line, caretLine + 1);
  // If a selection runs from 10 to 25, the caret line starts at 20 and the selection began on an
  // earlier line, the column is 25 - 20 + 1 = 6.
  const std::int64_t column = (selectionStartsOnCaretLine ? selStart : selEnd) - caretLineStart + 1;
  char text[80];
  std::snprintf(text, sizeof text, "Ln %s Col %u", line, static_cast<unsigned>(column));
  return text;
}

}  // namespace orvx
