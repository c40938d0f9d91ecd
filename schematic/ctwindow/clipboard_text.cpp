/*
 * Turns clipboard text into selected grid texts of the program clipboard, turns selected grid
 * texts back into text, and finds the text a value reference stands for. Going in,
 * CaptureClipboardText normalizes line ends, empties the program clipboard, takes position and
 * look from PlacementForView, and has AppendGridTextsFromText make an item from each non-empty
 * statement SplitClipboardText cuts. Going out, CopyGridTextsToClipboard writes what
 * SelectedGridTextsAsText joins. Both directions rely on one mark: a line feed inside a statement
 * is followed by "+", so a text of several lines comes back as one item. GetValueRefText follows
 * linked place records to a statement or a grid text.
 */
#include "schematic/ctwindow/clipboard_text.h"

#include <cstring>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/object_operations.h"
#include "circuit/sections.h"
#include "core/lists/node_list.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/run_messages.h"
#include "schematic/ctwindow/text_find.h"

namespace orvx {

namespace {

// The fraction is cut off, so 2 of 3 gives 66. A total of 0 counts as finished, which also avoids
// the division by zero.
int Percent(std::size_t done, std::size_t total) {
  return total ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100.0) : 100;
}

// A grid text of the list with the defaults of a new one, not yet linked.
GridTextItem* NewListGridText(CNodeList& list) {
  list.nodeSize = sizeof(GridTextItem);
  auto* text = static_cast<GridTextItem*>(list.NewNode(kTagGridText));
  if (!text) return nullptr;
  text->block.Init();
  text->ResetDefaults();
  // The delimiters are set last, so that neither Init nor ResetDefaults can overwrite them.
  text->block.delimiters[0] = '[';
  text->block.delimiters[1] = ']';
  return text;
}

void ShowProgress(const std::function<void(int)>& progress, int percent) {
  if (progress) progress(percent);
}

}  // namespace

// One scan builds the current statement in entry. "R1 1 0\r\n+ 5k\r\nC1" gives "R1 1 0\r\n 5k"
// with one continuation and end 14, then "C1" with end 16. A lone CR or LF is kept as an ordinary
// character, so line ends must be CR LF before the call.
std::vector<ClipboardTextEntry> SplitClipboardText(std::string_view text) {
  std::vector<ClipboardTextEntry> entries;
  ClipboardTextEntry entry;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      if (i + 2 < text.size() && text[i + 2] == '+') {
        entry.text += "\r\n";
        ++entry.continuations;
        i += 3;
        continue;
      }
      i += 2;
      entry.end = i;
      entries.push_back(std::move(entry));
      // A fresh entry is needed after the move, or the continuation count would carry over into
      // the next statement.
      entry = ClipboardTextEntry{};
      continue;
    }
    entry.text += text[i++];
  }
  // The last statement has no line end to close it. Text ending in CR LF, and empty text too,
  // therefore yields a final empty entry.
  entry.end = text.size();
  entries.push_back(std::move(entry));
  return entries;
}

int AppendGridTextsFromText(std::string_view text, CNodeList& list, const GridTextPlacement& placement,
                            const std::function<void(int)>& progress) {
  // The running position moves down by the whole height of a text before that text is placed. With
  // a line height of 16 and no page defaults, a one-line text gets y 17 and a following text with
  // one continuation gets y 49.
  std::int32_t runningY = 1;
  for (const ClipboardTextEntry& entry : SplitClipboardText(text)) {
    if (!entry.text.empty()) {
      GridTextItem* item = NewListGridText(list);
      if (!item) return kErrOutOfMemory;
      // The item is linked before its text is copied, so a failed copy has to take it out of the
      // list again.
      list.AddTail(item);
      char* copy = str_dup(entry.text.c_str());
      if (!copy) {
        list.RemoveAndFree(item);
        return kErrOutOfMemory;
      }
      item->place.fileIndex = placement.fileIndex;
      item->style.flags |= kStyleSelected;
      item->font = placement.font;
      item->place.section = placement.section;
      item->place.page = placement.page;
      item->block.text = copy;
      item->gridSnap = 0;
      item->x = 0;
      const std::int32_t height = placement.lineHeight * (entry.continuations + 1);
      runningY += height;
      item->y = runningY;
      if (placement.pageDefaults) {
        item->gridSnap = placement.gridSnap;
        item->block.justifyH = placement.justifyH;
        item->block.justifyV = placement.justifyV;
        // The item's own y may now be shifted up and rounded, but the next text must start from
        // the unshifted position or the two would overlap. With height 16, justifyV 1 and snapping
        // on, the first text goes from 17 to 1 and rounds to 0, while runningY becomes 16.
        const std::int32_t unjustified = item->y;
        if (placement.justifyV == 1) item->y -= height;
        if (placement.gridSnap) {
          item->y = RoundToTextGrid(item->y);
          runningY = RoundToTextGrid(unjustified);
        }
      }
      item->UpdateFlags();
    }
    if (entry.end < text.size()) ShowProgress(progress, Percent(entry.end, text.size()));
  }
  return 0;
}

