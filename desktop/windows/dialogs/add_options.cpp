/*
 * Rewrites the .OPTIONS statements of one circuit section as a single statement built from the
 * context's options. Matching lines are first removed from the enabled text pages, then matching
 * grid texts are kept or deleted, and only afterwards is the new statement written. What the
 * removal steps found decides the destination: the kept grid text, the first page that lost lines,
 * or a text page searched for at the end.
 */
#include "desktop/windows/dialogs/add_options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/files/spice_dialect.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "desktop/gui/view_host.h"
#include "tools/spice_export/options_line.h"
#include "shell/main_window/global_settings.h"

namespace orvx {
namespace {

// The window's text comes first because it holds the current contents; the saved string serves
// only when no window exists, and a null one reads as empty.
std::string PageText(CircuitPage& page) {
  if (page.textWindow) return page.textWindow->GetText();
  return page.savedText ? page.savedText : "";
}

void SetPageText(CircuitPage& page, const std::string& text) {
  if (page.textWindow) page.textWindow->SetText(text);
}

// Requiring the window here means that SetPageText, which does nothing without one, takes effect
// on pages that pass.
bool IsEnabledTextPage(const CircuitPage& page) { return page.Type == kPageText && page.Enable && page.textWindow; }

}  // namespace

int AddOptionsStatement(CCTDoc* document) {
  CThread* context = document ? GetDocThread(document) : nullptr;
  if (!context || context->sectionCount <= 0) return 0;
  const int sectionIndex = context->activeSection >= 0 && context->activeSection < context->sectionCount
                               ? context->activeSection
                               : 0;
  CircuitSection& section = context->sections[sectionIndex];
  // 2: statements on the section's Text pages go, from the last line up.
  bool snapshotTaken = false;
  int deletedPage = -1;
  // One budget is shared by the pages in turn, so the scan stops as soon as the removed lines have
  // used it up.
  int budget = kMaxOptionsLines;
  for (int p = 0; p < section.pageCount && budget > 0; ++p) {
    CircuitPage& page = section.pages[p];
    if (!IsEnabledTextPage(page)) continue;
    std::string text = PageText(page);
    // The added line end touches only this copy; a page without matching lines is skipped below
    // and never written back.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    const std::vector<int> lines = OptionsStatementLines(text, budget);
    if (lines.empty()) continue;
    budget -= static_cast<int>(lines.size());
    if (!snapshotTaken) {
      document->SaveUndo(kAddOptionsLabel);
      snapshotTaken = true;
    }
    SetPageText(page, RemoveTextLines(text, lines));
    if (deletedPage < 0) deletedPage = p;
  }
  // 3: of the top-level grid texts holding .OPTIONS the first is kept for
  // the statement unless page lines went; the others go.
  GridTextItem* kept = nullptr;
  if (document->kind == kKindCircuit) {
    for (CNode* node = context->gridTexts.head; node;) {
      auto* text = static_cast<GridTextItem*>(node);
      // Read before the item may be deleted, since the link lives inside the node.
      CNode* next = node->next;
      if (text->place.macroInstance == 1 && text->place.section == sectionIndex && text->block.text &&
          BeginsWithOptionsKeyword(text->block.text)) {
        if (!kept && deletedPage < 0) {
          kept = text;
        } else {
          if (!snapshotTaken) {
            document->SaveUndo(kAddOptionsLabel);
            snapshotTaken = true;
          }
          context->DeleteGridText(text);
        }
      }
      node = next;
    }
  }
  // 4-5
  context->options.TEMP = 27;
  // The last argument is true when the statement goes to a page and false when it replaces a grid
  // text.
  const std::string statement = BuildOptionsLine(context->options, kAmbiguousSpice, true, kept == nullptr);
  if (kept) {
    // 6
    if (!snapshotTaken) document->SaveUndo(kAddOptionsLabel);
    // Copied before the old strings are released, so a failed allocation leaves the kept item with
    // its text.
    char* replacement = str_dup(statement.c_str());
    if (!replacement) return kErrOutOfMemory;
    str_free(&kept->block.text);
    str_free(&kept->block.richText);
    kept->block.text = replacement;
    kept->UpdateFlags();
  } else {
    // 7: the page lines went from, else the section's Text page.
    int target = deletedPage;
    if (target < 0) {
      // An enabled page named "Text", in any letter case, is preferred; the second loop then
      // accepts the first text page with a window, enabled or not.
      for (int p = 0; p < section.pageCount && target < 0; ++p)
        if (IsEnabledTextPage(section.pages[p]) && section.pages[p].Name && str_equal_nocase(section.pages[p].Name, "Text"))
          target = p;
      for (int p = 0; p < section.pageCount && target < 0; ++p)
        if (section.pages[p].Type == kPageText && section.pages[p].textWindow) target = p;
      // Nowhere to write: said so, and the document stays as it was.
      if (target < 0) {
        ReportMessage(nullptr, 0, "%SZ", kNoTextPageForOptions);
        return 1;
      }
      if (!snapshotTaken) document->SaveUndo(kAddOptionsLabel);
    }
    CircuitPage& page = section.pages[target];
    std::string text = PageText(page);
    // Counted before appending: "a\r\nb" gives 1, the zero-based index of its last line, and the
    // statement lands on the line after it.
    const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    SetPageText(page, text + "\r\n" + statement);
    page.textWindow->ScrollToLine(lastLine);
  }
  // 8: the document's after-edit update.
  if (document->view) ViewHost().OnCircuitEdited(document->view, 0);
  return 0;
}

}  // namespace orvx
