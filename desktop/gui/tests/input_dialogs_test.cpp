/*
 * Works modal input, list-selection and password dialogs from inside their own event loops and
 * checks what the caller gets back. A test first queues a zero-delay timer and then makes the
 * blocking call; the timer fires in the dialog's loop, operates the controls and ends the dialog.
 * The request struct carries data both ways, so the checks after the call show what OK, Cancel and
 * the other ending command leave in it. The fixture installs the dialog service and the recording
 * report and help services that the dialogs use.
 */
#include "desktop/gui/input_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <functional>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class InputDialogsTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetDialogs(&dialogs_);
    Services::SetReportHost(&report_);
    Services::SetHelp(&help_);
  }
  // Runs while the next modal dialog is open.
  template <typename Dialog>
  static void WhenOpen(std::function<void(Dialog&)> work) {
    // Call this before the blocking run function, as the timer needs that function's event loop to
    // fire. The work is copied into the lambda, but what it captures by reference must live until
    // then, which holds while the caller is blocked in the same scope. The work also has to end
    // the dialog, or the run function does not return.
    QTimer::singleShot(0, [work] {
      auto* dialog = dynamic_cast<Dialog*>(TopOpenDialog());
      ASSERT_NE(dialog, nullptr);
      work(*dialog);
    });
  }
  // click() emits the button's signals as a mouse click does, so the dialog's own handlers run;
  // setChecked would not emit clicked.
  static void Click(CDialog2& dialog, int id) { dialog.Item<QAbstractButton>(id)->click(); }
  static bool Checked(CDialog2& dialog, int id) { return dialog.Item<QAbstractButton>(id)->isChecked(); }

  // Declared before the three service objects, so it is constructed first and destroyed last.
  ScopedServicesReset reset_;
  WindowSmallDialogs dialogs_;
  doubles::RecordingReportHost report_;
  doubles::RecordingHelp help_;
};

// Each row gives the choice passed in, the button it checks, the button then clicked and the
// choice read back. In the first, 'o' starts with 3116 checked and clicking 3115 returns 'i'. The
// 'x' of the second row is no choice of that form and starts on 3115, the button for 'i'.
TEST_F(InputDialogsTest, RadioButtonsFollowAndGiveTheChoice) {
  const struct {
    int templateId;
    int choice;
    int checkedAtStart;
    int clicked;
    int choiceAfter;
  } kCases[] = {
      {3111, 'o', 3116, 3115, 'i'}, {3111, 'x', 3115, 3116, 'o'}, {3112, 'e', 3115, 3116, 'r'},
      {3112, 'r', 3116, 3115, 'e'}, {3114, 'e', 3116, 3117, 'r'}, {3114, 'r', 3117, 3116, 'e'},
  };
  for (const auto& c : kCases) {
    InputRequest request;
    request.templateId = c.templateId;
    request.choice = c.choice;
    request.text = "A1";
    WhenOpen<CInputDlg>([&](CInputDlg& dialog) {
      // The choice is an int, so without the cast a failure would print its number instead of the
      // letter.
      EXPECT_TRUE(Checked(dialog, c.checkedAtStart)) << c.templateId << " " << char(c.choice);
      Click(dialog, c.clicked);
      EXPECT_FALSE(Checked(dialog, c.checkedAtStart));  // one of the group only
      Click(dialog, kIdOk);
    });
    EXPECT_EQ(RunEditTextDialog(&request), kIdOk);
    EXPECT_EQ(request.choice, c.choiceAfter) << c.templateId << " " << c.clicked;
  }
}

