// The .MEASURE results in text: the table of a branch as aligned text (a
// "Name" column and a right-aligned "Value" column) and the "Measurement
// Values" block of the numeric output file.
#pragma once

#include <cstdio>
#include <string>

namespace orvx {

class CG2DDoc;
class CThread;
struct MeasureStatement;

// "Performance" for 0, ".Measure" otherwise.
const char* MeasurementTableName(int table);
// Results listed in the tables: plain statements and the result
// measurement of each block instance.
int CountListedMeasures(const CG2DDoc& plot);
// The n-th listed result; null past the last.
const MeasureStatement* GetListedMeasure(const CG2DDoc& plot, int n);
// The value text of a listed result for a branch: "Must Re-run" before it
// was evaluated, "Error" when it failed, else its real part in the format.
std::string MeasureCellText(const CG2DDoc& plot, const MeasureStatement& m, int branch, int digits,
                            char letter);
// The performance table belongs to the measurement set, which registers
// it: whether the document has performance functions, and the table of a
// branch (-1: every branch) as aligned text. Without one there are none.
struct PerformanceTableSource {
  bool (*present)(const CG2DDoc& plot) = nullptr;
  void (*write)(CG2DDoc& plot, std::FILE* sink, char delimiter, int branch) = nullptr;
};
void SetPerformanceTableSource(PerformanceTableSource source);
// Whether the document has performance functions to list.
bool HasPerformanceTable(const CG2DDoc& plot);
// Table 0, the performance table, through its source; table 1, the
// .Measure table, of the branch (-1: every stored branch, each a block) as
// aligned text, without branch titles: widths measured over every block
// first.
void WriteMeasurementTable(CG2DDoc& plot, int table, std::FILE* sink, char delimiter, int branch);
// "Measurement Values" of the context's current branch, when the numeric
// output asks for them and there are results to list: the performance
// table, then the .Measure table, each under its name.
void WriteMeasurementValues(CG2DDoc& plot, CThread& context);

}  // namespace orvx
