#include "desktop/gui/dialog_host.h"

#include <QApplication>
#include <atomic>

namespace orvx {
namespace {

IDialogHost g_defaultHost;
std::atomic<IDialogHost*> g_host{nullptr};

}  // namespace

QWidget* WidgetOf(CWnd* window) {
  if (!window || !QApplication::instance()) return nullptr;
  // Compared as addresses only: the pointer is used once it is known to be
  // a live widget.
  const void* address = window;
  for (QWidget* w : QApplication::allWidgets())
    if (static_cast<const void*>(w) == address) return w;
  return nullptr;
}

CWnd* WindowOf(QWidget* widget) { return reinterpret_cast<CWnd*>(widget); }

IDialogHost& DialogHost() {
  IDialogHost* host = g_host.load(std::memory_order_acquire);
  return host ? *host : g_defaultHost;
}

void SetDialogHost(IDialogHost* host) { g_host.store(host, std::memory_order_release); }

}  // namespace orvx
