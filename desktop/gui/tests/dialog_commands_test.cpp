/*
 * Checks how a dialog handles its keys, commands, opening, stored placement and closing, against
 * fakes for the dialog host, the report host and the help. The fixture installs the fakes before a
 * dialog is built, and they record what the dialog asks of them. Keys are sent to the control that
 * has the focus, so a test also shows whether the dialog takes a key before the control does.
 * Commands end in a changed text, a help topic, a posted command or a closed dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <memory>
#include <stdexcept>

#include "core/commands/command_ids.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// A modifier bit that is combined with the key code, so Ctrl+A is 0x200 | 0x41 = 0x241.
constexpr std::uint16_t kCtrl = 0x200;
constexpr std::uint16_t kF1 = 0x70, kF2 = 0x71;

class TestHintBar : public CHintBar {
 public:
  // The widget is a child of the dialog, which deletes it; this object only points to it.
  explicit TestHintBar(QWidget* dialog) : bar_(new QWidget(dialog)) {}
  QWidget* Window() override { return bar_; }
  int Height() override { return 20; }
  void LayOut() override { ++layouts; }
  void ShowPrompt(int) override {}
  int layouts = 0;

 private:
  QWidget* bar_;
};

class TestDialogHost : public IDialogHost {
 public:
  std::vector<DialogAccelerator> Accelerators(DialogAcceleratorTable table) override {
    // Each table holds just enough keys to tell which tables the dialog consulted for a given
    // focus and run setting.
    switch (table) {
      case DialogAcceleratorTable::Edit:
        return {{kCtrl | 'A', kCmdSelectAll}, {kCtrl | 'U', kCmdUpperCase}, {kCtrl | 'L', kCmdLowerCase}};
      case DialogAcceleratorTable::Dialog:
        return {{kF1, kCmdHelpDialog}};
      case DialogAcceleratorTable::Run:
        return {{kF2, kCmdRunPlot}};
    }
    return {};
  }
  void PostMainCommand(int command) override { posted.push_back(command); }
  bool StatusBarShown() override { return true; }
  std::unique_ptr<CHintBar> CreateHintBar(QWidget* dialog) override {
    auto bar = std::make_unique<TestHintBar>(dialog);
    // Ownership passes to the caller with the return, so this plain pointer is good only as long
    // as the dialog keeps its hint bar.
    hintBar = bar.get();
    return bar;
  }
  void CancelViewTracking() override {
    // The dialog calls this while it initialises, which makes it the place to see whether the math
    // guard is on and to throw from the middle of the setup.
    guardedAtInit = InMathGuard();
    if (failInit) throw CMathErrorStr("#ECannot read 100% of \"x.cir\"", 15159, 0);
  }
  void UpdateActiveCircuitView() override { ++viewUpdates; }
  QWidget* CalculatorDialog() override { return calculator; }
  QWidget* FindReplaceDialog() override { return findReplace; }

  std::vector<int> posted;
  TestHintBar* hintBar = nullptr;
  bool failInit = false, guardedAtInit = false;
  int viewUpdates = 0;
  QWidget* calculator = nullptr;
  QWidget* findReplace = nullptr;
};

class MainWindowHost : public doubles::RecordingReportHost {
 public:
  CWnd* MainWindow() override { return WindowOf(main); }
  QWidget* main = nullptr;
};

class DialogCommandsTest : public QtAppTest {
 protected:
  void SetUp() override {
    SetDialogHost(&host_);
    Services::SetReportHost(&report_);
    Services::SetHelp(&help_);
  }
  void TearDown() override { SetDialogHost(nullptr); }
  static bool SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    // The accepted state tells whether somebody handled the key, since sendEvent has finished
    // delivering it by now.
    return press.isAccepted();
  }

  ScopedServicesReset reset_;
  TestDialogHost host_;
  MainWindowHost report_;
  doubles::RecordingHelp help_;
};

TEST_F(DialogCommandsTest, AcceleratorsFollowTheFocusAndTheRunFlag) {
  CDialog2 dialog(454, nullptr);
  dialog.show();
  QWidget* edit = dialog.GetDlgItem(5805);
  QWidget* ok = dialog.GetDlgItem(1);
  // Controls made as the dialog first shows are shown with it.
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(ok->isVisible());
  edit->setFocus();
  EXPECT_EQ(dialog.TranslateAccelerator(kCtrl | 'A'), kCmdSelectAll);
  EXPECT_EQ(dialog.TranslateAccelerator(kF1), kCmdHelpDialog);
  ok->setFocus();  // the edit table works in edit fields only
  EXPECT_EQ(dialog.TranslateAccelerator(kCtrl | 'A'), 0);
  EXPECT_EQ(dialog.TranslateAccelerator(kF1), kCmdHelpDialog);
  EXPECT_EQ(dialog.TranslateAccelerator(kF2), 0);
  // The run table joins in only after this call, which is why F2 gave 0 just before.
  dialog.SetExtraAccelerators(1);
  EXPECT_EQ(dialog.TranslateAccelerator(kF2), kCmdRunPlot);

  // F1 reaches the dialog before the focused control: the help opens at the
  // dialog's context, the template id unless another is set.
  SendKey(ok, Qt::Key_F1, Qt::NoModifier);
  dialog.SetHelpContext(4711);
  SendKey(edit, Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(help_.topics, (std::vector<int>{454, 4711}));
}

TEST_F(DialogCommandsTest, CaseCommandsConvertTheSelectionAndKeepIt) {
  CDialog2 dialog(454, nullptr);
  auto* edit = new QLineEdit(QStringLiteral("vout(r1) straße"), &dialog);
  auto* rich = new QTextEdit(&dialog);
  rich->setPlainText(QStringLiteral("V(OUT)*2"));
  dialog.show();

  edit->setFocus();
  // "vout(r1) " is 9 characters long, so this selects the 6 of the last word. In upper case they
  // become 7, and the selection has to grow with them.
  edit->setSelection(9, 6);
  EXPECT_TRUE(SendKey(edit, Qt::Key_U, Qt::ControlModifier));
  EXPECT_EQ(edit->text(), QStringLiteral("vout(r1) STRASSE"));  // longer in upper case
  EXPECT_EQ(edit->selectedText(), QStringLiteral("STRASSE"));
  edit->setSelection(0, 4);
  SendKey(edit, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("VOUT(r1) STRASSE"));
  edit->deselect();
  SendKey(edit, Qt::Key_L, Qt::ControlModifier);  // nothing selected: nothing changes
  EXPECT_EQ(edit->text(), QStringLiteral("VOUT(r1) STRASSE"));
  edit->setReadOnly(true);
  edit->selectAll();
  // A read-only field keeps its text even with everything selected.
  SendKey(edit, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("VOUT(r1) STRASSE"));

  rich->setFocus();
  QTextCursor cursor = rich->textCursor();
  cursor.setPosition(2);
  // Positions 2 to 5 enclose "OUT" in "V(OUT)*2", so the brackets and the rest must stay as they
  // are.
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  rich->setTextCursor(cursor);
  SendKey(rich, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(rich->toPlainText(), QStringLiteral("V(out)*2"));
  EXPECT_EQ(rich->textCursor().selectedText(), QStringLiteral("out"));
  SendKey(rich, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(rich->textCursor().selectedText(), QStringLiteral("V(out)*2"));

  // Outside edit fields the keys go on to the control.
  dialog.GetDlgItem(1)->setFocus();
  EXPECT_FALSE(dialog.OnCommand(kCmdUpperCase));
}

TEST_F(DialogCommandsTest, RunCommandClosesWithOkAndStartsOnlyWhenIdle) {
  // No dialog is placed at -1 here, so any other value afterwards shows that the position was
  // stored on closing.
  PointI store{-1, -1};
  CDialog2 dialog(454, &store, nullptr);
  dialog.SetExtraAccelerators(1);
  dialog.show();
  SendKey(dialog.GetDlgItem(5805), Qt::Key_F2, Qt::NoModifier);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_NE(store.x, -1);  // closed through OK: the place is kept
  EXPECT_EQ(host_.posted, std::vector<int>{kCmdRunPlot});
  EXPECT_EQ(host_.viewUpdates, 1);

  report_.runActive = true;
  CDialog2 busy(454, nullptr);
  busy.show();
  busy.OnCommand(kCmdRunPlot);
  EXPECT_EQ(busy.result(), QDialog::Accepted);
  // With a run active the dialog still closes through OK, but the command is not posted; the
  // single entry is the one from the first dialog.
  EXPECT_EQ(host_.posted.size(), 1u);
}

TEST_F(DialogCommandsTest, InitFailureIsReportedAndTheDialogStillOpens) {
  host_.failInit = true;
  report_.mainWindow = true;  // the error window takes the report
  CDialog2 dialog(454, nullptr);
  dialog.Initialize();
  EXPECT_TRUE(host_.guardedAtInit);
  // The exception passes out of the guarded part, and the guard must be lifted on that way too.
  EXPECT_FALSE(InMathGuard());
  ASSERT_EQ(report_.errorWindow.size(), 1u);
  const std::string& text = report_.errorWindow[0].text;
  // The percent sign and the quotes must come through as plain text, which would go wrong if the
  // message were used as a format string.
  EXPECT_NE(text.find("Cannot read 100% of \"x.cir\""), std::string::npos) << text;
  EXPECT_NE(text.find("\tCDialog2::OnInitDialog"), std::string::npos) << text;
  EXPECT_TRUE(report_.dialogs.empty());
  EXPECT_NE(dialog.GetDlgItem(1), nullptr);
}

class HintedDialog : public CDialog2 {
 public:
  using CDialog2::CDialog2;

 protected:
  bool OnInitDialog() override {
    // Made before the base class sets up the dialog, so that the bar already exists when its
    // height has to be counted in.
    CreateHintBar();
    return CDialog2::OnInitDialog();
  }
};

TEST_F(DialogCommandsTest, StoredRectangleLeavesTheHintLineOut) {
  RectI store{200, 150, 800, 550};
  HintedDialog dialog(454, nullptr, &store);
  dialog.show();
  ASSERT_NE(dialog.HintBar(), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(kHintBarId), dialog.HintBar()->Window());
  // The store describes the dialog without the hint line: 600 x 400 plus the bar's 20 gives a
  // height of 420.
  EXPECT_EQ(dialog.frameGeometry(), QRect(200, 150, 600, 420));
  const int layouts = host_.hintBar->layouts;
  dialog.resize(dialog.width() + 30, dialog.height());
  EXPECT_GT(host_.hintBar->layouts, layouts);
  dialog.accept();
  // The bar's 20 are taken off again, giving 550 as before. Otherwise the dialog would grow by 20
  // each time it was closed and reopened.
  EXPECT_EQ(store.bottom, 150 + 420 - 20);
  EXPECT_EQ(store.right, 200 + 630);

  RectI other{100, 100, 500, 400};
  dialog.SetRectStore(&other);
  EXPECT_EQ(dialog.frameGeometry().size(), QSize(400, 320));
  EXPECT_NEAR(dialog.frameGeometry().left(), 100, 2);
}

TEST_F(DialogCommandsTest, ModelessCloseForgetsTheDialogAndRaisesTheMain) {
  QWidget main;
  main.show();
  report_.main = &main;
  // QPointer turns null when its object is deleted, which is how the end of the test sees that
  // both dialogs are gone.
  QPointer<CDialog2> tool = new CDialog2(454, nullptr);
  tool->show();
  SetCurrentToolDialog(tool);
  QPointer<CDialog2> other = new CDialog2(454, nullptr);
  other->show();
  EXPECT_EQ(TopOpenDialog(), other.data());

  other->CloseModeless(false);
  EXPECT_EQ(CurrentToolDialog(), tool.data());  // another dialog's close leaves it
  EXPECT_EQ(TopOpenDialog(), tool.data());
  tool->CloseModeless(true);
  EXPECT_EQ(CurrentToolDialog(), nullptr);
  EXPECT_EQ(TopOpenDialog(), nullptr);
  // Deferred deletes normally wait for an event loop, and none is running in the test, so they are
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tool.isNull());
  EXPECT_TRUE(other.isNull());
  EXPECT_EQ(WidgetOf(report_.MainWindow()), &main);
}

TEST_F(DialogCommandsTest, ToolDialogsCloseOnRequest) {
  CloseToolDialogs();  // none open: nothing happens
  QWidget calculator, find;
  calculator.show();
  find.show();
  host_.calculator = &calculator;
  host_.findReplace = &find;
  CloseToolDialogs();
  EXPECT_FALSE(calculator.isVisible());
  EXPECT_FALSE(find.isVisible());
}

TEST(WindowMapping, UnknownPointersNameNoWidget) {
  // The address belongs to a plain int, so WidgetOf must not use it as a widget before it has
  // recognised it.
  int notAWidget = 0;
  EXPECT_EQ(WidgetOf(reinterpret_cast<CWnd*>(&notAWidget)), nullptr);
  EXPECT_EQ(WidgetOf(nullptr), nullptr);
}

}  // namespace
}  // namespace orvx
