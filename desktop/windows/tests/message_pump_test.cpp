// The key poll of long operations: the first key pressed is taken, not
// delivered (the quit chord always is), while every other pending event is dispatched; nothing is
// pumped without a main window or off the user-interface thread; what is
// dispatched knows that a long operation pumps it.
#include "desktop/windows/frame/message_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QWidget>
#include <thread>

#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

class KeyRecorder : public QWidget {
 public:
  std::vector<int> keys;
  int custom = 0;
  bool pumping = false;  // seen by the last custom event

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      ++custom;
      pumping = PumpingForLongOperation();
    }
    return QWidget::event(e);
  }
};

class MessagePumpTest : public QtAppTest {};

TEST_F(MessagePumpTest, FirstKeyIsTakenAndTheRestDispatched) {
  WindowKeyPoller poller;
  KeyRecorder target;
  // Without a main window nothing is pumped.
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  EXPECT_EQ(poller.PollKey(), 0);
  EXPECT_EQ(target.custom, 0);
  {
    CMainFrame frame(true);
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier));
    EXPECT_EQ(poller.PollKey(), 27);
    EXPECT_EQ(target.custom, 1) << "the other events are dispatched";
    EXPECT_TRUE(target.pumping) << "they see the long operation's pump";
    EXPECT_FALSE(PumpingForLongOperation());
    EXPECT_EQ(target.keys, (std::vector<int>{Qt::Key_P})) << "only the first key is taken";
    EXPECT_EQ(poller.PollKey(), 0);
    // The quit chord is never taken: it reaches its window (the program's
    // quit), and the next key is the one taken.
    target.keys.clear();
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(poller.PollKey(), 27);
    EXPECT_EQ(target.keys, (std::vector<int>{Qt::Key_F4}));
    // Another thread gets no key and pumps nothing.
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    int fromWorker = -1;
    std::thread worker([&] { fromWorker = poller.PollKey(); });
    worker.join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_EQ(poller.PollKey(), 27);
  }
}

}  // namespace
}  // namespace orvx
