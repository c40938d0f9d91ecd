/*
 * Connects the plot property sheet and new plots to the stored default records. Small converters
 * translate between the records' layout and the sheet's types in both directions, and parallel
 * built-in versions run the same converters over freshly reset records. InstallPlotSheetDefaults
 * hands these functions to the sheet as tables, so it has to run before the sheet can use them. 2D
 * plots use the g2d record, while performance plots and FFT windows have formats of their own.
 * Some setters also update the published copies that new documents and rows start from.
 */
#include "desktop/windows/analysis/plot_sheet_defaults.h"

#include <vector>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/lists/doc_list.h"
#include "desktop/plot_view/fft_page.h"
#include "desktop/plot_view/numeric_output_page.h"
#include "desktop/plot_view/plot_sheet.h"
#include "shell/prefs/default_records.h"

namespace orvx {

namespace {

// The switches are kept in the same order in both records.
static_assert(PlotDisplayOptions::kFieldCount == kPlotFlagCount + 1);

// The loop copies flags by position, from index 0 to kPlotFlagCount - 1, so both records must keep
// the same order. The start tool is stored apart from the flags, in endMode, and is therefore
// copied by name.
PlotDisplayOptions FromDefaults() {
  const PlotOptionFlags& flags = Defaults().g2d.format.options;
  PlotDisplayOptions block;
  for (int i = 0; i < kPlotFlagCount; ++i) *block.Field(i) = flags.flags[static_cast<std::size_t>(i)];
  block.startTool = flags.endMode;
  return block;
}

// Inverse of FromDefaults. Field hands out a writable pointer, so it is called on a copy and not
// on the const block.
void ToDefaults(const PlotDisplayOptions& block) {
  PlotOptionFlags& flags = Defaults().g2d.format.options;
  PlotDisplayOptions copy = block;
  for (int i = 0; i < kPlotFlagCount; ++i) flags.flags[static_cast<std::size_t>(i)] = *copy.Field(i);
  flags.endMode = block.startTool;
}

// A plot's colours and lines as the format gives them.
PlotStyle StyleOf(const PlotFormat& d) {
  PlotStyle style;
  style.frameColour = d.grid.color;
  style.frameWidth = d.grid.weight;
  style.minorGridStyle = d.grid.pattern;
  style.backgroundColour = d.graphBackground.colour;
  style.zeroLine = {d.baseline.color, d.baseline.weight, d.baseline.pattern};
  style.extraPen = {d.curveFit.color, d.curveFit.weight, d.curveFit.pattern};
  // The point tags' and the formula texts' formats.
  const FormatSpec* formats[3] = {&d.tagX, &d.tagY, &d.formula};
  // A record with an empty format text leaves the format PlotStyle starts with, so an unset entry
  // does not blank the number format.
  for (int i = 0; i < 3; ++i)
    if (formats[i]->text[0]) style.numberFormats[i] = *formats[i];
  return style;
}

// The new plot's colours and lines as a new document takes them.
PlotStyle StyleFromDefaults() { return StyleOf(Defaults().g2d.format); }

// Fills a local format, so asking for the built-in colours leaves the stored defaults as they are.
PlotFormat BuiltInColours() {
  PlotFormat format;
  PlotFormat::SetDefaultColors(format);
  return format;
}

PlotStyle BuiltInStyle() { return StyleOf(BuiltInColours()); }

std::vector<CurveStyle> BuiltInCurves() {
  const PlotFormat format = BuiltInColours();
  return {format.curves.begin(), format.curves.end()};
}

// The colour page's style into a stored plot format.
void StoreStyle(PlotFormat& d, const PlotStyle& style) {
  // The braces fill by position: colour, weight, pattern. All three number formats are stored even
  // when their text is empty; StyleOf then skips such an entry when it reads the record back.
  d.grid = {style.frameColour, style.frameWidth, style.minorGridStyle};
  d.graphBackground.colour = style.backgroundColour;
  d.baseline = {style.zeroLine.colour, style.zeroLine.width, style.zeroLine.style};
  d.curveFit = {style.extraPen.colour, style.extraPen.width, style.extraPen.style};
  d.tagX = style.numberFormats[0];
  d.tagY = style.numberFormats[1];
  d.formula = style.numberFormats[2];
}

void StyleToDefaults(const PlotStyle& style) { StoreStyle(Defaults().g2d.format, style); }

// The anchor colour has no key in the preferences file: it lasts while
// the program runs.
std::uint32_t& StoredAnchorColour() {
  // Set from PlotWindowColours on the first call and shared by every plot kind: a colour stored
  // for an FFT window is also what 2D and performance plots read next.
  static std::uint32_t colour = PlotWindowColours{}.anchorColour;
  return colour;
}

PlotPen PenOf(const LineStyle& line) { return {line.color, line.weight, line.pattern}; }
LineStyle LineOf(const PlotPen& pen) { return {pen.colour, pen.width, pen.style}; }

// A result window's colours of the window (it has no cursor or margin
// colours of its own: those stay as built in).
PlotWindowDefaults ResultWindowOf(const PlotFormat& f) {
  PlotWindowDefaults w;
  w.windowBackground = f.windowFonts[kWindowBackground].colour;
  w.colours.selectColour = f.windowFonts[kWindowSelect].colour;
  w.colours.selectBoxColour = f.windowFonts[kWindowSelectBox].colour;
  w.colours.anchorColour = StoredAnchorColour();
  w.colours.trackerFont = f.trackerFore;
  w.colours.trackerBackground = f.trackerBack;
  return w;
}

// Extends ResultWindowOf with the cursor, data label and margin settings, which are kept in the
// g2d record beside its format and not inside it.
PlotWindowDefaults WindowOf(const G2DDefaults& g) {
  PlotWindowDefaults w = ResultWindowOf(g.format);
  const CursorStyles& c = g.cursors;
  w.cursors[0] = c.primary;
  w.cursors[1] = c.secondary;
  w.colours.dataLabelFont = c.dataLabel;
  w.colours.dataLabelBackground = c.dataLabelBack;
  w.margins.referencePen = PenOf(c.marginLine);
  w.margins.arrowPen = PenOf(c.marginArrow);
  w.margins.textFont = c.marginText;
  w.margins.textBackground = c.marginTextBack;
  return w;
}

PlotWindowDefaults WindowFromDefaults() { return WindowOf(Defaults().g2d); }

PlotWindowDefaults BuiltInWindow() {
  G2DDefaults built;
  G2DDefaults::SetDefaultColors(built);
  PlotWindowDefaults w = WindowOf(built);
  // WindowOf put in the anchor colour last stored in this session, which is not a built-in value,
  // so it is replaced by the initial one.
  w.colours.anchorColour = PlotWindowColours{}.anchorColour;
  return w;
}

// A window's colours into a stored plot format (the anchor colour has no
// key of its own).
void StoreWindowColours(PlotFormat& f, const PlotWindowDefaults& w) {
  f.windowFonts[kWindowBackground].colour = w.windowBackground;
  f.windowFonts[kWindowSelect].colour = w.colours.selectColour;
  f.windowFonts[kWindowSelectBox].colour = w.colours.selectBoxColour;
  StoredAnchorColour() = w.colours.anchorColour;
  f.trackerFore = w.colours.trackerFont;
  f.trackerBack = w.colours.trackerBackground;
}

// Inverse of WindowOf: a field added to one has to be added to the other, or it is lost between
// storing and reading.
void WindowToDefaults(const PlotWindowDefaults& w) {
  G2DDefaults& g = Defaults().g2d;
  StoreWindowColours(g.format, w);
  CursorStyles& c = g.cursors;
  c.primary = w.cursors[0];
  c.secondary = w.cursors[1];
  c.dataLabel = w.colours.dataLabelFont;
  c.dataLabelBack = w.colours.dataLabelBackground;
  c.marginLine = LineOf(w.margins.referencePen);
  c.marginArrow = LineOf(w.margins.arrowPen);
  c.marginText = w.margins.textFont;
  c.marginTextBack = w.margins.textBackground;
}

std::vector<CurveStyle> CurvesFromDefaults() {
  const auto& curves = Defaults().g2d.format.curves;
  return {curves.begin(), curves.end()};
}

void CurvesToDefaults(const std::vector<CurveStyle>& styles) {
  auto& curves = Defaults().g2d.format.curves;
  // Stops at the shorter of the two lists. Given 3 styles, it writes rows 0 to 2 and leaves later
  // rows unchanged; styles beyond the record's size are dropped.
  for (std::size_t k = 0; k < curves.size() && k < styles.size(); ++k) curves[k] = styles[k];
  // New rows take their styles from the published defaults.
  PublishPlotRowDefaults();
}

// Returns the record itself, so writes through the reference change the defaults. Kinds other than
// kKindFFT share the 2D record.
FFTParameters& StoredFft(int viewKind) {
  return viewKind == kKindFFT ? Defaults().fftWindow.fft : Defaults().g2d.fft;
}

FFTParameters FftFromDefaults(int viewKind) { return StoredFft(viewKind); }

void FftToDefaults(int viewKind, const FFTParameters& parameters) {
  FFTParameters& stored = StoredFft(viewKind);
  // The record's value is saved before the copy and put back after it, so the caller's does not
  // replace it. With 2 in the record and 5 in the parameters, the record ends with 2.
  const std::int32_t kind = stored.value;
  stored.CopyFrom(parameters);
  stored.value = kind;
  // New documents take them from the program's records.
  ProgramGlobals& globals = GetProgramGlobals();
  FFTParameters& published = viewKind == kKindFFT ? globals.prefPlotFft : globals.prefAnalysisDefaults.fft;
  // Copied from the finished record and not from the parameters, so the published set is taken
  // after value has been restored.
  published.CopyFrom(stored);
}

// The "G2D", "PFM" or "FTT" formats of the preferences file.
PlotNumberFormats& NumericFormatsOf(int viewKind) {
  DefaultRecords& d = Defaults();
  return viewKind == kKindPerformance ? d.performance.axis.formats
         : viewKind == kKindFFT       ? d.fftWindow.format.axis.formats
                                      : d.g2d.format.axis.formats;
}

// Only the first two entries of third are exchanged with the sheet, one for each axis; the other
// formats of the record are not touched.
std::array<FormatSpec, 2> NumericFormatsFromDefaults(int viewKind) {
  const PlotNumberFormats& f = NumericFormatsOf(viewKind);
  return {f.third[0], f.third[1]};
}

void NumericFormatsToDefaults(int viewKind, const std::array<FormatSpec, 2>& formats) {
  PlotNumberFormats& f = NumericFormatsOf(viewKind);
  for (int axis = 0; axis < 2; ++axis) f.third[axis] = formats[static_cast<std::size_t>(axis)];
  // New 2D plots take them from the program's record.
  if (viewKind != kKindPlot2D) return;
  // Performance plots and FFT windows have returned by now, so their formats cannot overwrite the
  // ones published for 2D plots.
  PlotNumberFormats& published = GetProgramGlobals().prefAnalysisDefaults.plot.formats;
  for (int axis = 0; axis < 2; ++axis) published.third[axis] = formats[static_cast<std::size_t>(axis)];
}

// ---- performance plots' and FFT windows' colours ("PFM", "FTT")

PlotFormat& ResultFormat(int viewKind) {
  // Kinds other than kKindFFT get the performance record, 2D plots included, so a caller has to
  // make sure of the kind first, as ApplyResultWindowDefaults does.
  return viewKind == kKindFFT ? Defaults().fftWindow.format : Defaults().performance;
}


PlotFormat BuiltInResultColours(int viewKind) {
  PlotFormat format;
  PlotFormat::SetDefaultColors(format);
  // An FFT window's curves are drawn as lines (as its colour reset gives).
  if (viewKind == kKindFFT)
    for (CurveStyle& c : format.curves) c.curveKind = 0;
  return format;
}

// Each hook receives the window kind and looks up its record when called, so the table needs no
// renewal after the defaults change. The hooks capture nothing and reuse the converters of the 2D
// defaults.
ResultColourDefaults ResultColourHooks() {
  ResultColourDefaults h;
  h.plotStyle = [](int kind) { return StyleOf(ResultFormat(kind)); };
  h.storePlotStyle = [](int kind, const PlotStyle& style) { StoreStyle(ResultFormat(kind), style); };
  h.curveStyles = [](int kind) {
    const auto& curves = ResultFormat(kind).curves;
    return std::vector<CurveStyle>(curves.begin(), curves.end());
  };
  h.storeCurveStyles = [](int kind, const std::vector<CurveStyle>& styles) {
    auto& curves = ResultFormat(kind).curves;
    for (std::size_t k = 0; k < curves.size() && k < styles.size(); ++k) curves[k] = styles[k];
    // New rows take their styles from the published defaults.
    PublishPlotRowDefaults();
  };
  h.windowColours = [](int kind) { return ResultWindowOf(ResultFormat(kind)); };
  h.storeWindowColours = [](int kind, const PlotWindowDefaults& w) { StoreWindowColours(ResultFormat(kind), w); };
  h.builtInPlotStyle = [](int kind) { return StyleOf(BuiltInResultColours(kind)); };
  h.builtInCurveStyles = [](int kind) {
    const PlotFormat format = BuiltInResultColours(kind);
    return std::vector<CurveStyle>(format.curves.begin(), format.curves.end());
  };
  h.builtInWindowColours = [](int kind) {
    PlotWindowDefaults w = ResultWindowOf(BuiltInResultColours(kind));
    // As in BuiltInWindow, the session's anchor colour must give way to the initial one for a
    // reset to reach it.
    w.colours.anchorColour = PlotWindowColours{}.anchorColour;
    return w;
  };
  return h;
}

// The page format is kept as "OperatingPointFormat".
FormatSpec PageFormatFromDefaults() { return Defaults().operatingPoint; }
void PageFormatToDefaults(const FormatSpec& format) { Defaults().operatingPoint = format; }
FormatSpec BuiltInPageFormat() {
  FormatSpec format;
  SetFormatSpec(&format, kFactoryOperatingPointFormat);
  return format;
}

// The formats the numeric-output resets give.
std::array<FormatSpec, 2> BuiltInColumnFormats(int viewKind) {
  // One format serves both columns. Performance plots and FFT windows share a factory text; other
  // kinds take the 2D one.
  FormatSpec format;
  SetFormatSpec(&format, viewKind == kKindPerformance || viewKind == kKindFFT ? kFactoryNumOutFormat
                                                                              : kFactoryNumOutFormat2D);
  return {format, format};
}

}  // namespace

// The block is a copy, so switching off the margin and stability marks for other analyses leaves
// the stored choice intact for the next stability plot.
PlotDisplayOptions NewPlotDisplayOptions(int analysisType) {
  PlotDisplayOptions block = FromDefaults();
  if (analysisType != kAnalysisStability) {
    block.marginLine = block.marginArrow = 0;
    block.stabilityMarks[0] = block.stabilityMarks[1] = 0;
  }
  return block;
}

PlotWindowDefaults NewPlotWindowColours() { return WindowFromDefaults(); }

// Gives a performance plot or FFT window its own stored look; documents of other kinds are left
// unchanged. The style fields are assigned one by one so that the rest of the document's plotStyle
// survives.
void ApplyResultWindowDefaults(CG2DDoc& doc) {
  if (doc.kind != kKindPerformance && doc.kind != kKindFFT) return;
  const PlotFormat& format = ResultFormat(doc.kind);
  const PlotStyle from = StyleOf(format);
  PlotStyle& style = doc.plotStyle;
  style.frameColour = from.frameColour;
  style.frameWidth = from.frameWidth;
  style.minorGridStyle = from.minorGridStyle;
  style.backgroundColour = from.backgroundColour;
  style.zeroLine = from.zeroLine;
  style.extraPen = from.extraPen;
  // A format whose text is still empty after StyleOf does not replace the document's own.
  for (int i = 0; i < 3; ++i)
    if (from.numberFormats[i].text[0]) style.numberFormats[i] = from.numberFormats[i];
  AxesFromScaling(format.scaling, doc.axisOptions);
  // Starts from the 2D window defaults because a result format holds no cursor or margin settings,
  // then overrides the five colours it does hold. The anchor colour needs no override, since both
  // sides read the same stored value.
  PlotWindowDefaults window = WindowFromDefaults();
  const PlotWindowDefaults own = ResultWindowOf(format);
  window.windowBackground = own.windowBackground;
  window.colours.selectColour = own.colours.selectColour;
  window.colours.selectBoxColour = own.colours.selectBoxColour;
  window.colours.trackerFont = own.colours.trackerFont;
  window.colours.trackerBackground = own.colours.trackerBackground;
  ApplyPlotWindowDefaults(doc, window);
}

void InstallPlotSheetDefaults() {
  // The entries are matched by position. Some neighbours in role share a signature, such as
  // StyleFromDefaults and BuiltInStyle, so swapping them would still compile and a reset would
  // then read the stored colours.
  SetPlotSheetDefaults({&FromDefaults, &ToDefaults, &StyleFromDefaults, &StyleToDefaults, &CurvesFromDefaults,
                        &CurvesToDefaults, &FftFromDefaults, &FftToDefaults, &NumericFormatsFromDefaults,
                        &NumericFormatsToDefaults, &BuiltInStyle, &BuiltInCurves, &WindowFromDefaults,
                        &WindowToDefaults, &BuiltInWindow, &PageFormatFromDefaults, &PageFormatToDefaults,
                        &BuiltInPageFormat, &BuiltInColumnFormats});
  SetResultColourDefaults(ResultColourHooks());
}

void AddPlotDefaultsPages(CPropertySheet2& sheet) {
  sheet.AddPage(new CG2DColorPage(nullptr));
  sheet.AddPage(new CG2DScopePage(nullptr, nullptr));
  // The kind passed here is the one for which StoredFft and NumericFormatsOf choose the 2D
  // records.
  sheet.AddPage(new CFFTPage(nullptr, kKindPlot2D));
  sheet.AddPage(new CG2DNumericOutputPage(nullptr, kKindPlot2D));
}

// Copies the values as they are, without range checks, and leaves the remaining axis options of
// the target alone.
void AxesFromScaling(const ScalingOptions& scaling, PlotAxisOptions& axes) {
  const auto& values = scaling.values;
  axes.xZoomable = values[kEnableX];
  axes.yZoomable = values[kEnableY];
  axes.linkXRanges = values[kKeepXSame];
  axes.useDivisions = values[kStaticGrids];
  axes.xDivisions = values[kGridsX];
  axes.yDivisions = values[kGridsY];
}

}  // namespace orvx
