#include "schematic/ctwindow/txtedit/text_page_editor.h"

#include <new>

namespace orvx {

void TextPageEditor::ScrollToLine(int line) {
  const std::int64_t caret = buffer.caret, anchor = buffer.anchor;
  view.SetFirstVisibleLine(line, false);
  buffer.caret = caret;
  buffer.anchor = anchor;
  view.CaretFromOffset();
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
