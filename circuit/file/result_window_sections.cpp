// The result-window sections: [Monte Carlo Options] per analysis, and one
// [FFT], [Monte Carlo], [Graph 3D] or [Performance] section per window,
// each followed by the window's own sub-sections.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/result_windows.h"
#include "circuit/file/settings_codecs.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

namespace {

constexpr std::int32_t kNoOptionsWord = -1;

// Every result-window section needs the circuit's Transient window and is
// passed over when the open skips analysis settings.
bool SkipsResults(CircuitFileContext& file) {
  return !file.cirDoc || !file.cirDoc->Analysis(kAnalysisTransient) || file.Has(kOpenNoAnalysisWindows);
}

int Skip(CircuitFileContext& file) { return file.Writing() ? 0 : file.SkipSection(); }

int LastKind(CircuitFileContext& file) { return LastAnalysisKindForVersion(file.version); }

// Windows of one list a target carries: all from `unlimitedFrom`, else
// `limit` (and 20 for 9.x where given).
std::size_t WindowLimit(CircuitFileContext& file, std::uint32_t unlimitedFrom, std::size_t limit,
                        std::size_t limit9 = 0) {
  if (file.version >= unlimitedFrom) return static_cast<std::size_t>(-1);
  if (limit9 && AtLeast(file, 9)) return limit9;
  return limit;
}

const FontDesc* CircuitObjectFont(CircuitFileContext& file) {
  return &file.cirDoc->fileSettings.defaultObjectFont;
}

// The window's sub-sections, in the order a reader expects them.
int WriteSubSections(CircuitFileContext& file, ResultWindow& w, int kind, bool pages, int curveSection) {
  file.currentWindow = &w;
  file.currentWindowKind = kind;
  file.currentTools = &w.tools;
  int rc = ReadWriteToolsSection(file);
  file.currentWindow = &w;
  if (rc == 0) rc = CallCircuitSection(file, kSecAObject);
  if (rc == 0 && pages) rc = WritePlotPages(file, w.pages, -1);
  file.currentWindow = &w;
  if (rc == 0 && curveSection >= 0) rc = CallCircuitSection(file, curveSection);
  file.currentWindow = nullptr;
  return rc;
}

// Makes a window of type W for the analysis and appends it to list; null
// when memory ran out or the list is full.
template <class W>
W* NewWindow(std::vector<std::unique_ptr<W>>& list, int kind) {
  // A damaged file never makes windows without bound.
  if (list.size() >= static_cast<std::size_t>(kMaxFileSections)) return nullptr;
  try {
    list.push_back(std::make_unique<W>());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  list.back()->analysisKind = kind;
  return list.back().get();
}

// ---------------------------------------------------------------- [Monte Carlo Options]

const char* const kDistributions[] = {"Normal", "Linear", "Worst Case"};

void WriteMonteCarloOptions(CircuitFileContext& file, int kind, const MonteCarloOptions& o) {
  file.WriteSectionHeader("Monte Carlo Options");
  file.WriteAnalysis(kind);
  file.WriteOnOff("Status", (o.option & kMonteCarloOn) != 0);
  file.WriteBool("Zero Tolerance", o.zeroTolerance != 0);
  if (AtLeast(file, 10)) file.WriteBool("Eliminate Outliers", o.eliminateOutliers != 0);
  const int distribution = o.option & kDistributionBits;
  if (distribution) file.WriteValue("Distribution", kDistributions[distribution - 1]);
  file.WriteValue("Number of Runs", o.runs.c_str());
  if (AtLeast(file, 8)) file.WriteValue("Seed", o.seed.c_str());
  if (!o.performance.empty()) file.WriteValue("Performance", o.performance.c_str());
}

}  // namespace

int ReadWriteMonteCarloOptionsSection(CircuitFileContext& file) {
  if (SkipsResults(file)) return Skip(file);
  CCirDoc& doc = *file.cirDoc;
  if (file.Writing()) {
    for (int kind = 0; kind <= LastKind(file) && !file.status; ++kind) {
      const AnalysisSettings* s = doc.Analysis(kind);
      if (!s || (AtLeast(file, 8) && !s->settingsPresent)) continue;
      if (kind > kAnalysisDC && Before(file, 11)) continue;
      WriteMonteCarloOptions(file, kind, s->monteCarlo);
    }
    return file.status;
  }
  MonteCarloOptions* o = nullptr;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      const int kind = AnalysisFromKeyword(value);
      if (kind >= 0 && kind < kResultAnalysisKinds && doc.Analysis(kind)) o = &doc.Analysis(kind)->monteCarlo;
      continue;
    }
    if (!o) continue;
    if (!std::strcmp(key, "STATUS")) {
      if (str_equal_nocase(value, "On")) o->option |= kMonteCarloOn;
    } else if (!std::strcmp(key, "ZERO TOLERANCE")) {
      o->zeroTolerance = IsTrue(value);
    } else if (!std::strcmp(key, "ELIMINATE OUTLIERS")) {
      o->eliminateOutliers = IsTrue(value);
    } else if (!std::strcmp(key, "DISTRIBUTION")) {
      for (int d = 0; d < 3; ++d)
        if (str_equal_nocase(value, kDistributions[d])) o->option |= d + 1;
    } else if (!std::strcmp(key, "NUMBER OF RUNS")) {
      o->runs = value;
    } else if (!std::strcmp(key, "SEED")) {
      o->seed = value;
    } else if (!std::strcmp(key, "PERFORMANCE")) {
      o->performance = value;
    }
  }
  for (int kind = 0; kind < kResultAnalysisKinds; ++kind)
    if (AnalysisSettings* s = doc.Analysis(kind); s && !(s->monteCarlo.option & kDistributionBits))
      s->monteCarlo.option |= 1;
  return file.status;
}

