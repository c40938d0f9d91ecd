// The grid-text sheet offscreen: its pages driven through their controls,
// OK, Apply and Cancel as the buttons run them.
#include "desktop/schematic_render/grid_text_sheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "circuit/cir_thread.h"
#include "core/profile/palette.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/text/rich_text.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/schematic_render/tests/app_scope.h"

namespace orvx {
namespace {

// Gives each sheet test a document with one grid text, "R1", and a report host that records
// message boxes instead of showing them. The members are built in the order written, so the
// application scope exists before the document and is the last to go.
struct SheetFixture {
  AppScope app;
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  doubles::RecordingReportHost host;
  GridTextItem* text = nullptr;

  SheetFixture() {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    text = doc->circuit.NewGridText();
    // A heap copy rather than the literal, because the sheet replaces this string when it writes
    // back.
    text->block.text = str_dup("R1");
    text->x = 40, text->y = 24;
    text->block.angle = 0;
  }
  // The service holds only a pointer to host, so it must be cleared before the member is
  // destroyed.
  ~SheetFixture() { Services::SetReportHost(nullptr); }

  // Controls are found by object name, which is the decimal id. The result is null when no child
  // has that name or when it is not a W, so the class asked for must fit the control.
  template <class W>
  static W* Control(QWidget& sheet, int id) {
    return sheet.findChild<W*>(QString::number(id));
  }
};

TEST(GridTextSheet, EditWritesBackOnceAndCancelAfterApplyRestores) {
  SheetFixture f;
  // As the tests use it, a text with false edits that text, while null with true adds new ones at
  // the given position. The later bool opens the sheet as a flag.
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  EXPECT_EQ(sheet.windowTitle(), "Grid Text");
  EXPECT_EQ(sheet.PageCount(), 2);  // no step page when editing
  SheetFixture::Control<QPlainTextEdit>(sheet, kTextPlainEdit)->setPlainText("R2\n");
  SheetFixture::Control<QLineEdit>(sheet, kTextAngleEdit)->setText("-450");
  // Apply writes to the text and leaves the sheet open. It also puts the stored angle back into
  // the field, so the user sees the value that was kept.
  sheet.OnApplyNow();
  EXPECT_STREQ(f.text->block.text, "R2");  // the trailing line end goes
  EXPECT_EQ(f.text->block.angle, 90);
  EXPECT_EQ(SheetFixture::Control<QLineEdit>(sheet, kTextAngleEdit)->text(), "90");
  // Kept to compare after Cancel: neither the second apply nor the cancel may add or remove an
  // undo step.
  const UndoRecord* step = f.doc->CurrentUndoRecord();
  EXPECT_EQ(f.doc->UndoMenuText(), "&Undo change text");
  // Two full turns, stored as 0.
  SheetFixture::Control<QLineEdit>(sheet, kTextAngleEdit)->setText("720");
  sheet.OnApplyNow();
  EXPECT_EQ(f.text->block.angle, 0);
  sheet.OnCancel();
  // Cancel goes back to the state at opening, not to that of the last apply. The text shows this,
  // since the angle was already 0 again.
  EXPECT_STREQ(f.text->block.text, "R1");
  EXPECT_EQ(f.text->block.angle, 0);
  EXPECT_EQ(f.doc->CurrentUndoRecord(), step);  // one step for the opening
}

TEST(GridTextSheet, DelimitersAndAnEmptiedEditorKeepWhatTheyMust) {
  SheetFixture f;
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  // An emptied editor does not empty the text: OK keeps "R1" but still stores the other fields.
  SheetFixture::Control<QPlainTextEdit>(sheet, kTextPlainEdit)->setPlainText("");
  SheetFixture::Control<QCheckBox>(sheet, kTextFormulaCheck)->setChecked(true);
  // Only the first two characters count as delimiters, so "{}<>" is stored as "{}".
  SheetFixture::Control<QLineEdit>(sheet, kTextDelimiterEdit)->setText("{}<>");
  sheet.OnOK();
  EXPECT_EQ(sheet.result(), 1);
  EXPECT_STREQ(f.text->block.text, "R1");
  EXPECT_STREQ(f.text->block.delimiters, "{}");
  EXPECT_EQ(f.text->block.formula, 1);
  // The first sheet has closed with OK, so a new one is opened on the same text. It starts from
  // "{}", which shows that an empty field stores the default "[]" rather than leaving the old
  // pair.
  CGridTextSheet again(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  again.Initialize();
  SheetFixture::Control<QLineEdit>(again, kTextDelimiterEdit)->setText("");
  again.OnOK();
  EXPECT_STREQ(f.text->block.delimiters, "[]");
}

TEST(GridTextSheet, FlagSheetHidesTheTextOnlyControls) {
  SheetFixture f;
  // The marker is set on the item and the flag argument is passed as well, so that item and sheet
  // agree.
  f.text->flags |= kGridTextFlagMarker;
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, true, 0, 1);
  // Shown, not just initialised, because isVisible is true only for a widget whose parents are on
  // screen too. isHidden asks only whether the control itself is hidden.
  sheet.show();
  EXPECT_EQ(sheet.windowTitle(), "Flag");
  for (int id : {kTextFormulaCheck, kTextPinItCheck, kTextEnableCheck})
    EXPECT_TRUE(SheetFixture::Control<QWidget>(sheet, id)->isHidden()) << id;
  EXPECT_TRUE(SheetFixture::Control<QWidget>(sheet, kTextDelimiterEdit)->isHidden());
  EXPECT_TRUE(SheetFixture::Control<QLabel>(sheet, kTextDelimiterLabel)->isHidden());
  // Lets the pending show and layout events run before visibility is read.
  QApplication::processEvents();
  EXPECT_TRUE(SheetFixture::Control<QWidget>(sheet, kTextAngleEdit)->isVisible());
  QToolBar* bar = sheet.TextPage()->FormatBar();
  EXPECT_FALSE(bar->findChild<QAction*>(QString::number(kCmdBuildCommand))->isEnabled());
  sheet.OnCancel();
}

TEST(GridTextSheet, AddSheetRefusesTooManyTextsOnTheStepPage) {
  SheetFixture f;
  // With no text to edit, the sheet collects settings for new texts: it gains the step page and
  // has no Apply.
  CGridTextSheet sheet(nullptr, f.doc.get(), nullptr, true, 80, 40, false, 0, 1);
  sheet.Initialize();
  ASSERT_EQ(sheet.PageCount(), 3);
  EXPECT_TRUE(sheet.Button(kSheetApplyId)->isHidden());
  SheetFixture::Control<QPlainTextEdit>(sheet, kTextPlainEdit)->setPlainText("C9");
  sheet.SetActivePage(2);
  // The step page opens on 1 column, x step 5, 1 row, y step 2.
  const int ids[] = {kStepColumns, kStepXStep, kStepRows, kStepYStep};
  const char* shown[] = {"1", "5", "1", "2"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SheetFixture::Control<QLineEdit>(sheet, ids[i])->text(), shown[i]);
  // 33 rows of 32 columns make 1056 texts, above the limit of 1024, though neither number is over
  // it alone.
  SheetFixture::Control<QLineEdit>(sheet, kStepRows)->setText("33");
  SheetFixture::Control<QLineEdit>(sheet, kStepColumns)->setText("32");
  // Leaves the step page before OK, so that the refusal has to bring page 2 back to show where the
  // wrong values are.
  sheet.SetActivePage(0);
  sheet.OnOK();
  EXPECT_EQ(sheet.result(), 0);  // still open
  EXPECT_EQ(sheet.ActiveIndex(), 2);
  // The message goes to the recording host, so no modal box stops the test.
  ASSERT_EQ(f.host.dialogs.size(), 1u);
  EXPECT_NE(f.host.dialogs[0].text.find("at most 1024 texts"), std::string::npos) << f.host.dialogs[0].text;
  SheetFixture::Control<QLineEdit>(sheet, kStepRows)->setText("1");
  SheetFixture::Control<QLineEdit>(sheet, kStepColumns)->setText("3");
  sheet.OnOK();
  ASSERT_EQ(sheet.result(), 1);
  // The texts are added after the sheet has closed with OK, one for each of the 3 columns in the
  // single row.
  EXPECT_EQ(sheet.AddTexts({}), 3);
  const auto* last = static_cast<const GridTextItem*>(f.doc->circuit.gridTexts.tail);
  // The number at the end of the text counts up with each copy: C9, C10, C11.
  EXPECT_STREQ(last->block.text, "C11");
  // The third column lies two steps from the start. The shown step of 5 is 40 units, so x is 160.
  EXPECT_EQ(last->x, 80 + 2 * 40);
}

TEST(GridTextSheet, FillNoneKeepsTheEditorBackgroundAndAGreyOutline) {
  SheetFixture f;
  f.text->style.fillColour = kTextColourNone;
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  auto* edit = SheetFixture::Control<QPlainTextEdit>(sheet, kTextPlainEdit);
  // Without a fill the editor keeps the background of the page around it, because there is no
  // colour to paint.
  EXPECT_EQ(edit->palette().color(QPalette::Base), sheet.TextPage()->palette().color(QPalette::Base));
  EXPECT_EQ(sheet.TextPage()->BarColour(kCmdFontBackColour), kTextColourNone);
  // The bar's colour is drawn into the button's icon, so it can only be checked by turning the
  // icon into pixels.
  const QImage bar = sheet.TextPage()
                         ->FormatBar()
                         ->findChild<QAction*>(QString::number(kCmdFontBackColour))
                         ->icon()
                         .pixmap(18, 16)
                         .toImage();
  // The left edge of the bar is grey; the pixel inside it, checked next, is fully transparent.
  EXPECT_EQ(bar.pixelColor(0, 12), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(bar.pixelColor(5, 13).alpha(), 0);  // an outline, not a filled bar
  // A chosen fill colour becomes the editor's background.
  int mode = 0;
  // Replaces the popup, which would wait for a click. It notes the mode asked for and answers
  // 0x0000FF, red in 0xBBGGRR order, which is why the editor's base becomes QColor(255, 0, 0).
  sheet.choosePopupColour = [&mode](std::uint32_t, int asked, QPoint) {
    mode = asked;
    return std::optional<std::uint32_t>(0x0000FF);
  };
  sheet.TextPage()->OnCommand(kCmdFontBackColour);
  EXPECT_EQ(mode, kColorPopupFillColour);
  // The editor shows the colour at once, while the text itself gets it only with OK.
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 0, 0));
  sheet.OnOK();
  EXPECT_EQ(f.text->style.fillColour, 0x0000FFu);
}

TEST(GridTextSheet, SymbolMenuInsertsTheChosenCharacter) {
  SheetFixture f;
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  // The caller owns the menu, so it is held here until the test ends.
  std::unique_ptr<QMenu> menu(sheet.TextPage()->BuildSymbolMenu());
  const QList<QAction*> submenus = menu->actions();
  ASSERT_EQ(submenus.size(), 10);
  EXPECT_EQ(submenus[0]->text(), "&Currency");
  // The characters sit in the submenus, so the search must go below the menu's direct children.
  QAction* euro = menu->findChild<QAction*>(QString::number(18256), Qt::FindChildrenRecursively);
  ASSERT_NE(euro, nullptr);
  // With everything selected the symbol replaces "R1" instead of being added to it.
  SheetFixture::Control<QPlainTextEdit>(sheet, kTextPlainEdit)->selectAll();
  euro->trigger();
  sheet.OnOK();
  // The text is stored in single bytes; 0x80 is the euro sign in Windows-1252.
  EXPECT_STREQ(f.text->block.text, "\x80");
}

TEST(GridTextSheet, FormattedTextIsEditedWithItsFormatting) {
  SheetFixture f;
  // A text with RTF opens in formatted mode without the box being clicked, and the rich editor
  // takes the place of the plain one.
  f.text->block.richText = str_dup("{\\rtf1\\ansi{\\b R1}}");
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  EXPECT_TRUE(sheet.TextPage()->FormattedMode());
  EXPECT_TRUE(SheetFixture::Control<QCheckBox>(sheet, kTextFormattedCheck)->isChecked());
  auto* rich = SheetFixture::Control<QTextEdit>(sheet, kTextRichEdit);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->toPlainText(), "R1");
  QToolBar* bar = sheet.TextPage()->FormatBar();
  EXPECT_TRUE(bar->findChild<QAction*>(QString::number(kCmdFontSuperscript))->isEnabled());
  // The "1" made plain with the bold button.
  QTextCursor cursor(rich->document());
  // Positions lie between characters, so moving from 1 to 2 with the anchor kept selects just the
  // "1".
  cursor.setPosition(1);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  rich->setTextCursor(cursor);
  // The selection is bold, so the command takes bold away from it and leaves the "R" alone.
  sheet.TextPage()->OnCommand(kCmdFontBold);
  sheet.OnOK();
  // The plain form is stored beside the RTF, and both must hold the same characters.
  EXPECT_STREQ(f.text->block.text, "R1");
  RichText stored;
  ASSERT_TRUE(stored.Load(f.text->block.richText)) << f.text->block.richText;
  EXPECT_EQ(stored.Plain(), "R1");
  // Formats holds one entry for each character, so index 0 is "R" and index 1 is "1".
  EXPECT_TRUE(stored.Formats()[0].bold);
  EXPECT_FALSE(stored.Formats()[1].bold);
}

