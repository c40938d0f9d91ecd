// Plain settings records of a circuit's analysis windows, one per analysis
// kind, as the circuit file keeps them: the window layer's plot documents
// own views over these records. Also the sections that only need these
// records: the stepping records ([Stepping]) and the old FFT section ([DSP]),
// and the packed option word of older [Limits] sections.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "circuit/file/plot_objects.h"
#include "circuit/file/settings_keys.h"
#include "circuit/file/stepping_flags.h"

namespace orvx {

class CircuitFileContext;

inline constexpr int kStepRecordCount = 52;

struct StepRecord {
  std::string name, param, from, to, value;
  std::int32_t flags = kStepLinear | kStepComponent;
  std::int32_t device = 0;  // files of version 5.20
  bool operator==(const StepRecord&) const = default;
};

// Step records a target version carries per analysis: 10 before 7.0, 20 up
// to 10.x, 50 from 11.0.
int StepRecordsForVersion(std::uint32_t version);

// Splitters, first tabs and current pages of a plot window's panes.
inline constexpr int kPaneSplitters = 4;
inline constexpr int kPanePageSlots = 16;
struct PaneState {
  std::uint32_t splitterRow[kPaneSplitters] = {};  // 0 ends the list
  std::uint32_t splitterCol[kPaneSplitters] = {};
  std::int32_t firstTab[kPanePageSlots] = {};
  std::string currentPage[kPanePageSlots];
  bool operator==(const PaneState&) const = default;
};

// A page of a plot window: its name, print preview and pane heights.
inline constexpr int kPlotPaneHeights = 20;
struct PlotPage {
  std::string name = "Main";
  PreviewSettings printPreview;
  double heights[kPlotPaneHeights] = {};
  bool operator==(const PlotPage&) const = default;
};

// Monte Carlo options of an analysis (the option word's bits: stepping_flags.h).
struct MonteCarloOptions {
  std::int32_t option = 0;
  std::int32_t zeroTolerance = 0, eliminateOutliers = 0;
  std::string runs, seed, performance;
  bool operator==(const MonteCarloOptions&) const = default;
};

// The live-analysis windows (DynamicAC, DynamicDC): their temperature,
// frequency list and slider step texts, the two values shown at each node
// (1447 to 1450: magnitude, magnitude in dB, real part, none; 1451 to 1454:
// phase in degrees, in radians, imaginary part, none) and where the result
// text goes (drawing units; 0,0 not placed).
inline constexpr std::int32_t kFirstValueMag = 1447;
inline constexpr std::int32_t kSecondValuePhaseDeg = 1451;
struct DynamicSettings {
  std::string temp, freqList, sliderPer;
  std::int32_t firstValue = kFirstValueMag, secondValue = kSecondValuePhaseDeg;
  std::int32_t textPosition[2] = {0, 0};
  bool operator==(const DynamicSettings&) const = default;
};

// A record a layer above the circuit keeps with one analysis (the
// optimizer's problem): owned here, deep-copied through its clone function
// so that a copied circuit never shares it.
// The watch list of an analysis: expressions shown with their present
// values, in display order. An entry may be empty (a gap left by indexed
// keys); empty entries show as empty rows and are not written.
struct WatchSettings {
  std::vector<std::string> expressions;
  std::int32_t exprPercentWidth = 80;  // the expression column's share of the list
  FormatSpec format{};                 // the values' number format
  std::int32_t showWin = 0, showWinProbe = 0;  // open when the plot window last closed
  WindowPlacement placement{}, placementProbe{};
  // The list was read from the file or used in a watch window: only then
  // is it written, so a file saved again without one stays as it was.
  std::int32_t used = 0;
  bool operator==(const WatchSettings&) const = default;
};

// Breakpoint expressions of an analysis with their enable checks; both
// arrays have one length after every edit or file read.
struct BreakpointTexts {
  std::vector<std::string> texts;
  std::vector<std::uint8_t> checks;
  bool operator==(const BreakpointTexts&) const = default;
};

struct AnalysisExtension {
  std::shared_ptr<void> data;
  std::shared_ptr<void> (*clone)(const void* data) = nullptr;

