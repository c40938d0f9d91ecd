/*
 * Checks the colour grid's layout arithmetic without a window, then drives the popup, the dialogs
 * and the bound grid with simulated clicks. The choosers do not return until they are closed, so
 * the tests queue their user actions first and then open the window, whose event loop runs them.
 * Controls are looked up by object name, which is their numeric id in decimal. A test then checks
 * the return value, 1 or true for a stored choice and 0 for a cancelled one, and the colour or
 * line it passed by pointer.
 */
#include "desktop/gui/color_popup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPoint>
#include <QTimer>
#include <functional>

#include "desktop/gui/list_controls.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

RectI R(int l, int t, int r, int b) { return {l, t, r, b}; }
void ExpectRect(const RectI& got, const RectI& want, const char* what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

// Cells of 20 x 16 at (10, 60); text height 13: text buttons 20 high, 21 apart.
ColorGridLayoutInput Input(bool popup, bool none, bool more, bool def, bool effects, bool onePerRow) {
  ColorGridLayoutInput in;
  // The reference is the first colour cell, and its size sets that of the others. Eight columns of
  // 20 make the grid 160 wide, from x = 10 to 170, which is also the width of a full text row.
  in.reference = R(10, 60, 30, 76);
  in.textHeight = 13;
  in.popupMode = popup;
  in.none = none;
  in.moreColors = more;
  in.defaultButton = def;
  in.effects = effects;
  in.onePerRow = onePerRow;
  return in;
}

TEST(ColorGridLayout, PairsRowsAndTheGridTopFollowTheButtonsOffered) {
  // Popup 0x0D: None and Default share row 1, More Colors row 2.
  ColorGridLayout l = LayoutColorGrid(Input(true, true, true, true, false, false));
  // Text rows start at y = 2 and are 21 apart, so the second begins at 23 and the grid at 2 + 42 =
  // 44, although the reference cell is at 60. Two buttons sharing a row split the width of 160 at
  // x = 90.
  EXPECT_EQ(l.textRows, 2);
  ExpectRect(l.rects[kColorButtonNone], R(10, 2, 90, 22), "none");
  ExpectRect(l.rects[kColorButtonDefault], R(90, 2, 170, 22), "default");
  ExpectRect(l.rects[kColorButtonMore], R(10, 23, 170, 43), "more");
  ExpectRect(l.rects[0], R(10, 2 + 2 * 21, 30, 2 + 2 * 21 + 16), "first colour");
  ExpectRect(l.rects[63], R(150, 44 + 7 * 16, 170, 44 + 8 * 16), "last colour");
  EXPECT_TRUE(l.rects[kColorButtonEffects].Empty());
  // Popup 0x4C: Default and More Colors each on a row of their own.
  l = LayoutColorGrid(Input(true, false, true, true, false, true));
  ExpectRect(l.rects[kColorButtonDefault], R(10, 2, 170, 22), "default alone");
  ExpectRect(l.rects[kColorButtonMore], R(10, 23, 170, 43), "more alone");
  // Dialog with Default and More Colors: one row above the grid, side by side.
  l = LayoutColorGrid(Input(false, false, true, true, false, false));
  // In a dialog the grid stays put and the text row is placed upwards from it: 60 - 21 = 39.
  ExpectRect(l.rects[kColorButtonDefault], R(10, 39, 90, 59), "dialog default");
  ExpectRect(l.rects[kColorButtonMore], R(90, 39, 170, 59), "dialog more");
  ExpectRect(l.rects[0], R(10, 60, 30, 76), "dialog grid stays");
  // More Colors with Effects pair up when neither None nor Default is there.
  l = LayoutColorGrid(Input(true, false, true, false, true, false));
  EXPECT_EQ(l.textRows, 1);
  ExpectRect(l.rects[kColorButtonEffects], R(90, 2, 170, 22), "effects");
}

TEST(ColorGridLayout, ThePaletteGapMovesTheEditableColoursDown) {
  ColorGridLayoutInput in = Input(false, false, true, false, false, false);
  in.paletteGap = true;
  const ColorGridLayout l = LayoutColorGrid(in);
  EXPECT_EQ(l.rects[15].top, 60 + 16);
  // Colour 15 ends the second row, which is not moved. Colour 16 starts the third, and the gap
  // above it is one cell height plus two thirds of another in whole numbers: 16 + 32 / 3 = 26, so
  // its top is 60 + 32 + 26 = 118.
  EXPECT_EQ(l.rects[16].top, 60 + 2 * 16 + 16 + (2 * 16) / 3);
}

class ColorChooserTest : public QtAppTest {
 protected:
  // An installed chooser may capture a test's local variables by reference, so it must not outlive
  // the test.
  void TearDown() override { SetCustomColorChooser(nullptr); }
  // Runs `user` on the first window that shows (a popup or a dialog).
  static void WhenShown(const std::function<void(QWidget*)>& user) {
    // The timer fires once, when the chooser's event loop first gets to it, and a popup is
    // preferred to a modal dialog. If neither is up the actions are dropped without a retry. The
    // function is captured by value because WhenShown has returned long before it runs.
    QTimer::singleShot(0, [user] {
      QWidget* w = QApplication::activePopupWidget();
      if (!w) w = QApplication::activeModalWidget();
      if (w) user(w);
    });
  }
  // Runs `user` once a modal dialog of type T shows.
  template <typename T>
  static void WhenDialog(const std::function<void(T*)>& user, int tries = 200) {
    // Looks again about every millisecond, up to 200 more times, because the wanted dialog may
    // open only after another window has closed. A modal dialog of another type fails the cast and
    // counts as not there yet.
    QTimer::singleShot(1, [user, tries] {
      if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget()))
        user(d);
      else if (tries > 0)
        WhenDialog<T>(user, tries - 1);
    });
  }
  static void Click(QWidget* window, int id) {
    auto* control = window->findChild<QAbstractButton*>(QString::number(id));
    // A failed assertion here leaves only Click; the caller's lambda carries on, so an Escape that
    // follows can still close the window.
    ASSERT_NE(control, nullptr) << id;
    control->click();
  }
  static void Escape(QWidget* window) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once and straight to the window, whichever control has the
    // focus.
    QApplication::sendEvent(window, &escape);
  }
};

