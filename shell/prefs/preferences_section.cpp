#include "shell/prefs/preferences_section.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "core/files/spice_dialect.h"
#include "core/profile/key_bindings.h"
#include "core/profile/palette.h"
#include "core/profile/profile_names.h"
#include "engine/context/run_host.h"
#include "engine/spice/model_text.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

constexpr int kFloatingNodesCheck = 5658;
constexpr int kCheckDcPathToGround = 5656;
constexpr std::uint32_t kVersion8 = 0x80000;
constexpr std::uint32_t kVersion9 = 0x90000;

std::map<int, std::string>& GlobalSettings() {
  static std::map<int, std::string> values;
  return values;
}
std::function<void(int, const char*)>& GlobalSink() {
  static std::function<void(int, const char*)> sink;
  return sink;
}
void SetGlobalSetting(int id, bool on) {
  GlobalSettings()[id].assign(1, on ? '1' : '0');
  if (GlobalSink()) GlobalSink()(id, on ? "1" : "0");
}

// The table under construction; composed key names live as long as it.
struct Table {
  std::vector<ProfileKeyBinding> rows;
  std::deque<std::string> names;
  void Add(const char* key, void* target, std::int32_t type) { rows.push_back({key, target, nullptr, type}); }
  void Heading(const char* name) { Add(name, nullptr, PV_COMMENT); }
  void Composed(const char* prefix, const char* suffix, void* target, std::int32_t type) {
    names.push_back(std::string(prefix) + suffix);
    Add(names.back().c_str(), target, type);
  }
};

void AddLine(Table& t, const char* prefix, const char* what, LineStyle& line, bool colorKey) {
  const std::string base(what);
  t.Composed(prefix, (base + (colorKey ? " Color" : "")).c_str(), &line.color, PV_COLOR);
  t.Composed(prefix, (base + " Weight").c_str(), &line.weight, PV_BYTE_1_20);
  t.Composed(prefix, (base + " Pattern").c_str(), &line.pattern, PV_LINE_PATTERN);
}

void AppendPlotFormatBindings(Table& t, PlotFormat& f, const char* prefix) {
  PlotNumberFormats& n = f.axis.formats;
  t.Composed(prefix, " ScaleFormatX", &n.first[0], PV_FORMAT_SPEC);
  t.Composed(prefix, " ScaleFormatY", &n.first[1], PV_FORMAT_SPEC);
  t.Composed(prefix, " ValueFormatX", &n.second[0], PV_FORMAT_SPEC);
  t.Composed(prefix, " ValueFormatY", &n.second[1], PV_FORMAT_SPEC);
  t.Composed(prefix, " NumOutFormatX", &n.third[0], PV_FORMAT_SPEC);
  t.Composed(prefix, " NumOutFormatY", &n.third[1], PV_FORMAT_SPEC);
  t.Composed(prefix, " ScaleFactorX", &f.axis.scaleFactor[0], PV_QUOTED_CSTRING);
  t.Composed(prefix, " ScaleFactorY", &f.axis.scaleFactor[1], PV_QUOTED_CSTRING);
  t.Composed(prefix, " ScaleUnitX", &f.axis.scaleUnit[0], PV_QUOTED_CSTRING);
  t.Composed(prefix, " ScaleUnitY", &f.axis.scaleUnit[1], PV_QUOTED_CSTRING);
  t.Composed(prefix, " Grid", &f.grid.color, PV_COLOR);
  t.Composed(prefix, " Grid Weight", &f.grid.weight, PV_BYTE_1_20);
  t.Composed(prefix, " Grid Pattern", &f.grid.pattern, PV_LINE_PATTERN);
  std::int32_t* s = f.scaling.values.data();
  t.Composed(prefix, " Enable X Scaling", &s[kEnableX], PV_TRUE_FALSE);
  t.Composed(prefix, " Enable Y Scaling", &s[kEnableY], PV_TRUE_FALSE);
  t.Composed(prefix, " Keep X Scales The Same", &s[kKeepXSame], PV_TRUE_FALSE);
  t.Composed(prefix, " Static Grids", &s[kStaticGrids], PV_TRUE_FALSE);
  t.Composed(prefix, " Same Y Scales", &s[kSameYScales], PV_TRUE_FALSE);
  t.Composed(prefix, " Number of Grids X", &s[kGridsX], PV_INT);
  t.Composed(prefix, " Number of Grids Y", &s[kGridsY], PV_INT);
  t.Composed(prefix, " Window Background", &f.windowFonts[kWindowBackground], PV_FONT);
  t.Composed(prefix, " Text", &f.windowFonts[kWindowText], PV_FONT);
  t.Composed(prefix, " Select", &f.windowFonts[kWindowSelect], PV_FONT);
  t.Composed(prefix, " Select Box", &f.windowFonts[kWindowSelectBox], PV_FONT);
  t.Composed(prefix, " Graph Background", &f.graphBackground, PV_FONT);
  AddLine(t, prefix, " Baseline", f.baseline, true);
  AddLine(t, prefix, " CurveFit", f.curveFit, true);
  t.Composed(prefix, " Track Color Fore", &f.trackerFore, PV_FONT);
  t.Composed(prefix, " Track Color Back", &f.trackerBack, PV_COLOR);
  t.Composed(prefix, " TagFormatX", &f.tagX, PV_FORMAT_SPEC);
  t.Composed(prefix, " TagFormatY", &f.tagY, PV_FORMAT_SPEC);
  t.Composed(prefix, " FormulaFormat", &f.formula, PV_FORMAT_SPEC);
  for (int i = 0; i < 10; ++i) {
    char key[64];
    std::snprintf(key, sizeof key, "%s Waveform %d", prefix, i + 1);
    t.Composed(key, "", &f.curves[static_cast<std::size_t>(i)], PV_CURVE_STYLE);
  }
}

