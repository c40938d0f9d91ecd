// The registrations the program makes once at start-up: the readers of the
// SPICE text, the generation's handlers, the device families, the analyses'
// services and the numeric output writers.
#pragma once

#include "core/folders/command_switches.h"

namespace orvx {

void InstallProgramServices();

// "/NOF path" (or "/NOF=path") on the program's command line names the
// numeric output file of every run: the argument is taken out of args and
// becomes the runs' numeric output path. False after reporting message
// 10150 when the path is missing.
bool TakeNumericOutputSwitch(CommandArgs& args);

}  // namespace orvx
