#include "ui/documents/ct_view_rules.h"

#include <cstdio>
#include <cstdlib>

#include "core/str/str.h"
#include "engine/context/documents.h"
#include "ui/commands/command_rows.h"

namespace orvx {

bool ZoomTextFont(FontDesc& font, int command) {
  const int height = font.height;
  const int size = std::abs(height);
  int next = size;
  if (command == kCmdZoomOut && size > 2) next = size - 1;
  if (command == kCmdZoomIn && size < 72) next = size + 1;
  if (next == size) return false;
  font.height = static_cast<std::int16_t>(height < 0 ? -next : next);
  return true;
}

bool ZoomTextPage(CCTDoc& document, int section, int page, int command) {
  CircuitPage* p = document.TextPage(section, page);
  if (!p) return false;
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

bool KeysShared(const CommandRow& repeat, const CommandRow& exitAnalysis) {
  const HotKeyCode* a = repeat.shortcut;
  const HotKeyCode* b = exitAnalysis.shortcut;
  if (!a[0] || !b[0]) return false;
  return a[0] == b[0] || (b[1] && a[0] == b[1]) || (a[1] && a[1] == b[0]);
}

int SharedKeyCommand(int command, bool shared, bool analysisActive, bool documentFlag4) {
  if (!shared) return command;
  return analysisActive && !documentFlag4 ? kCmdExitAnalysis : kCmdRepeat;
}

int FrameCloseCommand(bool modalDialogOpen, bool analysisActive, bool currentCircuitFrame) {
  if (modalDialogOpen) return -1;
  return analysisActive && currentCircuitFrame ? kCmdUpLevel : 0;
}

std::string CaretPositionText(std::int32_t caretLine, std::int64_t caretLineStart, std::int64_t selStart,
                              std::int64_t selEnd, bool selectionStartsOnCaretLine) {
  char line[32];
  FormatThousandsInt(line, sizeof line, caretLine + 1);
  const std::int64_t column = (selectionStartsOnCaretLine ? selStart : selEnd) - caretLineStart + 1;
  char text[80];
  std::snprintf(text, sizeof text, "Ln %s Col %u", line, static_cast<unsigned>(column));
  return text;
}

}  // namespace orvx
