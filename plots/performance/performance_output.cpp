// The numeric output of a performance plot: every curve's plotted points,
// branch by branch, in a text file that is then opened as a text document.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/analysis/documents/page_header.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/performance/performance_doc.h"
#include "plots/plot2d/axis_values.h"

namespace orvx {

namespace {

constexpr std::size_t kValueLimit = 350;
constexpr std::size_t kNameLimit = 260;
constexpr int kHeaderWidth = 80;

// The single hook set, built at the first call. The setter, the getter and the output code all
// reach it through this reference.
PerformanceOutputHooks& Hooks() {
  static PerformanceOutputHooks hooks;
  return hooks;
}

// A curve-list text as part of a file name: separators, drive colons,
// parent steps and control characters cannot leave the circuit's folder.
std::string FileNameText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte above 0x7F is negative and would pass the test for control
    // characters below; the unsigned value prevents that.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      out += '_';
    else
      out += c;
  }
  // Each replacement shortens the text and adds no dot, so the search ends. For example "a...b"
  // becomes "a_.b".
  for (std::size_t p; (p = out.find("..")) != std::string::npos;) out.replace(p, 2, "_");
  return out;
}

bool XColumnOn(const PlotWaveform& c) { return c.words[2] != 0; }
bool YColumnOn(const PlotWaveform& c) { return c.numOutPrintY != 0; }

}  // namespace

void SetPerformanceOutputHooks(const PerformanceOutputHooks& hooks) { Hooks() = hooks; }
const PerformanceOutputHooks& GetPerformanceOutputHooks() { return Hooks(); }

void CPDDoc::OutputSettingsInto(NumericOutputSettings& settings) const {
  settings.mainHeader = outputPageHeader;
  settings.limits = outputLimits;
  settings.branchHeader = outputBranchTitles;
  settings.waveformHeader = outputHeadings;
  settings.columnFormat = outputLayout;
}

void CPDDoc::TakeOutputSettings(const NumericOutputSettings& settings) {
  outputPageHeader = settings.mainHeader;
  outputLimits = settings.limits;
  outputBranchTitles = settings.branchHeader;
  outputHeadings = settings.waveformHeader;
  outputLayout = settings.columnFormat;
}

// Record numbers in printing order. The stable sort leaves records with equal numOutOrder in
// record order, so orders 2, 0, 0 give 1, 2, 0. A record without a row, or with an error in its
// row, is left out, so the numbers returned are also valid indexes into rows.
std::vector<int> CPDDoc::OutputCurves() const {
  std::vector<int> order;
  for (int i = 0; i < recordCount; ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return plotRecords[a].numOutOrder < plotRecords[b].numOutOrder; });
  std::vector<int> usable;
  for (const int i : order)
    if (static_cast<std::size_t>(i) < rows.size() && !rows[static_cast<std::size_t>(i)].error)
      usable.push_back(i);
  return usable;
}

std::string CPDDoc::NumericOutputName() {
  std::string path = ownerDoc ? ownerDoc->pathName : std::string();
  SplitExtension(path, nullptr);
  std::string list = GetTitleText(0, 0, 0).value_or(std::string());
  if (list.size() > kNameLimit) list.resize(kNameLimit);
  // The ending .xxx is only a placeholder; SetFileExtension gets the real one below, chosen by the
  // analysis kind.
  std::string name = path + " " + FileNameText(list) + ".xxx";
  if (name.size() > 255) name.resize(255);
  const int dynamic =
      analysisKind == kAnalysisDynamicAC || analysisKind == kAnalysisDynamicDC ? analysisKind : -1;
  SetFileExtension(name, NumericOutputExtension(analysisKind, dynamic));
  return name;
}

