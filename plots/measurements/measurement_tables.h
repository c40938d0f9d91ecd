// The tables of a plot document's measurement set: the default rows and
// columns of an analysis kind, the default parameters of a cell, the call
// text of a cell, a performance cell's value for a branch (through its
// per-branch cache), a .MEASURE result's value text, and a curve added as
// a column.
#pragma once

#include <string>

namespace orvx {

class CG2DDoc;
struct MeasurementSet;

// Replaces names, columns and (with cells) the cells of the plot's set by
// the defaults of the analysis kind of the plot.
void MakeDefaultMeasurements(CG2DDoc& plot, bool withCells);
// The default parameter text of function code on curve (an index of the
// plot's curves): the condition, then ",%s" of each parameter text; empty
// for the one-argument functions and codes outside the table.
std::string MakeDefaultCellParameters(CG2DDoc& plot, int code, int curve);
// The call text of cell (row, column); false when the cell gives no call
// (empty or commented-out parameters, unless keepCommented). With
// curveIndex a column whose text is a plotted curve's Y expression names
// it as "WaveIndex[%d]".
bool BuildCellExpression(const CG2DDoc& plot, std::string& out, int row, int column, bool keepCommented,
                         bool curveIndex);
// The text of a performance cell for a branch; returns its value (0 when
// there is none). *flag is 1 when the cell is empty, failed or in error.
double GetPerformanceCellText(CG2DDoc& plot, std::string& text, int branch, int row, int column, int* flag);
// The value text of the n-th listed .MEASURE result for a branch; *flag 1
// for "Must Re-run".
void GetMeasureCellText(CG2DDoc& plot, std::string& text, int branch, int n, int* flag);
// Adds curve (an index of the plot's curves) as a column at position; a
// curve whose text already has a column adds nothing. False then.
bool AddCurveColumn(CG2DDoc& plot, int position, int curve);

}  // namespace orvx
