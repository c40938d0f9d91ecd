// The per-analysis sections: the window, plot, run and output settings of
// each analysis window.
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

void Normalize(AnalysisSettings& s) {
  NormalizePlotWindowSettings(s.window);
  if (s.saveForFuture != 0 && s.saveForFuture != 1) s.saveForFuture = 0;
  NormalizeFFTSettings(s.fft);
  // A record made before any file was read holds empty formats and no
  // distribution, which a read turns into "3" and Normal: it is written as
  // what it reads back as, so a saved circuit saves again unchanged.
  for (FormatSpec* format : {&s.window.tagFormatX, &s.window.tagFormatY, &s.window.formulaFormat, &s.numOutFormat,
                             &s.waveFormat, &s.stateVariablesFormat})
    if (!format->text[0]) format->Parse();
  if (!(s.monteCarlo.option & kDistributionBits)) s.monteCarlo.option |= 1;
}

void BuildTable(CircuitFileContext& file, CCirDoc& doc, AnalysisSettings& s, int a, SettingsKeyTable& t) {
  PlotWindowSettings& w = s.window;
  const bool writing = file.Writing();
  if (file.version < FileVersion(8, 0)) {
    if (!w.autoTitle) t.Add("Title", &w.title, PV_CSTRING);
    t.Add("AutoTitle", &w.autoTitle, PV_YES_NO);
    t.Add("Grid Weight", &w.gridWeight, PV_BYTE_1_20);
    t.Add("Grid Pattern", &w.gridPattern, PV_LINE_PATTERN);
    t.Add("Static Grids", &w.staticGrids, PV_TRUE_FALSE);
    return;
  }
  AddWindowKeys(file, w, kDocKindAnalysisPlot, nullptr, t);
  t.Add("Window Placement in Probe", &s.probePlacement, PV_WINDOW_PLACEMENT);
  AddTitleKeys(file, w, kDocKindAnalysisPlot, t);
  AddPlotColorKeys(file, w, kDocKindAnalysisPlot, a, t);
  AddCursorColorKeys(file, w, a, t);
  AddRunOptionKeys(file, s.run, a, false, t);
  if ((a == 0 || a == 3 || a == 4) && BothWaysFrom(file, FileVersion(10, 0))) {
    t.Add("DoPSS", &s.run.doPSS, PV_TRUE_FALSE);
    t.Add("PSS_Periods", &s.pssPeriods, PV_QUOTED_CSTRING);
    t.Add("PSS_Iterations", &s.pssIterations, PV_QUOTED_CSTRING);
    t.Add("PSS_Error", &s.pssError, PV_QUOTED_CSTRING);
    t.Add("PSS_ShowPlots", &s.pssShowPlots, PV_TRUE_FALSE);
  }
  if (a != kAnalysisDC) AddFFTSettingsKeys(file, s.fft, kDocKindAnalysisPlot, a, t);
  CircuitWindowLayout& layout = doc.fileSettings.layout;
  t.Add("PrinterAutoTile", &layout.autoTile[a], PV_YES_NO);
  t.Add("PrinterBlackBorder", &layout.blackBorder[a], PV_YES_NO);
  auto positive = [&](const char* key, std::int32_t* v, std::uint32_t from = 0) {
    if (!writing || (*v > 0 && file.version >= from)) t.Add(key, v, PV_INT);
  };
  positive("MonMaxShow", &s.monMaxShow);
  positive("MonPageWidth", &s.monPageWidth, FileVersion(9, 0));
  positive("MonPlotWidth", &s.monPlotWidth);
  positive("MonExprXWidth", &s.monExprXWidth);
  positive("MonExprYWidth", &s.monExprYWidth);
  positive("MonRangeXWidth", &s.monRangeXWidth);
  positive("MonRangeYWidth", &s.monRangeYWidth);
  if (a <= kAnalysisDC) {
    t.Add("AnimateWait", &s.animateWait, PV_CALLBACK, AnimateWaitBinding);
    t.Add("AnimateWaitTime", &s.animateWaitTime, PV_UINT);
    if (WrittenFrom(file, FileVersion(11, 0))) t.Add("AnimatePressAfter", &s.animatePressAfter, PV_CSTRING);
  }
  if (BothWaysFrom(file, FileVersion(11, 0)) && (!writing || s.printValueInc >= 2))
    t.Add("PrintValueInc", &s.printValueInc, PV_INT);
  const bool thumb = s.thumbNail[0] || s.thumbNail[1] || s.thumbNail[2] || s.thumbNail[3];
  if (!writing || thumb) t.Add("ThumbNail", s.thumbNail, PV_RECT);
  t.Add("Save_For_Future", &s.saveForFuture, PV_YES_NO);
  t.Add("Reduce_Display", &s.reduceDisplay, PV_INT);
  t.Add("Reduce_Save", &s.reduceSave, PV_INT);
  t.Add("Reduce_ThrowDataOut", &s.reduceThrowDataOut, PV_INT);
  NumOutSettings& n = s.numOut;
  AddNumOutHeaderKeys(file, n, t);
  t.Add("Num Out Write", &s.numOutWrite, PV_TRUE_FALSE);
  if (WrittenFrom(file, FileVersion(9, 0)))
    t.Add("Num Out Write Main Header", &n.writeMainHeader, PV_TRUE_FALSE);
  t.Add("Num Out Write Limits", &n.writeLimits, PV_TRUE_FALSE);
  if (WrittenFrom(file, FileVersion(9, 0)))
    t.Add("Num Out Write Branch Header", &n.writeBranchHeader, PV_TRUE_FALSE);
  t.Add("Num Out Write Models", &s.numOutWriteModels, PV_TRUE_FALSE);
  t.Add("Num Out Write Zero Models", &s.numOutWriteZeroModels, PV_TRUE_FALSE);
  t.Add("Num Out Write Undefined Models", &s.numOutWriteUndefinedModels, PV_TRUE_FALSE);
  if (a != kAnalysisDC) t.Add("Num Out Write Operating Point", &s.numOutWriteOperatingPoint, PV_TRUE_FALSE);
  if (WrittenFrom(file, FileVersion(11, 0)))
    t.Add("Num Out Write Measurement Values", &s.numOutWriteMeasurementValues, PV_TRUE_FALSE);
  if (a == kAnalysisAC || a == kAnalysisStability)
    t.Add("Num Out Write Noise", &s.numOutWriteNoise, PV_TRUE_FALSE);
  t.Add("Num Out Write Values", &s.numOutWriteValues, PV_TRUE_FALSE);
  if (WrittenFrom(file, FileVersion(9, 0))) {
    t.Add("Num Out Write Waveform Header", &n.writeWaveformHeader, PV_TRUE_FALSE);
    t.Add("Num Out Column Format", &n.columnFormat, PV_NUMERIC_LAYOUT);
    if (BothWaysFrom(file, FileVersion(10, 0)))
      t.Add("Num Out Allow Dup Y Expr", &n.allowDupYExpr, PV_TRUE_FALSE);
    if (a != kAnalysisHmDistortion && a != kAnalysisImDistortion) {
      if (writing && file.version < FileVersion(10, 0))
        t.Add("Num Out Low", &s.numOutLow, PV_CALLBACK, OldTMinTextBinding);
      else
        t.Add("Num Out Low", &s.numOutLow, PV_QUOTED_CSTRING);
      t.Add("Num Out High", &s.numOutHigh, PV_QUOTED_CSTRING);
    }
  }
  t.Add("Num Out Font", &s.numOutFont, PV_FONT);
  if (WrittenFrom(file, FileVersion(10, 0))) {
    t.Add("Num Out Window Placement", &s.numOutPlacement, PV_WINDOW_PLACEMENT);
    t.Add("Num Out Format", &s.numOutFormat, PV_FORMAT_SPEC);
    t.Add("Num Out HideNonSelected", &n.hideNonSelected, PV_TRUE_FALSE);
  }
  if (BothWaysFrom(file, FileVersion(9, 0)) && (!writing || !s.numOutFile.empty()))
    t.Add("Num Out File", &s.numOutFile, PV_QUOTED_CSTRING);
  if (!writing || !s.userFileName.empty()) t.Add("UserFileName", &s.userFileName, PV_QUOTED_CSTRING);
  if (BothWaysFrom(file, FileVersion(10, 0))) {
    if (!writing || s.wavSampleRate) t.Add("Wav SampleRate", &s.wavSampleRate, PV_UINT);
    if (!writing || s.wavNbits) t.Add("Wav Nbits", &s.wavNbits, PV_UINT);
    if (!writing) t.Add("Wav Range", &s.wavRange, PV_DOUBLE);  // read only
    t.Add("AutoSaveWave", &s.autoSaveWave, PV_TRUE_FALSE);
    t.Add("Wave Format", &s.waveFormat, PV_FORMAT_SPEC);
    t.Add("State Variables Format", &s.stateVariablesFormat, PV_FORMAT_SPEC);
    t.Add("Print Individual Pages", &s.printIndividualPages, PV_TRUE_FALSE);
  }
}

