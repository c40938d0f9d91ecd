// The styles, slider and rainbow pages of the preferences: their edits,
// their defaults and Cancel putting the settings back.
#include "desktop/windows/dialogs/preference_pages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tree_property_sheet.h"
#include "shell/prefs/rainbow_colors.h"

namespace orvx {
namespace {

// Opens one preferences page at a time in a bare sheet, calls its handlers or clicks its controls,
// and closes the sheet with accept or reject. The style page changes the program's list at once,
// so reject has to restore it, while the rainbow page edits a working list that reaches the
// program on accept. The settings are global, so the fixture resets them around the tests.
class PreferencePagesTest : public QtAppTest {
 protected:
  void SetUp() override {
    ResetTextStyles();
    ResetRainbowColors();
    ResetSliderDefaults();
  }
  // The same resets run after a test, so its edits don't leak into tests outside this fixture.
  void TearDown() override { SetUp(); }
  // Initialises the sheet only after adding the page, so the page comes back already filled from
  // the settings. Whatever a test wants shown must be set before this call.
  template <typename Page>
  Page* Open(CTreePropertySheet& sheet) {
    auto* page = new Page;
    sheet.AddPage(page);
    sheet.Initialize();
    return page;
  }
};

TEST_F(PreferencePagesTest, RainbowEntriesAreAddedDeletedMovedAndResetOnTheWorkingList) {
  SetRainbowColors({0x0000FF, 0x00FF00, 0xFF0000});
  CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = Open<CPrefRainbowPage>(sheet);
  RainbowListBox* list = page->List();
  ASSERT_EQ(list->count(), 3);
  // Entries are shown as lower-case hex without leading zeros: 0x0000FF reads "ff".
  EXPECT_EQ(list->item(0)->text(), "ff");
  EXPECT_EQ(list->currentRow(), 0);
  page->OnUp();  // already first: unchanged, still modified
  EXPECT_EQ(page->Working(), (std::vector<ColorValue>{0x0000FF, 0x00FF00, 0xFF0000}));
  EXPECT_TRUE(page->isWindowModified());
  // Moving down swaps entries 0 and 1, and the selection follows the moved colour to row 1.
  page->OnDown();
  EXPECT_EQ(page->Working(), (std::vector<ColorValue>{0x00FF00, 0x0000FF, 0xFF0000}));
  EXPECT_EQ(list->currentRow(), 1);
  // The grid recolours the selected entry; Add puts the current colour after it.
  page->Grid().Button(13)->click();
  QApplication::processEvents();
  const ColorValue chosen = ProgramPalette()[13];
  EXPECT_EQ(page->Working()[1], chosen);
  // Row 1 is selected and holds the chosen colour, so the copy goes in at row 2 and becomes the
  // selection.
  page->OnAdd();
  EXPECT_EQ(page->Working(), (std::vector<ColorValue>{0x00FF00, chosen, chosen, 0xFF0000}));
  EXPECT_EQ(list->currentRow(), 2);
  // A drag to the top reorders the working list as the list shows it.
  list->model()->moveRow(QModelIndex(), 3, QModelIndex(), 0);
  // Row 3, 0xFF0000, is now first and the other three have each moved down by one.
  EXPECT_EQ(page->Working(), (std::vector<ColorValue>{0xFF0000, 0x00FF00, chosen, chosen}));
  // Only the new length is checked, so the test doesn't depend on which row is current after the
  // drag.
  page->OnDelete();
  EXPECT_EQ(page->Working().size(), 3u);
  // Nothing reaches the program's list before OK; Cancel keeps it.
  EXPECT_EQ(RainbowColors(), (std::vector<ColorValue>{0x0000FF, 0x00FF00, 0xFF0000}));
  // Defaults replaces the three remaining entries with 64, still only in the working list until
  // accept.
  page->OnDefaults();
  EXPECT_EQ(page->Working().size(), 64u);
  sheet.accept();
  EXPECT_EQ(RainbowColors().size(), 64u);
}

TEST_F(PreferencePagesTest, DeletingEveryRainbowEntryGreysTheButtonsAndOkLeavesOneBlack) {
  SetRainbowColors({0x0000FF});
  CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = Open<CPrefRainbowPage>(sheet);
  page->OnDelete();
  EXPECT_TRUE(page->Working().empty());
  EXPECT_FALSE(page->findChild<QWidget*>(QString::number(kRainbowDelete))->isEnabled());
  page->OnDelete();  // nothing selected: nothing happens
  // With no entry selected, a grid click has nothing to recolour and must not create an entry.
  page->Grid().Button(3)->click();
  QApplication::processEvents();
  EXPECT_TRUE(page->Working().empty());
  sheet.accept();
  // Accepting an empty list stores a single 0, so the program's list keeps at least one colour.
  EXPECT_EQ(RainbowColors(), std::vector<ColorValue>{0});
}

TEST_F(PreferencePagesTest, StylesAreAddedDeletedRenamedAndCancelRestoresThem) {
  CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = Open<CPrefStylePage>(sheet);
  auto* name = page->findChild<QLineEdit*>(QString::number(kStyleNameEdit));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Normal");
  // New appends to TextStyles() itself, so the tenth style is visible there before OK. It is
  // selected at index 9, after the nine built-in ones.
  page->OnNew();
  ASSERT_EQ(TextStyles().size(), 10u);
  EXPECT_EQ(TextStyles().back().name, "New Style");
  EXPECT_EQ(name->text(), "New Style");
  EXPECT_EQ(page->CurrentEntry(), 9);
  // The grid colours the style shown.
  page->Grid().Button(9)->click();
  // This 9 is a palette index; that the new style also sits at index 9 is a coincidence.
  EXPECT_EQ(TextStyles().back().font.colour, ProgramPalette()[9]);
  name->setText("Mine");
  // The handler is called directly, so the rename doesn't depend on which signal setText emits.
  page->OnNameChanged();
  EXPECT_EQ(TextStyles().back().name, "Mine");
  page->OnDelete();
  EXPECT_EQ(TextStyles().size(), 9u);
  // Deleting the last entry selects the one before it: index 9 goes and 8, "Hot", is shown.
  EXPECT_EQ(page->CurrentEntry(), 8);
  EXPECT_EQ(name->text(), "Hot");
  sheet.reject();
  ASSERT_EQ(TextStyles().size(), 9u);
  EXPECT_EQ(TextStyles()[8].name, "Hot");
}

TEST_F(PreferencePagesTest, DeletingTheLastStyleGreysTheNameAndGridAndResetBringsTheNine) {
  // Cut to one style before the page opens, so a single delete empties the list.
  TextStyles().resize(1);
  CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = Open<CPrefStylePage>(sheet);
  auto* name = page->findChild<QLineEdit*>(QString::number(kStyleNameEdit));
  page->OnDelete();
  EXPECT_TRUE(TextStyles().empty());
  EXPECT_FALSE(name->isEnabled());
  EXPECT_FALSE(page->Grid().Enabled());
  page->OnDelete();  // nothing left: nothing happens
  // Reset must also work from an empty list: it refills it, enables the name field again and
  // selects the first style.
  page->OnReset();
  EXPECT_EQ(TextStyles().size(), 9u);
  EXPECT_TRUE(name->isEnabled());
  EXPECT_EQ(name->text(), "Normal");
  sheet.accept();
  EXPECT_EQ(TextStyles().size(), 9u);
}

TEST_F(PreferencePagesTest, SliderDefaultsShowAndCancelPutsTheSettingsBack) {
  // These values differ from the page's defaults (unchecked, 10, docked right), so both the
  // Defaults press and the later restore can be seen.
  SliderDefaults().showSlider = 1;
  SliderDefaults().stepText = "25";
  SliderDefaults().dockSide = kSliderDockFloat;
  CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = Open<CPrefSliderPage>(sheet);
  EXPECT_TRUE(page->findChild<QCheckBox*>(QString::number(kSliderShowCheck))->isChecked());
  EXPECT_EQ(page->findChild<QLineEdit*>(QString::number(kSliderStepEdit))->text(), "25");
  page->OnDefaults();
  EXPECT_FALSE(page->findChild<QCheckBox*>(QString::number(kSliderShowCheck))->isChecked());
  EXPECT_EQ(page->findChild<QLineEdit*>(QString::number(kSliderStepEdit))->text(), "10");
  EXPECT_TRUE(page->findChild<QRadioButton*>(QString::number(kSliderDockRight))->isChecked());
  EXPECT_STREQ(SliderDefaults().format.text, "3");
  // Reject undoes the Defaults press too: the step field went from 25 to 10, and the setting must
  // read 25 afterwards.
  sheet.reject();
  EXPECT_EQ(SliderDefaults().showSlider, 1);
  EXPECT_EQ(SliderDefaults().stepText, "25");
  EXPECT_EQ(SliderDefaults().dockSide, kSliderDockFloat);
}

}  // namespace
}  // namespace orvx