TEST_F(InputDialogsTest, DelayPinSwitchesBetweenSingleAndPairForms) {
  InputRequest request;
  request.templateId = 3114;
  request.choice = 'r';
  request.flags = kInputSecondField;
  request.text = "IN";
  request.text2 = "OUT";
  WhenOpen<CInputDlg>([&](CInputDlg& dialog) {
    QWidget* second = dialog.GetDlgItem(kInputField2);
    // The second field starts hidden although kInputSecondField is set, because form 3114 is the
    // single one. isHidden reads the widget's own state, whereas isVisible would also depend on
    // its parents.
    EXPECT_TRUE(second->isHidden());
    Click(dialog, kInputRadio1);
    // The request changes at the click, while the dialog is still open, not at OK.
    EXPECT_EQ(request.templateId, 3113);
    EXPECT_FALSE(second->isHidden());
    EXPECT_FALSE(dialog.GetDlgItem(kInputSecondLabel)->isHidden());
    dialog.Field2()->setText("OUT2");
    Click(dialog, kInputRadio2);
    EXPECT_EQ(request.templateId, 3114);
    EXPECT_TRUE(second->isHidden());
    // Back to the pair form: the OUT2 typed earlier must survive being hidden and shown again, as
    // it is read back at the end.
    Click(dialog, kInputRadio1);
    Click(dialog, kIdOk);
  });
  EXPECT_EQ(RunEditTextDialog(&request), kIdOk);
  EXPECT_EQ(request.templateId, 3113);  // the caller reads the form back
  EXPECT_EQ(request.text2, "OUT2");
  EXPECT_EQ(request.choice, 'r');  // the pair form leaves the choice
}

TEST_F(InputDialogsTest, FlagsShapeTheFieldsAndWhatIsReadBack) {
  // The -1 marks the store as untouched. Later only a changed x is checked, not an exact place,
  // since window systems may adjust where a window lands.
  POINT store{-1, -1};
  InputRequest request;
  request.templateId = 12208;
  request.text = "Page 12345";
  // A size of 7 leaves room for six characters: "Page 12345" is cut to "Page 1", and the "Input
  // stage" set later comes back as "Input " with its trailing space.
  request.textSize = 7;
  request.caption = "Rename Page";
  request.flags = kInputCaption | kInputRememberPosition | kInputHelpId;
  request.positionStore = &store;
  request.helpId = 12345;
  WhenOpen<CInputDlg>([&](CInputDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Rename Page");
    EXPECT_EQ(dialog.Field1()->text().toStdString(), "Page 1");  // 6 characters at most
    // A form without a second field answers null here, so callers have to test Field2 before using
    // it.
    EXPECT_EQ(dialog.Field2(), nullptr);
    dialog.OnCommand(kCmdHelpDialog);
    dialog.Field1()->setText("Input stage");
    dialog.move(300, 200);
    Click(dialog, kIdOk);
  });
  EXPECT_EQ(RunEditTextDialog(&request), kIdOk);
  EXPECT_EQ(request.text, "Input ");
  EXPECT_EQ(help_.topics, std::vector<int>{12345});
  EXPECT_NE(store.x, -1);

  // Read-only: the focus is on OK and the text stays whatever the field shows.
  InputRequest shown;
  shown.templateId = 3110;
  shown.text = "TSETUP=2n";
  shown.flags = kInputReadOnly;
  WhenOpen<CInputDlg>([&](CInputDlg& dialog) {
    EXPECT_TRUE(dialog.Field1()->isReadOnly());
    EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kIdOk));
    // Read-only stops typing but not setText, so the field really changes, and the check after the
    // run proves that OK does not read it back.
    dialog.Field1()->setText("changed");
    Click(dialog, kIdOk);
  });
  EXPECT_EQ(RunEditTextDialog(&shown), kIdOk);
  EXPECT_EQ(shown.text, "TSETUP=2n");
}

