/*
 * Checks that the factory set in the circuit services gives out editors backed by a TextBuffer:
 * seen through CTxtEdit, a lone LF becomes CR LF, a selection comes back as set, and the buffer
 * counts both lines.
 */
#include "schematic/ctwindow/txtedit/text_page_editor.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvx {
namespace {

TEST(TextPageEditor, PagesGetTheBufferBackedEditor) {
  ScopedCircuitServicesReset reset;
  TextPageEditorFactory factory;
  CircuitServices::SetTextEdits(&factory);
  std::unique_ptr<CTxtEdit> editor(CircuitServices::TextEdits().NewTextEdit());
  ASSERT_NE(editor, nullptr);
  editor->SetText("R1 1 0 1k\n.tran 1n 1u");
  EXPECT_EQ(editor->GetText(), "R1 1 0 1k\r\n.tran 1n 1u");
  editor->SetSelection(3, 6);
  std::int64_t start = 0, end = 0;
  editor->GetSelection(&start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 6);
  EXPECT_EQ(static_cast<TextPageEditor*>(editor.get())->buffer.GetLineCount(), 2);
}

}  // namespace
}  // namespace orvx
