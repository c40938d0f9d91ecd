#include "desktop/gui/anchor_layout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class AnchorLayoutTest : public QtAppTest {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QWidget>();
    owner_->resize(400, 300);
  }
  QWidget* Child(int x, int y, int w, int h) {
    auto* child = new QWidget(owner_.get());
    child->setGeometry(x, y, w, h);
    return child;
  }

  std::unique_ptr<QWidget> owner_;
};

TEST_F(AnchorLayoutTest, FixedControlsAloneNeverArrange) {
  AnchorLayout layout;
  layout.SetOwner(owner_.get());
  QWidget* a = Child(10, 10, 50, 20);
  layout.AddControl(a, kAnchorFixed);
  EXPECT_TRUE(layout.Suspended());
  layout.Arrange(500, 400);
  EXPECT_EQ(a->geometry(), QRect(10, 10, 50, 20));
  EXPECT_EQ(layout.ClipRegion(), QRegion(QRect(10, 10, 50, 20)));  // still kept out of the erase
}

TEST_F(AnchorLayoutTest, FlagsApplyInTheirOrder) {
  AnchorLayout layout;
  layout.SetOwner(owner_.get());
  const struct {
    int flags;
    QRect start;
    double ratio;
    bool refIsPrevious;  // ref = the control of the row before
    bool ref2IsOwner;
    QRect expected;  // after growing 400 x 300 to 500 x 350
  } kCases[] = {
      {kAnchorMoveRight, {300, 10, 80, 20}, 0, false, false, {400, 10, 80, 20}},
      {kAnchorStretchRight, {10, 40, 200, 20}, 0, false, false, {10, 40, 300, 20}},
      {kAnchorMoveDown | kAnchorStretchRight, {10, 250, 100, 20}, 0, false, false, {10, 300, 200, 20}},
      {kAnchorStretchDown, {10, 70, 50, 100}, 0, false, false, {10, 70, 50, 150}},
      {kAnchorWidthRatio, {0, 180, 200, 20}, 0, false, false, {0, 180, 250, 20}},  // stays half as wide
      {kAnchorLeftScaled, {200, 210, 40, 20}, 0, false, false, {250, 210, 40, 20}},
      {kAnchorFollowRefRight, {100, 210, 40, 20}, 0, true, false, {150, 210, 40, 20}},
      {kAnchorRightFollowsRef2, {10, 240, 380, 20}, 0, false, true, {10, 240, 480, 20}},
      {kAnchorRightAtRatio, {10, 270, 100, 10}, 0.5, false, false, {10, 270, 240, 10}},
      {kAnchorStretchRight | kAnchorBelowRef, {10, 0, 100, 15}, 4, true, false, {10, 284, 200, 15}},
  };
  std::vector<QWidget*> controls;
  for (const auto& c : kCases) {
    QWidget* w = Child(c.start.x(), c.start.y(), c.start.width(), c.start.height());
    layout.AddControl(w, c.flags, c.refIsPrevious ? controls.back() : nullptr, c.ratio,
                      c.ref2IsOwner ? owner_.get() : nullptr);
    controls.push_back(w);
  }
  layout.Arrange(500, 350);
  for (std::size_t i = 0; i < controls.size(); ++i)
    EXPECT_EQ(controls[i]->geometry(), kCases[i].expected) << "row " << i;
  // The left-follower moved with its reference's left edge (200 -> 250).
  QWidget* follower = Child(220, 100, 30, 10);
  layout.AddControl(follower, kAnchorFollowRefLeft, controls[5]);
  layout.Arrange(500, 350);
  EXPECT_EQ(follower->geometry(), QRect(270, 100, 30, 10));
  EXPECT_EQ(layout.FindEntry(follower)->placed.left, 270);
}

TEST_F(AnchorLayoutTest, ButtonRowStaysCentredAtTheBottom) {
  AnchorLayout layout;
  layout.SetOwner(owner_.get());
  QWidget* buttons[] = {Child(60, 260, 80, 24), Child(150, 260, 80, 24), Child(240, 260, 100, 24)};
  for (QWidget* b : buttons) layout.AddControl(b, kAnchorButtonRow);
  for (int cx : {600, 200}) {
    const int cy = 500;
    layout.Arrange(cx, cy);
    const int x = (cx - 2 * 10 - 260) / 2;
    EXPECT_EQ(buttons[0]->pos(), QPoint(x, cy - 40)) << cx;
    EXPECT_EQ(buttons[1]->pos(), QPoint(x + 90, cy - 40)) << cx;
    EXPECT_EQ(buttons[2]->geometry(), QRect(x + 180, cy - 40, 100, 24)) << cx;
  }
}

TEST_F(AnchorLayoutTest, ControlsOfHiddenPagesStayAndAreNotClipped) {
  auto* tabs = new QTabWidget(owner_.get());
  tabs->addTab(new QWidget, "one");
  tabs->addTab(new QWidget, "two");
  tabs->setGeometry(0, 0, 400, 300);
  auto* group = new QGroupBox(owner_.get());
  group->setGeometry(5, 5, 100, 100);
  AnchorLayout layout;
  layout.SetOwner(owner_.get());
  QWidget* first = Child(10, 40, 50, 20);
  QWidget* second = Child(10, 80, 50, 20);
  layout.AddControl(tabs, kAnchorStretchRight | kAnchorStretchDown);
  layout.AddControl(group, kAnchorFixed);
  layout.AddControl(first, kAnchorMoveRight | kAnchorPage0, tabs);
  layout.AddControl(second, kAnchorMoveRight | kAnchorPage1, tabs);
  layout.Arrange(450, 300);
  EXPECT_EQ(first->x(), 60);
  EXPECT_EQ(second->x(), 10);
  EXPECT_EQ(layout.ClipRegion(), QRegion(first->geometry()));
  tabs->setCurrentIndex(1);
  layout.Arrange(450, 300);
  EXPECT_EQ(second->x(), 60);
}

TEST_F(AnchorLayoutTest, WidthRatioWithoutInitialWidthDoesNotDivideByZero) {
  owner_->resize(0, 100);
  AnchorLayout layout;
  layout.SetOwner(owner_.get());
  QWidget* w = Child(5, 5, 40, 10);
  layout.AddControl(w, kAnchorWidthRatio | kAnchorLeftScaled);
  layout.Arrange(300, 100);
  EXPECT_EQ(w->geometry(), QRect(5, 5, 40, 10));  // the width is kept
}

TEST_F(AnchorLayoutTest, GripperSitsInTheCorner) {
  CGripper grip(owner_.get());
  EXPECT_EQ(grip.geometry(), QRect(389, 289, 11, 11));
  owner_->resize(520, 410);
  grip.Reposition();
  EXPECT_EQ(grip.geometry(), QRect(509, 399, 11, 11));
  EXPECT_EQ(grip.cursor().shape(), Qt::SizeFDiagCursor);
}

}  // namespace
}  // namespace orvx
