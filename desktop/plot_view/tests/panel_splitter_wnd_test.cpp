// The panel grid window on screen: its boxes, bars and pane frames as
// drawn (golden image), and a bar moved with the keys during a drag.
#include "desktop/plot_view/panel_splitter_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "engine/context/documents.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {
namespace {

// Shows a panel splitter over one plot document and sends it mouse and key events directly. Each
// test splits the 300 by 200 window through its grid object, then checks the grid's state or the
// rendered picture. The pane factory hands out views on the fixture's document, so TearDown
// destroys the splitter while that document still exists.
class PanelSplitterWndTest : public QtAppTest {
 protected:
  void SetUp() override {
    splitter = std::make_unique<CPlotSplitterWnd>(
        &doc, [this](QWidget* parent, CPlotViewWnd*) { return new CPlotViewWnd(&doc, parent); });
    splitter->resize(300, 200);
    ASSERT_TRUE(splitter->Create());
    splitter->show();
    QApplication::processEvents();
  }
  void TearDown() override { splitter.reset(); }
  void Send(QEvent::Type type, QPoint at) {
    // A release reports no button as still held; other events carry the left button.
    QMouseEvent event(type, at, splitter->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter.get(), &event);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(splitter.get(), &event);
  }
  CG2DDoc doc{kAnalysisTransient};
  std::unique_ptr<CPlotSplitterWnd> splitter;
};

TEST_F(PanelSplitterWndTest, TwoByTwoShowsItsBarsFramesAndBoxes) {
  GoldenStyleScope style;
  CSplitterWnd2& grid = splitter->Grid();
  ASSERT_TRUE(grid.SplitColumn(0, 120, false));
  ASSERT_TRUE(grid.SplitRow(0, 80, false));
  EXPECT_EQ(splitter->PaneWindows().size(), 4u);
  EXPECT_TRUE(doc.InGridMode());
  // Pending layout and paint events must run before the picture is taken.
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(splitter->grab().toImage(), "panel_grid_2x2.png"));
}

TEST_F(PanelSplitterWndTest, ArrowKeysMoveTheDraggedBarAndEnterKeepsIt) {
  CSplitterWnd2& grid = splitter->Grid();
  ASSERT_TRUE(grid.SplitColumn(0, 120, false));
  const int width = grid.ColumnInfo(0).current;
  // Three pixels beyond the first pane's right edge puts the press on the bar.
  const QPoint bar(grid.PaneRect(0, 0).right + 3, 50);
  Send(QEvent::MouseButtonPress, bar);
  ASSERT_TRUE(grid.Tracking());
  Key(Qt::Key_Right);
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Down);  // not across a column drag
  Key(Qt::Key_Return);
  EXPECT_FALSE(grid.Tracking());
  // The plain and the Ctrl step together make 17 pixels, and the Down key adds nothing.
  EXPECT_EQ(grid.ColumnInfo(0).current, width + 17);
  EXPECT_EQ(grid.Columns(), 2);
  // Esc leaves the grid as it was.
  Send(QEvent::MouseButtonPress, QPoint(grid.PaneRect(0, 0).right + 3, 50));
  Key(Qt::Key_Left);
  Key(Qt::Key_Escape);
  // Left had already moved the dragged bar, so an unchanged width shows that Escape discarded the
  // move.
  EXPECT_EQ(grid.ColumnInfo(0).current, width + 17);
}

}  // namespace
}  // namespace orvx
