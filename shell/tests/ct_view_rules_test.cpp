// Text zoom and colour of text pages, the REPEAT/EXITA shared key, the close
// of a circuit frame during an analysis and the caret position text.
#include "shell/documents/ct_view_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/circuit_services.h"
#include "core/commands/command_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// The size moves by one away from or towards zero, so -10 zooms in to -11 and 12 to 13. At the
// limits, or with a command that isn't a zoom, the font stays as it is and the result is false.
TEST(TextZoom, StaysWithinTwoToSeventyTwoPointsAndKeepsTheSign) {
  struct Case {
    int height, command, expected;
    bool changed;
  } cases[] = {
      {-10, kCmdZoomIn, -11, true},  {-10, kCmdZoomOut, -9, true}, {12, kCmdZoomIn, 13, true},
      {-72, kCmdZoomIn, -72, false}, {-2, kCmdZoomOut, -2, false}, {-71, kCmdZoomIn, -72, true},
      {-3, kCmdZoomOut, -2, true},   {-10, 12345, -10, false},
  };
  for (const Case& c : cases) {
    FontDesc font;
    font.height = static_cast<std::int16_t>(c.height);
    EXPECT_EQ(ZoomTextFont(font, c.command), c.changed) << c.height << " " << c.command;
    EXPECT_EQ(font.height, c.expected) << c.height << " " << c.command;
  }
}

class TextPageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    doc = NewCTDocument(kKindSpiceText);
    ASSERT_NE(doc, nullptr);
    // A made-up address that only has to be non-null; nothing may read through it.
    doc->view = reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000});
    CThread* c = GetDocThread(doc);
    // The section and its page must exist before Font() can reach into them, so a failure here
    // ends the setup.
    ASSERT_EQ(c->SetSectionCount(1), 0);
    ASSERT_EQ(c->SetPageCount(0, 1), 0);
    ASSERT_EQ(c->sections[0].pages[0].SetType(kKindSpiceText, kPageText, "Text"), 0);
    // Starting at the upper limit makes the first zoom in a request that changes nothing.
    Font().height = -72;
    Font().colour = 0x0000FF;
  }
  // The document goes before the fixture's members, so the windows service is still there while it
  // is deleted. Deleting null does no harm if the setup stopped early.
  void TearDown() override { delete doc; }
  // Looks the font up through the document on each call, so it shows the state after an undo.
  FontDesc& Font() { return GetDocThread(doc)->sections[0].pages[0].display.textFont; }
  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
  CCTDoc* doc = nullptr;
};

TEST_F(TextPageCommandsTest, ZoomAndColourRecordOnlyRealChanges) {
  EXPECT_FALSE(ZoomTextPage(*doc, 0, 0, kCmdZoomIn));  // at 72 points
  EXPECT_EQ(doc->undoList.count, 0);
  EXPECT_TRUE(ZoomTextPage(*doc, 0, 0, kCmdZoomOut));
  EXPECT_EQ(Font().height, -71);
  EXPECT_EQ(doc->UndoMenuText(), "&Undo Font Change");

  EXPECT_FALSE(SetTextPageColor(*doc, 0, 0, 0x0000FF));  // the colour it has
  // Still 1, the font change alone: setting the same colour adds no undo step.
  EXPECT_EQ(doc->undoList.count, 1);
  EXPECT_TRUE(SetTextPageColor(*doc, 0, 0, 0x00FF00));
  EXPECT_EQ(doc->UndoMenuText(), "&Undo Color Change");
  // The steps come back in reverse order, so this one restores the colour and leaves the height at
  // -71.
  doc->Undo();
  EXPECT_EQ(static_cast<std::uint32_t>(Font().colour), 0x0000FFu);
  EXPECT_EQ(Font().height, -71);
  doc->Undo();
  EXPECT_EQ(Font().height, -72);
}

