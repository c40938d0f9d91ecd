// The .Path command on a circuit without a window: each chosen kind ends
// up written once, in place of its first grid-text statement or at the end
// of the first text page, as one undo step.
#include "shell/services/paths/dot_path_command.h"

#include <gtest/gtest.h>

#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

class DotPathCommandTest : public CircuitTest {
 protected:
  DotPathCommandTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {
    doc_->undoEnabled = 1;
    choice_.chosen[2] = choice_.chosen[3] = false;  // Data and Library
    choice_.lists[0] = "/d1;/d2";
    choice_.lists[1] = "/lib";
    choice_.lists[2] = "/pic";
  }
  CircuitPage& Page(int index) { return *c_.GetPage(0, index); }
  std::string Text(int page) { return CCirThread::GetPageText(Page(page)); }

  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
  DotPathChoice choice_;
};

TEST_F(DotPathCommandTest, FirstGridTextTakesTheKindOthersGoAndTheRestIsAppended) {
  ASSERT_EQ(Page(1).Type, kPageText);
  GridTextItem* first = b_.Label(".PATH DATA \"/old1\"", 2, 2);
  b_.Label(".path data /old2", 2, 6);
  GridTextItem* picture = b_.Label(".PATH PICTURE /keep", 2, 10);
  GridTextItem* group = b_.Label(".PATH MINE /grp", 2, 14);
  CCirThread::SetPageText(Page(1),
                          "R1 1 0 1k\r\n.PATH LIB /a;\r\n* a comment\r\n+ /b\r\n* .PATH LIB /c\r\n.END");
  CCirThread::SetPageText(Page(2), ".PATH DATA /models\r\n.MODEL D1 D\r\n");

  DotPathResult result;
  ASSERT_TRUE(WriteDotPathStatements(*doc_, c_, choice_, &result));
  EXPECT_STREQ(first->block.text, ".PATH DATA \"/d1\"\r\n.PATH DATA \"/d2\"");
  EXPECT_STREQ(picture->block.text, ".PATH PICTURE /keep");  // not chosen
  EXPECT_STREQ(group->block.text, ".PATH MINE /grp");        // a user group
  int count = 0;
  for (CNode* n = c_.gridTexts.head; n; n = n->next) ++count;
  EXPECT_EQ(count, 3);
  // The statement with its "+" line goes, the comment lines between stay.
  EXPECT_EQ(Text(1), "R1 1 0 1k\r\n* a comment\r\n* .PATH LIB /c\r\n.END\r\n.PATH LIBRARY \"/lib\"\r\n");
  EXPECT_EQ(Text(2), ".MODEL D1 D\r\n");  // Data was placed in the grid text
  EXPECT_EQ(result.gridTextsReplaced, 1);
  EXPECT_EQ(result.gridTextsDeleted, 1);
  EXPECT_EQ(result.linesDeleted, 3);
  EXPECT_EQ(result.kindsAppended, 1);

  ASSERT_EQ(doc_->UndoMenuText(), "&Undo .Path");
  doc_->Undo();
  count = 0;
  for (CNode* n = c_.gridTexts.head; n; n = n->next) ++count;
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Text(2), ".PATH DATA /models\r\n.MODEL D1 D\r\n");
}

TEST_F(DotPathCommandTest, TextPageStatementsAreWrittenOnceAtTheEndAndAtMost200LinesGo) {
  std::string text;
  for (int i = 0; i < 250; ++i) text += ".PATH DATA /x" + std::to_string(i) + "\r\n";
  CCirThread::SetPageText(Page(1), text);
  DotPathResult result;
  ASSERT_TRUE(WriteDotPathStatements(*doc_, c_, choice_, &result));
  EXPECT_EQ(result.linesDeleted, 200);
  const std::string after = Text(1);
  EXPECT_EQ(after.rfind(".PATH DATA /x200\r\n", 0), 0u) << after.substr(0, 40);
  EXPECT_NE(after.find(".PATH DATA /x249\r\n.PATH DATA \"/d1\"\r\n.PATH DATA \"/d2\"\r\n"
                       ".PATH LIBRARY \"/lib\"\r\n"),
            std::string::npos);

  // A second run over what the first wrote changes nothing but the old lines.
  CCirThread::SetPageText(Page(1), "V1 1 0 1\r\n");
  ASSERT_TRUE(WriteDotPathStatements(*doc_, c_, choice_, nullptr));
  const std::string once = Text(1);
  ASSERT_TRUE(WriteDotPathStatements(*doc_, c_, choice_, nullptr));
  EXPECT_EQ(Text(1), once);
}

}  // namespace
}  // namespace orvx
