// The panel grid of a plot window as a user works it: the split boxes
// double-clicked and a bar dragged with the mouse, Esc ending a drag, the
// grid coming back when the analysis window opens again and kept in the
// circuit's file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <string>

#include "app/tests/user_path/shown_plot_grid.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_bars.h"
#include "core/commands/command_ids.h"
#include "core/tests/file_test_util.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/plot_view/panel_splitter_wnd.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class PlotPanelsUserPathTest : public UserPathFixture {};

int ShownPanes(CPlotSplitterWnd* splitter) {
  int shown = 0;
  for (QWidget* w : splitter->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (auto* pane = dynamic_cast<CPlotViewWnd*>(w))
      shown += pane->isVisible() && pane->width() > 0 && pane->height() > 0;
  return shown;
}

QPoint Centre(const PageRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST_F(PlotPanelsUserPathTest, SplitJoinAndDragPanelsThenReopenTheGrid) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPlotSplitterWnd* splitter = RunTransientFromTheMenu(user);
    ASSERT_NE(splitter, nullptr);
    user.Pump(200);
    CSplitterWnd2& grid = splitter->Grid();
    EXPECT_EQ(ShownPanes(splitter), 1);

    // A double click on the vertical box makes a second row, one on the
    // horizontal box a second column.
    user.DoubleClick(splitter, Centre(grid.VerticalBox()));
    ASSERT_TRUE(user.WaitUntil([&] { return grid.Rows() == 2; }, 2000));
    user.DoubleClick(splitter, Centre(grid.HorizontalBox()));
    ASSERT_TRUE(user.WaitUntil([&] { return grid.Columns() == 2; }, 2000));
    EXPECT_EQ(ShownPanes(splitter), 4);

    // The row bar (below the pane's tab strip) dragged down 40 pixels: the
    // upper row grows by 40.
    const int upper = grid.RowInfo(0).current;
    const PageRect bar = grid.PaneRect(0, 0);
    const QPoint on(bar.left + 20, bar.bottom + grid.Strip() + 3);
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseMove(splitter, on + QPoint(0, 40));
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, on + QPoint(0, 40));
    EXPECT_TRUE(user.WaitUntil([&] { return grid.RowInfo(0).current == upper + 40; }, 2000))
        << grid.RowInfo(0).current << " from " << upper;

    // Esc ends a drag of the column bar with nothing changed (the key goes
    // to the splitter, which took the focus with the press).
    const int left = grid.ColumnInfo(0).current;
    const QPoint colBar(grid.PaneRect(0, 0).right + 3, grid.PaneRect(0, 0).top + 20);
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, colBar);
    QTest::mouseMove(splitter, colBar + QPoint(50, 0));
    QTest::keyClick(splitter, Qt::Key_Escape);
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, colBar + QPoint(50, 0));
    EXPECT_EQ(grid.ColumnInfo(0).current, left);
    EXPECT_EQ(grid.Columns(), 2);

    // Closing the plot window keeps the grid with the circuit; the next
    // run's window opens with it.
    QMdiSubWindow* frame = nullptr;
    for (QWidget* w = splitter; w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
    ASSERT_NE(frame, nullptr);
    frame->close();
    ASSERT_TRUE(user.WaitUntil([&] { return ShownSplitter(user) == nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("Transient Analysis Limits") != nullptr; }));
    user.Key(Qt::Key_F2);
    ASSERT_TRUE(user.WaitUntil([&] { return (splitter = ShownSplitter(user)) != nullptr; }));
    user.Pump(200);
    EXPECT_EQ(splitter->Grid().Rows(), 2);
    EXPECT_EQ(splitter->Grid().Columns(), 2);
    EXPECT_EQ(splitter->Grid().RowInfo(0).ideal, upper + 40);
    EXPECT_EQ(ShownPanes(splitter), 4);

    // Saved with the circuit: the file keeps the two rows and two columns.
    frame = nullptr;
    for (QWidget* w = splitter; w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
    ASSERT_NE(frame, nullptr);
    frame->close();
    ASSERT_TRUE(user.WaitUntil([&] { return ShownSplitter(user) == nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("SplitterRow 0=" + std::to_string(upper + 40)), std::string::npos) << saved;
    EXPECT_NE(saved.find("SplitterCol 1="), std::string::npos);
    EXPECT_EQ(saved.find("SplitterRow 2="), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// A rectangle drawn in the upper panel and dragged down over the lower one
// goes into the lower panel where it was let go, at the same place on the
// screen.
TEST_F(PlotPanelsUserPathTest, AnObjectDroppedOnAnotherPanelGoesIntoIt) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPlotSplitterWnd* splitter = RunTransientFromTheMenu(user);
    ASSERT_NE(splitter, nullptr);
    user.Pump(200);
    user.DoubleClick(splitter, Centre(splitter->Grid().VerticalBox()));
    ASSERT_TRUE(user.WaitUntil([&] { return splitter->Grid().Rows() == 2; }, 2000));
    user.Pump(200);
    CPlotViewWnd *upper = nullptr, *lower = nullptr;
    for (QWidget* w : splitter->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* pane = dynamic_cast<CPlotViewWnd*>(w); pane && pane->isVisible() && pane->height() > 0) {
        if (!upper || pane->y() < upper->y()) upper = pane;
        if (!lower || pane->y() > lower->y()) lower = pane;
      }
    ASSERT_TRUE(upper && lower && upper != lower);
    CAPDoc& doc = *upper->view.doc;
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(upper->mapToGlobal(at)), button, held, Qt::NoModifier);
      QApplication::sendEvent(upper, &event);
    };
    auto drag = [&](QPoint from, QPoint to) {
      send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
      user.Pump();
    };
    // The command's shown button on the plot window's own bar.
    auto barButton = [&](int command) -> QToolButton* {
      for (QWidget* w = upper; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
          for (CWindowToolBar* bar : WindowBarsOf(frame))
            if (QToolButton* button = bar->Button(command); button && button->isVisible()) return button;
          break;
        }
      return nullptr;
    };
    auto click = [&](int command) {
      QToolButton* button = nullptr;
      if (!user.WaitUntil([&] { return (button = barButton(command)) && button->isEnabled(); }))
        return false;
      user.Click(button, button->rect().center());
      return true;
    };
    const int before = doc.graphicObjects.count;
    const QPoint c = upper->rect().center();
    ASSERT_TRUE(click(kCmdRect));
    drag(c - QPoint(50, 20), c + QPoint(30, 10));
    ASSERT_EQ(doc.graphicObjects.count, before + 1);
    auto* rect = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    EXPECT_EQ(rect->panel, upper->panelIndex);
    ASSERT_TRUE(doc.tool == kCmdSelect || click(kCmdSelect));
    const QRect r = upper->ObjectDeviceRect(*rect).normalized();
    const QPoint grab(r.left() + r.width() / 2, r.top());
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    user.Pump();
    ASSERT_TRUE(rect->flags & kObjSelected);

    // Down by the upper panel's height: over the lower panel.
    const QPoint drop = grab + QPoint(0, lower->mapTo(splitter, QPoint(0, 0)).y() - upper->mapTo(splitter, QPoint(0, 0)).y());
    ASSERT_TRUE(lower->rect().contains(lower->mapFromGlobal(upper->mapToGlobal(drop))));
    drag(grab, drop);
    EXPECT_EQ(rect->panel, lower->panelIndex);
    const QRect shown = lower->ObjectDeviceRect(*rect).normalized();
    const QPoint expected = lower->mapFromGlobal(upper->mapToGlobal(r.topLeft() + (drop - grab)));
    EXPECT_LE(std::abs(shown.left() - expected.x()) + std::abs(shown.top() - expected.y()), 2)
        << shown.left() << "," << shown.top() << " wanted " << expected.x() << "," << expected.y();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
