/*
 * Writes the numeric output of a distortion plot to a file and brings that file up in a text
 * window. The branches of the analysis are grouped into cases, joined with header texts and a
 * callback that evaluates measures, and handed to the file writer as one source. The end-of-run
 * hook and the batch check both pass through the same write function as a direct write, with the
 * automatic flag set. The window host and the list of plots are shared by the whole process; both
 * hold plain pointers, so a plot has to be taken off the list before it is destroyed.
 */
#include "plots/distortion/distortion_output_doc.h"

#include <cctype>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "circuit/file/analysis_settings.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/page_header.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "plots/distortion/distortion_measures.h"
#include "plots/distortion/distortion_noise.h"
#include "plots/distortion/distortion_output_record.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/performance/performance_doc.h"
#include "plots/plot2d/analysis_menus.h"

namespace orvx {

namespace {

constexpr int kHeaderWidth = 80;
// The document files' open: activate, maximise like the active child.
constexpr unsigned kOpenActivate = 0x10, kOpenMaximised = 0x2;
// Placement show commands and the restore-to-maximised flag.
constexpr std::uint32_t kShowMinimised = 2, kShowMaximisedCmd = 3, kShowNoActivate = 4,
                        kShowMinNoActivate = 7;
constexpr std::uint32_t kRestoreToMaximised = 2;
// Marks of an analysis numeric-output text window.
constexpr std::uint32_t kNumericOutputWindowFlags = 0x34;

NumericOutputHost* g_windows = nullptr;

void ShowDistortionOutput(CPDDoc& plot, const std::string& path, bool automatic, bool frameMaximised) {
  if (!g_windows) {
    // An automatic write passes 0 whatever the frame's state, so nothing is activated. A direct
    // write from a maximised frame passes 0x10 | 0x2 = 0x12.
    Services::DocumentFiles().OpenDocumentByPath(
        path, automatic ? 0 : kOpenActivate | (frameMaximised ? kOpenMaximised : 0));
    return;
  }
  // A copy, so that the changes below for an automatic write do not reach the stored settings.
  WindowPlacement placement = plot.distortionOutput.placement;
  if (automatic) {
    // Show commands that would activate the window are exchanged for ones that do not: 2 becomes 7
    // and 3 becomes 4. There is no show command for maximised without activation, so that case
    // falls back to the normal size and drops the restore flag as well.
    if (placement.showCmd == kShowMinimised) {
      placement.showCmd = kShowMinNoActivate;
    } else if (placement.showCmd == kShowMaximisedCmd) {
      placement.showCmd = kShowNoActivate;
      placement.flags &= ~kRestoreToMaximised;
    }
  }
  CDoc* text = g_windows->FindTextDocument(path);
  const bool wasOpen = text != nullptr;
  if (text) {
    if (!automatic) g_windows->Activate(*text);
  } else {
    text = g_windows->OpenTextWindow(path);
  }
  if (!text) return;
  // Only a newly opened window is placed; one that was already open stays where the user has it. A
  // placement length of 0 means none was stored.
  if (!wasOpen && placement.length != 0) g_windows->RestorePlacement(*text, placement);
  // Marks and font are set on each write, also for a reused window, so a font changed in the
  // settings shows at the next write.
  text->flags |= kNumericOutputWindowFlags;
  g_windows->ApplyFont(*text, plot.distortionOutput.font);
}

// The range test has to come first, since the row then indexes the step records. A record that is
// switched on but has no name does not count as a step.
bool StepEnabled(const CG2DDoc& analysis, int row) {
  return row >= 0 && row < kCaseStepRows && (analysis.stepRecords[row].flags & kStepOn) &&
         !analysis.stepRecords[row].name.empty();
}

// The branches agree in every varied index but the x variable's.
bool SameCase(const CG2DDoc& analysis, const BranchRecord& a, const BranchRecord& b, int xRow) {
  // These three separate cases by themselves, whether or not a step record is enabled for them.
  if (a.temperatureIndex != b.temperatureIndex || a.monteCarloRun != b.monteCarloRun ||
      a.runNumber != b.runNumber)
    return false;
  // The two sweep rows are compared even when no enabled step record stands for them. With one of
  // them as x, branches that differ in the other therefore land in different cases, while xRow
  // itself is skipped because it varies inside a case.
  for (int row = 0; row < kCaseStepRows; ++row)
    if (row != xRow &&
        (StepEnabled(analysis, row) || row == kDistortionFirstSweepRow ||
         row == kDistortionFirstSweepRow + 1) &&
        a.steppedIndices[row] != b.steppedIndices[row])
      return false;
  return true;
}

std::string CircuitPath(CG2DDoc& analysis) {
  return analysis.ownerDoc ? analysis.ownerDoc->pathName : std::string();
}

}  // namespace

void SetDistortionOutputWindows(NumericOutputHost* host) { g_windows = host; }

std::vector<std::uint32_t> DistortionCurveCodes(const CPDDoc& plot) {
  std::vector<std::uint32_t> codes;
  for (const PerformanceRow& row : plot.rows)
    codes.push_back(static_cast<std::uint32_t>(row.selection.distortionYFlags));
  return codes;
}

// Each opening branch is compared with the whole branch list, so the runs of a case come in
// ascending branch order. With 2 temperatures and 3 x points there are 6 branches, 2 of them with
// x index 0, which gives 2 cases of 3 runs.
std::vector<DistOutputCase> CollectDistortionCases(CG2DDoc& analysis, int xVariable) {
  const int xRow = kDistortionFirstSweepRow + (xVariable ? 1 : 0);
  std::vector<DistOutputCase> cases;
  const int n = static_cast<int>(analysis.branches.size());
  for (int b = 0; b < n; ++b) {
    const BranchRecord& branch = analysis.branches[static_cast<std::size_t>(b)];
    // Only the branch at the first x point opens a case; the others are found as its runs. Without
    // this test the same case would appear once for each x point.
    if (branch.steppedIndices[xRow] != 0) continue;
    DistOutputCase c;
    for (int r = 0; r < n; ++r)
      if (SameCase(analysis, branch, analysis.branches[static_cast<std::size_t>(r)], xRow))
        c.runs.push_back(r);
    char buffer[320];
    for (int row = 0; row < kCaseStepRows; ++row) {
      if (row == xRow || !StepEnabled(analysis, row)) continue;
      // Each part starts with a blank, as in " R1 = 50 C2 = 1e-09", and the label stays empty when
      // nothing but x is stepped. An overlong name is cut to fit the buffer.
      std::snprintf(buffer, sizeof buffer, " %s = %g", analysis.stepRecords[row].name.c_str(),
                    branch.steppedValues[row]);
      c.label += buffer;
    }
    // Load and oscillator values come from the opening branch and stand for the whole case.
    c.loadResistance = branch.loadResistance;
    c.loFrequency = branch.loFrequency;
    // The noise table can be shorter than the branch list; a case beyond its end keeps the default
    // noise value.
    if (b < static_cast<int>(analysis.noiseTable.size()))
      c.noiseRms = analysis.noiseTable[static_cast<std::size_t>(b)].second;
    cases.push_back(std::move(c));
  }
  return cases;
}

bool DistortionLoadStepped(const CG2DDoc& analysis) {
  for (int row = 0; row < kCaseStepRows; ++row)
    if (StepEnabled(analysis, row) &&
        str_equal_nocase(analysis.stepRecords[row].name, analysis.loadResistorName))
      return true;
  return false;
}

// The returned source keeps a pointer to the analysis inside its evaluate callback, so it must not
// be used after the analysis is gone.
DistOutputSource MakeDistortionOutputSource(CPDDoc& plot, CG2DDoc& analysis,
                                            std::span<const std::uint32_t> curveCodes) {
  DistOutputSource src;
  src.analysisKind = analysis.analysisKind;
  src.curveCodes.assign(curveCodes.begin(), curveCodes.end());
  // The header texts of the plot's own sheet, else the analysis's.
  const NumericOutputSettings& own = plot.numericOut.settings;
  // One non-empty text is enough to choose the plot's own sheet, and then all three texts come
  // from it: an empty centre text stays empty and is not filled from the analysis.
  const bool ownHeader = !own.headerLeft.empty() || !own.headerCenter.empty() || !own.headerRight.empty();
  const NumericOutputSettings& s = ownHeader ? own : analysis.numericOut.settings;
  src.titleHeaderText = PageHeaderText(PageHeader{s.headerLeft, s.headerCenter, s.headerRight}, &analysis,
                                       false, kHeaderWidth, true);
  src.limitsText = ListLimitsText(analysis, false);
  src.f1 = analysis.F1;
  // The plot's own column separator (a blank by default).
  if (plot.numericOut.settings.delimiter) src.separator = plot.numericOut.settings.delimiter;
  src.loadStepped = DistortionLoadStepped(analysis);
  src.cases = CollectDistortionCases(analysis, plot.distortionOutput.xVariable);
  // The run has an FL value when its context found the local oscillator;
  // without a context, when a case recorded one.
  if (CThread* zero = GetDocThread(analysis.ownerDoc)) {
    // With a context its answer is final, even if some branch has recorded a frequency.
    src.hasLoFrequency = zero->distortionLO != nullptr;
  } else {
    for (const BranchRecord& b : analysis.branches)
      if (b.loFrequency != 0) src.hasLoFrequency = true;
  }
  CG2DDoc* doc = &analysis;
  // The evaluator reports success as 0, which the writer's callback turns into true.
  src.evaluate = [doc](int run, std::uint32_t code, int harmonic, double* value) {
    return EvalDistMeasureAt(*doc, value, run, code, harmonic) == 0;
  };
  return src;
}

std::string DistortionOutputPath(CPDDoc& plot, bool automatic) {
  CG2DDoc* analysis = plot.AnalysisDocument();
  // Without an analysis the path is still formed, from the kind stored in the plot and an empty
  // circuit path.
  const int kind = analysis ? analysis->analysisKind : plot.analysisKind;
  return GetDistortionOutputPath(plot.distortionOutput, kind,
                                 analysis ? CircuitPath(*analysis) : std::string(), automatic);
}

int WriteDistortionNumericOutput(CPDDoc& plot, int automatic, std::span<const std::uint32_t> curveCodes,
                                 bool frameMaximised) {
  // Tested before the analysis is read, so its branches are not collected while a run is in
  // progress.
  if (RunFlags().runActive.load()) return kDistOutputBusy;
  CG2DDoc* analysis = plot.AnalysisDocument();
  // A plot without an analysis gives 0 with nothing written and no window shown.
  if (!analysis) return 0;
  const std::string path = DistortionOutputPath(plot, automatic != 0);
  const DistOutputSource source = MakeDistortionOutputSource(plot, *analysis, curveCodes);
  // A failed write returns its code here, before the window step, so a window is shown only for a
  // file that was written.
  if (const int rc = WriteDistortionOutputFile(plot.distortionOutput, source, path, false)) return rc;
  ShowDistortionOutput(plot, path, automatic != 0, frameMaximised);
  return 0;
}

void WriteDistortionOutputsAfterRun(CG2DDoc& analysis, std::span<CPDDoc* const> plots, bool probeRunMode1) {
  if (!IsDistortionAnalysis(analysis.analysisKind) || probeRunMode1) return;
  for (CPDDoc* plot : plots)
    if (plot && plot->view && plot->distortionOutput.writeAfterRun)
      WriteDistortionNumericOutput(*plot, 1, DistortionCurveCodes(*plot));
}

namespace {

struct PlotEntry {
  CCTDoc* circuit;
  int kind;
  CPDDoc* plot;
};
// The list is created on first use, so it does not depend on the order in which static objects are
// initialised.
std::vector<PlotEntry>& PlotList() {
  static std::vector<PlotEntry> list;
  return list;
}

}  // namespace

void AddDistortionPlot(CCTDoc* circuit, int analysisKind, CPDDoc* plot) {
  if (!plot) return;
  // Removing first keeps one entry per plot. Adding a plot again moves it to the end with its new
  // circuit and kind.
  RemoveDistortionPlot(plot);
  PlotList().push_back({circuit, analysisKind, plot});
}

void RemoveDistortionPlot(CPDDoc* plot) {
  std::erase_if(PlotList(), [plot](const PlotEntry& e) { return e.plot == plot; });
}

// Returns a copy, so a caller can loop over it while plots are added to the list.
std::vector<CPDDoc*> DistortionDocList(const CCTDoc* circuit, int analysisKind) {
  std::vector<CPDDoc*> plots;
  for (const PlotEntry& e : PlotList())
    if (e.circuit == circuit && e.kind == analysisKind) plots.push_back(e.plot);
  return plots;
}

void WriteDistortionOutputsAfterRun(CG2DDoc& analysis) {
  // A probe run writes no numeric output.
  const std::vector<CPDDoc*> plots = DistortionDocList(analysis.ownerDoc, analysis.analysisKind);
  WriteDistortionOutputsAfterRun(analysis, plots, analysis.runMode == 1);
}

// The lambda is needed to pick the overload that looks up the plots itself.
void InstallDistortionOutputs() {
  InstallDistortionOutputRecords();
  LifecycleHooks().writeDistortionOutputs = [](CG2DDoc& analysis) {
    WriteDistortionOutputsAfterRun(analysis);
  };
}

int CompareDistortionOutput(CPDDoc& plot, const std::string& path, const std::string& referencePath,
                            const double* tolerance, DistCompareResult* result) {
  CG2DDoc* analysis = plot.AnalysisDocument();
  const int kind = analysis ? analysis->analysisKind : plot.analysisKind;
  const std::vector<std::string> words =
      DistortionTitleWords(plot.distortionOutput, kind, DistortionCurveCodes(plot));
  return CompareDistortionOutput(words, path, referencePath, tolerance ? *tolerance : kDistCompareTolerance,
                                 result);
}

// A plot whose comparison returns a nonzero code is only counted in openFailed and does not enter
// the failed list. One without differences leaves no trace in the result.
DistortionCheck CheckDistortionOutputs(std::span<CPDDoc* const> plots, double tolerance) {
  DistortionCheck check;
  for (CPDDoc* plot : plots) {
    if (!plot) continue;
    WriteDistortionNumericOutput(*plot, 1, DistortionCurveCodes(*plot));
    const std::string path = DistortionOutputPath(*plot, true);
    DistCompareResult result;
    if (CompareDistortionOutput(*plot, path, path + kDistReferenceSuffix, &tolerance, &result)) {
      ++check.openFailed;
      continue;
    }
    if (result.differences.empty()) continue;
    check.failed.push_back(plot);
    for (std::string& d : result.differences) check.differences.push_back(std::move(d));
  }
  return check;
}

}  // namespace orvx
