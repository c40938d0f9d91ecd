#include "circuit/file/settings_keys.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "circuit/file/settings_codecs.h"
#include "circuit/section_file_context.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

namespace {
constexpr std::uint32_t kOpenNoObjectsBit = 0x8;
}  // namespace

int SteppingCaseCount(std::uint32_t version) {
  if (version < FileVersion(7, 0)) return 10;
  if (version < FileVersion(10, 0)) return 20;
  if (version < FileVersion(11, 0)) return 22;
  return kMaxSteppingCases;
}

void SettingsKeyTable::Clear() {
  rows.clear();
  scratch.clear();
}

void SettingsKeyTable::Add(const char* name, void* target, int type, ProfileCallback callback) {
  ProfileKeyBinding row;
  row.name = name;
  row.target = target;
  row.type = type;
  row.callback = callback;
  rows.push_back(row);
}

void SettingsKeyTable::AddWrittenInt(const char* name, std::int32_t value, int type) {
  scratch.push_back(value);
  Add(name, &scratch.back(), type);
}

void SettingsKeyTable::AddPreview(const char* name, PreviewSettings& preview) {
  previews.push_back(OnOffValuesTarget{&preview.on, preview.values});
  Add(name, &previews.back(), PV_ON_OFF_VALUES);
}

int SettingsKeyTable::Write(SectionFileContext& file) {
  return rows.empty() ? 0 : file.WriteBindings(rows.data(), Count());
}

int SettingsKeyTable::Apply(SectionFileContext& file, const char* key, const char* value) {
  return rows.empty() ? 0 : ApplyBinding(file, rows.data(), Count(), key, value);
}

bool WrittenFrom(const SectionFileContext& file, std::uint32_t from) {
  return !file.Writing() || file.version >= from;
}
bool BothWaysFrom(const SectionFileContext& file, std::uint32_t from) { return file.version >= from; }

const char* SharedKeyName(const std::string& name) {
  // Node-based set: an element never moves once inserted, so the pointer
  // handed out stays valid while other threads add names.
  static std::mutex lock;
  static std::unordered_set<std::string> names;
  std::lock_guard<std::mutex> guard(lock);
  return names.insert(name).first->c_str();
}

void AddCaseSelectionKeys(SectionFileContext& file, const char* prefix, CaseSelection& cases, int windowKind,
                          SettingsKeyTable& table) {
  if (file.readOptions & kOpenNoObjectsBit) return;
  const std::string p = prefix ? prefix : "";
  const bool writing = file.Writing();
  auto add = [&](const char* name, std::int32_t* value) {
    if (writing && *value == 0) return;
    table.Add(SharedKeyName(p + name), value, PV_COUNT_OR_ALL);
  };
  add("TempCase", &cases.tempCase);
  if (windowKind != kDocKindMonteCarlo) add("MCCase", &cases.mcCase);
  if (WrittenFrom(file, FileVersion(10, 0))) add("DCVar2Case", &cases.dcVar2Case);
  if (WrittenFrom(file, FileVersion(9, 0))) add("Run", &cases.run);
  if (windowKind == kDocKindMonteCarlo && file.version < FileVersion(11, 0)) return;
  const int n = SteppingCaseCount(file.version);
  char name[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "SteppingCase %d", i);
    add(name, &cases.stepping[i]);
  }
}

void AddCurveStyleKeys(SectionFileContext& file, CurveStyle& style, SettingsKeyTable& table) {
  const bool writing = file.Writing();
  const std::uint32_t v = file.version;
  if (WrittenFrom(file, FileVersion(8, 0))) {
    table.Add("DPS", &style.dataPointStyle, PV_POINT_STYLE);
    table.Add("CS", &style.curveKind, PV_CURVE_KIND);
  }
  if (v < FileVersion(6, 0)) {
    if (!writing || style.lineColor != kNoColor) table.Add("Color", &style.lineColor, PV_COLOR);
  } else {
    if (!writing || style.lineColor != kNoColor) table.Add("Line Color", &style.lineColor, PV_COLOR);
    if (!writing || style.textColor != kNoColor) table.Add("Text Color", &style.textColor, PV_COLOR);
  }
  if (WrittenFrom(file, FileVersion(6, 0))) table.Add("Pattern", &style.linePattern, PV_LINE_PATTERN);
  if (WrittenFrom(file, FileVersion(9, 0))) table.Add("Rainbow", &style.rainbow, PV_TRUE_FALSE);
  if (!writing) {
    table.Add("LWdth", &style.lineWidth, PV_INT);
  } else if (style.lineWidth > 1) {
    table.AddWrittenInt("LWdth", v < FileVersion(9, 0) && style.lineWidth > 7 ? 7 : style.lineWidth);
  }
}

