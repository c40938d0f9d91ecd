// The measurement tables leaving the program: aligned text (one block per
// stored branch, widths measured over every block first), their own text
// files (opened as documents), the worksheets of a new workbook, and the
// outputs written at the end of every run as the set asks.
#pragma once

#include <functional>
#include <string>

namespace orvx {

class CG2DDoc;
class CTextFile;

// The title of a stored branch ("" for none); by default the temperature
// and case of a run with several branches.
using MeasurementBranchTitleSource = std::function<std::string(CG2DDoc& plot, int branch)>;
void SetMeasurementBranchTitleSource(MeasurementBranchTitleSource source);
std::string MeasurementBranchTitle(CG2DDoc& plot, int branch);

// Table 0 (performance) or 1 (.Measure) as aligned text: every stored
// branch for branch -1, else that branch; with titles each block starts
// with its branch title.
std::string MeasurementTableText(CG2DDoc& plot, int table, char delimiter, int branch, bool titles);
int WriteMeasurementTable(CG2DDoc& plot, int table, CTextFile& sink, char delimiter, int branch, bool titles);
// The circuit's name + "_Performance" (0) or "_Measure" (1) + ".txt" beside
// it, shortened to the program's folder tokens.
void MakeDefaultMeasurementFileName(const CG2DDoc& plot, std::string& name, int table);
// The path the table's text file is written to: the set's name (its
// default when empty, then stored). A name read with a circuit file must
// lie in the circuit's folder and name no file the program reads; another
// is refused with a message and the default is used.
std::string MeasurementTextFilePath(CG2DDoc& plot, int table);
// Writes the table into its text file and opens it as a document; 0 or the
// reported code ("PE" with the path).
int WriteMeasurementTextFile(CG2DDoc& plot, int table);
// Writes table 0, 1 or both (-1) into a new workbook of two worksheets.
void WriteMeasurementWorkbook(CG2DDoc& plot, int which);
// The end-of-run outputs the set's four flags ask for (nothing while a
// demonstration plays).
void WriteMeasurementOutputs(CG2DDoc& plot);

// Registers the end-of-run outputs and the performance table of the
// numeric output's "Measurement Values".
void InstallMeasurementOutputs();

}  // namespace orvx
