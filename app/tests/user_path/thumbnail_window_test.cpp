// The thumbnail of a plot as a user opens it: after a transient run the
// Thumbnail Plot button of the main tool bar opens a small plot dialog at
// the work area's top right (the button shown from the preferences' main
// bars page), hosting its own view over a copy of the main
// plot; Enter leaves it open, Esc closes it, and it comes back where the
// user left it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/shown_plot_grid.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/lists/doc_list.h"
#include "core/tests/file_test_util.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/view/plot_view_window.h"
#include "ui/windows/command_actions.h"

namespace orvx::testing {
namespace {

class ThumbnailWindowPath : public UserPathFixture {};

template <class T>
T* Labelled(QWidget* in, const QString& text) {
  for (T* w : in->findChildren<T*>())
    if (w->isVisible() && w->text().remove('&') == text) return w;
  return nullptr;
}

bool ClickItem(UserPath& user, QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchStartsWith);
  if (found.isEmpty()) return false;
  list->scrollToItem(found.front());
  const QRect rect = list->visualItemRect(found.front());
  user.Click(list->viewport(), QPoint(rect.right() - 4, rect.center().y()));
  return true;
}

QToolButton* ShownButtonFor(UserPath& user, int command) {
  QAction* action = CommandAction(command);
  for (QToolBar* bar : user.MainWindow()->findChildren<QToolBar*>())
    if (bar->isVisible())
      for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->isVisible() && action && b->defaultAction() == action) return b;
  return nullptr;
}

TEST_F(ThumbnailWindowPath, TheToolBarButtonOpensAHostedThumbnail) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    // The Analysis bar's Thumbnail Plot button, shown from the main bars'
    // page of the preferences.
    bool shown = false;
    WhenShown preferences("Preferences", [&](QWidget* sheet) {
      UserPathFixture::ChooseSheetPage(user, sheet, "Main Tool Bars");
      QListWidget* groups = nullptr;
      QListWidget* commands = nullptr;
      for (QListWidget* list : sheet->findChildren<QListWidget*>())
        if (list->isVisible() && list->objectName() == "105")
          groups = list;
        else if (list->isVisible() && list->objectName() == "110")
          commands = list;
      // (Animate taken off: the bar has room for one button on the
      // offscreen desktop.)
      QAbstractButton* show = Labelled<QAbstractButton>(sheet, "Show");
      auto set = [&](const QString& command, bool on) {
        if (!ClickItem(user, commands, command) || !show) return false;
        if (show->isChecked() != on) user.Click(show, QPoint(4, show->height() / 2));
        return show->isChecked() == on && commands->currentItem()->text().startsWith(command);
      };
      if (groups && commands && ClickItem(user, groups, "Analysis"))
        shown = set("Animate", false) && set("Thumbnail", true);
      if (QAbstractButton* ok = Labelled<QAbstractButton>(sheet, "OK")) user.Click(ok, ok->rect().center());
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences"));
    ASSERT_TRUE(shown);
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("Transient Analysis Limits") != nullptr; }));
    user.Key(Qt::Key_F2);
    CPlotSplitterWnd* splitter = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (splitter = ShownSplitter(user)) != nullptr; }));
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (button = ShownButtonFor(user, kCmdThumbnail)) && button->isEnabled(); }));
    user.Click(button, button->rect().center());
    ThumbnailWindow* thumb = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (thumb = ThumbnailWindow::Open()) && thumb->isVisible(); }, 3000));
    user.Pump(100);

    // A plot dialog whose view (789, kind 8) fills it; the thumbnail's
    // document picks objects and starts with the select tool.
    EXPECT_EQ(thumb->ViewKind(), kKindThumbnail);
    QWidget* view = thumb->findChild<QWidget*>("789");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, thumb->View());
    EXPECT_EQ(view->size(), thumb->size());
    EXPECT_NE(thumb->document.flags & kDocSelectableObjects, 0);
    EXPECT_EQ(thumb->document.tool, kToolSelect);
    // At the top right of the work area, its own size.
    const QRect work = thumb->screen()->availableGeometry();
    EXPECT_EQ(thumb->frameGeometry().right(), work.right());
    EXPECT_EQ(thumb->frameGeometry().top(), work.top());
    EXPECT_EQ(thumb->size(), QSize(240, 160));
    // The copy of the main plot is drawn: some of the view is not white.
    const QImage shot = view->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += shot.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(ink, 100);

    // Enter does nothing; Esc closes it.
    QTest::keyClick(view, Qt::Key_Return);
    user.Pump(50);
    EXPECT_EQ(ThumbnailWindow::Open(), thumb);
    thumb->move(work.left() + 100, work.top() + 120);
    user.Pump(50);
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return ThumbnailWindow::Open() == nullptr; }, 2000));

    // The button opens it again where it was.
    user.Click(button, button->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return (thumb = ThumbnailWindow::Open()) && thumb->isVisible(); }, 3000));
    EXPECT_EQ(thumb->frameGeometry().topLeft(), QPoint(work.left() + 100, work.top() + 120));
    // And the button closes it.
    user.Click(button, button->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return ThumbnailWindow::Open() == nullptr; }, 2000));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
