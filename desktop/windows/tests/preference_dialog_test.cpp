// The preferences dialog and the default properties sheet as they look,
// their hint ids, and the language page's choice.
#include "desktop/windows/dialogs/preference_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QTreeWidget>
#include <memory>

#include "catalog/program_globals.h"
#include "engine/spice/model_text.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/dialogs/default_properties_sheet.h"
#include "desktop/windows/dialogs/pref_language_thread_pages.h"
#include "desktop/windows/dialogs/pref_option_pages.h"

namespace orvx {
namespace {

// Builds the preference sheets as real Qt widgets, drives them by page changes and clicks, and
// ends with OnOK or OnCancel. What is checked is partly on screen (titles, golden images, hint
// ids) and partly in program-wide settings that outlive the sheet. SetUp therefore stores the
// default preferences again before a test begins.
class PreferenceDialogTest : public QtAppTest {
 protected:
  void SetUp() override { SetDefaultPreferences(); }
  // Gives the first page whose dynamic type is Page or derives from it, or -1 when the sheet holds
  // none, so check the result before using it as an index.
  template <class Page>
  static int IndexOf(const CPropertySheet2& sheet) {
    for (int i = 0; i < sheet.PageCount(); ++i)
      if (dynamic_cast<Page*>(sheet.Page(i))) return i;
    return -1;
  }
};

TEST_F(PreferenceDialogTest, PreferencesOpenOnTheGeneralOptionsAndNameTheStatusBarHint) {
  // Declared before the dialog, so the style is still in force when the dialog is destroyed.
  GoldenStyleScope style;
  CPreferenceDlg dialog(nullptr);
  // Pages 0 and 7 are addressed by position below, so a changed page count stops the test here.
  ASSERT_EQ(dialog.PageCount(), 20);
  dialog.SetActivePage(0);
  dialog.Initialize();
  // The size is part of the golden image; another one would make the grab differ.
  dialog.resize(820, 560);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), "Preferences:General");
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "preferences_general.png"));
  // The tree names its pages' templates; the status-bar check its own prompt.
  EXPECT_EQ(PreferenceHintId(dialog, dialog.Tree()), 24153);
  dialog.SetActivePage(7);
  QApplication::processEvents();
  // The control's id, written as text, is its object name, so findChild can look it up. Its hint
  // id, 18432, is a separate number.
  auto* shown = dialog.findChild<QCheckBox*>("18174");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(PreferenceHintId(dialog, shown), 18432);
  dialog.OnCancel();
}

TEST_F(PreferenceDialogTest, DefaultSheetShowsTheTwoDFormats) {
  GoldenStyleScope style;
  CPreferencesDefaultSheet sheet(nullptr);
  const int format = IndexOf<CDefaultFormatPage>(sheet);
  ASSERT_GE(format, 0);
  sheet.SetActivePage(format);
  sheet.Initialize();
  // The title and the image below both depend on the format page being the one shown.
  sheet.SetActivePage(format);
  sheet.resize(860, 600);
  sheet.show();
  QApplication::processEvents();
  EXPECT_EQ(sheet.windowTitle(), "Default Properties:Format");
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "default_properties_2d_format.png"));
  sheet.OnCancel();
}

// Every page of both sheets starts (shown once), and Cancel leaves the
// defaults as they were.
TEST_F(PreferenceDialogTest, EveryPageOfBothSheetsStartsAndCancelKeepsTheDefaults) {
  // One 2D grid setting is read before either sheet exists and compared once both have been
  // cancelled.
  const int gridsBefore = Defaults().g2d.format.scaling.values[kGridsX];
  for (int which = 0; which < 2; ++which) {
    std::unique_ptr<CTreePropertySheet> sheet;
    if (which == 0) {
      sheet = std::make_unique<CPreferenceDlg>(nullptr);
    } else {
      sheet = std::make_unique<CPreferencesDefaultSheet>(nullptr);
    }
    sheet->Initialize();
    sheet->show();
    for (int i = 0; i < sheet->PageCount(); ++i) {
      sheet->SetActivePage(i);
      QApplication::processEvents();
      EXPECT_TRUE(sheet->Page(i)->Initialised()) << which << " " << sheet->Page(i)->Caption();
    }
    sheet->OnCancel();
  }
  EXPECT_EQ(Defaults().g2d.format.scaling.values[kGridsX], gridsBefore);
}

TEST_F(PreferenceDialogTest, LanguagePageOffersAutoAndStoresIt) {
  GetProgramGlobals().language = "GER";  // no such catalogue here
  CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = new CPrefLanguagePage;
  sheet.AddPage(page);
  sheet.Initialize();
  QListWidget* list = page->List();
  // The list needs the automatic entry and at least one catalogue.
  ASSERT_GE(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "<Auto>");
  EXPECT_TRUE(list->selectedItems().isEmpty()) << "a missing catalogue selects nothing";
  list->setCurrentRow(0);
  sheet.OnOK();
  // The row reads "<Auto>" but is stored without the brackets.
  EXPECT_EQ(GetProgramGlobals().language, "Auto");
  // The global outlives this test, so it is set by hand for the tests that follow.
  GetProgramGlobals().language = "AUTO";
}

// "Sort Model Parameters" takes effect when the page is confirmed, not
// only when the settings are read at the next start.
TEST_F(PreferenceDialogTest, SortModelParametersActsOnOk) {
  // Starting from 1, the first pass finds the box checked and clears it to 0; the second opens a
  // new sheet, finds it unchecked and sets 1 again.
  SortModelParametersSetting() = 1;
  for (const bool on : {false, true}) {
    CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
    sheet.AddPage(new CPrefOptionsGeneralPage);
    sheet.Initialize();
    auto* box = sheet.findChild<QCheckBox*>("19742");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isChecked(), !on);
    box->click();
    sheet.OnOK();
    EXPECT_EQ(SortModelParametersSetting(), on ? 1 : 0);
  }
}

}  // namespace
}  // namespace orvx