TEST(GridTextSheet, SizeAndFaceGoToTheSelectionOfFormattedText) {
  SheetFixture f;
  f.text->block.richText = str_dup("{\\rtf1\\ansi ab}");
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  auto* rich = SheetFixture::Control<QTextEdit>(sheet, kTextRichEdit);
  QTextCursor cursor(rich->document());
  // Selects the "a" only. The "b" is there to show that the size does not spread past the
  // selection.
  cursor.setPosition(0);
  cursor.setPosition(1, QTextCursor::KeepAnchor);
  rich->setTextCursor(cursor);
  auto* size = SheetFixture::Control<QComboBox>(sheet, kTextSizeCombo);
  // The size is typed but no Enter follows, so OK must pick up the edit that is still pending.
  size->setEditText("20");
  sheet.OnOK();
  RichText stored;
  ASSERT_TRUE(stored.Load(f.text->block.richText)) << f.text->block.richText;
  // 20 points are the logical height -(96 * 20 / 72) = -26 at 96 dpi,
  // which is 390 twips: 39 half points (shown as 20 again).
  EXPECT_EQ(stored.Formats()[0].halfPoints, 39);
  EXPECT_NE(stored.Formats()[1].halfPoints, 39);
  EXPECT_LT(f.text->font.height, 0);  // the selection was not empty: the text's height follows
}

