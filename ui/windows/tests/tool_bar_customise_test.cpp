// The customise pages' and the button editor's windows: the magnified
// picture as drawn, painting by mouse, and the editor's Cancel and Delete.
#include "ui/windows/tool_bar_customise.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/gui/dialog_template.h"
#include "platform/gui/tests/golden_image.h"
#include "platform/gui/tests/qt_test_app.h"
#include "ui/bars/component_button_pictures.h"
#include "ui/bars/tool_bar_rules.h"
#include "ui/commands/command_table.h"
#include "ui/prefs/shortcuts.h"

namespace orvx {
namespace {

// The one point serves as both the local and the global position. sendEvent calls the handler
// directly, so its effect can be checked as soon as this returns.
void Press(QWidget& widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

class ToolBarCustomiseTest : public QtAppTest {
 protected:
  // The list of user images is shared by the whole program, so it is emptied before and after each
  // test. The row numbers expected below count from an empty list.
  void SetUp() override {
    InstallCommandTable();
    ResetComponentButtons();
    InstallButtonImageSources();
    UserButtonImages().clear();
  }
  void TearDown() override { UserButtonImages().clear(); }
};

TEST_F(ToolBarCustomiseTest, ThePreviewShowsAndPaintsThePicture) {
  GoldenStyleScope style;
  ButtonImage picture = DefaultComponentButtonImage(1);  // the resistor
  ButtonImagePreview preview(nullptr);
  // Cells are 8 pixels wide behind a 2 pixel edge, and the picture's first cell lies three cells
  // in. So x = 27 falls in cell (27 - 2) / 8 = 3, which is picture column 0.
  preview.resize(23 * 8 + 4, 22 * 8 + 4);
  preview.image = [&]() -> const ButtonImage* { return &picture; };
  std::vector<std::pair<int, int>> painted;
  preview.paintPixel = [&](int c, int r) {
    painted.push_back({c, r});
    picture.At(c, r) = 0x0000FF;
  };
  // Compared before any stroke, since paintPixel below writes into the same picture that the
  // preview draws.
  EXPECT_TRUE(MatchesGolden(preview.grab().toImage(), "button_image_preview.png"));
  // A stroke paints each cell it crosses once; the frame paints nothing.
  Press(preview, QPoint(2 + 3 * 8 + 1, 2 + 3 * 8 + 1));
  // These x values are 31, 35 and 40. The first is still in column 0, where the press was; the
  // other two are both in column 1, which must be reported once.
  for (int x : {2 + 3 * 8 + 5, 2 + 4 * 8 + 1, 2 + 4 * 8 + 6}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 2 + 3 * 8 + 1), QPointF(x, 2 + 3 * 8 + 1), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &move);
  }
  Press(preview, QPoint(3, 3));
  EXPECT_EQ(painted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
}

TEST_F(ToolBarCustomiseTest, EditorCancelKeepsTheDrawingAndDeleteIsForUserImages) {
  CButtonEditorDlg editor(0, nullptr);
  editor.Initialize();
  // No user images, the first row chosen: nothing to delete.
  auto* del = editor.findChild<QPushButton*>(QString::number(kEditorDelete));
  ASSERT_NE(del, nullptr);
  EXPECT_FALSE(del->isEnabled());
  editor.NewImage();
  EXPECT_EQ(editor.Chosen(), kUserBitmapBase);
  EXPECT_TRUE(del->isEnabled());
  editor.Swatch()->SetColour(0x00FF00);
  editor.Fill();
  editor.CopyImage();
  EXPECT_EQ(editor.Chosen(), kUserBitmapBase + 1);
  ASSERT_EQ(UserButtonImages().size(), 2u);
  // Index 1 is the copy, so this shows that CopyImage took the filled pixels along.
  EXPECT_EQ(UserButtonImages()[1].At(7, 7), 0x00FF00u);
  editor.DeleteImage();
  EXPECT_EQ(UserButtonImages().size(), 1u);
  EXPECT_EQ(editor.Chosen(), kUserBitmapBase);
  editor.EndDialog(kIdCancel);
  EXPECT_EQ(UserButtonImages()[0].At(0, 0), 0x00FF00u);  // drawn, kept
}

}  // namespace
}  // namespace orvx
