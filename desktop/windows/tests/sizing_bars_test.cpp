#include "desktop/windows/frame/sizing_bar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <algorithm>

#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class SizingBars : public QtAppTest {
 protected:
  // Two sizing bars side by side in the frame's top row.
  void MakeRow(QMainWindow& frame) {
    frame.setCentralWidget(new QWidget(&frame));
    first = new CSizingControlBar(&frame);
    second = new CSizingControlBar(&frame);
    ASSERT_TRUE(first->Create("First", &frame, 18348, Qt::TopDockWidgetArea));
    ASSERT_TRUE(second->Create("Second", &frame, 18349, Qt::TopDockWidgetArea));
    frame.splitDockWidget(first, second, Qt::Horizontal);
    for (CSizingControlBar* bar : {first, second}) {
      auto* client = new QWidget;
      client->setAutoFillBackground(true);
      QPalette palette = client->palette();
      palette.setColor(QPalette::Window, Qt::white);
      client->setPalette(palette);
      bar->SetClient(client);
      bar->sizeHorz = {200, 90};
    }
    frame.resize(420, 260);
    frame.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    first->LayoutClient();
    second->LayoutClient();
  }
  CSizingControlBar* first = nullptr;
  CSizingControlBar* second = nullptr;
};

TEST_F(SizingBars, TwoBarsDockedInOneRowShowBothInnerEdges) {
  GoldenStyleScope style;
  QMainWindow frame;
  MakeRow(frame);
  int self = -1;
  ASSERT_EQ(first->GetRowSizingBars(&self).size(), 2u);
  EXPECT_EQ(self, 0);
  EXPECT_EQ(first->DockBarId(), kDockBarTop);
  BarRect edge;
  EXPECT_TRUE(first->GetEdgeRect(kHitRight, &edge));
  EXPECT_FALSE(first->GetEdgeRect(kHitLeft, &edge));
  EXPECT_TRUE(second->GetEdgeRect(kHitLeft, &edge));
  EXPECT_FALSE(second->GetEdgeRect(kHitRight, &edge));
  EXPECT_TRUE(second->GetEdgeRect(kHitBottom, &edge));

  // The drawing: the body, the right and bottom edges raised, the gripper's
  // two bars, the close glyph.
  CRecordingDC dc;
  first->PaintNonClient(dc);
  const auto raised = std::count_if(dc.calls.begin(), dc.calls.end(),
                                    [](const std::string& call) { return call.rfind("Draw3dRect", 0) == 0; });
  EXPECT_EQ(raised, 4);  // two edges and two gripper bars, the button flat
  EXPECT_TRUE(MatchesGolden(frame.grab().toImage(), "sizing_bars_row.png"));
}

TEST_F(SizingBars, CloseButtonHidesOnlyOnReleaseOverIt) {
  QMainWindow frame;
  MakeRow(frame);
  QWidget* body = first->widget();
  const QPoint close = body->mapFrom(first, QPoint(first->closeX + 5, first->closeY + 5));
  ASSERT_EQ(first->HitTest(first->closeX + 5, first->closeY + 5), kHitClose);
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(body->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(body, &event);
  };
  send(QEvent::MouseButtonPress, close, Qt::LeftButton);
  EXPECT_TRUE(first->pushed);
  send(QEvent::MouseButtonRelease, close + QPoint(60, 30), Qt::NoButton);
  EXPECT_TRUE(first->isVisible());
  send(QEvent::MouseButtonPress, close, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, close, Qt::NoButton);
  EXPECT_FALSE(first->isVisible());
}

TEST_F(SizingBars, DraggingTheInnerEdgeMovesLengthBetweenTheBars) {
  QMainWindow frame;
  MakeRow(frame);
  BarRect edge;
  ASSERT_TRUE(first->GetEdgeRect(kHitRight, &edge));
  QWidget* body = first->widget();
  const QPoint grab = body->mapFrom(first, QPoint((edge.left + edge.right) / 2, (edge.top + edge.bottom) / 2));
  const int firstBefore = first->width(), secondBefore = second->width();
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(body->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(body, &event);
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
  ASSERT_TRUE(first->Tracking());
  send(QEvent::MouseMove, grab + QPoint(30, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, grab + QPoint(30, 0), Qt::NoButton);
  EXPECT_FALSE(first->Tracking());
  EXPECT_EQ(first->sizeHorz.cx, firstBefore + 30);
  EXPECT_EQ(second->sizeHorz.cx, secondBefore - 30);
  // Far past the second bar's minimum the edge stops at it.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(first->GetEdgeRect(kHitRight, &edge));
  const QPoint again = body->mapFrom(first, QPoint((edge.left + edge.right) / 2, (edge.top + edge.bottom) / 2));
  send(QEvent::MouseButtonPress, again, Qt::LeftButton);
  ASSERT_TRUE(first->Tracking());
  send(QEvent::MouseMove, again + QPoint(2000, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, again + QPoint(2000, 0), Qt::NoButton);
  EXPECT_EQ(second->sizeHorz.cx, second->minHorz.cx);
}

TEST_F(SizingBars, EdgeResizesKeepTheRowTogether) {
  QMainWindow frame;
  MakeRow(frame);
  const int before = first->width() + second->width();
  first->ResizeFromEdge(kHitRight, first->width() + 40);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(first->sizeHorz.cx + second->sizeHorz.cx, before);
  first->ResizeFromEdge(kHitBottom, 120);
  EXPECT_EQ(first->sizeHorz.cy, 120);
  EXPECT_EQ(second->sizeHorz.cy, 120);

  // Floating: the stored floating size, never below the minimum.
  second->sizeFloat = {150, 120};
  second->setFloating(true);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(second->DockBarId(), kDockBarFloat);
  EXPECT_EQ(second->size(), QSize(150, 120));
  EXPECT_EQ(second->minimumSize(), QSize(37, 32));

  CSizingControlBar bar(&frame);
  bar.sizeHorz = {10, 10};
  bar.sizeFloat = {20, 50};
  bar.ClampToMinimum();
  EXPECT_EQ(bar.sizeHorz, (BarSize{33, 32}));
  EXPECT_EQ(bar.sizeFloat, (BarSize{37, 50}));
}

}  // namespace
}  // namespace orvx
