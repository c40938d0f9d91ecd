// The curves of result windows ([FFT WaveForm], [Performance WaveForm]),
// the plot-expression keys of Monte Carlo, 3D and performance curves, and
// the records they fill.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/result_windows.h"
#include "circuit/file/settings_codecs.h"
#include "core/math/data_windows.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

// ---------------------------------------------------------------- records

ResultWindows& ResultWindowsOf(CCirDoc& doc) {
  // Creates the record on first use, so a document without result windows carries none. The
  // document owns it, and later calls return the same object.
  if (!doc.resultWindows) doc.resultWindows = std::make_unique<ResultWindows>();
  return *doc.resultWindows;
}

// Returns an expression to its defaults for an analysis kind. windowKind survives the reset and
// must be set beforehand, because it also decides waveformBuffer: that is on for harmonic and
// intermodulation distortion, except in a Monte Carlo window.
void ResetPlotExpression(PlotExpression& e, int analysisKind) {
  const std::int32_t windowKind = e.windowKind;
  e = PlotExpression{};
  e.windowKind = windowKind;
  e.analysisKind = analysisKind;
  e.waveformBuffer = (analysisKind == kAnalysisHmDistortion || analysisKind == kAnalysisImDistortion) &&
                     windowKind != kDocKindMonteCarlo;
}

// Appends a curve with a free alias id and a default expression. Null means either that the window
// is full or that memory ran out; the section readers test kMaxWindowCurves first, so that for
// them null means only the latter.
ResultCurve* ResultWindow::AddCurve(int windowKind) {
  if (curves.size() >= kMaxWindowCurves) return nullptr;
  std::int32_t id = 0;
  try {
    // The smallest id no curve uses lies in 0..count.
    std::vector<bool> used(curves.size() + 1, false);
    // With n curves at least one of the n + 1 ids from 0 to n is free, so larger or negative ids
    // can be ignored and the search below always ends. Ids 0, 1 and 3 give 2; ids 0 and 5 give 1.
    for (const ResultCurve& c : curves)
      if (c.aliasId >= 0 && static_cast<std::size_t>(c.aliasId) < used.size()) used[c.aliasId] = true;
    while (used[static_cast<std::size_t>(id)]) ++id;
    curves.emplace_back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ResultCurve& curve = curves.back();
  curve.aliasId = id;
  // windowKind goes in before the reset, which keeps it and bases waveformBuffer on it.
  curve.expression.windowKind = windowKind;
  ResetPlotExpression(curve.expression, analysisKind);
  return &curve;
}

namespace {

// Bit n belongs to member n of kDisplayMembers, so both arrays must keep the same order and
// length. The last bit jumps to 0x10000 instead of following on from 0x20.
constexpr std::uint32_t kDisplayBits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x10000};
constexpr std::int32_t PlotDisplaySwitches::*kDisplayMembers[] = {
    &PlotDisplaySwitches::dataPoints, &PlotDisplaySwitches::ruler,      &PlotDisplaySwitches::token,
    &PlotDisplaySwitches::xAxisGrids, &PlotDisplaySwitches::yAxisGrids, &PlotDisplaySwitches::minorLogGrids,
    &PlotDisplaySwitches::baseLine};

}  // namespace

// Any nonzero switch sets its bit: dataPoints, token and baseLine together give 0x1 | 0x4 |
// 0x10000 = 0x10005.
std::uint32_t DisplaySwitchWord(const PlotDisplaySwitches& d) {
  std::uint32_t word = 0;
  for (std::size_t n = 0; n < std::size(kDisplayBits); ++n)
    if (d.*kDisplayMembers[n]) word |= kDisplayBits[n];
  return word;
}

// The reverse of DisplaySwitchWord. Each listed switch is overwritten with 0 or 1, so a clear bit
// turns it off, and bits outside the table are ignored.
void ApplyDisplaySwitchWord(PlotDisplaySwitches& d, std::uint32_t word) {
  for (std::size_t n = 0; n < std::size(kDisplayBits); ++n)
    d.*kDisplayMembers[n] = (word & kDisplayBits[n]) ? 1 : 0;
}

// ---------------------------------------------------------------- quantity codec

