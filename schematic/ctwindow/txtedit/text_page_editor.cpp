#include "schematic/ctwindow/txtedit/text_page_editor.h"

#include <new>

namespace orvx {

CTxtEdit* TextPageEditorFactory::NewTextEdit() {
  auto* editor = new (std::nothrow) TextPageEditor();
  if (editor && !editor->buffer.GetBuffer()) {  // not even the empty text could be made
    delete editor;
    return nullptr;
  }
  return editor;
}

}  // namespace orvx