// Plain text has one style for all, so bold must be carried by more than half of the characters.
// In the first case 3 of 5 are bold and it stays; in the second 2 of 4 are, and the tie goes to
// not bold.
TEST(GridTextSheet, SwitchingToPlainTextVotesOnTheStyle) {
  const struct {
    const char* rtf;
    bool bold;
  } cases[] = {{"{\\rtf1{\\b abc}de}", true}, {"{\\rtf1{\\b ab}cd}", false}};
  for (const auto& c : cases) {
    SheetFixture f;
    f.text->block.richText = str_dup(c.rtf);
    // Starts without any style, so a bold bit at the end can only come from the characters.
    f.text->font.style = 0;
    CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
    sheet.Initialize();
    // A click, as a user would make it, so that the box changes state and its handler runs as
    // well.
    SheetFixture::Control<QCheckBox>(sheet, kTextFormattedCheck)->click();
    EXPECT_FALSE(sheet.TextPage()->FormattedMode());
    // Bit 4 of the style is bold. It is already set in the sheet's settings after the switch, and
    // OK then copies it to the text.
    EXPECT_EQ((sheet.settings.font.style & 4) != 0, c.bold) << c.rtf;
    sheet.OnOK();
    EXPECT_EQ(f.text->block.richText, nullptr);  // plain text now
    EXPECT_EQ((f.text->font.style & 4) != 0, c.bold) << c.rtf;
  }
}

