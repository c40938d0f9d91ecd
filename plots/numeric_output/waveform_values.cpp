/*
 * Prints a run's stored curves into the numeric output file as tables of values, with column
 * headings and a star-framed title for each branch. WriteBranchValues holds a lock, lets the
 * installed measurement writer go first, settles the number of rows and calls WriteWaveformValues.
 * That goes through the data twice with WriteSampledTable: a measuring pass raises the column
 * widths kept in the curve records, then a printing pass uses them. Rows are either the stored
 * points themselves or values interpolated at regular X steps. PrepareWaveformPrinting marks the
 * curves beforehand and sets waveformPrinting, which a failed write to the stream clears again.
 */
#include "plots/numeric_output/waveform_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "core/sys/tick.h"
#include "plots/curves/branch_titles.h"
#include "plots/numeric_output/level_crossing.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx {

namespace {

// Both hooks stay null until another module installs them, so the callers test them before use.
// Without a distortion source the title shows the default values of DistortionTitleValues.
MeasurementValuesWriter g_measurementWriter = nullptr;
DistortionTitleSource g_distortionTitleSource = nullptr;

constexpr int kTransient = 0, kAC = 1, kDC = 2, kHmDistortion = 3, kImDistortion = 4, kStability = 5;
constexpr std::uint32_t kCurveNumericOutput = 0x1;  // the curve's row prints its values

// The distortion kinds count as transient: their X range is the run's start and stop time, and
// their row count comes from transientRun.
bool TransientType(int kind) { return kind == kTransient || kind == kHmDistortion || kind == kImDistortion; }

// The writers of the branch blocks are silent where the header writer is.
bool OutputAllowed(CG2DDoc& plot) {
  const NumericOutputState& s = plot.numericOut;
  return s.settings.write && !plot.probeMode && plot.kind != kKindFilterDesigner &&
         plot.kind != kKindAttributePlot && !s.quietRun && !s.hostToolLink && !plot.optimizerRun &&
         CurrentDynamicMode() == kNoDynamicMode;
}

// Gives 0 when no records are allocated, so loops over the result may index plotRecords without a
// null test of their own.
int CurveCount(const CG2DDoc& plot) {
  return plot.plotRecords ? std::min(plot.recordCount, plot.recordTotal) : 0;
}

}  // namespace

// The range is inclusive. A branch with no lastPoint entry, or a negative one, has no points: the
// result is false and first and last stay as they were. Without a usable firstPoint the branch
// begins right after the one before it: with lastPoint {99, 199}, branch 1 spans 100 to 199.
bool BranchRange(const PlotWaveform& curve, int branch, int* first, int* last) {
  const std::size_t b = static_cast<std::size_t>(std::max(0, branch));
  if (b >= curve.lastPoint.size() || curve.lastPoint[b] < 0) return false;
  int f = 0;
  if (b < curve.firstPoint.size() && curve.firstPoint[b] >= 0)
    f = curve.firstPoint[b];
  else if (b > 0 && b - 1 < curve.lastPoint.size())
    f = std::max(0, curve.lastPoint[b - 1] + 1);
  *first = f;
  *last = curve.lastPoint[b];
  // The outputs are already set when this turns out false, so a caller that drops the result gets
  // an empty range and not its own starting values.
  return *last >= *first;
}

