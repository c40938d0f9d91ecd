#include "schematic/built_command.h"

#include <algorithm>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {
namespace {

// The nearest multiple of 8 (one grid step).
std::int32_t SnapToGrid(std::int32_t v) { return v >= 0 ? (v + 4) / 8 * 8 : -((-v + 4) / 8 * 8); }

}  // namespace

int InsertBuiltCommand(CCirDoc& document, int pane, int level, const std::string& command) {
  CCirThread& c = document.circuit;
  CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(pane) : nullptr;
  if (!page) return 1;
  if (page->Type == kPageText || page->Type == kPageInfo) {
    if (!page->textWindow) return 1;
    const std::string text = "\r\n" + command + "\r\n";
    int result = 0;
    if (auto* editor = dynamic_cast<TextPageEditor*>(page->textWindow)) {
      result = editor->buffer.ReplaceSel(text.c_str());  // one step of the page's undo
    } else {
      std::int64_t start = 0, end = 0;
      page->textWindow->GetSelection(&start, &end);
      std::string all = page->textWindow->GetText();
      const auto size = static_cast<std::int64_t>(all.size());
      start = std::clamp<std::int64_t>(std::min(start, end), 0, size);
      end = std::clamp<std::int64_t>(std::max(start, end), start, size);
      all.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
      page->textWindow->SetText(all);
      const std::int64_t caret = start + static_cast<std::int64_t>(text.size());
      page->textWindow->SetSelection(caret, caret);
    }
    if (result == 0) document.DocumentChanged();
    return result;
  }
  const void* before = document.CurrentUndoRecord();
  document.SaveUndo(kBuildCommandUndoLabel);
  GridTextItem* item = c.NewGridTextOnPage();
  char* copy = item ? str_dup(command.c_str()) : nullptr;
  if (!copy) {
    if (item) c.DeleteGridText(item);
    if (document.CurrentUndoRecord() != before) document.DropLastUndo(0);
    return kErrOutOfMemory;
  }
  item->block.text = copy;
  item->place.section = c.GetCurrentSectionOfView(pane);
  item->place.page = c.GetCurrentPageIndexOfView(pane);
  item->place.macroInstance = level;
  item->x = page->scrollX[pane] + kBuiltCommandOffset;
  item->y = page->scrollY[pane] + kBuiltCommandOffset;
  if (item->gridSnap) {
    item->x = SnapToGrid(item->x);
    item->y = SnapToGrid(item->y);
  }
  item->UpdateFlags();
  document.DocumentChanged();
  return 0;
}

std::vector<std::string> PaneGridTexts(CCirDoc& document, int pane, int level) {
  std::vector<std::string> texts;
  CCirThread& c = document.circuit;
  if (c.sectionCount <= 0) return texts;
  const int section = c.GetCurrentSectionOfView(pane);
  const int page = c.GetCurrentPageIndexOfView(pane);
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    const auto* t = static_cast<const GridTextItem*>(n);
    if (t->place.section == section && t->place.page == page && t->place.macroInstance == level &&
        t->block.text)
      texts.emplace_back(t->block.text);
  }
  return texts;
}

}  // namespace orvx
