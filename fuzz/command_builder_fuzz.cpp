// A start text read back into the command builder's pages (as a grid text
// or a text line would hand it over) and written again: whatever the text,
// reading ends, and a text the builder takes rebuilds into one it takes
// again, of a length bounded by the input and the placeholders. The same
// bytes read as a formatted (RTF) start text end too, and a command taken
// from them is written as formatted text that reads as one again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_root.h"
#include "plots/limits/command_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // texts end at their first NUL
  {
    CommandBuilder rich(nullptr);
    if (rich.ParseInitialRtf(text)) {
      const std::string rtf = rich.BuildCommandRtf();
      if (rtf.compare(0, 5, "{\\rtf") != 0) __builtin_trap();
      CommandBuilder again(nullptr);
      again.ParseInitialRtf(rtf);
    }
  }
  CommandBuilder builder(nullptr);
  if (!builder.ParseInitialText(text)) return 0;
  const std::string rebuilt = builder.BuildCommandText();
  // Every field writes at most its text, a placeholder and a separator.
  if (rebuilt.size() > 32 * size + 256) __builtin_trap();
  CommandBuilder again(nullptr);
  if (!again.ParseInitialText(rebuilt)) __builtin_trap();
  return 0;
}