// Handles one branch; -1 for curve or column stands for all of them. With measureOnly it prints
// nothing and only widens numOutWidth, otherwise it prints with the widths found before. Both
// passes walk the same cells, so a change to what is printed must hold for both.
void CPDDoc::WriteCurveColumns(std::FILE* stream, int branch, bool measureOnly, int curve, int column) {
  const std::vector<int> curves = OutputCurves();
  auto matches = [&](int i) { return curve == -1 || curve == i; };
  auto columnOn = [&](const PlotWaveform& c, int axis) {
    return (column == -1 || column == axis) && (axis == 0 ? XColumnOn(c) : YColumnOn(c));
  };
  // The point range of the branch from the first matching curve with its Y column on.
  int range = -1;
  for (const int i : curves)
    if (matches(i) && YColumnOn(plotRecords[i])) {
      range = i;
      break;
    }
  // Without such a curve the block has no length, so not even headings or an empty line are
  // printed.
  if (range < 0) return;
  const PlotWaveform& r = plotRecords[range];
  const std::size_t b = static_cast<std::size_t>(branch);
  if (b >= r.firstPoint.size() || b >= r.lastPoint.size() || r.firstPoint[b] < 0) return;
  // Both ends are inclusive: points 10 to 14 make 5 lines.
  const int count = r.lastPoint[b] - r.firstPoint[b] + 1;
  const CG2DDoc* analysis = AnalysisDocument();
  const char yMark = analysis ? analysis->separator : separator;
  auto cell = [&](PlotWaveform& c, int axis, const std::string& text) {
    std::int32_t& width = c.numOutWidth[axis];
    if (measureOnly) {
      // The extra character keeps a gap before the widest text, as cells are right-aligned: a
      // longest text of 5 characters gives a width of 6. Widths only grow, so the branches share
      // one set of columns.
      width = std::max<std::int32_t>(width, static_cast<std::int32_t>(text.size()) + 1);
    } else if (stream) {
      std::fprintf(stream, "%c%*s", axis == 0 ? ' ' : yMark, static_cast<int>(width), text.c_str());
    }
  };
  if (outputHeadings) {
    for (const int i : curves) {
      if (!matches(i)) continue;
      // An alias replaces the heading of the Y column only; the X column keeps its expression
      // text.
      PlotWaveform& c = plotRecords[i];
      for (int axis = 0; axis < 2; ++axis)
        if (columnOn(c, axis))
          cell(c, axis, axis == 1 && !c.alias.empty() ? c.alias : c.expressionText[axis]);
    }
    if (!measureOnly && stream) std::fputs("\n", stream);
  }
  for (int k = 0; k < count; ++k) {
    for (const int i : curves) {
      if (!matches(i)) continue;
      PlotWaveform& c = plotRecords[i];
      if (b >= c.firstPoint.size() || c.firstPoint[b] < 0) continue;
      // The line number counts from each curve's own first point in the branch, so curves stored
      // at different places still start on the same line.
      const int point = c.firstPoint[b] + k;
      // A shorter curve drops out of the remaining lines, while a longer one is cut at the count
      // of the range curve.
      if (point > c.lastPoint[b]) continue;
      for (int axis = 0; axis < 2; ++axis) {
        if (!columnOn(c, axis)) continue;
        char text[kValueLimit];
        text[0] = 0;
        const double value = *GetPointValue(nullptr, axis == 0 ? c.xColumn : c.yColumn, point);
        FormatAxisValue(c, text, sizeof text, 3, axis, value, 0);
        cell(c, axis, text);
      }
    }
    if (!measureOnly && stream) std::fputs("\n", stream);
  }
  if (!measureOnly && stream) std::fputs("\n", stream);
}

