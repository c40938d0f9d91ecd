// Solving a circuit's DC operating point from a dialog (the transfer
// function and the worst-case dialogs): the run settings such a run
// switches off are saved as one snapshot and put back afterwards, the run
// goes through the circuit document's analysis start in dynamic-DC mode,
// and the main frame's run words say what is going on meanwhile.
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/transfer_function_client.h"

namespace orvx {

class CCTDoc;
class CG2DDoc;
class CThread;

// The main frame's run words that dialogs and commands read and switch;
// written on the user-interface thread only.
struct FrameRunWords {
  int runState = 0;              // the run-state word an operating-point run clears
  int dynamicRun = 0;            // the dynamic-run flag
  int busy = 0;                  // a dialog's operating-point run is in progress
  int transferFunctionOpen = 0;  // the transfer function dialog is open
  int drawingState = 1;          // cleared while the transfer function command runs
  CG2DDoc* worstCaseRun = nullptr;  // the plot document marked as a worst-case run
};
FrameRunWords& FrameRunState();

// How many stepping records' flags a snapshot keeps.
inline constexpr int kSnapshotStepFlags = 50;

struct RunStateSnapshot {
  int frameValue = 0;
  int stepFlags[kSnapshotStepFlags] = {};
  int extraWord = 0;  // the plot document's run mode word
  int runMode = 0;    // the plot document's probe mode
  int index = -1;
  int flagsSaved = 0;

  void Init() { *this = RunStateSnapshot{}; }
  // Records and clears the frame's run-state word, the plot document's
  // probe mode and run word and, when asked, its first 50 step flags.
  void Save(int index, CG2DDoc* plot, bool withStepFlags);
  // Puts back what Save cleared (the step flags only when they were saved).
  void Restore(CG2DDoc* plot);
};

// What the client's runs call; empty members take the real operations.
struct OperatingPointHooks {
  // The analysis start of kind 0 (CCTDoc::RunAnalysis).
  std::function<int(CCTDoc&)> runAnalysis;
  // The plot document's operating point once more (its transient entry in
  // dynamic-DC mode).
  std::function<int(CG2DDoc&)> solvePlot;
  // A worst-case dialog is open (then the dynamic-run flag stays).
  std::function<bool()> worstCaseOpen;
};
OperatingPointHooks& OperatingPointRunHooks();

class OperatingPointClient {
 public:
  virtual ~OperatingPointClient();

  int initRun = 0;
  CCTDoc* document = nullptr;  // not owned
  int perturbInput = 0;
  double nominalOutput = 0;
  RunStateSnapshot snapshot;
  int savedDynamicFlag = 0;
  int savedDynamicMode = -1;
  // The link the dialog keeps in the circuit's context while it is open, so
  // that generation and run preparation know a transfer-function run.
  TransferFunctionArm link;

  // The operating point of the document's circuit: the run state saved, the
  // frame in dynamic-DC mode and busy, analysis kind 0 started. The run's
  // result code.
  int RunOperatingPoint(int init);
  // After a run: the analysis windows closed and the target forgotten when
  // the run left one, the frame's flags, the dynamic slot and the snapshot
  // put back.
  void Restore();
  // Links (or unlinks) the client into the circuit's first context.
  void Link(bool on);
  // All fields back to their initial state (the link undone).
  void Reset();
  // The circuit's first context, null without a document.
  CThread* Context() const;
  // The plot document a run of the document uses.
  CG2DDoc* PlotDocument() const;
};

// The transfer function's passes over the client: each pass runs the
// operating point through the client, the plot document's operating point
// once more, reads its values and restores the client.
class ClientTransferFunctionPasses : public GeneratedTransferFunction {
 public:
  ClientTransferFunctionPasses(OperatingPointClient& client, std::string output, std::string inputSource);
};

}  // namespace orvx
