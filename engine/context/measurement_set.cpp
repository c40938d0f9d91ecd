/*
 * Keeps the table of measurement cells rectangular and manages the per-branch cache in each cell.
 * The grid's counts change together with its rows, and At checks indexes against those counts, so
 * rows must not be resized directly. MeasurementSet runs over the same cells to allocate,
 * invalidate or free caches.
 */
#include "engine/context/measurement_set.h"

#include <algorithm>
#include <stdexcept>

namespace orvx {

void MeasurementCellGrid::SetSize(int r, int c) {
  r = std::max(0, r);
  c = std::max(0, c);
  rowCount = r;
  columnCount = c;
  rows.resize(static_cast<std::size_t>(r));
  for (auto& row : rows) row.resize(static_cast<std::size_t>(c));
}

void MeasurementCellGrid::InsertColumn(int p) {
  // A position outside the table is moved to its nearest edge: with 3 columns, 7 becomes 3 and
  // appends.
  p = std::clamp(p, 0, columnCount);
  for (auto& row : rows) row.insert(row.begin() + p, MeasurementCell{});
  ++columnCount;
}

void MeasurementCellGrid::RemoveRow(int r) {
  if (r < 0 || r >= rowCount) throw std::out_of_range("measurement row");
  rows.erase(rows.begin() + r);
  --rowCount;
}

MeasurementCell& MeasurementCellGrid::At(int row, int column) {
  if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
    throw std::out_of_range("measurement cell");
  return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const MeasurementCell& MeasurementCellGrid::At(int row, int column) const {
  // Shares the bounds check of the other overload; the cast changes nothing because that overload
  // only reads the grid.
  return const_cast<MeasurementCellGrid*>(this)->At(row, column);
}

namespace {
void (*g_destroyBar)(CMeasurementsBar*) = nullptr;
}  // namespace

void SetMeasurementBarDestroyer(void (*destroy)(CMeasurementsBar* bar)) { g_destroyBar = destroy; }

MeasurementSet::~MeasurementSet() {
  if (bar && g_destroyBar) g_destroyBar(bar);
  bar = nullptr;
}

void MeasurementSet::ClearTables() {
  functionNames.clear();
  columns.clear();
  cells.Clear();
}

void MeasurementSet::FreeCaches() {
  for (auto& row : cells.rows)
    for (MeasurementCell& cell : row) cell.FreeCache();
}

void MeasurementSet::AllocCaches(int branches) {
  branches = std::max(0, branches);
  for (auto& row : cells.rows)
    for (MeasurementCell& cell : row) {
      cell.branchCount = branches;
      // A cache of the right size keeps its values and states; going from 3 branches to 5 discards
      // the three results and marks all five stale.
      if (cell.HasCache() && static_cast<int>(cell.values.size()) == branches) continue;
      cell.values.assign(static_cast<std::size_t>(branches), 0.0);
      cell.states.assign(static_cast<std::size_t>(branches), kCellStale);
    }
}

void MeasurementSet::InvalidateCells() {
  for (auto& row : cells.rows)
    for (MeasurementCell& cell : row) std::fill(cell.states.begin(), cell.states.end(), kCellStale);
}

}  // namespace orvx
