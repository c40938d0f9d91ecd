// Each line of the input as a distortion measure name of both analyses:
// parsed to a code, the code's names built in every form and parsed again,
// its unit class and validity; and the line as a list field split into
// items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/analysis_kinds.h"
#include "fuzz/fuzz_root.h"
#include "plots/distortion/distortion_limits.h"
#include "plots/distortion/distortion_measure_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  while (from <= input.size()) {
    std::size_t to = input.find('\n', from);
    if (to == std::string::npos) to = input.size();
    const std::string line = input.substr(from, to - from);
    from = to + 1;
    for (int analysis : {kAnalysisHmDistortion, kAnalysisImDistortion}) {
      int n = 0;
      const std::uint32_t code = ParseDistMeasureName(analysis, line, &n);
      if (n < 1 || n > kDistMaxHarmonic) __builtin_trap();
      for (int form = 0; form <= 4; ++form) {
        const std::string name = FormatDistMeasureName(analysis, code, n, form);
        int again = 0;
        ParseDistMeasureName(analysis, name, &again);
      }
      DistMeasureUnitKind(analysis, code);
      IsDistMeasureCodeValid(code);
      std::uint32_t x = code, y = ~code;
      NormalizeDistAxisUnits(&x, &y, static_cast<int>(code % 8));
    }
    for (const std::string& item : SplitDistItems(line))
      if (item.empty() || item.size() > line.size()) __builtin_trap();
  }
  return 0;
}
