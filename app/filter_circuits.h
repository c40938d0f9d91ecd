// What the filter designer's generated circuits need of the layers above the
// tools: their analysis set-up written into the circuit's plot documents,
// those analyses handed to the circuit file a generated circuit is saved
// as, and the names of the new circuit windows the generation makes.
#pragma once

#include <string>

#include "tools/filters/filter_design.h"

namespace orvx {

class CCirDoc;
class CCTDoc;

// The AC and transient limits, plot rows, run and display switches of the
// set-up in the circuit's plot documents (made when it has none), and the
// requirement mask over the AC plot; 0 or kErrOutOfMemory.
int WriteFilterAnalyses(CCTDoc& circuit, const CFilter::AnalysisSetup& setup);
// The transient and AC analyses of a generated circuit's plot documents into
// the circuit file's document: the settings records the file's sections
// write (run options, display switches, the mask's polygon) and the limits
// and rows of the file document's run document; 0 or kErrOutOfMemory.
int CopyFilterAnalysesToFile(CCTDoc& circuit, CCirDoc& file);
// The next unused "circuit%i.cir" of the data folder for a circuit asked
// for, "circuit.cir" there for a preview.
std::string FilterCircuitName(bool makeCircuit);

// The transient run of the designer's plot-window circuit (the step and
// impulse plots): the circuit's own transient document runs its rows
// without a window and keeps their curves; the program is out of analysis
// mode again afterwards, with its current circuit as before. 0 or the
// run's result code.
int RunFilterPlotTransient(CCTDoc& circuit);

// Registers the four with the filter designer.
void InstallFilterCircuitServices();

}  // namespace orvx
