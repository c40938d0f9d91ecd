// Message formatting over any text: the input holds a code string, a printf
// format and the text of a numbered message (NUL bytes between them); the
// typed printf and the message routine compose them with a fixed pack of
// arguments of several kinds, so codes and conversions meet every mismatch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  std::vector<std::string> parts(3);
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part < 2) {
      ++part;
      continue;
    }
    parts[part] += static_cast<char>(data[i]);
  }
  const std::string& codes = parts[0];
  const std::string& format = parts[1];
  static doubles::MapStrings strings;
  strings.texts = {{100, parts[2]}, {101, "%EValue %s is out of range"}};
  Services::SetStrings(&strings);
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);

  const ReportArg args[] = {ReportArg(100),
                            ReportArg(format.c_str()),
                            ReportArg(-2.5e300),
                            ReportArg(4000000000u),
                            ReportArg(nullptr),
                            ReportArg(101),
                            ReportArg("R1"),
                            ReportArg('W'),
                            ReportArg(std::int64_t{-7})};
  FormatReportText(format.c_str(), args);
  FormatReportText(parts[2].c_str(), args);
  ReportMessageArgs(nullptr, kReportNeverDialog, codes.c_str(), args);
  ReportMessageArgs(nullptr, 0, codes.c_str(), args);
  Services::SetReportHost(nullptr);
  return 0;
}