TEST_F(ColorChooserTest, APopupChoiceClosesItAndEscapeKeepsTheValue) {
  const Palette palette = ProgramPalette();
  // The first colour, one inside the second row and the last one, so a wrong offset between button
  // ids and palette indexes would show.
  for (const int index : {0, 9, 63}) {
    ColorValue colour = 0x123456;
    WhenShown([index](QWidget* p) { Click(p, kColorPopupFirstSwatch + index); });
    EXPECT_TRUE(ShowLineEffectsPopup(nullptr, &colour, kColorPopupTextColour, QPoint(100, 100)));
    EXPECT_EQ(colour, palette[static_cast<std::size_t>(index)]) << index;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(CurrentColorPopup(), nullptr);
  }
  ColorValue colour = palette[3];
  WhenShown([](QWidget* p) { Click(p, kColorPopupNoneId); });
  EXPECT_TRUE(ShowLineEffectsPopup(nullptr, &colour, kColorPopupFillColour, QPoint(100, 100)));
  EXPECT_EQ(colour, ColorNone);

  colour = palette[5];
  bool open = false;
  WhenShown([&](QWidget* p) {
    // CurrentColorPopup is valid only while the popup is up, so it is compared in here and the
    // outcome is checked afterwards. Capturing locals by reference is fine, as ShowColorPopup
    // returns only after the popup has closed.
    open = CurrentColorPopup() == p;
    Click(p, kColorPopupFirstSwatch + 2);  // the working value changes...
    Escape(p);                             // ...and Escape puts it back
  });
  EXPECT_EQ(ShowColorPopup(nullptr, &colour, nullptr, nullptr, kColorPopupTextColour, QPoint(50, 50)), 0);
  EXPECT_TRUE(open);
  EXPECT_EQ(colour, palette[5]);
  // A click elsewhere hides the popup: that cancels too.
  WhenShown([](QWidget* p) {
    Click(p, kColorPopupFirstSwatch + 2);
    p->hide();
  });
  EXPECT_EQ(ShowColorPopup(nullptr, &colour, nullptr, nullptr, kColorPopupTextColour, QPoint(50, 50)), 0);
  EXPECT_EQ(colour, palette[5]);
  EXPECT_EQ(CurrentColorPopup(), nullptr);
}

