// The migration wizard in the running program: Migrate... from the menu, a
// place checked, the older settings file the search found, a check list
// with one line unchecked by its header, the transfer, the report, Finish;
// then the files on disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_library.h"
#include "schematic/library/migration.h"

namespace orvx::testing {
namespace {

namespace fs = std::filesystem;

// Answers the wizard's search with one fixed folder, so the result does not depend on what is
// installed on the machine that runs the test.
class OnePlace : public InstallationSource {
 public:
  // The folder is stored as given and not checked, so it may name one that does not exist, as the
  // cancel test does.
  explicit OnePlace(std::string folder) : folder_(std::move(folder)) {}
  std::vector<InstallationPlace> Places() override { return {{"Older installations", folder_}}; }

 private:
  std::string folder_;
};

// The helpers find controls by text or object name and work them with mouse and key events, so a
// disabled or covered control is not bypassed by a direct call.
class MigrationWizardPath : public UserPathFixture {
 protected:
  // The assertion returns from this helper only; the caller goes on with its next step after a
  // button was not found.
  static void Press(UserPath& user, QWidget* dialog, const QString& text) {
    QPushButton* button = Named<QPushButton>(dialog, text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    user.Click(button, button->rect().center());
  }
  // The list of the page on show.
  static QListWidget* ShownList(QWidget* sheet) {
    // Several pages hold a list with the object name 115, so visibility picks the one in use.
    // Fetch it again after each change of page; null means no such list is on show.
    for (QListWidget* list : sheet->findChildren<QListWidget*>("115"))
      if (list->isVisible()) return list;
    return nullptr;
  }
  // A line clicked, then Space toggles its check box, as with the keyboard.
  static void ToggleLine(UserPath& user, QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    // visualItemRect is in viewport coordinates, which is why both the click and the key go to the
    // viewport and not to the list itself.
    user.Click(list->viewport(), list->visualItemRect(item).center());
    QTest::keyClick(list->viewport(), Qt::Key_Space);
  }
  static std::vector<std::string> Lines(QListWidget* list) {
    std::vector<std::string> lines;
    // A null list gives no lines, so a page without a list shows up as a failed comparison and not
    // as a crash.
    for (int i = 0; list && i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
};

// A failed assertion inside a lambda ends that lambda only. What the wizard shows is therefore
// collected in variables out here and compared once Run has returned.
TEST_F(MigrationWizardPath, CarriesTheCheckedLinesOverAndWritesTheReport) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string older = dir_.Path("older/OV9");
  fs::create_directories(older + "/lib");
  // A library of exactly one part, which the transfer later reports as 1 out of 1 components.
  dir_.Write("older/OV9/mine.cmp",
             "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nProgram=Orvane\r\n\r\n[compdef]\r\nName=OLDPART\r\n"
             "Definition=Resistor\r\nShape=Resistor\r\nMask=6209\r\nPinCnt=2\r\nPin=\"Plus\",0,0\r\n"
             "Pin=\"Minus\",6,0\r\n");
  dir_.Write("older/OV9/lib/amp.mac", "macro\n");
  dir_.Write("older/OV9/lib/top.cir", "circuit\n");
  // These settings lead to the other files: ModelLibPath to the folder with the two macro files,
  // COMPONENT_FILE to the library. Each of them has its line in the expected check list.
  dir_.Write("older/OV9/orvx.dat", "[Main]\r\nFileType=ORVX.DAT\r\nVersion=9.00\r\nORVXDATA=" + older +
                                       "\r\nModelLibPath=" + older + "/lib\r\n\r\n[Component Files]\r\n"
                                       "COMPONENT_FILE=" + older + "/mine.cmp\r\n");
  OnePlace place(dir_.Path("older"));
  // The source is handed over as a pointer to a local, so it has to be reset before place goes out
  // of scope. No assertion stands between here and that reset at this level.
  SetInstallationSource(&place);
  std::vector<std::string> offered, listed, checkedAfterHeader, done;
  std::string settings;
  // Holds what isEnabled() returns, so false is the wanted value. Starting at true makes the test
  // fail if the handler never gets that far.
  bool disabledWhileUnchecked = true;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    {
      // The handler is set up before the menu item is chosen, because its steps work on the sheet
      // while that is open.
      WhenShown wizard("Migrate", [&](QWidget* sheet) {
        QListWidget* places = ShownList(sheet);
        ASSERT_TRUE(places && places->count() == 1);
        ToggleLine(user, places, 0);
        Press(user, sheet, "Next >");
        auto* combo = sheet->findChild<QComboBox*>("2004");
        // Cancel closes the sheet before the early return; a bare assertion here would leave it
        // open.
        if (!user.WaitUntil([&] { return combo->count() > 0; })) {
          ADD_FAILURE() << "nothing found";
          Press(user, sheet, "Cancel");
          return;
        }
        for (int i = 0; i < combo->count(); ++i) offered.push_back(combo->itemText(i).toStdString());
        Press(user, sheet, "Next >");
        QListWidget* list = ShownList(sheet);
        listed = Lines(list);
        // The macro header checks both macro lines.
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->text() == "---Macros---") ToggleLine(user, list, i);
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->checkState() == Qt::Checked)
            checkedAfterHeader.push_back(list->item(i)->text().toStdString());
        // Everything is checked with Check All, then the macro header takes its lines off again.
        Press(user, sheet, "Check All");
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->text() == "---Macros---") ToggleLine(user, list, i);
        disabledWhileUnchecked = Named<QPushButton>(sheet, "Finish")->isEnabled();
        Press(user, sheet, "Next >");
        done = Lines(ShownList(sheet));
        Press(user, sheet, "Report");
        Press(user, sheet, "Finish");
      });
      user.LetRun("Migrate");
      ASSERT_TRUE(user.ChooseMenu("File", "Migrate..."));
    }
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("migrate.txt") != nullptr; }));
    // Read while the program is still running, so the text is not one written at closing.
    settings = ReadWholeFile(dir_.Path("orvx.dat"));  // saved by Finish
    const int added = FindLibraryByFileName(dir_.Path("mine.cmp").c_str());
    EXPECT_GE(added, 0);
    // The library list outlives the run; the next test's folder has no such file.
    if (added >= 0) RemoveLibrary(added);
  });
  SetInstallationSource(nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(offered, std::vector<std::string>{older + "/orvx.dat"});
  const std::vector<std::string> expected = {
      "---User Settings---",
      "Merge " + older + "/orvx.dat into " + dir_.Path("orvx.dat"),
      "---Components---",
      "Copy " + older + "/mine.cmp to " + dir_.Path("mine.cmp"),
      "---Macros---",
      "Copy " + older + "/lib/amp.mac to " + dir_.Path("lib/amp.mac"),
      "Copy " + older + "/lib/top.cir to " + dir_.Path("lib/top.cir"),
  };
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(checkedAfterHeader,
            (std::vector<std::string>{expected[0], expected[1], expected[4], expected[5], expected[6]}));
  EXPECT_FALSE(disabledWhileUnchecked);  // Finish only on the last page
  // Four lines were still checked, but headers do no work, so two results remain: one merge and
  // one copy.
  EXPECT_EQ(done, (std::vector<std::string>{"Merged " + older + "/orvx.dat into " + dir_.Path("orvx.dat"),
                                            "Copied " + older + "/mine.cmp to " + dir_.Path("mine.cmp") +
                                                " (Migrated 1 out of 1 components)"}));
  // On disk: the new library with the older part, no macro copied, the
  // older installation untouched, the report, the kept settings.
  EXPECT_NE(ReadWholeFile(dir_.Path("mine.cmp")).find("Name=OLDPART"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_.Path("lib/amp.mac")));
  EXPECT_TRUE(fs::exists(older + "/mine.cmp"));
  const std::string report = ReadWholeFile(dir_.Path("migrate.txt"));
  // The test never touches a choice about duplicates, so this is the setting the wizard starts
  // with.
  EXPECT_NE(report.find("Duplicates=Keep existing"), std::string::npos) << report;
  EXPECT_NE(report.find(done[1]), std::string::npos) << report;
  EXPECT_EQ(report.find("---Macros---"), std::string::npos) << report;
  EXPECT_NE(settings.find("Title=\"ov9\""), std::string::npos) << settings;
  EXPECT_NE(settings.find(dir_.Path("mine.cmp")), std::string::npos) << settings;
}

