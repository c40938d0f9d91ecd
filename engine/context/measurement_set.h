// The data behind a plot document's measurements bar: the performance table
// (function rows by curve columns, each cell the parameter text of a call
// with a per-branch cache of its result), the number format, delimiter and
// output options of both tables, the bar's placement and column widths.
// What evaluates and writes the tables lives with the performance functions
// (plots/measurements); this is the record and its grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/number_format.h"

namespace orvx {

class CMeasurementsBar;

// Cache states of a cell, per branch.
enum MeasurementCellState : std::uint8_t {
  kCellCached = 0,   // value computed and cached
  kCellStale = 1,    // computed when shown
  kCellFailed = 2,   // evaluation failed without a message
  kCellNoCall = 3,   // empty or commented-out parameters
  kCellMessage = 4,  // evaluation produced a message: computed each time
};

// Where a docking bar was last docked or floated.
struct DockBarState {
  std::int32_t floating = 1;
  std::int32_t rect[4] = {20, 20, 220, 220};  // left, top, right, bottom
  std::int32_t mruDockId = 59422;             // the bottom dock bar
  std::int32_t localOffset = 0;
  std::int32_t floatingFrameSize[2] = {38, 160};
};

// Where the measurements bar docks before any placement of its own: docked
// in the bottom dock bar, 38 x 160 pixels.
inline DockBarState MeasurementsBarDockDefaults() {
  DockBarState d;
  d.floating = 0;
  d.rect[0] = 0, d.rect[1] = 0, d.rect[2] = 38, d.rect[3] = 160;
  d.mruDockId = 59422;
  d.localOffset = 0;
  d.floatingFrameSize[0] = d.rect[2], d.floatingFrameSize[1] = d.rect[3];
  return d;
}

struct MeasurementColumn {
  std::string curveText;  // the curve's Y expression text, or "dB(LoopGain)"
  std::int32_t width = 100;
};

struct MeasurementCell {
  // The condition followed by the function's parameter texts, separated by
  // commas; a leading ";" comments the cell out.
  std::string parameters;
  std::vector<double> values;        // per branch; empty: no cache
  std::vector<std::uint8_t> states;  // per branch
  std::int32_t branchCount = 0;
  bool HasCache() const { return !values.empty() && !states.empty(); }
  void FreeCache() {
    values.clear();
    states.clear();
    branchCount = 0;
  }
};

class MeasurementCellGrid {
 public:
  // r rows of exactly c cells; cells that go are freed, new ones are empty.
  void SetSize(int rows, int columns);
  // An empty cell at p in every row.
  void InsertColumn(int p);
  void RemoveRow(int r);
  void Clear() { SetSize(0, 0); }
  // Throws std::out_of_range outside the grid (a programming error).
  MeasurementCell& At(int row, int column);
  const MeasurementCell& At(int row, int column) const;
  int rowCount = 0;
  int columnCount = 0;
  std::vector<std::vector<MeasurementCell>> rows;
};

// How the window layer destroys a bar whose set goes before it (its
// document closed while the bar is up); none: the pointer is only dropped.
void SetMeasurementBarDestroyer(void (*destroy)(CMeasurementsBar* bar));

struct MeasurementSet {
  MeasurementSet() = default;
  ~MeasurementSet();
  MeasurementSet(const MeasurementSet&) = delete;
  MeasurementSet& operator=(const MeasurementSet&) = delete;

  DockBarState placement;
  MeasurementCellGrid cells;
  std::vector<std::string> functionNames;  // the performance rows, in display order
  std::vector<MeasurementColumn> columns;  // the curve columns
  std::int32_t functionWidth = 100;
  std::int32_t measureNameWidth = 100;
  std::int32_t measureValueWidth = 100;
  std::int32_t lastTab = 0;  // 0 performance, 1 .Measure
  FormatSpec numberFormat;   // empty until the bar is first made
  std::uint8_t delimiter = ' ';
  std::int32_t generatePerformanceWorkbook = 0;
  std::int32_t generatePerformanceText = 0;
  std::int32_t generateMeasureWorkbook = 0;
  std::int32_t generateMeasureText = 0;
  std::int32_t autoMeasure = 0;
  std::string performanceFileName;
  std::string measureFileName;
  // Whether each file name was typed in this session (not read with a
  // circuit file): only those may name a file outside the circuit's folder.
  bool performanceFileNameFromUser = false;
  bool measureFileNameFromUser = false;
  std::int32_t horizontalSize[2] = {-1, -1};
  std::int32_t verticalSize[2] = {-1, -1};
  std::int32_t floatingSize[2] = {-1, -1};
  CMeasurementsBar* bar = nullptr;  // owned through the bar's own code
  std::int32_t showBar = 0;

  int RowCount() const { return cells.rowCount; }
  int ColumnCount() const { return cells.columnCount; }
  // Names, columns and cells all emptied.
  void ClearTables();
  // Every cell's cache freed; given arrays of branches, all stale, to cells
  // that lack them; every state stale.
  void FreeCaches();
  void AllocCaches(int branches);
  void InvalidateCells();
};

}  // namespace orvx