GridTextPlacement PlacementForView(const CCirView& view, bool movingText) {
  GridTextPlacement p;
  // Without a circuit the result keeps the clipboard's stamp as file index and the default line
  // height of 16.
  p.fileIndex = InternalClipboard().stamp;
  CCirThread* circuit = view.circuit;
  if (!circuit) return p;
  p.fileIndex = circuit->fileNameIndex;
  const CircuitPage* page = nullptr;
  if (view.windowKind == 1) {
    // GetCurrentSection is asked only when there are sections. With -1 the page defaults stay off
    // and section and page stay 0.
    const int section = circuit->sectionCount > 0 ? circuit->GetCurrentSection() : -1;
    if (section >= 0) {
      p.section = section;
      const int pageIndex = circuit->GetCurrentSchematicPage(section);
      p.page = pageIndex < 0 ? 0 : pageIndex;
      page = circuit->GetPage(p.section, p.page);
      if (page) {
        p.font = movingText ? page->display.gridTextFont : page->display.textFont;
        p.pageDefaults = true;
        p.gridSnap = page->display.gridTextSnap;
        p.justifyH = page->display.gridTextJustifyH;
        p.justifyV = page->display.gridTextJustifyV;
      }
    }
  } else {
    int section = 0, pageIndex = 0;
    if (!view.FindFocusedTextPage(&section, &pageIndex)) pageIndex = 0;
    p.section = 0;
    p.page = pageIndex;
    if (circuit->sectionCount > 0 && (page = circuit->GetPage(0, 0)) != nullptr)
      p.font = page->display.textFont;
  }
  // Measured last, because either branch above may have changed the font.
  p.lineHeight = CircuitServices::Fonts().LineHeight(p.font);
  return p;
}

int CaptureClipboardText(const CCirView& view, bool movingText) {
  IStatusSink& status = Services::Status();
  std::string text;
  if (ClipboardText().ReadText(&text)) {
    NormalizeLineEnds(text);
    ObjectListPair& clip = InternalClipboard();
    // Both lists are emptied before the new texts are made, so after a failure the old contents
    // are gone and only the texts made so far remain.
    clip.items->FreeAll();
    clip.texts->FreeAll();
    GridTextPlacement placement = PlacementForView(view, movingText);
    int rc = AppendGridTextsFromText(text, *clip.texts, placement, [&](int percent) {
      char prompt[32];
      std::snprintf(prompt, sizeof prompt, kCopyingPrompt, percent);
      status.SetPrompt(prompt);
    });
    if (rc) {
      status.ClearPrompt();
      ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), rc);
      return rc;
    }
  }
  status.ClearPrompt();
  return 0;
}

std::string SelectedGridTextsAsText(const CNodeList& texts, const std::function<void(int)>& progress) {
  // The first pass adds up the size: 2 for the leading CR LF, then for each selected text its
  // length, 2 for a separator and 1 for each "+". The first text needs no separator, so the output
  // ends 2 bytes below this figure: "abc" alone counts 7 and writes 5.
  std::size_t size = 2;
  bool any = false;
  for (const CNode* n = texts.head; n; n = n->next) {
    const auto* t = static_cast<const GridTextItem*>(n);
    if (!(t->style.flags & kStyleSelected)) continue;
    any = true;
    const char* s = t->block.text ? t->block.text : "";
    size += std::strlen(s) + 2;
    for (const char* c = s; *c; ++c) size += *c == '\n';
  }
  // The flag, not the length, decides: a selected text without characters still produces the
  // leading CR LF.
  if (!any) return {};
  std::string out = "\r\n";
  out.reserve(size);
  bool first = true;
  for (const CNode* n = texts.head; n; n = n->next) {
    const auto* t = static_cast<const GridTextItem*>(n);
    if (t->style.flags & kStyleSelected) {
      if (!first) out += "\r\n";
      first = false;
      for (const char* c = t->block.text ? t->block.text : ""; *c; ++c) {
        out += *c;
        if (*c == '\n') out += '+';
      }
    }
    ShowProgress(progress, Percent(out.size(), size));
  }
  return out;
}

