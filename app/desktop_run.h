// The desktop program's run, shared by main and the user-path tests: the
// Qt application (made here unless one exists), the main window on the
// command line, the event loop, then the shutdown.
#pragma once

#include <functional>

#include "core/folders/command_switches.h"

namespace orvx {

class COrvaneApp;

// Runs the desktop on the arguments: `loop` runs while the main window is
// up (the program's is the Qt event loop) and gives the exit status,
// unless the shutdown reports one of its own; a start that goes no further
// (handed over to the program already running) gives 0.
int RunDesktop(int& argc, char** argv, CommandArgs& args, const std::function<int(COrvaneApp&)>& loop);

}  // namespace orvx
