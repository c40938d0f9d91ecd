// The command builder dialog offscreen: a start text opens its command's
// page with the fields in the controls and only the controls the command
// uses shown; OK hands the rebuilt text back; a start text that is no
// command of the builder closes it as if cancelled, the caller's text kept.
// Regenerate the screenshot: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R CommandBuilderDlg
#include "desktop/windows/dialogs/command_builder_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "core/text/rich_text.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/rich_edit2.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class CommandBuilderDlgTest : public QtAppTest {
 protected:
  static std::string Edit(CBCCommandDlg* page, int id) {
    auto* e = page->Item<QLineEdit>(id);
    return e ? e->text().toStdString() : "<none>";
  }
  static std::string Combo(CBCCommandDlg* page, int id) {
    auto* c = page->Item<QComboBox>(id);
    return c ? c->currentText().toStdString() : "<none>";
  }
  // Asks isHidden and not isVisible: most of these dialogs are never shown, and a child of an
  // unshown window is not visible even when the page wants it on screen.
  static bool Shown(CBCCommandDlg* page, int id) {
    QWidget* w = page->GetDlgItem(id);
    return w && !w->isHidden();
  }
};

TEST_F(CommandBuilderDlgTest, StartTextFillsItsPageAndOkRebuildsIt) {
  std::string text = ".MEASURE TRAN m1 TRIG v(1) VAL=2.5 RISE=1 TARG v(2) VAL=2.5 FALL=1";
  const std::string start = text;
  CBuildCommandDlg dialog(nullptr, &text, nullptr, {});
  dialog.Initialize();
  CBCCommandDlg* page = dialog.Page(0);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isHidden());
  // Row 0 is the .MEASURE page checked above, so the loop starts at 1: the other pages exist too,
  // but stay hidden.
  for (int row = 1; row < kCommandBuilderCount; ++row) EXPECT_TRUE(dialog.Page(row)->isHidden()) << row;
  EXPECT_EQ(Combo(page, kIdCommandList), ".MEASURE");
  EXPECT_EQ(Combo(page, 24404), "TRAN");
  EXPECT_EQ(Edit(page, 24413), "m1");
  EXPECT_EQ(Combo(page, 24414), "TRIG");
  EXPECT_EQ(Edit(page, 24415), "v(1)");
  EXPECT_EQ(Combo(page, 24416), "VAL");
  EXPECT_EQ(Edit(page, 24417), "2.5");
  EXPECT_EQ(Combo(page, 24418), "RISE");
  EXPECT_EQ(Edit(page, 24419), "1");
  EXPECT_EQ(Combo(page, 24436), "TARG");
  EXPECT_EQ(Edit(page, 24437), "v(2)");
  EXPECT_EQ(Combo(page, 24438), "VAL");
  EXPECT_EQ(Combo(page, 24441), "FALL");
  // A TRIG/TARG pair shows its second group from 24436 on, while 24421, which takes the right side
  // of a WHEN condition, stays hidden.
  EXPECT_TRUE(Shown(page, 24436) && Shown(page, 24440) && !Shown(page, 24427) && !Shown(page, 24421));
  EXPECT_EQ(dialog.PreviewText(), start);
  // The last constructor argument is left out here, which means plain text; bold is enabled only
  // when it is 1, as in the rich mode test.
  EXPECT_FALSE(dialog.GetDlgItem(kIdCommandBold)->isEnabled());
  dialog.accept();
  EXPECT_EQ(dialog.result(), kIdOk);
  EXPECT_EQ(text, start);
}

TEST_F(CommandBuilderDlgTest, TheTriggerTargetPageOnScreen) {
  // Declared before the dialog, so the style is in force while the controls are built and is put
  // back only after they are destroyed.
  GoldenStyleScope style;
  std::string text = ".MEASURE TRAN m1 TRIG v(1) VAL=2.5 TD=1u RISE=1 TARG v(2) VAL=2.5 FALL=1";
  CBuildCommandDlg dialog(nullptr, &text, nullptr, {});
  dialog.Initialize();
  // Stops the text cursor from blinking, otherwise the grabbed image would depend on the moment it
  // was taken.
  QApplication::setCursorFlashTime(0);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "command_builder_measure.png"));
  dialog.close();
}

