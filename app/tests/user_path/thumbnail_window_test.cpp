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
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/shown_plot_grid.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/tests/file_test_util.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/frame/command_actions.h"

namespace orvx::testing {
namespace {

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

class ThumbnailWindowPath : public UserPathFixture {
 protected:
  // Puts the Analysis bar's Thumbnail Plot button on the main bars, runs the
  // transient analysis with F2 and opens the thumbnail with the button.
  // Returns the button (null when a step failed).
  static QToolButton* RunAndOpenThumbnail(UserPath& user, ThumbnailWindow** thumb) {
    *thumb = nullptr;
    if (!user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; })) return nullptr;
    // The Analysis bar's Thumbnail Plot button, shown from the main bars'
    // page of the preferences.
    bool shown = false;
    WhenShown preferences("Preferences", [&](QWidget* sheet) {
      const auto [groups, commands] = UserPathFixture::ChooseMainBarsPage(user, sheet);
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
    if (!user.ChooseMenu("Options", "Preferences")) return nullptr;
    if (!shown || !user.ChooseMenu("Analysis", "Transient...")) return nullptr;
    if (!user.WaitUntil([&] { return user.FindWindow("Transient Analysis Limits") != nullptr; })) return nullptr;
    user.Key(Qt::Key_F2);
    if (!user.WaitUntil([&] { return ShownSplitter(user) != nullptr; })) return nullptr;
    QToolButton* button = nullptr;
    if (!user.WaitUntil([&] { return (button = ShownButtonFor(user, kCmdThumbnail)) && button->isEnabled(); }))
      return nullptr;
    user.Click(button, button->rect().center());
    if (!user.WaitUntil([&] { return (*thumb = ThumbnailWindow::Open()) && (*thumb)->isVisible(); }, 3000))
      return nullptr;
    user.Pump(100);
    return button;
  }
};

TEST_F(ThumbnailWindowPath, TheToolBarButtonOpensAHostedThumbnail) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ThumbnailWindow* thumb = nullptr;
    QToolButton* button = RunAndOpenThumbnail(user, &thumb);
    ASSERT_NE(button, nullptr);

    // A plot dialog whose view (789, kind 8) fills it; the thumbnail's
    // document picks objects and starts with the select tool.
    EXPECT_EQ(thumb->ViewKind(), kKindThumbnail);
    QWidget* view = thumb->findChild<QWidget*>("789");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, thumb->View());
    EXPECT_EQ(view->size(), thumb->size());
    EXPECT_NE(thumb->document.flags & kDocSelectableObjects, 0);
    EXPECT_EQ(thumb->document.tool, kCmdSelect);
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

// What the thumbnail's mouse and keys do to the main plot: dragging its
// range rectangle pans the main X range by the dragged span, a rectangle
// drawn outside it becomes the main range, and Ctrl+Right pans by a tenth.
// Both drags are undone from the main window's Edit menu, which closing
// the thumbnail brings back.
TEST_F(ThumbnailWindowPath, ADragInTheThumbnailMovesTheMainRange) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ThumbnailWindow* thumb = nullptr;
    ASSERT_NE(RunAndOpenThumbnail(user, &thumb), nullptr);
    CAPDoc* main = thumb->mainDocument;
    ASSERT_TRUE(main && main->recordCount > 0 && thumb->document.recordCount > 0);
    const PlotWaveform& curve = main->plotRecords[std::max(0, main->selectedCurve)];
    // The thumbnail's copy is made again when the main plot changes, so its
    // records are read afresh each time.
    auto copy = [&]() -> const PlotWaveform& { return thumb->document.plotRecords[0]; };
    QWidget* view = thumb->View();
    auto rangeRect = [&] {
      PageRect r{};
      EXPECT_TRUE(ThumbnailRangeMover(thumb->document, 0, view->height()).GetRangeRect(&r));
      return r;
    };
    auto drag = [&](QPoint from, QPoint to) {
      QTest::mousePress(view, Qt::LeftButton, {}, from);
      QTest::mouseMove(view, (from + to) / 2);
      QTest::mouseMove(view, to);
      QTest::mouseRelease(view, Qt::LeftButton, {}, to);
      user.Pump(50);
    };
    // One thumbnail pixel of X, the tolerance of what a drag can give.
    const double pixel = std::abs(PixelToValue(copy(), 0, 0, 1) - PixelToValue(copy(), 0, 0, 0));
    ASSERT_GT(pixel, 0);

