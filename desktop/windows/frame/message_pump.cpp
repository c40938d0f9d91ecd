#include "desktop/windows/frame/message_pump.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QThread>

#include "desktop/gui/paint_scope.h"
#include "desktop/gui/ui_thread.h"
#include "desktop/gui/virtual_keys.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

WindowKeyPoller g_poller;
int g_pollDepth = 0;

// Alt+F4 quits the program: where no window manager turns it into the
// main window's close, it reaches the program as a key, and it must quit
// during a long operation as the close does.
bool QuitChord(const QKeyEvent& key) {
  return key.key() == Qt::Key_F4 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// Takes the first key pressed (but the quit chord); installed last, so it
// sees keys before the main window's shortcuts do.
class FirstKeyCatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (key == 0 && event->type() == QEvent::KeyPress && !QuitChord(*static_cast<QKeyEvent*>(event))) {
      auto* pressed = static_cast<QKeyEvent*>(event);
      if (const int code = HotKeyCodeFromQtKey(pressed->key(), pressed->modifiers()) & 0xFF) {
        key = code;
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
  int key = 0;
};

}  // namespace

void PumpMessage() {
  if (!OnUiThread() || !MainFrame()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int WindowKeyPoller::PollKey() {
  if (!OnUiThread() || !MainFrame() || g_pollDepth > 0 || PaintScope::Active()) return 0;
  ++g_pollDepth;
  FirstKeyCatcher catcher;
  qApp->installEventFilter(&catcher);
  PumpMessage();
  qApp->removeEventFilter(&catcher);
  --g_pollDepth;
  return catcher.key;
}

bool PumpingForLongOperation() { return g_pollDepth > 0; }

void InstallWindowKeyPoller() { Services::SetKeys(&g_poller); }

void UninstallWindowKeyPoller() {
  if (&Services::Keys() == &g_poller) Services::SetKeys(nullptr);
}

}  // namespace orvx
