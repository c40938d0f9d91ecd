/*
 * Compares the calling thread with the thread the application object belongs to.
 */
#include "desktop/gui/ui_thread.h"

#include <QApplication>
#include <QThread>

namespace orvx {

bool OnUiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

}  // namespace orvx
