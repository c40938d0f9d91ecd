// The recurring key groups of the circuit file's settings sections (case
// selection, curve style, number formats, FFT settings, run options,
// numeric-output switches and headers) over plain settings records, so that
// the analysis and result windows above this layer own views over them.
// Each group appends rows to one key-binding table; a section handler calls
// its groups in a fixed order (which fixes the order of the written lines),
// then writes the table or applies each key line read. Rows that a target
// version must not carry are not added when writing; when reading, keys
// gated "both ways" are only added for files of that version.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/files/document_files.h"
#include "core/profile/font_faces.h"
#include "core/profile/key_bindings.h"
#include "core/profile/number_format.h"
#include "core/profile/value_records.h"

namespace orvx {

class SectionFileContext;

// The no-colour value: a colour key holding it is not written.
inline constexpr std::uint32_t kNoColor = 0xF000000;

// Document and window kinds that change the key sets (kDocKindCircuit
// comes with the document files).
inline constexpr int kDocKindAnalysisPlot = 5;
inline constexpr int kDocKindMonteCarlo = 6;
inline constexpr int kDocKindPerformance = 12;
inline constexpr int kDocKindFFT = 13;

// ---- Plain settings records ----------------------------------------------
inline constexpr int kMaxSteppingCases = 52;
// Which cases of a run a curve or result window shows: kCountAll is "All",
// 0 is not set.
struct CaseSelection {
  std::int32_t tempCase = 0;
  std::int32_t mcCase = 0;
  std::int32_t dcVar2Case = 0;
  std::int32_t run = 0;
  std::int32_t stepping[kMaxSteppingCases] = {};
  bool operator==(const CaseSelection&) const = default;
};

// Number of "SteppingCase %d" keys of a version: 10 before 7.0, 20 for 7.x
// to 9.x, 22 for 10.x, 52 from 11.0.
int SteppingCaseCount(std::uint32_t version);

inline constexpr std::int32_t kFourierMethodFFT = 1654;
inline constexpr std::int32_t kFourierMethodFourier = 1655;
struct FFTSettings {
  std::string max, min, nPts, autoScaleHarmonics, baseLine, phaseLimit;
  std::int32_t includeDCHarmonic = 0;
  std::int32_t plotNegativeFrequencies = 0;
  std::int32_t method = kFourierMethodFFT;
  bool operator==(const FFTSettings&) const = default;
};

struct RunOptions {
  std::int32_t operPoint = 0;
  std::int32_t operPointOnly = 0;
  std::int32_t autoScaleRanges = 0;
  std::int32_t fixedTimeStep = 0;
  std::int32_t doPSS = 0;
  bool operator==(const RunOptions&) const = default;
};

struct NumOutSettings {
  std::int32_t writeMainHeader = 0;
  std::int32_t writeLimits = 0;
  std::int32_t writeBranchHeader = 0;
  std::int32_t writeWaveformHeader = 0;
  std::int32_t columnFormat = 0;
  std::int32_t hideNonSelected = 0;
  std::int32_t allowDupYExpr = 0;
  std::string headerLeft, headerCenter, headerRight;
  std::uint8_t delimiter = 0;
  bool operator==(const NumOutSettings&) const = default;
};

// Number formats of a curve: [0] X, [1] Y.
struct CurveNumberFormats {
  FormatSpec value[2]{};
  FormatSpec scale[2]{};
  FormatSpec numOut[2]{};
  std::string scaleFactor[2];
  std::string scaleUnits[2];
  bool operator==(const CurveNumberFormats&) const = default;
};

// Plot display switches (also packed in the "OPT" word of older files).
struct PlotDisplaySwitches {
  std::int32_t dataPoints = 0, ruler = 0, token = 0, xAxisGrids = 0, yAxisGrids = 0, minorLogGrids = 0,
               baseLine = 0;
  bool operator==(const PlotDisplaySwitches&) const = default;
};

// An on/off flag and four reals of a print preview.
struct PreviewSettings {
  std::int32_t on = 0;
  double values[4] = {};
  bool operator==(const PreviewSettings&) const = default;
};

// The window, title, plot-colour and cursor settings of a plot or result
// window (kept apart from the circuit window's own, which [Circuit] holds).
inline constexpr std::int32_t kWindowHasId = 0x100;
struct PlotWindowSettings {
  std::int32_t flagWord = kWindowHasId;
  std::int32_t windowId = 0;
  WindowPlacement placement{};
  FontDesc font{};
  FontDesc objectFont{};
  std::uint32_t background = kNoColor, selectColor = kNoColor, anchorColor = kNoColor,
                selectBoxColor = kNoColor;
  std::string title;
  std::int32_t autoTitle = 1;
  std::int32_t showWin = 1;
  PreviewSettings printPreview;
  std::uint32_t gridColor = kNoColor;
  std::uint8_t gridWeight = 1, gridPattern = 0;
  FontDesc trackerForeground{};
  std::uint32_t trackerBackground = kNoColor, baselineColor = kNoColor;
  std::uint8_t baselineWeight = 1, baselinePattern = 0;
  std::uint32_t curveFitColor = kNoColor;
  std::uint8_t curveFitWeight = 1, curveFitPattern = 0;
  std::int32_t staticGrids = 0, plusMark = 0;
  std::uint32_t labelColorBackground = kNoColor;
  std::int32_t minorLog25 = 0, labelMinor = 0;
  PlotDisplaySwitches display;
  std::int32_t alignZ = 0, alignCursors = 0;
  FormatSpec tagFormatX{}, tagFormatY{}, formulaFormat{};
  std::int32_t endMode = -1;
  std::uint32_t graphBackground = kNoColor;
  std::int32_t trackerIntercept = 0, trackerMouse = 0, trackerCursor = 0, trackerCursorBranchInfo = 0,
               horizontalCursor = 0;
  std::int32_t sameYScales = 0, enableXScaling = 1, enableYScaling = 1, keepXScalesSame = 0;
  std::int32_t gridsX = 5, gridsY = 5;
  std::uint32_t cursorPrimary = kNoColor, cursorSecondary = kNoColor;
  FontDesc dataPointLabelsFore{};
  std::uint32_t dataPointLabelsBack = kNoColor;
  // Stability windows.
  std::int32_t marginLine = 0, marginText = 0, marginArrow = 0, nyquistText = 0;
  std::uint32_t marginLineColor = kNoColor, marginArrowColor = kNoColor, marginTextBack = kNoColor;
  std::uint8_t marginLinePattern = 0, marginLineWeight = 1, marginArrowPattern = 0, marginArrowWeight = 1;
  FontDesc marginTextFont{};
};

// ---- The key table ---------------------------------------------------------
class SettingsKeyTable {
 public:
  void Clear();
  void Add(const char* name, void* target, int type, ProfileCallback callback = nullptr);
  // A row bound to a copy of value, for lines whose written value differs
  // from the stored one (clamped widths, compatibility spellings).
  void AddWrittenInt(const char* name, std::int32_t value, int type = PV_INT);
  // A print-preview row over flag and reals.
  void AddPreview(const char* name, PreviewSettings& preview);
  int Count() const { return static_cast<int>(rows.size()); }
  ProfileKeyBinding* Rows() { return rows.data(); }
  // Writes every row, or applies one key line; 1 when the key was taken.
  int Write(SectionFileContext& file);
  int Apply(SectionFileContext& file, const char* key, const char* value);

