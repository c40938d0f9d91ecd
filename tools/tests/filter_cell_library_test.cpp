/*
 * Writes small cell library files byte by byte into a scratch folder and checks how
 * FilterCellLibrary loads, searches and refuses them. Cell and Record values are turned into bytes
 * by Body, WriteLibrary puts the header before them, and Load reads the result back. The refusal
 * test patches single fields of a good body at computed offsets, so it depends on the exact layout
 * Body produces. The last test needs no file: it checks the functions that choose a cell name for
 * a stage.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/files/bin_file.h"
#include "core/tests/file_test_util.h"
#include "tools/filters/cell_library.h"
#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

// A cell owns the records from first to first + count - 1: P_LS with count 2 and first 3 has
// records 3 and 4.
struct Cell {
  std::string name;
  int count, first;
};
// One drawing element, 40 bytes in the file: kind 2, name 6, six integers 24, tail 8. For a part,
// a and b are the offset of its part text, c and d that of its value text. For a wire, rotation
// serves as both end coordinates.
struct Record {
  int kind;
  std::string name;
  int x, y, a = 0, b = 0, c = 0, d = 0, rotation = 0;
};

// Appends the low byte first. The unsigned conversion keeps the shifts well defined for negative
// values: -2 becomes fe ff ff ff.
void PutInt(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff));
}

// The bytes of a cell library after its header.
std::string Body(const std::vector<Cell>& cells, const std::vector<Record>& records) {
  std::string out;
  PutInt(out, static_cast<int>(cells.size()));
  PutInt(out, static_cast<int>(records.size()));
  for (const Cell& cell : cells) {
    std::string name = cell.name;
    // Pads with zero bytes to the fixed field width; a longer name would be cut and lose its
    // terminator.
    name.resize(12, '\0');
    out += name;
  }
  // The counts of all cells come before the first indexes of all cells, not in pairs.
  for (const Cell& cell : cells) PutInt(out, cell.count);
  for (const Cell& cell : cells) PutInt(out, cell.first);
  for (const Record& r : records) {
    out.push_back(static_cast<char>(r.kind & 0xff));
    out.push_back(static_cast<char>((r.kind >> 8) & 0xff));
    std::string name = r.name;
    name.resize(6, '\0');
    out += name;
    for (int v : {r.x, r.y, r.a, r.b, r.c, r.d}) PutInt(out, v);
    // Both branches write 8 bytes, two 32-bit end coordinates or a 16-bit rotation with 6 bytes of
    // padding, so records keep one size.
    if (r.kind == kCellWire) {
      PutInt(out, r.rotation);
      PutInt(out, r.rotation);
    } else {
      out.push_back(static_cast<char>(r.rotation & 0xff));
      out.push_back(static_cast<char>((r.rotation >> 8) & 0xff));
      out.append(6, '\0');
    }
  }
  return out;
}

// The file name is fixed, so a second call in the same folder replaces the first file. The checks
// are EXPECT because ASSERT cannot be used in a function that returns a value.
std::string WriteLibrary(const ScratchFolder& dir, const std::string& body,
                         std::int32_t version = kCellLibraryVersion) {
  const std::string path = dir.Path(kCellLibraryName);
  CBinFile out;
  EXPECT_EQ(out.OpenWrite(path.c_str()), 0);
  out.WriteHeader("BIN", version);
  out.Write(body.data(), body.size());
  EXPECT_EQ(out.Close(), 0);
  return path;
}

const std::vector<Cell> kCells = {{"LODD1", 3, 0}, {"P_LS", 2, 3}, {"lodd1", 1, 5}};
const std::vector<Record> kRecords = {
    {2, "R1", 4, 6, 1, -2, 3, 4, 5},  // resistor, rotation 5
    {-2, "In", 0, 6},                 // grid text
    {-1, "", 4, 6, 0, 0, 0, 0, 10},   // wire to (10, 10)
    {4, "C1", -5, 2},                 // a part at -40 drawing units
    {18, "", 7, 9},                   // ground
    {3, "L1", 1, 1},
};

TEST(FilterCellLibrary, ReadsCellsAndFindsThemByName) {
  ScratchFolder dir;
  FilterCellLibrary lib;
  ASSERT_EQ(lib.Load(WriteLibrary(dir, Body(kCells, kRecords))), 0) << lib.error;
  EXPECT_EQ(lib.cellCount, 3);
  EXPECT_EQ(lib.elementCount, 6);
  // Letter case is ignored and the first of two equal names wins.
  EXPECT_EQ(lib.Find("lodd1"), 0);
  EXPECT_EQ(lib.Find("p_ls"), 1);
  // A mere prefix of a stored name is no match.
  EXPECT_EQ(lib.Find("LODD"), -1);
  EXPECT_EQ(lib.Find("GADJ"), -1);
  const FilterCellElement& r = lib.elements[0];
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.name, "R1");
  EXPECT_EQ(r.x, 4);
  EXPECT_EQ(r.partOffset[1], -2);
  EXPECT_EQ(r.valueOffset[1], 4);
  EXPECT_EQ(r.rotation, 5);
  EXPECT_EQ(lib.elements[1].name, "In");
  EXPECT_EQ(lib.elements[2].x2, 10);
  EXPECT_EQ(lib.elements[2].y2, 10);
  // Everything at x >= 0 moves 96 drawing units; a part at -40 lands at 96.
  EXPECT_EQ(lib.Shift(0), 96);
  // The leftmost record of cell 1 is C1 at -5, that is -5 * 8 = -40 drawing units, so the shift is
  // 96 + 40 = 136.
  EXPECT_EQ(lib.Shift(1), 136);
  EXPECT_EQ(lib.Shift(1) + kRecords[3].x * 8, 96);
}

TEST(FilterCellLibrary, MissingFileAndWrongVersionAreReported) {
  ScratchFolder dir;
  FilterCellLibrary lib;
  // The last message outlives a load, so it is cleared before each one; otherwise an earlier
  // number could satisfy the check.
  ResetLastFilterMessage();
  EXPECT_EQ(lib.Load(dir.Path(kCellLibraryName)), kFilterFailed);
  EXPECT_EQ(LastFilterMessage(), 13651);
  ResetLastFilterMessage();
  EXPECT_EQ(lib.Load(WriteLibrary(dir, Body(kCells, kRecords), 0x10000)), kFilterFailed);
  EXPECT_EQ(LastFilterMessage(), 15009);
  EXPECT_EQ(lib.cellCount, 0);
}

TEST(FilterCellLibrary, RefusesLayoutsThatDoNotFitTheTables) {
  const std::string good = Body(kCells, kRecords);
  // For three cells: counts at 8 + 36 = 44, first indexes at 44 + 12 = 56, records at 56 + 12 =
  // 68.
  const std::size_t counts = 8 + 12 * kCells.size(), firsts = counts + 4 * kCells.size();
  const std::size_t records = firsts + 4 * kCells.size();
  // Takes the body by value, so the good one stays unchanged for the next case.
  auto setInt = [](std::string s, std::size_t at, std::int32_t v) {
    std::string bytes;
    PutInt(bytes, v);
    return s.replace(at, 4, bytes);
  };
  struct Case {
    const char* what;
    std::string body;
  };
  // These cells have no records, which leaves their number as the only reason to refuse the file.
  std::vector<Cell> many(78, Cell{"X", 0, 0});
  std::string unterminated = good;
  // Twelve letters fill the name field after the two leading counts and leave no room for a
  // terminating zero. The part name below does the same to its 6-byte field, which follows the
  // 2-byte kind.
  unterminated.replace(8, 12, "ABCDEFGHIJKL");
  std::string partName = good;
  partName.replace(records + 2, 6, "R12345");
  // Each case breaks one rule. A count of 0x7fffffff times 40 bytes would wrap to -40 in 32 bits.
  // First index 6 with count 1 points just past records 0 to 5. The last body needs its explicit
  // length because it contains a zero byte.
  const Case cases[] = {
      {"78 cells", Body(many, {})},
      {"negative cell count", setInt(good, 0, -1)},
      {"negative element count", setInt(good, 4, -3)},
      {"element count beyond the file", setInt(good, 4, 7)},
      {"element count whose block overflows", setInt(good, 4, 0x7fffffff)},
      {"negative first index", setInt(good, firsts, -1)},
      {"cell past the records", setInt(good, firsts + 8, 6)},
      {"count past the records", setInt(good, counts, 7)},
      {"negative element count of a cell", setInt(good, counts, -1)},
      {"unterminated cell name", unterminated},
      {"unterminated part name", partName},
      {"truncated", good.substr(0, good.size() - 1)},
      {"no counts", std::string("\x01\x00", 2)},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    FilterCellLibrary lib;
    EXPECT_EQ(lib.Load(WriteLibrary(dir, c.body)), kFilterFailed) << c.what;
    EXPECT_FALSE(lib.error.empty()) << c.what;
    EXPECT_EQ(lib.cellCount, 0) << c.what;
    // A refused file must leave no cell to be found, even when the fault lies behind the cell
    // names.
    EXPECT_EQ(lib.Find("LODD1"), -1) << c.what;
  }
}

TEST(FilterCellLibrary, StageCellNameTables) {
  struct Case {
    bool passive, zeros;
    int row, type;
    const char* name;
  };
  // Combinations without a cell give asterisks, also for row 9, which is no topology. For passive
  // stages rows 0 and 1 are the ladder forms; the later topology rows tested give names such as
  // LK, without the P_ prefix.
  const Case cases[] = {
      {false, false, kSallenKey, kLowPass, "LS"},
      {false, false, kMultipleFeedback, kDelay, "AM"},
      {false, false, kMultipleFeedback, kNotch, "**"},
      {false, false, kDABP, kBandPass, "PD"},
      {false, false, kTowThomas2, kDelay, "LX"},
      {false, false, kMixedTopology, kHighPass, "XX"},
      {false, true, kSallenKey, kNotch, "RSE"},
      {false, true, kFleischerTow, kHighPass, "HFE"},
      {false, true, kKHN, kLowPass, "***"},
      {false, true, kMixedTopology, kNotch, "***"},
      {true, false, 0, kNotch, "P_NS"},
      {true, false, 1, kBandPass, "P_PD"},
      {true, true, 0, kHighPass, "P_H_E_S"},
      {true, true, 1, kDelay, "**"},
      {true, false, kKHN, kLowPass, "LK"},
      {true, true, kTowThomas2, kNotch, "LXE"},
      {true, true, kMixedTopology, kBandPass, "XXX"},
      {false, false, 9, kLowPass, "***"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.passive ? PassiveStageCellName(c.zeros, c.row, c.type)
                        : ActiveStageCellName(c.zeros, c.row, c.type),
              c.name)
        << c.passive << c.zeros << c.row << c.type;
  EXPECT_EQ(PassiveEndCellName(false, 0, kLowPass), "P_LS_E");
  EXPECT_EQ(PassiveEndCellName(true, 1, kNotch), "P_N_E_D_E");
  // An end cell that does not exist gives an empty name, not asterisks.
  EXPECT_EQ(PassiveEndCellName(false, 1, kDelay), "");
  EXPECT_EQ(OddStageCellName(false, 0), "LODD1");
  // The stage form counts from 0 but the cell name from 1, so form 2 is HODD3.
  EXPECT_EQ(OddStageCellName(true, 2), "HODD3");
  EXPECT_EQ(GainAdjustCellName(false), "NULL");
  EXPECT_EQ(GainAdjustCellName(true), "GADJ");
}

}  // namespace
}  // namespace orvx
