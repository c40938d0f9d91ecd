// The demonstration's byte-code interpreter: one instruction per call,
// decoded with every argument, string and jump target checked against the
// code. Control flow (jumps, calls with their "$1" argument, conditions,
// speed, fast mode, the played modifiers, pauses and notes) is handled here;
// everything that acts on a window is handed to the desk, which turns it
// into queued input events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/demo/demo_queue.h"
#include "shell/demo/demo_script.h"

namespace orvx {

inline constexpr int kDemoMaxCallDepth = 30;
inline constexpr int kDemoFirstTopic = 17820;  // DEMO_GENERAL
inline constexpr int kDemoLastTopic = 17842;   // DEMO_MEASURE
inline constexpr int kDemoNoteCommand = 3889;
inline constexpr int kDemoFinishedCommand = 3890;
inline constexpr int kDemoRestartCommand = 17761;
// A demonstration command of the Help menu (17835 is none).
bool IsDemoTopic(int id);

// What a desk action came to.
enum class DemoOutcome {
  kDone,    // go on
  kStop,    // an orderly stop without a message
  kError,   // "There was an error in the Demo.\nThe Demo will now stop."
  kFinish,  // the demonstration finishes (a target that is not there)
};

// One decoded instruction handed to the desk: its opcode, its numbers in
// the order of the table and its strings ("$1" already replaced).
struct DemoInstruction {
  int op = 0;
  int n[4] = {0, 0, 0, 0};
  std::string text;
  std::string text2;
};

struct DemoState;

// The window side of the interpreter.
class IDemoDesk {
 public:
  virtual ~IDemoDesk() = default;
  // Step 2: the active window is one of the program's.
  virtual bool ActiveWindowIsOwn() { return true; }
  // Step 3: a menu walk in progress took this step (it queued its move).
  virtual bool MenuWalkStep(DemoState&) { return false; }
  // Step 4: the circuit window's scroll origin refreshed; false: error.
  virtual bool RefreshScrollOrigin(DemoState&) { return true; }
  // Posts a command to the main window (36 without a walk, 47 and 56 too).
  virtual void PostMainCommand(int /*command*/) {}
  // Guards 8 and 68: the control's text; false when there is no such control
  // (or it is of the wrong class).
  virtual bool GuardText(DemoState&, int /*op*/, int /*id*/, std::string* /*text*/) { return false; }
  // Clicks the guarded control (not centred) before the embedded typing.
  virtual DemoOutcome ClickGuarded(DemoState&, int /*id*/) { return DemoOutcome::kError; }
  // Every other instruction that touches a window.
  virtual DemoOutcome Act(DemoState&, const DemoInstruction&) { return DemoOutcome::kStop; }
};

struct DemoCall {
  int returnOffset = 0;
  std::string argument;
};

// The interpreter state, reset when a demonstration starts.
struct DemoState {
  DemoScript script;
  int pc = 0;
  std::vector<DemoCall> calls;
  int speed = 2;
  bool fastMode = false;
  bool rightHeld = false;
  // Pending list choice of instruction 75, consumed by 43.
  int choiceId = 0;
  std::string choiceText;
  bool hasChoice = false;
  // The note shown by command 3889.
  std::string noteTitle, noteText;
  int noteX = 0, noteY = 0;
  // Started with "/DEMO": the general topic's command ends the demonstration.
  bool demoMode = false;
  bool restart = false;  // a script command started the general topic again
  int nesting = 0;
  int weekday = 0;  // local day of the week, 0 Sunday
  bool stopRequested = false;
  bool finished = false;
  bool error = false;
  bool ended = false;  // instruction 100 or a return at depth 0
  // A return at depth 0: finished at once, without the stop's stages that
  // close what the script left open.
  bool returnedAtTop = false;
  DemoEventQueue queue;
  DemoPathState path;
  const void* mainWindow = reinterpret_cast<const void*>(1);

  // Resets everything but the script and the mode for a new start at the topic.
  // False when the topic is not in the label table.
  bool Start(int topic);
  void Pause(int n) { QueueDemoPause(queue, path, n, fastMode, mainWindow); }
  void Event(int kind, int a, int b, int delay = 0, const void* window = nullptr) {
    QueueDemoEvent(queue, path, window, kind, a, b, delay);
    if (path.overflowed) finished = true;
  }
};

// One step: 1 to go on, 0 when the script ended with instruction 100.
// A problem sets stopRequested, error or finished in the state.
int InterpretDemoStep(DemoState& state, IDemoDesk& desk);

// Reads a zero-terminated string of at most limit − 1 characters at the
// state's PC, with "$1" replaced by the innermost call's argument; false
// (error set) when it does not end within the limit or the code.
bool ReadDemoString(DemoState& state, std::string* text, int limit);

}  // namespace orvx