void AppendNumericOutputBindings(Table& t, NumericOutputOptions& o, const char* prefix, bool full) {
  std::int32_t* f = o.flags.data();
  if (full) t.Composed(prefix, " Num Out Write", &f[kNumOutWrite], PV_TRUE_FALSE);
  t.Composed(prefix, " Num Out Write Main Header", &f[kNumOutMainHeader], PV_TRUE_FALSE);
  t.Composed(prefix, " Num Out Write Limits", &f[kNumOutLimits], PV_TRUE_FALSE);
  t.Composed(prefix, " Num Out Write Branch Header", &f[kNumOutBranchHeader], PV_TRUE_FALSE);
  if (full) {
    t.Composed(prefix, " Num Out Write Models", &f[kNumOutModels], PV_TRUE_FALSE);
    t.Composed(prefix, " Num Out Write Zero Models", &f[kNumOutZeroModels], PV_TRUE_FALSE);
    t.Composed(prefix, " Num Out Write Undefined Models", &f[kNumOutUndefinedModels], PV_TRUE_FALSE);
    t.Composed(prefix, " Num Out Write Operating", &f[kNumOutOperating], PV_TRUE_FALSE);
    t.Composed(prefix, " Num Out Write Measurement Values", &f[kNumOutMeasurement], PV_TRUE_FALSE);
    t.Composed(prefix, " Num Out Write Noise", &f[kNumOutNoise], PV_TRUE_FALSE);
    t.Composed(prefix, " Num Out Write Values", &f[kNumOutValues], PV_TRUE_FALSE);
  }
  t.Composed(prefix, " Num Out Write Waveform Header", &f[kNumOutWaveformHeader], PV_TRUE_FALSE);
  t.Composed(prefix, " Num Out Column Format", &o.columnFormat, PV_NUMERIC_LAYOUT);
  t.Composed(prefix, " Num Out HideNonSelected", &f[kNumOutHideNonSelected], PV_TRUE_FALSE);
  t.Composed(prefix, " Num Out Allow Dup Y Expr", &o.allowDuplicateY, PV_TRUE_FALSE);
}

