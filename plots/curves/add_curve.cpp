// Adding one curve for a plot row or a text (AddCurve), compiling its axis
// expressions for a context with their warnings (CompileCurveExpression),
// compiling them again with the present definitions
// (RecompileCurveExpressions) and the time/frequency domain check
// (CheckCurveDomains).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/measure/measure_compile.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/run/run_utilities.h"
#include "expr/compiler/cexpr.h"
#include "expr/symbol_resolver.h"
#include "plots/curves/curve_setup.h"
#include "plots/curves/expression_text.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/buffer_curves.h"
#include "plots/waveforms/waveform_import.h"

namespace orvx {

namespace {

// Compile warnings of curve expressions.
constexpr int kWarnTimeFunctionOnX = 13810;
constexpr int kWarnTimeFunctionOverTime = 13811;
constexpr int kWarnTimeFunctionMixed = 13812;
constexpr int kWarnDigitalOnX = 13813;
constexpr int kWarnDigitalInAC = 13815;
constexpr int kWarnDigitalInStability = 13816;
constexpr int kWarnDomainTransient = 13817;
constexpr int kWarnDomainFrequency = 13818;

constexpr std::uint64_t kFlagTimeFunctions = 0x80000;
constexpr std::uint64_t kFlagDigital = 0x400000;
constexpr std::uint64_t kFlagTimeVariable = 0x2000;      // X of a transient in the frequency domain
constexpr std::uint64_t kFlagFrequencyVariable = 0x800;  // X of an AC run in the time domain
constexpr std::uint64_t kFlagDomainBit = 1ULL << 26;

bool HasOpcode(const CRPNHeader& h, std::initializer_list<int> ops) {
  for (const RPNNode* n = h.first; n; n = n->next)
    if (std::find(ops.begin(), ops.end(), n->op) != ops.end()) return true;
  return false;
}

// 'T' or 'F' when the compiled expression is the time or frequency variable
// alone.
char AxisVariable(const CRPNHeader& h) {
  if (!h.first || h.first != h.last) return 0;
  const std::string& t = h.first->text;
  if (str_equal_nocase(t, "T") || str_equal_nocase(t, "TIME")) return 'T';
  if (str_equal_nocase(t, "F") || str_equal_nocase(t, "FREQUENCY")) return 'F';
  return 0;
}

constexpr int kTopLevelScope = 1;

// The curves of the document as a compile of a curve expression sees them.
class CurvePlot final : public IExprPlot {
 public:
  CurvePlot(CAnalysisLimitsDoc& doc, int contextIndex, CThread* thread) : doc_(doc), context_(contextIndex) {
    if (!thread || !thread->runPlotDocument) return;
    const MeasureLists& lists = MeasuresOf(*thread->runPlotDocument);
    // The curves belong to the top-level circuit: its measurements first,
    // then the global ones.
    if (!lists.statements.empty() || !lists.blocks.empty()) measures_.emplace(*thread, 0, kTopLevelScope, 0);
  }
  // Measurement names and block calls in a curve's expressions resolve in
  // the top-level scope of the run's measurements, then the global one.
  int FindMeasureResult(std::string_view name, int caseIndex, int number) override {
    return measures_ ? measures_->FindMeasureResult(name, caseIndex, number) : -1;
  }
  int MeasureNumber(std::string_view name) override {
    return measures_ ? measures_->MeasureNumber(name) : -1;
  }
  bool HasMeasureDefinition(std::string_view name, int caseIndex, int argumentCount) override {
    return measures_ && measures_->HasMeasureDefinition(name, caseIndex, argumentCount);
  }
  int MeasureInstance(std::string_view name, const std::vector<std::string>& arguments) override {
    return measures_ ? measures_->MeasureInstance(name, arguments) : -1;
  }
  // Whether the run has measurements the expression may name.
  bool HasMeasures() const { return measures_.has_value(); }
  int DocumentKind() override { return doc_.kind; }
  int AnalysisKind() override { return doc_.analysisKind; }
  // With links every curve reference goes through them (an AC curve
  // stores only a real part, so a plotted quantity is not taken as it is).
  int CurveCount() override { return doc_.measureCurveLinks ? 0 : doc_.recordCount; }
  int AddCurve(std::string_view yText) override {
    return doc_.measureCurveLinks ? doc_.measureCurveLinks->CurveFor(yText) : -1;
  }
  ExprCurveText Curve(int index) override {
    ExprCurveText t;
    if (index < 0 || index >= doc_.recordCount) return t;
    const PlotWaveform& c = doc_.plotRecords[index];
    t.x = c.expressionText[0];
    t.y = c.expressionText[1];
    t.plotGroup = c.plotNumber;
    t.page = c.pageIndex;
    return t;
  }
  void* DataReferenceValue(int curve, int axis, int record) override {
    if (curve < 0 || curve >= doc_.recordCount || axis < 0 || axis > 1) return nullptr;
    return ImportValueAddress(doc_.plotRecords[curve].ContextRecord(context_), axis, record);
  }
  CRPNHeader* CurveExpression(int index, int which) override {
    if (index < 0 || index >= doc_.recordCount) return nullptr;
    PlotWaveformContext* r = doc_.plotRecords[index].ContextRecord(context_);
    return r ? (which ? r->y.get() : r->x.get()) : nullptr;
  }