void AddNumberFormatKeys(SectionFileContext& file, CurveNumberFormats& formats, SettingsKeyTable& table) {
  const bool writing = file.Writing();
  table.Add("VFmtX", &formats.value[0], PV_CALLBACK, FormatSpecCompatBinding);
  table.Add("VFmtY", &formats.value[1], PV_CALLBACK, FormatSpecCompatBinding);
  if (WrittenFrom(file, FileVersion(8, 0))) {
    table.Add("ScaleFactorX", &formats.scaleFactor[0], PV_QUOTED_CSTRING);
    table.Add("ScaleFactorY", &formats.scaleFactor[1], PV_QUOTED_CSTRING);
    table.Add("ScaleUnitsX", &formats.scaleUnits[0], PV_QUOTED_CSTRING);
    table.Add("ScaleUnitsY", &formats.scaleUnits[1], PV_QUOTED_CSTRING);
  }
  if (!writing || formats.scale[0].text[0])
    table.Add("SFmtX", &formats.scale[0], PV_CALLBACK, FormatSpecCompatBinding);
  if (!writing || formats.scale[1].text[0])
    table.Add("SFmtY", &formats.scale[1], PV_CALLBACK, FormatSpecCompatBinding);
  if (WrittenFrom(file, FileVersion(10, 0))) {
    table.Add("NOFmtX", &formats.numOut[0], PV_CALLBACK, FormatSpecCompatBinding);
    table.Add("NOFmtY", &formats.numOut[1], PV_CALLBACK, FormatSpecCompatBinding);
  }
}

void AddFFTSettingsKeys(SectionFileContext& file, FFTSettings& fft, int ownerKind, int analysisKind,
                        SettingsKeyTable& table) {
  const bool writing = file.Writing();
  const bool timeLike = analysisKind == kAnalysisTransient || analysisKind == kAnalysisHmDistortion ||
                        analysisKind == kAnalysisImDistortion;
  const bool freqLike = analysisKind == kAnalysisAC || analysisKind == kAnalysisStability;
  if (!writing || !(fft.max.empty() || (timeLike && fft.max == "TMAX") || (freqLike && fft.max == "FMAX")))
    table.Add("FFT_Max", &fft.max, PV_QUOTED_CSTRING);
  if (!writing) {
    table.Add("FFT_Min", &fft.min, PV_QUOTED_CSTRING);
  } else if (!freqLike && !fft.min.empty() && !(timeLike && fft.min == "TSTART")) {
    if (file.version < FileVersion(10, 0))
      table.Add("FFT_Min", &fft.min, PV_CALLBACK, OldTMinTextBinding);
    else
      table.Add("FFT_Min", &fft.min, PV_QUOTED_CSTRING);
  }
  if (!writing || !fft.nPts.empty()) table.Add("FFT_NPts", &fft.nPts, PV_QUOTED_CSTRING);
  table.Add("FFT_IncludeDCHarmonic", &fft.includeDCHarmonic, PV_TRUE_FALSE);
  if (!writing || !fft.autoScaleHarmonics.empty())
    table.Add("FFT_AutoScale_Harmonics", &fft.autoScaleHarmonics, PV_QUOTED_CSTRING);
  if (ownerKind == kDocKindFFT && BothWaysFrom(file, FileVersion(11, 0))) {
    table.Add("FFT_Base_Line", &fft.baseLine, PV_QUOTED_CSTRING);
    table.Add("FFT_Phase_Limit", &fft.phaseLimit, PV_QUOTED_CSTRING);
    table.Add("FFT_PlotNegativeFrequencies", &fft.plotNegativeFrequencies, PV_TRUE_FALSE);
    table.Add("Fourier_Method", &fft.method, PV_TRANSFORM_KIND);
  }
}

