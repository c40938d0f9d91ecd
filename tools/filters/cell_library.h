// The stage cells a generated filter circuit is assembled from: small
// prepared schematics kept in one binary file, FILTER.BIN, in the program
// folder; and the tables that name the cell each stage needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

inline constexpr int kMaxFilterCells = 77;
inline constexpr std::int32_t kCellLibraryVersion = 0x20000;
inline constexpr const char* kCellLibraryName = "FILTER.BIN";

// Element kinds besides the component definition indexes.
inline constexpr int kCellGridText = -2;
inline constexpr int kCellWire = -1;
inline constexpr int kCellGround = 18;

// One 40-byte element record of a cell, decoded.
struct FilterCellElement {
  int kind = 0;
  std::string name;  // PART name of a component, text of a grid text
  int x = 0, y = 0;  // grid units
  int partOffset[2] = {0, 0}, valueOffset[2] = {0, 0};
  int rotation = 0;    // components
  int x2 = 0, y2 = 0;  // wires: the second end
};

struct FilterCellLibrary {
  int cellCount = 0;
  int elementCount = 0;
  char names[kMaxFilterCells][12] = {};
  int counts[kMaxFilterCells] = {};
  int firsts[kMaxFilterCells] = {};
  std::vector<FilterCellElement> elements;
  // Why the last load refused the file ("" after a good load).
  std::string error;

  // Reads the file; 0, or 15055 after reporting (missing file 13651, wrong
  // version 15009, a layout that does not fit the tables), a header error as
  // it comes, 15002 when the element block cannot be held.
  int Load(const std::string& path);
  // Index of the first cell whose name matches, ignoring letter case; -1.
  int Find(const std::string& cellName) const;
  // Drawing units a cell is moved right by so that nothing lies left of 96:
  // 96 - min(0, least x of its components and wire ends, drawing units).
  int Shift(int cell) const;
};

// Cell of a stage by (has zeros, topology or ladder form, filter type); a
// name beginning with "*" marks a combination without a cell.
std::string ActiveStageCellName(bool hasZeros, int topology, int filterType);
std::string PassiveStageCellName(bool hasZeros, int topology, int filterType);
// The last cell of a passive ladder; "" for a delay or a bad index.
std::string PassiveEndCellName(bool hasZeros, int ladderForm, int filterType);
// First-order stage forms 0..2 of an odd low-pass or high-pass design.
std::string OddStageCellName(bool highPass, int form);
// "NULL" (no stage) or "GADJ".
std::string GainAdjustCellName(bool adjust);
inline constexpr const char* kOddNotchZeroCell = "RME";
inline constexpr const char* kLadderFormNames[2] = {"Standard", "Dual"};

}  // namespace orvx
