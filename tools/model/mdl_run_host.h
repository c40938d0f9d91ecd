// What the model program's fitting runs need of the layers above them and of
// the program around them: batch mode (quiet flag, output file, the program's
// stop flag), the Esc key, the clock and the date stamp, the profile's names,
// the status bar, and the window's redraw and layout requests. Every member
// has the headless answer as its default; the window and the batch runner
// register the real host, tests register doubles. Also here: the optimizer
// methods as a replaceable set (a test scripts them), the program-wide
// registry of the running fit engine and the count of running methods.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/optimizer/methods/optimizer_function.h"
#include "tools/optimizer/methods/optimizer_settings.h"

namespace orvx {

class MdlFitRunner;

// Mode-pane string shown while a model program fit runs.
inline constexpr int kStrMdlFitting = 17888;

class MdlRunHost {
 public:
  virtual ~MdlRunHost() = default;
  // "/QUIET" batch: nothing is painted, evaluations still run.
  virtual bool QuietMode();
  // An AutoRun batch is running / has its output file open.
  virtual bool AutoRunActive();
  virtual bool AutoRunOutputOpen();
  // The Esc key is down; reading it also clears the key.
  virtual bool EscapePressed();
  // The program's stop (break) flag, shared with every run.
  virtual bool StopFlag();
  virtual void SetStopFlag(bool on);
  virtual std::uint64_t TickCount();
  // The date and time stamp of the preferences; empty when both are off.
  virtual std::string DateTimeStamp();
  virtual std::string CompanyName() { return {}; }
  virtual std::string UserName() { return {}; }
  // A window shows the model program document (otherwise every graph pane
  // is treated as present and nothing is painted).
  virtual bool HasWindow() { return false; }

  // ---- status bar and window requests (no-ops headless)
  virtual void SetPromptText(const std::string& /*text*/) {}
  virtual void ClearPrompt() {}
  virtual void SetModePane(int /*stringId*/) {}
  virtual void UpdateModePane() {}
  virtual void ShowGraphTitle(int /*graph*/, const std::string& /*text*/) {}
  virtual void RedrawGraphs(int /*graph*/, bool /*evaluate*/) {}
  virtual void RefreshCells() {}
  virtual void ScrollDataToTop() {}
  virtual void Relayout(int /*mode*/) {}
  virtual void ResetLayout() {}
  virtual void ShowPart() {}
  virtual void SetControlsReadOnly(bool /*locked*/) {}
  virtual void IdleProcessing() {}
  virtual void ShowTip(int /*tip*/) {}
  // The measured curve of a user graph among the entries ("X vs. Y") its
  // analysis plots, current being the graph's present "X vs. Y": true with
  // the chosen entry's index. Headless nothing is chosen.
  virtual bool ChooseCurve(const std::vector<std::string>& /*entries*/, const std::string& /*current*/,
                           int* /*chosen*/) {
    return false;
  }
  virtual void AddErrorBarLine(const std::string& /*text*/) {}
  // The report is open in a program window: it is read there again, and
  // true comes back.
  virtual bool ReopenInWindow(const std::string& /*path*/) { return false; }
};

MdlRunHost& GetMdlRunHost();
// Non-owning; null restores the headless host.
void SetMdlRunHost(MdlRunHost* host);

// The optimizer's four methods as the fitting runs call them.
class MdlOptimizerMethods {
 public:
  virtual ~MdlOptimizerMethods() = default;
  virtual int Powell(OptimizerFunction& f, double* x, int n, const OptimizerSettings& s);
  virtual int Hooke(OptimizerFunction& f, int n, const double* start, double* end,
                    const OptimizerSettings& s);
  virtual int LevenbergMarquardt(OptimizerFunction& f, int m, int n, double* x);
  virtual int Evolution(OptimizerFunction& f, int n, double* best, double* population,
                        const OptimizerSettings& s);
};

MdlOptimizerMethods& GetMdlOptimizerMethods();
void SetMdlOptimizerMethods(MdlOptimizerMethods* methods);

// The engine whose fit runs now (null when none) and the busy flag other
// windows and commands test before they evaluate or edit.
MdlFitRunner* RunningMdlEngine();
bool MdlProgramBusy();
void SetRunningMdlEngine(MdlFitRunner* engine);

// The main frame's count of running optimizer methods, changed under its
// lock.
int RunningOptimizerMethods();
void AdjustRunningOptimizerMethods(int delta);

}  // namespace orvx
