// The main window's Optimize command (18899): the Optimize dialog on the
// current analysis's optimization problem. The analysis first runs once
// without its stepping; when that run fails nothing opens and the stepping
// is given back.
#pragma once

#include "core/commands/command_ids.h"

class QWidget;

namespace orvx {
class CG2DDoc;
class OptimizerHost;
struct CurrentAnalysisState;
struct OptimizeDocument;
}  // namespace orvx

namespace orvx {

// What the command's enable rule looks at.
struct OptimizeCommandState {
  int analysisKind = -1;        // the current analysis, -1 none
  bool plotShown = false;       // an analysis window of the current circuit is up
  bool dynamicCircuit = false;  // dynamic mode over a circuit window
  bool runBusy = false;         // an analysis runs or is paused
};
// Not for the distortion analyses (3, 4); an analysis shown (or dynamic
// mode over a circuit); no run in progress or paused.
bool OptimizeCommandEnabled(const OptimizeCommandState& state);

// The plot document the command works on: the current analysis's, or in a
// dynamic mode the current circuit's live document of the mode; null when
// there is none.
CG2DDoc* OptimizeTargetDocument(const CurrentAnalysisState& current);

// Runs the command; the dialog's end code, 0 when nothing opened.
int OnOptimizeCommand(QWidget* parent);

// The worst-case dialog's refinement of an extreme value: the Optimize
// dialog opens on the problem over the host, runs it at once and closes;
// 0 or the run's code.
int RunOptimizeDialogAtOnce(QWidget* parent, OptimizeDocument& document, OptimizerHost& host);

}  // namespace orvx