void CPDDoc::WriteOutputTables(std::FILE* stream) {
  CG2DDoc* analysis = AnalysisDocument();
  // Measuring can only widen a column, so without this reset the widths of an earlier output would
  // stay in force.
  for (PlotWaveform& c : InUseRecords()) c.numOutWidth[0] = c.numOutWidth[1] = 0;
  if (outputPageHeader && analysis) {
    // This document decides whether the header is printed, but its three texts come from the
    // analysis document.
    const NumericOutputSettings& s = analysis->numericOut.settings;
    std::fputs(PageHeaderText(PageHeader{s.headerLeft, s.headerCenter, s.headerRight}, analysis, false,
                              kHeaderWidth, true)
                   .c_str(),
               stream);
  }
  if (outputLimits && analysis) WriteLimitsSection(*analysis, stream);
  WriteAliasList(*this, stream);
  const int branchCount = static_cast<int>(branches.size());
  const std::vector<int> curves = OutputCurves();
  // Measuring pass, then the writing pass.
  for (int b = 0; b < branchCount; ++b) {
    // Layout 0 sets all curves side by side; the others take one curve at a time. Measuring runs
    // through all branches before the first line is written, or early branches would get narrower
    // columns than later ones.
    if (outputLayout == 0) {
      WriteCurveColumns(nullptr, b, true, -1, -1);
    } else {
      for (const int i : curves) WriteCurveColumns(nullptr, b, true, i, -1);
    }
  }
  for (int b = 0; b < branchCount; ++b) {
    // The title is made from the first usable curve, so there must be one.
    if (outputBranchTitles && analysis && !curves.empty()) {
      std::string title = NumericBranchTitle(b, curves.front());
      const auto first = title.find_first_not_of(' ');
      title = first == std::string::npos ? std::string() : title.substr(first);
      while (!title.empty() && title.back() == ' ') title.pop_back();
      if (!title.empty()) std::fprintf(stream, " %s\n", title.c_str());
    }
    if (outputLayout == 0) {
      WriteCurveColumns(stream, b, false, -1, -1);
    } else if (outputLayout == 3) {
      for (const int i : curves) WriteCurveColumns(stream, b, false, i, -1);
    } else {
      // The remaining layouts print the X column and the Y column of a curve as two separate
      // blocks. The widths are held per axis, so the joint measurement above serves both.
      for (const int i : curves) {
        if (XColumnOn(plotRecords[i])) WriteCurveColumns(stream, b, false, i, 0);
        if (YColumnOn(plotRecords[i])) WriteCurveColumns(stream, b, false, i, 1);
      }
    }
    std::fputs("\n", stream);
  }
}

std::string CPMDoc::NumericBranchTitle(int b, int firstCurve) {
  CG2DDoc* analysis = AnalysisDocument();
  if (!analysis) return {};
  const PerformanceSelection& s = rows[static_cast<std::size_t>(firstCurve)].selection;
  // The analysis branch of this plot branch: the split quantity at the
  // branch's value.
  PerformanceSelection probe = s;
  // The search works on a copy, so the row's own selection stays as it is. If the plot is split by
  // temperature, b = 2 sets the probe's temperature index to 2, and FindBranch then gives the
  // matching analysis branch. A failed search, -1, falls back to branch 0.
  int quantity = kQuantityNone;
  CountPlotBranches(*analysis, probe, false, &quantity);
  if (quantity != kQuantityNone) SelectBranch(*analysis, nullptr, probe, b, quantity);
  const int analysisBranch = std::max(0, analysis->FindBranch(probe));
  return SelectionLabel(*this, *analysis, s, 0, analysisBranch, true, false);
}

void CPMDoc::WriteNumericOutput() {
  // The two distortion kinds write no file here; they open the properties at sheet page 5 instead.
  if (analysisKind == kAnalysisHmDistortion || analysisKind == kAnalysisImDistortion) {
    sheetStartPage = 5;
    if (Hooks().showProperties) Hooks().showProperties(*this, sheetStartPage);
    return;
  }
  CPDDoc::WriteNumericOutput();
}

void CPDDoc::WriteNumericOutput() {
  if (recordCount <= 0) return;
  std::string name = NumericOutputName();
  // A false answer from the hook ends the output before anything is made.
  if (Hooks().confirmName && !Hooks().confirmName(*this, name)) return;
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  // The tables are made in memory first; the file's text stream writes
  // them with CR LF line ends.
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&data, &size);
  if (!memory) {
    ReportMessage(nullptr, 2, "E", kErrOutOfMemory, name.c_str());
    return;
  }
  WriteOutputTables(memory);
  // The stream must be closed before data and size are read, since only a flush or close brings
  // them up to date. The buffer then belongs to this method, which copies it and frees it.
  std::fclose(memory);
  const std::string text(data ? data : "", size);
  std::free(data);
  CTextFile file;
  // Any code but 0 is reported as a failure, and the document is then not opened.
  const int code = ReplaceFileWith(name, file, [&] { return file.WriteText(text.c_str()); });
  if (code) {
    ReportMessage(nullptr, 2, "E", code, name.c_str());
    return;
  }
  if (Hooks().openDocument)
    Hooks().openDocument(*this, name, kNumericOutputContext, kNumericOutputDocFlags);
  else
    Services::DocumentFiles().OpenDocumentByPath(name, 0x10);
}

}  // namespace orvx
