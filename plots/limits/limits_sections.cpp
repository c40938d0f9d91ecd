#include "plots/limits/limits_sections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/old_circuit_format.h"
#include "circuit/file/result_windows.h"
#include "circuit/file/settings_codecs.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/str/str.h"
#include "engine/context/dc_sweep_settings.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_object_records.h"
#include "plots/limits/plot_row.h"
#include "plots/limits/statement_limits.h"
#include "plots/numeric_output/numeric_output_file.h"

namespace orvx {

namespace {

std::mutex g_lock;
LimitsDocResolver g_resolver;

const char* const kStateVarWords[] = {"Zero", "Read", "Leave", "Retrace"};
const char* const kRunOptionWords[] = {"Normal", "Save", "Retrieve", "Save V and I"};
const char* const kOldHmNames[] = {"F0", "ISource", "ISourceAmp", "Temp", "Cycles"};
const char* const kFirstValueWords[] = {"Mag", "MagDB", "Real", "None"};
const char* const kSecondValueWords[] = {"PhaseDeg", "PhaseRad", "Imag", "None"};

bool AtLeast(const CProfileFile& f, int major) { return f.version >= FileVersion(major, 0); }
bool Before(const CProfileFile& f, int major) { return f.version < FileVersion(major, 0); }

// Index of text in words, or keep when none.
int WordIndex(const char* text, const char* const* words, int n, int keep) {
  for (int i = 0; i < n; ++i)
    if (str_equal_nocase(text, words[i])) return i;
  return keep;
}

bool WrittenForTarget(const CircuitFileContext& file, const AnalysisSettings& s, int kind) {
  switch (kind) {
    case kAnalysisTransient:
    case kAnalysisAC:
    case kAnalysisDC:
      return Before(file, 8) || s.settingsPresent;
    case kAnalysisHmDistortion:
      return AtLeast(file, 8) && s.settingsPresent;
    case kAnalysisImDistortion:
      return AtLeast(file, 10) && s.settingsPresent;
    case kAnalysisStability:
      return AtLeast(file, 11) && s.settingsPresent;
    case kAnalysisDynamicAC:
    case kAnalysisDynamicDC:
      return AtLeast(file, 8);
    default:
      return false;
  }
}

void WriteLimitsOptions(CircuitFileContext& file, const AnalysisSettings& s, int kind) {
  if (Before(file, 9))
    file.WriteInt("OPT", static_cast<std::int32_t>(MakeLimitsOptWord(s, kind, file.version)));
  if (AtLeast(file, 8)) {
    file.WriteValue("StateVar",
                    kStateVarWords[s.stateVarOption >= 0 && s.stateVarOption < 4 ? s.stateVarOption : 0]);
    file.WriteValue("RunOption", kRunOptionWords[s.runOption >= 0 && s.runOption < 4 ? s.runOption : 0]);
  }
  if (AtLeast(file, 11) && s.runOption == 1)
    file.WriteValue("SaveMode", s.saveMode == 2 ? "SaveAll" : "SaveVandI");
  if (AtLeast(file, 7) && Before(file, 8) && s.window.plusMark) file.WriteBool("PLUSMARK", true);
  if (AtLeast(file, 6) && Before(file, 8))
    file.WriteBool("Horizontal Cursor", s.window.horizontalCursor != 0);
  if (AtLeast(file, 6)) file.WriteValue("Temperature Type", MethodText(s.temperatureMethod));
  if (AtLeast(file, 9)) file.WriteBool("Accumulate Plots", s.accumulatePlots != 0);
  if (AtLeast(file, 11)) file.WriteBool("IgnoreExprErrors", s.ignoreExprErrors != 0);
}

bool IsOldHmName(const char* name) {
  for (const char* old : kOldHmNames)
    if (!std::strcmp(old, name)) return true;
  return false;
}

// The live-analysis windows keep their own settings instead of limit texts.
void WriteDynamicLimits(CircuitFileContext& file, const AnalysisSettings& s, int kind) {
  const DynamicSettings& d = s.dynamic;
  if (!d.temp.empty()) file.WriteValue("Temp", d.temp.c_str());
  if (kind == kAnalysisDynamicAC) {
    if (!d.freqList.empty()) file.WriteValue("FreqList", d.freqList.c_str());
    if (!d.sliderPer.empty()) file.WriteValue("SliderPer", d.sliderPer.c_str());
    const int first = d.firstValue - kFirstValueMag, second = d.secondValue - kSecondValuePhaseDeg;
    if (first >= 0 && first < 4) file.WriteValue("FirstValueDisplay", kFirstValueWords[first]);
    if (second >= 0 && second < 4) file.WriteValue("SecondValueDisplay", kSecondValueWords[second]);
  } else if (!d.sliderPer.empty()) {
    file.WriteValue("SliderPer", d.sliderPer.c_str());
  }
  file.WriteBool("PlaceText", s.placeText != 0);
  WriteTextPosition(file, d.textPosition);
}

bool ReadDynamicKey(AnalysisSettings& s, int kind, const char* key, const char* value) {
  DynamicSettings& d = s.dynamic;
  if (!std::strcmp(key, "TEMP")) {
    d.temp = value;
  } else if (!std::strcmp(key, "SLIDERPER")) {
    d.sliderPer = value;
  } else if (!std::strcmp(key, "PLACETEXT")) {
    s.placeText = IsTrue(value);
  } else if (ReadTextPositionKey(key, value, d.textPosition)) {
  } else if (kind == kAnalysisDynamicAC && !std::strcmp(key, "FREQLIST")) {
    d.freqList = value;
  } else if (kind == kAnalysisDynamicAC && !std::strcmp(key, "FIRSTVALUEDISPLAY")) {
    d.firstValue = kFirstValueMag + WordIndex(value, kFirstValueWords, 4, d.firstValue - kFirstValueMag);
  } else if (kind == kAnalysisDynamicAC && !std::strcmp(key, "SECONDVALUEDISPLAY")) {
    d.secondValue =
        kSecondValuePhaseDeg + WordIndex(value, kSecondValueWords, 4, d.secondValue - kSecondValuePhaseDeg);
  } else {
    return false;
  }
  return true;
}

void WriteLimits(CircuitFileContext& file, CCirDoc& doc, int kind) {
  AnalysisSettings& s = *doc.Analysis(kind);
  if (kind == kAnalysisDynamicAC || kind == kAnalysisDynamicDC) {
    file.WriteSectionHeader("Limits");
    file.WriteAnalysis(kind);
    WriteDynamicLimits(file, s, kind);
    return;
  }
  CAnalysisLimitsDoc* limits = LimitsDocOf(&doc, kind);
  file.WriteSectionHeader("Limits");
  file.WriteAnalysis(kind);
  const int count = GetLimitFieldCount(kind);
  for (int n = 0; n < count && limits; ++n) {
    const char* name = GetLimitFieldName(kind, n);
    std::string text = limits->limitStrings[static_cast<std::size_t>(n)];
    if (kind == kAnalysisTransient && !std::strcmp(name, "RetraceRuns") && Before(file, 8)) continue;
    if (kind == kAnalysisHmDistortion && Before(file, 10) && !IsOldHmName(name)) continue;
    if (kind == kAnalysisDC && !std::strcmp(name, "I2") && file.version == FileVersion(5, 20) &&
        s.sweep2Type == 0)
      text = "None";
    if (!text.empty()) file.WriteValue(name, text.c_str());
  }
  switch (kind) {
    case kAnalysisAC:
    case kAnalysisStability:
      if (AtLeast(file, 8)) file.WriteValue("Sweep type", ScaleTypeName(s.sweepType));
      WriteLimitsOptions(file, s, kind);
      break;
    case kAnalysisDC:
      WriteLimitsOptions(file, s, kind);
      if (AtLeast(file, 6)) {
        file.WriteValue("Sweep1 type", ScaleTypeName(s.sweep1Type));
        file.WriteValue("Sweep2 type", ScaleTypeName(s.sweep2Type, true));
      }
      break;
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      if (kind == kAnalysisHmDistortion && AtLeast(file, 10))
        file.WriteValue("FreqMethod", MethodText(s.freqMethod));
      file.WriteValue("AmpMethod", MethodText(s.ampMethod));
      file.WriteBool("PlaceText", s.placeText != 0);
      WriteLimitsOptions(file, s, kind);
      break;
    default:
      WriteLimitsOptions(file, s, kind);
      break;
  }
}

// The options a [Limits] section of one analysis gave. Its plot document
// takes these from the settings record; an option the file left out keeps
// the document's own value (the record's defaults are the file's, not the
// document's).
struct LimitsOptionsRead {
  bool temperatureMethod = false, runSwitches = false, stateVariables = false, runOption = false,
       saveMode = false, accumulatePlots = false, ignoreExprErrors = false, sweepType = false,
       sweep1Type = false, sweep2Type = false, freqMethod = false, ampMethod = false;
};

// Bits of the packed option word of older files that carry the state
// variables, the run option and the AC sweep type; without them the word
// leaves those options as they were.
constexpr std::uint32_t kOptStateBits = 0xC00, kOptRunBits = 0x300, kOptSweepBits = 0x3000;

void ReadLimitsKey(CircuitFileContext& /*file*/, AnalysisSettings& s, CAnalysisLimitsDoc* limits, int kind,
                   const char* key, const char* value, LimitsOptionsRead& read) {
  if (kind == kAnalysisDynamicAC || kind == kAnalysisDynamicDC) {
    if (!ReadDynamicKey(s, kind, key, value) || !limits) return;
    // The mode's plot document edits what the file kept.
    if (!std::strcmp(key, "TEMP"))
      limits->dynamicTemperature = s.dynamic.temp;
    else if (!std::strcmp(key, "FREQLIST"))
      limits->dynamicFrequency = s.dynamic.freqList;
    else if (!std::strcmp(key, "SLIDERPER"))
      limits->dynamicThird = s.dynamic.sliderPer;
    else if (!std::strcmp(key, "PLACETEXT"))
      limits->showDynamicInfoText = s.placeText != 0 ? 1 : 0;
    return;
  }
  if (!std::strcmp(key, "TEMPERATURE TYPE")) {
    s.temperatureMethod = MethodFromText(value);
    read.temperatureMethod = true;
  } else if (!std::strcmp(key, "OPT")) {
    const auto word = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
    ApplyLimitsOptWord(s, kind, word);
    read.runSwitches = true;
    read.stateVariables = read.stateVariables || (word & kOptStateBits);
    read.runOption = read.runOption || (word & kOptRunBits);
    read.sweepType = read.sweepType || (kind == kAnalysisAC && (word & kOptSweepBits));
  } else if (!std::strcmp(key, "STATEVAR")) {
    s.stateVarOption = WordIndex(value, kStateVarWords, 4, s.stateVarOption);
    read.stateVariables = true;
  } else if (!std::strcmp(key, "RUNOPTION")) {
    s.runOption = WordIndex(value, kRunOptionWords, 4, s.runOption);
    read.runOption = true;
  } else if (!std::strcmp(key, "SAVEMODE")) {
    s.saveMode = str_equal_nocase(value, "SaveVandI") ? 1 : 2;
    read.saveMode = true;
  } else if (!std::strcmp(key, "ACCUMULATE PLOTS")) {
    s.accumulatePlots = IsTrue(value);
    read.accumulatePlots = true;
  } else if (!std::strcmp(key, "IGNOREEXPRERRORS")) {
    s.ignoreExprErrors = IsTrue(value);
    read.ignoreExprErrors = true;
  } else if (!std::strcmp(key, "PLUSMARK")) {
    s.window.plusMark = IsTrue(value);
  } else if (!std::strcmp(key, "HORIZONTAL CURSOR")) {
    s.window.horizontalCursor = IsTrue(value);
  } else if ((kind == kAnalysisAC || kind == kAnalysisStability) && !std::strcmp(key, "SWEEP TYPE")) {
    s.sweepType = ScaleTypeFromText(value);
    read.sweepType = true;
  } else if (kind == kAnalysisDC && !std::strcmp(key, "SWEEP1 TYPE")) {
    s.sweep1Type = ScaleTypeFromText(value);
    read.sweep1Type = true;
  } else if (kind == kAnalysisDC && !std::strcmp(key, "SWEEP2 TYPE")) {
    s.sweep2Type = ScaleTypeFromText(value);
    read.sweep2Type = true;
  } else if ((kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion) &&
             !std::strcmp(key, "PLACETEXT")) {
    s.placeText = IsTrue(value);
  } else if ((kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion) &&
             !std::strcmp(key, "FREQMETHOD")) {
    s.freqMethod = MethodFromText(value);
    read.freqMethod = true;
  } else if ((kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion) &&
             !std::strcmp(key, "AMPMETHOD")) {
    s.ampMethod = MethodFromText(value);
    read.ampMethod = true;
  } else if (limits) {
    const int count = GetLimitFieldCount(kind);
    for (int n = 0; n < count; ++n)
      if (str_equal_nocase(key, GetLimitFieldName(kind, n))) {
        limits->limitStrings[static_cast<std::size_t>(n)] = value;
        break;
      }
  }
}

// The run options of the per-analysis section (read before [Limits]) that
// the file version carries, for a document whose settings the file holds.
void TakeAnalysisRunOptions(const AnalysisSettings& s, int kind, std::uint32_t version,
                            CAnalysisLimitsDoc& doc) {
  if (!s.settingsPresent) return;
  doc.columnWidths = {s.monPageWidth,  s.monPlotWidth,   s.monExprXWidth,
                      s.monExprYWidth, s.monRangeXWidth, s.monRangeYWidth};
  doc.visibleRowCount = s.monMaxShow;
  // The Reduce Data Points settings of later runs (a file without them
  // keeps the document's own).
  if (s.reduceDisplay > 0) doc.displayReduction = s.reduceDisplay;
  if (s.reduceSave > 0) doc.stateSaveInterval = s.reduceSave;
  doc.freeAfterRun = s.reduceThrowDataOut != 0 ? 1 : 0;
  if (version >= FileVersion(9, 0)) {
    if (kind == kAnalysisTransient || kind == kAnalysisAC || IsDistortionAnalysis(kind) ||
        kind == kAnalysisStability)
      doc.transientRun.operatingPoint = s.run.operPoint;
    if (kind == kAnalysisTransient) doc.transientRun.operatingPointOnly = s.run.operPointOnly;
    doc.autoScaleOption = s.run.autoScaleRanges;
  }
  if (version >= FileVersion(10, 0)) {
    if (kind == kAnalysisTransient) doc.transientRun.fixedMaxStep = s.run.fixedTimeStep;
    if (kind == kAnalysisTransient || IsDistortionAnalysis(kind)) doc.pssEnabled = s.run.doPSS;
  }
}

// The analysis's [Monte Carlo Options] (read before [Limits]): on or off,
// the distribution, the number of runs, the seed, the performance
// expression, the zero-tolerance first run and the outlier rule; texts the
// file left empty keep the document's own.
void TakeMonteCarloOptions(const MonteCarloOptions& o, CAnalysisLimitsDoc& doc) {
  doc.monteCarloActive = (o.option & kMonteCarloOn) ? 1 : 0;
  if (o.option & kDistributionBits)
    doc.monteCarloOptions = (o.option & kDistributionBits) | (o.option & kMonteCarloOn);
  if (!o.runs.empty()) doc.runsText = o.runs;
  if (!o.seed.empty()) doc.seedText = o.seed;
  if (!o.performance.empty()) doc.performanceText = o.performance;
  doc.zeroTolerance = o.zeroTolerance;
  doc.eliminateOutliers = o.eliminateOutliers;
}

// The options of a [Limits] section into the analysis's plot document: what
// the run and the numeric output's "Limits" read.
void TakeLimitsOptions(const AnalysisSettings& s, int kind, const LimitsOptionsRead& read,
                       CAnalysisLimitsDoc& doc) {
  if (read.temperatureMethod) doc.temperatures.mode = s.temperatureMethod;
  if (read.runSwitches) {
    if (kind != kAnalysisDC) doc.transientRun.operatingPoint = s.run.operPoint;
    if (kind == kAnalysisTransient) doc.transientRun.operatingPointOnly = s.run.operPointOnly;
    doc.autoScaleOption = s.run.autoScaleRanges;
  }
  if (read.stateVariables) doc.stateVariableMode = s.stateVarOption;
  if (read.runOption) doc.stateMode = s.runOption;
  if (read.saveMode) doc.stateRecordKind = s.saveMode;
  if (read.accumulatePlots) doc.keepPreviousRuns = s.accumulatePlots;
  if (read.ignoreExprErrors) doc.ignoreExprErrors = s.ignoreExprErrors;
  if (read.sweepType) doc.chosenMethod = s.sweepType;
  if (read.sweep1Type) doc.sweepMethod[0] = s.sweep1Type;
  if (read.sweep2Type) doc.sweepMethod[1] = s.sweep2Type;
  if (read.freqMethod) doc.freqMethod = s.freqMethod;
  if (read.ampMethod) doc.ampMethod = s.ampMethod;
}

// The other way before a write: what the limits dialog edits lives in the
// plot documents, and the sections write the analysis records, so each
// record takes its document's options, column widths and shown rows first.
void GiveLimitsOptions(const CAnalysisLimitsDoc& doc, int kind, AnalysisSettings& s) {
  const auto& widths = doc.columnWidths;
  if (widths[0] > 0) {
    s.monPageWidth = widths[0];
    s.monPlotWidth = widths[1];
    s.monExprXWidth = widths[2];
    s.monExprYWidth = widths[3];
    s.monRangeXWidth = widths[4];
    s.monRangeYWidth = widths[5];
  }
  if (doc.visibleRowCount > 0) s.monMaxShow = doc.visibleRowCount;
  // Written only when they differ from what a read gives (an every-point
  // setting read from 0 stays 0), so an unchanged circuit saves the same.
  if (doc.displayReduction != std::max(1, s.reduceDisplay)) s.reduceDisplay = doc.displayReduction;
  if (doc.stateSaveInterval != std::max(1, s.reduceSave)) s.reduceSave = doc.stateSaveInterval;
  if (doc.freeAfterRun != (s.reduceThrowDataOut != 0 ? 1 : 0)) s.reduceThrowDataOut = doc.freeAfterRun;
  if (kind != kAnalysisDC) s.run.operPoint = doc.transientRun.operatingPoint;
  if (kind == kAnalysisTransient) {
    s.run.operPointOnly = doc.transientRun.operatingPointOnly;
    s.run.fixedTimeStep = doc.transientRun.fixedMaxStep;
  }
  if (kind == kAnalysisTransient || IsDistortionAnalysis(kind)) s.run.doPSS = doc.pssEnabled;
  s.run.autoScaleRanges = doc.autoScaleOption;
  s.temperatureMethod = doc.temperatures.mode;
  s.stateVarOption = doc.stateVariableMode;
  s.runOption = doc.stateMode;
  s.saveMode = doc.stateRecordKind;
  s.accumulatePlots = doc.keepPreviousRuns;
  s.ignoreExprErrors = doc.ignoreExprErrors;
  if (kind == kAnalysisAC || kind == kAnalysisStability) s.sweepType = doc.chosenMethod;
  if (kind == kAnalysisDC) {
    s.sweep1Type = doc.sweepMethod[0];
    s.sweep2Type = doc.sweepMethod[1];
  }
  if (IsDistortionAnalysis(kind)) {
    s.freqMethod = doc.freqMethod;
    s.ampMethod = doc.ampMethod;
  }
}

// The window's other colours: what the file held replaces the document's
// defaults.
void TakeWindowColours(const PlotWindowSettings& w, CAnalysisLimitsDoc& doc) {
  const auto colour = [](std::uint32_t from, std::uint32_t& to) {
    if (from != kNoColor) to = from;
  };
  std::uint32_t background = doc.BkColor();
  colour(w.background, background);
  doc.fonts[0].colour = static_cast<ColorValue>(background);
  PlotWindowColours& c = doc.windowColours;
  colour(w.selectColor, c.selectColour);
  colour(w.selectBoxColor, c.selectBoxColour);
  colour(w.anchorColor, c.anchorColour);
  if (w.trackerForeground.height != 0) c.trackerFont = w.trackerForeground;
  colour(w.trackerBackground, c.trackerBackground);
  colour(w.cursorPrimary, doc.cursorColours[0]);
  colour(w.cursorSecondary, doc.cursorColours[1]);
  if (w.dataPointLabelsFore.height != 0) c.dataLabelFont = w.dataPointLabelsFore;
  colour(w.dataPointLabelsBack, c.dataLabelBackground);
  StabilityMarginStyle& m = doc.marginStyle;
  if (w.marginLineColor != kNoColor) m.referencePen = {w.marginLineColor, w.marginLineWeight, w.marginLinePattern};
  if (w.marginArrowColor != kNoColor) m.arrowPen = {w.marginArrowColor, w.marginArrowWeight, w.marginArrowPattern};
  if (w.marginTextFont.height != 0) m.textFont = w.marginTextFont;
  colour(w.marginTextBack, m.textBackground);
  doc.windowColoursAsRead = CAnalysisLimitsDoc::WindowColoursRead{
      doc.BkColor(), c, {doc.cursorColours[0], doc.cursorColours[1]}, m};
}

// The plot's colours and pens as the colour page edits them live in the
// plot document; the analysis section keeps them under its window keys.
// A key the file did not hold leaves the document's default.
void TakePlotColours(const PlotWindowSettings& w, CAnalysisLimitsDoc& doc) {
  PlotStyle& style = doc.plotStyle;
  if (w.gridColor != kNoColor) {
    style.frameColour = w.gridColor;
    style.frameWidth = w.gridWeight;
    style.minorGridStyle = w.gridPattern;
  }
  if (w.graphBackground != kNoColor) style.backgroundColour = w.graphBackground;
  if (w.baselineColor != kNoColor) style.zeroLine = {w.baselineColor, w.baselineWeight, w.baselinePattern};
  if (w.curveFitColor != kNoColor) style.extraPen = {w.curveFitColor, w.curveFitWeight, w.curveFitPattern};
  if (w.font.height != 0) doc.documentFont = w.font;
  const FormatSpec* formats[3] = {&w.tagFormatX, &w.tagFormatY, &w.formulaFormat};
  for (int i = 0; i < 3; ++i)
    if (formats[i]->text[0]) style.numberFormats[i] = *formats[i];
  doc.plotStyleAsRead = style;
  doc.plotFontAsRead = doc.documentFont;
  TakeWindowColours(w, doc);
}

bool SamePen(const PlotPen& a, const PlotPen& b) {
  return a.colour == b.colour && a.width == b.width && a.style == b.style;
}

bool SameFont(const FontDesc& a, const FontDesc& b) { return !a.DiffersWithColour(b); }

void GiveWindowColours(const CAnalysisLimitsDoc& doc, PlotWindowSettings& w) {
  const auto& read = doc.windowColoursAsRead;
  const PlotWindowColours& c = doc.windowColours;
  const StabilityMarginStyle& m = doc.marginStyle;
  // A colour goes back when it changed since reading (all of a window that
  // was never read).
  const auto give = [&](std::uint32_t now, std::uint32_t then, std::uint32_t& to) {
    if (!read || now != then) to = now;
  };
  const CAnalysisLimitsDoc::WindowColoursRead r = read.value_or(CAnalysisLimitsDoc::WindowColoursRead{});
  give(doc.BkColor(), r.background, w.background);
  give(c.selectColour, r.colours.selectColour, w.selectColor);
  give(c.selectBoxColour, r.colours.selectBoxColour, w.selectBoxColor);
  give(c.anchorColour, r.colours.anchorColour, w.anchorColor);
  if (!read || !SameFont(c.trackerFont, r.colours.trackerFont)) w.trackerForeground = c.trackerFont;
  give(c.trackerBackground, r.colours.trackerBackground, w.trackerBackground);
  give(doc.cursorColours[0], r.cursors[0], w.cursorPrimary);
  give(doc.cursorColours[1], r.cursors[1], w.cursorSecondary);
  if (!read || !SameFont(c.dataLabelFont, r.colours.dataLabelFont)) w.dataPointLabelsFore = c.dataLabelFont;
  give(c.dataLabelBackground, r.colours.dataLabelBackground, w.dataPointLabelsBack);
  if (!read || !SamePen(m.referencePen, r.margins.referencePen)) {
    w.marginLineColor = m.referencePen.colour;
    w.marginLineWeight = m.referencePen.width;
    w.marginLinePattern = m.referencePen.style;
  }
  if (!read || !SamePen(m.arrowPen, r.margins.arrowPen)) {
    w.marginArrowColor = m.arrowPen.colour;
    w.marginArrowWeight = m.arrowPen.width;
    w.marginArrowPattern = m.arrowPen.style;
  }
  if (!read || !SameFont(m.textFont, r.margins.textFont)) w.marginTextFont = m.textFont;
  give(m.textBackground, r.margins.textBackground, w.marginTextBack);
}

// Only what changed since the file was read (everything of a plot that was
// never read) goes back to the window's keys.
void GivePlotColours(const CAnalysisLimitsDoc& doc, PlotWindowSettings& w) {
  const PlotStyle& style = doc.plotStyle;
  const std::optional<PlotStyle>& read = doc.plotStyleAsRead;
  if (!read || style.frameColour != read->frameColour || style.frameWidth != read->frameWidth ||
      style.minorGridStyle != read->minorGridStyle) {
    w.gridColor = style.frameColour;
    w.gridWeight = style.frameWidth;
    w.gridPattern = style.minorGridStyle;
  }
  if (!read || style.backgroundColour != read->backgroundColour) w.graphBackground = style.backgroundColour;
  if (!read || !SamePen(style.zeroLine, read->zeroLine)) {
    w.baselineColor = style.zeroLine.colour;
    w.baselineWeight = style.zeroLine.width;
    w.baselinePattern = style.zeroLine.style;
  }
  if (!read || !SamePen(style.extraPen, read->extraPen)) {
    w.curveFitColor = style.extraPen.colour;
    w.curveFitWeight = style.extraPen.width;
    w.curveFitPattern = style.extraPen.style;
  }
  if (doc.documentFont.height != 0 && (!read || !doc.documentFont.Equals(doc.plotFontAsRead)))
    w.font = doc.documentFont;
  FormatSpec* formats[3] = {&w.tagFormatX, &w.tagFormatY, &w.formulaFormat};
  for (int i = 0; i < 3; ++i)
    if (!read || std::string_view(style.numberFormats[i].text) != std::string_view(read->numberFormats[i].text))
      *formats[i] = style.numberFormats[i];
  GiveWindowColours(doc, w);
}

void GiveLimitsDocumentsBack(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  if (!doc) return;
  for (int kind = 0; kind <= kAnalysisStability; ++kind) {
    // (A plot window that was shown has its analysis's settings.)
    AnalysisSettings* s = doc->Analysis(kind);
    const CAnalysisLimitsDoc* limits = s ? LimitsDocOf(doc, kind) : nullptr;
    if (!limits) continue;
    GiveLimitsOptions(*limits, kind, *s);
    GiveNumericOutputSettings(limits->numericOut.settings, *s);
    GivePlotColours(*limits, s->window);
    GiveGraphicObjectsToFile(*limits, s->objects);
    // The objects are written with the analysis's settings.
    if (!s->objects.empty()) s->settingsPresent = 1;
  }
  // The dynamic modes' settings as their plot documents hold them.
  for (const int kind : {kAnalysisDynamicAC, kAnalysisDynamicDC}) {
    AnalysisSettings* s = doc->Analysis(kind);
    const CAnalysisLimitsDoc* limits = s ? LimitsDocOf(doc, kind) : nullptr;
    if (!limits) continue;
    s->dynamic.temp = limits->dynamicTemperature;
    s->dynamic.sliderPer = limits->dynamicThird;
    s->placeText = limits->showDynamicInfoText != 0 ? 1 : 0;
    if (kind == kAnalysisDynamicAC) s->dynamic.freqList = limits->dynamicFrequency;
  }
}

// The stepping records of a read file ([Stepping] comes after [Limits])
// into the plot documents of the analyses whose settings the file holds. A
// record without a method line is linear: the writer leaves Linear out.
void TakeSteppingRecords(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  if (!doc || file.Has(kOpenNoAnalysisWindows)) return;
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    const AnalysisSettings* s = doc->Analysis(kind);
    CAnalysisLimitsDoc* target = s && s->settingsPresent ? LimitsDocOf(doc, kind) : nullptr;
    if (!target) continue;
    for (int i = 0; i < kStepFileRecords; ++i) {
      const StepRecord& r = s->steps[i];
      ParamRef& step = target->stepRecords[i];
      step = ParamRef{};
      step.name = r.name;
      step.parameter = r.param;
      step.fromText = r.from;
      step.toText = r.to;
      step.stepText = r.value;
      step.flags = static_cast<std::uint32_t>(r.flags);
      if (!(r.flags & (kStepLog | kStepList))) step.flags |= kStepLinear;
    }
    target->simultaneousStepping = s->simultaneous;
  }
}

// ---------------------------------------------------------------- old layout

// The analysis windows of the old token layout: the transient, AC and DC
// windows' limit texts, option words, curve rows, Monte Carlo and DSP
// settings, and one stepping row shared by all windows.
constexpr int kOldWindows = 3;
constexpr int kOldLimitTexts[kOldWindows] = {4, 6, 7};
constexpr std::uint16_t kOldRowColourBits = 0xF;
constexpr std::uint16_t kOldRowStepped = 0x10;

int OldRowCount(const CAnalysisLimitsDoc& limits) {
  int n = 0;
  while (n < limits.PlotRowCount() && limits.rows[static_cast<std::size_t>(n)].parentRow < 0) ++n;
  return n;
}

void GatherOldRow(const PlotRow& row, OldCurveRow& out) {
  out.flags =
      static_cast<std::uint16_t>((row.options & ~kOldRowColourBits) |
                                 (NearestPaletteIndex(row.style.lineColor, true) & kOldRowColourBits));
  out.plotGroup = PlotNumberIsSet(row) ? static_cast<int>(std::strtol(row.plotNumber, nullptr, 10)) : 0;
  out.x = row.xExp;
  out.y = row.yExp;
  out.xRange = row.xRng;
  out.yRange = row.yRng;
  out.format = row.formats.first[1].text;
  out.digits = row.formats.first[1].digits;
  out.lineWidth = row.style.lineWidth;
}

void ApplyOldRow(const OldCurveRow& in, bool version4, PlotRow& row) {
  row.options = static_cast<std::uint16_t>(in.flags & ~kOldRowColourBits);
  // 4.0 files kept no curve colours: every curve takes the automatic one.
  row.style.lineColor = version4 ? ColorNone : PaletteColor(in.flags & kOldRowColourBits);
  row.style.lineWidth = std::clamp(in.lineWidth, 1, 10);
  SetPlotRowGroup(&row, std::clamp(in.plotGroup, 0, kMaxPlotNumber));
  row.xExp = in.x;
  row.yExp = in.y;
  row.xRng = in.xRange;
  row.yRng = in.yRange;
  // The one format of the old row is the Y scale's; the X scale copies it
  // and the values get two digits.
  // "5.%d": a field width, then the digits and the style letter.
  std::string format = in.format;
  if (const std::size_t dot = format.find('.'); dot != std::string::npos) format.erase(0, dot + 1);
  SetFormatSpec(&row.formats.first[1], format.substr(0, sizeof row.formats.first[1].text - 1).c_str());
  row.formats.first[0] = row.formats.first[1];
  SetFormatSpec(&row.formats.second[0], "2");
  SetFormatSpec(&row.formats.second[1], "2");
  row.defined = 1;
}

void GatherOldAnalysis(CCirDoc& doc, OldAnalysisBlocks& blocks) {
  std::vector<std::uint16_t> rowFlags[6];
  for (int w = 0; w < kOldWindows; ++w) {
    OldAnalysisWindow& window = blocks.windows[w];
    const AnalysisSettings* s = doc.Analysis(w);
    CAnalysisLimitsDoc* limits = LimitsDocOf(&doc, w);
    window.limits.assign(static_cast<std::size_t>(kOldLimitTexts[w]), std::string());
    if (limits)
      for (int k = 0; k < kOldLimitTexts[w]; ++k)
        window.limits[static_cast<std::size_t>(k)] = limits->limitStrings[static_cast<std::size_t>(k)];
    if (w == kAnalysisDC && (!s || s->sweep2Type == 0)) window.limits[1] = "None";
    if (s) {
      window.options = MakeLimitsOptWord(*s, w, kOldLayoutWriteVersion);
      window.monteCarloOption = s->monteCarlo.option;
      window.monteCarloRuns = s->monteCarlo.runs;
      window.dspEnabled = s->fftStatus != 0;
      window.dsp[0] = s->fft.max;
      window.dsp[1] = s->fft.min;
      window.dsp[2] = s->fft.nPts;
    }
    window.rows.clear();
    const int count = limits ? OldRowCount(*limits) : 0;
    for (int n = 0; n < count; ++n) {
      OldCurveRow row;
      GatherOldRow(limits->rows[static_cast<std::size_t>(n)], row);
      window.rows.push_back(row);
      rowFlags[w].push_back(row.flags);
    }
  }
  for (int w = kOldWindows; w < 6; ++w)
    if (CAnalysisLimitsDoc* limits = LimitsDocOf(&doc, w))
      for (int n = 0; n < OldRowCount(*limits); ++n)
        rowFlags[w].push_back(limits->rows[static_cast<std::size_t>(n)].options);
  // The layout keeps one stepping row: the one of the window that steps most.
  const AnalysisSettings* stepping = doc.Analysis(PickBusiestAnalysisWindow(rowFlags));
  if (!stepping) stepping = doc.Analysis(kAnalysisTransient);
  if (stepping) {
    const StepRecord& r = stepping->steps[0];
    const std::string* texts[5] = {&r.name, &r.param, &r.from, &r.to, &r.value};
    for (int k = 0; k < 5; ++k) blocks.stepping[k] = *texts[k];
    blocks.steppingKind = (r.flags & kStepModel) ? kStepModel : kStepComponent;
    blocks.steppingFlags = r.flags;
  }
}

// The text before and after the first comma outside parentheses; false
// without one.
bool SplitAtTopComma(const std::string& text, std::string* first, std::string* rest) {
  int depth = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '(') ++depth;
    if (text[k] == ')') --depth;
    if (text[k] == ',' && depth == 0) {
      *first = text.substr(0, k);
      *rest = text.substr(k + 1);
      return true;
    }
  }
  return false;
}