namespace {

// A value of a column with the curve's numeric-output format; unscaled
// unless the axis has a scale.
std::string FormatColumnValue(const PlotWaveform& curve, int axis, double value) {
  const ValueFormat& format = curve.numberFormats[2][axis];
  // A unit of "None" turns scaling off even when the format itself carries a scale.
  const bool scaled = format.scale != 0 && !str_equal_nocase(curve.scaleUnit[axis], "None");
  char buffer[128] = {};
  format.Format(buffer, sizeof buffer, value, scaled ? 3 : 0, 0);
  return buffer;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// X and Y of a curve are separate columns, because an X that several curves share may be printed
// for the first of them only.
struct TableColumn {
  int curve;
  int axis;  // 0 X, 1 Y
};

// The columns of one table in curve order.
std::vector<TableColumn> TableColumns(CG2DDoc& plot, bool transformed, int curve, int column, bool needPoints,
                                      int branch) {
  // A negative curve or column means no restriction. With needPoints, curves that stored nothing
  // in the branch are dropped, so the sampling code may rely on a valid range for every column it
  // gets; the headings ask without it and pass no branch.
  std::vector<TableColumn> columns;
  for (const PrintedColumn& p : PrintedCurveOrder(plot)) {
    if (curve >= 0 && p.curve != curve) continue;
    const PlotWaveform& c = plot.plotRecords[p.curve];
    if (IsTransformed(c, plot.analysisKind) != transformed) continue;
    int first = 0, last = 0;
    if (needPoints && !BranchRange(c, branch, &first, &last)) continue;
    if (p.printX && (column < 0 || column == 0)) columns.push_back({p.curve, 0});
    if (p.printY && (column < 0 || column == 1)) columns.push_back({p.curve, 1});
  }
  return columns;
}

// A reference into the curve's own record: the width survives from the measuring pass to the
// printing pass and from branch to branch, and the code here only ever raises it.
std::int32_t& ColumnWidth(CG2DDoc& plot, const TableColumn& c) {
  return plot.plotRecords[c.curve].numOutWidth[c.axis];
}

// "%c%*s" written piece by piece: the tables have tens of thousands of cells.
void WriteCell(std::FILE* stream, bool firstCell, char delimiter, int width, const std::string& text) {
  std::fputc(firstCell ? ' ' : delimiter, stream);
  const std::size_t length = std::strlen(text.c_str());
  // Follows printf's rules: a negative width aligns left, and text longer than the field is
  // written whole. Width 10 with "1.5" gives seven blanks and then the text. Widening before llabs
  // keeps the most negative width from overflowing.
  const std::size_t field = static_cast<std::size_t>(std::llabs(static_cast<long long>(width)));
  const std::size_t pad = field > length ? field - length : 0;
  if (width < 0) std::fwrite(text.c_str(), 1, length, stream);
  for (std::size_t i = 0; i < pad; ++i) std::fputc(' ', stream);
  if (width >= 0) std::fwrite(text.c_str(), 1, length, stream);
}

}  // namespace

// ---- units

namespace {
struct UnitEntry {
  std::uint64_t bit;
  const char* name;
};
// Each entry is a single bit of a unit mask. Bit 0x1000 has an empty name, so UnitNameOfBit gives
// the same "" for it as for an unknown bit; only UnitIndexOfBit tells the two apart.
const UnitEntry kUnits[] = {
    {0x1, "V"},
    {0x2, "A"},
    {0x4, "C"},
    {0x8, "F"},
    {0x10, "Wb"},
    {0x20, "H"},
    {0x40, "Ohms"},
    {0x80, "Degrees"},
    {0x100, "Radians"},
    {0x200, "Gauss"},
    {0x400, "Oersteds"},
    {0x800, "Secs"},
    {0x1000, ""},
    {0x2000, "Hz"},
    {0x4000, "%"},
    {0x8000, "V/Sqrt(Hz)"},
    {0x10000, "J"},
    {0x20000, "W"},
    {1ull << 36, "Tesla"},
    {1ull << 37, "Amps/Meter"},
    {1ull << 42, "Mhos"},
    {1ull << 46, "W/W"},
    {1ull << 47, "V/V"},
};
}  // namespace

// Compares for equality, so a mask with two bits set matches no entry and gives -1.
int UnitIndexOfBit(std::uint64_t bit) {
  for (std::size_t i = 0; i < std::size(kUnits); ++i)
    if (kUnits[i].bit == bit) return static_cast<int>(i);
  return -1;
}

const char* UnitNameOfBit(std::uint64_t bit) {
  const int i = UnitIndexOfBit(bit);
  return i < 0 ? "" : kUnits[i].name;
}

std::string ColumnUnitText(const PlotWaveform& curve, int column, bool complexCurve) {
  if (column < 0 || column > 1) return {};
  const ValueFormat& format = curve.numberFormats[2][column];
  std::string text;
  // The scale-factor text, then the unit text.
  const std::string& factor = curve.unitText[column];
  // The field names run crosswise: unitText holds the scale factor and scaleUnit, used below, the
  // unit. The Y column of a complex curve gets no factor. With both on "Auto", suffix letter M and
  // format unit Hz, the result is "MEGHz".
  if (!(complexCurve && column == 1) && !factor.empty() && !str_equal_nocase(factor, "None")) {
    if (str_equal_nocase(factor, "Auto")) {
      // In SPICE notation a bare M means milli, so mega has to be spelled MEG.
      if (format.suffixLetter == 'M')
        text += "MEG";
      else if (format.suffixLetter)
        text += format.suffixLetter;
    } else {
      text += factor;
    }
  }
  const std::string& unit = curve.scaleUnit[column];
  if (!unit.empty() && !str_equal_nocase(unit, "None")) {
    if (str_equal_nocase(unit, "Auto"))
      text += format.unitText;
    else
      text += unit.substr(0, 49);
  }
  return text;
}

// The first mark of the X axis decides, and its meaning depends on the run: 'F' counts in a
// transient or distortion run, 'T' in an AC or stability run. A DC run has no transformed curves,
// so its transformed table is empty.
bool IsTransformed(const PlotWaveform& curve, int analysisKind) {
  const char mark = curve.axisMark[0];
  if (TransientType(analysisKind)) return mark == 'F';
  if (analysisKind == kAC || analysisKind == kStability) return mark == 'T';
  return false;
}

bool GetRunXRange(CG2DDoc& plot, CThread& context, double* low, double* high) {
  switch (plot.analysisKind) {
    case kTransient:
    case kHmDistortion:
    case kImDistortion:
      *low = context.startTime;
      *high = context.stopTime;
      break;
    case kAC:
    case kStability:
      // The listed frequencies need not be in order, so the ends are searched for and not taken
      // from the first and last entries.
      if (plot.activeMethod == kSweepList && !plot.frequencyList.empty()) {
        const auto [a, b] = std::minmax_element(plot.frequencyList.begin(), plot.frequencyList.end());
        *low = *a;
        *high = *b;
      } else {
        *low = plot.lower;
        *high = plot.upper;
      }
      break;
    // A sweep may run downwards: from 5 to 0 it still gives low 0 and high 5.
    case kDC:
      *low = std::min(plot.sweepStart[0], plot.sweepEnd[0]);
      *high = std::max(plot.sweepStart[0], plot.sweepEnd[0]);
      break;
    default:
      return false;
  }
  // False when the bounds are reversed or one of them is NaN, since both comparisons then fail.
  // The outputs have been written by then; WriteSampledTable replaces them with the ends of the
  // stored data.
  return *high > *low || *high == *low;
}

// ---- branch title

std::string FrameBranchTitle(const std::string& title, int pageWidth) {
  std::string text = title;
  // The closing line end is what lets every find in the loop below succeed. Without it the last
  // search would return npos, and npos + 1 would send the loop back to position 0.
  if (text.empty() || text.back() != '\n') text += '\n';
  std::vector<std::string> lines;
  std::size_t longest = 0;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    std::string line = text.substr(from, end - from);
    line = std::string(str_trim_blanks(line));
    longest = std::max(longest, line.size());
    lines.push_back(line);
    from = end + 1;
  }
  // The frame is about two thirds of the page wide, or wider when a line needs it. A page width of
  // 80 gives 160 / 3 = 53, less 8 = 45 characters of text.
  const int floor = std::max(0, 2 * pageWidth / 3 - 8);
  const int w = std::max(static_cast<int>(longest), floor);
  // The 8 extra stars match the "*** " and " ***" around each line, so the star rows end flush
  // with the text rows.
  const std::string row(static_cast<std::size_t>(w + 8), '*');
  std::string out = "\n" + row + "\n";
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    // Only the left half of the padding is added here; the left-aligned field in the format fills
    // up the right. For w = 45 and a line of 10 characters that is 17 blanks before and 18 after,
    // so an odd blank goes to the right.
    const std::string centred = std::string((static_cast<std::size_t>(w) - line.size()) / 2, ' ') + line;
    char buffer[2200];
    std::snprintf(buffer, sizeof buffer, "*** %-*.*s ***\n", w, 2000, centred.c_str());
    out += buffer;
  }
  return out + row + "\n";
}