TEST_F(InputDialogsTest, CancelAndCommand25EndWithTheirCodes) {
  InputRequest request;
  request.templateId = 3110;
  request.text = "kept";
  request.flags = kInputFocusField;
  WhenOpen<CInputDlg>([](CInputDlg& dialog) {
    EXPECT_EQ(dialog.focusWidget(), dialog.Field1());
    dialog.Field1()->setText("typed");
    Click(dialog, kIdCancel);
  });
  EXPECT_EQ(RunEditTextDialog(&request), kIdCancel);
  // Cancel leaves the request as it was, which also lets the next two runs reuse it.
  EXPECT_EQ(request.text, "kept");
  WhenOpen<CInputDlg>([](CInputDlg& dialog) {
    // The pin dialogs' Delete ends with 25; it can be left out.
    EXPECT_TRUE(dialog.GetDlgItem(kInputEndWith25)->isVisible());
    // Sent as a command rather than a click, and the command's number becomes the result of the
    // run.
    dialog.OnCommand(kInputEndWith25);
  });
  EXPECT_EQ(RunEditTextDialog(&request), kInputEndWith25);
  request.flags |= kInputNoEndWith25;
  WhenOpen<CInputDlg>([](CInputDlg& dialog) {
    EXPECT_FALSE(dialog.GetDlgItem(kInputEndWith25)->isVisible());
    Click(dialog, kIdCancel);
  });
  EXPECT_EQ(RunEditTextDialog(&request), kIdCancel);
}

TEST_F(InputDialogsTest, ListSelectionGivesPositionsOrItemIndexes) {
  ListSelectRequest request;
  request.caption = "Delete Page";
  request.items = {"r1", "R2", "R10"};
  // Indexes count from 0, so this preselects "R2".
  request.initialIndex = 1;
  WhenOpen<CListSelectDlg>([](CListSelectDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Delete Page");
    QListWidget* list = dialog.List();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text().toStdString(), "R10");
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_FALSE(list->item(0)->isSelected());
    Click(dialog, kListSelectAllCommand);
    Click(dialog, kIdOk);
  });
  EXPECT_EQ(RunListSelectDialog(&request), kIdOk);
  // The three positions in list order, replacing the single preselected one.
  EXPECT_EQ(request.selection, (std::vector<int>{0, 1, 2}));

  // Nothing selected: OK gives an empty selection.
  request.initialIndex = -1;
  request.flags = kListSelectItemIndexes | kListSelectMiddleTab;
  WhenOpen<CListSelectDlg>([](CListSelectDlg& dialog) { Click(dialog, kIdOk); });
  EXPECT_EQ(RunListSelectDialog(&request), kIdOk);
  EXPECT_TRUE(request.selection.empty());

  request.selectAll = 1;
  WhenOpen<CListSelectDlg>([](CListSelectDlg& dialog) { Click(dialog, kIdCancel); });
  EXPECT_EQ(RunListSelectDialog(&request), kIdCancel);
  // Cancel writes nothing back: the selection is still the empty one of the run before, whatever
  // the list showed.
  EXPECT_TRUE(request.selection.empty());
}

// The dialog is shown without a modal loop, so the service can be called directly. An id that no
// control has, 4242, gives an empty text rather than a failure.
TEST_F(InputDialogsTest, ControlTextsOfAnOpenDialog) {
  CDialog2 dialog(3110, nullptr);
  dialog.show();
  CWnd* window = WindowOf(&dialog);
  dialogs_.SetItemText(window, kInputField1, "1.5k");
  EXPECT_EQ(dialogs_.GetItemText(window, kInputField1), "1.5k");
  EXPECT_EQ(dialogs_.GetItemText(window, kIdOk), "OK");
  EXPECT_EQ(dialogs_.GetItemText(window, 4242), "");
}

TEST_F(InputDialogsTest, FilePasswordIsTypedUnseenAndGivenOnOk) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    // WhenOpen serves the project's own dialogs; this one is a plain QInputDialog, so it is looked
    // up through QApplication.
    QTimer::singleShot(0, [ok] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
      EXPECT_TRUE(dialog->labelText().contains("amp.lib"));
      dialog->setTextValue("s3cret");
      ok ? dialog->accept() : dialog->reject();
    });
    // The preset text shows that a rejected dialog leaves the output alone and returns 0, while an
    // accepted one overwrites it and returns 1.
    std::string password = "unchanged";
    EXPECT_EQ(AskFilePassword("amp.lib", &password), ok ? 1 : 0);
    EXPECT_EQ(password, ok ? "s3cret" : "unchanged");
  }
}

}  // namespace
}  // namespace orvx