// The limit text of the field of that name in a window's limit texts.
std::string LimitTextNamed(const CAnalysisLimitsDoc& limits, int kind, const char* name) {
  for (int n = 0; n < GetLimitFieldCount(kind); ++n)
    if (str_equal_nocase(GetLimitFieldName(kind, n), name)) return limits.limitStrings[static_cast<std::size_t>(n)];
  return {};
}

// A name a window's range texts use for one of its own limits, with the
// value the window's limit texts give it.
struct LimitValue {
  const char* name;
  double value;
};

// TMAX and TSTART (and the older TMIN) from the transient time range, FMAX
// and FMIN from the AC frequency range, DCMAX and DCMIN from the DC first
// sweep range; a bound that does not evaluate is left out.
std::vector<LimitValue> WindowLimitValues(int kind, const CAnalysisLimitsDoc& limits) {
  const char* field = kind == kAnalysisTransient ? "TRange"
                      : kind == kAnalysisAC      ? "FRange"
                      : kind == kAnalysisDC      ? "I1Range"
                                                 : nullptr;
  std::vector<LimitValue> values;
  if (!field) return values;
  std::string range;
  for (int n = 0; n < GetLimitFieldCount(kind); ++n)
    if (str_equal_nocase(GetLimitFieldName(kind, n), field))
      range = limits.limitStrings[static_cast<std::size_t>(n)];
  std::string high = range, low = "0", rest;
  std::string step;
  if (SplitAtTopComma(range, &high, &rest) && !SplitAtTopComma(rest, &low, &step)) low = rest;
  std::string error;
  const double highValue = EvaluateTextDefault(high.c_str(), &error);
  const bool highOk = error.empty() && std::isfinite(highValue);
  error.clear();
  const double lowValue = EvaluateTextDefault(low.c_str(), &error);
  const bool lowOk = error.empty() && std::isfinite(lowValue);
  const char* const names[3][2] = {{"TMAX", "TSTART"}, {"FMAX", "FMIN"}, {"DCMAX", "DCMIN"}};
  if (highOk) values.push_back({names[kind][0], highValue});
  if (lowOk) values.push_back({names[kind][1], lowValue});
  if (lowOk && kind == kAnalysisTransient) values.push_back({"TMIN", lowValue});
  return values;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every whole-word use of the limits' names (any case) replaced by its value.
std::string WithLimitValues(const std::string& text, const std::vector<LimitValue>& values) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    if (!IsNameChar(text[k])) {
      out += text[k++];
      continue;
    }
    std::size_t end = k;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    const std::string word = text.substr(k, end - k);
    const LimitValue* hit = nullptr;
    for (const LimitValue& v : values)
      if (str_equal_nocase(word.c_str(), v.name)) hit = &v;
    if (hit) {
      char number[40];
      std::snprintf(number, sizeof number, "(%.17g)", hit->value);
      out += number;
    } else {
      out += word;
    }
    k = end;
  }
  return out;
}