// ---------------------------------------------------------------- [FFT]

namespace {

void AddFFTWindowKeys(CircuitFileContext& file, FFTWindow& w, std::int32_t& options, SettingsKeyTable& t) {
  AddWindowKeys(file, w.window, kDocKindFFT, CircuitObjectFont(file), t);
  AddTitleKeys(file, w.window, kDocKindFFT, t);
  AddPlotColorKeys(file, w.window, kDocKindFFT, kAnalysisTransient, t);
  if (Before(file, 9)) {
    if (file.Writing())
      t.AddWrittenInt("Options", static_cast<std::int32_t>(DisplaySwitchWord(w.window.display)));
    else
      t.Add("Options", &options, PV_INT);
  }
  AddFFTSettingsKeys(file, w.fft, kDocKindFFT, kAnalysisTransient, t);
  AddNumOutSwitchKeys(file, w.numOut, t);
}

void FinishPlotWindow(CircuitFileContext& file, PlotWindowSettings& w, std::int32_t options) {
  if (Before(file, 9) && options != kNoOptionsWord)
    ApplyDisplaySwitchWord(w.display, static_cast<std::uint32_t>(options));
  NormalizePlotWindowSettings(w);
}

}  // namespace

int ReadWriteFFTSection(CircuitFileContext& file) {
  if (SkipsResults(file)) return Skip(file);
  ResultWindows& results = ResultWindowsOf(*file.cirDoc);
  std::int32_t options = kNoOptionsWord;
  if (file.Writing()) {
    if (Before(file, 8)) return 0;
    const std::size_t limit = WindowLimit(file, FileVersion(10, 0), 10);
    for (std::size_t n = 0; n < results.fft.size() && n < limit && !file.status; ++n) {
      FFTWindow& w = *results.fft[n];
      file.WriteSectionHeader("FFT");
      file.WriteAnalysis(kAnalysisTransient);
      SettingsKeyTable table;
      AddFFTWindowKeys(file, w, options, table);
      table.Write(file);
      WriteSubSections(file, w, kDocKindFFT, true, kSecFFTWaveForm);
    }
    return file.status;
  }
  FFTWindow* w = nullptr;
  SettingsKeyTable table;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      if (AnalysisFromKeyword(value) != kAnalysisTransient) continue;
      if (w) FinishPlotWindow(file, w->window, options);
      w = NewWindow(results.fft, kAnalysisTransient);
      if (!w) return file.SkipSection();
      options = kNoOptionsWord;
      table.Clear();
      AddFFTWindowKeys(file, *w, options, table);
      continue;
    }
    if (w) table.Apply(file, key, value);
  }
  if (w) {
    FinishPlotWindow(file, w->window, options);
    NormalizeFFTSettings(w->fft);
    file.currentWindow = w;
    file.currentWindowKind = kDocKindFFT;
    file.currentTools = &w->tools;
  }
  return file.status;
}

// ---------------------------------------------------------------- [Monte Carlo]

