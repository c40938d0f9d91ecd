// The checks of the SPICE export command before anything is written: the
// proposed output path, the chosen target, and the subcircuit name of
// Make SUBCKT.
#pragma once

#include <string>
#include <vector>

namespace orvx {

// The last export path of the circuit when there is one, else the
// circuit's path with the extension "CKT".
std::string ProposedExportPath(const std::string& documentPath, const std::string& lastExportPath);

// 13510 when the completed target is the circuit's own file (ignoring
// case), 12530 when it is open as a document other than a text document,
// else 0.
int CheckSpiceExportTarget(const std::string& target, const std::string& documentPath, bool openAsNonText);

enum class SubcktNameCheck {
  kAccept,
  kMissingName,      // "Missing Subckt Name", the name edit takes the focus
  kPlacedInCircuit,  // message 12507: a part of that name is placed in an open schematic
  kAskToReplace,     // message 12503: a definition of that name exists (yes/no)
};
SubcktNameCheck CheckSubcktName(const std::string& name, bool definitionExists, bool placedInOpenSchematic);

// What the options dialog enables: with Make SUBCKT on, the subcircuit
// name, its pins and Add To Nom.Lib; with it off, the analyses and .Options.
struct SpiceExportControlStates {
  bool analyses = true;  // Transient, AC, DC, TF
  bool options = true;
  bool addToNomLib = false;
  bool subcktName = false;
  bool pinList = false;
};
SpiceExportControlStates SpiceExportControlsFor(bool makeSubckt);

// The output name the dialog shows: with Make SUBCKT on the file title of
// the current path with the extension "LIB" (the caller completes it in the
// library folders), with it off the proposed path.
std::string SpiceExportFileNameFor(bool makeSubckt, const std::string& currentPath,
                                   const std::string& proposedPath);

// The pin names of Make SUBCKT, separated by commas or blanks.
std::vector<std::string> SplitPinNames(const std::string& pinList);

}  // namespace orvx