// Files of this age kept no grid spacing: a linear axis whose range has two
// bounds that evaluate (with the window's own limits for the names of its
// limits) gets the range's width over the window's divisions.
void OldGridSpacing(const std::string& range, int divisions, const std::vector<LimitValue>& limits,
                    std::string* spacing) {
  if (range.empty() || str_equal_nocase(range.c_str(), "Auto") || str_equal_nocase(range.c_str(), "N/A") ||
      divisions <= 0)
    return;
  std::string first, second;
  if (!SplitAtTopComma(range, &first, &second)) return;
  std::string error;
  const double high = EvaluateTextDefault(WithLimitValues(first, limits).c_str(), &error);
  if (!error.empty()) return;
  const double low = EvaluateTextDefault(WithLimitValues(second, limits).c_str(), &error);
  if (!error.empty() || !std::isfinite(high - low) || high == low) return;
  char text[40];
  std::snprintf(text, sizeof text, "%g", std::fabs(high - low) / divisions);
  *spacing = text;
}

// The grid spacing of every linear axis of the window's rows (above).
void OldGridSpacings(CAnalysisLimitsDoc& limits, int kind, const PlotWindowSettings& window) {
  const std::vector<LimitValue> values = WindowLimitValues(kind, limits);
  for (int n = 0; n < limits.PlotRowCount(); ++n) {
    PlotRow& row = limits.rows[static_cast<std::size_t>(n)];
    if (row.options & kRowLinearX) OldGridSpacing(row.xRng, window.gridsX, values, &row.rangeGridX);
    if (row.options & kRowLinearY) OldGridSpacing(row.yRng, window.gridsY, values, &row.rangeGridY);
  }
}

