/*
 * Runs a document's operating point as a temporary change of shared state. RunOperatingPoint saves
 * the frame's and plot document's run settings, switches to dynamic-DC mode and starts the
 * analysis, and Restore puts the settings back in a separate call. The frame words and hooks are
 * single static objects, so all clients share them. The passes class at the end chains run, second
 * solve and restore as callbacks.
 */
#include "engine/analysis/operating_point_client.h"

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {

// Save and Restore index the step records up to this count with no other bound check.
static_assert(kSnapshotStepFlags <= kMaxSteppingCases);

FrameRunWords& FrameRunState() {
  static FrameRunWords words;
  return words;
}

OperatingPointHooks& OperatingPointRunHooks() {
  static OperatingPointHooks hooks;
  return hooks;
}

void RunStateSnapshot::Save(int at, CG2DDoc* plot, bool withStepFlags) {
  index = at;
  FrameRunWords& frame = FrameRunState();
  frameValue = frame.runState;
  // The old value must be read before this clear. With runState 3, frameValue keeps 3 and the
  // frame holds 0; a second Save before Restore would record that 0 and lose the 3.
  frame.runState = 0;
  if (!plot) return;
  runMode = plot->probeMode;
  if (withStepFlags) {
    for (int i = 0; i < kSnapshotStepFlags; ++i) {
      stepFlags[i] = static_cast<int>(plot->stepRecords[i].flags);
      plot->stepRecords[i].flags = 0;
    }
    flagsSaved = 1;
  }
  extraWord = plot->runMode;
  plot->runMode = 0;
  plot->probeMode = 0;
}

void RunStateSnapshot::Restore(CG2DDoc* plot) {
  FrameRunState().runState = frameValue;
  if (!plot) return;
  plot->probeMode = runMode;
  if (flagsSaved)
    for (int i = 0; i < kSnapshotStepFlags; ++i) plot->stepRecords[i].flags = static_cast<std::uint32_t>(stepFlags[i]);
  plot->runMode = extraWord;
}

namespace {

bool WorstCaseDialogShown() {
  const OperatingPointHooks& hooks = OperatingPointRunHooks();
  return hooks.worstCaseOpen ? hooks.worstCaseOpen() : WorstCaseDialogOpen();
}

}  // namespace

OperatingPointClient::~OperatingPointClient() { Link(false); }

CThread* OperatingPointClient::Context() const { return document ? GetDocThread(document) : nullptr; }

CG2DDoc* OperatingPointClient::PlotDocument() const {
  if (!document) return nullptr;
  return document->currentAnalysisDoc ? document->currentAnalysisDoc : document->analysisDocs[kAnalysisTransient];
}

void OperatingPointClient::Link(bool on) {
  CThread* context = Context();
  if (!context) return;
  if (on) {
    // The context receives the address of a member, so the client must unlink before it is
    // destroyed, which the destructor does.
    ArmTransferFunction(*context, &link);
  } else if (ArmedTransferFunction(*context) == &link) {
    ArmTransferFunction(*context, nullptr);
  }
}

void OperatingPointClient::Reset() {
  // Must come before document is cleared: Link finds the context through it and would otherwise
  // return with the arm still set.
  Link(false);
  initRun = 0;
  document = nullptr;
  perturbInput = 0;
  nominalOutput = 0;
  snapshot.Init();
  savedDynamicFlag = 0;
  savedDynamicMode = -1;
  link = TransferFunctionArm{};
}

int OperatingPointClient::RunOperatingPoint(int init) {
  if (!document) return kErrInvalidArgument;
  initRun = init;
  snapshot.Save(0, PlotDocument(), true);
  FrameRunWords& frame = FrameRunState();
  // Read once before the run, so the flag change here and the marking afterwards follow the same
  // answer.
  const bool worstCase = WorstCaseDialogShown();
  savedDynamicFlag = frame.dynamicRun;
  if (!worstCase) frame.dynamicRun = 1;
  CurrentAnalysisState& analysis = CurrentAnalysis();
  savedDynamicMode = analysis.dynamicMode;
  analysis.dynamicMode = kAnalysisDynamicDC;
  frame.busy = 1;
  const OperatingPointHooks& hooks = OperatingPointRunHooks();
  const int code = hooks.runAnalysis ? hooks.runAnalysis(*document) : document->RunAnalysis(kAnalysisTransient);
  if (worstCase && analysis.plotDocument) frame.worstCaseRun = analysis.plotDocument;
  // Cleared on failure too, but the saved settings stay switched until the caller runs Restore.
  frame.busy = 0;
  initRun = 0;
  return code;
}

void OperatingPointClient::Restore() {
  CurrentAnalysisState& analysis = CurrentAnalysis();
  if (document && analysis.plotDocument) {
    document->closeallanalysisports(1);
    ClearAnalysisTarget();
  }
  FrameRunWords& frame = FrameRunState();
  frame.dynamicRun = savedDynamicFlag;
  frame.worstCaseRun = nullptr;
  analysis.dynamicMode = savedDynamicMode;
  snapshot.Restore(PlotDocument());
}

// The client needs a document with a context, since Context() is dereferenced here, and must
// outlive this object because the callbacks hold it by reference.
ClientTransferFunctionPasses::ClientTransferFunctionPasses(OperatingPointClient& client, std::string output,
                                                           std::string inputSource)
    : GeneratedTransferFunction(
          *client.Context(),
          [&client](CThread&) {
            const int code = client.RunOperatingPoint(0);
            if (code) return code;
            // Without a plot document the start made nothing to solve on.
            CG2DDoc* plot = CurrentAnalysis().plotDocument;
            if (!plot) return kErrAlreadyReported;
            const OperatingPointHooks& hooks = OperatingPointRunHooks();
            // Still solves in dynamic-DC mode, as only the restore callback resets dynamicMode.
            return hooks.solvePlot ? hooks.solvePlot(*plot) : Transient(*plot);
          },
          std::move(output), std::move(inputSource), [&client] { client.Restore(); }) {}

}  // namespace orvx