std::string BuildBranchTitle(CG2DDoc& plot, CThread& context, int forceTitle, int titleArgument) {
  NumericOutputState& state = plot.numericOut;
  const NumericOutputSettings& s = state.settings;
  const bool reportWhen = ReportWhenInForce(plot);
  // A "Report When" condition in force overrides the branch-header switch. An empty result tells
  // WriteBranchTitle to write nothing.
  if (!s.branchHeader && !reportWhen) return {};
  // Unless forced, a title appears only when at least one per-branch section is switched on, so
  // that it does not stand over nothing.
  if (!forceTitle) {
    const bool measures = s.measurementValues && !plot.measures.statements.empty();
    const bool noise = s.noise && state.runComputesNoise;
    if (!(s.models || measures || s.operatingPoint || noise || s.values)) return {};
  }
  // Must come before the branch is marked below: a context without a stream would otherwise record
  // a title that was not written.
  if (!context.outputFile) return {};
  // A titleArgument of 0 or more names the branch; a negative one means the branch the context is
  // on now.
  const int branch = titleArgument >= 0 ? titleArgument : context.currentBranch;
  if (branch >= 0) {
    if (state.branchTitleWritten.size() <= static_cast<std::size_t>(branch))
      state.branchTitleWritten.resize(static_cast<std::size_t>(branch) + 1, 0);
    state.branchTitleWritten[static_cast<std::size_t>(branch)] = 1;
  }
  BranchTitleState titles;
  FillTitleStateFromRun(plot, titles, &context);
  TitleExpansion options;
  options.multiLine = true;
  // The title names its own branch's values, also while the run goes on
  // (its live values may be a later case's by the time it is written).
  if (branch >= 0) options.branch = branch;
  std::string title = OutputBranchTitle(plot, titles, &context, 0, options).value_or(std::string());
  if ((plot.analysisKind == kHmDistortion || plot.analysisKind == kImDistortion) && branch >= 0) {
    DistortionTitleValues values;
    if (g_distortionTitleSource) g_distortionTitleSource(plot, context, branch, &values);
    // The source supplies the RMS noise, and the second figure is its peak, larger by the square
    // root of 2: 0.001 RMS prints as Vnoise=0.00141421.
    char lines[200];
    std::snprintf(lines, sizeof lines, "\nRLoad=%g\nVnoise(RMS)=%g\nVnoise=%g\n", values.loadResistance,
                  values.noise, values.noise * std::sqrt(2.0));
    title += lines + values.description;
  }
  return FrameBranchTitle(title, NumericOutputWidth(context));
}