void ApplyOldAnalysis(CCirDoc& doc, const OldAnalysisBlocks& blocks) {
  const bool version4 = blocks.version == FileVersion(4, 0);
  for (int w = 0; w < kOldWindows; ++w) {
    const OldAnalysisWindow& window = blocks.windows[w];
    AnalysisSettings* s = doc.EnsureAnalysis(w);
    if (!s) continue;
    s->settingsPresent = 1;
    ApplyLimitsOptWord(*s, w, window.options);
    if (window.monteCarloOption || !window.monteCarloRuns.empty()) {
      s->monteCarlo.option = window.monteCarloOption;
      s->monteCarlo.runs = window.monteCarloRuns;
    }
    if (w < 2 && window.dspEnabled) {
      s->fftStatus = 1;
      s->fft.max = window.dsp[0];
      s->fft.min = window.dsp[1];
      s->fft.nPts = window.dsp[2];
    }
    const std::string second = window.limits.size() > 1 ? window.limits[1] : std::string();
    if (w == kAnalysisDC) s->sweep2Type = !second.empty() && second != "None" && second != "0" ? 1 : 0;
    CAnalysisLimitsDoc* limits = LimitsDocOf(&doc, w);
    if (!limits) continue;
    const int texts = std::min<int>(static_cast<int>(window.limits.size()), GetLimitFieldCount(w));
    for (int k = 0; k < texts; ++k)
      limits->limitStrings[static_cast<std::size_t>(k)] = window.limits[static_cast<std::size_t>(k)];
    const int count = std::min<int>(static_cast<int>(window.rows.size()), static_cast<int>(kMaxWindowCurves));
    if (limits->SetPlotRowCount(0) || limits->SetPlotRowCount(count)) continue;
    for (int n = 0; n < count; ++n) {
      PlotRow& row = limits->rows[static_cast<std::size_t>(n)];
      InitPlotRow(&row, n);
      ApplyOldRow(window.rows[static_cast<std::size_t>(n)], version4, row);
    }
    OldGridSpacings(*limits, w, s->window);
    // The layout kept no curve ids: every row gets its own.
    for (int n = 0; n < count; ++n) limits->rows[static_cast<std::size_t>(n)].aliasId = -1;
    for (int n = 0; n < count; ++n)
      limits->rows[static_cast<std::size_t>(n)].aliasId = limits->NextAliasID(0);
    // Files of this age made no rows of their own for a window without any.
    if (count == 0 && w != kAnalysisDC && !blocks.hiddenLoad && limits->SetPlotRowCount(1) == 0) {
      InitPlotRow(&limits->rows[0], 0);
      limits->rows[0].options = kRowLinearX | kRowLinearY;
    }
    LimitsOptionsRead read;
    read.runSwitches = read.stateVariables = read.runOption = true;
    read.sweepType = w == kAnalysisAC;
    read.sweep2Type = w == kAnalysisDC;
    TakeMonteCarloOptions(s->monteCarlo, *limits);
    TakeLimitsOptions(*s, w, read, *limits);
  }
  // One stepping row for every window (the stepping records go to the plot
  // documents when the load completes).
  for (int kind = 0; kind < 6; ++kind) {
    AnalysisSettings* s = doc.EnsureAnalysis(kind);
    if (!s) continue;
    StepRecord& r = s->steps[0];
    r.name = blocks.stepping[0];
    r.param = blocks.stepping[1];
    r.from = blocks.stepping[2];
    r.to = blocks.stepping[3];
    r.value = blocks.stepping[4];
    r.flags = blocks.steppingFlags ? blocks.steppingFlags : r.flags;
  }
}

