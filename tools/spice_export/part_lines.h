// The device lines of an exported netlist: every included component of one
// circuit (the main circuit or a macro instance) becomes the lines its type
// takes in the target dialect, with the elements the export adds (1G
// resistors across controlling inputs, 0 V sources for current control,
// split transformers) and a comment block for what the dialect cannot say.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CThread;
struct ComponentItem;
struct ExportLineList;

// Whether pulse and sine sources get " AC 1" (the export's AC option),
// set by the export before the walk.
void SetExportSourcesAc(bool on);

// Appends the lines of every selected component of the group. 0, 15002
// when a record cannot be made, 15055 after a reported failure.
int ConvertPartLines(CThread& context, ExportLineList& list, int group, int dialect);

// Pieces of one line, appended to `line`.
void WritePartNameAndNodes(CThread& context, std::string& line, const ComponentItem& part, int group,
                           int dialect);
void WritePartValue(CThread& context, std::string& line, const ComponentItem& part, int group, int dialect,
                    bool endLine);
void WritePartModel(CThread& context, std::string& line, const ComponentItem& part, int dialect, bool endLine);
// " PARAMS:", " OPTIONAL:" and " TEXT:" with the part's "$<kind>P name"
// ... attributes (kind 'X' a call, '.' a definition), each keyword on a
// continuation line when the line would pass the width.
void WriteSubcktParams(CThread& context, std::string& line, const ComponentItem& part, char kind, int dialect);
void WriteUnsupportedPart(CThread& context, std::string& line, const ComponentItem& part, int group,
                          int dialect);

// The lines of an N-port part: its expansion into frequency-table current
// sources and resistors, given the part name and the names of its pins as
// the export writes them (two per port). 0, or 15055 after a report.
using NPortLineWriter = int (*)(CThread& context, std::string& output, ComponentItem& part,
                                const std::string& name, const std::vector<std::string>& nodeNames);
// The expansion lives with the N-port device; the program registers it at
// start-up. Without one an N-port is written as an unsupported part.
void SetNPortLineWriter(NPortLineWriter writer);
// Appends the N-port's lines; false when no writer is registered. rc is the
// writer's result.
bool WriteNPortLines(CThread& context, std::string& line, ComponentItem& part, const std::string& name,
                     int group, int dialect, int* rc);

// The semiconductor value "<[area][AREA=area][OFF n][IC=v1[,v2]]>" read;
// false when the text does not have that form.
struct SemiconductorValue {
  double area = 1;
  int off = 0;
  double ic1 = 0, ic2 = 0;
};
bool ScanSemiconductorValue(const std::string& text, SemiconductorValue& out);

}  // namespace orvx
