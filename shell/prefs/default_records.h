// The default property records new documents copy their colours, fonts,
// number formats, scaling, numeric-output choices and FFT parameters from,
// their factory values and the resets of each group. The [Preferences]
// section stores them (preferences_section.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "catalog/program_globals_records.h"
#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"
#include "core/profile/palette.h"
#include "core/profile/value_records.h"
#include "engine/context/run_threads.h"

namespace orvx {

// ---- Named colours and fonts of every window kind
inline constexpr int kNamedColorCount = 76;
inline constexpr int kNamedColorUnnamed = 16;  // no name: never stored or shown
inline constexpr int kNamedColorGridText = 13;
struct NamedColorTable {
  std::array<FontDesc, kNamedColorCount> fonts{};
  std::array<const char*, kNamedColorCount> names{};
};
NamedColorTable& NamedColors();
// Entry of that name (exact), or -1.
int NamedColorIndex(const char* name);

// A line: colour, weight and pattern byte.
struct LineStyle {
  ColorValue color = 0;
  std::uint8_t weight = 1;
  std::uint8_t pattern = 2;
};

// The 2D display flags, in the order of their settings keys.
enum PlotFlag : int {
  kPlotDataPoints,
  kPlotTokens,
  kPlotRuler,
  kPlotPlusMark,
  kPlotXAxisGrids,
  kPlotYAxisGrids,
  kPlotMinorLogGrids,
  kPlotMinorLog25,
  kPlotLabelMinor,
  kPlotBaseLine,
  kPlotMarginLine,
  kPlotMarginArrow,
  kPlotMarginText,
  kPlotNyquistText,
  kPlotHorizontalCursor,
  kPlotTrackerCursor,
  kPlotTrackerIntercept,
  kPlotTrackerBranchInfo,
  kPlotTrackerMouse,
  kPlotAlignZ,
  kPlotAlignCursors,
  kPlotFlagCount
};
struct PlotOptionFlags {
  PlotOptionFlags();
  std::array<std::int32_t, kPlotFlagCount> flags{};
  std::int32_t endMode = kCmdScale;  // command id, -1 the current mode
};

// Same Y Scales, Enable X Scaling, Enable Y Scaling, Keep X Scales The Same,
// Static Grids, grid counts X and Y, and the spare flag.
enum ScalingIndex : int {
  kSameYScales,
  kEnableX,
  kEnableY,
  kKeepXSame,
  kStaticGrids,
  kGridsX,
  kGridsY,
  kScalingSpare
};
struct ScalingOptions {
  std::array<std::int32_t, 8> values{0, 0, 0, 0, 0, 2, 2, 0};
  // Flags other than 0 or 1 become 0; grid counts at least 2.
  static void Validate(ScalingOptions& options);
};

// Scale, value and numeric-output formats with the scale factor, unit and
// further texts (X then Y).
struct AxisFormats {
  PlotNumberFormats formats{};
  std::array<std::string, 2> scaleFactor, scaleUnit, further;
};
void CopyAxisFormats(AxisFormats& destination, const AxisFormats& source, bool withNumericOutput);
void FreeAxisFormatTexts(AxisFormats& formats);

// Window fonts by slot: background, select, (unsaved), text, select box.
enum WindowFontSlot : int { kWindowBackground, kWindowSelect, kWindowUnsaved, kWindowText, kWindowSelectBox };

struct PlotFormat {
  PlotOptionFlags options;
  ScalingOptions scaling;
  LineStyle grid;
  FontDesc graphBackground;
  FontDesc trackerFore;
  ColorValue trackerBack = 0;
  LineStyle baseline;
  ColorValue labelBackground = 0;
  FormatSpec tagX, tagY, formula;
  LineStyle curveFit;
  AxisFormats axis;
  std::array<FontDesc, 5> windowFonts{};
  std::array<CurveStyle, 10> curves{};