// The plain title text for use in messages. Unlike BuildBranchTitle it adds no frame, ignores the
// header switches and does not mark the branch as titled.
std::string MessageBranchTitle(CG2DDoc& plot, CThread& context) {
  BranchTitleState titles;
  FillTitleStateFromRun(plot, titles, &context);
  return OutputBranchTitle(plot, titles, &context, 0, TitleExpansion{}).value_or(std::string());
}

void SetDistortionTitleSource(DistortionTitleSource source) { g_distortionTitleSource = source; }

void WriteBranchTitle(CG2DDoc& plot, CThread& context, int forceTitle, int titleArgument) {
  const std::string text = BuildBranchTitle(plot, context, forceTitle, titleArgument);
  if (!text.empty() && context.outputFile) std::fputs(text.c_str(), context.outputFile);
}

// ---- measurement values seam

void SetMeasurementValuesWriter(MeasurementValuesWriter writer) { g_measurementWriter = writer; }
MeasurementValuesWriter GetMeasurementValuesWriter() { return g_measurementWriter; }

// ---- curve order

std::vector<PrintedColumn> PrintedCurveOrder(CG2DDoc& plot) {
  const int n = CurveCount(plot);
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  // The stable sort keeps curves of one plot group in their record order, so the columns follow
  // the plots and, within a plot, the curves as made.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return plot.plotRecords[a].plotGroup < plot.plotRecords[b].plotGroup;
  });
  const int layout = plot.numericOut.settings.columnFormat;
  // In these two layouts an X expression is printed once, with the first curve that uses it. V(1)
  // and V(2) against T give T, V(1), V(2) here, while the pairs layout gives T, V(1), T, V(2).
  const bool shareX = layout == kLayoutHorizontal || layout == kLayoutVertical;
  std::vector<PrintedColumn> printed;
  std::vector<std::string> seenX;
  for (int i : order) {
    const PlotWaveform& c = plot.plotRecords[i];
    // Skipping before seenX is touched matters: a curve that is not printed must not claim the X
    // column, or no printed curve would show it.
    if (!c.numOutPrintY) continue;
    PrintedColumn p;
    p.curve = i;
    p.printY = true;
    const std::string& x = c.expressionText[0];
    p.printX = !shareX || std::find(seenX.begin(), seenX.end(), x) == seenX.end();
    seenX.push_back(x);
    printed.push_back(p);
  }
  return printed;
}

void PrepareWaveformPrinting(CG2DDoc& plot) {
  NumericOutputState& state = plot.numericOut;
  const FormatSpec& fallback = state.settings.format;
  for (int i = 0; i < CurveCount(plot); ++i) {
    PlotWaveform& c = plot.plotRecords[i];
    // Only ever switches printing on; a curve marked by other means keeps its mark without the
    // flag.
    if (c.curveFlags & kCurveNumericOutput) c.numOutPrintY = 1;
    if (!c.numOutPrintY) continue;
    state.waveformPrinting = 1;
    // A column without its own numeric-output format takes the document's.
    for (int axis = 0; axis < 2; ++axis) {
      FormatSpec& spec = c.numberFormats[2][axis];
      // A format counts as missing only when both its text and its digits are empty; either one
      // alone keeps the curve's own format.
      if (spec.text[0] == '\0' && spec.digits == 0) spec = fallback;
    }
  }
}

// ---- headings

