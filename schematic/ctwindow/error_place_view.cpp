/*
 * Carries out the display steps for an error's place in a document's circuit view or in the editor
 * of a Text page. SelectTextPage must come first for text, because it stores the editor that
 * ScrollText and SelectTextLines then work on; without one, those two do nothing. ShowItem and
 * RepaintView look up the view anew on each call and use no stored state.
 */
#include "schematic/ctwindow/error_place_view.h"

#include <algorithm>
#include <string>

#include "circuit/cir_view.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {

namespace {

CCirView* CircuitView(CCTDoc& document) {
  CThread* circuit = GetDocThread(&document);
  return circuit ? circuit->view : nullptr;
}

// Offset of the start of a line (from 0) in an editor's text; the text's
// length for a line past its end.
std::int64_t LineStart(const std::string& text, int line) {
  std::size_t at = 0;
  for (int n = 0; n < line; ++n) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return static_cast<std::int64_t>(text.size());
    at = end + 1;
  }
  return static_cast<std::int64_t>(at);
}

// Offset of the end of the line starting at an offset, before its line end.
std::int64_t LineEnd(const std::string& text, std::int64_t start) {
  std::size_t end = text.find('\n', static_cast<std::size_t>(start));
  if (end == std::string::npos) end = text.size();
  // The check against start keeps an empty line from reaching back into the line before it, and
  // keeps offset 0 from reading before the text.
  if (end > static_cast<std::size_t>(start) && text[end - 1] == '\r') --end;
  return static_cast<std::int64_t>(end);
}

}  // namespace

void CircuitErrorPlaceWindows::SelectTextPage(CCTDoc& document, int section, int page) {
  // Cleared first, so that each early return leaves no editor of an earlier page for the later
  // calls to act on.
  editor_ = nullptr;
  CThread* circuit = GetDocThread(&document);
  if (!circuit) return;
  if (CCirView* view = circuit->view) view->SelectPage(section, page);
  CircuitPage* shown = circuit->GetPage(section, page);
  if (!shown || !IsTextPageType(shown->Type) || !shown->textWindow) return;
  editor_ = shown->textWindow;
  editor_->Focus();
}

void CircuitErrorPlaceWindows::ScrollText(CCTDoc& /*document*/, int firstLine, std::int64_t caret) {
  if (!editor_) return;
  // A TextPageEditor is driven through its own view and buffer; another editor gets the general
  // scroll and selection calls. The caret is moved in the buffer first and the view then takes it
  // from there.
  if (auto* editor = dynamic_cast<TextPageEditor*>(editor_)) {
    editor->view.SetFirstVisibleLine(firstLine, false);
    editor->buffer.MoveCaret(caret);
    editor->view.CaretFromOffset();
    return;
  }
  editor_->ScrollToLine(firstLine);
  editor_->SetSelection(caret, caret);
}

void CircuitErrorPlaceWindows::SelectTextLines(CCTDoc& /*document*/, int firstLine, int lastLine) {
  if (!editor_) return;
  const std::string text = editor_->GetText();
  const std::int64_t start = LineStart(text, std::max(firstLine, 0));
  // A last line before the first one is raised to it, so the selection covers at least that line
  // and never runs backwards.
  const std::int64_t end = LineEnd(text, LineStart(text, std::max(lastLine, firstLine)));
  editor_->SetSelection(start, end);
  // The selection is brought into view as a click there would.
  if (auto* editor = dynamic_cast<TextPageEditor*>(editor_)) editor->view.ScrollCaretIntoView(start, false);
}

void CircuitErrorPlaceWindows::ShowItem(CCTDoc& document, int section, int page, const void* item,
                                        bool inFocusPane) {
  CCirView* view = CircuitView(document);
  if (!view) return;
  int pane = view->GetFocusPane();
  if (inFocusPane) {
    view->ShowSectionPage(pane, section, page, true);
  } else {
    view->SelectPage(section, page);
    // SelectPage is not told which pane to use, so the pane showing the page is looked up; the
    // focused one serves when none is found.
    if (!view->FindPaneShowing(section, page, &pane)) pane = view->GetFocusPane();
  }
  view->ScrollToItem(pane, item);
}

void CircuitErrorPlaceWindows::RepaintView(CCTDoc& document) {
  if (CCirView* view = CircuitView(document)) view->Repaint();
}

}  // namespace orvx