// The kind whose section carries the [Tools] of an 8.x file: the lowest
// with settings.
int FirstKindWithSettings(const CCirDoc& doc) {
  for (int kind = 0; kind < kAnalysisKindCount; ++kind)
    if (doc.Analysis(kind) && doc.Analysis(kind)->settingsPresent) return kind;
  return -1;
}

}  // namespace

int ReadWriteAnalysisSection(CircuitFileContext& file, int kind) {
  const bool versionSkips = (kind == kAnalysisHmDistortion && Before(file, 8)) ||
                            (kind == kAnalysisImDistortion && Before(file, 10)) ||
                            (kind == kAnalysisStability && Before(file, 11));
  CCirDoc* doc = file.cirDoc;
  AnalysisSettings* s = doc ? doc->Analysis(kind) : nullptr;
  // A circuit read before any window of the kind was opened keeps what its
  // file says of the analysis.
  if (!s && doc && !file.Writing() && !versionSkips && !file.Has(kOpenNoAnalysisWindows))
    s = doc->EnsureAnalysis(kind);
  if (versionSkips || !s || file.Has(kOpenNoAnalysisWindows)) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing() && AtLeast(file, 8) && !s->settingsPresent) return 0;
  Normalize(*s);
  SettingsKeyTable table;
  BuildTable(file, *doc, *s, kind, table);
  int rc = 0;
  if (file.Writing()) {
    rc = file.ExchangeSection(AnalysisKeyword(kind, file.version), table.Rows(), table.Count());
    if (rc == 0 && AtLeast(file, 8) && (AtLeast(file, 9) || FirstKindWithSettings(*doc) == kind)) {
      file.currentTools = &s->tools;
      rc = ReadWriteToolsSection(file);
    }
    if (rc == 0) rc = WriteAPageSections(file, kind);
    // Older targets carry the objects of the first three windows after
    // the common [Analysis] section instead.
    if (rc == 0 && AtLeast(file, 8)) {
      file.currentAnalysis = s;
      file.analysisKind = kind;
      rc = ReadWriteAObjectSection(file);
      file.currentAnalysis = nullptr;
    }
    return rc;
  }
  const bool stability = kind == kAnalysisStability && AtLeast(file, 11);
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (stability && ReadMarginTextKey(key, value, s->window.marginText, s->window.marginTextFont)) continue;
    table.Apply(file, key, value);
  }
  rc = file.status;
  s->settingsPresent = 1;
  file.analysisKind = kind;
  file.currentTools = &s->tools;
  file.currentAnalysis = s;
  Normalize(*s);
  if (Before(file, 8)) ShiftOldGridPatterns(s->window);
  return rc;
}

