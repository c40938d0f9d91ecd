/*
 * Loads the binary library of stage cells into memory and answers which cell a stage needs and
 * where it lies. Load checks the whole file before it publishes the counts, so Find and Shift see
 * no cells after a failed load. The name functions are plain table lookups that do not depend on a
 * loaded file. Circuit generation loads the library first, picks a name from the tables, then uses
 * Find to reach the cell's run of records, given by firsts and counts.
 */
#include "tools/filters/cell_library.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "core/files/bin_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "tools/filters/filter_design.h"

namespace orvx {

namespace {

constexpr int kHeaderBytes = 24;
constexpr int kRecordBytes = 40;

// Assembles the bytes lowest first, so neither alignment nor the machine's byte order matters; the
// unsigned shifts keep a set top bit from overflowing.
std::int32_t Int32At(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}
// The 16-bit cast restores the sign: bytes FE FF become -2, the kind of a grid text.
int Int16At(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// The casts to unsigned char are needed because tolower is undefined for negative values other
// than EOF.
bool SameName(const char* a, const std::string& b) {
  const std::size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int FilterCellLibrary::Load(const std::string& path) {
  cellCount = elementCount = 0;
  elements.clear();
  error.clear();
  std::memset(names, 0, sizeof names);
  // Leaves the library empty after any layout error. It does not close the file, so callers close
  // it first.
  auto refuse = [&](const char* reason) {
    error = reason;
    ReportText(nullptr, 0, "%s: %s", path.c_str(), reason);
    cellCount = elementCount = 0;
    elements.clear();
    return kFilterFailed;
  };
  CBinFile in;
  if (in.OpenRead(path.c_str())) {
    error = "missing";
    ReportFilterFileError(13651, path);
    return kFilterFailed;
  }
  std::int32_t version = 0;
  if (int status = in.ReadHeader("BIN", &version)) {
    in.Close();
    error = "header";
    return status;
  }
  if (version != kCellLibraryVersion) {
    in.Close();
    error = "version";
    ReportFilterFileError(15009, path);
    return kFilterFailed;
  }
  const std::int32_t c = in.ReadInt();
  const std::int32_t e = in.ReadInt();
  if (in.status) {
    in.Close();
    return refuse("the file ends before its cell table");
  }
  if (c < 0 || c > kMaxFilterCells) {
    in.Close();
    return refuse("the cell count is outside 0 to 77");
  }
  // The element block must be in the file: this bounds the allocation by the
  // file's own size, so a count near the integer limit cannot ask for more.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // 8 bytes for the two counts, then 20 per cell: 12 of name, 4 of count, 4 of first index. Two
  // cells end at 24 + 8 + 40 = 72.
  const std::uint64_t tableEnd = kHeaderBytes + 8 + 20ull * static_cast<std::uint64_t>(c);
  // The size is compared with tableEnd before the unsigned subtraction, which would otherwise
  // wrap. Dividing the rest avoids multiplying e: a 152-byte file with two cells has room for (152
  // - 72) / 40 = 2 records.
  if (e < 0 || ec || size < tableEnd || (size - tableEnd) / kRecordBytes < static_cast<std::uint64_t>(e)) {
    in.Close();
    return refuse("the element count does not fit the file");
  }
  std::vector<unsigned char> raw;
  try {
    raw.resize(static_cast<std::size_t>(e) * kRecordBytes);
    elements.resize(static_cast<std::size_t>(e));
  } catch (const std::bad_alloc&) {
    in.Close();
    elements.clear();
    error = "memory";
    return 15002;
  }
  // The buffers have room for the largest cell count, so the range check on c must come before
  // these reads.
  unsigned char header[kMaxFilterCells * 12];
  unsigned char countBytes[kMaxFilterCells * 4], firstBytes[kMaxFilterCells * 4];
  // The file holds three tables in a row, all names, then all counts, then all first indexes, so
  // the reads must keep this order.
  in.Read(header, 12 * static_cast<std::size_t>(c));
  in.Read(countBytes, 4 * static_cast<std::size_t>(c));
  in.Read(firstBytes, 4 * static_cast<std::size_t>(c));
  if (e) in.Read(raw.data(), raw.size());
  const bool shortRead = in.status != 0;
  in.Close();
  if (shortRead) return refuse("the file ends before its last block");
  for (int i = 0; i < c; ++i) {
    const unsigned char* name = header + 12 * i;
    // SameName runs strlen on the stored name, which needs a terminator within the 12 bytes.
    if (!std::memchr(name, 0, 12)) return refuse("a cell name is not terminated");
    std::memcpy(names[i], name, 12);
    counts[i] = Int32At(countBytes + 4 * i);
    firsts[i] = Int32At(firstBytes + 4 * i);
    // Subtracting from e avoids overflow in firsts + counts, and the test before it keeps the
    // difference from going negative. With e = 10, a cell at 8 may hold 2 records but not 3; an
    // empty cell may start at 10.
    if (counts[i] < 0 || firsts[i] < 0 || firsts[i] > e || counts[i] > e - firsts[i])
      return refuse("a cell points outside the element records");
  }
  for (int k = 0; k < e; ++k) {
    const unsigned char* p = raw.data() + static_cast<std::size_t>(k) * kRecordBytes;
    FilterCellElement& out = elements[static_cast<std::size_t>(k)];
    out.kind = Int16At(p);
    // The name field has 6 bytes with its terminator, so a name has at most 5 characters.
    const void* end = std::memchr(p + 2, 0, 6);
    if (!end) return refuse("an element name is not terminated");
    out.name.assign(reinterpret_cast<const char*>(p + 2), static_cast<const unsigned char*>(end) - (p + 2));
    out.x = Int32At(p + 8);
    out.y = Int32At(p + 12);
    // Positions are multiplied by 8 into drawing units; keep them where that
    // and the shift cannot overflow.
    if (out.kind == kCellWire) {
      // Bytes 32 to 39 depend on the kind: a wire keeps its second end there, a component its
      // rotation in the first two.
      out.x2 = Int32At(p + 32);
      out.y2 = Int32At(p + 36);
    } else if (out.kind != kCellGridText) {
      out.partOffset[0] = Int32At(p + 16);
      out.partOffset[1] = Int32At(p + 20);
      out.valueOffset[0] = Int32At(p + 24);
      out.valueOffset[1] = Int32At(p + 28);
      out.rotation = Int16At(p + 32);
    }
    // At this limit, 2^24 * 8 is 2^27, well inside an int. Kinds without a second end pass with x2
    // and y2 still 0.
    constexpr int kLimit = 1 << 24;
    for (int v : {out.x, out.y, out.x2, out.y2})
      if (v < -kLimit || v > kLimit) return refuse("an element lies outside the drawing");
  }
  // Set last, when all cells and records have passed; until here both counts are 0.
  cellCount = c;
  elementCount = e;
  return 0;
}

int CFilter::LoadCellLibrary() { return cells.Load(ProgramFolderPath(kCellLibraryName)); }

// With duplicate names the lowest index wins. DrawCell turns -1 into a null document.
int FilterCellLibrary::Find(const std::string& cellName) const {
  for (int i = 0; i < cellCount; ++i)
    if (SameName(names[i], cellName)) return i;
  return -1;
}

// A leftmost x of -3 grid units is -24 drawing units and gives 120; a cell with nothing left of 0
// gives 96, as does a bad index. Grid texts do not count. DrawCell works out the same shift
// itself, so the two must stay in step.
int FilterCellLibrary::Shift(int cell) const {
  if (cell < 0 || cell >= cellCount) return 96;
  int least = 0;
  for (int k = firsts[cell]; k < firsts[cell] + counts[cell]; ++k) {
    const FilterCellElement& el = elements[static_cast<std::size_t>(k)];
    if (el.kind == kCellGridText) continue;
    least = std::min(least, el.x * 8);
    if (el.kind == kCellWire) least = std::min(least, el.x2 * 8);
  }
  return 96 - least;
}

namespace {

// [has zeros][row][filter type]
const char* const kActiveCells[2][9][5] = {
    {{"LS", "HS", "PS", "RS", "**"},
     {"LM", "HM", "PM", "**", "AM"},
     {"LT", "**", "PT", "RT", "AT"},
     {"LF", "HF", "PF", "RF", "AF"},
     {"LK", "HK", "PK", "RK", "**"},
     {"LA", "**", "PA", "RA", "AA"},
     {"**", "**", "PD", "**", "AD"},
     {"LX", "LX", "LX", "LX", "LX"},
     {"XX", "XX", "XX", "**", "**"}},
    {{"LSE", "HSE", "PSE", "RSE", "***"},
     {"***", "***", "***", "***", "***"},
     {"***", "***", "***", "***", "***"},
     {"LFE", "HFE", "PFE", "RFE", "***"},
     {"***", "***", "***", "***", "***"},
     {"***", "***", "***", "***", "***"},
     {"***", "***", "***", "***", "***"},
     {"LXE", "LXE", "LXE", "LXE", "***"},
     {"XXX", "XXX", "XXX", "***", "***"}},
};
// Indexed by has zeros, ladder form and filter type; the end cells below have no fifth column, as
// no ladder end exists for that type.
const char* const kPassiveRows[2][2][5] = {
    {{"P_LS", "P_HS", "P_PS", "P_NS", "**"}, {"P_LD", "P_HD", "P_PD", "P_ND", "**"}},
    {{"P_L_E_S", "P_H_E_S", "P_P_E_S", "P_N_E_S", "**"}, {"P_L_E_D", "P_H_E_D", "P_P_E_D", "P_N_E_D", "**"}},
};
const char* const kPassiveEnd[2][2][4] = {
    {{"P_LS_E", "P_HS_E", "P_PS_E", "P_NS_E"}, {"P_LD_E", "P_HD_E", "P_PD_E", "P_ND_E"}},
    {{"P_L_E_S_E", "P_H_E_S_E", "P_P_E_S_E", "P_N_E_S_E"},
     {"P_L_E_D_E", "P_H_E_D_E", "P_P_E_D_E", "P_N_E_D_E"}},
};

// Guards both indexes of the active table; the passive lookup shares it, although its own table
// has just two rows.
bool InTable(int row, int type) { return row >= 0 && row < 9 && type >= 0 && type < 5; }

}  // namespace

std::string ActiveStageCellName(bool hasZeros, int topology, int filterType) {
  if (!InTable(topology, filterType)) return "***";
  return kActiveCells[hasZeros ? 1 : 0][topology][filterType];
}

std::string PassiveStageCellName(bool hasZeros, int topology, int filterType) {
  if (!InTable(topology, filterType)) return "***";
  // Rows 0 and 1 mean the ladder forms here; rows 2 to 8 fall through to the active names.
  if (topology < 2) return kPassiveRows[hasZeros ? 1 : 0][topology][filterType];
  return kActiveCells[hasZeros ? 1 : 0][topology][filterType];
}

// GenerateCircuit appends no end cell when the name is empty.
std::string PassiveEndCellName(bool hasZeros, int ladderForm, int filterType) {
  if (ladderForm < 0 || ladderForm > 1 || filterType < 0 || filterType > 3) return "";
  return kPassiveEnd[hasZeros ? 1 : 0][ladderForm][filterType];
}

// Forms 0 to 2 become the digits 1 to 3, so high-pass form 1 gives "HODD2". The range check keeps
// the suffix to those digits.
std::string OddStageCellName(bool highPass, int form) {
  if (form < 0 || form > 2) return "";
  return std::string(highPass ? "HODD" : "LODD") + static_cast<char>('1' + form);
}

std::string GainAdjustCellName(bool adjust) { return adjust ? "GADJ" : "NULL"; }

}  // namespace orvx
