/*
 * Holds the remap tables for the cells of older binary libraries and finds them by model type or
 * version-4 code. A lookup returns a table, or null when there is none; Target then gives the
 * current index for each stored cell the reader places. N and P types share one table. Current
 * parameters that no range reaches keep the defaults set before the cells are placed.
 */
#include "tools/models/library_translations.h"

#include <iterator>

namespace orvx {

namespace {

constexpr int kNmos = 3, kPmos = 16, kBsim1N = 32, kBsim1P = 33, kBsim2N = 34, kBsim2P = 35, kBsim3N = 36,
              kBsim3P = 37, kCore = 8, kNpn = 2, kPnp = 15, kLpnp = 38, kNjf = 4, kPjf = 17, kRes = 14;

// Stored 0 to 51 keep their index and 52 to 55 move to 54 to 57, so current 52 and 53 receive
// nothing.
constexpr CellRange kMos[] = {{0, 51, 0}, {52, 55, 54}};
constexpr CellRange kBsim1[] = {{0, 95, 0}};
constexpr CellRange kBsim2[] = {{0, 151, 0}};
// Dropped cells shift the rest: stored 9 is dropped and 10 goes to 9, stored 300 is dropped and
// 302 goes to 293. Current 389 to 392 are not reached, since stored 397 lands on 388 and 402 on
// 393.
constexpr CellRange kBsim3v61[] = {{0, 8, 0},      {9, 9, -1},      {10, 11, 9},     {12, 12, -1},   {13, 31, 11},
                                   {32, 32, -1},   {33, 294, 30},   {295, 297, -1},  {298, 298, 292}, {299, 301, -1},
                                   {302, 397, 293}, {398, 401, -1}, {402, 417, 393}, {418, 423, -1}};
constexpr CellRange kCore61[] = {{0, 6, 0}, {7, 7, -1}};

// Stored 13 goes to 17, and current 0 and 14 to 16 get no value.
constexpr CellRange kBipolar5[] = {{0, 12, 1}, {13, 51, 17}};
constexpr CellRange kJfet5[] = {{0, 19, 0}};
constexpr CellRange kCore5[] = {{0, 0, -1}, {1, 3, 0}, {4, 4, -1}, {5, 8, 3}, {9, 12, -1}};
constexpr CellRange kRes5[] = {{0, 3, 0}, {4, 7, 5}};
// Stored 50 goes to 51 + (50 - 41) = 60. The last 16 cells land on 393 to 408, as they do in the
// 6.1 table.
constexpr CellRange kBsim3v5[] = {{0, 8, 0},     {9, 9, -1},      {10, 12, 9},     {13, 13, 13},   {14, 14, 15},
                                  {15, 17, 19},   {18, 18, 23},    {19, 20, 27},    {21, 21, -1},   {22, 40, 30},
                                  {41, 246, 51},  {247, 276, 262}, {277, 279, -1},  {280, 280, 292}, {281, 283, -1},
                                  {284, 340, 319}, {341, 352, 377}, {353, 356, -1}, {357, 372, 393}};

// The range has no real end; the cell count and the block size limit how many cells are placed.
constexpr CellRange kByPosition[] = {{0, 0x7fffffff, 0}};
// In this table the order itself differs, not just the spacing: stored 1 goes to 11 and stored 12
// to 6. The ranges are sorted by stored position, not by target.
constexpr CellRange kDiode4[] = {{0, 0, 1},  {1, 1, 11},  {2, 2, 2},   {3, 6, 12},  {7, 8, 17},
                                 {9, 10, 24}, {11, 11, 16}, {12, 13, 6}, {14, 14, 26}};
constexpr CellRange kNpn4[] = {{0, 0, 2},   {1, 1, 8},   {2, 2, 40},  {3, 3, 1},   {4, 4, 39},  {5, 5, 25},
                               {6, 6, 22},  {7, 7, 18},  {8, 8, 21},  {9, 9, 4},   {10, 10, 33}, {11, 11, 38},
                               {12, 12, 27}, {13, 13, 26}, {14, 14, 24}, {15, 15, 23}, {16, 16, 29}, {17, 17, 10},
                               {18, 18, 3},  {19, 19, 9},  {20, 20, 6},  {21, 21, 12}, {22, 22, 5},  {23, 23, 11},
                               {24, 24, 7},  {25, 25, 13}, {26, 26, 17}, {27, 27, 20}, {28, 28, 19}, {29, 30, 35},
                               {31, 31, 34}, {32, 32, 37}, {33, 33, 28}, {34, 35, 30}, {36, 36, 41}, {37, 38, 50},
                               {39, 39, 32}};
constexpr CellRange kNjf4[] = {{0, 2, 0}, {3, 4, 4}, {5, 5, 7}, {6, 6, 6}, {7, 7, 9}, {8, 8, 3}, {9, 10, 14}, {11, 11, 10}};
constexpr CellRange kSin4[] = {{0, 6, 0}, {7, 7, -1}};
constexpr CellRange kCore4[] = {{0, 2, 0}, {3, 3, -1}, {4, 4, 3}, {5, 5, -1}, {6, 8, 4}};
constexpr CellRange kGasfet4[] = {{0, 1, 0},   {2, 2, 3},   {3, 3, 5},   {4, 5, 11},  {6, 6, 18},  {7, 7, 17},
                                  {8, 8, 16},  {9, 9, 13},  {10, 11, 30}, {12, 12, 20}, {13, 13, 10}, {14, 14, 4},
                                  {15, 15, 2}, {16, 16, 15}, {17, 17, 19}, {18, 19, 25}};

// The first number is one past the last stored position of the ranges, here 55 + 1. A smaller one
// would cut cells off, as the reader stops there.
const CellTranslation kMos56{56, kMos};
const CellTranslation kBsim1Table{96, kBsim1};
const CellTranslation kBsim2Table{152, kBsim2};
const CellTranslation kBsim3Table61{424, kBsim3v61};
const CellTranslation kCoreTable61{8, kCore61};
const CellTranslation kBipolarTable5{52, kBipolar5};
const CellTranslation kJfetTable5{20, kJfet5};
const CellTranslation kCoreTable5{13, kCore5};
const CellTranslation kResTable5{8, kRes5};
const CellTranslation kBsim3Table5{373, kBsim3v5};

struct Version4Code {
  int type;
  CellTranslation table;
};
// The row number is the old type code, so rows may not be reordered or removed; row 7 marks a code
// without a type. Row 5 has -1 cells, for which ReadV4ModelValues takes the type's present
// parameter count.
const Version4Code kVersion4[] = {
    {0, {20, kByPosition}}, {1, {15, kDiode4}},  {2, {40, kNpn4}},  {3, {52, kByPosition}}, {4, {12, kNjf4}},
    {5, {-1, kByPosition}}, {6, {8, kSin4}},     {-1, {}},          {8, {9, kCore4}},       {9, {20, kGasfet4}},
};

}  // namespace

int CellTranslation::Target(int stored) const {
  // The first range that holds the position wins. Stored 53 in the MOS table gives 54 + (53 - 52)
  // = 55.
  for (const CellRange& r : ranges)
    if (stored >= r.from && stored <= r.to) return r.target < 0 ? -1 : r.target + (stored - r.from);
  return -1;
}

// Null is not an error: the block is then taken by position, provided it has the type's present
// size.
const CellTranslation* Translation61(int type) {
  switch (type) {
    case kNmos: case kPmos: return &kMos56;
    case kBsim1N: case kBsim1P: return &kBsim1Table;
    case kBsim2N: case kBsim2P: return &kBsim2Table;
    case kBsim3N: case kBsim3P: return &kBsim3Table61;
    case kCore: return &kCoreTable61;
    default: return nullptr;
  }
}

const CellTranslation* Translation5(int type) {
  switch (type) {
    case kNpn: case kPnp: case kLpnp: return &kBipolarTable5;
    case kNmos: case kPmos: return &kMos56;
    case kNjf: case kPjf: return &kJfetTable5;
    case kCore: return &kCoreTable5;
    case kRes: return &kResTable5;
    case kBsim1N: case kBsim1P: return &kBsim1Table;
    case kBsim2N: case kBsim2P: return &kBsim2Table;
    case kBsim3N: case kBsim3P: return &kBsim3Table5;
    default: return nullptr;
  }
}

// The range test comes before the row access; code 7 gets -1 from its row, code 10 from the test.
int Version4Type(int code) {
  return code >= 0 && code < static_cast<int>(std::size(kVersion4)) ? kVersion4[code].type : -1;
}

const CellTranslation* Translation4(int code) {
  // Version4Type has already checked the range, so the index is valid here.
  return Version4Type(code) >= 0 ? &kVersion4[code].table : nullptr;
}

}  // namespace orvx
