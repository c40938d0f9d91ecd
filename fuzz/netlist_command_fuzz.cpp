// A SPICE text whose ".sens" and ".TF" lines are replaced: logical lines,
// subcircuit depth, the collected lines and the insertion place. Replacing
// a short text without subcircuits again must give the same text.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/spice_edits/netlist_command_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string sens = SensCommandLine({"V(2)", "", "I(R1)"});
  const std::string once = ReplaceNetlistCommand(input, ".sens", sens);
  // Beyond the collected limit old lines stay behind, and a line appended
  // inside an unclosed subcircuit is not found again: only short texts
  // without subcircuits must come out the same.
  std::string lower(input);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool plain =
      lower.find(".subckt") == std::string::npos &&
      static_cast<int>(std::count(input.begin(), input.end(), '\n')) < kMaxCollectedCommandLines;
  if (plain && ReplaceNetlistCommand(once, ".sens", sens) != once) std::abort();
  (void)ReplaceNetlistCommand(input, ".TF", TfCommandLine("V(2)", "V1"));
  return 0;
}
