/*
 * Turns stored measure results into cell texts and lays them out as tables. One filter decides
 * which statements are listed, and both the count and the lookup by position go through it, so
 * rows 0 to count - 1 can be fetched without a null check. The table writer picks the branches,
 * asks for each cell's text and prints the aligned blocks. The performance table is handed to
 * functions registered beforehand; until both are set, that table counts as absent.
 */
#include "plots/numeric_output/measure_values.h"

#include <algorithm>
#include <vector>

#include "core/numbers/engineering_numbers.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/numeric_output.h"
#include "engine/context/thread.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr unsigned kCellFormatFlags = 0x202;

PerformanceTableSource g_performanceTable;

// In a block instance only the statement whose instanceResult is its own index is listed: if
// statements 4, 5 and 6 all hold 6, just number 6 shows.
bool Listed(const CG2DDoc& plot, std::size_t k) {
  const MeasureStatement& m = plot.measures.statements[k];
  return m.block < 0 || m.instanceResult == static_cast<int>(k);
}

int CurveCount(const CG2DDoc& plot) {
  return plot.plotRecords ? std::min(plot.recordCount, plot.recordTotal) : 0;
}

// The number format of the values: the numeric output's own.
void MeasureValueFormat(const CG2DDoc& plot, int* digits, char* letter) {
  const FormatSpec& f = plot.numericOut.settings.format;
  *digits = f.digits;
  *letter = f.letter;
}

}  // namespace

const char* MeasurementTableName(int table) { return table == 0 ? "Performance" : ".Measure"; }

int CountListedMeasures(const CG2DDoc& plot) {
  int n = 0;
  for (std::size_t k = 0; k < plot.measures.statements.size(); ++k)
    if (Listed(plot, k)) ++n;
  return n;
}

// The position counts listed statements only: with 0 and 3 listed, n = 1 gives statement 3. The
// pointer leads into the document's vector, so it must not be kept across a change of the
// statements.
const MeasureStatement* GetListedMeasure(const CG2DDoc& plot, int n) {
  const auto& all = plot.measures.statements;
  if (all.empty()) return nullptr;
  int seen = 0;
  for (std::size_t k = 0; k < all.size(); ++k)
    if (Listed(plot, k) && seen++ == n) return &all[k];
  // Past the last listed result there is none (never another result's data).
  return nullptr;
}

// The order of the tests matters: no curves gives an empty cell, then missing results ask for a
// new run, and only then is the failure flag read. A negative branch reads branch 0.
std::string MeasureCellText(const CG2DDoc& plot, const MeasureStatement& m, int branch, int digits,
                            char letter) {
  if (CurveCount(plot) == 0) return {};
  if (m.failures.empty()) return "Must Re-run";
  const std::size_t b = static_cast<std::size_t>(std::max(0, branch));
  if (b >= m.failures.size() || b >= m.results.size()) return "Must Re-run";
  if (m.failures[b]) return "Error";
  return FormatNumber(m.results[b].real(), digits, letter, kCellFormatFlags);
}

void SetPerformanceTableSource(PerformanceTableSource source) { g_performanceTable = source; }

// Both functions must be set before present is called, so a half-filled source counts as no table.
bool HasPerformanceTable(const CG2DDoc& plot) {
  return g_performanceTable.present && g_performanceTable.write && g_performanceTable.present(plot);
}

void WriteMeasurementTable(CG2DDoc& plot, int table, std::FILE* sink, char delimiter, int branch) {
  if (!sink) return;
  if (table == 0) {
    if (HasPerformanceTable(plot)) g_performanceTable.write(plot, sink, delimiter, branch);
    return;
  }
  int digits = 0;
  char letter = 0;
  MeasureValueFormat(plot, &digits, &letter);
  std::vector<int> blocks;
  if (branch >= 0) {
    blocks.push_back(branch);
  } else {
    for (int b = 0; b < static_cast<int>(plot.branches.size()); ++b) blocks.push_back(b);
  }
  const int rows = CountListedMeasures(plot);
  const char* headers[2] = {"Name", "Value"};
  int width[2] = {0, 0};
  // The first pass only measures, the second prints, so the columns line up across blocks. With
  // the values "12" and "Must Re-run" the column is 11 wide and "12" gets nine blanks in front.
  for (int pass = 0; pass < 2; ++pass) {
    for (int b : blocks) {
      std::vector<std::string> names, values;
      for (int r = 0; r < rows; ++r) {
        const MeasureStatement* m = GetListedMeasure(plot, r);
        names.push_back(m->DisplayName());
        values.push_back(MeasureCellText(plot, *m, b, digits, letter));
      }
      if (pass == 0) {
        for (int c = 0; c < 2; ++c)
          width[c] = std::max<int>(width[c], static_cast<int>(std::string(headers[c]).size()));
        for (int r = 0; r < rows; ++r) {
          width[0] = std::max<int>(width[0], static_cast<int>(names[r].size()));
          width[1] = std::max<int>(width[1], static_cast<int>(values[r].size()));
        }
        continue;
      }
      std::fprintf(sink, "%-*s%c%-*s\n", width[0], headers[0], delimiter, width[1], headers[1]);
      for (int r = 0; r < rows; ++r)
        std::fprintf(sink, "%-*s%c%*s\n", width[0], names[r].c_str(), delimiter, width[1], values[r].c_str());
      std::fputs("\n", sink);
    }
  }
}

void WriteMeasurementValues(CG2DDoc& plot, CThread& context) {
  if (!plot.numericOut.settings.write || !plot.numericOut.settings.measurementValues) return;
  // Asked once and used twice, so the early return and the loop below agree on which tables exist.
  const bool performance = HasPerformanceTable(plot);
  const bool measures = CountListedMeasures(plot) > 0;
  if ((!performance && !measures) || !context.outputFile) return;
  const std::uint64_t start = sys::TickMilliseconds();
  std::FILE* out = context.outputFile;
  std::fputs("Measurement Values\n==================\n", out);
  for (int table = 0; table < 2; ++table) {
    if (!(table == 0 ? performance : measures)) continue;
    std::fprintf(out, "%s\n", MeasurementTableName(table));
    WriteMeasurementTable(plot, table, out, plot.numericOut.settings.delimiter, context.currentBranch);
  }
  // Adds the elapsed milliseconds to the context's running total; calls that return early add
  // nothing.
  context.numericOutputTime += static_cast<std::int32_t>(sys::TickMilliseconds() - start);
}

}  // namespace orvx
