// Any text as the rest of an AutoRun command line: the switch functions that
// cut the line up, then the /WC and /OPTIMIZE check options (the first byte
// picks which), with the report written to memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/text_file.h"
#include "core/folders/command_switches.h"
#include "shell/services/autorun/autorun_report.h"
#include "shell/services/autorun/check_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  if (size == 0) return 0;
  const bool optimize = data[0] & 1;
  std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string copy = line, value;
  FindSwitch(copy, "/COMPONENT", &value);
  GetSwitchValue(copy, "/POINTS", "0");
  GetAnalysisSwitch(copy);
  TakeFirstArgument(copy);
  BlankWhitespace(copy);

  std::string report;
  CTextFile file;
  file.OpenStringSink(&report);
  AutoRunReport().file = &file;
  AutoRunReport().writing = true;
  ResetAutoRunCheckLists();
  AutoRunWcChecks().label = "deck.cir";
  AutoRunOptimizeChecks().label = "deck.cir";
  std::size_t pos = 0;
  if (optimize)
    ParseOptimizeOptions(line, pos);
  else
    ParseWcOptions(line, pos);
  if (pos > line.size()) __builtin_trap();
  AutoRunReport() = AutoRunReportState();
  ResetAutoRunCheckLists();
  return 0;
}
