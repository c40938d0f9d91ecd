// A standard-values file loaded through the fitter (sections, comments,
// long lines, numbers with suffixes), its combination table built when it
// stays small, and a spread of targets fitted by both methods with the report
// texts written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_root.h"
#include "schematic/standard_values/fit_run.h"
#include "schematic/standard_values/standard_value_fitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  if (size < 1) return 0;
  fuzz::WriteRootFile("fuzz.res", data + 1, size - 1);
  const int kinds[] = {kFitKindResistor, kFitKindInductor, kFitKindCapacitor};
  StandardValueFitter fitter(kinds[data[0] % 3]);
  fitter.file = RootFolderPath("fuzz.res");
  fitter.maxElements = 1 + (data[0] >> 2) % 5;
  fitter.maxPartsCount = 1 + (data[0] >> 4) % 10;
  fitter.maxError = (data[0] & 2) ? 0.1 : 5;
  if (fitter.Load(false) != 0) return 0;
  const std::int64_t entries = CombinationTableSize(fitter.valueCount, fitter.maxElements);
  const bool withTable = entries >= 0 && entries <= 20000 && fitter.BuildTable() == 0;
  FitRun run(nullptr, withTable, true);
  double result = 0;
  std::string text, report;
  for (std::size_t i = 0; i < fitter.standardValues.size() && i < 16; ++i) {
    for (const double factor : {1.0, 1.37, 0.5, 3.0, -1.0}) {
      const double target = fitter.standardValues[i] * factor;
      fitter.FitAndReport(result, "v", target, text, run, report);
      int parts = 0;
      fitter.Nearest(result, target, parts);
      if (report.size() > 100000) report.clear();
    }
  }
  std::string counts;
  run.partList.Merge(fitter.partList);
  run.PartCountText(counts, fitter.kind);
  (void)run.HeaderText();
  return 0;
}