namespace {

void AddHistogramKeys(CircuitFileContext& file, MonteCarloWindow& w, SettingsKeyTable& t) {
  const bool writing = file.Writing();
  AddWindowKeys(file, w.window, kDocKindMonteCarlo, CircuitObjectFont(file), t);
  AddTitleKeys(file, w.window, kDocKindMonteCarlo, t);
  t.Add("BackGroundColor", &w.backgroundColor, PV_COLOR);
  t.Add("Grid Color", &w.gridColor, PV_COLOR);
  t.Add("Fore Color", &w.foreColor, PV_COLOR);
  t.Add("Shadow Color", &w.shadowColor, PV_COLOR);
  if (BothWaysFrom(file, FileVersion(8, 0))) {
    if (Before(file, 10)) {
      if (!writing || !w.autoRange[0]) {
        t.Add("GridSpacing", &w.gridSpacing[0], PV_QUOTED_CSTRING);
        t.Add("RangeLow", &w.rangeLow[0], PV_QUOTED_CSTRING);
        t.Add("RangeHigh", &w.rangeHigh[0], PV_QUOTED_CSTRING);
      }
      t.Add("Auto", &w.autoRange[0], PV_TRUE_FALSE);
    } else {
      static const char* const kAxisKeys[2][4] = {{"GridSpacingX", "RangeLowX", "RangeHighX", "AutoX"},
                                                  {"GridSpacingY", "RangeLowY", "RangeHighY", "AutoY"}};
      for (int axis = 0; axis < 2; ++axis) {
        if (!writing || !w.autoRange[axis]) {
          t.Add(kAxisKeys[axis][0], &w.gridSpacing[axis], PV_QUOTED_CSTRING);
          t.Add(kAxisKeys[axis][1], &w.rangeLow[axis], PV_QUOTED_CSTRING);
          t.Add(kAxisKeys[axis][2], &w.rangeHigh[axis], PV_QUOTED_CSTRING);
        }
        t.Add(kAxisKeys[axis][3], &w.autoRange[axis], PV_TRUE_FALSE);
        if (axis == 0 && BothWaysFrom(file, FileVersion(11, 0)))
          t.Add("BarCountX", &w.barCount, PV_QUOTED_CSTRING);
      }
      t.Add("FormulaFormat", &w.formulaFormat, PV_FORMAT_SPEC);
    }
  } else if (writing) {
    // Older targets knew a fixed number of intervals only; never read.
    t.AddWrittenInt("Intervals", 11);
  }
  t.Add("Format", &w.valueFormat, PV_FORMAT_SPEC);
  t.Add("ShowValues", &w.showValues, PV_TRUE_FALSE);
  t.Add("ShowHits", &w.showHits, PV_TRUE_FALSE);
  if (BothWaysFrom(file, FileVersion(11, 0))) t.Add("Tracker Mouse", &w.trackerMouse, PV_TRUE_FALSE);
}

void AddGraph3DKeys(CircuitFileContext& file, Graph3DWindow& w, int kind, SettingsKeyTable& t) {
  const bool writing = file.Writing();
  const bool distortion = kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion;
  AddWindowKeys(file, w.window, kDocKindGraph3D, CircuitObjectFont(file), t);
  AddTitleKeys(file, w.window, kDocKindGraph3D, t);
  t.Add("WireGrid Color", &w.wireGridColor, PV_COLOR);
  t.Add("Grid Color", &w.gridColor, PV_COLOR);
  t.Add("BackGroundX", &w.background[0], PV_COLOR);
  t.Add("BackGroundY", &w.background[1], PV_COLOR);
  t.Add("BackGroundZ", &w.background[2], PV_COLOR);
  if (WrittenFrom(file, FileVersion(11, 0))) {
    t.Add("Color1", &w.schemeColor[0], PV_COLOR);
    t.Add("Color2", &w.schemeColor[1], PV_COLOR);
  }
  // Scheme 6 is unknown before 11.0: such targets get the first scheme.
  if (writing && Before(file, 11) && w.colorScheme == 6)
    t.AddWrittenInt("Color", 0);
  else
    t.Add("Color", &w.colorScheme, PV_INT);
  static const char* const kSwitches[7] = {"Isolines", "Axis Background", "Grid",        "Axes",
                                           "Scales",   "Contour",         "Flash Cursor"};
  for (int n = 0; n < 7; ++n) t.Add(kSwitches[n], &w.display[n], PV_ON_OFF);
  t.Add("Patches X", &w.patchesX, PV_INT);
  t.Add("Patches Z", &w.patchesZ, PV_INT);
  t.Add("XRot", &w.rotation[0], PV_DOUBLE);
  t.Add("YRot", &w.rotation[1], PV_DOUBLE);
  t.Add("ZRot", &w.rotation[2], PV_DOUBLE);
  if (!distortion) t.Add("Performance", &w.performance, PV_YES_NO);
  static const char* const kFormats[2][3] = {{"VFmtX", "VFmtY", "VFmtZ"}, {"SFmtX", "SFmtY", "SFmtZ"}};
  for (int axis = 0; axis < 3; ++axis) {
    t.Add(kFormats[0][axis], &w.valueFormat[axis], PV_FORMAT_SPEC);
    t.Add(kFormats[1][axis], &w.scaleFormat[axis], PV_FORMAT_SPEC);
  }
  if (WrittenFrom(file, FileVersion(6, 0)) && (!writing || w.slopeCalculation))
    t.Add("Slope Calculation", &w.slopeCalculation, PV_SLOPE_UNIT);
  if (!distortion && WrittenFrom(file, FileVersion(7, 0)) && (!writing || !w.expressionText.empty()))
    t.Add("Expression", &w.expressionText, PV_CSTRING);
  if (WrittenFrom(file, FileVersion(8, 0))) {
    if (!distortion && (!writing || !w.expressionX.empty())) t.Add("ExpressionX", &w.expressionX, PV_CSTRING);
    t.Add("MinorLog25", &w.minorLog25, PV_ON_OFF);
    t.Add("MinorLogGrids", &w.minorLogGrids, PV_ON_OFF);
  }
  if (WrittenFrom(file, FileVersion(9, 0))) t.Add("FlipZ", &w.flipZ, PV_ON_OFF);
  if (WrittenFrom(file, FileVersion(10, 0))) {
    t.Add("AlignZ", &w.alignZ, PV_TRUE_FALSE);
    t.Add("FormulaFormat", &w.formulaFormat, PV_FORMAT_SPEC);
  }
}

// [Monte Carlo] and [Graph 3D] share their walk: per analysis kind each
// window of the kind's list; reading makes a window per "Analysis" line and
// hands other lines to its table, then to the plot-expression keys.
template <class W, class AddKeys, class Finish>
int ReadWriteExpressionWindows(CircuitFileContext& file, const char* section, int windowKind,
                               std::vector<std::unique_ptr<W>>* lists, std::size_t limit, AddKeys addKeys,
                               Finish finish) {
  if (file.Writing()) {
    for (int kind = 0; kind <= LastKind(file) && kind < kResultAnalysisKinds; ++kind) {
      for (std::size_t n = 0; n < lists[kind].size() && n < limit && !file.status; ++n) {
        W& w = *lists[kind][n];
        file.WriteSectionHeader(section);
        file.WriteAnalysis(kind);
        SettingsKeyTable table;
        addKeys(w, kind, table);
        AddCaseSelectionKeys(file, nullptr, w.expression.cases, windowKind, table);
        table.Write(file);
        if (int rc = WritePlotExpressionKeys(file, w.expression, windowKind)) return rc;
        WriteSubSections(file, w, windowKind, false, -1);
      }
    }
    return file.status;
  }
  W* w = nullptr;
  int kind = -1;
  SettingsKeyTable table;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      const int named = AnalysisFromKeyword(value);
      if (named < 0 || named >= kResultAnalysisKinds) continue;
      if (w) finish(*w);
      w = NewWindow(lists[named], named);
      if (!w) return file.SkipSection();
      kind = named;
      w->expression.windowKind = windowKind;
      ResetPlotExpression(w->expression, kind);
      table.Clear();
      addKeys(*w, kind, table);
      AddCaseSelectionKeys(file, nullptr, w->expression.cases, windowKind, table);
      continue;
    }
    if (!w) continue;
    if (!table.Apply(file, key, value))
      ReadPlotExpressionKey(file, kind, key, value, w->expression, w->function);
  }
  if (w) {
    finish(*w);
    file.currentWindow = w;
    file.currentWindowKind = windowKind;
    file.currentTools = &w->tools;
  }
  return file.status;
}

}  // namespace

