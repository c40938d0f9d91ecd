#include "desktop/gui/dialog_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include "core/services/test_doubles.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

MonitorArea Monitor(int left, int top, int right, int bottom, int taskBar = 40) {
  return {{left, top, right, bottom}, {left, top, right, bottom - taskBar}};
}

// Two monitors side by side: 1920 x 1080 and 1280 x 1024 to its right.
const std::vector<MonitorArea> kTwo = {Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 3200, 1024)};

TEST(DialogPlacement, StoredCornersAreUsedOnlyWhereTheyFit) {
  const struct {
    PointI stored;
    bool centre;
    PointI corner;
  } kCases[] = {
      {{100, 200}, false, {100, 200}},
      {{2000, 500}, false, {2000, 500}},  // on the second monitor
      {{-1, -1}, true, {}},
      {{3185, 300}, true, {}},       // 20 pixels or less from the right end
      {{100, 1035}, true, {}},       // under the work area's bottom margin
      {{2500, 1050}, true, {}},      // below the smaller monitor: on none
      {{-1, 300}, false, {0, 300}},  // left of the screen: raised to its edge
  };
  for (const auto& c : kCases) {
    const DialogPlacement p = PlaceWindow(kTwo, &c.stored, nullptr);
    EXPECT_EQ(p.centre, c.centre) << c.stored.x << "," << c.stored.y;
    if (c.centre) continue;
    EXPECT_EQ(p.corner.x, c.corner.x) << c.stored.x;
    EXPECT_EQ(p.corner.y, c.corner.y) << c.stored.y;
    EXPECT_FALSE(p.resize);
  }
  const RectI rect{50, 60, 450, 360};
  const DialogPlacement sized = PlaceWindow(kTwo, nullptr, &rect);
  EXPECT_TRUE(sized.resize);
  EXPECT_EQ(sized.width, 400);
  EXPECT_EQ(sized.height, 300);
  EXPECT_TRUE(PlaceWindow(kTwo, nullptr, nullptr).centre);
  const PointI anywhere{5000, 5000};
  EXPECT_FALSE(PlaceWindow({}, &anywhere, nullptr).centre);  // unknown desktop: nothing refused
}

TEST(DialogPlacement, MovesMustLeaveTenPixelsOnTheScreen) {
  const struct {
    RectI rect;
    bool allowed;
  } kCases[] = {
      {{100, 100, 500, 400}, true},      {{-391, 100, 9, 400}, false},  // 9 pixels left on the screen
      {{-390, 100, 10, 400}, true},      {{3191, 100, 3591, 400}, false},
      {{100, -1, 500, 300}, false},      // the caption above the screen
      {{100, 1031, 500, 1331}, false},   // into the first monitor's task bar
      {{1800, 100, 2200, 400}, true},    // across both monitors
      {{2500, 990, 2900, 1290}, false},  // below the second monitor's work area
      {{1700, 1020, 2100, 1320}, false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(MoveKeepsWindowOnScreen(kTwo, c.rect), c.allowed) << c.rect.left << "," << c.rect.top;
  EXPECT_TRUE(MoveKeepsWindowOnScreen({}, {-9000, -9000, -8000, -8000}));
}

TEST(DialogPlacement, EdgeTestsLookForANeighbouringMonitor) {
  // The right edge of the first monitor has a neighbour, the left edge none.
  EXPECT_TRUE(IsOnMonitor(kTwo, 1915, 500, kTestRight));
  EXPECT_FALSE(IsOnMonitor(kTwo, 3195, 500, kTestRight));
  EXPECT_TRUE(IsOnMonitor(kTwo, 5000, 5000, kTopLeftCornerTests));  // on no monitor: passes
  EXPECT_FALSE(IsOnMonitor(kTwo, 500, 1045, kTestBottom));
  const std::vector<MonitorArea> inset = {{{0, 0, 1000, 800}, {50, 30, 1000, 800}}};
  EXPECT_FALSE(IsOnMonitor(inset, 10, 100, kTestLeft));
  EXPECT_FALSE(IsOnMonitor(inset, 100, 10, kTestTop));
  EXPECT_TRUE(IsOnMonitor(inset, 10, 100, kTestTop));
}

class FixedMonitors final : public IMonitorQuery {
 public:
  std::vector<MonitorArea> monitors;
  std::vector<MonitorArea> Monitors() override { return monitors; }
};

class DialogPlaceTest : public QtAppTest {
 protected:
  void SetUp() override {
    monitors_.monitors = {Monitor(0, 0, 1920, 1080)};
    Services::SetMonitors(&monitors_);
    Services::SetReportHost(&host_);
  }
  void TearDown() override {
    Services::SetMonitors(nullptr);
    Services::SetReportHost(nullptr);
  }

  FixedMonitors monitors_;
  doubles::RecordingReportHost host_;
};

TEST_F(DialogPlaceTest, RestoresCentresAndRefusesMovesOffTheScreen) {
  PointI store{300, 200};
  CDialog2 dialog(454, &store, nullptr);
  dialog.show();
  EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(300, 200));
  EXPECT_EQ(TopOpenDialog(), &dialog);

  dialog.move(-dialog.frameGeometry().width() + 5, 200);  // 5 pixels would stay
  EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(300, 200));
  dialog.move(700, 400);
  EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(700, 400));
  dialog.accept();
  EXPECT_EQ(store.x, 700);
  EXPECT_EQ(store.y, 400);

  PointI unset{-1, -1};
  CDialog2 centred(454, &unset, nullptr);
  centred.show();
  const QRect screen = centred.screen()->availableGeometry();
  EXPECT_NEAR(centred.frameGeometry().center().x(), screen.center().x(), 1);
  EXPECT_NEAR(centred.frameGeometry().center().y(), screen.center().y(), 1);
  centred.reject();
  EXPECT_EQ(unset.x, centred.frameGeometry().x());  // closing stores the place

  host_.demo = true;  // a demonstration leaves the store alone
  PointI kept{100, 100};
  CDialog2 demo(454, &kept, nullptr);
  demo.show();
  demo.move(400, 300);
  demo.accept();
  EXPECT_EQ(kept.x, 100);
}

TEST_F(DialogPlaceTest, RectangleStoreRestoresTheSize) {
  RectI store{200, 150, 800, 550};
  CDialog2 dialog(454, nullptr, &store);
  dialog.Initialize();
  EXPECT_EQ(dialog.frameGeometry(), QRect(200, 150, 600, 400));
}

TEST_F(DialogPlaceTest, UnregisterRemovesEveryEntry) {
  QWidget a, b;
  RegisterOpenDialog(&a);
  RegisterOpenDialog(&b);
  RegisterOpenDialog(&a);  // listed once
  EXPECT_EQ(TopOpenDialog(), &b);
  UnregisterOpenDialog(&b);
  EXPECT_EQ(TopOpenDialog(), &a);
  UnregisterOpenDialog(&a);
  EXPECT_EQ(TopOpenDialog(), nullptr);
}

}  // namespace
}  // namespace orvx
