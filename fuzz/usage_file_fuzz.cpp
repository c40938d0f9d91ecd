// The usage-file reader over any bytes, then the writer.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_root.h"
#include "shell/services/autorun/usage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  Usage() = UsageRecord();
  fuzz::WriteRootFile(kUsageFileName, data, size);
  ReadUsageFile();
  WriteUsageFile();
  return 0;
}
