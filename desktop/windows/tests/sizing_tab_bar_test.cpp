#include "desktop/windows/frame/sizing_tab_bar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class TabbedBar : public QtAppTest {
 protected:
  void SetUp() override {
    frame.setCentralWidget(new QWidget(&frame));
    bar = new CSizingTabCtrlBar(&frame);
    ASSERT_TRUE(bar->Create("Panel", &frame, 18349, Qt::LeftDockWidgetArea));
    frame.resize(800, 500);
    frame.show();
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  static CSizingTabCtrlBar::ViewFactory Plain() {
    return [](QWidget* parent) { return new QWidget(parent); };
  }
  QMainWindow frame;
  CSizingTabCtrlBar* bar = nullptr;
};

TEST_F(TabbedBar, PagesAreShownOneAtATime) {
  EXPECT_EQ(bar->TabControl()->objectName(), "18350");
  ASSERT_TRUE(bar->AddView("Browse", Plain(), 0, 1));
  ASSERT_TRUE(bar->AddView("Search", Plain(), 1, 2));
  EXPECT_FALSE(bar->AddView("Broken", [](QWidget*) { return nullptr; }, 2, 0));
  QWidget* first = bar->GetView(0);
  QWidget* second = bar->GetView(1);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_FALSE(second->isEnabled());
  EXPECT_EQ(bar->GetActiveView(), first);
  EXPECT_EQ(bar->GetView(-1), nullptr);

  bar->Tabs()->setCurrentIndex(1);  // the user picks the second tab
  EXPECT_EQ(bar->CurrentPage(), 1);
  EXPECT_TRUE(second->isVisible());
  EXPECT_TRUE(second->isEnabled());
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(first->isEnabled());

  // Pages sit under the strip: x 4, y strip + 6, 9 narrower than the client.
  const int strip = bar->Tabs()->tabRect(0).height();
  EXPECT_EQ(second->x(), 4);
  EXPECT_EQ(second->y(), strip + 6);
  EXPECT_EQ(second->width(), bar->TabControl()->width() - 9);

  QPointer<QWidget> gone = second;
  bar->RemoveView(1);
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(bar->CurrentPage(), -1);
  EXPECT_EQ(bar->PageCount(), 1);
}

TEST_F(TabbedBar, FitWidthToggledTwiceReturnsToTheUsersWidth) {
  ASSERT_TRUE(bar->AddView("Browse", Plain(), 0, 1));
  bar->preferredWidth = [](QWidget*) { return 300; };
  bar->sizeVert.cx = 180;
  bar->fit.remembered = 180;
  bar->fit.borderAllowance = 19;
  bar->ToggleFitWidth();
  EXPECT_EQ(bar->sizeVert.cx, 327);
  bar->ToggleFitWidth();
  EXPECT_EQ(bar->sizeVert.cx, 180);
}

TEST_F(TabbedBar, EditFieldsOnPagesTakeTheirKeys) {
  QLineEdit* edit = nullptr;
  ASSERT_TRUE(bar->AddView("Search", [&](QWidget* parent) {
    auto* page = new QWidget(parent);
    edit = new QLineEdit(page);
    return page;
  }, 0, 2));
  QWidget* page = bar->GetView(0);
  QWidget outside;
  const auto key = [](int k, Qt::KeyboardModifiers m) { return QKeyEvent(QEvent::KeyPress, k, m); };
  EXPECT_TRUE(TabBarTakesKeyDirectly(edit, key(Qt::Key_C, Qt::ControlModifier)));
  EXPECT_TRUE(TabBarTakesKeyDirectly(edit, key(Qt::Key_V, Qt::ControlModifier)));
  EXPECT_FALSE(TabBarTakesKeyDirectly(edit, key(Qt::Key_S, Qt::ControlModifier)));
  EXPECT_TRUE(TabBarTakesKeyDirectly(edit, key(Qt::Key_Return, Qt::NoModifier)));
  EXPECT_FALSE(TabBarTakesKeyDirectly(page, key(Qt::Key_Return, Qt::NoModifier)));
  EXPECT_FALSE(TabBarTakesKeyDirectly(edit, key(Qt::Key_F1, Qt::NoModifier)));
  EXPECT_FALSE(TabBarTakesKeyDirectly(edit, key(Qt::Key_A, Qt::AltModifier)));
  EXPECT_TRUE(TabBarTakesKeyDirectly(edit, key(Qt::Key_A, Qt::NoModifier)));
  EXPECT_FALSE(TabBarTakesKeyDirectly(&outside, key(Qt::Key_A, Qt::NoModifier)));
}

}  // namespace
}  // namespace orvx