TEST(GridTextSheet, SwitchingToFormattedTextKeepsTheTextInItsFont) {
  SheetFixture f;
  // The reverse direction: the bold of the whole font has to become the bold of each character.
  f.text->font.style = 4;  // bold
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  // Highlighting needs formatted text, so its button is disabled until the mode changes.
  EXPECT_FALSE(SheetFixture::Control<QToolBar>(sheet, kTextFormatBar)
                   ->findChild<QAction*>(QString::number(kCmdFontHighlight))
                   ->isEnabled());
  SheetFixture::Control<QCheckBox>(sheet, kTextFormattedCheck)->click();
  EXPECT_TRUE(sheet.TextPage()->FormattedMode());
  sheet.OnOK();
  ASSERT_NE(f.text->block.richText, nullptr);
  RichText stored;
  ASSERT_TRUE(stored.Load(f.text->block.richText));
  EXPECT_EQ(stored.Plain(), "R1");
  EXPECT_TRUE(stored.Formats()[0].bold);
}

TEST(GridTextSheet, EscapeInTheTextClosesTheSheetAsCancel) {
  SheetFixture f;
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.show();
  auto* edit = SheetFixture::Control<QPlainTextEdit>(sheet, kTextPlainEdit);
  // Gives Cancel a change to throw away; otherwise "R1" at the end would prove nothing.
  edit->setPlainText("changed");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes to the editor, where the focus would be, so this checks that Escape is passed on
  // to the sheet. sendEvent returns only after delivery and does not take ownership, so an event
  // on the stack will do.
  QApplication::sendEvent(edit, &escape);
  EXPECT_FALSE(sheet.isVisible());
  // Result 2 means cancelled; 1 is OK and 0 is a sheet still open.
  EXPECT_EQ(sheet.result(), 2);
  EXPECT_STREQ(f.text->block.text, "R1");
}

