// The definitions after the main circuit of an exported netlist: each
// distinct macro instance becomes one ".SUBCKT" block in its own group of
// the line list, a library subcircuit is copied from its file, and
// protected content is never read (a one-line comment stands in).
#pragma once

namespace orvx {

class CCirThread;
class CThread;
struct ExportLineList;
struct SpiceExportOptions;
struct SpiceExportCircuit;

// Every macro and library subcircuit definition, each name (and protection
// state) once. 0 or the first failing result.
int ExportMacroDefinitions(CThread& context, ExportLineList& list, const SpiceExportOptions& options,
                           const SpiceExportCircuit& circuit);

// One definition, into the group of the instance. 0 or a result code.
int ExportMacroDefinition(CThread& context, ExportLineList& list, int instance, const SpiceExportOptions& options,
                          const SpiceExportCircuit& circuit);

// The SPICE lines of the text pages of the source's active section, each
// ".SPICE" block after an origin comment, into the group (subcircuits and
// other dot commands on the pages are left to their own writers). 0.
int CopyTextPageLines(CCirThread& source, ExportLineList& list, int group, int dialect);

// The ".SUBCKT" blocks written on the text pages of the instance's
// schematic (instance 1: the circuit itself), each block in a new group
// numbered from `groups` up, except those a macro instance of the same name
// writes. Nothing for a protected chain or a document an earlier instance
// already gave. 0.
int CopyTextPageSubckts(CThread& context, ExportLineList& list, int instance, int& groups);

}  // namespace orvx
