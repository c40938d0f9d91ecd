/*
 * Drives the idle pass, the timed auto-save, the shortcut lookup and the cursor readout text
 * against a fake host. The fake answers state questions from plain fields and logs requested work
 * as short words, so a test sets fields, makes a call and compares the recorded order. IdleState
 * carries what must outlive a pass: the time of the last auto-save and a postponed disk check. The
 * shortcut test replaces the shared command rows, so it has to install, rebuild the accelerators
 * and then query, and it puts the regular table back at the end.
 */
#include "shell/main_window/idle_work.h"

#include <gtest/gtest.h>

#include "core/commands/command_table.h"
#include "shell/prefs/shortcuts.h"

namespace orvx {
namespace {

// The defaults describe a host where nothing blocks auto-save, so a test only has to set the
// condition it is about.
struct FakeIdle : IdleHost {
  bool frame = true, demo = false, modal = false, dialog = false, run = false, paused = false,
       analysis = false, dynamic = false, autoSave = true;
  int minutes = 5;
  long long now = 0;
  std::vector<std::string> calls;
  bool MainFrameExists() override { return frame; }
  bool DemoPlaying() override { return demo; }
  bool ModalDialog() override { return modal; }
  bool DialogOpen() override { return dialog; }
  bool RunActive() override { return run; }
  bool RunPaused() override { return paused; }
  bool AnalysisActive() override { return analysis; }
  bool DynamicMode() override { return dynamic; }
  bool AutoSaveOn() override { return autoSave; }
  int AutoSaveMinutes() override { return minutes; }
  long long NowSeconds() override { return now; }
  void RunDiskCheck() override { calls.push_back("disk"); }
  void RunQueuedCommandLine() override { calls.push_back("queue"); }
  void UpdateCursorReadout() override { calls.push_back("readout"); }
  void KeepToolWindowsOnScreen() override { calls.push_back("palettes"); }
  void AutoSaveDocuments() override { calls.push_back("save"); }
};

TEST(IdleWork, AutoSaveRunsOnceTheIntervalHasPassed) {
  FakeIdle host;
  IdleState state;
  host.now = 1000;  // the first pass saves at once: the last pass was at 0
  EXPECT_TRUE(AutoSaveIfDue(state, host));
  // Five minutes is 300 seconds: at 1299 the save is one second early, at 1300 it is due.
  host.now = 1000 + 5 * 60 - 1;
  EXPECT_FALSE(AutoSaveIfDue(state, host));
  host.now = 1000 + 5 * 60;
  struct Block {
    const char* why;
    bool FakeIdle::*flag;
  } blocks[] = {{"demo", &FakeIdle::demo},
                {"modal dialog", &FakeIdle::modal},
                {"run", &FakeIdle::run},
                {"analysis", &FakeIdle::analysis}};
  // The clock stays at 1300, so only the flag under test can refuse the save. A refusal must leave
  // lastAutoSave alone, or the last call of this test would find no time elapsed.
  for (const Block& b : blocks) {
    host.*b.flag = true;
    EXPECT_FALSE(AutoSaveIfDue(state, host)) << b.why;
    host.*b.flag = false;
  }
  host.autoSave = false;
  EXPECT_FALSE(AutoSaveIfDue(state, host));
  host.autoSave = true;
  host.run = host.paused = true;  // a paused run lets it save
  EXPECT_TRUE(AutoSaveIfDue(state, host));
  EXPECT_EQ(state.lastAutoSave, 1000 + 5 * 60);
}

TEST(IdleWork, PassOrderAndThePostponedDiskCheck) {
  FakeIdle host;
  IdleState state;
  state.diskCheckPostponed = true;
  host.dialog = true;  // waits while a dialog is open
  host.autoSave = false;
  // The last argument is 0 here and 1 below; the readout is expected only in the pass given 0.
  OnIdle(state, host, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"queue", "readout", "palettes"}));
  host.dialog = false;
  host.calls.clear();
  OnIdle(state, host, 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"disk", "queue", "palettes"}));
  // Running the check clears the request, so it is not repeated by later passes.
  EXPECT_FALSE(state.diskCheckPostponed);
}