TEST(GridTextSheet, ColourPageStoresTheBorderColourAndWeight) {
  SheetFixture f;
  f.text->style.weight = 0;  // read as 1
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  sheet.Initialize();
  // Page 1 is made active before its controls are looked up.
  sheet.SetActivePage(1);
  auto* weight = SheetFixture::Control<QComboBox>(sheet, kTextWeightCombo);
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(weight->count(), 10);
  EXPECT_EQ(weight->currentText(), "1");
  // The list starts at weight 1, so index 3 is weight 4.
  weight->setCurrentIndex(3);
  // The buttons stand for palette entries; this one stores the entry at index 2.
  SheetFixture::Control<QToolButton>(sheet, 19802)->click();
  sheet.OnApplyNow();
  EXPECT_EQ(f.text->style.borderColour, ProgramPalette()[2]);
  EXPECT_EQ(f.text->style.weight, 4);
  // After Apply the sheet is still in use, so OK can store "none" over the colour that was just
  // applied.
  SheetFixture::Control<QPushButton>(sheet, kTextColourNoneButton)->click();
  sheet.OnOK();
  EXPECT_EQ(f.text->style.borderColour, kTextColourNone);
}

// The sheet of a new grid text as a user first sees it: the format bar
// with its combos, the empty editor, the fields, the three tabs. After an
// intended change regenerate with
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R GridTextSheet.GoldenImages
TEST(GridTextSheet, GoldenImagesOfANewText) {
  SheetFixture f;
  // Other font metrics would change every text in the picture, so a missing font ends the test
  // with its reason rather than with an image mismatch.
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  // Must come before the sheet, so that the widgets are built in the fixed style, and must last
  // until the picture is taken.
  GoldenStyleScope style;
  CGridTextSheet sheet(nullptr, f.doc.get(), nullptr, true, 80, 40, false, 0, 1);
  sheet.Initialize();
  // A fixed size, since a picture of another size could not match the stored one.
  sheet.resize(860, 440);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "grid_text_sheet_new.png"));
}

