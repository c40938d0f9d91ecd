#include "schematic/ctwindow/txtedit/text_page_editor.h"

#include <new>

namespace orvx {

void TextPageEditor::ScrollToLine(int line) {
  const std::int64_t caret = buffer.caret, anchor = buffer.anchor;
  const std::int64_t across = view.hScroll;
  view.SetFirstVisibleLine(line, false);
  buffer.caret = caret;
  buffer.anchor = anchor;
  view.CaretFromOffset();
  // The view moves down or up only: a caret left outside the rows shown
  // does not pull it sideways.
  if (view.caretCell.row < 0 || view.caretCell.row >= view.rows) {
    view.caretCell.column += view.hScroll - across;
    view.hScroll = across;
  }
  Shown();
}

CTxtEdit* TextPageEditorFactory::NewTextEdit() {
  auto* editor = new (std::nothrow) TextPageEditor();
  if (editor && !editor->buffer.GetBuffer()) {  // not even the empty text could be made
    delete editor;
    return nullptr;
  }
  return editor;
}

}  // namespace orvx