// A key goes to the first table in the order that has it: the always
// table, then (analysis active outside dynamic mode) the analysis windows',
// then the main window's; a modal dialog leaves only the first.
TEST(IdleWork, ShortcutCommandComesFromTheFirstTableThatHasTheKey) {
  constexpr std::uint16_t kF2 = 0x71, kF3 = 0x72, kCtrlF3 = kHotKeyControl | 0x72;
  auto row = [](std::int32_t id, std::uint32_t mask, std::int32_t key) {
    CommandDef d;
    d.id = id;
    d.windowMask = mask;
    d.defaultKey1 = d.key1 = key;
    return d;
  };
  // F3 sits in both the 0x8 and the 0x1 table, which makes the search order visible: 102 while
  // analysis is active, 103 in dynamic mode.
  InstallCommandRows({row(101, 0x200, kF2), row(102, 0x8, kF3), row(103, 0x1, kF3), row(104, 0x1, kCtrlF3)});
  RebuildAccelerators();
  struct Case {
    std::uint16_t key;
    bool modal, analysis, dynamic;
    int command;
  } cases[] = {
      {kF2, true, false, false, 101},  {kF3, true, true, false, 0},     {kF3, false, true, false, 102},
      {kF3, false, true, true, 103},   {kF3, false, false, false, 103}, {kCtrlF3, false, false, false, 104},
      {kHotKeyShift | kF3, false, false, false, 0}, {0, false, false, false, 0},
  };
  // Command 0 means no searched table has the key. Modifiers must match exactly: Shift+F3 finds
  // nothing although F3 is bound.
  for (const Case& c : cases)
    EXPECT_EQ(MainShortcutCommand(c.key, c.modal, c.analysis, c.dynamic), c.command)
        << std::hex << c.key << " modal " << c.modal << " analysis " << c.analysis << " dynamic " << c.dynamic;
  // A key two commands of one table share goes to the first that can act,
  // else to the first (which then passes the key on).
  InstallCommandRows({row(201, 0x1, kF3), row(202, 0x1, kF3)});
  RebuildAccelerators();
  EXPECT_EQ(MainShortcutCommand(kF3, false, false, false, [](int id) { return id == 202; }), 202);
  EXPECT_EQ(MainShortcutCommand(kF3, false, false, false, [](int) { return false; }), 201);
  EXPECT_EQ(MainShortcutCommand(kF3, false, false, false), 201);
  // The rows are shared by the whole process, so later tests would otherwise see 201 and 202.
  InstallCommandTable();
  RebuildAccelerators();
}

TEST(IdleWork, ShortcutTablesAndReadout) {
  // 512 is the 0x200 mask of the rows above, written in decimal.
  EXPECT_EQ(ShortcutMasks(true, true, false), (std::vector<int>{512}));
  EXPECT_EQ(ShortcutMasks(false, true, false), (std::vector<int>{512, 8, 1}));
  EXPECT_EQ(ShortcutMasks(false, true, true), (std::vector<int>{512, 1}));
  EXPECT_EQ(ShortcutMasks(false, false, false), (std::vector<int>{512, 1}));
  EXPECT_EQ(CursorReadoutText(0, "1.5m", "2.0", "", ""), "1.5m , 2.0");
  // Labelled values each end in a space, so the text keeps a trailing one.
  EXPECT_EQ(CursorReadoutText(1, "1", "2", "Mag", "Phase"), "Mag=1 Phase=2 ");
  EXPECT_EQ(CursorReadoutText(0, "1", "2", "", "", "V(OUT)"), "1 , 2 V(OUT)");
}

}  // namespace
}  // namespace orvx
