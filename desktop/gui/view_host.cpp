/*
 * Keeps one unowned host pointer and, while it is null, answers with a default host built on first
 * use.
 */
#include "desktop/gui/view_host.h"

namespace orvx {
namespace {

IViewHost& DefaultHost() {
  static IViewHost host;
  return host;
}
IViewHost* registered = nullptr;

}  // namespace

IViewHost& ViewHost() { return registered ? *registered : DefaultHost(); }
void SetViewHost(IViewHost* host) { registered = host; }

}  // namespace orvx