bool CopyGridTextsToClipboard(const CCirThread& circuit, std::string* out) {
  IStatusSink& status = Services::Status();
  std::string text = SelectedGridTextsAsText(circuit.gridTexts, [&](int percent) {
    char prompt[32];
    std::snprintf(prompt, sizeof prompt, kCopyingPrompt, percent);
    status.SetPrompt(prompt);
  });
  // Progress is reported only once a selected text was found, so no prompt is showing on this
  // return.
  if (text.empty()) return false;
  status.ClearPrompt();
  if (out)
    *out = std::move(text);
  else
    ClipboardText().WriteText(text);
  return true;
}

char* AddContinuationMarks(const char* text) {
  if (!text) return nullptr;
  std::size_t length = std::strlen(text), feeds = 0;
  for (const char* c = text; *c; ++c) feeds += *c == '\n';
  // Room for one mark per line feed and the closing zero: "a\nb" takes 5 bytes and becomes
  // "a\n+b".
  auto* copy = static_cast<char*>(MyMalloc(length + feeds + 1));
  if (!copy) return nullptr;
  char* w = copy;
  for (const char* c = text; *c; ++c) {
    *w++ = *c;
    if (*c == '\n') *w++ = '+';
  }
  *w = 0;
  return copy;
}

// With left and top 0, width 100, height 50 and a block of 40 by 20, x goes 40, 80, then 120
// passes the width, so x returns to 0 and y becomes 20. When y reaches 60 it returns to the top.
void NextPastePosition(std::int32_t* x, std::int32_t* y, const Rect& block, std::int32_t left,
                       std::int32_t top, std::int32_t width, std::int32_t height) {
  *x += block.right - block.left;
  if (*x - left > width) {
    *x = left;
    *y += block.bottom - block.top;
    if (*y - top > height) *y = top;
  }
}

}  // namespace orvx

namespace orvx {

namespace {

// The link is an untyped pointer, so the node's tag is read before it is cast. A node of another
// kind has no place to follow and gives null.
const PlaceRecord* LinkedPlace(const void* object) {
  const auto* node = static_cast<const CNode*>(object);
  if (node->kind == kTagDrawingItem) return &static_cast<const DrawingItem*>(node)->place;
  if (node->kind == kTagGridText) return &static_cast<const GridTextItem*>(node)->place;
  return nullptr;
}

}  // namespace

bool GetStatementRange(std::string_view text, int line, std::int64_t* start, std::int64_t* end) {
  return StatementRange(text, line, start, end);
}

char* GetValueRefText(const PlaceRecord& reference, const CCirThread& circuit) {
  const PlaceRecord* at = &reference;
  const void* object = nullptr;
  int links = 0;
  // Each turn moves to the place record inside the linked object and remembers that object. The
  // link count stops references that point at each other in a ring.
  while (at->placeKind == kPlaceDrawingItem || at->placeKind == kPlaceGridText) {
    if (!at->object || ++links > kMaxValueRefLinks) return nullptr;
    object = at->object;
    at = LinkedPlace(object);
    if (!at) return nullptr;
  }
  // The chain ended outside a Text page. The object is the last one visited, and is null when the
  // reference itself was no link.
  if (at->placeKind != kPlaceTextLine) {
    const auto* node = static_cast<const CNode*>(object);
    if (!node || node->kind != kTagGridText) return nullptr;
    return AddContinuationMarks(static_cast<const GridTextItem*>(node)->block.text);
  }
  const int line = static_cast<int>(PlaceItemNumber(*at));
  // A kind-1 reference keeps its own section; the line and page are the
  // linked record's.
  const int section = reference.placeKind == kPlaceGridText ? reference.section : at->section;
  const CircuitPage* page = circuit.GetPage(section, at->page);
  if (!page || !page->textWindow) return nullptr;
  const std::string text = page->textWindow->GetText();
  std::int64_t start = 0, end = 0;
  if (!GetStatementRange(text, line, &start, &end)) return nullptr;
  return str_dupn(text.c_str() + start, end - start);
}

}  // namespace orvx
