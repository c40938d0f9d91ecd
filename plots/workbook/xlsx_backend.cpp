// The program's own workbook backend: the workbook is built in memory and
// written as an .xlsx file each time it is made visible.
#include <dlfcn.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/folders/folders.h"
#include "plots/workbook/excel_workbook.h"

namespace orvx {
namespace {

// The workbook library is loaded the first time a workbook is written:
// linked into the program it would load itself and its compression and
// cipher libraries, binding thousands of symbols, at every start of a run
// that never writes a workbook.
constexpr const char* kXlsxLibrary = "libxlsxwriter.so.4";

// One list feeds both the pointer members and their lookup, so a library function added here is
// declared and resolved together. A function missing from it cannot be called through Xlsx().
#define ORVX_XLSX_CALLS(X)                                                                        \
  X(workbook_new)                                                                                 \
  X(workbook_add_worksheet)                                                                       \
  X(workbook_add_format)                                                                          \
  X(workbook_close) X(worksheet_set_column) X(worksheet_write_blank) X(worksheet_write_number)    \
      X(worksheet_write_string) X(worksheet_write_formula) X(format_set_align) X(format_set_left) \
          X(format_set_top) X(format_set_bottom) X(format_set_right) X(lxw_strerror)

// Some or all pointers are null when error is not empty, so error has to be checked before a call.
struct XlsxCalls {
// The type is taken from the library's header, and decltype does not evaluate its operand, so
// naming the function here creates no link dependency.
#define ORVX_XLSX_POINTER(name) decltype(&::name) name = nullptr;
  ORVX_XLSX_CALLS(ORVX_XLSX_POINTER)
#undef ORVX_XLSX_POINTER
  std::string error;  // why the library could not be used; empty when loaded
};

const XlsxCalls& Xlsx() {
  // Initialised once, even with several threads calling; a failed load is remembered and not tried
  // again.
  static const XlsxCalls calls = [] {
    XlsxCalls c;
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of writing a file, and
    // RTLD_LOCAL keeps the library's symbols from serving other libraries.
    void* library = dlopen(kXlsxLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      c.error = std::string("Cannot load the workbook library ") + kXlsxLibrary +
                (why ? std::string(": ") + why : "");
      return c;
    }
    // The library stays loaded for the rest of the program.
#define ORVX_XLSX_RESOLVE(name)                                        \
  c.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!c.name && c.error.empty()) c.error = std::string(kXlsxLibrary) + " has no " #name;
    // Every name is looked up even after a miss, but error keeps the first missing one.
    ORVX_XLSX_CALLS(ORVX_XLSX_RESOLVE)
#undef ORVX_XLSX_RESOLVE
    return c;
  }();
  return calls;
}

// Guards the folder, the opener and the last path; the counter is atomic and needs no lock.
std::mutex g_lock;
std::string g_folder;
std::function<void(const std::string&)> g_opener;
std::string g_lastWritten;
std::atomic<int> g_counter{0};

// 702 is 26 * 26 + 26, column "ZZ", the last name that CMSExcel::ColumnName can form.
constexpr int kMaxColumns = 702;
constexpr int kMaxRows = 1048576;
constexpr double kDefaultWidth = 8.43;

// A cell may exist for its alignment or border alone, with hasValue false. When number is set,
// value counts and text is ignored.
struct Cell {
  bool hasValue = false;
  bool number = false;
  bool formula = false;  // text is a formula the writer composed
  std::string text;
  double value = 0;
  std::int32_t alignment = 0;  // 0: general
  // The order here matches the bits 1, 2, 4 and 8 of the key in FormatOf.
  bool border[4] = {};         // left, top, bottom, right, medium
};

struct Sheet {
  std::string name;
  // Ordered by row and then column, so Write goes through a sheet row by row.
  std::map<std::pair<int, int>, Cell> cells;  // (row, column), 1-based
  std::map<int, double> widths;
};

struct CellRef {
  int column = 0, row = 0;
};

// "B7" to (2, 7); a name outside the sheet is the caller's error.
CellRef ParseCell(const std::string& name, std::size_t* at) {
  CellRef ref;
  std::size_t i = *at;
  while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
    // Letters count from 1 to 26, the reverse of ColumnName: in "AB", A gives 1 and B gives 1 * 26
    // + 2 = 28.
    ref.column = ref.column * 26 + (std::toupper(static_cast<unsigned char>(name[i])) - 'A' + 1);
    // Tested after each letter, so a long name is refused before the number can overflow; the row
    // loop does the same for digits.
    if (ref.column > kMaxColumns) throw WorkbookFailure("Invalid cell reference " + name);
    ++i;
  }
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
    ref.row = ref.row * 10 + (name[i] - '0');
    if (ref.row > kMaxRows) throw WorkbookFailure("Invalid cell reference " + name);
    ++i;
  }
  // A name without letters or without digits leaves a 0 here, as "7" or "B" does. The caller's
  // position moves only when the cell is valid.
  if (ref.column < 1 || ref.row < 1) throw WorkbookFailure("Invalid cell reference " + name);
  *at = i;
  return ref;
}