// ------------------------------------------------------ after every read

void ReplaceTMin(std::string* text) {
  if (text->find("TMIN") != std::string::npos) *text = TMinAsTStart(*text);
}

// The conversions of the plot documents' rows after a file of any layout
// was read, in their order: the older name of the transient start time
// (sectioned files up to 9.0; the old layout's reader renamed it already),
// the grid spacing that files up to 6.0 did not keep, the default rows of
// files before 8.0, one curve id per
// row with the row's indices and line width in range, and the
// numeric-output formats that files before 10.0 did not keep.
void ConvertLoadedWindowData(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  if (!doc) return;
  const std::uint32_t v = file.version;
  const bool sectioned = v >= kCircuitVersionFirstSectioned;
  const bool windows = !file.Has(kOpenNoAnalysisWindows);
  if (sectioned && windows && v <= FileVersion(9, 0)) {
    if (CAnalysisLimitsDoc* tran = LimitsDocOf(doc, kAnalysisTransient)) {
      for (PlotRow& row : tran->rows) {
        ReplaceTMin(&row.xRng);
        ReplaceTMin(&row.yRng);
      }
      if (v < FileVersion(10, 0))
        for (std::string& text : tran->limitStrings) ReplaceTMin(&text);
    }
    for (int kind = 0; kind < kAnalysisKindCount; ++kind)
      if (AnalysisSettings* s = doc->Analysis(kind))
        for (StepRecord& r : s->steps)
          for (std::string* text : {&r.name, &r.param, &r.from, &r.to, &r.value}) ReplaceTMin(text);
  }
  // The Fourier bounds were written with the older name before 10.0 as well;
  // read back unchanged they would not evaluate.
  if (sectioned && windows && v < FileVersion(10, 0)) {
    for (int kind = 0; kind < kAnalysisKindCount; ++kind)
      if (AnalysisSettings* s = doc->Analysis(kind)) {
        ReplaceTMin(&s->fft.min);
        ReplaceTMin(&s->fft.max);
      }
    if (doc->resultWindows)
      for (auto& window : doc->resultWindows->fft) {
        ReplaceTMin(&window->fft.min);
        ReplaceTMin(&window->fft.max);
      }
  }
  if (sectioned && windows && v <= FileVersion(6, 0))
    for (int kind = kAnalysisTransient; kind <= kAnalysisDC; ++kind) {
      CAnalysisLimitsDoc* limits = LimitsDocOf(doc, kind);
      const AnalysisSettings* s = doc->Analysis(kind);
      if (limits && s) OldGridSpacings(*limits, kind, s->window);
    }
  // Files before 8.0 made no rows of their own for a transient or AC window
  // without any (the old layout's windows got theirs when they were read).
  if (sectioned && windows && v < FileVersion(8, 0) && !file.Has(kOpenHidden))
    for (int kind : {kAnalysisTransient, kAnalysisAC}) {
      CAnalysisLimitsDoc* limits = LimitsDocOf(doc, kind);
      if (limits && limits->PlotRowCount() == 0 && limits->SetPlotRowCount(1) == 0) {
        InitPlotRow(&limits->rows[0], 0);
        limits->rows[0].options = kRowLinearX | kRowLinearY;
      }
    }
  for (int kind = 0; kind < kResultAnalysisKinds; ++kind) {
    CAnalysisLimitsDoc* limits = LimitsDocOf(doc, kind);
    if (!limits) continue;
    const int count = limits->PlotRowCount();
    for (int n = 0; n < count; ++n) {
      PlotRow& row = limits->rows[static_cast<std::size_t>(n)];
      // A row without an id (-1) gets one when the document is next set up.
      bool shared = false;
      for (int m = 0; m < n && !shared && row.aliasId >= 0; ++m)
        shared = limits->rows[static_cast<std::size_t>(m)].aliasId == row.aliasId;
      if (shared) {
        row.aliasId = -1;
        row.aliasId = limits->NextAliasID(0);
      }
      // Both index tables: a negative one would read before them.
      row.numOutOrder = std::max(row.numOutOrder, 0);
      row.chartType = std::max(row.chartType, 0);
      row.style.lineWidth = std::clamp(row.style.lineWidth, 1, 10);
      if (v < FileVersion(10, 0) && windows) {
        row.formats.third[0] = row.formats.second[0];
        row.formats.third[1] = row.formats.second[1];
      }
    }
  }
  if (v < FileVersion(10, 0) && windows && doc->resultWindows) {
    ResultWindows& results = *doc->resultWindows;
    auto copyFormats = [](ResultWindow& window) {
      for (ResultCurve& curve : window.curves) {
        curve.formats.numOut[0] = curve.formats.value[0];
        curve.formats.numOut[1] = curve.formats.value[1];
      }
    };
    for (auto& window : results.fft) copyFormats(*window);
    for (auto& list : results.performance)
      for (auto& window : list) copyFormats(*window);
  }
}

