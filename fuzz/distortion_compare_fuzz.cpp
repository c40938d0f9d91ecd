// A distortion numeric output and its reference file, the input split at
// its first NUL byte (the reference is the output when there is none),
// compared at the default tolerance against a fixed list of title words:
// the result is 0 and at most twenty differences are reported.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/folders/folders.h"
#include "fuzz/fuzz_root.h"
#include "plots/distortion/distortion_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t first = split ? static_cast<std::size_t>(split - data) : size;
  fuzz::WriteRootFile("out.HWNO", data, first);
  if (split)
    fuzz::WriteRootFile("out.HWNO.Perf", split + 1, size - first - 1);
  else
    fuzz::WriteRootFile("out.HWNO.Perf", data, size);
  static const std::vector<std::string> words = {"THDV", "VIN", "VOUT", "H2V", "IM3P", "F2OUT"};
  DistCompareResult result;
  const int rc = CompareDistortionOutput(words, RootFolderPath("out.HWNO"), RootFolderPath("out.HWNO.Perf"),
                                         kDistCompareTolerance, &result);
  if (rc != 0 || static_cast<int>(result.differences.size()) > kDistCompareMaxReports) __builtin_trap();
  if (!split && !result.differences.empty()) __builtin_trap();  // a file matches itself
  return 0;
}