TEST_F(ColorChooserTest, PopupFlagsChooseTheTextButtons) {
  struct Case {
    int flags;
    std::vector<int> present, absent;
  };
  // Each row pairs a flag value with the ids that must and must not be there. For example 0x08
  // alone offers More Colors, and 0x0D, which adds 0x05 to it, brings None and Default as well.
  const Case cases[] = {
      {0x08, {kColorPopupMoreId}, {kColorPopupNoneId, kColorPopupDefaultId, kColorPopupEffectsId}},
      {0x0D, {kColorPopupNoneId, kColorPopupDefaultId, kColorPopupMoreId}, {kColorPopupEffectsId}},
      {0x2F, {kColorPopupNoneId, kColorPopupDefaultId, kColorPopupMoreId, kColorPopupEffectsId}, {}},
      {0x49, {kColorPopupNoneId, kColorPopupMoreId}, {kColorPopupDefaultId, kColorPopupEffectsId}},
  };
  for (const Case& c : cases) {
    ColorValue colour = 0;
    // The lambda only collects ids, so that it reaches Escape whatever it finds and the popup
    // closes. The checks follow once the popup is gone, labelled with the flags.
    std::vector<int> missing, extra;
    QString noneText;
    WhenShown([&](QWidget* p) {
      for (int id : c.present)
        if (!p->findChild<QAbstractButton*>(QString::number(id))) missing.push_back(id);
      for (int id : c.absent)
        if (p->findChild<QAbstractButton*>(QString::number(id))) extra.push_back(id);
      Escape(p);
    });
    ShowColorPopup(nullptr, &colour, nullptr, nullptr, c.flags, QPoint(10, 10));
    EXPECT_TRUE(missing.empty()) << c.flags;
    EXPECT_TRUE(extra.empty()) << c.flags;
  }
}

TEST_F(ColorChooserTest, MoreColorsClosesThePopupAndOpensTheChooserOnTheUnchangedValue) {
  // Starts at a value that differs from the colour passed in, so the later check also proves that
  // the chooser was called.
  ColorValue seen = 1;
  SetCustomColorChooser([&](QWidget*, ColorValue* c) {
    seen = *c;
    *c = 0x00AA55;
    // Returning true accepts the colour written above, which then becomes the popup's result with
    // a return value of 1.
    return true;
  });
  ColorValue colour = 0x112233;
  WhenShown([](QWidget* p) { Click(p, kColorPopupMoreId); });
  EXPECT_EQ(ShowColorPopup(nullptr, &colour, nullptr, nullptr, 0x08, QPoint(10, 10)), 1);
  EXPECT_EQ(seen, 0x112233u);
  EXPECT_EQ(colour, 0x00AA55u);
}