// Cancel on page 3 after the older settings were read: nothing copied, the
// settings as they were.
TEST_F(MigrationWizardPath, CancelLeavesFilesAndSettingsAsTheyWere) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string older = dir_.Path("older/OV9");
  fs::create_directories(older + "/lib");
  dir_.Write("older/OV9/lib/amp.mac", "macro\n");
  dir_.Write("older/OV9/orvx.dat", "[Main]\r\nFileType=ORVX.DAT\r\nVersion=9.00\r\nModelLibPath=" + older +
                                       "/lib\r\n");
  // The file exists, so it is refused for its content and not for being absent.
  dir_.Write("notes.dat", "not a settings file\n");
  OnePlace place(dir_.Path("nowhere"));
  SetInstallationSource(&place);
  std::string before;
  // No page has the index -1, so a 1 at the end proves that the handler got past the refused file.
  int pageAfterBadFile = -1;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    before = ReadWholeFile(dir_.Path("orvx.dat"));
    {
      WhenShown wizard("Migrate", [&](QWidget* sheet) {
        Press(user, sheet, "Next >");  // no place checked: nothing found
        auto* combo = sheet->findChild<QComboBox*>("2004");
        user.Click(combo, combo->rect().center());
        QTest::keyClicks(combo->lineEdit(), QString::fromStdString(dir_.Path("notes.dat")));
        Press(user, sheet, "Next >");  // refused: the page stays
        pageAfterBadFile = sheet->findChild<QStackedWidget*>()->currentIndex();
        // Selecting the old text lets the typed path replace it; otherwise the second path would
        // be added to the first.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QString::fromStdString(older + "/orvx.dat"));
        Press(user, sheet, "Next >");
        Press(user, sheet, "Cancel");
      });
      user.LetRun("Migrate");
      // Arranged before the menu is chosen, since the box comes up while the handler above is
      // still at work on the sheet.
      user.AnswerDialog("", "OK");  // the refused file
      ASSERT_TRUE(user.ChooseMenu("File", "Migrate..."));
    }
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_FALSE(user.MessagesSeen().empty());
    EXPECT_NE(user.MessagesSeen()[0].find("notes.dat"), std::string::npos) << user.MessagesSeen()[0];
  });
  SetInstallationSource(nullptr);
  EXPECT_EQ(status, 0);
  // Page indexes count from 0, so 1 is the second page, where the settings file is named.
  EXPECT_EQ(pageAfterBadFile, 1);
  EXPECT_FALSE(fs::exists(dir_.Path("lib/amp.mac")));
  // A completed merge leaves a title with ov9 in the settings, as the test above checks; after
  // Cancel there must be no trace of it.
  EXPECT_EQ(ReadWholeFile(dir_.Path("orvx.dat")).find("ov9"), std::string::npos);
  EXPECT_FALSE(before.empty());
}

}  // namespace
}  // namespace orvx::testing
