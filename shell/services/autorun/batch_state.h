// The program-wide batch mode (an AutoRun command file is running) and the
// document-file answers that depend on it: while a batch runs nothing is
// counted, no recent file is remembered and the settings are never saved.
#pragma once

#include <functional>
#include <string_view>

namespace orvx {

// Values of AutoRunMode: 0 no batch; 8 a plain batch, 2 saving every state
// ("/S"), 16 saving voltages and currents ("/SVI"), 1 retrieving ("/R").
inline constexpr int kAutoRunNone = 0;
inline constexpr int kAutoRunRetrieve = 1;
inline constexpr int kAutoRunSaveAll = 2;
inline constexpr int kAutoRunNormal = 8;
inline constexpr int kAutoRunSaveVI = 16;

// Read from any thread.
int AutoRunMode();
void SetAutoRunMode(int mode);

// Set while a batch started from the main window's menu runs: a fatal error
// then never ends the program.
bool AutoRunFromMenu();
void SetAutoRunFromMenu(bool fromMenu);

// Registers the program's answers to the core's document-file questions
// (batch state, the recent-files list of the settings, the opening of a
// written file). Idempotent.
void RegisterDocumentFilesService();

// How the program opens a file it wrote for the user in its window
// (IDocumentFiles::OpenDocumentByPath): the desktop registers it; without
// one (a batch run) nothing opens. A batch started from the command line
// shows no documents; one started from the menu does.
using DocumentOpener = std::function<int(std::string_view path, unsigned flags)>;
void SetDocumentOpener(DocumentOpener opener);

}  // namespace orvx
