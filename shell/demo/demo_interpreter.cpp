#include "shell/demo/demo_interpreter.h"

#include "core/demo/demo_state.h"
#include "core/log/verbose_log.h"

namespace orvx {
namespace {

// Argument layouts: h int16, H uint16, b byte; strings are read separately.
struct Layout {
  int op;
  const char* numbers;  // before the strings
  int stringLimit;      // 0: none; the first string
  int stringLimit2;     // a second string
  const char* after;    // numbers after the strings
};

constexpr Layout kLayouts[] = {
    {1, "h", 0, 0, ""},    {4, "h", 0, 0, ""},    {5, "", 0, 0, ""},     {6, "", 0, 0, ""},
    {9, "hhhh", 0, 0, ""}, {10, "H", 0, 0, ""},   {11, "Hb", 0, 0, ""},  {13, "hhh", 0, 0, ""},
    {15, "h", 0, 0, ""},   {17, "", 601, 0, ""},  {18, "hhh", 0, 0, ""}, {21, "bbbb", 0, 0, ""},
    {22, "h", 0, 0, ""},   {24, "h", 0, 0, ""},   {25, "hhh", 0, 0, ""}, {27, "H", 0, 0, ""},
    {28, "H", 0, 0, ""},   {29, "h", 0, 0, ""},   {30, "h", 0, 0, ""},   {31, "h", 0, 0, ""},
    {32, "h", 0, 0, ""},   {33, "", 0, 0, ""},    {34, "", 500, 0, ""},  {35, "bb", 0, 0, ""},
    {36, "H", 0, 0, ""},   {37, "hhh", 0, 0, ""}, {38, "bbb", 0, 0, ""}, {39, "", 0, 0, ""},
    {40, "b", 0, 0, ""},   {41, "bh", 0, 0, ""},  {42, "H", 0, 0, ""},   {43, "", 0, 0, ""},
    {45, "", 0, 0, ""},    {46, "", 601, 0, ""},  {47, "H", 0, 0, ""},   {48, "", 0, 0, ""},
    {49, "", 0, 0, ""},    {50, "", 0, 0, ""},    {51, "", 0, 0, ""},    {52, "H", 100, 0, ""},
    {55, "H", 0, 0, ""},   {56, "H", 0, 0, ""},   {57, "", 0, 0, ""},    {58, "", 0, 0, ""},
    {59, "H", 500, 0, ""}, {60, "", 500, 0, "h"}, {61, "", 500, 0, "h"}, {62, "HH", 0, 0, ""},
    {63, "", 0, 0, ""},    {65, "H", 500, 0, ""}, {66, "", 0, 0, ""},    {67, "H", 0, 0, ""},
    {69, "Hhh", 0, 0, ""}, {70, "H", 200, 0, ""}, {71, "", 0, 0, ""},    {72, "", 0, 0, ""},
    {73, "H", 0, 0, ""},   {74, "b", 0, 0, ""},   {75, "H", 500, 0, ""}, {76, "hhh", 0, 0, ""},
    {77, "", 500, 0, ""},  {78, "HH", 0, 0, ""},  {100, "", 0, 0, ""},
};

const Layout* FindLayout(int op) {
  for (const Layout& layout : kLayouts)
    if (layout.op == op) return &layout;
  return nullptr;
}

bool Fail(DemoState& state) {
  state.error = true;
  state.stopRequested = true;
  return false;
}

bool ReadByte(DemoState& state, int* value) {
  if (state.pc < 0 || state.pc >= static_cast<int>(state.script.code.size())) return Fail(state);
  *value = state.script.code[static_cast<std::size_t>(state.pc++)];
  return true;
}

bool ReadWord(DemoState& state, int* value, bool isSigned) {
  int low = 0, high = 0;
  if (!ReadByte(state, &low) || !ReadByte(state, &high)) return false;
  const auto word = static_cast<std::uint16_t>(low | high << 8);
  *value = isSigned ? static_cast<std::int16_t>(word) : word;
  return true;
}

bool ReadNumbers(DemoState& state, const char* layout, int* out, int* count) {
  for (const char* c = layout; *c; ++c) {
    int value = 0;
    const bool ok = *c == 'b' ? ReadByte(state, &value) : ReadWord(state, &value, *c == 'h');
    if (!ok) return false;
    if (*count < 4) out[(*count)++] = value;
  }
  return true;
}

// A label id of a jump or call: its offset, or an error for an id the table lacks.
bool JumpTo(DemoState& state, int label, int* offset) {
  *offset = FindDemoLabel(state.script, label);
  if (*offset < 0) return Fail(state);
  return true;
}

void SetModifier(unsigned bit, bool on) {
  DemoPlayerState& demo = DemoPlayer();
  if (on)
    demo.keyFlags |= bit;
  else
    demo.keyFlags &= ~bit;
}

void Apply(DemoState& state, DemoOutcome outcome) {
  switch (outcome) {
    case DemoOutcome::kDone:
      break;
    case DemoOutcome::kStop:
      state.stopRequested = true;
      break;
    case DemoOutcome::kError:
      Fail(state);
      break;
    case DemoOutcome::kFinish:
      state.finished = true;
      break;
  }
}

// Commands 36, 47 and 56: the general topic restarts the demonstration, or
// in "/DEMO" mode ends it; true when the command is not to be run.
bool EndsOrRestarts(DemoState& state, int command) {
  if (state.demoMode && (command == kDemoFirstTopic || command == kDemoRestartCommand)) {
    state.ended = true;
    state.stopRequested = true;
    return true;
  }
  if (command == kDemoFirstTopic) state.restart = true;
  return false;
}

int Execute(DemoState& state, IDemoDesk& desk, int op) {
  DemoInstruction ins;
  ins.op = op;
  // Guards: id, embedded opcode, its string.
  if (op == 8 || op == 68) {
    int id = 0;
    if (!ReadWord(state, &id, false)) return 1;
    const int embedded = state.pc;
    int embeddedOp = 0;
    if (!ReadByte(state, &embeddedOp)) return 1;
    std::string wanted;
    if (!ReadDemoString(state, &wanted, 100)) return 1;
    std::string current;
    if (!desk.GuardText(state, op, id, &current)) return Fail(state), 1;
    if (current == wanted) return 1;  // the text is there: nothing of the embedded instruction runs
    Apply(state, desk.ClickGuarded(state, id));
    state.pc = embedded;
    return 1;
  }
  if (op == 12) {
    int condition = 0;
    if (!ReadByte(state, &condition)) return 1;
    std::string title, text;
    if (!ReadDemoString(state, &title, 200) || !ReadDemoString(state, &text, 1000)) return 1;
    int xy[4] = {};
    int count = 0;
    if (!ReadNumbers(state, "hh", xy, &count)) return 1;
    state.noteTitle = title;
    state.noteText = text;
    state.noteX = xy[0];
    state.noteY = xy[1];
    if (EvalDemoCondition(static_cast<std::uint8_t>(condition), state.weekday)) {
      desk.PostMainCommand(kDemoNoteCommand);
      state.Pause(10);
    } else {
      // The instruction that follows runs only with the note; a skip past
      // the code's end stops at the end.
      const int size = static_cast<int>(state.script.code.size());
      if (state.pc + 4 > size) {
        state.pc = size;
        Fail(state);
      } else {
        state.pc += 4;
      }
    }
    return 1;
  }
  if (op == 44) {
    int label = 0, hasArgument = 0;
    if (!ReadWord(state, &label, true) || !ReadByte(state, &hasArgument)) return 1;
    std::string argument;
    if (hasArgument && !ReadDemoString(state, &argument, 200)) return 1;
    if (static_cast<int>(state.calls.size()) >= kDemoMaxCallDepth) return 1;  // consumed and ignored
    int offset = 0;
    if (!JumpTo(state, label, &offset)) return 1;
    state.calls.push_back(DemoCall{state.pc, argument});
    state.pc = offset;
    return 1;
  }
  const Layout* layout = FindLayout(op);
  if (!layout) {
    state.stopRequested = true;  // an opcode outside the table
    return 1;
  }
  int count = 0;
  if (!ReadNumbers(state, layout->numbers, ins.n, &count)) return 1;
  if (layout->stringLimit && !ReadDemoString(state, &ins.text, layout->stringLimit)) return 1;
  if (layout->stringLimit2 && !ReadDemoString(state, &ins.text2, layout->stringLimit2)) return 1;
  if (!ReadNumbers(state, layout->after, ins.n, &count)) return 1;
  switch (op) {
    case 1:
    case 74:
      return 1;
    case 15:
      state.Pause(ins.n[0]);
      return 1;
    case 22:
      state.speed = ins.n[0];
      return 1;
    case 24:
      state.fastMode = ins.n[0] != 0;
      return 1;
    case 41: {
      if (!EvalDemoCondition(static_cast<std::uint8_t>(ins.n[0]), state.weekday)) return 1;
      int offset = 0;
      if (JumpTo(state, ins.n[1], &offset)) state.pc = offset;
      return 1;
    }
    case 45:
      if (state.calls.empty()) {
        state.ended = state.returnedAtTop = true;
        state.stopRequested = true;
        return 1;
      }
      state.pc = state.calls.back().returnOffset;
      state.calls.pop_back();
      return 1;
    case 48:
    case 49:
      SetModifier(8, op == 48);
      return 1;
    case 50:
    case 51:
      SetModifier(4, op == 50);
      return 1;
    case 71:
    case 72:
      DemoPlayer().altDown = op == 71 ? 1 : 0;
      return 1;
    case 100:
      state.ended = true;
      state.stopRequested = true;
      return 0;
    case 36:
    case 47:
    case 56:
      if (EndsOrRestarts(state, ins.n[0])) return 0;
      break;
    default:
      break;
  }
  Apply(state, desk.Act(state, ins));
  return 1;
}

}  // namespace

bool IsDemoTopic(int id) { return id >= kDemoFirstTopic && id <= kDemoLastTopic && id != 17835; }

bool DemoState::Start(int topic) {
  DemoScript kept = std::move(script);
  const bool mode = demoMode;
  const void* main = mainWindow;
  const int day = weekday;
  const DemoPathState at = path;
  *this = DemoState{};
  script = std::move(kept);
  demoMode = mode;
  mainWindow = main;
  weekday = day;
  path.curX = path.lastEndX = at.curX;
  path.curY = path.lastEndY = at.curY;
  DemoPlayer().keyFlags = 0;
  DemoPlayer().altDown = 0;
  pc = FindDemoLabel(script, topic);
  return pc >= 0;
}

bool ReadDemoString(DemoState& state, std::string* text, int limit) {
  text->clear();
  const std::vector<std::uint8_t>& code = state.script.code;
  int at = state.pc;
  for (;; ++at) {
    if (at < 0 || at >= static_cast<int>(code.size()) || at - state.pc >= limit) {
      if (VerboseLevel() > 0) VerboseLog("Error demo_interpreter.cpp %d\n", 862);
      return Fail(state);
    }
    if (code[static_cast<std::size_t>(at)] == 0) break;
  }
  text->assign(reinterpret_cast<const char*>(code.data()) + state.pc,
               static_cast<std::size_t>(at - state.pc));
  state.pc = at + 1;
  if (*text == "$1" && !state.calls.empty()) *text = state.calls.back().argument.substr(0, limit - 1);
  return true;
}

int InterpretDemoStep(DemoState& state, IDemoDesk& desk) {
  if (DemoPlayer().busyCounter < 0) {
    Fail(state);
    return 1;
  }
  if (!desk.ActiveWindowIsOwn()) {
    state.stopRequested = true;
    return 1;
  }
  if (desk.MenuWalkStep(state)) return 1;
  int op = 0;
  if (!ReadByte(state, &op)) return 1;
  if (!desk.RefreshScrollOrigin(state)) {
    Fail(state);
    return 1;
  }
  ++state.nesting;
  const int goOn = state.stopRequested ? 1 : Execute(state, desk, op);
  --state.nesting;
  return goOn;
}

}  // namespace orvx