// The objects read for each analysis window go to its plot document.
void TakeGraphicObjects(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  if (!doc || file.Has(kOpenNoAnalysisWindows)) return;
  for (int kind = 0; kind <= kAnalysisStability; ++kind) {
    const AnalysisSettings* s = doc->Analysis(kind);
    CAnalysisLimitsDoc* target = s ? LimitsDocOf(doc, kind) : nullptr;
    if (!target) continue;
    if (const int rc = TakeGraphicObjectsFromFile(s->objects, *target); rc && !file.status) file.status = rc;
    TakePlotColours(s->window, *target);
  }
}

void FinishLoadedCircuit(CircuitFileContext& file) {
  ConvertLoadedWindowData(file);
  TakeSteppingRecords(file);
  TakeGraphicObjects(file);
}

}  // namespace

CAnalysisLimitsDoc* LimitsDocOf(CCirDoc* circuit, int kind) {
  LimitsDocResolver resolver;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    resolver = g_resolver;
  }
  return resolver ? resolver(circuit, kind) : nullptr;
}

void SetLimitsDocResolver(LimitsDocResolver resolver) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_resolver = std::move(resolver);
}

int ReadWriteLimitsSection(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  bool any = false;
  for (int kind = 0; doc && kind < kAnalysisKindCount; ++kind) any = any || doc->Analysis(kind);
  if (!doc || file.Has(kOpenNoAnalysisWindows) || (file.Writing() && !any))
    return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing()) {
    for (int kind = 0; kind <= kAnalysisDynamicDC; ++kind) {
      const AnalysisSettings* s = doc->Analysis(kind);
      if (s && WrittenForTarget(file, *s, kind)) {
        WriteLimits(file, *doc, kind);
        CAnalysisLimitsDoc* limits = kind <= kAnalysisStability ? LimitsDocOf(doc, kind) : nullptr;
        if (limits) WriteWaveFormSections(file, *limits, kind);
      }
      if (file.status) return file.status;
    }
    return file.status;
  }
  AnalysisSettings* selected = nullptr;
  CAnalysisLimitsDoc* limits = nullptr;
  int kind = -1;
  LimitsOptionsRead read[kAnalysisKindCount];
  char* key = nullptr;
  char* value = nullptr;
  while (file.NextEntry()) {
    file.SplitCurrentLine(&key, &value);
    if (!std::strcmp(key, "ANALYSIS")) {
      kind = AnalysisFromKeyword(value);
      // The limits of an analysis whose section came first or not at all.
      selected = kind >= 0 && kind <= kAnalysisDynamicDC ? doc->EnsureAnalysis(kind) : nullptr;
      limits = selected ? LimitsDocOf(doc, kind) : nullptr;
      continue;
    }
    if (selected) ReadLimitsKey(file, *selected, limits, kind, key, value, read[kind]);
  }
  if (selected && file.version == FileVersion(5, 20) && kind == kAnalysisDC) {
    const std::string i2 = limits ? limits->limitStrings[1] : std::string();
    selected->sweep1Type = 0;
    selected->sweep2Type = !i2.empty() && i2 != "None" && i2 != "0" ? 1 : 0;
    read[kind].sweep1Type = read[kind].sweep2Type = true;
  }
  // The analysis sections came first: their numeric-output settings and run
  // options go to the plot documents now that the documents are known, then
  // what this section gave.
  for (int k = 0; k <= kAnalysisStability; ++k) {
    const AnalysisSettings* s = doc->Analysis(k);
    CAnalysisLimitsDoc* target = s ? LimitsDocOf(doc, k) : nullptr;
    if (!target) continue;
    if (s->settingsPresent) {
      // A DC section has no operating-point switch: the document keeps its
      // own (the DC report always has that part).
      const std::int32_t operatingPoint = target->numericOut.settings.operatingPoint;
      TakeNumericOutputSettings(*s, target->numericOut.settings);
      if (k == kAnalysisDC) target->numericOut.settings.operatingPoint = operatingPoint;
    }
    TakeAnalysisRunOptions(*s, k, file.version, *target);
    TakeMonteCarloOptions(s->monteCarlo, *target);
    TakeLimitsOptions(*s, k, read[k], *target);
  }
  // The dynamic AC display's two quantities, for the document it runs on.
  if (const AnalysisSettings* s = doc->Analysis(kAnalysisDynamicAC)) {
    if (CAnalysisLimitsDoc* target = LimitsDocOf(doc, kAnalysisDynamicAC)) {
      target->displayQuantities[0] = s->dynamic.firstValue;
      target->displayQuantities[1] = s->dynamic.secondValue;
    }
  }
  return file.status;
}