int ReadWriteMonteCarloSection(CircuitFileContext& file) {
  if (SkipsResults(file)) return Skip(file);
  ResultWindows& results = ResultWindowsOf(*file.cirDoc);
  return ReadWriteExpressionWindows(
      file, "Monte Carlo", kDocKindMonteCarlo, results.monteCarlo,
      WindowLimit(file, FileVersion(10, 0), 10, 20),
      [&](MonteCarloWindow& w, int, SettingsKeyTable& t) { AddHistogramKeys(file, w, t); },
      [&](MonteCarloWindow& w) { FinishReadExpression(file, w.expression, w.function); });
}

int ReadWriteGraph3DSection(CircuitFileContext& file) {
  if (SkipsResults(file)) return Skip(file);
  ResultWindows& results = ResultWindowsOf(*file.cirDoc);
  return ReadWriteExpressionWindows(
      file, "Graph 3D", kDocKindGraph3D, results.graph3D, WindowLimit(file, FileVersion(10, 0), 10),
      [&](Graph3DWindow& w, int kind, SettingsKeyTable& t) { AddGraph3DKeys(file, w, kind, t); },
      [&](Graph3DWindow& w) {
        NormalizePlotQuantities(w.expression);
        if (AtLeast(file, 7) && !w.expression.pmExpression.empty()) return;
        if (!w.expressionText.empty()) w.function.expression = w.expressionText;
        w.expression.pmExpression = ComposePerformanceExpression(w.function);
      });
}