void AddRunOptionKeys(SectionFileContext& file, RunOptions& options, int analysisKind, bool namedClipboard,
                      SettingsKeyTable& table) {
  const int k = analysisKind;
  if (BothWaysFrom(file, FileVersion(9, 0))) {
    if (k == 0 || k == 1 || k == 3 || k == 4 || k == 5)
      table.Add("OperPoint", &options.operPoint, PV_TRUE_FALSE);
    if (k == kAnalysisTransient) table.Add("OperPointOnly", &options.operPointOnly, PV_TRUE_FALSE);
    table.Add("AutoScaleRanges", &options.autoScaleRanges, PV_TRUE_FALSE);
  }
  if (BothWaysFrom(file, FileVersion(10, 0))) {
    if (k == kAnalysisTransient) table.Add("FixedTimeStep", &options.fixedTimeStep, PV_TRUE_FALSE);
    if (namedClipboard && (k == 0 || k == 3 || k == 4)) table.Add("DoPSS", &options.doPSS, PV_TRUE_FALSE);
  }
}

void AddNumOutSwitchKeys(SectionFileContext& file, NumOutSettings& numOut, SettingsKeyTable& table) {
  if (!BothWaysFrom(file, FileVersion(10, 0))) return;
  table.Add("Num Out Write Main Header", &numOut.writeMainHeader, PV_TRUE_FALSE);
  table.Add("Num Out Write Limits", &numOut.writeLimits, PV_TRUE_FALSE);
  table.Add("Num Out Write Branch Header", &numOut.writeBranchHeader, PV_TRUE_FALSE);
  table.Add("Num Out Write Waveform Header", &numOut.writeWaveformHeader, PV_TRUE_FALSE);
  table.Add("Num Out Column Format", &numOut.columnFormat, PV_NUMERIC_LAYOUT);
  table.Add("Num Out HideNonSelected", &numOut.hideNonSelected, PV_TRUE_FALSE);
  table.Add("Num Out Allow Dup Y Expr", &numOut.allowDupYExpr, PV_TRUE_FALSE);
}

void AddNumOutHeaderKeys(SectionFileContext& /*file*/, NumOutSettings& numOut, SettingsKeyTable& table) {
  table.Add("Num Out Header Left", &numOut.headerLeft, PV_QUOTED_CSTRING);
  table.Add("Num Out Header Center", &numOut.headerCenter, PV_QUOTED_CSTRING);
  table.Add("Num Out Header Right", &numOut.headerRight, PV_QUOTED_CSTRING);
  table.Add("Num Out Delimiter", &numOut.delimiter, PV_BYTE);
}

int ReadMarginTextKey(const char* key, const char* value, std::int32_t& show, FontDesc& font) {
  if (!key || !str_equal_nocase(key, "Margin Text")) return 0;
  const char* v = value ? value : "";
  while (*v == ' ' || *v == '\t' || *v == '"') ++v;
  if (str_starts_nocase(v, "Height=")) {
    DecodeFont(value, &font, true);
  } else {
    show = IsTrue(value) ? 1 : 0;
  }
  return 1;
}

// ---------------------------------------------------------------- window groups

namespace {
bool OldAnalysisWindow(const SectionFileContext& file, int docKind) {
  return docKind == kDocKindAnalysisPlot && file.version < FileVersion(8, 0);
}
}  // namespace

void AddWindowKeys(SectionFileContext& file, PlotWindowSettings& w, int docKind,
                   const FontDesc* circuitObjectFont, SettingsKeyTable& table) {
  const bool old = OldAnalysisWindow(file, docKind);
  if ((w.flagWord & kWindowHasId) && BothWaysFrom(file, FileVersion(11, 0)))
    table.Add("WinID", &w.windowId, PV_INT);
  table.Add("Window Placement", &w.placement, PV_WINDOW_PLACEMENT);
  table.Add(old ? "Analysis Text" : "Font", &w.font, PV_FONT);
  if (file.version < FileVersion(8, 0)) {
    // Written from the circuit's default object font, read into the window's own.
    FontDesc* font = &w.objectFont;
    if (file.Writing() && circuitObjectFont) font = const_cast<FontDesc*>(circuitObjectFont);
    table.Add(old ? "Object Default" : "Object Default Font", font, PV_FONT);
  }
  table.Add(old ? "Analysis Window Background" : "WinBackGround Color", &w.background, PV_COLOR);
  if (file.Writing() && file.version < FileVersion(6, 0)) return;
  table.Add("Select Color", &w.selectColor, PV_COLOR);
  if (BothWaysFrom(file, FileVersion(10, 0))) table.Add("Anchor Color", &w.anchorColor, PV_COLOR);
  table.Add("Select Box Color", &w.selectBoxColor, PV_COLOR);
}