void WriteColumnHeadings(CG2DDoc& plot, std::FILE* stream, bool transformed, bool measureOnly, int curve,
                         int column) {
  if (!plot.numericOut.settings.waveformHeader) return;
  const std::vector<TableColumn> columns = TableColumns(plot, transformed, curve, column, false, -1);
  const char delimiter = plot.numericOut.settings.delimiter;
  // Row 0 holds the names, row 1 the units in parentheses. An alias replaces the expression of a Y
  // column only.
  for (int row = 0; row < 2; ++row) {
    std::vector<std::string> texts;
    for (const TableColumn& c : columns) {
      const PlotWaveform& w = plot.plotRecords[c.curve];
      std::string text;
      if (row == 0) {
        text = c.axis == 1 && !w.alias.empty() ? w.alias : w.expressionText[c.axis];
        // The DC sweep variable shows its label (V(V1), I(I1), R(R1) for a
        // swept part: the name an import of this file looks for) without
        // the kind word of a parameter or a model parameter.
        if (c.axis == 0 && plot.analysisKind == kDC && !plot.sweepName.empty() &&
            str_equal_nocase(text, plot.sweepName))
          text = DCSweepColumnName(plot.sweepText[0].empty() ? text : plot.sweepText[0], plot.sweepKind[0]);
      } else {
        const std::string unit = ColumnUnitText(w, c.axis);
        if (!unit.empty()) text = "(" + unit + ")";
      }
      // Blanks inside a heading are removed, so that it stays one field when the delimiter is
      // itself a blank.
      texts.push_back(WithoutBlanks(text));
    }
    // A row without any heading (no column has a unit) is left out.
    if (std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); })) continue;
    bool any = false;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const TableColumn& c = columns[k];
      const std::string& text = texts[k];
      std::int32_t& width = ColumnWidth(plot, c);
      // Measuring needs no stream, which is why WriteWaveformValues can pass null for it.
      if (measureOnly) {
        width = std::max<std::int32_t>(width, static_cast<std::int32_t>(text.size()));
        continue;
      }
      if (!stream) continue;
      // Together with the blank WriteCell puts before a first cell, the line starts with two
      // blanks. The value rows do the same, and the headings stand over their columns only while
      // both agree.
      if (!any) std::fputc(' ', stream);
      WriteCell(stream, !any, delimiter, width, text);
      any = true;
    }
    // Clearing the flag after a failed write keeps WriteWaveformValues from starting value tables
    // for later branches.
    if (any && stream && std::fputs("\n", stream) < 0) plot.numericOut.waveformPrinting = 0;
  }
}

// ---- one sampled table