// ---------------------------------------------------------------- [Performance]

namespace {

// "Num Out Group by": the text of a harmonic-distortion quantity whose bit 0
// is the flag.
int NumOutGroupByBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* flag = static_cast<std::int32_t*>(target);
  if (indexTimes32 < 0) {
    std::int32_t index = 0;
    *flag = static_cast<std::int32_t>(ParseDistortionQuantity(kAnalysisHmDistortion, text, &index) & 1);
    return 0;
  }
  return file.WriteValue(text,
                         FormatDistortionQuantity(kAnalysisHmDistortion, *flag ? 0x201 : 0x202, 0).c_str());
}

void AddPerformanceWindowKeys(CircuitFileContext& file, PerformanceWindow& w, int kind, std::int32_t& options,
                              SettingsKeyTable& t) {
  const bool distortion = kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion;
  AddWindowKeys(file, w.window, kDocKindPerformance, CircuitObjectFont(file), t);
  AddTitleKeys(file, w.window, kDocKindPerformance, t);
  AddPlotColorKeys(file, w.window, kDocKindPerformance, kind, t);
  if (Before(file, 9)) {
    if (file.Writing())
      t.AddWrittenInt("Options", static_cast<std::int32_t>(DisplaySwitchWord(w.window.display)));
    else
      t.Add("Options", &options, PV_INT);
  }
  if (!BothWaysFrom(file, FileVersion(10, 0))) return;
  if (!distortion) {
    AddNumOutSwitchKeys(file, w.numOut, t);
    return;
  }
  if (kind == kAnalysisImDistortion) {
    t.Add("Show IM2 Intercept", &w.showIM2Intercept, PV_TRUE_FALSE);
    t.Add("Show IM3 Intercept", &w.showIM3Intercept, PV_TRUE_FALSE);
    t.Add("Show 1dBCompressionPoint", &w.showCompressionPoint, PV_TRUE_FALSE);
  }
  t.Add("Num Out Window Placement", &w.numOutPlacement, PV_WINDOW_PLACEMENT);
  t.Add("Num Out Font", &w.numOutFont, PV_FONT);
  t.Add("Num Out File Auto", &w.numOutFileAuto, PV_TRUE_FALSE);
  t.Add("Num Out File", &w.numOutFile, PV_QUOTED_CSTRING);
  AddNumOutHeaderKeys(file, w.numOut, t);
  if (kind == kAnalysisHmDistortion)
    t.Add("Num Out Group by", &w.numOutGroupBy, PV_CALLBACK, NumOutGroupByBinding);
  t.Add("Num Out Write Main Header", &w.numOut.writeMainHeader, PV_TRUE_FALSE);
  t.Add("Num Out Write Limits", &w.numOut.writeLimits, PV_TRUE_FALSE);
  t.Add("Num Out Write Branch Header", &w.numOut.writeBranchHeader, PV_TRUE_FALSE);
  t.Add("Num Out Write Variable Header", &w.numOutWriteVariableHeader, PV_TRUE_FALSE);
}

}  // namespace

