/*
 * Checks message dialogs on two levels. Plain functions that choose buttons, build texts and
 * compute rectangles are tested with numbers alone, and then real dialogs are built from a
 * MessageRecord and driven through their buttons. A dialog has to be initialized before its
 * buttons, controls or layout are read, and pressing a closing button leaves that button's id as
 * the result. Fakes for the report host and the help stand behind the dialogs and supply timeouts
 * or record the opened topics.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/message_dlg.h"
#include "desktop/gui/message_layout.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// The comparisons are strict, so rectangles that merely share an edge don't overlap, and an empty
// one overlaps nothing.
bool Overlap(const RectI& a, const RectI& b) {
  return !a.Empty() && !b.Empty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

TEST(MessageLayout, ButtonSetsByStyle) {
  // The index is the style number, and the values are button ids in display order. Styles are
  // passed with 0x30 added to show that the icon bits don't change the choice; style 9 has no
  // buttons.
  const std::vector<int> kSets[] = {
      {1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}, {6, 32, 7, 33, 2}, {2, 35, 36}, {2, 36}, {}};
  for (unsigned style = 0; style < 10; ++style)
    EXPECT_EQ(MessageButtons(style | 0x30, false, false), kSets[style]) << style;
  // The two flags append the help buttons after those of the style: the first adds 9, the second
  // 34. Style 15 brings no buttons, so 34 stands alone.
  EXPECT_EQ(MessageButtons(1, true, true), (std::vector<int>{1, 2, 9, 34}));
  EXPECT_EQ(MessageButtons(15, false, true), (std::vector<int>{34}));
  EXPECT_EQ(MessageDefaultButton(MessageButtons(6, false, false)), 32);  // the last default wins
  // None of 2, 35 and 36 is a default candidate, and 0 reports that.
  EXPECT_EQ(MessageDefaultButton(MessageButtons(7, false, false)), 0);
  // The icon is taken from the upper digit: 0x24 is icon 0x20 together with button set 4, and 0x04
  // has no icon.
  EXPECT_EQ(MessageIconOfStyle(0x24), MessageIcon::Question);
  EXPECT_EQ(MessageIconOfStyle(0x80), MessageIcon::Program);
  EXPECT_EQ(MessageIconOfStyle(0x40), MessageIcon::Information);
  EXPECT_EQ(MessageIconOfStyle(0x04), MessageIcon::None);
}

TEST(MessageLayout, TextsOfLinesAndCountdown) {
  const std::vector<MessageLine> lines = {{"Part:", "X1.R5"}, {"File:", std::string(250, 'f')}, {"Note", ""}};
  // Values are cut to 199 characters, a line without a value gets no tab, and no line end follows
  // the last line.
  EXPECT_EQ(MessageLinesText(lines), "Part:\tX1.R5\r\nFile:\t" + std::string(199, 'f') + "\r\nNote");
  EXPECT_EQ(MessageCountdownText("OK", 10), "OK (10sec)");
  // The flag raises short times to 10 seconds but leaves longer ones, whose fraction is dropped:
  // 12.7 becomes 12.
  EXPECT_EQ(MessageCountdownStart(3, true), 10);
  EXPECT_EQ(MessageCountdownStart(12.7, true), 12);
  EXPECT_EQ(MessageCountdownStart(3, false), 3);
  // Thirty line ends count as twenty.
  EXPECT_EQ(MessageSourceHeight(40, 15, 30), 14 * 20);
  // Two line ends need (15 - 1) * 2 = 28, less than the given 40, so 40 stays.
  EXPECT_EQ(MessageSourceHeight(40, 15, 2), 40);
}

// A two-button message without icon whose text fits the work area. Tests change single fields of
// their own copy, and the expected numbers below depend on these values.
MessageLayoutInput BaseInput() {
  MessageLayoutInput in;
  in.workArea = {0, 0, 1200, 900};
  in.frameWidth = 8, in.frameHeight = 30;
  in.textWidth = 300, in.textHeight = 32, in.fontHeight = 16;
  in.textLeft = 15, in.textTop = 16;
  in.buttonCount = 2, in.buttonWidth = 75, in.buttonHeight = 23;
  return in;
}

TEST(MessageLayout, SizesFollowTheRules) {
  MessageLayoutInput in = BaseInput();
  MessageLayout out = LayoutMessageDialog(in);
  // The text gets 5 pixels of slack, 300 + 5 = 305, and the client area 40 more, which makes 345.
  // The frame then brings the window to 353.
  EXPECT_EQ(out.clientWidth, 305 + 40);
  EXPECT_EQ(out.window.right - out.window.left, 345 + 8);
  EXPECT_EQ(out.window.bottom - out.window.top, 30 + 36 + 16 + 2 * 23);
  EXPECT_EQ(out.window.left, (1200 - 353) / 2);  // centred in the work area
  EXPECT_EQ(out.text.left, (345 - 305) / 2);
  // The width the buttons leave free is split into equal gaps, one more than there are buttons:
  // (345 - 150) / 3 = 65. The buttons then span 65 to 140 and 205 to 280.
  const int gap = (345 - 2 * 75) / 3;
  EXPECT_EQ(out.buttons[0].left, gap);
  EXPECT_EQ(out.buttons[1].right, 2 * (gap + 75));
  EXPECT_EQ(out.buttons[1].bottom, out.clientHeight - 8);

  // An icon takes a column and makes the text at least 40 high; the Help
  // button asks for its minimum width.
  in.icon = true;
  in.minimumClientWidth = 480;
  out = LayoutMessageDialog(in);
  EXPECT_EQ(out.iconColumn, 40);
  EXPECT_EQ(out.text.bottom - out.text.top, 40);
  EXPECT_EQ(out.clientWidth, 480);

  // Text wider than 2/3 of the work area wraps into more lines.
  in = BaseInput();
  in.textWidth = 1595;  // +5 = 1600 = twice the limit of 800
  out = LayoutMessageDialog(in);
  EXPECT_EQ(out.text.right - out.text.left, 800);
  // Three extra lines of 16 are added to the single-line height: 36 + 48 = 84.
  EXPECT_EQ(out.text.bottom - out.text.top, 36 + (2 * 1 + 1) * 16);

  // An offset of 100 % puts the window at the right end, never beyond.
  in.offsetX = 100;
  out = LayoutMessageDialog(in);
  EXPECT_EQ(out.window.right, 1200);
}

TEST(MessageLayout, ControlsStackWithoutOverlap) {
  MessageLayoutInput in = BaseInput();
  // This work area doesn't start at 0, so a layout that ignored its origin would fail the window
  // checks at the end.
  in.workArea = {100, 50, 1100, 750};
  in.icon = true;
  in.showAgain = true, in.checkHeight = 18, in.checkTextWidth = 200;
  in.linesWidth = 900, in.linesHeight = 60;  // wider than the limit
  in.sourceWidth = 250, in.sourceHeight = 120;
  in.buttonCount = 5;
  const MessageLayout out = LayoutMessageDialog(in);
  // The limit is two thirds of the 1000-pixel work area, rounded down to 666; the 900 asked for is
  // cut to it.
  EXPECT_EQ(out.lines.right - out.lines.left, 666);
  const RectI placed[] = {out.icon, out.text, out.lines, out.showAgain, out.source};
  for (const RectI& a : placed) {
    for (const RectI& b : out.buttons) EXPECT_FALSE(Overlap(a, b));
    EXPECT_LE(a.bottom, out.clientHeight);
    EXPECT_LE(a.right, out.clientWidth);
  }
  // Pairs start at the text rectangle, and j begins above i so that each pair is compared once.
  for (std::size_t i = 1; i < std::size(placed); ++i)
    for (std::size_t j = i + 1; j < std::size(placed); ++j)
      EXPECT_FALSE(Overlap(placed[i], placed[j])) << i << j;
  EXPECT_GE(out.window.left, 100);
  EXPECT_GE(out.window.top, 50);
  EXPECT_LE(out.window.bottom, 750);
}

// The fakes are members of the fixture while Services keeps plain pointers to them, so TearDown
// takes them out again before they are destroyed.
class MessageDialogTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host_);
    Services::SetHelp(&help_);
  }
  void TearDown() override {
    Services::SetReportHost(nullptr);
    Services::SetHelp(nullptr);
  }
  static MessageRecord Record(unsigned style, const char* text) {
    MessageRecord record;
    record.style = style;
    record.text = text;
    record.caption = "OV11 Test";
    return record;
  }

  doubles::RecordingReportHost host_;
  doubles::RecordingHelp help_;
};

// Help texts come from the test, not from a help file.
class HelpfulMessageDlg : public CMessageDlg {
 public:
  using CMessageDlg::CMessageDlg;

 protected:
  // Just this one id has a text, so the record's helpId decides whether button 9 appears.
  bool HasHelpText(int helpId) override { return helpId == 15100; }
  std::string HelpText(int) override { return "Reduce the time step."; }
};

TEST_F(MessageDialogTest, ButtonsDefaultsAndIcon) {
  CMessageDlg yesNo(Record(0x24, "Save changes?"), kMessageDialogTemplate, nullptr);
  yesNo.Initialize();
  EXPECT_EQ(yesNo.ButtonIds(), (std::vector<int>{6, 7}));
  EXPECT_EQ(yesNo.Button(6)->text().toStdString(), "Yes");
  EXPECT_TRUE(yesNo.Button(6)->isDefault());
  EXPECT_FALSE(yesNo.Button(7)->isDefault());
  EXPECT_EQ(yesNo.Icon(), MessageIcon::Question);
  EXPECT_EQ(yesNo.windowTitle().toStdString(), "OV11 Test");
  EXPECT_EQ(yesNo.Item<QLabel>(kMessageTextControl)->text().toStdString(), "Save changes?");
  EXPECT_EQ(yesNo.size(), QSize(yesNo.Layout().clientWidth, yesNo.Layout().clientHeight));

  CMessageDlg five(Record(6, "Replace?"), kMessageDialogTemplate, nullptr);
  five.Initialize();
  EXPECT_EQ(five.ButtonIds().size(), 5u);
  // Set 6 contains both 6 and 32, and the default goes to 32. The checks on the buttons make sure
  // that 6 doesn't keep the default mark as well.
  EXPECT_EQ(five.DefaultId(), 32);
  EXPECT_TRUE(five.Button(32)->isDefault());
  EXPECT_FALSE(five.Button(6)->isDefault());
  // The dialog isn't running an event loop; the click is handled directly and its id can be read
  // as the result.
  five.Button(33)->click();
  EXPECT_EQ(five.result(), 33);
}

TEST_F(MessageDialogTest, TimedMessageCountsDownAndStopsOnAButton) {
  host_.timeout = 3;
  MessageRecord record = Record(0, "Run finished.");
  record.timed = 1;
  // The host's timeout of 3 is raised to 10 by this flag, so the first text reads 10sec.
  record.timedAtLeast10 = 1;
  CMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  dialog.Initialize();
  EXPECT_EQ(dialog.Button(1)->text().toStdString(), "OK (10sec)");
  EXPECT_TRUE(dialog.Counting());
  // The tick is called by hand, so the test needs no waiting and each call counts one second.
  dialog.OnTimer();
  EXPECT_EQ(dialog.Button(1)->text().toStdString(), "OK (9sec)");
  dialog.Button(1)->click();
  EXPECT_FALSE(dialog.Counting());
  EXPECT_EQ(dialog.result(), 1);

  host_.timeout = 1;
  record.timedAtLeast10 = 0;
  CMessageDlg shortOne(record, kMessageDialogTemplate, nullptr);
  shortOne.Initialize();
  shortOne.OnTimer();  // at 0 it closes as if OK was pressed
  EXPECT_FALSE(shortOne.Counting());
  EXPECT_EQ(shortOne.result(), 1);
}

TEST_F(MessageDialogTest, ShowAgainBoxWritesTheFlag) {
  int showFlag = 1;
  MessageRecord record = Record(0x40, "Did you know you can drag parts?");
  // The record carries a pointer to the caller's flag, and the dialog writes through it when a
  // button is pressed, so the flag must outlive the dialog.
  record.showAgain = &showFlag;
  record.checkText = "Show this tip next time";
  CMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  dialog.Initialize();
  auto* check = dialog.Item<QCheckBox>(kMessageShowAgainControl);
  EXPECT_FALSE(check->isHidden());
  EXPECT_EQ(check->text().toStdString(), "Show this tip next time");
  check->setChecked(true);
  dialog.Button(1)->click();
  EXPECT_EQ(showFlag, 0);

  CMessageDlg without(Record(0, "Plain"), kMessageDialogTemplate, nullptr);
  without.Initialize();
  // The box exists in the dialog even without a flag and is merely hidden, so looking it up still
  // works.
  EXPECT_TRUE(without.Item<QCheckBox>(kMessageShowAgainControl)->isHidden());
}

TEST_F(MessageDialogTest, HelpButtonsExpandAndOpenTheHelp) {
  // The fake help ties message 15100 to topic 4711, the topic that button 34 must open further
  // down.
  help_.contextMessage = 15100;
  help_.context = 4711;
  MessageRecord record = Record(0x10, "Time step too small.");
  record.helpId = 15100;
  HelpfulMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  dialog.Initialize();
  EXPECT_EQ(dialog.ButtonIds(), (std::vector<int>{1, 9, 34}));
  EXPECT_GE(dialog.Layout().clientWidth, dialog.UnitsToPixelsX(kMessageHelpMinimumUnits));

  auto* help = dialog.Item<QPlainTextEdit>(kMessageHelpTextControl);
  // Taken before the first click: expanding adds the help box and 6 pixels to this height, and
  // collapsing must restore the size exactly.
  const QSize collapsed = dialog.size();
  dialog.Button(9)->click();
  EXPECT_TRUE(dialog.Expanded());
  EXPECT_FALSE(help->isHidden());
  EXPECT_EQ(help->toPlainText().toStdString(), "Reduce the time step.");
  EXPECT_EQ(dialog.height(), collapsed.height() + help->height() + 6);
  EXPECT_GT(help->y(), dialog.Button(9)->geometry().bottom());
  EXPECT_LE(help->geometry().bottom(), dialog.height());
  dialog.Button(9)->click();
  EXPECT_FALSE(dialog.Expanded());
  EXPECT_EQ(dialog.size(), collapsed);

  dialog.Button(34)->click();
  EXPECT_EQ(help_.topics, std::vector<int>{4711});
  EXPECT_EQ(dialog.result(), 0);  // the help file leaves the dialog open
}

TEST_F(MessageDialogTest, ContextLinesAndSourceText) {
  MessageRecord record = Record(0x30, "Unknown parameter.");
  record.linesInDialog = 1;
  record.lines = {{"Part:", "X1.R5"}, {"File:", "amp.cir"}};
  record.hasSourceText = true;
  std::string source;
  for (int i = 0; i < 30; ++i) source += "R" + std::to_string(i) + " 1 2 1k\n";
  record.sourceText = source;
  // The end of the span is exclusive. The source begins with "R0 1 2 1k", so characters 3 and 4
  // are the digit 1 and the space after it.
  record.spanStart = 3, record.spanEnd = 5;
  CMessageDlg dialog(record, kMessageDialogTemplate, nullptr);
  dialog.Initialize();
  auto* lines = dialog.Item<QPlainTextEdit>(kMessageLinesControl);
  EXPECT_FALSE(lines->isHidden());
  // The text edit gives line ends back as a plain newline, although the line text is built with CR
  // and LF.
  EXPECT_EQ(lines->toPlainText().toStdString(), "Part:\tX1.R5\nFile:\tamp.cir");
  const int lineHeight = QFontMetrics(lines->font()).height();
  EXPECT_EQ(dialog.Layout().lines.bottom - dialog.Layout().lines.top, lineHeight * 2 + 4);
  auto* sourceBox = dialog.Item<QTextEdit>(kMessageSourceControl);
  EXPECT_EQ(sourceBox->textCursor().selectedText().toStdString(), "1 ");
  const int sourceLine = QFontMetrics(sourceBox->font()).height();
  // Thirty source lines count as twenty, each one pixel less than the font's line height, unless
  // the box is taller than that.
  EXPECT_EQ(dialog.Layout().source.bottom - dialog.Layout().source.top,
            std::max(sourceBox->height(), (sourceLine - 1) * 20));
}

TEST_F(MessageDialogTest, ModelessDialogOwnsItsTexts) {
  CMessageDlg* dialog = nullptr;
  {
    // The record is on the heap so that it can really be destroyed while the dialog is still open.
    auto record = std::make_unique<MessageRecord>(Record(0, "Simulation stopped at 2.5ms."));
    record->caption = "OV11 Transient";
    record->lines = {{"Part:", "Q3"}};
    record->linesInDialog = 1;
    dialog = CreateModelessMessageDialog(*record, nullptr);
    // The reporting call returns and its record goes away.
    record->text.assign(64, 'x');
    // The text was overwritten just before and the record is now gone. The checks below can hold
    // only if the dialog kept its own copies of the text, the caption and the lines.
    record.reset();
  }
  QApplication::processEvents();
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->Item<QLabel>(kMessageTextControl)->text().toStdString(), "Simulation stopped at 2.5ms.");
  EXPECT_EQ(dialog->windowTitle().toStdString(), "OV11 Transient");
  EXPECT_EQ(dialog->Record().lines[0].text, "Q3");
  dialog->close();
  QApplication::processEvents();
}

}  // namespace
}  // namespace orvx
