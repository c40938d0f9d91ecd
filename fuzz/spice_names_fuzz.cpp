// Model and expression texts written for another SPICE dialect: each line
// is braced (with and without a definition test, tolerance tokens skipped
// or not), its model-parameter parentheses added for every dialect, its
// "+LABEL" keywords separated, and its first word taken as a keyword to copy,
// delete and replace and to read as a parameter value.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/gen/spice_names.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  DefinitionTest isDefinition = [](std::string_view name) { return name.size() == 1 || name == "PAR"; };
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  while (std::getline(input, line)) {
    for (bool check : {false, true})
      for (bool tolerance : {false, true}) {
        (void)ConvertExpressionForSpice(line, check, nullptr, &isDefinition, tolerance);
        (void)ConvertExpressionForSpice(line, check, "/%", nullptr, tolerance);
      }
    (void)SkipLotTolerance(line);
    for (int dialect = kSpice2G; dialect <= kSpiceTypeNotStated; ++dialect) {
      std::string out;
      std::string params = line;
      AppendModelParams(out, params, dialect);
    }
    std::string labels = line;
    SeparateLabelKeyword(labels);
    std::string keyword = line.substr(0, line.find_first_of(" =("));
    std::string pair, value;
    std::string text = line;
    (void)ExtractModelKeyword(text, keyword, &pair, false);
    text = line;
    (void)ExtractModelKeyword(text, keyword, &pair, true);
    text = line;
    const std::string replacement = "R=1";
    (void)ExtractModelKeyword(text, keyword, &pair, false, &replacement);
    (void)GetModelParamText(nullptr, line, value, keyword, 1.5);
  }
  Services::SetReportHost(nullptr);
  return 0;
}