TEST_F(CommandBuilderDlgTest, WhenMovesItsConditionIntoTheExpressionsPlace) {
  std::string text = ".MEASURE m1 WHEN v(1)=0.5 CROSS=2";
  CBuildCommandDlg dialog(nullptr, &text, nullptr, {});
  dialog.Initialize();
  CBCCommandDlg* page = dialog.Page(0);
  // The condition is split at its equals sign: v(1) goes to 24417 and 0.5 to 24421. With TRIG the
  // same 24417 holds the number after VAL, so its meaning depends on the chosen keyword.
  EXPECT_EQ(Edit(page, 24417), "v(1)");
  EXPECT_EQ(Edit(page, 24421), "0.5");
  EXPECT_EQ(Combo(page, 24418), "CROSS");
  EXPECT_FALSE(Shown(page, 24415));
  EXPECT_FALSE(Shown(page, 24416));
  EXPECT_TRUE(Shown(page, 24421));
  // 24415 is hidden for WHEN, so 24417 moves to its x position and leaves no gap.
  EXPECT_EQ(page->GetDlgItem(24417)->x(), page->GetDlgItem(24415)->x());
  EXPECT_EQ(dialog.PreviewText(), text);
}

TEST_F(CommandBuilderDlgTest, OtherPagesShowTheirCommands) {
  {
    std::string text = ".DEFINE {LOT/5/GAUSS=10%} R1 100";
    CBuildCommandDlg dialog(nullptr, &text, nullptr, {});
    dialog.Initialize();
    CBCCommandDlg* page = dialog.Page(2);
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(page->Item<QAbstractButton>(24482)->isChecked());
    EXPECT_EQ(Edit(page, 24483), "5");
    // The distribution keeps its slash in the list, while the 10 below comes without its percent
    // sign.
    EXPECT_EQ(Combo(page, 24481), "/GAUSS");
    EXPECT_EQ(Edit(page, 24484), "10");
    EXPECT_TRUE(page->Item<QAbstractButton>(24485)->isChecked());
    EXPECT_EQ(Edit(page, 24487), "R1");
    // LOT off: the group goes from the command.
    page->Item<QAbstractButton>(24482)->click();
    // The whole braced group goes, /GAUSS=10% included, although 24485 was still checked before
    // the click.
    EXPECT_EQ(dialog.PreviewText(), ".DEFINE R1 100");
  }
  {
    std::string text = ".HELP R \"the load\"";
    // The last list holds the texts searched for parameter names: "x" gives none, the .PARAMETERS
    // line gives R and C. They are listed as written, not sorted, so C is at index 1.
    CBuildCommandDlg dialog(nullptr, &text, nullptr, {"x", ".PARAMETERS(R=1k, C=1n)"});
    dialog.Initialize();
    CBCCommandDlg* page = dialog.Page(3);
    auto* list = page->Item<QComboBox>(24491);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1).toStdString(), "C");
    EXPECT_EQ(Combo(page, 24491), "R");
    EXPECT_EQ(Edit(page, 24492), "\"the load\"");
  }
  {
    std::string text = ".PARAMETERS(a=1,b=2,c=3,d=4,e=5,f=6,g=7,h=8)";
    CBuildCommandDlg dialog(nullptr, &text, nullptr, {});
    dialog.Initialize();
    // The cast is unchecked and relies on row 4 being the parameters page; the scrolling calls
    // need the derived type.
    auto* page = static_cast<CBuildParametersDlg*>(dialog.Page(4));
    auto* bar = page->findChild<QScrollBar*>("24550");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    page->ScrollTo(100);  // held to the last place: pairs 3 to 8, then the appending row
    // Seven rows show eight pairs and the appending row: 8 + 1 - 7 = 2 is the last place, so row 1
    // shows pair 3.
    EXPECT_EQ(page->ScrollPosition(), 2);
    EXPECT_EQ(Edit(page, 24502), "c");
    EXPECT_EQ(Edit(page, 24507), "h");
    EXPECT_FALSE(Shown(page, 24508));
    EXPECT_TRUE(Shown(page, 24526));  // row 7 keeps its insert button
    page->OnCommand(24526);           // appends, the new row stays in view
    // Nine pairs now, so the last place is 9 + 1 - 7 = 3, and row 1 shows pair 4, the one its
    // delete button 24530 removes.
    EXPECT_EQ(page->ScrollPosition(), 3);
    page->OnCommand(24530);  // deletes pair 4 (d)
    EXPECT_EQ(dialog.PreviewText(), ".PARAMETERS(a=1,b=2,c=3,e=5,f=6,g=7,h=8,<expr>)");
  }
}

