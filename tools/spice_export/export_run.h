// The SPICE export command of the circuit window and its run: the options
// dialog, the checks of the chosen file, generation of the circuit for
// export, the writer, the clean-up, and the optional line in the master
// library for an exported subcircuit.
#pragma once

#include <string>
#include <string_view>

#include "tools/spice_export/export_options.h"

namespace orvx {

class CThread;

// Generation flags of an export; with library subcircuits expanded.
inline constexpr int kGenExport = 5;
inline constexpr int kGenExportExpanded = 13;

// The writing stage, also usable without the dialog: SPICE names, PI, the
// netlist. A failure is reported with its code.
void RunSpiceExport(CThread& context, const std::string& outputPath, const std::string& sourcePath);
// The same on a given option record; the writer's result.
int RunSpiceExport(CThread& context, SpiceExportOptions& options, const std::string& outputPath,
                   const std::string& sourcePath);

// What the command needs of the window layer; the headless defaults run no
// dialog (OK with the proposed path), know of no open document and generate
// the active section.
class ISpiceExportCommandHost {
 public:
  virtual ~ISpiceExportCommandHost() = default;
  // Runs the options dialog on the options; `path` holds the proposed
  // output path and receives the one chosen. False unless OK.
  virtual bool RunOptionsDialog(SpiceExportOptions& options, std::string& path);
  // A document of that path is open and is not a text document.
  virtual bool OpenAsNonTextDocument(const std::string& path);
  virtual int GenerateForExport(CThread& context, int flags);
  // Busy mark of the document and the wait cursor, on and off.
  virtual void SetBusy(CThread& context, bool busy);
  // After the export: the schematic renumbers its nodes, the run data are
  // freed and the analysis target forgotten.
  virtual void AfterExport(CThread& context);
  // The master library the Add To Nom.Lib switch adds to.
  virtual std::string MasterLibraryPath();
};

// The command (CIR2CKT): from the dialog to the clean-up. The document's
// path is its file; returns the writer's result, or the check's message
// number when nothing was written, -1 when the dialog was cancelled.
int OnFileCirToSpice(CThread& context, const std::string& documentPath, ISpiceExportCommandHost& host,
                     SpiceExportOptions& options);

// The path the next export of the document proposes (the last one chosen).
std::string LastSpiceExportPath(const std::string& documentPath);

// The command's update state: enabled only without a modal program state,
// a current tool dialog, a live analysis shown or a running analysis, and
// while no other export runs.
bool SpiceExportCommandEnabled(bool modalState, bool toolDialogCurrent, bool liveAnalysisShown,
                               bool analysisRunning);

// True while an export runs (the command's update handler keeps other
// exports and runs out).
bool SpiceExportRunning();

// True when a `.lib` line of the master library's text names the file
// (its name without folders, case ignored).
bool MasterLibraryIncludes(std::string_view text, std::string_view fileName);
// Adds `.lib "file"` for the library file to the master library unless it
// is the master library itself or is already included. 0 or a code.
int AddToMasterLibrary(const std::string& masterPath, const std::string& libraryPath);

}  // namespace orvx
