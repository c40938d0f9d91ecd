// Any bytes as ".WARNING" statements of a circuit: each line read by the
// statement reader (under each analysis the first byte picks), then every
// record compiled as generation does after expansion, then freed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "fuzz/fuzz_root.h"
#include "plots/limits/warning_conditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int analysis = size ? static_cast<int>(data[0] % 9) - 1 : -1;
  const std::string_view body = size ? text.substr(1) : text;
  const int saved = CurrentAnalysisType();
  SetCurrentAnalysisType(analysis);
  CThread context;
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  std::size_t start = 0;
  for (int lines = 0; start <= body.size() && lines < 200; ++lines) {
    const std::size_t end = body.find('\n', start);
    const std::string line(body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    ParseWarningCommand(context, ".WARNING " + line, place);
    ParseWarningCommand(context, line, place);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  ExpandWarningPatterns(context);
  FreeWarningConditions(context);
  SetCurrentAnalysisType(saved);
  return 0;
}