void AppendFftParameterBindings(Table& t, FFTParameters& p, const char* prefix) {
  t.Composed(prefix, " FFT_Max", &p.upperLimit, PV_CSTRING);
  t.Composed(prefix, " FFT_Min", &p.lowerLimit, PV_CSTRING);
  t.Composed(prefix, " FFT_NPts", &p.numberOfPoints, PV_CSTRING);
  t.Composed(prefix, " IncludeDCHarmonic", &p.includeDcHarmonic, PV_YES_NO);
  t.Composed(prefix, " AutoScale Harmonics", &p.autoScaleHarmonics, PV_CSTRING);
  t.Composed(prefix, " FFT_PlotNegativeFrequencies", &p.plotNegativeFrequencies, PV_YES_NO);
  t.Composed(prefix, " Fouriers_Method", &p.pointsMode, PV_TRANSFORM_KIND);
  t.Composed(prefix, " FFT_Base_Line", &p.baseLine, PV_CSTRING);
  t.Composed(prefix, " FFT_Phase_Limit", &p.phaseLimit, PV_CSTRING);
}

}  // namespace

MainWindowPreferences& MainWindowSettings() {
  static MainWindowPreferences settings;
  return settings;
}

const char* MeasureModeName(int mode) {
  static const char* const kNames[4] = {"Last", "RMS", "Average", "Peak"};
  return mode >= 0 && mode < 4 ? kNames[mode] : "";
}

int DisplayMeasureBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto& mode = *static_cast<std::int32_t*>(target);
  if (indexTimes32 >= 0) return file.WriteValue(text, MeasureModeName(mode));
  for (int i = 0; i < 4; ++i)
    if (text && strcasecmp(text, MeasureModeName(i)) == 0) mode = i;
  return 0;
}

void ApplyLegacyOperationalOptions(std::uint32_t word) {
  PreferenceVariables& p = Preferences();
  auto bit = [word](int n) { return static_cast<std::int32_t>((word >> n) & 1); };
  p.sound = bit(0);
  p.warnings[kWarnFile] = bit(1);
  p.warnings[kWarnQuit] = bit(2);
  SetGlobalSetting(kFloatingNodesCheck, bit(4) != 0);
  p.cirNodeSnap = bit(6);
  p.cirSelectMode = p.analysisSelectMode = bit(7);
  p.showModelPage = bit(8);
  p.printBackground = bit(10);
  p.timeStamp = bit(11);
  p.dateStamp = bit(12);
  p.cirRubberBanding = bit(13);
  p.inertialCancellation = bit(14);
  p.cirTextIncrement = bit(15);
}

void SetAllScaleFormats(const char* spec) {
  DefaultRecords& d = Defaults();
  for (PlotFormat* f : {&d.g2d.format, &d.performance, &d.fftWindow.format})
    for (int i = 0; i < 2; ++i) SetFormatSpec(&f->axis.formats.first[i], spec);
  for (FormatSpec& f : d.g3dScale) SetFormatSpec(&f, spec);
}

void SetGlobalSettingSink(std::function<void(int, const char*)> sink) { GlobalSink() = std::move(sink); }
std::string GlobalSettingValue(int id) {
  auto it = GlobalSettings().find(id);
  return it == GlobalSettings().end() ? std::string() : it->second;
}