void WriteSampledTable(CG2DDoc& plot, CThread& context, bool transformed, int points, bool measureOnly,
                       int curve, int column) {
  // One routine serves both passes, so the widths come from the same texts that are printed later.
  // The measuring pass writes nothing, yet it too stops early when the context has no usable
  // stream.
  std::FILE* stream = context.outputFile;
  NumericOutputState& state = plot.numericOut;
  try {
    MathGuardScope guard(&context.threadRecord);
    double low = 0, high = 0;
    const int branch = std::max(0, context.currentBranch);
    const std::vector<TableColumn> columns = TableColumns(plot, transformed, curve, column, true, branch);
    if (columns.empty()) return;
    // The curve of the first column leads the table: it supplies the X of listed rows, the ratio
    // of a log sweep, the fallback range and the end of the stored data.
    const PlotWaveform& firstCurve = plot.plotRecords[columns.front().curve];
    int first = 0, last = 0;
    BranchRange(firstCurve, branch, &first, &last);
    const ColumnReader read = DocumentColumns(plot, &context);
    // A range of 0 to 0 is taken as not known, the same as a failed GetRunXRange.
    if (!GetRunXRange(plot, context, &low, &high) || !(high >= low) || (low == 0 && high == 0)) {
      // Without a known run range the table spans the stored run variable.
      low = read(firstCurve.xColumn, first);
      high = read(firstCurve.xColumn, last);
    }
    if (low > high) std::swap(low, high);
    // The headings go out before the limits are evaluated, so the error text of a bad limit stands
    // beneath them.
    if (state.waveformPrinting && !measureOnly) {
      WriteColumnHeadings(plot, stream, transformed, false, curve, column);
      if (stream && std::ferror(stream)) state.waveformPrinting = 0;
    }
    if (!stream || std::ferror(stream)) return;
    // The user's X limits, evaluated in the context; an error ends the
    // table with its text (the measuring pass ignores it).
    const NumericOutputSettings& settings = state.settings;
    double limits[2] = {low, high};
    const std::string* texts[2] = {&settings.low, &settings.high};
    const char* names[2] = {"Low Range", "High Range"};
    for (int k = 0; k < 2; ++k) {
      if (texts[k]->empty()) continue;
      std::string error;
      const double v = EvaluateTextWithResult(texts[k]->c_str(), &error, &context, 0);
      if (!error.empty()) {
        if (measureOnly) {
          limits[0] = low;
          limits[1] = high;
          break;
        }
        if (stream) std::fprintf(stream, "%s %s\n", names[k], error.c_str());
        return;
      }
      limits[k] = v;
    }
    if (limits[0] > limits[1]) std::swap(limits[0], limits[1]);
    // The user's limits can only narrow the run's range: for a run of 0 to 1m, limits of 0.2m and
    // 5m give 0.2m to 1m.
    low = std::max(low, limits[0]);
    high = std::min(high, limits[1]);

    const bool acType = plot.analysisKind == kAC || plot.analysisKind == kStability;
    const bool logSweep = acType && plot.activeMethod == kSweepLog;
    // A list sweep prints its own points: rows sampled between listed
    // values (in the list's order, not sorted) would stand for no point.
    const bool dcList = plot.analysisKind == kDC && plot.sweepMethod[0] == kSweepList;
    // In list mode each row is one stored point and the requested number of rows is ignored.
    // Transformed curves are always printed this way.
    const bool listMode = (acType && plot.activeMethod == kSweepList) || dcList || transformed;
    double step = 0;
    if (logSweep) {
      const double x0 = read(firstCurve.xColumn, first);
      // The ratio of the first two stored points becomes the factor between rows, so stored points
      // 10 and 100 give 10, 100, 1000 and so on. A branch with one point gives factor 1, and an X
      // that is not positive ends the table, as no ratio can be formed.
      const double x1 = read(firstCurve.xColumn, std::min(first + 1, last));
      if (!(x0 > 0)) return;
      step = x1 / x0;
    } else if (points > 1) {
      // The rows include both ends, hence points - 1 intervals: 51 points over 0 to 1m give a step
      // of 20u. With a single point the step stays 0 and the row is taken at the high end.
      step = (high - low) / (points - 1);
    }
    int rows = points;
    if (listMode) rows = last - first + 1;
    // A run stopped before its end (a floating-point fault, a stop) holds
    // points only up to where it stopped: a row more than half a step past
    // the stored points would repeat the last of them as though it had been
    // solved there, so the table ends with the stored points.
    if (!listMode && rows > 1 && step != 0 && last >= first) {
      const double a = read(firstCurve.xColumn, first), b = read(firstCurve.xColumn, last);
      const double storedLow = std::min(a, b), storedHigh = std::max(a, b);
      const double ratio = std::fabs(step);
      // Half a step, measured on the axis in use: for a log sweep that is the square root of the
      // ratio, inverted first if the sweep runs downwards. On a linear axis with step 0.1m and
      // data up to 0.43m, rows up to 0.48m pass, so a table from 0 ends at 0.4m after 5 rows.
      const double margin = logSweep ? std::sqrt(std::max(ratio, 1 / ratio)) : 0.5 * ratio;
      const auto beyond = [&](double v) {
        return logSweep ? (v > storedHigh * margin || v < storedLow / margin)
                        : (v > storedHigh + margin || v < storedLow - margin);
      };
      // Walks the same X values as the printing loop below; the start and the stepping of the two
      // must stay alike, or the row count would not fit the rows.
      double v = points == 1 ? high : low;
      int lastStored = -1;
      for (int r = 0; r < rows; ++r, v = logSweep ? v * step : v + step)
        if (!beyond(v)) lastStored = r;
      // When no row at all lies near the stored data, the count is left as it was.
      if (lastStored >= 0) rows = lastStored + 1;
    }
    // A range of one value (a sweep of one interval over a single
    // frequency, or limits that meet) has one row: more would print the
    // same point again.
    if (!listMode && high == low) rows = std::min(rows, 1);
    double x = points == 1 ? high : low;

    // The search state of one curve for this table. The columns of a curve share it, so its X and
    // Y cells continue from the same place.
    struct CurveCursor {
      int cursor = 0, floor = 0, first = 0, last = 0;
      bool falling = false;
      double cachedY = 0;
      std::string cachedText;
      bool cached = false;
    };
    std::vector<CurveCursor> cursors(static_cast<std::size_t>(CurveCount(plot)));
    for (const TableColumn& c : columns) {
      CurveCursor& k = cursors[static_cast<std::size_t>(c.curve)];
      BranchRange(plot.plotRecords[c.curve], branch, &k.first, &k.last);
      k.cursor = k.floor = std::max(0, k.first);
      k.cached = false;
      // The rows run up the X values; a branch swept downwards is read from
      // its end, so that each search starts where the last one ended.
      const PlotWaveform& w = plot.plotRecords[c.curve];
      // List mode reads by index and does no searching, so the direction matters only for
      // interpolated rows.
      k.falling = !listMode && k.last > k.floor && read(w.xColumn, k.last) < read(w.xColumn, k.floor);
    }
    const char delimiter = state.settings.delimiter;
    const int flags = logSweep ? kInterpolateLogX : 0;
    bool anyWritten = false;
    for (int r = 0; r < rows; ++r) {
      // Listed rows take their X from the leading curve, not from the curve of each column.
      if (listMode) x = read(firstCurve.xColumn, first + r);
      bool firstCell = true;
      double rowX = x;
      bool rowXSet = false;
      for (const TableColumn& c : columns) {
        PlotWaveform& w = plot.plotRecords[c.curve];
        CurveCursor& k = cursors[static_cast<std::size_t>(c.curve)];
        std::int32_t& width = ColumnWidth(plot, c);
        const FormatSpec& fx = w.numberFormats[2][0];
        const FormatSpec& fy = w.numberFormats[2][1];
        // When both formats are E notation the width follows from the digits, and the costly
        // reading and formatting is skipped: 5 digits give a width of 13.
        if (measureOnly && fx.letter == 'E' && fy.letter == 'E') {
          width = std::max<std::int32_t>(width, (c.axis ? fy.digits : fx.digits) + 8);
          continue;
        }
        std::string text;
        // Counts rows of the table, not stored points: a curve with skipCount 2 shows NA in the
        // first two rows.
        if (r < w.skipCount) {
          text = "NA";
        } else {
          if (!rowXSet) {
            // The row's X as printed, read back: every cell of the row is
            // taken at that rounded value.
            if (!listMode) {
              // If 0.123456 prints as 0.123, the Y values are taken at 0.123, so that the printed
              // pair belongs together. The first column that is not NA sets the rounding for the
              // whole row. A text that does not read back leaves the exact X in force.
              const std::string shown = FormatColumnValue(w, 0, x);
              int error = 0;
              const double back = ParseNumber(shown.c_str(), &error);
              if (!error && std::isfinite(back)) rowX = back;
            }
            rowXSet = true;
          }
          double value = 0;
          if (listMode) {
            // A curve with fewer points than the leading one repeats its last point and does not
            // read into the next branch.
            value = read(c.axis ? w.yColumn : w.xColumn, std::min(k.first + r, k.last));
          } else if (c.axis == 0 && TransientType(plot.analysisKind) && w.axisMark[0] == 'T') {
            value = rowX;
          } else {
            LevelCrossingRequest q;
            q.level = rowX;
            q.searchColumn = w.xColumn;
            q.valueColumn = c.axis ? w.yColumn : w.xColumn;
            q.start = k.cursor;
            q.last = k.last;
            q.flags = flags;
            q.allowOutside = true;
            int used = 0;
            if (k.falling) {
              // Mirrors the index within the branch: with floor 100 and last 199, index 100 reads
              // point 199 and index 199 reads point 100. The search then sees rising X values, and
              // the cursor stays within the same bounds.
              const int ends = k.floor + k.last;
              const ColumnReader reversed = [&read, ends](int column, int index) {
                return read(column, ends - index);
              };
              used = FindLevelCrossing(reversed, q, &value, nullptr);
            } else {
              used = FindLevelCrossing(read, q, &value, nullptr);
            }
            // Goes back one point because the next row's X may still lie in the interval just
            // used, but never before the branch's own first point.
            k.cursor = std::max(k.floor, used - 1);
          }
          if (c.axis == 1) {
            // A curve that holds its value over many rows is formatted once. The cached flag is
            // needed because cachedY starts at 0, and a first value of 0 would otherwise match an
            // empty text.
            if (k.cached && value == k.cachedY) {
              text = k.cachedText;
            } else {
              text = FormatColumnValue(w, 1, value);
              k.cachedY = value;
              k.cachedText = text;
              k.cached = true;
            }
          } else {
            text = FormatColumnValue(w, 0, value);
          }
        }
        if (measureOnly) {
          // The extra character leaves at least one blank before the widest value, beside the
          // delimiter.
          width = std::max<std::int32_t>(width, static_cast<std::int32_t>(text.size()) + 1);
          continue;
        }
        if (firstCell) std::fputc(' ', stream);
        WriteCell(stream, firstCell, delimiter, width, text);
        firstCell = false;
        anyWritten = true;
      }
      if (!measureOnly && anyWritten) {
        if (std::fputs("\n", stream) < 0) state.waveformPrinting = 0;
      }
      // Looked at once every 100 rows, in the measuring pass as well. Escape ends this table and
      // also sets the context's stop flag.
      if (r % 100 == 99 && RunKeyboard().lastKey.load() == kKeyEscape) {
        context.stopFlag.store(1);
        break;
      }
      if (!listMode) x = logSweep ? x * step : x + step;
    }
    if (!measureOnly && anyWritten) std::fputs("\n", stream);
  } catch (std::exception& e) {
    // Exceptions end here: the error is reported and the caller goes on with its next table, so
    // one failing table does not stop the others.
    AppendErrorStack(e, "CG2DDoc::no_printloop");
    std::string text;
    GetExceptionText(text, e);
    ReportMessage(&context, 0, "dBF", plot.view, "Error", text.c_str());
  }
}