// BUILD_COMMAND on the text page: greyed on a flag sheet and without a
// builder; the builder gets the page's text as RTF in the page's font, a
// plain page takes back the command's plain form, a formatted result (the
// bold button) turns the page to formatted text, and a cancelled builder
// changes nothing.
TEST(GridTextSheet, BuildCommandEditsThePageText) {
  SheetFixture f;
  auto buildAction = [](QWidget& sheet) {
    return sheet.findChild<QToolBar*>()->findChild<QAction*>(QString::number(kCmdBuildCommand));
  };
  {
    CGridTextSheet flag(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, true, 0, 1);
    // The flag sheet does get a builder, so its disabled button is due to the flag alone. The
    // second sheet is an ordinary one without a builder.
    flag.buildCommand = [](QWidget*, std::string&, bool&) { return true; };
    flag.Initialize();
    EXPECT_FALSE(buildAction(flag)->isEnabled());
    CGridTextSheet none(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
    none.Initialize();
    EXPECT_FALSE(buildAction(none)->isEnabled());
  }
  CGridTextSheet sheet(nullptr, f.doc.get(), f.text, false, f.text->x, f.text->y, false, 0, 1);
  std::string given, answer;
  bool formatted = false, ok = true;
  // Plays the builder: it notes the RTF it was given, then returns false for a cancel or hands
  // over answer and formatted. It refers to these variables, so changing them between commands
  // steers the next call.
  sheet.buildCommand = [&](QWidget*, std::string& rtf, bool& wasFormatted) {
    given = rtf;
    if (!ok) return false;
    rtf = answer;
    wasFormatted = formatted;
    return true;
  };
  // The builder is set before this, as the button is found enabled right after.
  sheet.Initialize();
  ASSERT_TRUE(buildAction(sheet)->isEnabled());
  auto* plain = SheetFixture::Control<QPlainTextEdit>(sheet, kTextPlainEdit);
  plain->setPlainText(".MEAS m1 AVG v(1)");
  // The answer is RTF although the page is plain. With formatted still false, only its characters
  // are taken over.
  answer = WriteRichText(".MEAS m1 AVG v(1)", {}, {}, {});
  sheet.TextPage()->OnCommand(kCmdBuildCommand);
  RichText in;
  // What the builder received must load as RTF and hold exactly the editor's text, even though the
  // page has no formatting of its own.
  ASSERT_TRUE(in.Load(given));
  EXPECT_EQ(in.Plain(), ".MEAS m1 AVG v(1)");
  EXPECT_FALSE(in.FontName(in.Formats()[0].font).empty());                 // the page's face
  for (const RichFormat& c : in.Formats()) EXPECT_EQ(c, in.Formats()[0]);  // parentheses not coloured
  EXPECT_FALSE(sheet.TextPage()->FormattedMode());
  EXPECT_EQ(plain->toPlainText(), ".MEAS m1 AVG v(1)");
  ok = false;
  sheet.TextPage()->OnCommand(kCmdBuildCommand);
  EXPECT_EQ(plain->toPlainText(), ".MEAS m1 AVG v(1)");
  ok = true;
  formatted = true;
  RichFormat bold;
  bold.bold = true;
  // Five bold formats for eight characters: ".MEAS" is bold, and the characters past the end of
  // the list get the default format.
  answer = WriteRichText(".MEAS m2", std::vector<RichFormat>(5, bold), {}, {});
  sheet.TextPage()->OnCommand(kCmdBuildCommand);
  ASSERT_TRUE(sheet.TextPage()->FormattedMode());
  auto* rich = SheetFixture::Control<QTextEdit>(sheet, kTextRichEdit);
  EXPECT_EQ(rich->toPlainText(), ".MEAS m2");
  sheet.OnOK();
  EXPECT_STREQ(f.text->block.text, ".MEAS m2");
  ASSERT_NE(f.text->block.richText, nullptr);
  RichText out;
  ASSERT_TRUE(out.Load(f.text->block.richText));
  // One format for each of the eight characters, so index 6 is the "m", which lies beyond the bold
  // part.
  ASSERT_EQ(out.Formats().size(), 8u);
  EXPECT_TRUE(out.Formats()[0].bold);
  EXPECT_FALSE(out.Formats()[6].bold);
}

}  // namespace
}  // namespace orvx
