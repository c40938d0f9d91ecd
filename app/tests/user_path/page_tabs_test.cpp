// The pages of a schematic as a user changes them: a right click beside
// the page tabs adds a page, a double click on its tab renames it, its
// tab's menu deletes it, and each step shows in the saved file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include "app/tests/user_path/tab_bar_clicks.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/tests/file_test_util.h"
#include "schematic/render/cir_tab_bar.h"

namespace orvx::testing {
namespace {

class PageTabsPath : public UserPathFixture {
 protected:
  // The page tab bar: what lies at the bottom left of the drawing window,
  // right of its four navigation buttons.
  static CCirTabBar* PageBarOf(QMdiSubWindow* window) {
    QWidget* content = window->widget();
    if (!content) return nullptr;
    QWidget* drawing = content->childAt(content->rect().center());
    if (!drawing) return nullptr;
    return dynamic_cast<CCirTabBar*>(drawing->childAt(QPoint(80, drawing->height() - 6)));
  }
  // The names of the [Page] sections of a saved circuit.
  static std::vector<std::string> SavedPageNames(const std::string& path) {
    std::vector<std::string> names;
    const std::string text = ReadWholeFile(path);
    std::size_t at = 0;
    while ((at = text.find("[Page]", at)) != std::string::npos) {
      const std::size_t name = text.find("Name=\"", at);
      if (name == std::string::npos) break;
      const std::size_t end = text.find('"', name + 6);
      names.push_back(text.substr(name + 6, end - name - 6));
      at = end;
    }
    return names;
  }
};

TEST_F(PageTabsPath, AddRenameAndDeleteAPageByItsTabs) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::vector<std::string> before = SavedPageNames(file);
  ASSERT_FALSE(before.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    user.Pump(200);
    CCirTabBar* bar = PageBarOf(frame);
    ASSERT_NE(bar, nullptr);
    const int tabs = bar->GetTabCount();

    // Beside the last tab: a schematic page goes after it and is shown.
    ASSERT_TRUE(ChooseFromPopup(user, bar, QPoint(bar->width() - 10, 6), "Add Schematic Page"));
    ASSERT_EQ(bar->GetTabCount(), tabs + 1);
    EXPECT_EQ(bar->GetTabName(tabs), "Page 1");
    EXPECT_EQ(bar->GetCurrentTab(), tabs);

    // A double click on its tab renames it.
    const QPoint added = TabCentre(bar, "Page 1");
    ASSERT_GE(added.x(), 0);
    user.AnswerDialogWithText("Rename", "Output", "OK");
    user.DoubleClick(bar, added);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    EXPECT_EQ(bar->GetTabName(tabs), "Output");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    std::vector<std::string> saved = SavedPageNames(file);
    EXPECT_EQ(saved.size(), before.size() + 1);
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Output"), saved.end());

    // Its tab's menu deletes it (nothing on it: no question).
    ASSERT_TRUE(ChooseFromPopup(user, bar, TabCentre(bar, "Output"), "Delete 'Output'"));
    EXPECT_EQ(bar->GetTabCount(), tabs);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_EQ(SavedPageNames(file), before);

    // Undo brings it back.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Delete Page"));
    EXPECT_EQ(bar->GetTabCount(), tabs + 1);
    EXPECT_EQ(bar->GetTabName(tabs), "Output");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    saved = SavedPageNames(file);
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Output"), saved.end());
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