// ---- the whole block

void WriteWaveformValues(CG2DDoc& plot, CThread& context, int points, int transformedPoints) {
  NumericOutputState& state = plot.numericOut;
  if (!OutputAllowed(plot) || !state.settings.values) return;
  std::FILE* stream = context.outputFile;
  if (!stream) return;
  const std::uint64_t start = sys::TickMilliseconds();
  const std::vector<PrintedColumn> order = PrintedCurveOrder(plot);
  const bool anyPrinted =
      std::any_of(order.begin(), order.end(), [](const PrintedColumn& p) { return p.printX || p.printY; });
  if (anyPrinted && state.settings.waveformHeader) std::fputs("Waveform Values\n===============\n", stream);
  Services::Status().SetPrompt(ResourceText(kPromptWritingNumericOutput));
  int first = 0, last = 0;
  // The first curve in print order stands for all of them: if it stored nothing in this branch, no
  // table is written.
  const bool stored = !order.empty() && BranchRange(plot.plotRecords[order.front().curve],
                                                    context.currentBranch, &first, &last);
  if (state.waveformPrinting && stored) {
    // Measuring pass over every column, then the tables of the layout.
    for (bool transformed : {false, true}) {
      // Both kinds of table and their headings are measured before anything is printed, because
      // the headings come out first and already need the final widths.
      WriteSampledTable(plot, context, transformed, transformed ? transformedPoints : points, true, -1, -1);
      WriteColumnHeadings(plot, nullptr, transformed, true, -1, -1);
    }
    const int layout = state.settings.columnFormat;
    if (layout == kLayoutHorizontal) {
      WriteSampledTable(plot, context, false, points, false, -1, -1);
      WriteSampledTable(plot, context, true, transformedPoints, false, -1, -1);
    } else {
      // The vertical layouts print one curve after another. The pairs layout puts X and Y side by
      // side in one table; otherwise each column becomes a table of its own, and a shared X
      // appears only where PrintedCurveOrder left printX set.
      for (const PrintedColumn& p : order) {
        const bool transformed = IsTransformed(plot.plotRecords[p.curve], plot.analysisKind);
        const int n = transformed ? transformedPoints : points;
        if (layout == kLayoutVerticalPairs) {
          WriteSampledTable(plot, context, transformed, n, false, p.curve, -1);
          continue;
        }
        if (p.printX) WriteSampledTable(plot, context, transformed, n, false, p.curve, 0);
        if (p.printY) WriteSampledTable(plot, context, transformed, n, false, p.curve, 1);
      }
    }
  }
  // Adds up over the branches of the context, in milliseconds.
  context.numericOutputTime += static_cast<std::int32_t>(sys::TickMilliseconds() - start);
  Services::Status().SetPrompt("");
}

