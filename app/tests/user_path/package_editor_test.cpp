// The Package Editor in the running program: opened from the Windows menu,
// a package file loaded with its tool bar, a gate package made for a part
// chosen in the find-component dialog, its pin table filled and edited with
// keys, and the editor closed through its save question; the file it wrote
// is read back from disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_library.h"
#include "schematic/library/package_library.h"

namespace orvx::testing {
namespace {

class PackageEditorPath : public UserPathFixture {
 protected:
  // A library of its own with a three-pin gate "7400" and a "LM741".
  static int AddParts(const std::string& path) {
    const int index = AddComponentLibrary(path.c_str());
    ComponentLibrary* library = GetComponentLibrary(index);
    for (const auto& [name, pins] : {std::pair<const char*, int>{"7400", 3}, {"LM741", 5}}) {
      ComponentDef* def = library->AddDef();
      def->name = name;
      def->type = 22;
      for (int i = 0; i < pins; ++i) def->pins.push_back(PinDef{std::string(1, char('A' + i)), "", 0, 2 * i, 'a'});
    }
    library->RebuildIndex();
    return index;
  }
  static void Press(UserPath& user, QWidget* dialog, const QString& text) {
    QAbstractButton* button = Named<QPushButton>(dialog, text);
    if (!button) button = Named<QToolButton>(dialog, text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    ASSERT_TRUE(button->isEnabled()) << text.toStdString();
    user.Click(button, button->rect().center());
  }
  template <class W>
  static W* Control(QWidget* dialog, int id) {
    return dialog->findChild<W*>(QString::number(id));
  }
};

TEST_F(PackageEditorPath, GatePackageMadeFilledEditedAndSaved) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string packages = dir_.Write("gates.pkg",
                                          "[Main]\r\nFileType=PKG\r\nVersion=2.00\r\nCount=1\r\n[Data]\r\n"
                                          "M=SO8\r\nDEFAULT=Yes\r\nPinCnt=5\r\nComp=LM741\r\n");
  std::vector<std::string> rowsShown, gates, tabs;
  int visibleRows = 0;
  bool scrollShown = true, gateOfNcEnabled = true;
  QImage screen;
  std::vector<std::string> messages;
  std::string foundTab, foundItem;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    const int parts = AddParts(dir_.Path("parts.cmp"));
    user.AnswerDialogWithText("Load Package", packages, "Open");
    user.AnswerDialogWithKeys("Find Component", "7400", "OK");
    // Esc with the changes: Cancel stays in the editor, then Yes saves.
    user.AnswerDialog("Orvane", "Cancel");
    user.AnswerDialog("Orvane", "Yes");
    {
      WhenShown editing("Package Editor", [&](QWidget* dialog) {
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        Press(user, dialog, "Load");
        auto* library = Control<QComboBox>(dialog, 20434);
        EXPECT_TRUE(library->currentText().endsWith("gates.pkg")) << library->currentText().toStdString();
        Press(user, dialog, "New Gates");
        dialog->activateWindow();  // back from the chooser
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* pinCount = Control<QLineEdit>(dialog, 20402);
        user.Click(pinCount, pinCount->rect().center());
        QTest::keyClick(pinCount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pinCount, "14");
        QTest::keyClick(pinCount, Qt::Key_Tab);
        user.Pump();
        // Pin 7 connects to nothing: its gate becomes "*" and is fixed.
        auto* pin7 = Control<QComboBox>(dialog, 7006);
        pin7->setFocus();
        QTest::keyClick(pin7, Qt::Key_End);
        user.Pump();
        auto* tabBar = dialog->findChild<QTabBar*>(QString::number(20416));
        for (int i = 0; tabBar && i < tabBar->count(); ++i) tabs.push_back(tabBar->tabText(i).toStdString());
        for (int r = 0; r < 32; ++r) {
          auto* label = Control<QLabel>(dialog, 5000 + r);
          if (!label->isVisible()) continue;
          ++visibleRows;
          rowsShown.push_back(label->text().toStdString() + " " +
                              Control<QComboBox>(dialog, 7000 + r)->currentText().toStdString() + " " +
                              Control<QLineEdit>(dialog, 8000 + r)->text().toStdString());
          gates.push_back(Control<QComboBox>(dialog, 6000 + r)->currentText().toStdString());
        }
        gateOfNcEnabled = Control<QComboBox>(dialog, 6006)->isEnabled();
        scrollShown = dialog->findChild<QScrollBar*>(QString::number(20410))->isVisible();
        screen = dialog->grab().toImage();
        // Find: a pattern of the label; the package found is shown under its tab.
        user.AnswerDialogWithKeys("Find Package", "lm*", "OK");
        Press(user, dialog, "Find");
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        foundTab = tabBar->tabText(tabBar->currentIndex()).toStdString();
        auto* list = dialog->findChild<QListWidget*>(QString::number(20409));
        foundItem = list->currentItem() ? list->currentItem()->text().toStdString() : "";
        QTest::keyClick(dialog, Qt::Key_Escape);  // Cancel: still open
        user.Pump();
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
      });
      EXPECT_TRUE(user.ChooseMenu("Windows", "Package Editor..."));
    }
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    messages = user.MessagesSeen();
    RemoveLibrary(parts);  // the program's lists outlive this run
    for (int i = PackageLibraryCount() - 1; i >= 0; --i)
      if (GetPackageLibrary(i)->header.fileName == packages) RemovePackageLibrary(i);
  });
  EXPECT_EQ(status, 0);
  // The save question (answered Cancel, then Yes).
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("gates.pkg has changed. Save the changes?"), std::string::npos) << messages[0];
  EXPECT_EQ(tabs, (std::vector<std::string>{"7", "L", "other"}));
  EXPECT_EQ(visibleRows, 14);
  EXPECT_FALSE(scrollShown);  // all 14 pins fit
  ASSERT_EQ(rowsShown.size(), 14u);
  EXPECT_EQ(rowsShown[0], "Pin 1 A 1");
  EXPECT_EQ(rowsShown[6], "Pin 7 NC# 7");
  EXPECT_EQ(rowsShown[13], "Pin 14 B 14");
  EXPECT_EQ(gates, (std::vector<std::string>{"A", "A", "A", "B", "B", "B", "*", "C", "C", "D", "D", "D", "E", "E"}));
  EXPECT_FALSE(gateOfNcEnabled);
  EXPECT_FALSE(screen.isNull());
  EXPECT_EQ(foundTab, "L");
  EXPECT_EQ(foundItem, "LM741 SO8");
  const std::string written = ReadWholeFile(packages);
  EXPECT_NE(written.find("Comp=LM741"), std::string::npos) << written;
  EXPECT_NE(written.find("C=Yes\r\nDEFAULT=Yes\r\nPinCnt=14\r\nComp=7400\r\nP0=0,A\r\nP1=1,A\r\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("P6=NC#,*\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("P13=1,E\r\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace orvx::testing