void AddTitleKeys(SectionFileContext& file, PlotWindowSettings& w, int docKind, SettingsKeyTable& table) {
  table.Add("Title", &w.title, PV_CSTRING);
  table.Add("AutoTitle", &w.autoTitle, PV_YES_NO);
  if (docKind != kDocKindAnalysisPlot) {
    if (WrittenFrom(file, FileVersion(8, 0))) table.Add("ShowWin", &w.showWin, PV_TRUE_FALSE);
    table.AddPreview("PrintPreview", w.printPreview);
  } else if (file.version < FileVersion(9, 0)) {
    // From 9.0 each plot page keeps its own print preview.
    table.AddPreview("PrintPreview", w.printPreview);
  }
}

void AddPlotColorKeys(SectionFileContext& file, PlotWindowSettings& w, int docKind, int analysisKind,
                      SettingsKeyTable& table) {
  const bool old = OldAnalysisWindow(file, docKind);
  table.Add(old ? "Analysis Grid Color" : "Grid Color", &w.gridColor, PV_COLOR);
  if (WrittenFrom(file, FileVersion(7, 0))) {
    table.Add("Grid Weight", &w.gridWeight, PV_BYTE_1_20);
    table.Add("Grid Pattern", &w.gridPattern, PV_LINE_PATTERN);
    table.Add("Tracker Foreground", &w.trackerForeground, PV_FONT);
    table.Add("Tracker Background", &w.trackerBackground, PV_COLOR);
    table.Add("Baseline color", &w.baselineColor, PV_COLOR);
    table.Add("BaseLine Weight", &w.baselineWeight, PV_BYTE_1_20);
    table.Add("BaseLine Pattern", &w.baselinePattern, PV_LINE_PATTERN);
  }
  if (WrittenFrom(file, FileVersion(11, 0))) {
    table.Add("CurveFit color", &w.curveFitColor, PV_COLOR);
    table.Add("CurveFit Weight", &w.curveFitWeight, PV_BYTE_1_20);
    table.Add("CurveFit Pattern", &w.curveFitPattern, PV_LINE_PATTERN);
  }
  if (WrittenFrom(file, FileVersion(7, 0))) {
    table.Add("Static Grids", &w.staticGrids, PV_TRUE_FALSE);
    table.Add("PlusMark", &w.plusMark, PV_TRUE_FALSE);
  }
  if (docKind == kDocKindPerformance &&
      (analysisKind == kAnalysisHmDistortion || analysisKind == kAnalysisImDistortion) &&
      WrittenFrom(file, FileVersion(10, 0)))
    table.Add("Label Color Background", &w.labelColorBackground, PV_COLOR);
  if (WrittenFrom(file, FileVersion(8, 0))) {
    table.Add("MinorLog25", &w.minorLog25, PV_ON_OFF);
    table.Add("LabelMinor", &w.labelMinor, PV_ON_OFF);
  }
  if (WrittenFrom(file, FileVersion(9, 0))) {
    PlotDisplaySwitches& d = w.display;
    table.Add("DataPoints", &d.dataPoints, PV_TRUE_FALSE);
    table.Add("Token", &d.token, PV_TRUE_FALSE);
    table.Add("Ruler", &d.ruler, PV_TRUE_FALSE);
    table.Add("XAxisGrids", &d.xAxisGrids, PV_TRUE_FALSE);
    table.Add("YAxisGrids", &d.yAxisGrids, PV_TRUE_FALSE);
    table.Add("MinorLogGrids", &d.minorLogGrids, PV_TRUE_FALSE);
    table.Add("BaseLine", &d.baseLine, PV_TRUE_FALSE);
  }
  if (WrittenFrom(file, FileVersion(10, 0))) {
    table.Add("AlignZ", &w.alignZ, PV_TRUE_FALSE);
    table.Add("Align Cursors", &w.alignCursors, PV_TRUE_FALSE);
    table.Add("TagFormatX", &w.tagFormatX, PV_FORMAT_SPEC);
    table.Add("TagFormatY", &w.tagFormatY, PV_FORMAT_SPEC);
    table.Add("FormulaFormat", &w.formulaFormat, PV_FORMAT_SPEC);
  }
  if (BothWaysFrom(file, FileVersion(11, 0))) table.Add("EndMode", &w.endMode, PV_COMMAND);
  table.Add(old ? "Analysis Graph Background" : "Graph Background", &w.graphBackground, PV_COLOR);
  if (WrittenFrom(file, FileVersion(6, 0))) {
    table.Add("Tracker Intercept", &w.trackerIntercept, PV_TRUE_FALSE);
    table.Add("Tracker Mouse", &w.trackerMouse, PV_TRUE_FALSE);
    table.Add("Tracker Cursor", &w.trackerCursor, PV_TRUE_FALSE);
    if (docKind == kDocKindAnalysisPlot || docKind == kDocKindFFT)
      table.Add("Tracker Cursor BranchInfo", &w.trackerCursorBranchInfo, PV_TRUE_FALSE);
    table.Add("Horizontal Cursor", &w.horizontalCursor, PV_TRUE_FALSE);
  }
  if (file.Writing() && file.version < FileVersion(8, 0)) table.AddWrittenInt("ScaleColor", 1, PV_ON_OFF);
  table.Add("Same Y Scales", &w.sameYScales, PV_YES_NO);
  if (WrittenFrom(file, FileVersion(8, 0))) {
    table.Add("Enable X Scaling", &w.enableXScaling, PV_TRUE_FALSE);
    table.Add("Enable Y Scaling", &w.enableYScaling, PV_TRUE_FALSE);
    table.Add("Keep X Scales The Same", &w.keepXScalesSame, PV_TRUE_FALSE);
    table.Add("Number of Grids X", &w.gridsX, PV_INT);
    table.Add("Number of Grids Y", &w.gridsY, PV_INT);
  }
}