void RegisterLimitsSections() {
  RegisterCircuitSectionHandler(kSecLimits, ReadWriteLimitsSection);
  RegisterCircuitSectionHandler(kSecWaveForm, ReadWriteWaveFormSection);
  SetCircuitLoadedHandler(FinishLoadedCircuit);
  SetCircuitSavingHandler(GiveLimitsDocumentsBack);
  SetOldAnalysisHooks({GatherOldAnalysis, ApplyOldAnalysis});
}

}  // namespace orvx

namespace orvx {

CircuitAnalysisLimits ExportLimitsOfCircuit(CCirDoc* circuit) {
  CircuitAnalysisLimits out;
  if (!circuit) return out;
  for (int kind = kAnalysisTransient; kind <= kAnalysisDC; ++kind) {
    const CAnalysisLimitsDoc* limits = LimitsDocOf(circuit, kind);
    if (!limits) continue;
    out.fromDocuments = true;
    AnalysisStatementLimits& d = out.documents[kind];
    d = StatementLimitsOf(*limits);
    // The row states: a row switched off for the netlist writes no item.
    for (std::size_t r = 0; r < d.rows.size() && r < limits->rows.size(); ++r)
      d.rows[r].state = limits->rows[r].enable == 2 ? 2 : 0;
    if (const AnalysisSettings* settings = circuit->Analysis(kind)) {
      d.transientOpOptions[0] = settings->run.operPoint;
      d.transientOpOptions[1] = settings->run.operPointOnly;
      d.acStepKind = settings->sweepType == kSweepLinear ? 1 : 2;
      // A DC sweep's scale; a second sweep only when it names a variable.
      const auto method = [](int scale) { return scale == kSweepLog ? 2 : scale == kSweepList ? 3 : 1; };
      d.dcSweepMethods[0] = method(settings->sweep1Type);
      const std::string second = LimitTextNamed(*limits, kind, "I2");
      d.dcSweepMethods[1] = second.empty() || str_equal_nocase(second, "NONE") ? 0 : method(settings->sweep2Type);
      for (const std::string& w : settings->watch.expressions)
        if (!w.empty()) d.watchList.push_back(w);
    }
  }
  const TransferFunctionSettings& tf = circuit->fileSettings.transferFunction;
  out.tfOutput = tf.outputs[0];
  out.tfInput = tf.inputSource;
  return out;
}

}  // namespace orvx