// ---------------------------------------------------------------- [APage]

int WriteAPageSections(CircuitFileContext& file, int kind) {
  const AnalysisSettings* s = file.cirDoc ? file.cirDoc->Analysis(kind) : nullptr;
  return s ? WritePlotPages(file, s->pages, kind) : 0;
}

int WritePlotPages(CircuitFileContext& file, const std::vector<PlotPage>& pages, int kind) {
  if (Before(file, 9)) return 0;
  for (const PlotPage& page : pages) {
    file.WriteSectionHeader("APage");
    if (kind >= 0) {
      // Only the analysis windows name their pages.
      SettingsKeyTable table;
      PlotPage copy = page;
      file.WriteAnalysis(kind);
      table.Add("Name", &copy.name, PV_QUOTED_CSTRING);
      table.AddPreview("PrintPreview", copy.printPreview);
      table.Write(file);
    }
    if (AtLeast(file, 11))
      for (int n = 0; n < kPlotPaneHeights; ++n) {
        if (page.heights[n] == 0) continue;
        char key[24], number[40];
        std::snprintf(key, sizeof key, "Height_%d", n);
        std::snprintf(number, sizeof number, "%.17g", page.heights[n]);
        file.WriteValue(key, number);
      }
    if (file.status) return file.status;
  }
  return file.status;
}

int ReadWriteAPageSection(CircuitFileContext& file) {
  if (file.Writing()) return 0;  // written with its window's section
  CCirDoc* doc = file.cirDoc;
  ResultWindow* window = file.currentWindow;
  AnalysisSettings* s =
      doc && !window && !file.Has(kOpenNoAnalysisWindows) ? doc->Analysis(file.analysisKind) : nullptr;
  if (!s && !window) return file.SkipSection();
  std::vector<PlotPage>* pages = window ? &window->pages : &s->pages;
  try {
    pages->emplace_back();
  } catch (const std::bad_alloc&) {
    file.SkipSection();
    return kErrOutOfMemory;
  }
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    PlotPage& page = pages->back();
    if (!std::strcmp(key, "NAME")) {
      std::string text = value;
      CStringUnquote(text);
      page.name = text;
    } else if (!std::strcmp(key, "PRINTPREVIEW")) {
      ParseOnOffValues(value, &page.printPreview.on, page.printPreview.values);
    } else if (!std::strncmp(key, "HEIGHT_", 7)) {
      char* end = nullptr;
      const long n = std::strtol(key + 7, &end, 10);
      if (end != key + 7 && !*end && n >= 0 && n < kPlotPaneHeights)
        page.heights[n] = std::strtod(value, nullptr);
    } else if (!window && !std::strcmp(key, "ANALYSIS")) {
      // The page belongs to another analysis window: move it there; the
      // following lines go to that window's page.
      const int kind = AnalysisFromKeyword(value);
      AnalysisSettings* other = kind >= 0 && kind != file.analysisKind ? doc->Analysis(kind) : nullptr;
      if (!other || pages == &other->pages) continue;
      other->pages.push_back(std::move(page));
      pages->pop_back();
      pages = &other->pages;
    }
  }
  return file.status;
}