 private:
  std::vector<ProfileKeyBinding> rows;
  std::deque<std::int32_t> scratch;
  std::deque<OnOffValuesTarget> previews;
};

// True when the row should be added: always when reading, from version
// from when writing.
bool WrittenFrom(const SectionFileContext& file, std::uint32_t from);
// Gate of a key exchanged both ways only from version from.
bool BothWaysFrom(const SectionFileContext& file, std::uint32_t from);

// A composed key name that lives for the life of the process (key tables
// only point at their names). Safe to call from any thread.
const char* SharedKeyName(const std::string& name);

// ---- Groups ------------------------------------------------------------------
// Nothing is added when the open carries kOpenNoObjects (0x8) in readOptions.
void AddCaseSelectionKeys(SectionFileContext& file, const char* prefix, CaseSelection& cases, int windowKind,
                          SettingsKeyTable& table);
void AddCurveStyleKeys(SectionFileContext& file, CurveStyle& style, SettingsKeyTable& table);
void AddNumberFormatKeys(SectionFileContext& file, CurveNumberFormats& formats, SettingsKeyTable& table);
// ownerKind is the document kind holding the record, analysisKind its analysis.
void AddFFTSettingsKeys(SectionFileContext& file, FFTSettings& fft, int ownerKind, int analysisKind,
                        SettingsKeyTable& table);
// namedClipboard: the file is the named-clipboard file ("DoPSS" lives only there).
void AddRunOptionKeys(SectionFileContext& file, RunOptions& options, int analysisKind, bool namedClipboard,
                      SettingsKeyTable& table);
void AddNumOutSwitchKeys(SectionFileContext& file, NumOutSettings& numOut, SettingsKeyTable& table);
void AddNumOutHeaderKeys(SectionFileContext& file, NumOutSettings& numOut, SettingsKeyTable& table);

// The plot-window groups. docKind: kDocKindAnalysisPlot, kDocKindMonteCarlo,
// kDocKindPerformance or kDocKindFFT; analysisKind the window's analysis.
// A plot window of a file before 8.0 uses the older key names.
// circuitObjectFont: the circuit's default object font, written as the
// window's object font for targets before 8.0.
void AddWindowKeys(SectionFileContext& file, PlotWindowSettings& w, int docKind,
                   const FontDesc* circuitObjectFont, SettingsKeyTable& table);
void AddTitleKeys(SectionFileContext& file, PlotWindowSettings& w, int docKind, SettingsKeyTable& table);
void AddPlotColorKeys(SectionFileContext& file, PlotWindowSettings& w, int docKind, int analysisKind,
                      SettingsKeyTable& table);
void AddCursorColorKeys(SectionFileContext& file, PlotWindowSettings& w, int analysisKind,
                        SettingsKeyTable& table);
// Values the groups keep in range after either direction: flags other than
// 0 and 1 become 0, grid counts below 2 become 2.
void NormalizePlotWindowSettings(PlotWindowSettings& w);
// Empty FFT_NPts becomes "8192", empty FFT_AutoScale_Harmonics "10".
void NormalizeFFTSettings(FFTSettings& fft);
// Files before 8.0 drew grid weight 1 with the patterns that are now 6 to 9.
void ShiftOldGridPatterns(PlotWindowSettings& w);

// The stability margin text: its flag and its font are written under the
// same key "Margin Text", flag first. When reading, a value that is a font
// description ("Height=...") is the font, anything else the flag.
// Applies a "Margin Text" line; 1 when key is "Margin Text".
int ReadMarginTextKey(const char* key, const char* value, std::int32_t& show, FontDesc& font);

}  // namespace orvx
