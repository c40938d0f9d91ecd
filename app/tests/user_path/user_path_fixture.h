// The fixture of the user-path tests: one application for the test
// program, a scratch folder that is the program's root, and the examples
// copied into it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {

class UserPathFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  // A copy of an example in the scratch folder.
  std::string Example(const std::string& name) {
    dir_.Write(name, ReadWholeFile(std::string(ORVX_EXAMPLES) + "/" + name));
    return dir_.Path(name);
  }
  // The command line that opens the file with the scratch folder as root.
  std::vector<std::string> Arguments(const std::string& file) {
    std::string root = dir_.Path("");
    if (root.back() == '/') root.pop_back();
    return {"/ROOT:" + root, "/NOLOGO", file};
  }
  // The example schematic's window (or the circuit window with the title)
  // up, then its Transient limits chosen from the Analysis menu: the limits
  // dialog, null when it did not come.
  static QWidget* OpenSchematicTransientLimits(UserPath& user, const char* window = "rc_lowpass_schematic") {
    QWidget* limits = nullptr;
    if (!user.WaitUntil([&] { return user.FindWindow(window) != nullptr; }) ||
        !user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }) ||
        !user.ChooseMenu("Analysis", "Transient..."))
      return nullptr;
    user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; });
    return limits;
  }
  // The same limits, then their Run button clicked: the limits dialog,
  // null when it or its Run button did not come.
  static QWidget* RunSchematicTransientFromLimits(UserPath& user,
                                                  const char* window = "rc_lowpass_schematic") {
    QWidget* limits = OpenSchematicTransientLimits(user, window);
    QPushButton* run = limits ? ControlWithText<QPushButton>(limits, "Run") : nullptr;
    if (!run) return nullptr;
    user.Click(run, run->rect().center());
    return limits;
  }
  // The batch program's numeric output of the file with the switch.
  static std::string BatchOutput(const std::string& name, const std::string& text,
                                 const std::string& switches, const std::string& extension) {
    ScratchFolder batch;
    batch.Write(name, text);
    batch.Write("b.txt", name + " " + switches + "\n");
    const std::string command = "cd '" + batch.Path("") + "' && HOME='" + batch.Path("") + "' '" +
                                ORVX_BATCH_PROGRAM + "' @b.txt > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadWholeFile(batch.Path(std::filesystem::path(name).stem().string() + extension));
  }
  // A child control of the kind showing the text (a button's or check
  // box's label, an edit's contents), visible or not; null when none.
  template <class Control>
  static Control* ControlWithText(QWidget* parent, const QString& text) {
    for (Control* control : parent->findChildren<Control*>())
      if (control->text() == text) return control;
    return nullptr;
  }
  // Chooses a tree property sheet's page (the preferences) by a click on
  // its item in the sheet's tree; false when the sheet has no such page.
  static bool ChooseSheetPage(UserPath& user, QWidget* sheet, const QString& title) {
    auto* tree = sheet->findChild<QTreeWidget*>("1886");
    if (!tree) return false;
    const QList<QTreeWidgetItem*> found = tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    user.Click(tree->viewport(), tree->visualItemRect(found.front()).center());
    return true;
  }
  // The preferences' Main Tool Bars page, chosen: its list of bar groups
  // and the list of the chosen group's commands (null when not shown).
  struct MainBarsLists {
    QListWidget* groups = nullptr;
    QListWidget* commands = nullptr;
  };
  static MainBarsLists ChooseMainBarsPage(UserPath& user, QWidget* sheet) {
    ChooseSheetPage(user, sheet, "Main Tool Bars");
    MainBarsLists lists;
    for (QListWidget* list : sheet->findChildren<QListWidget*>())
      if (list->isVisible() && list->objectName() == "105")
        lists.groups = list;
      else if (list->isVisible() && list->objectName() == "110")
        lists.commands = list;
    return lists;
  }
  ScratchFolder dir_;

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "ov11_user_path_tests";
  static inline char* argv_[] = {name_, nullptr};
  static inline QApplication* app_ = nullptr;
};

}  // namespace orvx::testing
