// The program's start-up: the command line decides between an interactive
// start and an AutoRun batch, then the settings and the libraries are loaded
// and the files named on the command line are opened. The loaders of the
// layers above this one come in as steps.
#pragma once

#include <functional>
#include <string>

#include "core/folders/command_switches.h"
#include "shell/settings/settings_file.h"

namespace orvx {

// Work of other layers that start-up calls in its order; an empty step is
// skipped.
struct StartupSteps {
  std::function<void()> catalogDefaults;        // model-catalog and SPICE-export defaults
  std::function<void()> modelProgramDefaults;   // model-program settings
  std::function<int()> loadLibraries;           // shapes, components, title blocks: 0 or a code
  std::function<void()> loadWaveformBuffers;    // waveform buffers file
  std::function<void()> loadPackages;           // package libraries
  std::function<void()> chooseDefaultComponent;
  std::function<void()> buildMenus;             // interactive start only
  // Opens a file named on the command line (the opener reports failures).
  std::function<void(const std::string& path)> openDocument;
};

struct StartupResult {
  int analysisSwitch = kAnalysisSwitchNone;  // analysis to run on the opened file
  bool demo = false;
  CurrentFilesList currentFiles;  // the documents open when the program last ended
};

// The window work of reopening the last session's documents.
struct ReopenSteps {
  std::function<void*()> topFrame;                            // the frame on top now, or null
  std::function<void*(const std::string& path)> open;         // the new document's frame, null on failure
  std::function<void(void* frame, const WindowPlacement&)> restorePlacement;
  std::function<void(bool hold)> holdTabUpdates;
  std::function<void()> refreshTabs;
  std::function<void*(const std::string& path)> frameOfOpenDocument;  // null when not open
  std::function<void(void* frame)> bringToTop;
};
// Reopens the documents in list order with their placements, then brings
// back on top the frame that was, or else the one the list names.
void ReopenCurrentFiles(const CurrentFilesList& list, const ReopenSteps& steps);
extern bool FatalExitFlag;

// Runs start-up over the command line's arguments (program and root folders
// already set, the diagnostic log switches already taken). May end the
// process through the fatal-error exit.
StartupResult StartupLoad(CommandArgs& args, const StartupSteps& steps);
// Opens the first file, then, unless a batch is active, every further one.
void OpenCommandLineFiles(const std::string& first, CommandArgs& rest, const StartupSteps& steps);
// Releases the command file's name and the program folders.
void FreeStartupStrings();

// True when the argument is one of the program's switches rather than a
// path: it starts with '/', has no other '/' and names no existing file.
bool IsSwitchArgument(const std::string& argument);

}  // namespace orvx
