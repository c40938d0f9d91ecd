// The program's start: without windows it runs AutoRun batches ("orvx
// @commands.txt" runs the decks and analyses the command file lists and
// writes the batch report; the exit code is the batch's). With a desktop
// runner and a display, and no batch named, the desktop program runs in
// its place after the shared start-up registrations.
#pragma once

#include "core/folders/command_switches.h"

namespace orvx {

using DesktopRun = int (*)(CommandArgs& args);
int RunProgram(int argc, char** argv, DesktopRun desktop);

// The text "--help" prints: the forms of the command line, the switches and
// the exit statuses.
const char* ProgramHelpText();

// True when windows can be shown and no batch ("@file") is named.
bool DesktopWanted(const CommandArgs& args);

}  // namespace orvx
