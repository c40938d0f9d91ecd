/*
 * Turns a plot's measurement results into text tables, text files and Excel sheets. BuildTable
 * gathers one branch's cells into a common form, which the text and workbook writers then lay out,
 * one block per branch. Table 0 holds the performance functions and table 1 the listed measures.
 * InstallMeasurementOutputs hooks the writers into the run lifecycle and the numeric output; until
 * it has run, neither reaches them. The branch title source is the one piece of shared state and
 * is kept under a mutex.
 */
#include "plots/measurements/measurement_outputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "core/demo/demo_state.h"
#include "core/files/file_search.h"
#include "core/files/path_groups.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "plots/measurements/measurement_tables.h"
#include "plots/numeric_output/measure_values.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/workbook/excel_workbook.h"
#include "plots/workbook/table_output.h"

namespace orvx {
namespace {

std::mutex g_lock;
MeasurementBranchTitleSource g_titles;

// Stored names are cut to this length before they are resolved to a path.
constexpr std::size_t kMaxFileName = 259;
constexpr int kMsgMeasurementFileNameRefused = 12532;

// One branch's table. names, values, flags and numbers run in parallel by row, and headers has one
// entry more than a row has cells, because headers[0] stands above the names: cell c belongs under
// headers[c + 1].
struct Table {
  std::vector<std::string> headers;
  std::vector<std::string> names;
  // values[row][column - 1] and their flags (1: error, empty or "Must Re-run").
  std::vector<std::vector<std::string>> values;
  std::vector<std::vector<int>> flags;
  // Meaningful just where the flag is 0; the workbook writer uses the text for flagged cells.
  std::vector<std::vector<double>> numbers;
};

Table BuildTable(CG2DDoc& plot, int table, int branch) {
  Table t;
  MeasurementSet& set = plot.measurementSet;
  if (table == 0) {
    t.headers.push_back("Function");
    for (const MeasurementColumn& c : set.columns) t.headers.push_back(c.curveText);
    // The row and column counts are capped by the vectors actually filled, so a set whose counts
    // run ahead of its names or columns is not read past the end.
    const int rows = std::min<int>(set.RowCount(), static_cast<int>(set.functionNames.size()));
    const int columns = std::min<int>(set.ColumnCount(), static_cast<int>(set.columns.size()));
    for (int r = 0; r < rows; ++r) {
      t.names.push_back(set.functionNames[static_cast<std::size_t>(r)]);
      t.values.emplace_back();
      t.flags.emplace_back();
      t.numbers.emplace_back();
      for (int c = 0; c < columns; ++c) {
        std::string text;
        // Starts as flagged, so the cell counts as text unless the call clears it.
        int flag = 1;
        const double v = GetPerformanceCellText(plot, text, branch, r, c, &flag);
        t.values.back().push_back(text);
        t.flags.back().push_back(flag);
        t.numbers.back().push_back(v);
      }
    }
    return t;
  }
  t.headers = {"Name", "Value"};
  const int rows = CountListedMeasures(plot);
  for (int r = 0; r < rows; ++r) {
    const MeasureStatement* m = GetListedMeasure(plot, r);
    t.names.push_back(m ? m->DisplayName() : std::string());
    std::string text;
    int flag = 0;
    GetMeasureCellText(plot, text, branch, r, &flag);
    // A cell reading "Error" or left empty is flagged here, which also keeps the lookup of its
    // number below from running.
    if (text == "Error" || text.empty()) flag = 1;
    double v = 0;
    // A negative branch reads the first result. A branch beyond the stored results leaves the
    // number at 0.
    const std::size_t b = static_cast<std::size_t>(std::max(0, branch));
    if (m && !flag && b < m->results.size()) v = m->results[b].real();
    t.values.push_back({text});
    t.flags.push_back({flag});
    t.numbers.push_back({v});
  }
  return t;
}

// A branch of 0 or more gives just that one; a negative one gives all, so -1 with three branches
// yields 0, 1, 2. The result is never empty, even for a plot without branches, and
// MeasurementTableText relies on that when it takes the first table.
std::vector<int> Blocks(const CG2DDoc& plot, int branch) {
  std::vector<int> blocks;
  if (branch >= 0) {
    blocks.push_back(branch);
  } else {
    for (int b = 0; b < static_cast<int>(plot.branches.size()); ++b) blocks.push_back(b);
    if (blocks.empty()) blocks.push_back(0);
  }
  return blocks;
}

// The separator itself is left out: "ckt/amp.cir" gives "ckt". A bare file name gives an empty
// folder, which callers pass on as a null pointer.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void SetMeasurementBranchTitleSource(MeasurementBranchTitleSource source) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_titles = std::move(source);
}

std::string MeasurementBranchTitle(CG2DDoc& plot, int branch) {
  MeasurementBranchTitleSource source;
  {
    // The source is copied under the lock and called after it is released, so a slow source does
    // not block others and one that installs a new source does not deadlock on this non-recursive
    // mutex.
    std::lock_guard<std::mutex> hold(g_lock);
    source = g_titles;
  }
  if (source) return source(plot, branch);
  // Without an installed source, a plot with a single branch gets no title, as there is nothing to
  // tell apart.
  if (plot.branches.size() < 2 || branch < 0 || static_cast<std::size_t>(branch) >= plot.branches.size())
    return {};
  const BranchRecord& r = plot.branches[static_cast<std::size_t>(branch)];
  std::string title;
  if (plot.temperatureStepping) title = "Temperature=" + FormatValueTrim(r.temperature) + " ";
  // Cases count from 1: branch 2 at 27 degrees under temperature stepping reads "Temperature=27
  // Case=3", without stepping "Case=3".
  return title + "Case=" + std::to_string(branch + 1);
}

// All blocks are built before any text is made, since a column's width is the longest header, name
// or value over every block. That way the columns line up from one branch to the next.
std::string MeasurementTableText(CG2DDoc& plot, int table, char delimiter, int branch, bool titles) {
  const std::vector<int> blocks = Blocks(plot, branch);
  std::vector<Table> tables;
  for (int b : blocks) tables.push_back(BuildTable(plot, table, b));
  // All blocks come from the same set, so the first one's header count serves for all.
  const std::size_t n = tables.front().headers.size();
  std::vector<int> width(n, 0);
  for (const Table& t : tables) {
    for (std::size_t i = 0; i < n; ++i) width[i] = std::max<int>(width[i], static_cast<int>(t.headers[i].size()));
    for (std::size_t r = 0; r < t.names.size(); ++r) {
      width[0] = std::max<int>(width[0], static_cast<int>(t.names[r].size()));
      for (std::size_t c = 0; c < t.values[r].size() && c + 1 < n; ++c)
        width[c + 1] = std::max<int>(width[c + 1], static_cast<int>(t.values[r][c].size()));
    }
  }
  std::string out;
  char buffer[64];
  auto pad = [&](const std::string& text, int w, bool left) {
    // The comparison comes first because the sizes are unsigned: a text longer than the width
    // would otherwise wrap to a huge fill.
    const std::size_t fill = text.size() < static_cast<std::size_t>(w) ? w - text.size() : 0;
    if (left) {
      out += text;
      out.append(fill, ' ');
    } else {
      out.append(fill, ' ');
      out += text;
    }
  };
  (void)buffer;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const Table& t = tables[k];
    if (titles) {
      const std::string title = MeasurementBranchTitle(plot, blocks[k]);
      if (!title.empty()) out += title + "\n";
    }
    // Names and headers are padded on the right, values on the left. Under the header "Value", 5
    // wide, the value "12" gets three blanks in front. The padding is added whatever the delimiter
    // is.
    pad(t.headers[0], width[0], true);
    for (std::size_t i = 1; i < n; ++i) {
      out += delimiter;
      pad(t.headers[i], width[i], true);
    }
    out += "\n";
    for (std::size_t r = 0; r < t.names.size(); ++r) {
      pad(t.names[r], width[0], true);
      for (std::size_t c = 0; c + 1 < n; ++c) {
        out += delimiter;
        // A row with fewer cells than headers is filled with blanks, so each line has the same
        // number of delimiters.
        pad(c < t.values[r].size() ? t.values[r][c] : std::string(), width[c + 1], false);
      }
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

int WriteMeasurementTable(CG2DDoc& plot, int table, CTextFile& sink, char delimiter, int branch, bool titles) {
  return sink.WriteRaw(MeasurementTableText(plot, table, delimiter, branch, titles).c_str());
}

// For "amp.cir" the name is "amp_Performance.txt", or "amp_Measure.txt" for table 1, in the
// circuit's folder. A plot without an owner or a path gets "Untitled" as its stem.
void MakeDefaultMeasurementFileName(const CG2DDoc& plot, std::string& name, int table) {
  const std::string circuit = plot.ownerDoc ? plot.ownerDoc->pathName : std::string();
  std::filesystem::path path(circuit.empty() ? std::string("Untitled") : circuit);
  const std::string stem = path.stem().string() + (table == 1 ? "_Measure" : "_Performance");
  path.replace_filename(stem + ".txt");
  name = path.string();
  MakeRelativePath(name, 0);
}

// Resolves the stored name to the path to write. A name the user gave is searched for by
// FindFileForKind; any other must fit into the circuit's folder or is refused. An empty or refused
// name is replaced by the default.
std::string MeasurementTextFilePath(CG2DDoc& plot, int table) {
  MeasurementSet& set = plot.measurementSet;
  // A reference, so falling back to the default also changes the name kept in the set and the next
  // call starts from it.
  std::string& stored = table == 0 ? set.performanceFileName : set.measureFileName;
  const bool fromUser = table == 0 ? set.performanceFileNameFromUser : set.measureFileNameFromUser;
  const std::string folder = FolderOf(plot.ownerDoc ? plot.ownerDoc->pathName : std::string());
  auto defaultPath = [&] {
    MakeDefaultMeasurementFileName(plot, stored, table);
    std::string path = stored.substr(0, kMaxFileName);
    FindFileForKind(path, 0, folder.empty() ? nullptr : folder.c_str());
    return path;
  };
  if (stored.empty()) return defaultPath();
  std::string path = stored.substr(0, kMaxFileName);
  bool refused = false;
  if (fromUser) {
    FindFileForKind(path, 0, folder.empty() ? nullptr : folder.c_str());
  } else {
    refused = !PlaceInCircuitFolder(path, folder);
  }
  // Both kinds of name pass this test, the user's own included. The message shows the refused path
  // before the default takes over.
  if (refused || IsRefusedNumericOutputName(path)) {
    ReportMessage(nullptr, 0, "sE", 'E', kMsgMeasurementFileNameRefused, path.c_str());
    return defaultPath();
  }
  return path;
}

int WriteMeasurementTextFile(CG2DDoc& plot, int table) {
  const std::string path = MeasurementTextFilePath(plot, table);
  CTextFile file;
  file.Init();
  PendingFile pending;
  // The table is written and committed only if opening worked; a code from either the open or the
  // commit ends in the one report below.
  int code = OpenPendingTextFile(path, file, pending, "wt");
  if (code == 0) {
    // Branch -1 puts all branches in the file, each under its title.
    WriteMeasurementTable(plot, table, file, static_cast<char>(plot.measurementSet.delimiter), -1, true);
    code = CommitPendingTextFile(file, pending);
  }
  if (code) {
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, path.c_str());
    return code;
  }
  // Reached only after the commit, so the document opened is the finished file.
  Services::DocumentFiles().OpenDocumentByPath(path, kOpenWrittenTextFlags);
  return 0;
}

// which is 0 or 1 for a single table and -1 for both, each on its own sheet. Every loop also tests
// errorText, so the first Excel error stops the filling and is reported once at the end.
void WriteMeasurementWorkbook(CG2DDoc& plot, int which) {
  CMSExcel excel;
  if (!excel.NewExcelBook(false, 2)) {
    if (excel.errorText.empty())
      ReportMessage(nullptr, 0, "E", kMsgExcelUnavailable);
    else
      ReportExcelError(excel.errorText);
    // Done on the failure path too, so Excel does not stay hidden.
    excel.MakeVisible();
    return;
  }
  const std::vector<int> blocks = Blocks(plot, -1);
  for (int i = 0; i < 2 && excel.errorText.empty(); ++i) {
    // Sheets are switched just when both tables are written; a single table goes on the sheet the
    // new book starts with.
    if (which == -1) excel.SetSheet(i + 1);
    if (which != -1 && which != i) continue;
    excel.SetSheetName(MeasurementTableName(i));
    for (std::size_t j = 0; j < blocks.size() && excel.errorText.empty(); ++j) {
      const Table t = BuildTable(plot, i, blocks[j]);
      const int f = static_cast<int>(t.names.size());
      const int e = static_cast<int>(t.headers.size());
      // Each block takes a title row, a header row, f data rows and one empty row. With f = 4 the
      // first block starts at row 1, has its data in rows 3 to 6, and the second starts at row 8.
      const int R = (f + 3) * static_cast<int>(j) + 1;
      const std::string title = MeasurementBranchTitle(plot, blocks[j]);
      if (!title.empty()) excel.SetText(1, R, kXlLeft, nullptr, title);
      for (int k = 1; k <= e && excel.errorText.empty(); ++k) {
        excel.SetText(k, R + 1, kXlLeft, nullptr, t.headers[static_cast<std::size_t>(k - 1)]);
        for (int m = 0; m < f && excel.errorText.empty(); ++m) {
          const std::size_t row = static_cast<std::size_t>(m);
          if (k == 1) {
            excel.SetText(1, R + 2 + m, kXlLeft, nullptr, t.names[row]);
            continue;
          }
          // Sheet columns count from 1 and the first holds the names, so column 2 is cell 0.
          const std::size_t c = static_cast<std::size_t>(k - 2);
          // A cell the row does not have counts as bad and is written as empty text; the size test
          // must come first to keep the index in range.
          const bool bad = c >= t.flags[row].size() || t.flags[row][c];
          // A valid value goes in as a number (0 too, so that formulas
          // count it); an error, an empty cell or "Must Re-run" as text.
          if (bad)
            excel.SetText(k, R + 2 + m, kXlLeft, nullptr, c < t.values[row].size() ? t.values[row][c] : "");
          else
            excel.SetText(k, R + 2 + m, kXlRight, nullptr, t.numbers[row][c]);
        }
        // Fitted at the last block, when the column holds the texts of all branches.
        if (j + 1 == blocks.size()) excel.AutoFitExcelColumn(k);
      }
    }
  }
  if (!excel.errorText.empty()) ReportExcelError(excel.errorText);
  excel.MakeVisible();
}

// Writes whatever outputs the set asks for, and nothing while a demo is playing. The prompt is
// saved first and put back at the end.
void WriteMeasurementOutputs(CG2DDoc& plot) {
  if (DemoPlayer().running.load()) return;
  IStatusSink& status = Services::Status();
  const std::string saved = status.CurrentPrompt();
  status.SetPrompt("Writing Measure");
  const MeasurementSet& set = plot.measurementSet;
  // Both workbook options together give one book with two sheets, so this case must be tested
  // before the single ones.
  if (set.generatePerformanceWorkbook && set.generateMeasureWorkbook)
    WriteMeasurementWorkbook(plot, -1);
  else if (set.generateMeasureWorkbook)
    WriteMeasurementWorkbook(plot, 1);
  else if (set.generatePerformanceWorkbook)
    WriteMeasurementWorkbook(plot, 0);
  if (set.generatePerformanceText) WriteMeasurementTextFile(plot, 0);
  if (set.generateMeasureText) WriteMeasurementTextFile(plot, 1);
  if (saved.empty())
    status.ClearPrompt();
  else
    status.SetPrompt(saved);
}

// Routes the end-of-run output and the numeric output's performance table to the functions above.
void InstallMeasurementOutputs() {
  LifecycleHooks().writeMeasurementOutputs = [](CG2DDoc& plot) { WriteMeasurementOutputs(plot); };
  PerformanceTableSource source;
  // A table without rows or without columns counts as not present.
  source.present = [](const CG2DDoc& plot) {
    return plot.measurementSet.RowCount() > 0 && plot.measurementSet.ColumnCount() > 0;
  };
  source.write = [](CG2DDoc& plot, std::FILE* sink, char delimiter, int branch) {
    // Titles are turned off here, so the caller gets just the table text; a negative branch still
    // gives all blocks.
    std::fputs(MeasurementTableText(plot, 0, delimiter, branch, false).c_str(), sink);
  };
  SetPerformanceTableSource(source);
}

}  // namespace orvx