int ReadWritePerformanceSection(CircuitFileContext& file) {
  if (SkipsResults(file)) return Skip(file);
  ResultWindows& results = ResultWindowsOf(*file.cirDoc);
  std::int32_t options = kNoOptionsWord;
  if (file.Writing()) {
    const std::size_t limit = WindowLimit(file, FileVersion(10, 0), 10);
    for (int kind = 0; kind <= LastKind(file) && kind < kResultAnalysisKinds; ++kind)
      for (std::size_t n = 0; n < results.performance[kind].size() && n < limit && !file.status; ++n) {
        PerformanceWindow& w = *results.performance[kind][n];
        file.WriteSectionHeader("Performance");
        file.WriteAnalysis(kind);
        SettingsKeyTable table;
        AddPerformanceWindowKeys(file, w, kind, options, table);
        table.Write(file);
        WriteSubSections(file, w, kDocKindPerformance, true, kSecPerformanceWaveForm);
        if (AtLeast(file, 10) && (kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion)) {
          file.currentWindow = &w;
          file.currentWindowKind = kDocKindPerformance;
          ReadWriteDistNumOutSection(file);
          file.currentWindow = nullptr;
        }
      }
    return file.status;
  }
  PerformanceWindow* w = nullptr;
  SettingsKeyTable table;
  auto finish = [&] {
    if (Before(file, 8)) ShiftOldGridPatterns(w->window);
    FinishPlotWindow(file, w->window, options);
  };
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      const int kind = AnalysisFromKeyword(value);
      if (kind < 0 || kind >= kResultAnalysisKinds || !file.cirDoc->Analysis(kind)) continue;
      if (w) finish();
      w = NewWindow(results.performance[kind], kind);
      if (!w) return file.SkipSection();
      if (kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion) MakeDistortionTables(*w);
      options = kNoOptionsWord;
      table.Clear();
      AddPerformanceWindowKeys(file, *w, kind, options, table);
      continue;
    }
    if (w) table.Apply(file, key, value);
  }
  if (w) {
    finish();
    file.currentWindow = w;
    file.currentWindowKind = kDocKindPerformance;
    file.currentTools = &w->tools;
  }
  return file.status;
}

// ---------------------------------------------------------------- [DistNumOut]

int DistNumOutColumnCount(const PerformanceWindow& w) {
  if (w.analysisKind == kAnalysisHmDistortion) return 189;
  const std::size_t count = 4 * w.products.size() + 25;
  return static_cast<int>(count > 100 ? 100 : count);
}