int SettingsPreferencesSection(SettingsFileContext& file) {
  const bool reading = file.mode != 1;
  DefaultRecords& d = Defaults();
  MainWindowPreferences& m = MainWindowSettings();
  PreferenceVariables& p = Preferences();
  NamedColorTable& colors = NamedColors();
  SettingsState& settings = Settings();
  SliderPreferences& sliders = SliderDefaults();
  ThreadPreferences& threads = ThreadSettings();
  std::int32_t operationalOptions = 0;
  FormatSpec tagFormat{}, formulaFormat{};
  std::int32_t englishKeys = settings.englishShortcutKeys ? 1 : 0;
  std::int32_t statusBar = settings.statusBarShown ? 1 : 0;
  std::int32_t spiceType = DefaultSpiceType();
  InitPreferenceOptions();

  Table t;
  t.Add("Main Window Placement", &m.placement, PV_WINDOW_PLACEMENT);
  t.Add("Att Width", &m.attWidth, PV_INT);
  if (reading) t.Add("Operational Options", &operationalOptions, PV_INT);
  t.Heading("General");
  AppendPreferenceBindings(t.rows, kPrefGroupGeneral);
  t.Heading("Warnings");
  AppendPreferenceBindings(t.rows, kPrefGroupWarnings);
  t.Heading("Did You Know");
  AppendPreferenceBindings(t.rows, kPrefGroupDidYouKnow);
  t.Heading("Sliders");
  for (const ProfileKeyBinding& row : SliderPreferenceBindings(sliders)) t.rows.push_back(row);
  t.Heading("Circuit");
  AppendPreferenceBindings(t.rows, kPrefGroupCircuit);
  t.Add("BlackWhite", &m.blackWhite, PV_TRUE_FALSE);
  t.Add("GrayScale", &m.grayScale, PV_TRUE_FALSE);
  t.Add("IgnoreDisabledItems", &m.ignoreDisabledItems, PV_TRUE_FALSE);
  t.Add("CIR GridUser", &d.userGrid, PV_INT);
  t.Add("CIR GraphPaper", &d.graphPaper, PV_INT);
  t.Add("CIR ShapeGroups", &d.shapeGroups, PV_STRING_LIST);
  t.Add("CIR CalcRMS", &d.calcRms, PV_TRUE_FALSE);
  t.Add("CIR CalcAVG", &d.calcAvg, PV_TRUE_FALSE);
  t.Add("CIR CalcPeak", &d.calcPeak, PV_TRUE_FALSE);
  t.Add("CIR CalcVoltage", &d.calcVoltage, PV_TRUE_FALSE);
  t.rows.push_back({"CIR DisplayMeasure", &d.measureMode, DisplayMeasureBinding, PV_CALLBACK});
  t.Add("CIR GridTextFormulaFormat", &d.gridTextFormula, PV_FORMAT_SPEC);
  t.Heading("Analysis");
  AppendPreferenceBindings(t.rows, kPrefGroupAnalysis);
  static const char* const kFlagKeys[kPlotFlagCount] = {"G2D DataPoints",
                                                        "G2D Tokens",
                                                        "G2D Ruler",
                                                        "G2D PlusMark",
                                                        "G2D XAxisGrids",
                                                        "G2D YAxisGrids",
                                                        "G2D MinorLogGrids",
                                                        "G2D MinorLog25",
                                                        "G2D LabelMinor",
                                                        "G2D BaseLine",
                                                        "G2D MarginLine",
                                                        "G2D MarginArrow",
                                                        "G2D MarginText",
                                                        "G2D NyquistText",
                                                        "G2D HorizontalCursor",
                                                        "G2D Tracker Cursor",
                                                        "G2D Tracker Intercept",
                                                        "G2D Tracker Cursor BranchInfo",
                                                        "G2D Tracker Mouse",
                                                        "G2D AlignZ",
                                                        "G2D Align Cursors"};
  PlotOptionFlags& flags = d.g2d.format.options;
  for (int i = 0; i < kPlotFlagCount; ++i)
    t.Add(kFlagKeys[i], &flags.flags[static_cast<std::size_t>(i)], PV_TRUE_FALSE);
  t.Add("G2D EndMode", &flags.endMode, PV_COMMAND);
  t.Add("G2D Slope Calculation", &d.g2dSlopeMode, PV_SLOPE_UNIT);
  AppendPlotFormatBindings(t, d.g2d.format, "G2D");
  CursorStyles& c = d.g2d.cursors;
  t.Add("G2D Margin Line Color", &c.marginLine.color, PV_COLOR);
  t.Add("G2D Margin Line Weight", &c.marginLine.weight, PV_BYTE_1_20);
  t.Add("G2D Margin Line Pattern", &c.marginLine.pattern, PV_LINE_PATTERN);
  t.Add("G2D Margin Arrow Color", &c.marginArrow.color, PV_COLOR);
  t.Add("G2D Margin Arrow Weight", &c.marginArrow.weight, PV_BYTE_1_20);
  t.Add("G2D Margin Arrow Pattern", &c.marginArrow.pattern, PV_LINE_PATTERN);
  t.Add("G2D Margin Text", &c.marginText, PV_FONT);
  t.Add("G2D Margin Text Back", &c.marginTextBack, PV_COLOR);
  t.Add("G2D Save_For_Future", &d.g2d.format.scaling.values[kScalingSpare], PV_TRUE_FALSE);
  AppendNumericOutputBindings(t, d.numericOutput[kNumOut2D], "G2D", true);
  if (reading) {
    PlotFormat& f = d.g2d.format;
    t.Add("Convergance Asset", &p.convergenceAssist, PV_YES_NO);
    t.Add("Analysis Window Background", &f.windowFonts[kWindowBackground], PV_FONT);
    t.Add("Analysis Text", &f.windowFonts[kWindowText], PV_FONT);
    t.Add("Analysis Grid", &f.grid.color, PV_COLOR);
    t.Add("Analysis Graph Background", &f.graphBackground, PV_FONT);
    t.Add("Analysis Baseline Color", &f.baseline.color, PV_COLOR);
    t.Add("Cursor Select Color Primary", &c.primary, PV_COLOR);
    t.Add("Cursor Select Color Secondary", &c.secondary, PV_COLOR);
  }
  t.Add("G2D Cursor Select Color Primary", &c.primary, PV_COLOR);
  t.Add("G2D Cursor Select Color Secondary", &c.secondary, PV_COLOR);
  t.Add("G2D Data Point Labels Color Fore", &c.dataLabel, PV_FONT);
  t.Add("G2D Data Point Labels Color Back", &c.dataLabelBack, PV_COLOR);
  AppendFftParameterBindings(t, d.g2d.fft, "G2D");
  t.Heading("Performance");
  AppendPlotFormatBindings(t, d.performance, "PFM");
  AppendNumericOutputBindings(t, d.numericOutput[kNumOutPerformance], "PFM", false);
  t.Add("DIST Label Color Background", &d.performance.labelBackground, PV_COLOR);
  t.Heading("3D");
  t.Add("G3D ScaleFormatX", &d.g3dScale[0], PV_FORMAT_SPEC);
  t.Add("G3D ScaleFormatY", &d.g3dScale[1], PV_FORMAT_SPEC);
  t.Add("G3D ScaleFormatZ", &d.g3dScale[2], PV_FORMAT_SPEC);
  t.Add("G3D ValueFormatX", &d.g3dValue[0], PV_FORMAT_SPEC);
  t.Add("G3D ValueFormatY", &d.g3dValue[1], PV_FORMAT_SPEC);
  t.Add("G3D ValueFormatZ", &d.g3dValue[2], PV_FORMAT_SPEC);
  t.Add("G3D Slope Calculation", &d.g3dSlopeMode, PV_SLOPE_UNIT);
  auto addColors = [&](auto select) {
    for (int i = 0; i < kNamedColorCount; ++i) {
      const char* name = colors.names[static_cast<std::size_t>(i)];
      if (name && select(i, name)) t.Add(name, &colors.fonts[static_cast<std::size_t>(i)], PV_FONT);
    }
  };
  auto starts = [](const char* name, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
      if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    return false;
  };
  addColors([&](int, const char* n) { return starts(n, {"3D ", "G3D "}); });
  t.Heading("FFT");
  AppendPlotFormatBindings(t, d.fftWindow.format, "FTT");
  AppendFftParameterBindings(t, d.fftWindow.fft, "FTT");
  AppendNumericOutputBindings(t, d.numericOutput[kNumOutFft], "FFT", false);
  t.Heading("Monte Carlo");
  addColors([&](int, const char* n) { return starts(n, {"MC ", "MCL "}); });
  t.Heading("MDL");
  addColors([&](int, const char* n) { return starts(n, {"MDL "}); });
  t.Add("MDL ScaleFormatX", &d.mdlScaleX, PV_FORMAT_SPEC);
  t.Add("MDL ScaleFormatY", &d.mdlScaleY, PV_FORMAT_SPEC);
  t.Add("MDL ParamFormat", &d.mdlParam, PV_FORMAT_SPEC);
  t.Heading("Default Attributes");
  t.Add("Show Binning", &ShowBinningSetting(), PV_TRUE_FALSE);
  t.Add("ExpandFontScale", &m.expandFontScale, PV_DOUBLE);
  t.Add("EnglishShortCutKeys", &englishKeys, PV_YES_NO);
  t.Add("NumberOfProcessorsToUse", &threads.processorsToUse, PV_INT);
  t.Add("UseThreads", &threads.useThreads, PV_YES_NO);
  t.Add("UseExtraForPlotting", &threads.useExtraForPlotting, PV_YES_NO);
  t.Add("AutoCheckForUpdates", &m.autoCheckForUpdates, PV_YES_NO);
  t.Add("UpdateServer", &m.updateServer, PV_CSTRING);
  t.Add("UpdatePublicKey", &m.updatePublicKey, PV_CSTRING);
  t.Add("AutoSave", &m.autoSave, PV_YES_NO);
  t.Add("AutoSaveEvery", &m.autoSaveEvery, PV_YES_NO);
  t.Add("AutoSaveMin", &m.autoSaveMinutes, PV_INT);
  t.Add("Status Bar", &statusBar, PV_YES_NO);
  t.Add("Status Bar Show Time", &m.statusBarShowTime, PV_YES_NO);
  t.Add("Status Bar Track", &m.statusBarTrack, PV_YES_NO);
  t.Add("ATT Status Bar", &m.attStatusBar, PV_YES_NO);
  t.Add("Status Bar Threads", &m.statusBarThreads, PV_YES_NO);
  t.Add("Default Object", &d.object.style, PV_GRAPHIC_STYLE);
  t.Add("Default Object Font", &d.object.font, PV_FONT);
  t.Add("Default Object Apply Border To Text", &d.object.applyBorderToText, PV_YES_NO);
  t.Add("Default Object Apply Fill To Text", &d.object.applyFillToText, PV_YES_NO);
  t.Add("SpiceType", &spiceType, PV_SPICE_TYPE);
  if (reading) t.Add("TagFormat", &tagFormat, PV_FORMAT_SPEC);
  t.Add("NodeVoltageFormat", &d.nodeVoltage, PV_FORMAT_SPEC);
  t.Add("WarningFormat", &d.warning, PV_FORMAT_SPEC);
  t.Add("OperatingPointFormat", &d.operatingPoint, PV_FORMAT_SPEC);
  t.Add("OptimizeFormat", &d.optimize, PV_FORMAT_SPEC);
  t.Add("WatchFormat", &d.watch, PV_FORMAT_SPEC);
  t.Add("Find Model Parameters", &m.findModelParameters, PV_YES_NO);
  t.Add("FileDialog Placement", m.fileDialogPlacement.data(), PV_RECT);
  t.Add("FileDialog View", &m.fileDialogView, PV_FILE_VIEW);
  if (reading) t.Add("FormulaFormat", &formulaFormat, PV_FORMAT_SPEC);
  if (reading && file.version <= kVersion9) {
    t.Add("AlignZ", &flags.flags[kPlotAlignZ], PV_YES_NO);
    t.Add("Align Cursors", &flags.flags[kPlotAlignCursors], PV_YES_NO);
  }
  t.Add("PathDelayFormat", &d.pathDelay, PV_FORMAT_SPEC);
  t.Add("CalculatorFormat", &d.calculator, PV_FORMAT_SPEC);
  GridTextStyle& g = d.gridText;
  addColors([&](int i, const char* n) {
    if (starts(n, {"MDL ", "3D ", "G3D ", "MC ", "MCL "})) return false;
    if (i != kNamedColorGridText) return true;
    t.Add("Grid Text", &g.font, PV_FONT);
    t.Add("Grid Text RTF", &g.rtf, PV_TRUE_FALSE);
    t.Add("Grid Text Angle", &g.angle, PV_INT);
    t.Add("Grid Text GridSnap", &g.gridSnap, PV_TRUE_FALSE_BYTE);
    t.Add("Grid Text PinIt", &g.pinIt, PV_TRUE_FALSE_BYTE);
    t.Add("Grid Text JustifyH", &g.justifyH, PV_HALIGN);
    t.Add("Grid Text JustifyV", &g.justifyV, PV_VALIGN);
    return false;
  });

  if (!reading) {
    file.WriteBindings(t.rows.data(), static_cast<int>(t.rows.size()));
    const int patch = d.g3dPatchColor >= 0 && d.g3dPatchColor < kPatchColorCount ? d.g3dPatchColor : 0;
    file.WriteValue("G3D PatchColor", kPatchColorNames[patch]);
    WriteCustomColors(file);
  } else {
    while (file.NextEntry()) {
      // A settings section inside a document's file is not the program's.
      if (file.documentContext) continue;
      char *key = nullptr, *text = nullptr;
      file.SplitCurrentLine(&key, &text);
      if (!key) continue;
      const char* value = text ? text : "";
      if (ApplyBinding(file, t.rows.data(), static_cast<int>(t.rows.size()), key, value)) continue;
      if (ReadCustomColorKey(file, key, value)) continue;
      if (strcasecmp(key, "G3D PatchColor") == 0) {
        for (int i = 0; i < kPatchColorCount; ++i)
          if (strcasecmp(value, kPatchColorNames[i]) == 0) d.g3dPatchColor = i;
      } else if (strcasecmp(key, "Same Y Scales") == 0) {
        const std::int32_t on = strcasecmp(value, "Yes") == 0 ? 1 : 0;
        d.g2d.format.scaling.values[kSameYScales] = on;
        d.performance.scaling.values[kSameYScales] = on;
      } else if (strcasecmp(key, "ScaleFormat") == 0) {
        SetAllScaleFormats(value);
      } else if (strcasecmp(key, "ValueFormat") == 0) {
        for (PlotFormat* f : {&d.g2d.format, &d.performance})
          for (int i = 0; i < 2; ++i) SetFormatSpec(&f->axis.formats.second[i], value);
        for (FormatSpec& f : d.g3dValue) SetFormatSpec(&f, value);
      } else if (strcasecmp(key, "Floating Nodes Check") == 0) {
        SetGlobalSetting(kFloatingNodesCheck, strcasecmp(value, "Yes") == 0);
      } else if (strcasecmp(key, "Check DC Path To Ground") == 0) {
        SetGlobalSetting(kCheckDcPathToGround, strcasecmp(value, "Yes") == 0);
      }
    }
    const bool shown = GetRunHost().QuietBatch() ? false : statusBar != 0;
    settings.statusBarShown = shown;
    settings.englishShortcutKeys = englishKeys != 0;
    SetDefaultSpiceType(spiceType);
    if (file.version < kVersion8)
      ApplyLegacyOperationalOptions(static_cast<std::uint32_t>(operationalOptions));
  }

  for (CurveStyle& curve : d.fftWindow.format.curves)
    if (curve.curveKind == -1) curve.curveKind = 0;

  if (reading) {
    threads.processorsToUse = std::clamp(threads.processorsToUse, 1, GetRunHost().ProcessorCount());
    for (PlotFormat* f : {&d.g2d.format, &d.performance, &d.fftWindow.format})
      ScalingOptions::Validate(f->scaling);
    for (PlotFormat* f : {&d.g2d.format, &d.performance, &d.fftWindow.format}) {
      if (tagFormat.text[0]) {
        SetFormatSpec(&f->tagX, tagFormat.text);
        SetFormatSpec(&f->tagY, tagFormat.text);
      }
      if (formulaFormat.text[0]) SetFormatSpec(&f->formula, formulaFormat.text);
    }
    CompleteFftParameters(d.g2d.fft);
    CompleteFftParameters(d.fftWindow.fft);
    if (p.derivativeThreshold < 0) p.derivativeThreshold = 0;
    // The model writers and the library grids list parameters in the order
    // the preference asks for.
    SortModelParametersSetting() = p.sortModelParameters;
    PublishPlotRowDefaults();
    PublishFftDefaults();
    PublishPageColourDefaults();
  }
  return file.status;
}

}  // namespace orvx
