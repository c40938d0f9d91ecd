/*
 * Does the housekeeping of an idle event queue and maps keys to commands. OnIdle decides from the
 * host's answers which jobs may run now and ends with AutoSaveIfDue; IdleState carries the
 * postponed disk check and the time of the last save from pass to pass. For keys, ShortcutMasks
 * orders the accelerator tables and MainShortcutCommand walks them through ForEachShortcut.
 */
#include "shell/main_window/idle_work.h"

#include <algorithm>

#include "shell/prefs/shortcuts.h"

namespace orvx {

bool OnIdle(IdleState& state, IdleHost& host, int count) {
  const bool frame = host.MainFrameExists();
  // Dynamic mode does not hold up the disk check, though AutoSaveIfDue waits for any active
  // analysis.
  const bool analysisBusy = host.AnalysisActive() && !host.DynamicMode();
  if (state.diskCheckPostponed && !analysisBusy && frame && !host.DialogOpen()) {
    // Cleared before the check starts, so a pass entered while it runs does not start a second
    // one.
    state.diskCheckPostponed = false;
    host.RunDiskCheck();
  }
  if (frame) host.RunQueuedCommandLine();
  if (count == 0) host.UpdateCursorReadout();
  if (frame) {
    host.KeepToolWindowsOnScreen();
    AutoSaveIfDue(state, host);
  }
  return false;
}

bool AutoSaveIfDue(IdleState& state, IdleHost& host) {
  if (host.DemoPlaying() || host.ModalDialog() || (host.RunActive() && !host.RunPaused()) ||
      !host.AutoSaveOn() || host.AnalysisActive())
    return false;
  const long long now = host.NowSeconds();
  // The division drops odd seconds: with an interval of 10, 599 seconds count as 9 minutes and
  // wait, 600 save.
  if ((now - state.lastAutoSave) / 60 < host.AutoSaveMinutes()) return false;
  host.AutoSaveDocuments();
  state.lastAutoSave = now;
  return true;
}

std::vector<int> ShortcutMasks(bool modalDialog, bool analysisActive, bool dynamicMode) {
  if (modalDialog) return {kShortcutMaskAlways};
  if (analysisActive && !dynamicMode) return {kShortcutMaskAlways, kShortcutMaskAnalysis, kShortcutMaskMain};
  return {kShortcutMaskAlways, kShortcutMaskMain};
}

namespace {

// Calls visit with each command of the mask's table that has the key as
// its shortcut, in table order, until visit returns true.
void ForEachShortcut(std::uint16_t key, int mask, const std::function<bool(int)>& visit) {
  const int virtualKey = key & 0xFF;
  if (virtualKey == 0) return;
  // The flags are compared for equality below, so Ctrl+Shift+S does not trigger an entry for
  // Ctrl+S.
  std::uint8_t flags = kAccelVirtualKey;
  if (key & kHotKeyShift) flags |= kAccelShift;
  if (key & kHotKeyControl) flags |= kAccelControl;
  if (key & kHotKeyAlt) flags |= kAccelAlt;
  // The mask's position in this list is the index of its table; an unlisted mask visits nothing.
  const auto* found = std::find(kAcceleratorMasks.begin(), kAcceleratorMasks.end(), static_cast<std::uint32_t>(mask));
  if (found == kAcceleratorMasks.end()) return;
  const AcceleratorTable table = AcceleratorTableAt(static_cast<int>(found - kAcceleratorMasks.begin()));
  if (!table) return;
  for (const AcceleratorEntry& entry : *table)
    if (entry.key == virtualKey && entry.flags == flags && visit(static_cast<int>(entry.command))) return;
}

}  // namespace

int TableShortcutCommand(std::uint16_t key, int mask) {
  int command = 0;
  ForEachShortcut(key, mask, [&](int id) {
    command = id;
    return true;
  });
  return command;
}

int MainShortcutCommand(std::uint16_t key, bool modalDialog, bool analysisActive, bool dynamicMode,
                        const std::function<bool(int)>& enabled) {
  int first = 0, chosen = 0;
  for (int mask : ShortcutMasks(modalDialog, analysisActive, dynamicMode)) {
    ForEachShortcut(key, mask, [&](int id) {
      // Kept across the tables as the answer when enabled refuses each match.
      if (!first) first = id;
      if (enabled && !enabled(id)) return false;
      chosen = id;
      return true;
    });
    if (chosen) return chosen;
  }
  return first;
}

std::string CursorReadoutText(int form, const std::string& x, const std::string& y, const std::string& label1,
                              const std::string& label2, const std::string& curve) {
  std::string text = form == 1 || form == 2 ? label1 + "=" + x + " " + label2 + "=" + y + " " : x + " , " + y;
  if (!curve.empty()) text += " " + curve;
  return text;
}

}  // namespace orvx