 private:
  CAnalysisLimitsDoc& doc_;
  int context_;
  std::optional<MeasureExprPlot> measures_;
};

}  // namespace

int CAnalysisLimitsDoc::DigitalExpressionStates(CThread* context, const std::string& text, int curve, int axis) {
  if (curve < 0 || curve >= recordCount || axis < 0 || axis > 1 || text.empty()) return 0;
  const int ci = context ? std::max(0, context->contextIndex) : 0;
  CRPNHeader header;
  CurvePlot plot(*this, ci, context);
  CExpr e(context);
  e.Init(0, ownerDoc, text, &header, (1 << std::clamp(analysisKind, 0, 7)) | 0x400,
         kClassesPlottedCurve);
  e.quiet = true;
  e.measureMode = plot.HasMeasures();
  e.acType = analysisKind == kAnalysisAC || analysisKind == kAnalysisStability;
  e.plot = &plot;
  e.runDataRow = plotRecords[curve].rowId;
  e.runDataColumn = axis;
  e.mayAddCurves = false;
  const int rc = e.setuprpn();
  e.Reset();
  if (rc || !(header.featureFlags & kFlagDigital)) return 0;
  return (header.displayKind & kDisplay5State) ? 5 : 2;
}

int CAnalysisLimitsDoc::CompileCurveExpression(CThread* context, const std::string& text,
                                               const std::string& stored, int curve, int axis, int mode,
                                               bool noReport, std::uint32_t bits, int rowId, int extra) {
  (void)extra;
  (void)bits;  // the compiler here takes no option bits of the caller
  if (curve < 0 || curve >= recordCount || axis < 0 || axis > 1) return kErrAlreadyReported;
  const int ci = context ? std::max(0, context->contextIndex) : 0;
  PlotWaveform& c = plotRecords[curve];
  const bool again = mode == 3;
  if (again && c.contexts.size() <= static_cast<std::size_t>(ci)) return 0;
  if (c.contexts.size() <= static_cast<std::size_t>(ci)) c.contexts.resize(static_cast<std::size_t>(ci) + 1);
  PlotWaveformContext& record = c.contexts[static_cast<std::size_t>(ci)];
  const int row = c.rowIndex;

  // 2. The stored axis text (kept as it is when compiling again).
  if (!again) {
    if (axis == 0 && analysisKind == kAnalysisDC && str_equal_nocase(stored, "DCINPUT1")) {
      // The sweep variable as the limits name it now: the curves are set up
      // before the run commits the sweep, so the names kept from the last
      // run are stale (or, on a first run, none).
      std::string name = LimitFieldText(kDCFieldName1);
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t") + 1);
      std::string label = name;
      if (CThread* labelContext = context ? context : GetDocThread(ownerDoc); labelContext && !name.empty())
        DCInput1Label(*this, *labelContext, &label);
      if (name.empty()) name = sweepName, label = sweepText[0];
      c.expressionText[0] = name.empty() ? stored : name;
      c.label[0] = label;
    } else {
      c.expressionText[axis] = stored;
      if (str_equal_nocase(stored, "LOOPGAIN")) c.loopGainAxis[axis] = 1;
    }
    StripExpressionComment(c.expressionText[axis]);
  }

  // 3. Compile into a fresh record, kept only on success.
  auto header = std::make_unique<CRPNHeader>();
  const bool acType = analysisKind == kAnalysisAC || analysisKind == kAnalysisStability;
  const bool quiet = mode != 0 || noReport;
  int rc = 0;
  {
    CurvePlot plot(*this, ci, context);
    CExpr e(context);
    e.Init(0, ownerDoc, text, header.get(), (1 << std::clamp(analysisKind, 0, 7)) | 0x400,
           kClassesPlottedCurve);
    e.quiet = true;  // errors are shown at the row's cell below
    e.measureMode = plot.HasMeasures();
    e.curveOption = measureCurveLinks != nullptr;
    e.acType = acType;
    e.plot = &plot;
    e.runDataRow = rowId;
    e.runDataColumn = axis;
    e.dataList = ImportDataEntries(&record, axis);
    // The devices whose currents or powers the curve reads are marked, so
    // that the loads and the AC value pass keep them.
    e.needsMask = kMarkExpressionReads;
    // A Y expression with whole-waveform functions takes the spectrum forms
    // of RE, IM, MAG, PH and RMS around them.
    FftOperandStore fftOperands;
    if (axis == 1) e.fftStore = &fftOperands;
    rc = e.setuprpn();
    e.Reset();
  }
  if (!again) c.rowId = rowId;
  if (rc == 0) record.compiledText[axis] = text;
  if (again) {
    if (rc == 0) (axis == 0 ? record.x : record.y) = std::move(header);
    return rc;
  }
  if (rc != 0 && mode != 2) {
    // An axis with waveform references is named as written, not in its
    // rewritten "[curve][n]" form.
    const std::string& shown = record.imports[axis] ? stored : text;
    if (!quiet) ShowRunErrorText(context, 2, axis + 2, row, shown.c_str(), header->errorText.c_str());
    return rc;
  }

  // 4. Result kind, axis variable, digital and time-function warnings.
  const std::uint64_t flags = header->featureFlags;
  c.resultKind[axis] = header->displayKind;
  c.axisMark[axis] = AxisVariable(*header);
  auto warn = [&](int code) {
    if (!quiet) ShowRunErrorCode(context, 2, row, 2, text.c_str(), code);
  };
  if (axis == 0) c.digital = 0;
  if (axis == 1) c.digital = (flags & kFlagDigital) ? 1 : 0;
  if (flags & kFlagDigital) {
    if (axis == 1 && c.digital) c.digitalStates = (header->displayKind & kDisplay5State) ? 5 : 2;
    if (axis == 0) warn(kWarnDigitalOnX);
    if (analysisKind == kAnalysisAC) warn(kWarnDigitalInAC);
    if (analysisKind == kAnalysisStability) warn(kWarnDigitalInStability);
  }
  if (flags & kFlagTimeFunctions) {
    if (axis == 0)
      warn(kWarnTimeFunctionOnX);
    else if (c.axisMark[0] != 'T') {
      if (HasOpcode(*header, {50, 54, 74, 75, 76}))
        warn(kWarnTimeFunctionMixed);
      else if (c.axisMark[0] != 'F')
        warn(kWarnTimeFunctionOverTime);
    }
  }
  (axis == 0 ? record.x : record.y) = std::move(header);
  return mode == 2 ? 0 : rc;
}

int CAnalysisLimitsDoc::AddCurve(CThread* context, int rowIndex, std::uint32_t b, int* made, int* counter,
                                 const std::string* yText, std::uint32_t c, int expansionMode, int extra,
                                 int* column) {
  if (*made) {
    if (*counter >= 0 && *counter < recordCount) plotRecords[*counter].curveFlags |= b;
    return 0;
  }
  if (!context) return kErrAlreadyReported;
  // The context is busy while its curve is made; the flag drops on every
  // way out, an exception included.
  struct BusyScope {
    std::atomic<int>& flag;
    explicit BusyScope(std::atomic<int>& f) : flag(f) { flag.store(1); }
    ~BusyScope() { flag.store(0); }
  } busy(context->curveBusy);
  return AddCurveOnContext(context, rowIndex, b, made, counter, yText, c, expansionMode, extra, column);
}

int CAnalysisLimitsDoc::AddCurveFromExpression(CThread* context, const std::string& text, int plotFlags,
                                               int* curve) {
  int made = 0;
  int counter = curveSetup.lastCurve;
  const int code = AddCurve(context, -1, kYCurve, &made, &counter, &text, kAddNoRow, 0, 0, nullptr);
  if (code) return code;
  curveSetup.lastCurve = counter;
  if (curve) *curve = counter;
  if ((plotFlags & kCurvePlotFinal) && counter >= 0 && counter < recordCount)
    plotRecords[counter].finalExpression[1] = 1;
  return 0;
}

int CAnalysisLimitsDoc::AddCurveOnContext(CThread* context, int rowIndex, std::uint32_t b, int* made,
                                          int* counter, const std::string* yText, std::uint32_t c,
                                          int expansionMode, int extra, int* column) {
  const int ci = std::max(0, context->contextIndex);
  const bool hasRow = !(c & kAddNoRow) && rowIndex >= 0 && rowIndex < PlotRowCount();
  const int curve = ++*counter;
  const int measurementsOnEntry = curveSetup.measurementCount;
  auto giveUp = [&](int code) {
    --*counter;
    return code;
  };

  if (ci == 0) {
    int page = 0;
    if (!(c & kAddNoRow)) {
      page = FindOrAddPlotPage(hasRow ? std::string_view(rows[static_cast<std::size_t>(rowIndex)].page)
                                      : std::string_view());
      if (page < 0) return giveUp(kErrAlreadyReported);
    }
    if (curve >= recordTotal) {
      if (GrowPlotRecords(&plotRecords, curve + 1, recordTotal, &recordCapacity, 0)) {
        ReportMessage(context, 0, "dE", static_cast<CMDIView*>(nullptr), kErrOutOfMemory);
        return giveUp(kErrAlreadyReported);
      }
      recordTotal = curve + 1;
    }
    recordCount = curve + 1;
    PlotWaveform& fresh = plotRecords[curve];
    const int contexts = ownerDoc && ownerDoc->threadCapacity > 0 ? ownerDoc->threadCapacity : 1;
    if (const int code = fresh.AllocBranches(std::max(contexts, ci + 1))) {
      ShowRunErrorCode(context, 2, rowIndex, 2, nullptr, code);
      recordCount = curve;
      return giveUp(code);
    }
    fresh.pageIndex = page;
  } else if (curve >= recordCount) {
    // Later contexts compile the curves context 0 made, in the same order.
    return giveUp(kErrAlreadyReported);
  }

  PlotWaveform& rec = plotRecords[curve];
  const PlotRow* row = hasRow ? &rows[static_cast<std::size_t>(rowIndex)] : nullptr;
  if (ci == 0) {
    rec.expansionMode = expansionMode;
    rec.cursorPoint[0] = rec.cursorPoint[1] = -1;
    rec.hidden = row ? (row->enable == 2 ? 1 : 0) : 1;
    // A row without a plot number is in no plot: its curve (numeric output
    // only, or one a distortion run computes from) is neither drawn nor
    // held to the axis kinds of plot 1.
    if (row && !std::isdigit(static_cast<unsigned char>(row->plotNumber[0]))) rec.plotNumber = 0;
    rec.plotKind = row ? row->chartType : kPlotRectangular;
    rec.rowIndex = row ? rowIndex : -1;
    rec.curveFlags |= b;
    rec.fromText = row ? 0 : 1;
    rec.alias = row ? row->alias : std::string();
    if (row) {
      const CaseSelection& cases = row->waveformSave.cases;
      rec.rowExtra.temperature = cases.tempCase;
      rec.rowExtra.monteCarlo = cases.mcCase;
      rec.rowExtra.secondSweep = cases.dcVar2Case;
      rec.rowExtra.run = cases.run;
      const std::size_t steps = std::min(std::size(cases.stepping), std::size(rec.rowExtra.steps));
      std::copy_n(std::begin(cases.stepping), steps, std::begin(rec.rowExtra.steps));
      rec.rowExtra.text = row->waveformSave.title;
      // The rest of the export block: what the waveform page chose before.
      rec.saveName = row->waveformSave.title;
      rec.saveMark = row->waveformSave.checked;
      rec.savePoints = row->waveformSave.pointCount;
      rec.saveStoredPoints = row->waveformSave.saveActualData;
      rec.plotOrder = row->waveformSave.waveOrder;
    }
  }

  // Removes the curve again (only context 0 owns it) and gives the code.
  auto drop = [&](int code) {
    if (ci == 0) {
      DiscardCurve(curve, measurementsOnEntry);
      recordCount = curve;
    }
    return giveUp(code);
  };
  // A tolerant set-up skips the curve: 15057 with the failing column.
  auto discard = [&](int failingColumn) {
    if (column) *column = failingColumn;
    return drop(kErrCurveDiscarded);
  };
  IExpressionService& expressions = Services::Expressions();

  for (int axis = 0; axis < 2; ++axis) {
    std::string text;
    if (axis == 1 && yText)
      text = *yText;
    else if (c & kAddNoRow)
      text = axis == 0 && analysisKind <= kAnalysisStability ? DefaultXVariable(analysisKind) : "";
    else if (row)
      text = axis == 0 ? row->xExp : row->yExp;
    StripExpressionComment(text);
    const std::string stripped = text;

    std::string expanded = text;
    if (!(c & kAddNoRow)) {
      const int code =
          expressions.Substitute(context, expressions.CurrentSection(context), 0, text, &expanded);
      if (code) {
        const bool silentHere = (c & (kAddSilent | kAddTolerant)) || (axis == 1 && (c & kAddListItem));
        if (!silentHere) ShowRunErrorCode(context, 2, rowIndex, axis + 2, text.c_str(), code);
        return drop(kErrAlreadyReported);
      }
    }
    SqueezeExpressionText(expanded);

    int scanCode = 0;
    const bool fromFunction = ScanWaveformFunctions(context, expanded, rowIndex, curve, axis, &scanCode,
                                                    (c & (kAddSilent | kAddTolerant)) != 0);
    if (scanCode) {
      if ((c & kAddTolerant) && scanCode != kErrOutOfMemory) return discard(axis + 2);
      return drop(scanCode);
    }
    if (!fromFunction) {
      const int code = CompileCurveExpression(context, expanded, stripped, curve, axis, 0,
                                              (c & kAddSilent) != 0, c, rowIndex, extra);
      if (code) {
        const bool tolerant = (axis == 1 && (c & kAddListItem)) || (c & kAddTolerant);
        if (tolerant && code != kErrOutOfMemory) return discard(axis + 2);
        return drop(kErrAlreadyReported);
      }
    } else {
      rec.expressionText[axis] = stripped;
    }

    // Row settings of the axis.
    if (ci != 0) continue;
    if (c & kAddNoRow) {
      for (std::string& unit : rec.scaleUnit) unit = "None";
    } else if (row && ((row->options & kRowNumericOutput) ||
                       std::isdigit(static_cast<unsigned char>(row->plotNumber[0])))) {
      rec.aliasId = row->aliasId;
      if (std::isdigit(static_cast<unsigned char>(row->plotNumber[0])))
        rec.plotNumber = std::atoi(row->plotNumber);
      if (axis == 0 && RowNeedsAfterEditUpdate(*row)) CircuitAfterEditUpdate();  // once per curve
      static_cast<FormatSpec&>(rec.numberFormats[0][axis]) = row->formats.first[axis];
      static_cast<FormatSpec&>(rec.numberFormats[1][axis]) = row->formats.second[axis];
      static_cast<FormatSpec&>(rec.numberFormats[2][axis]) = row->formats.third[axis];
      rec.slopeCalculation = row->slopeCalculation;
    }
  }

  if (ci == 0) {
    // Stability plots recognise their Bode and Nyquist curves by text.
    if (analysisKind == kAnalysisStability) {
      const std::string& x = rec.expressionText[0];
      const std::string& y = rec.expressionText[1];
      if (x == "F" && y == "dB(LoopGain)") rec.bodeGain = 1;
      if (x == "F" && y == "ph(LoopGain)") rec.bodePhase = 1;
      if (x == "Re(LoopGain)" && y == "Im(LoopGain)") rec.nyquist = 1;
    }
    // A list item gets a row of its own, appended after the primary rows.
    if ((c & kAddListItem) && row && yText) {
      const std::string rowX = row->xExp;
      int found = -1;
      for (int r = PrimaryRowCount(); r < PlotRowCount(); ++r) {
        const PlotRow& other = rows[static_cast<std::size_t>(r)];
        if (other.parentRow == rowIndex && !CompareExpressionText(other.xExp, rowX) &&
            !CompareExpressionText(other.yExp, *yText)) {
          found = r;
          break;
        }
      }
      if (found < 0) {
        const int n = PlotRowCount();
        if (const int code = SetPlotRowCount(n + 1)) return drop(code);
        PlotRow& appended = rows[static_cast<std::size_t>(n)];
        CopyPlotRow(&appended, rows[static_cast<std::size_t>(rowIndex)]);
        appended.parentRow = rowIndex;
        appended.yExp = *yText;
        found = n;
      }
      rec.rowIndex = found;
    }
    // Extents: fresh, or those of the previous accumulated run.
    if ((c & kAddFreshExtents) || probeMode || !curveSetup.accumulatePlots) {
      ResetExtents(rec.extents);
      rec.currentPoint = -1;
    } else {
      RestoreCurveExtents(curve);
    }
  }

  *made = 1;
  if (curveSetup.contextCurves.size() <= static_cast<std::size_t>(ci))
    curveSetup.contextCurves.resize(static_cast<std::size_t>(ci) + 1);
  ++curveSetup.contextCurves[static_cast<std::size_t>(ci)];
  const PlotWaveformContext* r = rec.ContextRecord(ci);
  if (rec.firstCountedPoint == 0 && r && r->y && (r->y->featureFlags & kFlagTimeFunctions) &&
      !curveSetup.keepFirstPoint)
    rec.firstCountedPoint = 1;
  return 0;
}

int CAnalysisLimitsDoc::RecompileCurveExpressions(CThread* context, int curve) {
  if (!context) return 0;
  const int ci = std::max(0, context->contextIndex);
  IExpressionService& expressions = Services::Expressions();
  const int from = curve < 0 ? 0 : curve;
  const int to = curve < 0 ? recordCount : std::min(curve + 1, recordCount);
  for (int i = from; i < to; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      const PlotWaveformContext* r = plotRecords[i].ContextRecord(ci);
      if (!r || !(axis ? r->y : r->x) || r->compiledText[axis].empty()) continue;
      const std::string stored = plotRecords[i].expressionText[axis];
      std::string expanded = stored;
      if (!plotRecords[i].fromText) {
        const int code = expressions.Substitute(context, expressions.CurrentSection(context), 0, stored, &expanded);
        if (code) {
          ShowRunErrorCode(context, 2, plotRecords[i].rowIndex, axis + 2, stored.c_str(), code);
          return kErrAlreadyReported;
        }
      }
      SqueezeExpressionText(expanded);
      expanded = CompileTextOf(i, axis, expanded);
      // A compile again is silent and keeps the old record on failure: the
      // failure is told here, at the curve's row.
      if (const int code =
              CompileCurveExpression(context, expanded, stored, i, axis, 3, true, 0, plotRecords[i].rowId, 0)) {
        if (code == kErrOutOfMemory || code == kErrAlreadyReported) return code;
        ShowRunErrorCode(context, 2, plotRecords[i].rowIndex, axis + 2, expanded.c_str(), code);
        return kErrAlreadyReported;
      }
    }
  }
  return 0;
}