void WriteBranchValues(CG2DDoc& plot, CThread& context) {
  if (!OutputAllowed(plot)) return;
  // Cases in worker threads end their branches at any time; the column
  // widths and cursors of the curves are shared, so one branch is written
  // at a time (each to its own context's stream).
  static std::mutex writing;
  std::lock_guard<std::mutex> hold(writing);
  // Runs inside the lock and ahead of the waveform tables, whether or not the values option is on;
  // that option is tested in WriteWaveformValues.
  if (g_measurementWriter) g_measurementWriter(plot, context);
  int points = 0;
  if (TransientType(plot.analysisKind)) {
    points = plot.transientRun.printPoints;
  } else {
    const int field = plot.analysisKind == kDC ? 4 : 1;  // the number-of-points field
    double n = 0, unused = 0;
    int count = 0;
    if (plot.EvalLimitFieldValues(field, &n, &unused, &unused, &count) == 0 && count > 0 && n >= 1)
      points = static_cast<int>(std::min(n, 1e7));
    // Used when the field does not evaluate or gives less than 1. A valid entry is cut to a whole
    // number, 101.7 to 101, and capped at 1e7 above, which also keeps the conversion to int in
    // range.
    if (points < 1) points = std::max(plot.points, 1);
  }
  if (points < 1) points = 1;
  // One count serves both arguments, since transformed tables print their stored points and do not
  // use it for their rows.
  WriteWaveformValues(plot, context, points, points);
}

}  // namespace orvx
