// Any bytes as the demonstration script demo.ov11: the header, code size and
// label table checked, then every label played as a topic through a desk
// that accepts every window action, a bounded number of steps each; the
// program counter must never leave the code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/demo/demo_state.h"
#include "shell/demo/demo_interpreter.h"
#include "shell/demo/demo_script.h"

namespace {

class AcceptingDesk : public orvx::IDemoDesk {
 public:
  bool GuardText(orvx::DemoState&, int, int id, std::string* text) override {
    *text = (id & 1) ? "x" : "";
    return (id & 2) == 0;
  }
  orvx::DemoOutcome ClickGuarded(orvx::DemoState&, int) override { return orvx::DemoOutcome::kDone; }
  orvx::DemoOutcome Act(orvx::DemoState&, const orvx::DemoInstruction& ins) override {
    return (ins.n[0] & 0xF) == 0xF ? orvx::DemoOutcome::kFinish : orvx::DemoOutcome::kDone;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  DemoState state;
  if (ParseDemoScript(data, size, &state.script) != 0) return 0;
  const DemoScript script = state.script;
  AcceptingDesk desk;
  for (std::size_t label = 0; label < script.labelIds.size() && label < 64; ++label) {
    state.script = script;
    if (!state.Start(script.labelIds[label])) std::abort();  // every label of the table is a start
    state.demoMode = (label & 1) != 0;
    for (int step = 0; step < 4096 && !state.stopRequested && !state.finished; ++step) {
      if (InterpretDemoStep(state, desk) == 0) break;
      if (state.pc < 0 || state.pc > static_cast<int>(state.script.code.size())) std::abort();
      if (state.calls.size() > static_cast<std::size_t>(kDemoMaxCallDepth)) std::abort();
      state.queue.Clear();
    }
  }
  DemoPlayer().keyFlags = 0;
  DemoPlayer().altDown = 0;
  return 0;
}
