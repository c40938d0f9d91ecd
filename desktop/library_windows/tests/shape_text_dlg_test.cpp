// The shape text dialog offscreen: the title-block variant lists the
// standard fields, a click inserting the field's name at the caret; the
// shape variant keeps the direction chosen; Cancel leaves the record.
#include "desktop/library_windows/shape_text_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class ShapeTextDlgTest : public QtAppTest {
 protected:
  // Runs the dialog modally, the step acting on it once it is up.
  static bool Run(bool titleBlock, std::string& text, std::uint8_t& up, std::function<void(CDialog2&)> step) {
    FontDesc font;
    font.SetDefault();
    QTimer::singleShot(0, [step] {
      if (auto* dialog = dynamic_cast<CDialog2*>(QApplication::activeModalWidget())) step(*dialog);
    });
    return AskShapeText(nullptr, titleBlock, text, font, up);
  }
};

TEST_F(ShapeTextDlgTest, TitleBlockTextInsertsAFieldAtTheCaret) {
  std::string text = "By ";
  std::uint8_t up = 0;
  int fields = -1;
  const bool ok = Run(true, text, up, [&](CDialog2& dialog) {
    auto* list = dialog.Item<QListWidget>(kShapeTextFieldList);
    auto* edit = dialog.Item<QLineEdit>(kShapeTextEdit);
    ASSERT_TRUE(list && edit);
    EXPECT_EQ(dialog.GetDlgItem(kShapeTextDirection), nullptr);
    fields = list->count();
    EXPECT_EQ(list->item(0)->text(), "#TITLE");
    EXPECT_EQ(list->item(12)->text(), "#SECTION");
    edit->setCursorPosition(3);
    static_cast<CShpTextDlg&>(dialog).InsertField(2);
    dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(kIdOk))->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(fields, 13);
  EXPECT_EQ(text, "By #DESIGNED");
}

TEST_F(ShapeTextDlgTest, ShapeTextKeepsItsDirectionAndCancelLeavesTheRecord) {
  std::string text = "Q1";
  std::uint8_t up = 0;
  EXPECT_TRUE(Run(false, text, up, [](CDialog2& dialog) {
    EXPECT_EQ(dialog.GetDlgItem(kShapeTextFieldList), nullptr);
    dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(kShapeTextDirection + 1))->click();
    dynamic_cast<QLineEdit*>(dialog.GetDlgItem(kShapeTextEdit))->setText("Q2");
    dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(kIdOk))->click();
  }));
  EXPECT_EQ(text, "Q2");
  EXPECT_EQ(up, 1);
  EXPECT_FALSE(Run(false, text, up, [](CDialog2& dialog) {
    dynamic_cast<QLineEdit*>(dialog.GetDlgItem(kShapeTextEdit))->setText("lost");
    dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(kIdCancel))->click();
  }));
  EXPECT_EQ(text, "Q2");
  EXPECT_EQ(up, 1);
}

}  // namespace
}  // namespace orvx
