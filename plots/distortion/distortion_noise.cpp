/*
 * Runs a hidden AC noise analysis for a distortion document and stores the RMS noise of each case
 * in that document's noise table. RunTHDNNoise drives it: the installed host makes a temporary AC
 * document, which receives the stepping settings, limits and a single noise row, and the integral
 * at the last point of each branch becomes an RMS value. One AC branch can stand for several
 * distortion cases, so its value is spread over consecutive table slots. Once the temporary
 * document exists, errors are held in a variable so that the document is freed and the frame's run
 * word restored before returning.
 */
#include "plots/distortion/distortion_noise.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "engine/analysis/documents/temp_analysis_doc.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/generate.h"
#include "plots/distortion/distortion_limits.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_row.h"

namespace orvx {

// The AC run does not step level or F0, so one noise value serves each combination of them: 5
// levels and 3 F0 values give 15 cases in a harmonic run, but 5 in an intermodulation run. Linked
// stepping pairs branches and cases one to one.
int NoiseCasesPerValue(bool harmonic, bool linked, int levelSteps, int f0Steps) {
  if (linked) return 1;
  const int levels = std::max(1, levelSteps);
  return harmonic ? levels * std::max(1, f0Steps) : levels;
}

// Writes only the second member of each pair. With two cases per value and first slot 4, integrals
// of 4e-12 and 9e-12 put 2e-6 in slots 4 and 5 and 3e-6 in slots 6 and 7. False means values were
// left over; slots that got no value are not reported.
bool FillNoiseTable(std::vector<std::pair<double, double>>& table, std::span<const double> integratedNoise,
                    int casesPerValue, int firstSlot) {
  // The two counts come from different runs; a disagreement must not write
  // past the table.
  bool complete = true;
  long slot = std::max(0, firstSlot);
  const long size = static_cast<long>(table.size());
  for (double x : integratedNoise) {
    const double rms = std::sqrt(std::max(0.0, x));
    for (int k = 0; k < std::max(1, casesPerValue); ++k, ++slot) {
      if (slot >= size) {
        complete = false;
        continue;
      }
      table[static_cast<std::size_t>(slot)].second = rms;
    }
  }
  return complete;
}

// The new table is built completely before the swap, so a failed allocation leaves the old one
// untouched. From the second run on, the slots before firstSlot are carried over: with 30 slots,
// firstSlot 20 and 20 old entries, 20 are kept and 10 start at zero.
bool ResizeNoiseTable(std::vector<std::pair<double, double>>& table, int slots, int runNumber,
                      int firstSlot) {
  try {
    std::vector<std::pair<double, double>> fresh(static_cast<std::size_t>(std::max(0, slots)), {0.0, 0.0});
    if (runNumber >= 2) {
      const auto keep =
          static_cast<std::size_t>(std::clamp(firstSlot, 0, std::min(slots, static_cast<int>(table.size()))));
      std::copy_n(table.begin(), keep, fresh.begin());
    }
    table.swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

// Not owned: nothing here deletes it, so an installed host must outlive its use. While it is null,
// RunTHDNNoise returns 0 without a noise run.
NoiseRunHost* g_noiseHost = nullptr;

// AC limit fields the noise run writes.
constexpr int kAcRange = 0, kAcPoints = 1, kAcTemp = 2, kAcInput = 4, kAcOutput = 5;

// The temporary AC document takes the distortion document's stepping and
// Monte Carlo settings, so each of its branches stands for the same cases.
void CopyRunSettings(CAnalysisLimitsDoc& from, CAnalysisLimitsDoc& to) {
  to.simultaneousStepping = from.simultaneousStepping;
  // The distortion analysis's own sweep rows start at kDistortionFirstSweepRow and are held back,
  // as is the row count below. NoiseCasesPerValue makes up for the steps the AC run therefore
  // lacks.
  for (int i = 0; i < kDistortionFirstSweepRow; ++i) to.stepRecords[i] = from.stepRecords[i];
  to.paramRowsInUse = std::min<int>(from.paramRowsInUse, kDistortionFirstSweepRow);
  to.monteCarloOptions = from.monteCarloOptions;
  to.runsText = from.runsText;
  to.seedText = from.seedText;
  to.zeroTolerance = from.zeroTolerance;
  to.eliminateOutliers = from.eliminateOutliers;
  to.monteCarloSeed = from.monteCarloSeed;
}

// The number of values of a distortion sweep row (1 when it is off).
int StepCount(const ParamRef& row, CThread* context) {
  if (!(row.flags & kStepOn)) return 1;
  if (row.flags & kStepList)
    return std::max<int>(1, static_cast<int>(SplitDistItems(row.fromText).size()));
  CStepping record;
  record.flags = row.flags;
  double from = 0, to = 0, step = 0;
  int count = 0;
  EvalLimitListValues(context, row.fromText.c_str(), &from, nullptr, nullptr, &count);
  EvalLimitListValues(context, row.toText.c_str(), &to, nullptr, nullptr, &count);
  EvalLimitListValues(context, row.stepText.c_str(), &step, nullptr, nullptr, &count);
  record.fromValue = from;
  record.toValue = to;
  record.stepValue = step;
  record.methodFlags = row.flags & kSteppingMethodMask;
  record.CountSteps();
  return std::max(1, record.stepCount);
}

}  // namespace

class TempDocumentHost final : public NoiseRunHost {
 public:
  bool Handles(CAnalysisLimitsDoc& distortion) override { return CanMakeTempAnalysisDoc(distortion.ownerDoc); }
  int MakeTempAnalysisDoc(CAnalysisLimitsDoc& distortion, CAnalysisLimitsDoc** temp,
                          CThread** context) override {
    *temp = nullptr;
    *context = nullptr;
    TempAnalysisMakers& makers = TempAnalysisDocumentMakers();
    // The makers are shared state, so the replaced plot maker is put back right after the call and
    // before its result is tested; a failure cannot leave it in place.
    const TempAnalysisMakers saved = makers;
    // The AC run reads its limits from fields this document keeps.
    makers.plot = [](int type) -> CG2DDoc* { return new (std::nothrow) CAnalysisLimitsDoc(type); };
    CCTDoc* tempDoc = nullptr;
    const int code = orvx::MakeTempAnalysisDoc(distortion.ownerDoc, kAnalysisAC, &tempDoc);
    makers = saved;
    if (code) return code;
    *temp = dynamic_cast<CAnalysisLimitsDoc*>(tempDoc->analysisDocs[kAnalysisAC]);
    *context = GetDocThread(tempDoc);
    if (*temp) return 0;
    orvx::FreeTempAnalysisDoc(distortion.ownerDoc, tempDoc, *context);
    *context = nullptr;
    return kErrOutOfMemory;
  }
  int PrepareAC(CAnalysisLimitsDoc& temp) override {
    return temp.ownerDoc ? temp.ownerDoc->RunAnalysis(kAnalysisAC, 0) : kErrInvalidArgument;
  }
  int RunAC(CAnalysisLimitsDoc& temp) override {
    SavedPrompt prompt;
    prompt.Save();
    Services::Status().SetPrompt(kNoiseRunPrompt);
    // No return lies between the add and the subtract, so a failing SetupCurves still lowers the
    // counter and restores the prompt.
    Generation().busyCounter.fetch_add(1);
    // The noise row becomes the run's curve, as a plot window makes its
    // curves before a run.
    int code = temp.SetupCurves(GetDocThread(temp.ownerDoc), true, 0, true);
    if (!code) code = temp.RunAnalysis(kAnalysisAC);
    Generation().busyCounter.fetch_sub(1);
    prompt.Restore();
    return code;
  }
  void FreeTempAnalysisDoc(CAnalysisLimitsDoc& distortion, CAnalysisLimitsDoc* temp) override {
    CCTDoc* tempDoc = temp ? temp->ownerDoc : nullptr;
    orvx::FreeTempAnalysisDoc(distortion.ownerDoc, tempDoc, GetDocThread(tempDoc));
  }
};

void SetNoiseRunHost(NoiseRunHost* host) { g_noiseHost = host; }
NoiseRunHost* GetNoiseRunHost() { return g_noiseHost; }

NoiseRunHost& TempDocumentNoiseHost() {
  static TempDocumentHost host;
  return host;
}

int RunTHDNNoise(CAnalysisLimitsDoc& document) {
  const int runNumber = document.keptRuns + 1;
  // A finished table is reused only for a first run. With kept runs, runNumber is at least 2 and
  // the new run's slots need values of their own.
  if (document.noiseReady && runNumber < 2) return 0;
  NoiseRunHost* host = g_noiseHost;
  if (!host || !host->Handles(document)) return 0;
  CAnalysisLimitsDoc* temp = nullptr;
  CThread* tempContext = nullptr;
  if (const int code = host->MakeTempAnalysisDoc(document, &temp, &tempContext)) return code;
  if (!temp) return kErrOutOfMemory;
  // The main frame's run word is the hidden run's own while it runs.
  FrameRunWords& frame = FrameRunState();
  const int savedRunWord = frame.runState;
  frame.runState = 0;
  const bool harmonic = document.analysisKind == kAnalysisHmDistortion;
  const DistFieldIndices f = DistFields(document.analysisKind);
  temp->distortionMode = document.analysisKind;
  int r = host->PrepareAC(*temp);
  CopyRunSettings(document, *temp);
  temp->limitStrings[kAcRange] = document.limitStrings[static_cast<std::size_t>(f.noiseRange)];
  temp->limitStrings[kAcPoints] = kNoisePoints;
  temp->limitStrings[kAcTemp] = document.limitStrings[static_cast<std::size_t>(f.temp)];
  temp->limitStrings[kAcInput] = document.inputSourceName;
  bool loadFound = false;
  if (r == 0 && tempContext) {
    CThread& context = *tempContext;
    if (const CResistorRecord* load = FindDistResistor(context, document.loadResistorName)) {
      loadFound = true;
      const char* a = context.GetNodeNameByNumber(load->node1, 1, 0, true);
      const char* b = context.GetNodeNameByNumber(load->node2, 1, 0, true);
      // The output is the node pair across the load resistor, such as "out,0"; a node without a
      // name is written as "0".
      temp->limitStrings[kAcOutput] = std::string(a ? a : "0") + "," + (b ? b : "0");
    }
  }
  if (r == 0) {
    r = temp->SetPlotRowCount(1);
    if (r == 0) {
      temp->GetLimitFields();
      temp->SetDefaultLimits(false, false, false);
      PlotRow& row = temp->rows[0];
      row.xExp = "F";
      row.yExp = kNoiseExpression;
      row.xRng = row.yRng = "Auto";
      SetPlotRowGroup(&row, 1);
      row.options = kRowLinearX | kRowLinearY;
    }
  }
  if (r == 0 && loadFound) {
    // Range errors of this run name the distortion analysis's noise range.
    temp->thdnFlag = 1;
    r = host->RunAC(*temp);
    temp->thdnFlag = 0;
  }
  // When the run leaves no curve, the table and noiseReady stay as they were, so a later call can
  // try again.
  if (r == 0 && loadFound && temp->recordCount > 0) {
    const int m = NoiseCasesPerValue(
        harmonic, document.simultaneousStepping != 0,
        StepCount(document.stepRecords[kDistortionFirstSweepRow + 1], tempContext),
        harmonic ? StepCount(document.stepRecords[kDistortionFirstSweepRow], tempContext) : 1);
    // A first run fills the table from slot 0, while a later one starts where its first branch
    // says, behind the slots of the runs before it.
    const int firstSlot =
        runNumber < 2 || document.branches.empty() ? 0 : document.branches.front().firstSlotOfRun;
    const int slots = static_cast<int>(document.branches.size());
    if (!ResizeNoiseTable(document.noiseTable, slots, runNumber, firstSlot)) {
      r = kErrOutOfMemory;
    } else {
      // The running integral of the noise density squared, at the last
      // point of each branch.
      const PlotWaveform& curve = temp->plotRecords[0];
      std::vector<double> integrated;
      for (std::size_t k = 0; k < curve.lastPoint.size(); ++k)
        integrated.push_back(*temp->GetPointValue(nullptr, curve.yColumn, curve.lastPoint[k]));
      // Too few slots only brings a warning: the values that fit are kept and the table still
      // counts as ready.
      if (!FillNoiseTable(document.noiseTable, integrated, m, firstSlot))
        ReportMessage(document.runContext ? document.runContext : document.Context(), 0, "W",
                      kMsgNoiseTableShort);
      document.noiseReady = 1;
    }
  }
  host->FreeTempAnalysisDoc(document, temp);
  document.GetLimitFields();
  frame.runState = savedRunWord;
  // A missing load resistor is reported only here, after the cleanup, and only if no earlier error
  // has to be returned instead.
  if (r == 0 && !loadFound) {
    ReportText(document.runContext ? document.runContext : document.Context(), 0, "%s", kNoiseBadResistor);
    return kErrAlreadyReported;
  }
  return r;
}

}  // namespace orvx