// Accepts one cell, which becomes both corners, or two cells joined by a colon. Anything left over
// after that is refused.
void ParseRange(const std::string& name, CellRef* first, CellRef* last) {
  std::size_t at = 0;
  *first = ParseCell(name, &at);
  *last = *first;
  if (at < name.size()) {
    if (name[at] != ':') throw WorkbookFailure("Invalid range " + name);
    ++at;
    *last = ParseCell(name, &at);
  }
  if (at != name.size()) throw WorkbookFailure("Invalid range " + name);
  // The loops over a range need the first corner at the top left: "C3:A1" becomes columns 1 to 3
  // and rows 1 to 3.
  if (last->column < first->column) std::swap(last->column, first->column);
  if (last->row < first->row) std::swap(last->row, first->row);
}

bool ValidSheetName(const std::string& name) {
  if (name.empty() || name.size() > 31 || name.front() == '\'' || name.back() == '\'') return false;
  return name.find_first_of("[]:*?/\\") == std::string::npos;
}

// Serves only to estimate a number's width for auto-fit; the file receives the double itself.
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// An alignment not listed, 0 included, becomes LXW_ALIGN_NONE, which by itself needs no format.
lxw_format_alignments Alignment(std::int32_t a) {
  switch (a) {
    case kXlLeft:
      return LXW_ALIGN_LEFT;
    case kXlRight:
      return LXW_ALIGN_RIGHT;
    case kXlCenter:
      return LXW_ALIGN_CENTER;
    case kXlCenterAcrossSelection:
      return LXW_ALIGN_CENTER_ACROSS;
    default:
      return LXW_ALIGN_NONE;
  }
}