int CAnalysisLimitsDoc::CheckCurveDomains(CThread* context) {
  int& option = CurveDomainCheck();
  const bool transient = analysisKind == kAnalysisTransient;
  if (!option || !(transient || analysisKind == kAnalysisAC || analysisKind == kAnalysisStability)) return 0;
  const int ci = context ? std::max(0, context->contextIndex) : 0;
  int warned = 0;
  for (int i = 0; i < recordCount && option; ++i) {
    PlotWaveform& curve = plotRecords[i];
    const PlotWaveformContext* r = curve.ContextRecord(ci);
    if (!r || !r->y) continue;
    const CRPNHeader& y = *r->y;
    int m = 0;
    bool has48 = false, has49 = false, has51 = false, has52 = false;
    if (y.featureFlags & kFlagTimeFunctions) {
      for (const RPNNode* n = y.first; n; n = n->next) {
        const int op = n->op;
        if (transient) {
          if (op == 47 || op == 48 || op == 49 || op == 50 || op == 56 || op == 58 || op == 69 || op == 70 ||
              op == 77 || op == 78)
            m = 1;
        } else if (op == 51 || op == 52) {
          m = 1;
        }
        has48 |= op == 48;
        has49 |= op == 49;
        has51 |= op == 51;
        has52 |= op == 52;
      }
    }
    const std::uint64_t own = transient ? kFlagTimeVariable : kFlagFrequencyVariable;
    const int x = (r->x && (r->x->featureFlags & own)) ? 1 : 0;
    if (x == 1 && m == 0) m = (y.featureFlags & kFlagDomainBit) ? 1 : 0;
    if ((has48 && has51) || (has49 && has52)) m = x;
    if (m == x) continue;
    char text[1024];
    std::snprintf(text, sizeof text, "X=%s, Y=%s", curve.expressionText[0].c_str(),
                  curve.expressionText[1].c_str());
    // The first warning of a run may ask with a dialog; later ones never do.
    const unsigned flags = curveSetup.domainReports++ ? kReportNeverDialog : 0;
    ReportMessage(context, flags, "PCtE", static_cast<CWnd*>(nullptr), &option, text,
                  transient ? kWarnDomainTransient : kWarnDomainFrequency);
    SelectLimitField(2, curve.rowIndex, 2);
    warned = 1;
  }
  return warned;
}

