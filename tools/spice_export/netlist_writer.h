// The netlist writer of the SPICE export: a circuit just generated for
// export becomes SPICE text in the dialect of the export options. Every
// section is collected in the line list first; the list is sorted, folded
// and written to the output file in one pass at the end.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gen/export_analysis_lines.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_options.h"

namespace orvx {

class CThread;

// What the circuit document offers the writer beside its generated
// context: its analysis limits, the profile's names, its measurement
// statements and its table of time points.
struct SpiceExportCircuit {
  CircuitAnalysisLimits limits;
  std::string company, user;
  std::string dateStamp;  // empty leaves the stamp out
  struct Measure {
    int group = 1;
    std::string text;  // the whole statement, keyword first
  };
  std::vector<Measure> measures;
  struct MeasureBlock {
    int group = 1;
    bool inOwnFile = true;  // defined in the circuit's own file
    std::string first;
    std::vector<std::string> body;
  };
  std::vector<MeasureBlock> measureBlocks;
  std::vector<std::pair<double, double>> timePoints;
};

// The document layer registers how the facts of a circuit are found; the
// headless default gives none, with the present date and time as stamp.
using SpiceExportCircuitSource = std::function<SpiceExportCircuit(CThread& context)>;
void SetSpiceExportCircuitSource(SpiceExportCircuitSource source);
SpiceExportCircuit SpiceExportCircuitOf(CThread& context);

// What generation left in the context for the deck: the measurement
// statements and blocks of the circuit's grid texts and text pages (the
// top-level circuit's group), and the table of time points its .TR read.
void TakeGeneratedMeasuresAndTimePoints(CThread& context, SpiceExportCircuit& circuit);

// The device lines of one group: by default the part-line conversion of
// every type (part_lines.h); a test may put its own writer in.
using SpiceExportPartLines = std::function<int(CThread& context, ExportLineList& list, int group, int dialect)>;
void SetSpiceExportPartLines(SpiceExportPartLines writer);
int ExportPartLines(CThread& context, ExportLineList& list, int group, int dialect);

// After a file was written: the document layer opens it (a text window
// that shows it takes the new text) and sets its dialect. Headless: nothing.
using SpiceExportOpenWritten = std::function<void(const std::string& path, int dialect)>;
void SetSpiceExportOpenWritten(SpiceExportOpenWritten open);

// The export's line list of the program (one export at a time).
ExportLineList& SpiceExportLines();

// The whole netlist into the line list, then the file named by the options'
// output path; the list is freed at the end. 0 or a result code.
int WriteSpiceNetlist(CThread& context, SpiceExportOptions& options);

// Sections of the text; each appends to the list and returns 0 or a code.
int WriteDefinitionLines(CThread& context, ExportLineList& list, int group, int dialect);
int WriteModelLines(CThread& context, ExportLineList& list, int group, const SpiceExportOptions& options);
int WriteMeasureLines(CThread& context, ExportLineList& list, int group, int dialect,
                      const SpiceExportCircuit& circuit);
int WriteLibraryLines(CThread& context, ExportLineList& list, const SpiceExportOptions& options);
int WriteOptionsLine(CThread& context, ExportLineList& list, const SpiceExportOptions& options,
                     const CircuitAnalysisLimits& limits);
int WriteAnalysisCommands(CThread& context, ExportLineList& list, const SpiceExportOptions& options,
                          const SpiceExportCircuit& circuit);

// Adds PI to the section's definitions when the circuit uses it as a word
// (not in the program's own dialect, which knows it).
void DefinePiIfUsed(CThread& context, int dialect);

// The Make SUBCKT head: the component definition in "Subckt.cmp" and the
// ".SUBCKT name pins PARAMS:..." line. 0 or a code.
int WriteSubcktHead(CThread& context, ExportLineList& list, SpiceExportOptions& options);

}  // namespace orvx