TEST_F(ColorChooserTest, LineModeNoneResetsTheLineAndEffectsRestoresItOnCancel) {
  LineEffects line{3, 4, 0x1001, 0xFFFF};
  ColorValue colour = 0xFF;
  WhenShown([](QWidget* p) { Click(p, kColorPopupNoneId); });
  EXPECT_EQ(ShowColorPopup(nullptr, &colour, &line, nullptr, 0x2F, QPoint(10, 10)), 1);
  EXPECT_EQ(colour, ColorNone);
  EXPECT_EQ(line.width, 255);
  EXPECT_EQ(line.style, 255);
  // None sets width and style to 255, the value the line dialog shows as "Default", and clears the
  // line ends. The mask of ends that apply is left as it was, since it describes the line and not
  // the choice.
  EXPECT_EQ(line.lineEnds, 0);
  EXPECT_EQ(line.lineEndsApply, 0xFFFF);

  line = {3, 4, 0x1001, 0xFFFF};
  // Two windows follow each other here, so the second action is queued from within the first. It
  // waits for the line dialog by type, as the popup may still be closing when the timer first
  // fires.
  WhenShown([](QWidget* p) {
    Click(p, kColorPopupEffectsId);
    // The line dialog follows the popup; its Cancel puts the line back.
    WhenDialog<CColorLineEffectsDlg>([](CColorLineEffectsDlg* d) { Escape(d); });
  });
  EXPECT_EQ(ShowColorPopup(nullptr, &colour, &line, nullptr, 0x2F, QPoint(10, 10)), 0);
  EXPECT_EQ(line.width, 3);
  EXPECT_EQ(line.style, 4);
  EXPECT_EQ(line.lineEnds, 0x1001);
}

TEST_F(ColorChooserTest, TheLineDialogShowsAndKeepsDefaults) {
  LineEffects line{255, 255, 0, 0};
  WhenShown([](QWidget* d) {
    auto* width = d->findChild<QComboBox*>("18811");
    auto* style = d->findChild<QComboBox*>("18810");
    auto* end = d->findChild<QComboBox*>("18814");
    // A missing combo box yields an empty text or -1, which fails the check without a crash and
    // lets the OK click below still end the dialog.
    EXPECT_EQ(width ? width->currentText() : QString(), "Default");
    EXPECT_EQ(style ? style->currentData().toInt() : -1, 255);
    EXPECT_FALSE(end && end->isEnabled());  // this line can have no ends
    Click(d, kIdOk);
  });
  CColorLineEffectsDlg dialog(nullptr, &line);
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(line.width, 255);
  EXPECT_EQ(line.style, 255);
  EXPECT_EQ(line.lineEnds, 0);
}

TEST_F(ColorChooserTest, TheColorDialogStoresOnOkOnly) {
  ColorValue colour = 0x123456;
  WhenShown([](QWidget* d) {
    // The arguments false and true of ShowColorDialog offer Default but not None. Button ids in
    // this dialog are 19800 plus the button's place in the grid layout.
    EXPECT_NE(d->findChild<QAbstractButton*>(QString::number(19800 + kColorButtonDefault)), nullptr);
    EXPECT_EQ(d->findChild<QAbstractButton*>(QString::number(19800 + kColorButtonNone)), nullptr);
    Click(d, 19800 + kColorButtonDefault);
    Escape(d);
  });
  EXPECT_EQ(ShowColorDialog(nullptr, &colour, false, true), 0);
  EXPECT_EQ(colour, 0x123456u);
  WhenShown([](QWidget* d) {
    Click(d, 19800 + kColorButtonDefault);
    Click(d, kIdOk);
  });
  EXPECT_EQ(ShowColorDialog(nullptr, &colour, false, true), 1);
  EXPECT_EQ(colour, ColorDefault);
}