namespace {

constexpr std::uint32_t kImQuantityBits = 0x1F | 0x4010200;

// An intermodulation product's code as a quantity line names it.
std::uint32_t ProductKey(std::uint32_t product) {
  if (product & 0x10000) product &= 0xCE07FFFF;
  if (product & 0x20000) product &= 0xFE1FFFFF;
  if (product & 0x40000) product &= 0xFFE7FFFF;
  return product & ~kQuantityDisplayBits;
}

// The entry of the window's quantity list a quantity line names; -1 none.
int FindQuantity(const PerformanceWindow& w, std::uint32_t code, std::int32_t index, bool user) {
  if (w.analysisKind == kAnalysisImDistortion) {
    if (user || !(code & kImQuantityBits)) {
      const std::uint32_t key = code & ~kQuantityDisplayBits;
      std::int32_t position = 0;
      for (std::size_t p = 0; p < w.products.size(); ++p)
        if (ProductKey(w.products[p]) == key) {
          code = (code & kQuantityDisplayBits) | kQuantityUser;
          position = static_cast<std::int32_t>(p);
          break;
        }
      index = position;
    } else {
      index = 0;
    }
  }
  const bool byIndex = (code & (kQuantityHarmonic | kQuantityUser)) != 0;
  for (std::size_t q = 0; q < w.quantities.size(); ++q)
    if (w.quantities[q].code == code && (!byIndex || w.quantities[q].index == index))
      return static_cast<int>(q);
  return -1;
}

// The products a window's intermodulation columns follow: its curves'
// quantities, as the file gave them, when nothing set them before.
void TakeCurveProducts(PerformanceWindow& w) {
  if (w.analysisKind != kAnalysisImDistortion || !w.products.empty()) return;
  for (const ResultCurve& curve : w.curves) w.products.push_back(curve.expression.quantityY);
}

// The code a quantity is written as: an item that follows a curve names
// that curve's product with its own display bits (so that reading finds the
// product again); others their own code.
std::uint32_t WrittenQuantityCode(const PerformanceWindow& w, const DistQuantity& q, std::int32_t* index) {
  *index = q.index;
  if (w.analysisKind != kAnalysisImDistortion || !(q.code & kQuantityUser) || w.products.empty()) return q.code;
  const std::size_t last = w.products.size() - 1;
  const std::size_t p = q.index < 0 ? 0 : std::min(static_cast<std::size_t>(q.index), last);
  *index = 0;
  return ProductKey(w.products[p]) | (q.code & kQuantityDisplayBits);
}

// The quantity a column shows; -1 none.
std::int32_t ColumnQuantity(const PerformanceWindow& w, int column) {
  if (column >= static_cast<int>(w.columns.size())) return -1;
  const std::int32_t shown = w.columns[static_cast<std::size_t>(column)];
  return shown >= 0 && shown < static_cast<std::int32_t>(w.quantities.size()) ? shown : -1;
}

void WriteDistNumOut(CircuitFileContext& file, PerformanceWindow& w) {
  int count = DistNumOutColumnCount(w);
  // Intermodulation windows write up to the last column showing a quantity.
  if (w.analysisKind == kAnalysisImDistortion)
    while (count > 0 && ColumnQuantity(w, count - 1) < 0) --count;
  for (int column = 0; column < count; ++column) {
    file.WriteSectionHeader("DistNumOut");
    const std::int32_t shown = ColumnQuantity(w, column);
    if (shown < 0) continue;
    const DistQuantity& q = w.quantities[static_cast<std::size_t>(shown)];
    std::int32_t index = 0;
    const std::uint32_t code = WrittenQuantityCode(w, q, &index);
    std::string text = FormatDistortionQuantity(w.analysisKind, code, index);
    for (char& c : text)
      if (c == '=') c = ' ';
    if (q.code & kQuantityUser) file.WriteBool("User", true);
    file.WriteInt(text.c_str(), column);
    file.WriteBool("Show", q.show != 0);
    // An empty spec reads as "3" as well.
    if (q.format.text[0] && std::strcmp(q.format.text, "3")) file.WriteValue("Format", q.format.text);
    if (q.scaleFactor != "None") file.WriteQuoted("ScaleFactor", q.scaleFactor.c_str());
    if (q.scaleFactor != "Auto") file.WriteQuoted("ScaleUnits", q.scaleUnits.c_str());
    if (file.status) return;
  }
}

}  // namespace

int ReadWriteDistNumOutSection(CircuitFileContext& file) {
  auto* w = file.currentWindow && file.currentWindowKind == kDocKindPerformance
                ? static_cast<PerformanceWindow*>(file.currentWindow)
                : nullptr;
  const bool distortion =
      w && (w->analysisKind == kAnalysisHmDistortion || w->analysisKind == kAnalysisImDistortion);
  if (!distortion || file.Has(kOpenNoAnalysisWindows)) return file.Writing() ? 0 : file.SkipSection();
  TakeCurveProducts(*w);
  if (file.Writing()) {
    WriteDistNumOut(file, *w);
    return file.status;
  }
  const int count = DistNumOutColumnCount(*w);
  bool user = false;
  DistQuantity* matched = nullptr;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "USER")) {
      user = IsTrue(value);
    } else if (!std::strcmp(key, "SHOW")) {
      if (matched) matched->show = IsTrue(value);
    } else if (!std::strcmp(key, "FORMAT")) {
      if (matched) SetFormatSpec(&matched->format, value);
    } else if (!std::strcmp(key, "SCALEFACTOR")) {
      if (matched) matched->scaleFactor = Unquote(value);
    } else if (!std::strcmp(key, "SCALEUNITS")) {
      if (matched) matched->scaleUnits = Unquote(value);
    } else {
      std::int32_t index = 0;
      const std::uint32_t code = ParseDistortionQuantity(w->analysisKind, key, &index);
      matched = nullptr;
      if (!code) continue;
      const int found = FindQuantity(*w, code, index, user);
      if (found >= 0) matched = &w->quantities[static_cast<std::size_t>(found)];
      const long column = ToLong(value);
      if (column < 0 || column >= count) continue;
      if (w->columns.size() < static_cast<std::size_t>(count))
        w->columns.resize(static_cast<std::size_t>(count), -1);
      w->columns[static_cast<std::size_t>(column)] = found;
    }
  }
  return file.status;
}

}  // namespace orvx
