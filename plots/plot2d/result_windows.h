// What a 2D plot document does at fixed moments of a run for the windows
// around it: the final redraw of a finished run, the refresh of the
// analysis's dependent result windows (3D plots, performance plots, Monte
// Carlo histograms, FFT windows) and the release of the window's run state
// when its frame closes. The windows are reached through a host.
#pragma once

#include "engine/context/documents.h"

namespace orvx {

inline constexpr int kPromptUpdatingResults = 17921;

// The lists of dependent result documents of an analysis type.
// Their places in a circuit's result documents (CCTDoc::AddResultDocument).
enum ResultList { kResults3D = 0, kResultsMonteCarlo = 1, kResultsPerformance = 2, kResultsFFT = 3 };

class ResultWindowsHost {
 public:
  virtual ~ResultWindowsHost() = default;
  virtual bool OptimizerRunning() { return false; }
  virtual bool AutoRunQuiet() { return false; }
  // The phase of a running worst-case analysis (0: none).
  virtual int WorstCasePhase() { return 0; }
  virtual int RefreshWorstCase() { return 0; }
  // Refreshes a list of the analysis type with a mode and the force flag;
  // 0 or the first failure's code. The FFT windows of the circuit follow
  // every run here; the other lists are the window layer's.
  virtual int RefreshList(CG2DDoc& doc, ResultList list, int mode, int force);
  virtual void Rescale(CG2DDoc& /*doc*/, int /*flag*/) {}
  virtual void SetPrompt(int /*id*/) {}  // 0 clears it
  // The final redraw's two steps.
  virtual void DrawRunLabels(CG2DDoc& doc) { doc.DrawRunLabelsInViews(); }
  virtual void RedrawAllCurves(CG2DDoc& doc) { doc.RedrawPlot(); }
  // The window steps of a close (tool bars, status pane, the circuit
  // view invalidated, the grid texts evaluated again).
  virtual void RefreshAfterClose(CG2DDoc& /*doc*/) {}
};

// The refresh after a run (code r, mode m, rescale flag b, force f); 0 or
// the first non-zero code of a refresh.
int RefreshResultWindows(ResultWindowsHost& host, CG2DDoc& doc, int r, int m, int b, int f);

// The whole plot drawn once at the end of a run that plotted something,
// unless the run was quiet in any of its ways (dynamic mode, optimizer,
// tool-driven, quiet AutoRun, model program).
void FinalRedraw(ResultWindowsHost& host, CG2DDoc& doc);

// The window's run state released when its frame closes: function states
// and line histories freed, analysis mode ended for the circuit, the
// analysis target forgotten, the run contexts deleted, the temporary
// graphic objects removed.
void ResetRunStateOnClose(ResultWindowsHost& host, CG2DDoc& doc);

// Command 17177: the accumulated runs forgotten (the run counter 0), the
// dependent documents' releasable data freed, the view erased and the
// result windows refreshed.
void OnResetAccumulation(ResultWindowsHost& host, CG2DDoc& doc);

// Called by the run bodies for every context: context 0 refreshes the open
// operating-point state-variables dialog.
class StateVariablesDialog {
 public:
  virtual ~StateVariablesDialog() = default;
  virtual void Refresh(CThread& context) = 0;
};
void RefreshStateVariablesDialog(StateVariablesDialog* open, CThread& context, int contextIndex);

}  // namespace orvx
