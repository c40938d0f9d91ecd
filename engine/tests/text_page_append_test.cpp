// Appending a line to a text page: it starts a line of its own, lands on
// the line reported, and leaves the selection, the protection and the
// grouped-edit flag as they were.
#include "engine/spice_edits/text_page_append.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

class TextPageAppend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(context.SetSectionCount(1), 0);
    page = context.AddPage(0, kPageText, "Text", false);
    ASSERT_GE(page, 0);
    editor = context.GetPage(0, page)->textWindow;
    ASSERT_NE(editor, nullptr);
  }
  CThread context;
  int page = -1;
  CTxtEdit* editor = nullptr;
};

TEST_F(TextPageAppend, TheTextStartsALineOfItsOwn) {
  const struct {
    const char* before;
    const char* text;
    int line;
    const char* after;
  } cases[] = {
      {"", ".IC V(1)=1", 0, ".IC V(1)=1\r\n"},
      {"R1 1 0 1k", ".IC V(1)=1", 1, "R1 1 0 1k\r\n.IC V(1)=1\r\n"},
      {"R1 1 0 1k\r\n", ".IC V(1)=1", 1, "R1 1 0 1k\r\n.IC V(1)=1\r\n"},
      {"A\r\n\r\n", ".IC\r\n+ V(2)=0", 2, "A\r\n\r\n.IC\r\n+ V(2)=0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    editor->SetText(c.before);
    EXPECT_EQ(AppendTextLine(context, 0, page, c.text, false), c.line);
    EXPECT_EQ(editor->GetText(), c.after);
  }
  // A second line follows the first.
  editor->SetText("");
  AppendTextLine(context, 0, page, "X", false);
  EXPECT_EQ(AppendTextLine(context, 0, page, "Y", false), 1);
  EXPECT_EQ(editor->GetText(), "X\r\nY\r\n");
}

TEST_F(TextPageAppend, SelectionProtectionAndGroupingAreKept) {
  editor->SetText("R1 1 0 1k\r\nC1 1 0 1n");
  editor->SetSelection(3, 8);
  editor->SetReadOnly(true);
  EXPECT_EQ(AppendTextLine(context, 0, page, ".IC V(1)=2", true), 2);
  EXPECT_EQ(editor->GetText(), "R1 1 0 1k\r\nC1 1 0 1n\r\n.IC V(1)=2\r\n");
  std::int64_t from = 0, to = 0;
  editor->GetSelection(&from, &to);
  EXPECT_EQ(from, 3);
  EXPECT_EQ(to, 8);
  EXPECT_TRUE(editor->ReadOnly());
  EXPECT_FALSE(editor->GroupedEdit());
}

TEST_F(TextPageAppend, APageWithoutAnEditorIsLeftAlone) {
  EXPECT_EQ(AppendTextLine(context, 0, page + 5, "X", false), -1);
  EXPECT_EQ(AppendTextLine(context, 3, 0, "X", false), -1);
}

}  // namespace
}  // namespace orvx
