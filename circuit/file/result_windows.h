// Plain settings records of a circuit's result windows (FFT, Monte Carlo
// histogram, 3D and performance windows) and of their curves, as the circuit
// file keeps them; the result-window layer owns views over these records.
// Also the sections that read and write them, the curve sections of result
// windows and the plot-expression keys of Monte Carlo, 3D and performance
// curves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/performance_functions.h"

namespace orvx {

class CircuitFileContext;

inline constexpr int kDocKindGraph3D = 7;
// Result-window kinds per analysis kind (Transient to Stability).
inline constexpr int kResultAnalysisKinds = 6;

// What a Monte Carlo, 3D or performance curve plots.
struct PlotExpression {
  std::int32_t windowKind = 0;  // kDocKindMonteCarlo, kDocKindGraph3D, kDocKindPerformance, kDocKindFFT
  std::int32_t analysisKind = 0;
  std::int32_t waveformBuffer = 0;  // plots a distortion waveform buffer
  std::string pmExpression;         // a performance-function expression
  std::string bufferName;
  std::int32_t xData = 0, zData = 0;
  std::int32_t designator = 1;  // 0 Simple, 1 Literal
  std::uint32_t quantity = 0, quantityY = 0;
  std::int32_t harmonic = 1;
  CaseSelection cases;
  bool operator==(const PlotExpression&) const = default;
};
// Clears the record keeping its window kind: the analysis kind, the buffer
// flag (distortion analyses outside Monte Carlo windows), harmonic 1.
void ResetPlotExpression(PlotExpression& expression, int analysisKind);

// The distortion plot quantities as texts. The analysis drivers install the
// real codec; without one a quantity is written as its code in hexadecimal
// ("0x250") and read back from that form only.
struct DistortionQuantityCodec {
  // Code of a text (0 when it names nothing); index gets a harmonic number.
  std::function<std::uint32_t(int analysisKind, const char* text, std::int32_t* index)> parse;
  // Text of a code in the file's form.
  std::function<std::string(int analysisKind, std::uint32_t code, std::int32_t index)> format;
  // Makes the RMS/peak and unit bits of the two codes agree; true when changed.
  std::function<bool(PlotExpression& expression)> normalize;
  // Gives a new distortion performance window its quantity and product
  // lists (PerformanceWindow, declared below).
  std::function<void(struct PerformanceWindow& window)> makeTables;
};
void SetDistortionQuantityCodec(DistortionQuantityCodec codec);
std::uint32_t ParseDistortionQuantity(int analysisKind, const char* text, std::int32_t* index);
std::string FormatDistortionQuantity(int analysisKind, std::uint32_t code, std::int32_t index);
bool NormalizePlotQuantities(PlotExpression& expression);
void MakeDistortionTables(struct PerformanceWindow& window);

// One curve of a result window.
inline constexpr std::int32_t kFFTWhatDB = 1657;
struct ResultCurve {
  CurveStyle style{};
  CurveNumberFormats formats;
  std::int32_t plotNumber = 1;  // 1 to 9
  std::string alias;
  std::int32_t numOutOrder = 0;
  std::int32_t aliasId = 0;
  std::int32_t enable = 0;
  std::int32_t autoScaleX = 1, autoScaleY = 1;
  double rangeMin[2] = {}, rangeMax[2] = {}, rangeGrid[2] = {}, rangeBold[2] = {};
  std::int32_t linearX = -1, linearY = -1;  // -1 not set
  std::int32_t showLabels = 0;              // distortion windows
  FontDesc labelsFont{};
  PlotExpression expression;
  // FFT curves.
  std::string fftExpression;
  std::int32_t what = kFFTWhatDB;
  std::string refFreq;
  std::int32_t windowFunction = 0;  // 0 none, 200 to 213
};

// Curves a window takes from a file: far above any real window, low
// enough that a damaged file never makes reading slow or huge.
inline constexpr std::size_t kMaxWindowCurves = 10000;

// What every result window has.
struct ResultWindow {
  int analysisKind = 0;
  PlotWindowSettings window;
  ToolState tools;
  std::vector<PlotPage> pages;
  std::vector<ResultCurve> curves;
  std::vector<PlotObject> objects;  // drawn over the plots
  // Appends a curve for the window's kind with the smallest alias id its
  // curves do not use; null when memory ran out or the window is full.
  ResultCurve* AddCurve(int windowKind);
};

struct FFTWindow : ResultWindow {
  FFTSettings fft;
  NumOutSettings numOut;
};

struct MonteCarloWindow : ResultWindow {
  std::uint32_t backgroundColor = kNoColor, gridColor = kNoColor, foreColor = kNoColor,
                shadowColor = kNoColor;
  std::string gridSpacing[2], rangeLow[2], rangeHigh[2];  // [0] X, [1] Y
  std::int32_t autoRange[2] = {1, 1};
  std::string barCount;
  FormatSpec formulaFormat{}, valueFormat{};
  std::int32_t showValues = 0, showHits = 0, trackerMouse = 0;
  PlotExpression expression;
  PerformanceFunction function;  // read from files before 7.0
};

struct Graph3DWindow : ResultWindow {
  std::uint32_t wireGridColor = kNoColor, gridColor = kNoColor,
                background[3] = {kNoColor, kNoColor, kNoColor};
  std::uint32_t schemeColor[2] = {kNoColor, kNoColor};
  std::int32_t colorScheme = 0;
  // Isolines, axis background, grid, axes, scales, contour, flash cursor.
  std::int32_t display[7] = {};
  std::int32_t patchesX = 10, patchesZ = 10;
  double rotation[3] = {};
  std::int32_t performance = 0;
  FormatSpec valueFormat[3]{}, scaleFormat[3]{};
  std::int32_t slopeCalculation = 0;
  std::string expressionText, expressionX;
  std::int32_t minorLog25 = 0, minorLogGrids = 0, flipZ = 0, alignZ = 0;
  FormatSpec formulaFormat{};
  PlotExpression expression;
  PerformanceFunction function;
};

// One quantity of a distortion window's numeric output.
struct DistQuantity {
  std::uint32_t code = 0;
  std::int32_t index = 0;  // harmonic number, or product position
  std::int32_t show = 1;
  FormatSpec format{};
  std::string scaleFactor = "None", scaleUnits;
  bool operator==(const DistQuantity&) const = default;
};
// Bits of distortion quantity codes the numeric output tests.
inline constexpr std::uint32_t kQuantityUser = 0x8000;
inline constexpr std::uint32_t kQuantityHarmonic = 0x80000;
inline constexpr std::uint32_t kQuantityDisplayBits = 0x1E0;

struct PerformanceWindow : ResultWindow {
  NumOutSettings numOut;
  // Distortion windows.
  std::int32_t showIM2Intercept = 0, showIM3Intercept = 0, showCompressionPoint = 0;
  WindowPlacement numOutPlacement{};
  FontDesc numOutFont{};
  std::int32_t numOutFileAuto = 0;
  std::string numOutFile;
  std::int32_t numOutGroupBy = 0;
  std::int32_t numOutWriteVariableHeader = 0;
  // The numeric output of a distortion window: its quantities, the
  // intermodulation products, and per column the quantity shown (-1 none).
  std::vector<DistQuantity> quantities;
  std::vector<std::uint32_t> products;
  std::vector<std::int32_t> columns;
};
// Columns of a distortion window's numeric output: 189 for harmonic
// distortion; for intermodulation four per product plus 25, at most 100.
int DistNumOutColumnCount(const PerformanceWindow& window);

struct ResultWindows {
  std::vector<std::unique_ptr<FFTWindow>> fft;  // made from the Transient analysis
  // Set once the FFT records were made windows again: the open windows are
  // then what a save writes.
  bool fftWindowsOpened = false;
  std::vector<std::unique_ptr<MonteCarloWindow>> monteCarlo[kResultAnalysisKinds];
  // The same for the Monte Carlo histograms: set once any analysis's
  // records were made windows again, and per analysis kind.
  bool monteCarloWindowsOpened = false;
  bool monteCarloOpened[kResultAnalysisKinds] = {};
  std::vector<std::unique_ptr<Graph3DWindow>> graph3D[kResultAnalysisKinds];
  // Per analysis kind: its 3D records were made windows again, so the open
  // windows are what a save writes.
  bool graph3DOpened[kResultAnalysisKinds] = {};
  std::vector<std::unique_ptr<PerformanceWindow>> performance[kResultAnalysisKinds];
  // Per analysis kind: its performance records were made windows again.
  bool performanceOpened[kResultAnalysisKinds] = {};
};
// The result windows of a circuit, made on first use.
ResultWindows& ResultWindowsOf(CCirDoc& doc);

// The display-switch word of plot windows in files before 9.0.
std::uint32_t DisplaySwitchWord(const PlotDisplaySwitches& display);
void ApplyDisplaySwitchWord(PlotDisplaySwitches& display, std::uint32_t word);

// ---- Sections
int ReadWriteMonteCarloOptionsSection(CircuitFileContext& file);
int ReadWriteFFTSection(CircuitFileContext& file);
int ReadWriteMonteCarloSection(CircuitFileContext& file);
int ReadWriteGraph3DSection(CircuitFileContext& file);
int ReadWritePerformanceSection(CircuitFileContext& file);
int ReadWriteFFTWaveFormSection(CircuitFileContext& file);
int ReadWritePerformanceWaveFormSection(CircuitFileContext& file);
// One section per numeric-output column of the current distortion window.
int ReadWriteDistNumOutSection(CircuitFileContext& file);

// ---- Curve keys
void AddCurveKeys(CircuitFileContext& file, ResultCurve& curve, SettingsKeyTable& table);
int WritePlotExpressionKeys(CircuitFileContext& file, PlotExpression& expression, int windowKind);
// 1 when the key (upper case) was a plot-expression key.
// After reading: "TMIN" spelled "TSTART" again for files before 10.0; the
// expression composed from the function parts for files before 7.0 or when
// none was read.
void FinishReadExpression(const CProfileFile& file, PlotExpression& expression,
                          const PerformanceFunction& function);
int ReadPlotExpressionKey(CProfileFile& file, int analysisKind, const char* key, const char* value,
                          PlotExpression& expression, PerformanceFunction& function);

}  // namespace orvx
