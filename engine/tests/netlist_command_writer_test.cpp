// The dot-command writer: old ".sens" lines (with their continuations)
// leave the text and the new line takes the first one's place; without an
// old line it goes before ".END", or at the end.
#include "engine/spice_edits/netlist_command_writer.h"

#include <gtest/gtest.h>

#include "core/services/services.h"
#include "engine/tests/text_document_fixture.h"

namespace orvx {
namespace {

TEST(NetlistCommandWriter, ReplacesOldCommandsOutsideSubcircuits) {
  const std::string line = SensCommandLine({"V(2)", "", "I(R1)"});
  EXPECT_EQ(line, ".sens V(2)  I(R1)");
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      // Two old lines, one spread over a continuation with a comment in it.
      {"t\r\nR1 1 2 1k\r\n.SENS V(1)\r\n+ V(3)\r\n* note\r\n+ V(4)\r\nR2 2 0 1k\r\n.sens v(9)\r\n.end\r\n",
       "t\r\nR1 1 2 1k\r\n.sens V(2)  I(R1)\r\n* note\r\nR2 2 0 1k\r\n.end\r\n"},
      // No old line: before ".END"; a subcircuit's own line stays.
      {"t\n.subckt a 1 2\n.sens v(1)\n.ends\nR1 1 0 1\n.END\n",
       "t\n.subckt a 1 2\n.sens v(1)\n.ends\nR1 1 0 1\n.sens V(2)  I(R1)\n.END\n"},
      // Neither: appended at the end, with or without a last line break.
      {"t\nR1 1 0 1\n", "t\nR1 1 0 1\n.sens V(2)  I(R1)\n"},
      {"t\nR1 1 0 1", "t\nR1 1 0 1\n.sens V(2)  I(R1)\n"},
      // ".sensitivity" is another command; ".ends" is no ".END".
      {".sensx 1\n", ".sensx 1\n.sens V(2)  I(R1)\n"},
      // The first line's break is the text's; other carriage returns, and
      // a text without any break (written with CR LF), keep their bytes.
      {"t\nR1 1 0 1\r\nR2 1 0 1\r", "t\nR1 1 0 1\r\nR2 1 0 1\r\n.sens V(2)  I(R1)\n"},
      {"=\r", "=\r\r\n.sens V(2)  I(R1)\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceNetlistCommand(c.text, ".sens", line), c.expected) << c.text;
    // Written again, the text stays as it is.
    EXPECT_EQ(ReplaceNetlistCommand(c.expected, ".sens", line), c.expected) << c.text;
  }
  EXPECT_EQ(ReplaceNetlistCommand("t\n.tf v(1) v1\n.end\n", ".TF", TfCommandLine("V(2)", "V1")),
            "t\n.TF V(2) V1\n.end\n");
}

TEST(NetlistCommandWriter, EditsTheTextPageAsOneUndoStep) {
  ScopedServicesReset reset;
  CThread* context = nullptr;
  CTxtEdit* editor = nullptr;
  CCTDoc* doc = testing_support::NewTextDocument(&context, &editor);
  ASSERT_NE(doc, nullptr);
  const std::string text = "t\r\nR1 1 0 1k\r\n.sens v(1)\r\n.end\r\n";
  editor->SetText(text);
  editor->SetSelection(3, 5);
  WriteNetlistCommand(*context, kNetlistCommandSens, ".sens V(2)", true);  // batch: nothing
  EXPECT_EQ(editor->GetText(), text);
  WriteNetlistCommand(*context, kNetlistCommandSens, ".sens V(2)", false);
  EXPECT_EQ(editor->GetText(), "t\r\nR1 1 0 1k\r\n.sens V(2)\r\n.end\r\n");
  std::int64_t start = 0, end = 0;
  editor->GetSelection(&start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(doc->UndoMenuText(), "&Undo .Sens Update");
  EXPECT_TRUE(doc->modified);
  doc->view = nullptr;  // no window: nothing
  WriteNetlistCommand(*context, 0, ".TF V(2) V1", false);
  EXPECT_EQ(editor->GetText().find(".TF"), std::string::npos);
  delete doc;
}

}  // namespace
}  // namespace orvx