// ---------------------------------------------------------------- [Analysis]

int ReadWriteOldAnalysisSection(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  AnalysisSettings* tran = doc ? doc->Analysis(kAnalysisTransient) : nullptr;
  if (!tran || file.Has(kOpenNoAnalysisWindows)) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing() && AtLeast(file, 8)) return 0;
  PlotWindowSettings& w = tran->window;
  SettingsKeyTable t;
  if (Before(file, 6)) {
    t.Add("Same Y Scales", &w.sameYScales, PV_YES_NO);
  } else {
    t.Add("Window Placement in Probe", &tran->probePlacement, PV_WINDOW_PLACEMENT);
    t.Add("Num Out Header Left", &tran->numOut.headerLeft, PV_CSTRING);
    t.Add("Num Out Header Center", &tran->numOut.headerCenter, PV_CSTRING);
    t.Add("Num Out Header Right", &tran->numOut.headerRight, PV_CSTRING);
    t.Add("Num Out Delimiter", &tran->numOut.delimiter, PV_BYTE);
    t.Add("NumOut", &tran->numOutFont, PV_FONT);
  }
  AddWindowKeys(file, w, kDocKindAnalysisPlot, &doc->fileSettings.defaultObjectFont, t);
  AddTitleKeys(file, w, kDocKindAnalysisPlot, t);
  AddPlotColorKeys(file, w, kDocKindAnalysisPlot, kAnalysisTransient, t);
  AddCursorColorKeys(file, w, kAnalysisTransient, t);
  t.Add("AnimateWait", &tran->animateWait, PV_CALLBACK, AnimateWaitBinding);
  t.Add("AnimateWaitTime", &tran->animateWaitTime, PV_UINT);
  const bool thumb = tran->thumbNail[0] || tran->thumbNail[1] || tran->thumbNail[2] || tran->thumbNail[3];
  if (BothWaysFrom(file, FileVersion(7, 0)) && (!file.Writing() || thumb))
    t.Add("ThumbNail", tran->thumbNail, PV_RECT);
  static const char* const kPrefixes[3] = {"T", "A", "D"};
  AnalysisSettings* three[3] = {tran, doc->Analysis(kAnalysisAC), doc->Analysis(kAnalysisDC)};
  auto key = [](int kind, const char* name) {
    return SharedKeyName(std::string(kPrefixes[kind]) + "." + name);
  };
  for (int k = 0; k < 3; ++k)
    if (three[k]) t.Add(key(k, "Save_For_Future"), &three[k]->saveForFuture, PV_YES_NO);
  for (int k = 0; k < 3; ++k)
    if (three[k]) {
      t.Add(key(k, "Reduce_Display"), &three[k]->reduceDisplay, PV_INT);
      t.Add(key(k, "Reduce_Save"), &three[k]->reduceSave, PV_INT);
    }
  for (int k = 0; k < 3; ++k) {
    if (!three[k]) continue;
    if (three[k]->pages.empty()) three[k]->pages.emplace_back();
    t.AddPreview(key(k, "PrintPreview"), three[k]->pages.front().printPreview);
  }
  if (file.Writing()) {
    int rc = file.ExchangeSection("Analysis", t.Rows(), t.Count());
    if (rc == 0 && AtLeast(file, 6)) {
      file.currentTools = &tran->tools;
      rc = ReadWriteToolsSection(file);
    }
    for (int k = 0; k < 3 && rc == 0; ++k) {
      if (!three[k]) continue;
      file.currentAnalysis = three[k];
      file.analysisKind = k;
      rc = ReadWriteAObjectSection(file);
    }
    file.currentAnalysis = nullptr;
    return rc;
  }
  for (AnalysisSettings* s : three)
    if (s) s->settingsPresent = 1;
  const int rc = file.ExchangeSection("Analysis", t.Rows(), t.Count());
  file.currentTools = &tran->tools;
  file.currentAnalysis = tran;
  file.analysisKind = kAnalysisTransient;
  NormalizePlotWindowSettings(w);
  for (int kind = kAnalysisAC; kind <= kAnalysisStability; ++kind) {
    AnalysisSettings* other = doc->Analysis(kind);
    if (!other) continue;
    other->window = w;
    ShiftOldGridPatterns(other->window);
  }
  return rc;
}

}  // namespace orvx
