// The run display of an animated analysis: at a computed point the schematic
// shows the run's live values and the run waits, for RESUME (mode 1, once
// the independent variable has reached the threshold) or for a delay (mode
// 2). The user-interface side (clock, event pump, status texts, the
// schematic's refresh) is a host, so the policy is tested with a fake clock.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CG2DDoc;
class CThread;

// Animation modes of a plot document.
inline constexpr int kAnimateNone = 0, kAnimateUntilResume = 1, kAnimateDelay = 2;
// The status texts of a display step: the resume prompt (its %s the RESUME
// shortcut) and the mode pane's "animating".
inline constexpr int kStringAnimatePaused = 17898;
inline constexpr int kStringAnimating = 17888;
// UpdateRunDisplay's forced argument when the user-interface thread answers
// a worker's display request (CG2DDoc::kRunDisplayAnswer): the worker
// already found the step due.

class RunDisplayHost {
 public:
  virtual ~RunDisplayHost() = default;
  // A millisecond tick count (it wraps).
  virtual std::uint32_t Ticks();
  virtual bool OnUserInterfaceThread() { return true; }
  // One pass of the user-interface thread's loop (timer work, one queued
  // event, idle work); false when there is no loop to pump, which ends the
  // wait at once.
  virtual bool PumpOnce() { return false; }
  // The run is being stopped (Esc, STOP): the wait ends.
  virtual bool StopRequested() { return false; }
  // The status bar's text: the resume prompt, or the mode pane's
  // "animating" text.
  virtual void ShowStatus(bool /*resumePrompt*/) {}
  virtual void UpdateModePane() {}
  // The schematic's run values recomputed and painted.
  virtual void RefreshCircuitValues(CG2DDoc& /*doc*/) {}
  // The plot places its cursors on the newest data.
  virtual void PlaceCursors(CG2DDoc& /*doc*/) {}
  // A close of the plot window asked during the wait.
  virtual void ClosePlotView(CG2DDoc& /*doc*/) {}
};
// The host the display steps use (a headless one until the desktop sets its
// own); null restores the headless one.
RunDisplayHost& GetRunDisplayHost();
void SetRunDisplayHost(RunDisplayHost* host);

// Whether a point is shown: mode 1 once runX reached the threshold, mode 2
// always, a forced call always.
bool RunDisplayDue(int mode, double runX, double threshold, bool forced);

// What the display wait does after one pass of the loop.
enum class RunDisplayWaitNext { Again, Leave, LeaveResumed };
// modeAtStart / modeNow: the mode before and after the pass; paused: the
// RunPaused flag; the tick now, the end of the previous step and the delay
// (unsigned comparison, as the tick count wraps).
RunDisplayWaitNext RunDisplayWaitStep(int modeAtStart, int modeNow, bool paused, std::uint32_t now,
                                      std::uint32_t lastDisplay, std::int32_t delay);

// The display step of a computed point of the context (null: the answer of
// the user-interface thread to a worker's request). A worker that finds the
// step due asks the user-interface thread for it and goes on to park.
void RunDisplayStep(CG2DDoc& doc, CThread* context, int forced, RunDisplayHost& host);

// The independent variable's name in the animation dialog's caption: "T"
// for transient runs (and kinds 3 and 4), "F" for AC and stability, for DC
// the first sweep variable, written I(name) or R(name) when it names a part
// whose designator prefix begins with that letter and V(name) for any other
// part (designatorPrefix null: no part), a temperature ("temp") or
// parameter ("PARAM ...") sweep as it is, upper-cased; "" for any other
// kind. At most 99 characters.
std::string AnimationVariableName(int analysisKind, const std::string& sweepName, const char* designatorPrefix);

// A typed delay in seconds as whole milliseconds: its magnitude, held in
// the int range.
std::int32_t AnimationDelayFromSeconds(double seconds);

}  // namespace orvx
