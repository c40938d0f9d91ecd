// A part's shown value edited where it stands, as a user does it: a double
// click on R1's resistance text on screen opens a box over it; typing and
// Enter write the value (one undo step), Esc leaves it as it was, and a
// command from the tool bar writes what was typed before it runs.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "circuit/pane_geometry.h"
#include "core/commands/command_ids.h"
#include "desktop/schematic_render/in_place_text_edit.h"

namespace orvx::testing {
namespace {

class InPlaceEditPath : public UserPathFixture {
 protected:
  // The middle of R1's resistance text on screen, and the text's height
  // there.
  static bool FindR1Value(UserPath& user, CCirWindowView** view, QPoint* at, int* shownHeight = nullptr) {
    QPoint part;
    if (!FindPartOnScreen(user, "rc_lowpass_schematic", "R1", view, &part)) return false;
    CCirDoc* doc = (*view)->Document();
    for (CNode* n = doc->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != "R1") continue;
      for (CNode* a = item->attributes.head; a; a = a->next) {
        auto* node = static_cast<AttributeNode*>(a);
        if (node->identity != kAttrIdResistance) continue;
        const Rect r = GetAttributeTextRect(item, node);
        const GridPoint p = (*view)->Input().DrawingToPane((*view)->Model().currentPane,
                                                           {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        *at = QPoint(p.x, p.y);
        const GridPoint top = (*view)->Input().DrawingToPane((*view)->Model().currentPane, {r.left, r.top});
        const GridPoint bottom = (*view)->Input().DrawingToPane((*view)->Model().currentPane, {r.left, r.bottom});
        if (shownHeight) *shownHeight = bottom.y - top.y;
        return true;
      }
    }
    return false;
  }
};

TEST_F(InPlaceEditPath, ValueTypedOverItsTextIsWrittenAndEscLeavesIt) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    int shownHeight = 0;
    ASSERT_TRUE(FindR1Value(user, &view, &at, &shownHeight));
    user.DoubleClick(view, at);
    CInPlaceTextEdit* box = view->InPlaceEditor();
    ASSERT_TRUE(user.WaitUntil([&] { return box->isVisible(); }));
    EXPECT_EQ(box->toPlainText(), "1k");
    // The box shows the value as large as the page draws it (the file's
    // attribute font is 10 pixels high, not 10 points).
    ASSERT_GT(shownHeight, 0);
    QTextCursor first(box->document());
    first.movePosition(QTextCursor::NextCharacter);
    const QFont shown = first.charFormat().font();
    EXPECT_NEAR(QFontMetrics(shown).height(), shownHeight, 2) << shownHeight;
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "4k7");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(user.WaitUntil([&] { return !box->isVisible(); }));
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Text change").found);
    // Esc: what was typed goes.
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return box->isVisible(); }));
    QTest::keyClicks(box, "99");
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !box->isVisible(); }));
    // A tool-bar button pressed while the box is open: what was typed is
    // written first.
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return box->isVisible(); }));
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "0");
    QToolButton* zoom = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (zoom = WindowBarButton(view, kCmdZoomIn)) != nullptr; }));
    QTest::mouseClick(zoom, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("RESISTANCE\r\nV=4k70\r\n"), std::string::npos) << saved.substr(saved.find("RESISTANCE"), 40);
    EXPECT_EQ(saved.find("4k799"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// Alt and a double click on a grid text edit it where it stands; without
// Alt its sheet opens as before.
TEST_F(InPlaceEditPath, AltDoubleClickEditsAGridTextWhereItStands) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    GridTextItem* label = nullptr;
    for (CNode* n = view->Document()->circuit.gridTexts.head; n && !label; n = n->next)
      if (auto* t = static_cast<GridTextItem*>(n); t->block.text && std::string(t->block.text) == "OUT") label = t;
    ASSERT_NE(label, nullptr);
    // The label's text starts at its place and runs right and down.
    const GridPoint p = view->Input().DrawingToPane(view->Model().currentPane, {192 + 6, 80 + 5});
    user.DoubleClick(view, QPoint(p.x, p.y), Qt::AltModifier);
    CInPlaceTextEdit* box = view->InPlaceEditor();
    ASSERT_TRUE(user.WaitUntil([&] { return box->isVisible(); }));
    EXPECT_EQ(box->toPlainText(), "OUT");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "VOUT");
    // A text may hold several lines: a click beside the box writes it.
    const GridPoint away = view->Input().DrawingToPane(view->Model().currentPane, {400, 300});
    user.Click(view, QPoint(away.x, away.y));
    ASSERT_TRUE(user.WaitUntil([&] { return !box->isVisible(); }));
    EXPECT_STREQ(label->block.text, "VOUT");
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Text change").found);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