TEST_F(TextPageCommandsTest, FourPanesGetTheirScrollAndTabBarsAfterThePageEditors) {
  // Records each request in order. The local name windows hides the fixture's member of that name.
  struct Recorder : IViewFurniture {
    bool OpenPageEditor(int s, int p) override {
      return Log("editor:" + std::to_string(s) + "." + std::to_string(p));
    }
    bool CreateScrollBar(int id, bool horizontal) override {
      return Log((horizontal ? "h:" : "v:") + std::to_string(id));
    }
    bool CreateTabBar(int id, bool sections) override {
      return Log((sections ? "sections:" : "pages:") + std::to_string(id));
    }
    bool Log(std::string entry) {
      log.push_back(std::move(entry));
      // The entry is added before the count is compared, so the call that fails is logged too. A
      // failAt of -1 never matches.
      return static_cast<int>(log.size()) != failAt;
    }
    std::vector<std::string> log;
    int failAt = -1;
  } windows;
  CMDIView* view = reinterpret_cast<CMDIView*>(std::uintptr_t{0x2000});
  ASSERT_EQ(CreateViewFurniture(*doc, view, 4, false, windows), 0);
  EXPECT_EQ(doc->view, view);
  // One page editor plus four bars for each of four panes is 17. Each kind of bar numbers its
  // panes upwards, so the last section bar is 12454 + 3 = 12457.
  ASSERT_EQ(windows.log.size(), 17u);
  EXPECT_EQ(windows.log[0], "editor:0.0");
  EXPECT_EQ((std::vector<std::string>(windows.log.begin() + 1, windows.log.begin() + 5)),
            (std::vector<std::string>{"h:12382", "v:12386", "pages:12450", "sections:12454"}));
  EXPECT_EQ(windows.log.back(), "sections:12457");

  windows.log.clear();
  windows.failAt = 3;  // the first vertical scroll bar
  EXPECT_EQ(CreateViewFurniture(*doc, view, 4, false, windows), -1);
  // Editor, horizontal bar and the failing vertical bar: nothing more is requested after a
  // failure.
  EXPECT_EQ(windows.log.size(), 3u);
  windows.log.clear();
  // With the fourth argument set nothing is created, and that still counts as success.
  EXPECT_EQ(CreateViewFurniture(*doc, view, 4, true, windows), 0);
  EXPECT_TRUE(windows.log.empty());
}

TEST(SharedKey, RepeatAndExitAnalysisFollowTheAnalysisState) {
  CommandDef repeat, exitA;
  repeat.key1 = 0x200 | 'R';
  exitA.key1 = 0x200 | 'X';
  EXPECT_FALSE(KeysShared(repeat, exitA));
  exitA.key2 = 0x200 | 'R';  // REPEAT's key is EXITA's second one
  EXPECT_TRUE(KeysShared(repeat, exitA));
  // The second key still matches here, but an empty first key is enough to rule out sharing.
  exitA.key1 = 0;
  EXPECT_FALSE(KeysShared(repeat, exitA));  // a row without a key shares nothing

  // A shared key may arrive as either command, so both must lead to the same result once the first
  // flag is set. The second flag then chooses, and the third brings the choice back to REPEAT.
  for (int command : {kCmdRepeat, kCmdExitAnalysis}) {
    EXPECT_EQ(SharedKeyCommand(command, false, true, false), command);  // own meaning
    EXPECT_EQ(SharedKeyCommand(command, true, true, false), kCmdExitAnalysis);
    EXPECT_EQ(SharedKeyCommand(command, true, false, false), kCmdRepeat);
    EXPECT_EQ(SharedKeyCommand(command, true, true, true), kCmdRepeat);  // document flag 4
  }
}

TEST(FrameClose, TheRunningCircuitGoesUpALevelInstead) {
  // The first flag outranks the other two. Going up a level needs both of those, and 0 comes back
  // when either is missing.
  EXPECT_EQ(FrameCloseCommand(true, true, true), -1);
  EXPECT_EQ(FrameCloseCommand(false, true, true), kCmdUpLevel);
  EXPECT_EQ(FrameCloseCommand(false, true, false), 0);
  EXPECT_EQ(FrameCloseCommand(false, false, true), 0);
}

TEST(CaretText, LineWithSeparatorsAndColumnFromTheSelection) {
  // The line counts from 0 and the column from the line's start, both shown plus one. The last
  // argument picks the end of the selection to measure from: true gives 1002 - 1000 + 1 = 3, false
  // gives 1010 - 1000 + 1 = 11.
  EXPECT_EQ(CaretPositionText(0, 0, 4, 4, true), "Ln 1 Col 5");
  EXPECT_EQ(CaretPositionText(12344, 1000, 1002, 1010, true), "Ln 12,345 Col 3");
  EXPECT_EQ(CaretPositionText(1234566, 1000, 900, 1010, false), "Ln 1,234,567 Col 11");
}

}  // namespace
}  // namespace orvx
