#include "ui/windows/text_entry_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/edit2.h"
#include "platform/gui/rich_edit2.h"
#include "platform/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class TextEntryListTest : public QtAppTest {
 protected:
  void SetUp() override { SetTextEntryList(&list); }
  void TearDown() override { SetTextEntryList(nullptr); }
  CTextEntryList list;
};

// Newest first and current; each named by its first line, long names cut;
// a text held already moves to the front; empty texts and out-of-range
// numbers give nothing.
TEST_F(TextEntryListTest, EntriesAreNamedNewestFirstWithoutRepeats) {
  list.AddText(nullptr, "R1 1 0 1k");
  list.AddText(nullptr, "");
  list.AddText(nullptr, "first line\r\nsecond");
  list.AddText(nullptr, std::string(50, 'x'));
  list.AddText(nullptr, "{\\rtf1\\ansi {\\b Hot} wire}");
  list.AddText(nullptr, "R1 1 0 1k");
  EXPECT_EQ(list.EntryNames(),
            (std::vector<std::string>{"R1 1 0 1k", "Hot wire", std::string(40, 'x') + "...", "first line"}));
  EXPECT_TRUE(list.Entries()[1].rtf);
  EXPECT_FALSE(list.Entries()[0].rtf);
  EXPECT_EQ(list.NthText(1), "{\\rtf1\\ansi {\\b Hot} wire}");
  EXPECT_EQ(list.NthText(4), "");
  EXPECT_EQ(list.NthText(-1), "");
}

// The controls' list commands reach the registered list: a copy from an
// edit field pastes into another field and into a rich-edit control.
TEST_F(TextEntryListTest, ControlsCopyToAndPasteFromTheList) {
  CEdit2 from, to;
  from.setText("V(OUT)");
  from.selectAll();
  ASSERT_TRUE(from.OnCommand(kCmdCopyToList));
  ASSERT_EQ(list.EntryNames(), std::vector<std::string>{"V(OUT)"});
  ASSERT_TRUE(to.OnCommand(kCmdFirstListEntry));
  EXPECT_EQ(to.text(), "V(OUT)");
  CRichEditCtrl2 rich;
  ASSERT_TRUE(rich.OnCommand(kCmdFirstListEntry));
  EXPECT_EQ(rich.toPlainText(), "V(OUT)");
  rich.selectAll();
  ASSERT_TRUE(rich.OnCommand(kCmdCopyToList));
  EXPECT_EQ(list.EntryNames().front(), "V(OUT)");
  EXPECT_TRUE(list.Entries().front().rtf);
}

}  // namespace
}  // namespace orvx