  AnalysisExtension() = default;
  AnalysisExtension(const AnalysisExtension& other) { *this = other; }
  AnalysisExtension& operator=(const AnalysisExtension& other) {
    if (this != &other) {
      data = other.data && other.clone ? other.clone(other.data.get()) : nullptr;
      clone = other.clone;
    }
    return *this;
  }
  AnalysisExtension(AnalysisExtension&&) noexcept = default;
  AnalysisExtension& operator=(AnalysisExtension&&) noexcept = default;
};

struct AnalysisSettings {
  // Set when the settings were read or used; written from 8.0 only then.
  std::int32_t settingsPresent = 0;
  PlotWindowSettings window;
  RunOptions run;
  std::int32_t stateVarOption = 0;  // 0 Zero, 1 Read, 2 Leave, 3 Retrace
  std::int32_t runOption = 0;       // 0 Normal, 1 Save, 2 Retrieve, 3 Save V and I
  std::int32_t sweepType = 0;       // AC and Stability: scale type
  std::int32_t sweep1Type = 0;      // DC: scale types of the two sweeps
  std::int32_t sweep2Type = 0;
  std::int32_t saveMode = 1;           // 1 voltages and currents, 2 everything
  std::int32_t temperatureMethod = 1;  // 0 Linear, 1 List, 2 Log
  std::int32_t accumulatePlots = 0, ignoreExprErrors = 0;
  std::int32_t freqMethod = 1, ampMethod = 1;  // distortion: 0 Linear, 1 List, 2 Log
  std::int32_t placeText = 0;
  FFTSettings fft;
  std::int32_t fftStatus = 0;  // the "Status" of files before 8.0
  StepRecord steps[kStepRecordCount];
  std::int32_t simultaneous = 0;
  PaneState pane;
  ToolState tools;
  std::vector<PlotPage> pages;
  // Window and output settings of the per-analysis section.
  WindowPlacement probePlacement{};
  std::string pssPeriods, pssIterations, pssError;
  std::int32_t pssShowPlots = 0;
  std::int32_t monMaxShow = 0, monPageWidth = 0, monPlotWidth = 0, monExprXWidth = 0, monExprYWidth = 0,
               monRangeXWidth = 0, monRangeYWidth = 0;
  std::int32_t animateWait = 0;
  std::uint32_t animateWaitTime = 0;
  std::string animatePressAfter;
  std::int32_t printValueInc = 1;  // points between redraws
  std::int32_t thumbNail[4] = {};
  std::int32_t saveForFuture = 0, reduceDisplay = 0, reduceSave = 0, reduceThrowDataOut = 0;
  NumOutSettings numOut;
  std::int32_t numOutWrite = 0, numOutWriteModels = 0, numOutWriteZeroModels = 0,
               numOutWriteUndefinedModels = 0, numOutWriteOperatingPoint = 0,
               numOutWriteMeasurementValues = 0, numOutWriteNoise = 0, numOutWriteValues = 0;
  std::string numOutLow, numOutHigh, numOutFile, userFileName;
  FontDesc numOutFont{};
  WindowPlacement numOutPlacement{};
  FormatSpec numOutFormat{};
  std::uint32_t wavSampleRate = 0, wavNbits = 0;
  double wavRange = 0;
  std::int32_t autoSaveWave = 0;
  FormatSpec waveFormat{}, stateVariablesFormat{};
  std::int32_t printIndividualPages = 0;
  MonteCarloOptions monteCarlo;
  DynamicSettings dynamic;          // DynamicAC and DynamicDC
  WatchSettings watch;
  BreakpointTexts breakpoints;
  std::vector<PlotObject> objects;  // drawn over the plots
  AnalysisExtension optimizer;
};

// The "OPT" word of [Limits] for a target version (kind: analysis kind).
std::uint32_t MakeLimitsOptWord(const AnalysisSettings& settings, int kind, std::uint32_t targetVersion);
// Reads an "OPT" word: every switch follows its bit; state-variable, run
// and (AC) sweep options change only when their bits are present.
void ApplyLimitsOptWord(AnalysisSettings& settings, int kind, std::uint32_t word);

int ReadWriteSteppingSection(CircuitFileContext& file);
int ReadWriteDSPSection(CircuitFileContext& file);
// The transfer-function settings ([TF]), written from 6.0 when results exist.
int ReadWriteTFSection(CircuitFileContext& file);
// The watch lists ([Watch], one section per analysis from 8.0; a single
// "Format" before) and the breakpoint lists ([Breakpoint]), from 7.0.
int ReadWriteWatchSection(CircuitFileContext& file);
int ReadWriteBreakpointSection(CircuitFileContext& file);
int ReadWritePaneSection(CircuitFileContext& file);
// The worst-case blocks ([WorstCase], one section per target in use) and
// the tolerance table ([WCTolerance], targets from 11.0).
int ReadWriteWorstCaseSection(CircuitFileContext& file);
int ReadWriteWCToleranceSection(CircuitFileContext& file);
// ExchangeWorstCaseSettings: the keys of one block, written for the
// file's target version or read from the section's remaining lines.
int ExchangeWorstCaseSettings(CircuitFileContext& file, WorstCaseSettings& block);
// The per-analysis section of kind 0-5 ([Transient], [AC], [DC],
// [HmDistortion] ("Distortion" before 10.0), [ImDistortion], [Stability]).
int ReadWriteAnalysisSection(CircuitFileContext& file, int kind);
// Writes the pages of the analysis window of kind (targets from 9.0), or
// reads one [APage] into the window of the last analysis section read.
int WriteAPageSections(CircuitFileContext& file, int kind);
int ReadWriteAPageSection(CircuitFileContext& file);
// One [APage] per page; kind -1 for a result window's pages (which carry
// only their pane heights).
int WritePlotPages(CircuitFileContext& file, const std::vector<PlotPage>& pages, int kind);
// The common section of files before 8.0, bound to the transient window;
// on reading the other windows take its window, title and plot settings.
int ReadWriteOldAnalysisSection(CircuitFileContext& file);

}  // namespace orvx
