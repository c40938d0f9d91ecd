// The desktop's pump for long operations of the user-interface thread: one
// pass over the pending events keeps the windows usable while the operation
// works, and the run loops' key poll (Esc breaks, P pauses) is built on it.
#pragma once

#include "core/services/services.h"

namespace orvx {

// Dispatches the pending events; the main window's shortcut tables see keys
// first (its filter). Nothing without a main window, and nothing off the
// user-interface thread.
void PumpMessage();

// The key poll: the first key pressed while the pending events are pumped
// is taken instead of dispatched and its virtual-key code returned; 0 when
// none was pressed, on other threads, and inside a poll's own dispatch.
class WindowKeyPoller : public IKeyPoller {
 public:
  int PollKey() override;
};

// True while a key poll pumps the events of a long operation: the idle
// work waits and command lines handed over meanwhile are queued.
bool PumpingForLongOperation();

// The poller for the program's life; Uninstall puts the headless one back.
void InstallWindowKeyPoller();
void UninstallWindowKeyPoller();

}  // namespace orvx