class XlsxBackend final : public IWorkbookBackend {
 public:
  bool Start() override { return true; }
  void SetVisible(bool visible) override {
    // NewExcelBook sets visibility before it adds a workbook, and added keeps that call from
    // writing. The changed flag keeps a repeated show, such as the one in the writer's destructor,
    // from producing another file.
    if (visible && added && changed) Write();
  }
  int SheetsInNewWorkbook() override { return sheetsInNew; }
  void SetSheetsInNewWorkbook(int count) override {
    if (count < 1 || count > 255) throw WorkbookFailure("Invalid number of worksheets");
    sheetsInNew = count;
  }
  bool AddWorkbook() override {
    // Discards the sheets of an earlier workbook. The new one counts as changed, so it is written
    // even if no cell is ever filled.
    sheets.clear();
    for (int i = 1; i <= sheetsInNew; ++i) sheets.push_back({"Sheet" + std::to_string(i), {}, {}});
    current = 0;
    added = true;
    changed = true;
    return true;
  }
  int SheetCount() override { return static_cast<int>(sheets.size()); }
  void SelectSheet(int index) override {
    if (index < 1 || index > SheetCount()) throw WorkbookFailure("Invalid worksheet index");
    // Callers count worksheets from 1, the vector from 0.
    current = index - 1;
  }
  void SetSheetName(const std::string& name) override {
    if (!ValidSheetName(name)) throw WorkbookFailure("Invalid worksheet name \"" + name + "\"");
    // The current sheet is left out of the comparison, so giving it the name it already has is no
    // error.
    for (std::size_t i = 0; i < sheets.size(); ++i)
      if (i != current && sheets[i].name == name)
        throw WorkbookFailure("A worksheet is already named \"" + name + "\"");
    Current().name = name;
    changed = true;
  }
  void SetValueText(const std::string& range, const std::string& text) override {
    ForCells(range, [&](Cell& c, int, int) {
      // Empty text turns the cell blank but keeps its alignment and border.
      c.hasValue = !text.empty();
      c.number = false;
      // Clearing this flag is what keeps text as text: Write then uses the string call even when
      // it begins with "=".
      c.formula = false;
      c.text = text;
    });
  }
  void SetValueFormula(const std::string& range, const std::string& formula) override {
    ForCells(range, [&](Cell& c, int, int) {
      c.hasValue = !formula.empty();
      c.number = false;
      c.formula = true;
      c.text = formula;
    });
  }
  void SetValueNumber(const std::string& range, double value) override {
    ForCells(range, [&](Cell& c, int, int) {
      c.hasValue = true;
      c.number = true;
      c.formula = false;
      c.value = value;
    });
  }
  void SetHorizontalAlignment(const std::string& range, std::int32_t alignment) override {
    ForCells(range, [&](Cell& c, int, int) { c.alignment = alignment; });
  }
  void SetColumnWidth(const std::string& range, double width) override {
    CellRef a, b;
    ParseRange(range, &a, &b);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(width >= 0 && width <= 255)) throw WorkbookFailure("Invalid column width");
    for (int c = a.column; c <= b.column; ++c) Current().widths[c] = width;
    changed = true;
  }
  double GetColumnWidth(const std::string& range) override {
    CellRef a, b;
    ParseRange(range, &a, &b);
    // For a range of several columns, the first one answers.
    auto it = Current().widths.find(a.column);
    return it == Current().widths.end() ? kDefaultWidth : it->second;
  }
  void AutoFitEntireColumn(const std::string& range) override {
    CellRef a, b;
    ParseRange(range, &a, &b);
    Sheet& s = Current();
    // Measures the cells present now, so it belongs after the column is filled; text written later
    // does not widen it.
    for (int column = a.column; column <= b.column; ++column) {
      std::size_t longest = 0;
      // A heading centred across columns spreads over its neighbours and must not widen its own
      // column.
      for (const auto& [at, cell] : s.cells)
        if (at.second == column && cell.hasValue && cell.alignment != kXlCenterAcrossSelection)
          longest = std::max(longest, cell.number ? NumberText(cell.value).size() : cell.text.size());
      // A longest text of 10 characters gives 1.1 * 10 + 1 = 12. The cap of 255 is the limit
      // SetColumnWidth also keeps, and a column without values gets the default width.
      s.widths[column] = longest ? std::min(255.0, 1.1 * static_cast<double>(longest) + 1) : kDefaultWidth;
    }
    changed = true;
  }
  void SetBorderWeight(const std::string& range, int edge, std::int16_t weight) override {
    CellRef a, b;
    ParseRange(range, &a, &b);
    // Medium is the one weight kept; any other removes the border from that edge.
    const bool on = weight == kXlMedium;
    ForCells(range, [&](Cell& c, int column, int row) {
      // Only cells along the named side of the range change: for "A1:C1" the left edge touches A1
      // alone and the top edge all three.
      if (edge == kXlEdgeLeft && column == a.column) c.border[0] = on;
      if (edge == kXlEdgeTop && row == a.row) c.border[1] = on;
      if (edge == kXlEdgeBottom && row == b.row) c.border[2] = on;
      if (edge == kXlEdgeRight && column == b.column) c.border[3] = on;
    });
  }
  void SetUserControl(bool) override {}

 private:
  Sheet& Current() {
    // Stops cell and sheet calls made before AddWorkbook, when current would index an empty
    // vector.
    if (sheets.empty()) throw WorkbookFailure("No workbook");
    return sheets[current];
  }
  template <class F>
  void ForCells(const std::string& range, F&& f) {
    CellRef a, b;
    ParseRange(range, &a, &b);
    Sheet& s = Current();
    // A range is at most a row or a column of a table here; a huge one is
    // refused rather than filled cell by cell.
    if (static_cast<long long>(b.column - a.column + 1) * (b.row - a.row + 1) > 100000)
      throw WorkbookFailure("Range too large: " + range);
    // Indexing the map creates missing cells, so every cell of the range has an entry afterwards.
    for (int r = a.row; r <= b.row; ++r)
      for (int c = a.column; c <= b.column; ++c) f(s.cells[{r, c}], c, r);
    changed = true;
  }

  lxw_format* FormatOf(lxw_workbook* book, const Cell& c) {
    // The key packs the alignment above four border bits, so cells that look alike share one
    // format. Left and bottom borders without alignment give 1 + 4 = 5, and 0 means a plain cell
    // that needs no format.
    const int key = (static_cast<int>(Alignment(c.alignment)) << 4) | (c.border[0] ? 1 : 0) |
                    (c.border[1] ? 2 : 0) | (c.border[2] ? 4 : 0) | (c.border[3] ? 8 : 0);
    if (key == 0) return nullptr;
    auto it = formats.find(key);
    if (it != formats.end()) return it->second;
    const XlsxCalls& xlsx = Xlsx();
    lxw_format* f = xlsx.workbook_add_format(book);
    if (Alignment(c.alignment) != LXW_ALIGN_NONE) xlsx.format_set_align(f, Alignment(c.alignment));
    if (c.border[0]) xlsx.format_set_left(f, LXW_BORDER_MEDIUM);
    if (c.border[1]) xlsx.format_set_top(f, LXW_BORDER_MEDIUM);
    if (c.border[2]) xlsx.format_set_bottom(f, LXW_BORDER_MEDIUM);
    if (c.border[3]) xlsx.format_set_right(f, LXW_BORDER_MEDIUM);
    formats[key] = f;
    return f;
  }

  void Write() {
    const XlsxCalls& xlsx = Xlsx();
    // A library that cannot be loaded first shows up here, when the workbook is written, and not
    // in Start.
    if (!xlsx.error.empty()) throw WorkbookFailure(xlsx.error);
    std::string folder, path;
    std::function<void(const std::string&)> opener;
    {
      // Folder and opener are copied together under the lock, which is then free during the slow
      // file work.
      std::lock_guard<std::mutex> hold(g_lock);
      folder = g_folder.empty() ? TempFolder() : g_folder;
      opener = g_opener;
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The process id separates running programs and the counter the files of one run: process 4100
    // starts with "Workbook4100_1.xlsx". A workbook changed and shown again gets a new file.
    path = folder + "Workbook" + std::to_string(static_cast<long>(getpid())) + "_" +
           std::to_string(++g_counter) + ".xlsx";
    // A private temporary beside the target, renamed over it once whole.
    std::string temporary = path + ".XXXXXX";
    // mkstemp fills in the X characters in place, hence the writable data(), and creates the file.
    // The descriptor is closed because the library opens the file by name.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw WorkbookFailure("Cannot create the workbook file " + path);
    close(fd);
    formats.clear();
    lxw_workbook* book = xlsx.workbook_new(temporary.c_str());
    if (!book) {
      // mkstemp has already created the file, so it must be removed when the library cannot start
      // a workbook.
      std::remove(temporary.c_str());
      throw WorkbookFailure("Cannot create the workbook file " + path);
    }
    for (const Sheet& s : sheets) {
      lxw_worksheet* sheet = xlsx.workbook_add_worksheet(book, s.name.c_str());
      if (!sheet) continue;
      // Widths and cells are kept 1-based while the library counts from 0: "B7", stored as row 7
      // and column 2, goes to row 6 and column 1.
      for (const auto& [column, width] : s.widths)
        xlsx.worksheet_set_column(sheet, static_cast<lxw_col_t>(column - 1),
                                  static_cast<lxw_col_t>(column - 1), width, nullptr);
      for (const auto& [at, cell] : s.cells) {
        const auto row = static_cast<lxw_row_t>(at.first - 1);
        const auto col = static_cast<lxw_col_t>(at.second - 1);
        lxw_format* f = FormatOf(book, cell);
        // The order of the tests matters: a cell without a value is written blank just for its
        // format, and number is tested before the kinds that use text.
        if (!cell.hasValue)
          xlsx.worksheet_write_blank(sheet, row, col, f);
        else if (cell.number)
          xlsx.worksheet_write_number(sheet, row, col, cell.value, f);
        else if (cell.formula)
          xlsx.worksheet_write_formula(sheet, row, col, cell.text.c_str(), f);
        else
          xlsx.worksheet_write_string(sheet, row, col, cell.text.c_str(), f);
      }
    }
    // Closing writes the file and frees the book with its formats, so the cached pointers are
    // dropped straight after it.
    const lxw_error status = xlsx.workbook_close(book);
    formats.clear();
    // The rename is tried only after a good close. On failure the temporary goes away and changed
    // stays set, so showing the workbook again makes another attempt.
    if (status != LXW_NO_ERROR || std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::remove(temporary.c_str());
      throw WorkbookFailure(std::string("Cannot write the workbook file ") + path + ": " +
                            xlsx.lxw_strerror(status));
    }
    // Cleared before the opener runs, so an exception from the opener does not cause the same
    // workbook to be written twice.
    changed = false;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      g_lastWritten = path;
    }
    // Called without the lock, so the opener may itself use LastWrittenWorkbook, which takes the
    // same mutex.
    if (opener) opener(path);
  }

  std::vector<Sheet> sheets;
  std::size_t current = 0;
  int sheetsInNew = 3;  // as a fresh spreadsheet program starts
  bool added = false;
  bool changed = false;
  // The library's book owns these formats; the map is valid within a single Write.
  std::map<int, lxw_format*> formats;
};

}  // namespace

void SetWorkbookFolder(const std::string& folder) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_folder = folder;
}

void SetWorkbookOpener(std::function<void(const std::string& path)> opener) {
  // A new opener, like a new folder, takes effect from the next write that has not yet copied the
  // settings.
  std::lock_guard<std::mutex> hold(g_lock);
  g_opener = std::move(opener);
}

std::string LastWrittenWorkbook() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_lastWritten;
}

std::unique_ptr<IWorkbookBackend> MakeXlsxWorkbookBackend() { return std::make_unique<XlsxBackend>(); }

}  // namespace orvx