int CAnalysisLimitsDoc::RealizeBufferCurves(int source, const std::function<void()>& clearAndReload) {
  CThread* ctx = Context();
  if (!ctx) return 0;
  auto reload = [&] {
    if (clearAndReload) clearAndReload();
  };
  for (int i = 0; i < PlotRowCount(); ++i) {
    const PlotRow& row = rows[static_cast<std::size_t>(i)];
    if (blockCurves || !row.bufferMark || !PlotNumberIsSet(row)) continue;

    // A plot without curves shows one run: one temperature, which the
    // buffer loads read through the context.
    if (recordCount == 0) {
      const double first = temperatures.values.empty() ? temperatures.current : temperatures.values.front();
      temperatures.values.assign(1, first);
      ResetTemperatureIndex();
      NextTemperature();
      ctx->caseTemperature = temperatures.current;
      ctx->temperature = temperatures.current + 273.15;
    }

    // The curve made from the row is the last one.
    int made = 0, column = 0;
    int counter = recordCount - 1;
    const int kind = CurveKindBits(row.options);
    if (AddCurve(ctx, i, static_cast<std::uint32_t>(kind + 4), &made, &counter, nullptr,
                 YCurveAddFlags(false, false, true, false), 0, 0, &column) ||
        counter != recordCount - 1 || ApplyRowSettings(ctx, counter, false, false, &column)) {
      reload();
      return 1;
    }
    plotRecords[counter].displayWord3 = 1;
    plotRecords[counter].plotNumber = std::atoi(row.plotNumber);

    // Its place: after the source curve and the later curves made from the
    // same primary row, else before the first curve of a higher plot number.
    const int last = recordCount - 1;
    int at = last;
    if (source >= 0 && source < last) {
      at = source + 1;
      const int sourceRow = plotRecords[source].rowIndex;
      const int parent = sourceRow >= 0 && sourceRow < PlotRowCount()
                             ? rows[static_cast<std::size_t>(sourceRow)].parentRow
                             : -1;
      if (parent != -1)
        while (at < last) {
          const int r = plotRecords[at].rowIndex;
          if (r < 0 || r >= PlotRowCount() || rows[static_cast<std::size_t>(r)].parentRow != parent) break;
          ++at;
        }
    } else if (source < 0) {
      for (int j = 0; j < last; ++j)
        if (plotRecords[j].plotNumber > plotRecords[last].plotNumber) {
          at = j;
          break;
        }
    }
    std::rotate(plotRecords + at, plotRecords + last, plotRecords + last + 1);
    PlotWaveform& curve = plotRecords[at];

    if (PrepareRunStorage(1, at)) {
      reload();
      continue;
    }
    ImportCurveWaveforms(ctx, at);
    if (recordCount == 1) BeginBranch(ctx);
    const int runs = static_cast<int>(branches.size());
    for (int r = 0; r < runs; ++r) {
      const auto b = static_cast<std::size_t>(r);
      if (curve.firstPoint.size() <= b) curve.firstPoint.resize(b + 1, 0);
      if (curve.lastPoint.size() <= b) curve.lastPoint.resize(b + 1, -1);
      curve.firstPoint[b] = r == 0 ? 0 : curve.lastPoint[b - 1] + 1;
      FillCurveFromDataSources(*this, ctx, at, true);
    }

    // "Auto" ranges take the curve's extents, written back into the row.
    const CurveExtents& e = curve.extents;
    for (int axis = 0; axis < (curve.digital ? 1 : 2); ++axis) {
      const std::string& text = axis == 0 ? row.xRng : row.yRng;
      if (!str_equal_nocase(text, "Auto")) continue;
      curve.rangeLow[axis] = axis == 0 ? e.minX : e.minY;
      curve.rangeHigh[axis] = axis == 0 ? e.maxX : e.maxY;
      SetRowRangeFromCurve(at, axis);
    }
    // A plot whose run variable only this curve shows: the analysis's own
    // X range follows the curve until the next run reads its limits again.
    if (!AnotherCurveUsesRunVariable(*this, at)) {
      const double low = curve.rangeLow[0], high = curve.rangeHigh[0];
      if (analysisKind == kAnalysisTransient || IsDistortionAnalysis(analysisKind)) {
        ctx->startTime = low;
        ctx->stopTime = high;
      } else if (IsComplexAnalysis(analysisKind)) {
        lower = low;
        upper = high;
      } else if (analysisKind == kAnalysisDC) {
        sweepStart[0] = low;
        sweepEnd[0] = high;
      }
    }
    selectedCurve = at;
    // The source curve sits before the new one: its ranges are shown.
    if (source >= 0 && source < at)
      for (int axis = 0; axis < 2; ++axis) {
        curve.rangeLow[axis] = plotRecords[source].rangeLow[axis];
        curve.rangeHigh[axis] = plotRecords[source].rangeHigh[axis];
      }
    RenumberPlots();
    SetupScales();
    InvalidateViews(-1, true);
  }
  return 0;
}

}  // namespace orvx