TEST_F(ColorChooserTest, AListBoundGridEditsTheSelectedItemOnly) {
  CDialog2 owner(10101, nullptr);
  owner.Initialize();
  auto* list = new QListWidget(&owner);
  std::vector<std::string> names{"Curve", "Axis", "Grid"};
  ColorValue colours[3] = {0x10, 0x20, 0x30};
  // The grid is declared after the owner, names and colours it gets bound to, so it is destroyed
  // before them.
  ColorButtonState grid;
  ColorButtonState::Binding b;
  b.owner = &owner;
  b.itemList = list;
  b.names = &names;
  b.colours = colours;
  b.itemCount = 3;
  b.defaultButton = true;
  b.initialSelection = 1;
  grid.Bind(b);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(ListBoxGetSelData(list), 1);
  grid.Button(kColorButtonDefault)->click();
  EXPECT_EQ(colours[1], ColorDefault);
  EXPECT_TRUE(grid.LookOf(kColorButtonDefault).chosen);
  EXPECT_FALSE(grid.LookOf(kColorButtonMore).chosen);
  // ColorDefault belongs to the Default button alone, so none of the palette cells may look chosen
  // as well.
  for (int k = 0; k < kPaletteSize; ++k) EXPECT_FALSE(grid.LookOf(k).chosen) << k;
  // A fill effect makes Effects look chosen even while choosing is off.
  colours[1] = FillEffectFlag + 2;
  grid.SetEnabled(false);
  EXPECT_TRUE(grid.LookOf(kColorButtonEffects).chosen);
  grid.SetEnabled(true);
  // Without a selection nothing changes.
  list->clearSelection();
  grid.Button(5)->click();
  EXPECT_EQ(colours[0], 0x10u);
  EXPECT_EQ(colours[1], FillEffectFlag + 2);
  EXPECT_EQ(colours[2], 0x30u);
  EXPECT_EQ(grid.LookOf(5).value, 0xC0C0C0u);
}

TEST_F(ColorChooserTest, RecordsOutsideTheirRangeAreNeitherReadNorWritten) {
  std::vector<ColorValue> records{1, 2};
  ColorButtonState grid;
  ColorButtonState::Binding b;
  // This binding reaches its colours through count, read and write functions instead of an array.
  // at() throws on a bad index, so a call that got past the grid's own range check would fail the
  // test. An index out of range reads as 0 and writes nothing.
  b.records = {[&] { return static_cast<int>(records.size()); }, [&](int i) { return records.at(i); },
               [&](int i, ColorValue c) { records.at(i) = c; }};
  grid.Bind(b);
  EXPECT_EQ(grid.GetItemColor(1), 2u);
  EXPECT_EQ(grid.GetItemColor(2), 0u);
  grid.SetItemColor(5, 9);
  grid.SetItemColor(-1, 9);
  EXPECT_EQ(records, (std::vector<ColorValue>{1, 2}));
}

TEST_F(ColorChooserTest, TheFillDialogTurnsAPlainColourIntoAFill) {
  ColorValue colour = 0x0000FF;
  WhenShown([](QWidget* d) {
    auto* dialog = dynamic_cast<CColorFillEffectsDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->PatternButton(0)->selected);  // pattern 0 in black on white
    // Pattern buttons have the ids 3703 plus the pattern number, so this picks pattern 7.
    Click(d, 3703 + 7);
    EXPECT_FALSE(dialog->PatternButton(0)->selected);
    Click(d, kIdOk);
  });
  ASSERT_EQ(RunFillEffects(nullptr, &colour, kFillEffectsPatterns, nullptr), 1);
  ASSERT_TRUE(colour & FillEffectFlag);
  // Removing the flag leaves the record number that GetFillPattern takes. The record holds pattern
  // 7 with white and black, the pair the dialog opened with; the plain colour 0x0000FF does not go
  // into it.
  const FillRecord* fill = GetFillPattern(static_cast<int>(colour & ~FillEffectFlag));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->kind, kFillPattern);
  EXPECT_EQ(fill->pattern, 7);
  EXPECT_EQ(fill->color1, 0xFFFFFFu);
  EXPECT_EQ(fill->color2, 0u);
  // Cancel leaves the value alone.
  const ColorValue before = colour;
  WhenShown([](QWidget* d) { Escape(d); });
  EXPECT_EQ(RunFillEffects(nullptr, &colour, kFillEffectsPatterns, nullptr), 0);
  EXPECT_EQ(colour, before);
}

}  // namespace
}  // namespace orvx