    // The range rectangle dragged 30 pixels right: the same span, later.
    const double low = curve.rangeLow[0], span = curve.rangeHigh[0] - curve.rangeLow[0];
    PageRect r = rangeRect();
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    drag(centre, centre + QPoint(30, 0));
    EXPECT_NEAR(curve.rangeLow[0] - low, 30 * pixel, 1.5 * pixel);
    EXPECT_NEAR(curve.rangeHigh[0] - curve.rangeLow[0], span, 1.5 * pixel);
    const double dragLow = curve.rangeLow[0], dragHigh = curve.rangeHigh[0];
    r = rangeRect();

    // A new rectangle drawn left of it: the main X range becomes its span.
    const int x0 = std::min(r.left, r.right) - 25;
    ASSERT_GE(x0, 0);
    // What the user drew over: the values under the thumbnail as drawn.
    const double drawnLow = PixelToValue(copy(), 0, 0, x0), drawnHigh = PixelToValue(copy(), 0, 0, x0 + 40);
    drag(QPoint(x0, view->height() / 4), QPoint(x0 + 40, view->height() * 3 / 4));
    EXPECT_NEAR(curve.rangeLow[0], drawnLow, 1.5 * pixel);
    EXPECT_NEAR(curve.rangeHigh[0], drawnHigh, 1.5 * pixel);

    // Ctrl+Right in the thumbnail pans the main plot a tenth of its span.
    const double before = curve.rangeLow[0], width = curve.rangeHigh[0] - curve.rangeLow[0];
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    user.Pump(50);
    EXPECT_NEAR(curve.rangeLow[0] - before, 0.1 * width, 1e-6 * std::abs(width));

    // Closing the thumbnail (Esc) brings the main window back, restored
    // from its minimised state and active.
    QWidget* mainWindow = user.MainWindow();
    mainWindow->showMinimized();
    user.Pump(50);
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return ThumbnailWindow::Open() == nullptr; }, 2000));
    EXPECT_FALSE(mainWindow->isMinimized());
    EXPECT_TRUE(user.WaitUntil([&] { return QApplication::activeWindow() == mainWindow; }, 2000));

    // Each drag was a step of the main plot's Undo: the drawn rectangle
    // first (with the key's pan after it), then the dragged one.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Scale"));
    EXPECT_DOUBLE_EQ(curve.rangeLow[0], dragLow);
    EXPECT_DOUBLE_EQ(curve.rangeHigh[0], dragHigh);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Panning"));
    EXPECT_DOUBLE_EQ(curve.rangeLow[0], low);
    EXPECT_DOUBLE_EQ(curve.rangeHigh[0] - curve.rangeLow[0], span);
  });
  EXPECT_EQ(status, 0);
}

// The open thumbnail follows the main plot: it is painted again when a run
// of the main plot ends, and when a cursor moves in it with the cursor tool.
TEST_F(ThumbnailWindowPath, TheThumbnailFollowsARunAndACursorOfTheMainPlot) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ThumbnailWindow* thumb = nullptr;
    ASSERT_NE(RunAndOpenThumbnail(user, &thumb), nullptr);
    CAPDoc* main = thumb->mainDocument;
    ASSERT_TRUE(main && main->recordCount > 0);
    CPlotViewWnd* plot = nullptr;
    for (CPlotViewWnd* w : PlotViewWindows())
      if (w->view.doc == main && w->isVisible()) plot = w;
    ASSERT_NE(plot, nullptr);
    struct PaintCount : QObject {
      int paints = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
      }
    } count;
    thumb->View()->installEventFilter(&count);

    // The run again: the thumbnail shows its points.
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    EXPECT_TRUE(user.WaitUntil([&] { return count.paints > 0; }, 10000)) << "the thumbnail missed the run";
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Run").enabled; }, 10000));
    user.Pump(100);
    const QImage shot = thumb->View()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += shot.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(ink, 100);

    // A cursor step with the cursor tool.
    plot->activateWindow();
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_F8);
    ASSERT_EQ(main->tool, kCmdCursor);
    user.Pump(100);
    count.paints = 0;
    const int curve = plot->CursorCurve(0);
    ASSERT_GE(curve, 0);
    const double before = main->plotRecords[curve].cursorLeft[0];
    QTest::keyClick(plot, Qt::Key_Right);
    user.Pump(100);
    EXPECT_NE(main->plotRecords[curve].cursorLeft[0], before) << "the left cursor moved";
    EXPECT_GT(count.paints, 0) << "the thumbnail was left as it was";
    thumb->View()->removeEventFilter(&count);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