namespace {

// Guards g_codec. Readers go through Codec(), which hands out a copy, so the callbacks run without
// the lock held and may install another codec themselves.
std::mutex g_codecLock;
DistortionQuantityCodec g_codec;

DistortionQuantityCodec Codec() {
  std::lock_guard<std::mutex> hold(g_codecLock);
  return g_codec;
}

}  // namespace

// Each function in the codec is optional. The parse and format calls below have a built-in form to
// fall back on, while normalize and makeTables then do nothing.
void SetDistortionQuantityCodec(DistortionQuantityCodec codec) {
  std::lock_guard<std::mutex> hold(g_codecLock);
  g_codec = std::move(codec);
}

// Turns a quantity's text into its code; 0 means it couldn't be read, and the callers then choose
// a default. In the built-in form "0x248:3" gives code 0x248 and index 3. Without a suffix the
// index becomes 1 if the code has the kQuantityHarmonic bit, and is otherwise left as it was.
std::uint32_t ParseDistortionQuantity(int analysisKind, const char* text, std::int32_t* index) {
  const DistortionQuantityCodec codec = Codec();
  if (codec.parse) return codec.parse(analysisKind, text ? text : "", index);
  // The stand-in form: "0x<code>" with an optional ":<index>".
  if (!text || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
  char* end = nullptr;
  const std::uint32_t code = static_cast<std::uint32_t>(std::strtoul(text + 2, &end, 16));
  // No hex digit followed the prefix, as in a bare "0x".
  if (end == text + 2) return 0;
  if (*end == ':' && index)
    *index = static_cast<std::int32_t>(std::strtol(end + 1, nullptr, 10));
  else if (index && (code & kQuantityHarmonic))
    *index = 1;  // the writer leaves out the first harmonic's number
  return code;
}

// The built-in form matches what ParseDistortionQuantity accepts. Code 0x248 with index 3 gives
// "0x248:3"; an index of 1 or less is dropped and gives "0x248".
std::string FormatDistortionQuantity(int analysisKind, std::uint32_t code, std::int32_t index) {
  const DistortionQuantityCodec codec = Codec();
  if (codec.format) return codec.format(analysisKind, code, index);
  char text[32];
  if (index > 1)
    std::snprintf(text, sizeof text, "0x%X:%d", code, index);
  else
    std::snprintf(text, sizeof text, "0x%X", code);
  return text;
}

bool NormalizePlotQuantities(PlotExpression& e) {
  const DistortionQuantityCodec codec = Codec();
  return codec.normalize ? codec.normalize(e) : false;
}

void MakeDistortionTables(PerformanceWindow& window) {
  const DistortionQuantityCodec codec = Codec();
  if (codec.makeTables) codec.makeTables(window);
}

// ---------------------------------------------------------------- curve keys

void AddCurveKeys(CircuitFileContext& file, ResultCurve& c, SettingsKeyTable& t) {
  // The table ties each key to the address of a field in c, and the same table serves both
  // directions: Write on saving, Apply on loading. So c must stay where it is while t is in use.
  // On loading the optional keys are always bound; on saving they are left out when they hold
  // their default.
  const bool writing = file.Writing();
  AddNumberFormatKeys(file, c.formats, t);
  AddCurveStyleKeys(file, c.style, t);
  if (!writing || c.plotNumber) t.Add("PlotNum", &c.plotNumber, PV_INT);
  if (WrittenFrom(file, FileVersion(10, 0))) {
    if (!writing || !c.alias.empty()) t.Add("Alias", &c.alias, PV_CSTRING);
    if (!writing || c.numOutOrder) t.Add("Num Out Order", &c.numOutOrder, PV_INT);
  }
  // On loading, an id stored in the file replaces the one AddCurve picked.
  if (WrittenFrom(file, FileVersion(7, 0))) t.Add("AliasID", &c.aliasId, PV_INT);
  t.Add("Enable", &c.enable, PV_INT);
  t.Add("Auto Scale X", &c.autoScaleX, PV_YES_NO);
  t.Add("Auto Scale Y", &c.autoScaleY, PV_YES_NO);
  t.Add("Range Min X", &c.rangeMin[0], PV_DOUBLE);
  t.Add("Range Min Y", &c.rangeMin[1], PV_DOUBLE);
  t.Add("Range Max X", &c.rangeMax[0], PV_DOUBLE);
  t.Add("Range Max Y", &c.rangeMax[1], PV_DOUBLE);
  if (WrittenFrom(file, FileVersion(7, 0))) {
    t.Add("Range Grid X", &c.rangeGrid[0], PV_DOUBLE);
    t.Add("Range Grid Y", &c.rangeGrid[1], PV_DOUBLE);
    t.Add("Range Bold X", &c.rangeBold[0], PV_DOUBLE);
    t.Add("Range Bold Y", &c.rangeBold[1], PV_DOUBLE);
    // -1 marks a linear setting that was never made; it is not written, so a later load keeps the
    // curve's own default.
    if (!writing || c.linearX != -1) t.Add("LinearX", &c.linearX, PV_TRUE_FALSE);
    if (!writing || c.linearY != -1) t.Add("LinearY", &c.linearY, PV_TRUE_FALSE);
  }
  // The analysis kind comes from the curve's expression, so the expression must have been reset
  // for its window before the keys are added. AddCurve does that.
  const int kind = c.expression.analysisKind;
  if ((kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion) &&
      WrittenFrom(file, FileVersion(10, 0))) {
    t.Add("Show Labels", &c.showLabels, PV_TRUE_FALSE);
    t.Add("Labels Default Font", &c.labelsFont, PV_FONT);
  }
}

// ---------------------------------------------------------------- plot-expression keys

int WritePlotExpressionKeys(CircuitFileContext& file, PlotExpression& e, int windowKind) {
  // Targets before version 7 get the expression split into a function name, its operands and
  // numbered arguments, because they have no PMExpression key. Later targets get one line: the
  // buffer name when a waveform buffer is named, else the whole expression.
  if (Before(file, 7)) {
    PerformanceFunction f = ParsePerformanceExpression(e.pmExpression);
    // Functions the older targets do not know are written as High_X.
    if (f.index >= 21 && f.index <= 26) f.index = 10;
    // An index without a table row writes none of the function keys.
    if (const PerformanceFunctionDef* row = PerformanceFunctionAt(f.index)) {
      file.WriteValue("Function", row->name);
      if (!f.expression.empty()) file.WriteValue("Expression", f.expression.c_str());
      if (!f.boolean.empty()) file.WriteValue("Boolean", f.boolean.c_str());
      char key[16], number[40];
      // The row decides how many arguments are written; a function with two parameters gives "Arg
      // 0" and "Arg 1", each with up to eight significant digits.
      for (int a = 0; a < PerformanceFunctionParameterCount(*row); ++a) {
        std::snprintf(key, sizeof key, "Arg %d", a);
        std::snprintf(number, sizeof number, "%.8g", f.args[a]);
        file.WriteValue(key, number);
      }
    }
  } else if (e.waveformBuffer && !e.bufferName.empty()) {
    file.WriteValue("WaveformBuffer", e.bufferName.c_str());
  } else {
    file.WriteValue("PMExpression", e.pmExpression.c_str());
  }
  // Monte Carlo curves store the expression alone. For the other windows XData is written only
  // without a waveform buffer, and the quantity keys only with one.
  if (windowKind == kDocKindMonteCarlo) return file.status;
  if (!e.waveformBuffer) file.WriteInt("XData", e.xData);
  if (windowKind == kDocKindGraph3D) file.WriteInt("ZData", e.zData);
  if (!e.waveformBuffer) return file.status;
  if (AtLeast(file, 10)) {
    if (e.analysisKind == kAnalysisHmDistortion)
      file.WriteValue("Designator", e.designator ? "Literal" : "Simple");
    // The harmonic number travels with WhatToPlotY. WhatToPlot below is given index 0, so the
    // built-in format adds no suffix to it.
    file.WriteValue("WhatToPlotY", FormatDistortionQuantity(e.analysisKind, e.quantityY, e.harmonic).c_str());
  }
  file.WriteValue("WhatToPlot", FormatDistortionQuantity(e.analysisKind, e.quantity, 0).c_str());
  return file.status;
}

// Settles pmExpression once the whole section has been read, since the parts gathered in f may
// arrive in any order. Files before version 7 always get it composed from those parts; newer files
// only when they had no expression of their own. The TMinAsTStart pass applies to files before
// version 10.
void FinishReadExpression(const CProfileFile& file, PlotExpression& e, const PerformanceFunction& f) {
  if (Before(file, 10)) e.pmExpression = TMinAsTStart(e.pmExpression);
  if (Before(file, 7) || e.pmExpression.empty()) e.pmExpression = ComposePerformanceExpression(f);
}

// Handles one key and returns 1, or returns 0 so that the caller can offer the key to another
// table. Keys are compared exactly with upper-case names. Old-style function parts are collected
// in f and joined later by FinishReadExpression.
int ReadPlotExpressionKey(CProfileFile& /*file*/, int analysisKind, const char* key, const char* value,
                          PlotExpression& e, PerformanceFunction& f) {
  const bool im = analysisKind == kAnalysisImDistortion;
  if (!std::strcmp(key, "PMEXPRESSION")) {
    e.pmExpression = value;
  } else if (!std::strcmp(key, "WAVEFORMBUFFER")) {
    e.bufferName = value;
  } else if (!std::strcmp(key, "FUNCTION")) {
    f.index = PerformanceFunctionRowIndex(value);
  } else if (!std::strcmp(key, "EXPRESSION")) {
    f.expression = value;
  } else if (!std::strcmp(key, "BOOLEAN")) {
    // The text is cut to kPerformanceBooleanMax characters; a shorter one is kept whole.
    f.boolean = std::string(value).substr(0, kPerformanceBooleanMax);
  } else if (ReadFunctionArgKey(key, value, f)) {
  } else if (!std::strcmp(key, "XDATA")) {
    e.xData = static_cast<std::int32_t>(ToLong(value));
  } else if (!std::strcmp(key, "ZDATA")) {
    e.zData = static_cast<std::int32_t>(ToLong(value));
  } else if (!std::strcmp(key, "DESIGNATOR")) {
    // Any word except "Simple", in whatever case, counts as literal.
    e.designator = str_equal_nocase(value, "Simple") ? 0 : 1;
  } else if (!std::strcmp(key, "WHATTOPLOTY")) {
    e.quantityY = ParseDistortionQuantity(analysisKind, value, &e.harmonic);
    // Unreadable text gives 0, which is replaced by a fixed quantity for the analysis kind so that
    // the curve still has something to plot. WhatToPlot does the same with its own pair.
    if (!e.quantityY) e.quantityY = im ? 0x14344240u : 0xA220u;
  } else if (!std::strcmp(key, "WHATTOPLOT")) {
    // This index is read and dropped; e.harmonic is set by WhatToPlotY alone.
    std::int32_t index = 0;
    e.quantity = ParseDistortionQuantity(analysisKind, value, &index);
    if (!e.quantity) e.quantity = im ? 0x250u : 0x248u;
  } else {
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- [FFT WaveForm]

namespace {

struct Word {
  const char* text;
  std::int32_t code;
};
// Pairs the word stored in the file with the code held in the curve. Both directions use this
// table, so a changed spelling would stop existing files from being recognised.
constexpr Word kFFTWhat[] = {{"Mag", 1656},   {"dB", 1657},   {"dB_Harmn", 1661},
                             {"Real", 1658},  {"IMag", 1662}, {"Harmn", 1660},
                             {"Phase", 1664}, {"THD", 1659},  {"IHD", 1663}};

template <std::size_t N>
const char* WordOf(const Word (&words)[N], std::int32_t code) {
  // A code outside the table gives an empty string, so the key is still written but with no value.
  for (const Word& w : words)
    if (w.code == code) return w.text;
  return "";
}
template <std::size_t N>
std::int32_t CodeOf(const Word (&words)[N], const char* text, std::int32_t otherwise) {
  // Matching ignores case, and an unknown word gives the caller's default.
  for (const Word& w : words)
    if (str_equal_nocase(text, w.text)) return w.code;
  return otherwise;
}

// The current window when it is of that kind, else null.
ResultWindow* CurrentWindow(CircuitFileContext& file, int windowKind) {
  return file.currentWindow && file.currentWindowKind == windowKind ? file.currentWindow : nullptr;
}

}  // namespace

int ReadWriteFFTWaveFormSection(CircuitFileContext& file) {
  ResultWindow* w = CurrentWindow(file, kDocKindFFT);
  // Without a current FFT window there is nothing to write, but a reader must still step over the
  // section body to reach the next header.
  if (!w) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing()) {
    // Each curve becomes a section of its own; on loading, each such section calls this function
    // again and adds one curve.
    for (ResultCurve& c : w->curves) {
      file.WriteSectionHeader("FFT WaveForm");
      file.WriteValue("Expression", c.fftExpression.c_str());
      file.WriteValue("What", WordOf(kFFTWhat, c.what));
      file.WriteValue("RefFreq", c.refFreq.c_str());
      file.WriteValue("Window", GetWindowKeyword(c.windowFunction));
      SettingsKeyTable table;
      AddCurveKeys(file, c, table);
      table.Write(file);
      if (file.status) break;
    }
    return file.status;
  }
  // A window already holding all the curves it takes passes over more.
  if (w->curves.size() >= kMaxWindowCurves) return file.SkipSection();
  // The curve joins the window before its keys are read, so keys missing from the section keep the
  // defaults AddCurve gave it.
  ResultCurve* c = w->AddCurve(kDocKindFFT);
  if (!c) {
    file.SkipSection();
    return kErrOutOfMemory;
  }
  SettingsKeyTable table;
  AddCurveKeys(file, *c, table);
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    // The shared curve keys are tried first; only keys the table doesn't take reach the
    // comparisons below. Keys matching neither are ignored.
    if (table.Apply(file, key, value)) continue;
    if (!std::strcmp(key, "EXPRESSION"))
      c->fftExpression = value;
    else if (!std::strcmp(key, "WHAT"))
      c->what = CodeOf(kFFTWhat, value, kFFTWhatDB);
    else if (!std::strcmp(key, "REFFREQ"))
      c->refFreq = value;
    else if (!std::strcmp(key, "WINDOW"))
      c->windowFunction = GetWindowId(value);
  }
  // An FFT curve without an expression gets the one composed from a default performance function,
  // so the field isn't left as the file had it.
  if (c->fftExpression.empty()) c->fftExpression = ComposePerformanceExpression(PerformanceFunction{});
  return file.status;
}

// ---------------------------------------------------------------- [Performance WaveForm]

int ReadWritePerformanceWaveFormSection(CircuitFileContext& file) {
  ResultWindow* w = CurrentWindow(file, kDocKindPerformance);
  if (!w) return file.Writing() ? 0 : file.SkipSection();
  const int kind = w->analysisKind;
  if (file.Writing()) {
    for (ResultCurve& c : w->curves) {
      file.WriteSectionHeader("Performance WaveForm");
      file.Printf(";%s\n", AnalysisKeyword(kind, file.version));
      // Expression keys are written directly, ahead of the keys collected in the table, and a
      // nonzero status ends the section before the table is written.
      if (int rc = WritePlotExpressionKeys(file, c.expression, kDocKindPerformance)) return rc;
      SettingsKeyTable table;
      AddCaseSelectionKeys(file, nullptr, c.expression.cases, kDocKindPerformance, table);
      AddCurveKeys(file, c, table);
      table.Write(file);
      if (file.status) break;
    }
    return file.status;
  }
  // A window already holding all the curves it takes passes over more.
  if (w->curves.size() >= kMaxWindowCurves) return file.SkipSection();
  ResultCurve* c = w->AddCurve(kDocKindPerformance);
  if (!c) {
    file.SkipSection();
    return kErrOutOfMemory;
  }
  PerformanceFunction function;
  SettingsKeyTable table;
  AddCurveKeys(file, *c, table);
  AddCaseSelectionKeys(file, nullptr, c->expression.cases, kDocKindPerformance, table);
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    // Expression keys go first here, with the old function parts gathered in function, and the
    // table gets what is left.
    if (ReadPlotExpressionKey(file, kind, key, value, c->expression, function)) continue;
    // A single Color key sets both the text and the line colour of the curve. It is caught before
    // the table, which therefore never sees it.
    if (!std::strcmp(key, "COLOR"))
      c->style.textColor = c->style.lineColor = DecodeColor(value);
    else
      table.Apply(file, key, value);
  }
  // Plot numbers run from 1 to 9. The writer omits a plot number of 0, and a missing or
  // out-of-range value such as 12 puts the curve in plot 1.
  if (c->plotNumber < 1 || c->plotNumber > 9) c->plotNumber = 1;
  // The expression must be complete before NormalizePlotQuantities hands it to the codec, so this
  // call comes first.
  FinishReadExpression(file, c->expression, function);
  NormalizePlotQuantities(c->expression);
  return file.status;
}

}  // namespace orvx
