/*
 * Checks how the property sheet arranges its pages in a tree, when it starts them and how it
 * closes. The test pages write their start, OK and cancel calls to one shared log, so a test can
 * compare the exact order and also see which pages were left alone. Pages are added first, then
 * Initialize builds the tree and starts the active page; later pages start when they are chosen.
 */
#include "desktop/gui/tree_property_sheet.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Shared by the pages of all tests in the file, so the fixture clears it before each test.
std::vector<std::string> g_log;

class LoggingPage : public CPropertyPage2 {
 public:
  explicit LoggingPage(const std::string& title, bool stayOpen = false)
      : CPropertyPage2(0, title), stayOpen_(stayOpen) {}

 protected:
  bool OnInitDialog() override {
    g_log.push_back("init " + Caption());
    return true;
  }
  void OnOK() override {
    g_log.push_back("ok " + Caption());
    // The page objects to closing by telling its sheet, after it has logged the call.
    if (stayOpen_)
      if (CPropertySheet2* sheet = GetParentSheet()) sheet->SetAbortClose();
  }
  void OnCancel() override { g_log.push_back("cancel " + Caption()); }

 private:
  bool stayOpen_;
};

class TreePropertySheetTest : public QtAppTest {
 protected:
  void SetUp() override { g_log.clear(); }
};

TEST_F(TreePropertySheetTest, GroupsPagesUnderOneItemAndMakesPagesWhenChosen) {
  CTreePropertySheet sheet("Preferences", nullptr, nullptr, nullptr);
  sheet.AddPage(new LoggingPage("General"), "Options");
  sheet.AddPage(new LoggingPage("Sliders"));
  sheet.AddPage(new LoggingPage("Analysis"), "Options");
  // The group is found without regard to case, so this page joins "Options" and no fourth top item
  // appears.
  sheet.AddPage(new LoggingPage("Circuit"), "options");
  sheet.AddPage(new LoggingPage("Rainbow"));
  sheet.Initialize();
  QTreeWidget* tree = sheet.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  QTreeWidgetItem* group = tree->topLevelItem(0);
  EXPECT_EQ(group->text(0), "Options");
  // Children keep the order in which they were added, even with an ungrouped page added in
  // between.
  ASSERT_EQ(group->childCount(), 3);
  EXPECT_EQ(group->child(1)->text(0), "Analysis");
  EXPECT_EQ(group->child(2)->text(0), "Circuit");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "Sliders");
  EXPECT_EQ(tree->topLevelItem(2)->text(0), "Rainbow");
  // Only the first page has started; the title joins caption and page.
  EXPECT_EQ(g_log, std::vector<std::string>{"init General"});
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Preferences:General");
  EXPECT_FALSE(sheet.Button(kSheetApplyId)->isEnabled());
  tree->setCurrentItem(tree->topLevelItem(2));
  // Pages are numbered in the order they were added, not by tree position: Rainbow is the third
  // top item but page 4.
  EXPECT_EQ(sheet.GetActivePage(), sheet.Page(4));
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Preferences:Rainbow");
  // The group item shows its first page.
  tree->setCurrentItem(group);
  // With a group item current there is no active page object, although the index still names the
  // page on show. Code that uses GetActivePage must allow for null.
  EXPECT_EQ(sheet.GetActivePage(), nullptr);
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  sheet.SetActivePage(99);  // outside: nothing
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  // Pages that were never opened get no cancel call, so Sliders, Analysis and Circuit are missing
  // from the log.
  sheet.reject();
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"init General", "init Rainbow", "cancel General", "cancel Rainbow"}));
}

TEST_F(TreePropertySheetTest, APageCanKeepTheSheetOpenAndTheStoreRemembersThePage) {
  int store = 7;  // beyond the pages: the first page
  CTreePropertySheet sheet("", nullptr, nullptr, &store);
  sheet.AddPage(new LoggingPage("A", true));
  sheet.AddPage(new LoggingPage("B"));
  sheet.Initialize();
  // The index 7 does not fit two pages, so page 0 is opened and the stored value is corrected at
  // once.
  EXPECT_EQ(store, 0);
  sheet.SetActivePage(1);
  EXPECT_EQ(store, 1);
  g_log.clear();
  // OK goes through the pages from the first, not from the active one, and stops at A because A
  // asked to stay open.
  sheet.OnOK();
  EXPECT_EQ(g_log, std::vector<std::string>{"ok A"});  // B's OK never ran
  EXPECT_FALSE(sheet.Ended());
  // Applying marks a change as taken, Apply lights on a change.
  sheet.Page(1)->setWindowModified(true);
  EXPECT_TRUE(sheet.Button(kSheetApplyId)->isEnabled());
}

}  // namespace
}  // namespace orvx
