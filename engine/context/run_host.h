// What the run code needs from the application and window layers that sit
// above the engine: batch mode, the status bar and its mode pane, idle
// processing, the optimiser, the run-thread configuration. Every member has
// the headless answer as its default; the application registers the real
// host at start-up, tests register doubles.
#pragma once

#include <string>

namespace orvx {

class CCTDoc;
class CG2DDoc;
class CThread;

class IRunHost {
 public:
  virtual ~IRunHost() = default;
  virtual bool BatchRun() { return false; }
  // Started with "/QUIET": plots are not redrawn after end-of-branch work.
  virtual bool QuietBatch() { return false; }
  // A live (dynamic) analysis is being shown.
  virtual bool DynamicAnalysisActive() { return false; }
  // The program-wide block on pausing runs (nothing in the program sets it).
  virtual bool PauseBlocked() { return false; }
  // The status display setting (run prompts in the status bar).
  virtual bool StatusDisplayOn() { return false; }
  virtual bool StatusBarShown() { return false; }
  virtual void UpdateModePane() {}
  // The framework's idle processing (after a pause toggle).
  virtual void IdleProcessing() {}
  virtual void StopOptimization() {}
  // Processor count (at least 1) and the configured number of run threads.
  virtual int ProcessorCount();
  virtual int RunThreadCount() { return ProcessorCount(); }
  // The ring drawing threshold (the "Data Point Buffer Size" preference).
  virtual int RingDrawThreshold() { return 10; }
  // The main window's thread status shows the text ("Threads=%d").
  virtual void ShowThreadStatus(const std::string& /*text*/) {}
  // Text a run appends to the program's output text.
  virtual void AppendProgramOutput(const std::string& /*text*/) {}
  // Pumps the message queue once (after Esc or a break, so the UI stays live).
  virtual void PumpMessages() {}
  // The numeric-output file given on the command line ("" when none).
  virtual std::string NumericOutputPath() { return CommandLineNumericOutputPath(); }
  // The status bar's mode pane shows the string of the id.
  virtual void SetModePane(int /*stringId*/) {}
  // The "/NOF" path of the command line: one store for every reader.
  static std::string& CommandLineNumericOutputPath();

  // ---- what a run shows of itself in the windows (a headless run shows
  // nothing). The plot views, the run's end status, the schematic's labels
  // and the dynamic modes' display follow the run through the plot sink
  // and the run's own start and end; these two are left to the host.
  // A run begins on the circuit (user-interface thread): the values an
  // earlier run or a dynamic mode left on its schematic are no longer shown.
  virtual void ClearShownRunValues(CCTDoc&) {}
  // The open state-variables editor shows the context's present values;
  // called from the context's own thread (a worker's call is posted).
  virtual void RefreshStateVariablesEditor(CThread&) {}
  // The simulation-state file switches of a batch run's command line
  // (CG2DDoc::ApplyBatchStateMode); 0 without any.
  virtual unsigned BatchStateFlags() { return 0; }
};

IRunHost& GetRunHost();
// Non-owning; null restores the headless host.
void SetRunHost(IRunHost* host);

// The context array has room for twice the processor count.
int ContextArraySize();

// The program's current circuit document (the analysis target) and the plot
// document of the run in progress. Set by the document layer.
CCTDoc* GetCurrentCircuitDocument();
void SetCurrentCircuitDocument(CCTDoc* document);
CG2DDoc* GetRunDocument();
void SetRunDocument(CG2DDoc* document);

}  // namespace orvx