TEST_F(CommandBuilderDlgTest, StartTextsNotForTheBuilderCancel) {
  // The first is a command without a page; the second starts like a .MEASURE but has TRIG twice,
  // where the accepted form has TRIG and then TARG.
  for (const char* start : {".OPTIONS RELTOL=1m", ".MEASURE m1 TRIG v(1) VAL=1 TRIG v(2) VAL=2"}) {
    std::string text = start;
    CBuildCommandDlg dialog(nullptr, &text, nullptr, {});
    // DoModal has to return by itself, as nothing here presses a button; a dialog that stayed open
    // would hang the test.
    EXPECT_EQ(dialog.DoModal(), kIdCancel) << start;
    EXPECT_EQ(text, start);
  }
}

// Rich mode: RTF in and out, the bold button enabled; pressing it makes
// the keywords bold in the preview, the work control and the result.
TEST_F(CommandBuilderDlgTest, RichModeBoldButtonFormatsTheKeywords) {
  // The keyword is in lower case: it still finds the .DEFINE page, and the preview keeps the
  // spelling as typed.
  std::string text = WriteRichText(".define {LOT/5/GAUSS=10%} R1 100", {}, {0x0000FF}, {});
  CBuildCommandDlg dialog(nullptr, &text, nullptr, {}, 1);
  dialog.Initialize();
  EXPECT_TRUE(dialog.GetDlgItem(kIdCommandBold)->isEnabled());
  EXPECT_FALSE(dialog.Page(2)->isHidden());
  EXPECT_EQ(dialog.PreviewText(), ".define {LOT/5/GAUSS=10%} R1 100");
  ASSERT_NE(dialog.WorkControl(), nullptr);
  EXPECT_TRUE(dialog.WorkControl()->isHidden());
  dialog.Item<QAbstractButton>(kIdCommandBold)->click();
  EXPECT_EQ(dialog.formattingApplied, 1);
  // Looks only at the first run of characters in the preview, where .define stands; the mask below
  // checks the result character by character.
  EXPECT_TRUE(dialog.Item<QTextEdit>(kIdCommandPreview)
                  ->document()
                  ->findBlock(0)
                  .begin()
                  .fragment()
                  .charFormat()
                  .fontWeight() >= QFont::Bold);
  EXPECT_EQ(dialog.WorkControl()->toPlainText(), ".define {LOT/5/GAUSS=10%} R1 100");
  dialog.accept();
  RichText out;
  ASSERT_TRUE(out.Load(text));
  EXPECT_EQ(out.Plain(), ".define {LOT/5/GAUSS=10%} R1 100");
  std::string mask;
  for (const RichFormat& f : out.Formats()) mask += f.bold ? '1' : '0';
  // One digit for each character: .define bold, " {" not, LOT bold, "/5" not, /GAUSS bold together
  // with its slash, and the last twelve, "=10%} R1 100", not.
  EXPECT_EQ(mask,
            "1111111"
            "00"
            "111"
            "00"
            "111111"
            "000000000000");
  // A rich start text that is no builder command cancels it, text kept.
  std::string options = WriteRichText(".OPTIONS RELTOL=1m", {}, {}, {});
  const std::string kept = options;
  CBuildCommandDlg refused(nullptr, &options, nullptr, {}, 1);
  EXPECT_EQ(refused.DoModal(), kIdCancel);
  EXPECT_EQ(options, kept);
}

}  // namespace
}  // namespace orvx