  static void SetDefaultScaling(PlotFormat& format);
  static void SetDefaultColors(PlotFormat& format);
};
void FreeAxisFormatTexts(PlotFormat& format);
void CopyScalingOptions(PlotFormat& destination, const PlotFormat& source);
void CopyPlotStyleBlock(PlotFormat& destination, const PlotFormat& source);
void CopyWindowFonts(PlotFormat& destination, const PlotFormat& source);

struct CursorStyles {
  ColorValue primary = 0, secondary = 0;
  FontDesc dataLabel;
  ColorValue dataLabelBack = 0;
  LineStyle marginLine, marginArrow;
  FontDesc marginText;
  ColorValue marginTextBack = 0xFFFFFF;
};
void CopyCursorStyles(CursorStyles& destination, const CursorStyles& source);

// The factory "OperatingPointFormat" (the 2D numeric-output page format)
// and the numeric-output curve formats of 2D plots and of performance plots
// and FFT windows.
inline constexpr const char* kFactoryOperatingPointFormat = "3";
inline constexpr const char* kFactoryNumOutFormat2D = "3E";
inline constexpr const char* kFactoryNumOutFormat = "3";

// NumericOutputOptions and its flags are catalog/program_globals_records.h;
// their range by analysis type is engine/analysis/documents/numeric_output.h.

// Factory values of an FFT view's parameters, and the completion of a
// record read from a file (empty points "8192", empty harmonics "10").
void SetFftDefaults(FFTParameters& parameters);
void CompleteFftParameters(FFTParameters& parameters);

struct G2DDefaults {
  FFTParameters fft{5};
  PlotFormat format;
  CursorStyles cursors;
  static void SetDefaultColors(G2DDefaults& defaults);
};
struct FftWindowDefaults {
  FFTParameters fft{13};
  PlotFormat format;
};

struct DefaultObjectStyle {
  std::int32_t applyBorderToText = 0, applyFillToText = 0;
  GraphicStyle style;
  FontDesc font;
};
void ResetObjectDefaults(DefaultObjectStyle& record);

struct GridTextStyle {
  FontDesc font;
  std::int32_t rtf = 0;
  std::int32_t angle = 0;
  std::uint8_t gridSnap = 1, pinIt = 0, justifyH = 2, justifyV = 2;
};

// Every default the preferences keep besides the option rows.
struct DefaultRecords {
  G2DDefaults g2d;
  PlotFormat performance;
  FftWindowDefaults fftWindow;
  DefaultRecords();
  // The program-wide record the plot documents read (by kNumOut2D,
  // kNumOutPerformance, kNumOutFft); no copy of it is kept here.
  std::array<NumericOutputOptions, 3>& numericOutput;
  std::int32_t g2dSlopeMode = 0, g3dSlopeMode = 0, g3dPatchColor = 0;
  std::array<FormatSpec, 3> g3dScale{}, g3dValue{};
  // operatingPoint ("OperatingPointFormat") is also the page format of a
  // 2D plot's numeric output that its numeric-output page stores.
  FormatSpec nodeVoltage, warning, pathDelay, gridTextFormula, operatingPoint, optimize, watch, calculator;
  FormatSpec mdlScaleX, mdlScaleY, mdlParam;
  std::int32_t userGrid = 0, graphPaper = 0;
  StringList shapeGroups;
  std::int32_t calcRms = 0, calcAvg = 0, calcPeak = 0, calcVoltage = 0, measureMode = 0;
  DefaultObjectStyle object;
  GridTextStyle gridText;
};
DefaultRecords& Defaults();

// Names of the 3D patch colourings, index 0..5.
inline constexpr int kPatchColorCount = 6;
extern const char* const kPatchColorNames[kPatchColorCount];

// The shape-group names new circuits offer; the shape libraries register
// theirs ("Main" always comes first).
void SetShapeGroupSource(std::vector<std::string> (*source)());
void ResetShapeGroups();

void SetDefaultPreferences();
// New plot rows take their curve styles, slope calculation and scale and
// cursor formats from the program-wide row defaults: this copies the 2D
// plot defaults there (after the factory values are set and after the
// settings file is read). The numeric-output formats stay the rows' own.
void PublishPlotRowDefaults();
// New 2D plots and FFT windows take their FFT parameters from the
// program-wide records: this copies the preferences' ones there (at the
// same two moments).
void PublishFftDefaults();
void SetDefaultCircuitColors();
// New pages copy the program's page defaults: this gives the schematic
// pages', the circuits' Text and Info pages' and the text documents' ones
// the named colours and fonts of Default Properties, and new documents the
// graphic-object defaults (after the factory values are set, after the
// settings file is read and after the sheet).
void PublishPageColourDefaults();
// The reverse: what the default colour and grid-text pages set in the page
// defaults goes back into the named entries and the grid-text style the
// settings file keeps.
void GatherPageColourDefaults();
void SetDefaultGridTextStyle();
void ResetTextWindowColors();
void ResetG2DColors();
void ResetPerformanceColors();
void ResetFftWindowColors();
void ResetG2DNumericOutput();
void ResetPerformanceNumericOutput();
void ResetFftNumericOutput();
void ResetG3DColors();
void ResetG3DFormats();
void ResetMonteCarloColors();
void ResetModelProgramColors();
void ResetModelProgramFormats();
// Processors to use and thread switches from the processor count.
void SetThreadDefaults();

// The engine's thread settings (ThreadPreferences, ThreadSettings) are
// engine/context/run_threads.h; the preferences store them.

}  // namespace orvx
