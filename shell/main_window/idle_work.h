// The work the program does whenever its event queue is empty: postponed
// disk checks, queued command lines, the cursor readout, the tool windows
// kept on screen and auto-save; and which shortcut tables see a key first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvx {

inline constexpr int kDefaultAutoSaveMinutes = 10;
inline constexpr int kShortcutMaskAlways = 512;
inline constexpr int kShortcutMaskAnalysis = 8;
inline constexpr int kShortcutMaskMain = 1;
// The circuit window's own table (find, repeat and its other keys).
inline constexpr int kShortcutMaskCircuit = 2;
// The 2D plot views' table (cursor keys, Go To and cursor modes).
inline constexpr int kShortcutMaskPlotView = 0x20;
// The text windows' table (their navigation keys, shared by circuit windows).
inline constexpr int kShortcutMaskText = 0x4;
// Labels of the labelled cursor readout: form 1 and form 2.
inline constexpr int kReadoutForm1Labels[2] = {13598, 13599};
inline constexpr int kReadoutForm2Labels[2] = {13596, 13597};

struct IdleState {
  bool diskCheckPostponed = false;
  bool diskChecking = false;
  long long lastAutoSave = 0;  // seconds of the clock of NowSeconds
};

class IdleHost {
 public:
  virtual ~IdleHost() = default;
  virtual bool MainFrameExists() = 0;
  virtual bool DemoPlaying() = 0;
  virtual bool ModalDialog() = 0;
  virtual bool DialogOpen() = 0;
  virtual bool RunActive() = 0;
  virtual bool RunPaused() = 0;
  virtual bool AnalysisActive() = 0;
  virtual bool DynamicMode() = 0;
  virtual bool AutoSaveOn() = 0;
  virtual int AutoSaveMinutes() = 0;
  virtual long long NowSeconds() = 0;
  virtual void RunDiskCheck() = 0;
  virtual void RunQueuedCommandLine() = 0;
  virtual void UpdateCursorReadout() = 0;
  virtual void KeepToolWindowsOnScreen() = 0;
  virtual void AutoSaveDocuments() = 0;
};

// One idle pass (count 0 the first of a quiet spell, -1 the non-periodic
// part only). True when more idle work is wanted.
bool OnIdle(IdleState& state, IdleHost& host, int count);
// Auto-save when the interval has passed since the last pass; true when it ran.
bool AutoSaveIfDue(IdleState& state, IdleHost& host);

// The shortcut tables (mask bits) the main window tries, in order.
std::vector<int> ShortcutMasks(bool modalDialog, bool analysisActive, bool dynamicMode);
// The command of the first of those tables (the accelerator tables of the
// command table) with a shortcut for the key (a stored key code, virtual
// key and modifier bits); 0 when none has one. With enabled, a key that
// two commands share (F3: leave the analysis, find the next match) goes to
// the first of them that can act now, else to the first.
int MainShortcutCommand(std::uint16_t key, bool modalDialog, bool analysisActive, bool dynamicMode,
                        const std::function<bool(int)>& enabled = {});
// The command of one table's shortcut for the key; 0 when it has none.
int TableShortcutCommand(std::uint16_t key, int mask);

// The cursor readout of a plot: "%s , %s", or labelled "%s=%s %s=%s " for
// coordinate forms 1 and 2 (labels of strings 13598/13599 and 13596/13597);
// the curve name under the cursor, when given, after a blank.
std::string CursorReadoutText(int form, const std::string& x, const std::string& y, const std::string& label1,
                              const std::string& label2, const std::string& curve = std::string());

}  // namespace orvx