void AddCursorColorKeys(SectionFileContext& file, PlotWindowSettings& w, int analysisKind,
                        SettingsKeyTable& table) {
  table.Add("Cursor Select Color Primary", &w.cursorPrimary, PV_COLOR);
  table.Add("Cursor Select Color Secondary", &w.cursorSecondary, PV_COLOR);
  if (WrittenFrom(file, FileVersion(7, 0))) {
    table.Add("Data Point Labels Color Fore", &w.dataPointLabelsFore, PV_FONT);
    table.Add("Data Point Labels Color Back", &w.dataPointLabelsBack, PV_COLOR);
  }
  if (analysisKind != kAnalysisStability || !BothWaysFrom(file, FileVersion(11, 0))) return;
  table.Add("Margin Line", &w.marginLine, PV_TRUE_FALSE);
  table.Add("Margin Line Color", &w.marginLineColor, PV_COLOR);
  table.Add("Margin Line Pattern", &w.marginLinePattern, PV_LINE_PATTERN);
  table.Add("Margin Line Weight", &w.marginLineWeight, PV_BYTE_1_20);
  table.Add("Margin Text", &w.marginText, PV_TRUE_FALSE);
  table.Add("Margin Arrow", &w.marginArrow, PV_TRUE_FALSE);
  table.Add("Margin Arrow Color", &w.marginArrowColor, PV_COLOR);
  table.Add("Margin Arrow Pattern", &w.marginArrowPattern, PV_LINE_PATTERN);
  table.Add("Margin Arrow Weight", &w.marginArrowWeight, PV_BYTE_1_20);
  table.Add("Nyquist Text", &w.nyquistText, PV_TRUE_FALSE);
  // Written as a second "Margin Text" line; a reader hands a font-looking
  // value to it (ReadMarginTextKey) before the table sees the line.
  table.Add("Margin Text", &w.marginTextFont, PV_FONT);
  table.Add("Margin Text Back", &w.marginTextBack, PV_COLOR);
}

void NormalizePlotWindowSettings(PlotWindowSettings& w) {
  for (std::int32_t* flag :
       {&w.sameYScales, &w.enableXScaling, &w.enableYScaling, &w.keepXScalesSame, &w.staticGrids})
    if (*flag != 0 && *flag != 1) *flag = 0;
  if (w.gridsX < 2) w.gridsX = 2;
  if (w.gridsY < 2) w.gridsY = 2;
}

void NormalizeFFTSettings(FFTSettings& fft) {
  if (fft.nPts.empty()) fft.nPts = "8192";
  if (fft.autoScaleHarmonics.empty()) fft.autoScaleHarmonics = "10";
}

void ShiftOldGridPatterns(PlotWindowSettings& w) {
  if (w.gridWeight == 1 && w.gridPattern >= 1 && w.gridPattern <= 4) w.gridPattern += 5;
}

}  // namespace orvx
