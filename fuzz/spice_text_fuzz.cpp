// Any bytes as a SPICE text: the whole-text run (title, definitions, .END,
// protected blocks, conditional text) with stand-in readers for R and X
// lines, then the expansion of every call (header binding, parameters,
// nested and missing definitions), bounded in the number of calls.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/context/thread.h"
#include "engine/spice/dot_commands.h"
#include "engine/spice/subckt_reader.h"
#include "engine/tests/device_line_stand_ins.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static stand_ins::DeviceLines lines;
  static const bool prepared = [] {
    RegisterSpiceReaders();
    lines.Register();
    return true;
  }();
  (void)prepared;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    CThread context;
    context.subcktReader.progressPrompts = 0;
    if (ProcessSpiceText(context, input, "fuzz.cir") == 0) lines.ExpandCalls(context, 64);
    context.FreeAllObjects();
  }
  lines.parts.clear();
  lines.calls.clear();
  return 0;
}
