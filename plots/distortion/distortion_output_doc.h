// The numeric output of a distortion plot document: what the writer reads
// of the plot (its curves' measure codes) and of its analysis (the run
// branches grouped into cases, their values and measures), the write with
// the file shown afterwards, the writes after a run, and the title words
// the comparison with a reference file uses.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plots/distortion/distortion_compare.h"
#include "plots/distortion/distortion_output.h"

namespace orvx {

class CCTDoc;
class CG2DDoc;
class CPDDoc;
class NumericOutputHost;

// The window layer's text windows a written output is shown in; without
// one the file is opened through the document files' service.
void SetDistortionOutputWindows(NumericOutputHost* host);

// The circuit's distortion plot documents: the window layer adds each one
// it makes; a plot leaves the list when it is destroyed.
void AddDistortionPlot(CCTDoc* circuit, int analysisKind, CPDDoc* plot);
void RemoveDistortionPlot(CPDDoc* plot);
// Those of an analysis kind (3 harmonic, 4 intermodulation), in the order added.
std::vector<CPDDoc*> DistortionDocList(const CCTDoc* circuit, int analysisKind);

// The measure code of each curve of the plot, in curve order.
std::vector<std::uint32_t> DistortionCurveCodes(const CPDDoc& plot);

// The cases of the analysis: a branch whose index of the x variable's step
// record (51 for VIN, 50 for F0) is 0 opens one, and its runs are the
// branches that agree with it in every other varied index.
std::vector<DistOutputCase> CollectDistortionCases(CG2DDoc& analysis, int xVariable);
// Whether an enabled step record steps the analysis's load resistor.
bool DistortionLoadStepped(const CG2DDoc& analysis);
// The writer's view of the plot and its analysis.
DistOutputSource MakeDistortionOutputSource(CPDDoc& plot, CG2DDoc& analysis,
                                            std::span<const std::uint32_t> curveCodes);

// Writes the plot's output (automatic 0 for the Write command, 1 after a
// run or for a batch check) and shows it in a text window: activated for
// the Write command, shown without activation otherwise; a window opened
// anew takes the stored placement, and the window gets the stored font and
// the marks of a numeric-output window. The busy code while a run is in
// progress, the file's code, or 0.
int WriteDistortionNumericOutput(CPDDoc& plot, int automatic, std::span<const std::uint32_t> curveCodes,
                                 bool frameMaximised = false);
// The writes after a run of the analysis that ended normally or was
// stopped: each given plot with a view whose settings ask for it.
void WriteDistortionOutputsAfterRun(CG2DDoc& analysis, std::span<CPDDoc* const> plots, bool probeRunMode1);
// The same for the plots of the analysis's circuit (not after a probe run),
// installed as the run's end hook.
void WriteDistortionOutputsAfterRun(CG2DDoc& analysis);
void InstallDistortionOutputs();
// The full output path of the plot's settings (automatic: as for a write
// after a run).
std::string DistortionOutputPath(CPDDoc& plot, bool automatic);

// The comparison of a plot's output file with a reference: its title words
// from the plot's settings and curves; tolerance null for the default.
int CompareDistortionOutput(CPDDoc& plot, const std::string& path, const std::string& referencePath,
                            const double* tolerance, DistCompareResult* result);

// The batch check of a circuit's distortion plots: each plot's output
// written (as after a run) and compared with its path plus ".Perf". The
// differences of all plots in order; *openFailed counts the comparisons
// that could not read a file; a plot with differences gets `failed` set.
struct DistortionCheck {
  std::vector<std::string> differences;
  std::vector<CPDDoc*> failed;
  int openFailed = 0;
};
DistortionCheck CheckDistortionOutputs(std::span<CPDDoc* const> plots, double tolerance);

}  // namespace orvx
