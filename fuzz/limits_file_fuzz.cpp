// Any text read as the parameter limits file, written back and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/model_types.h"
#include "fuzz/fuzz_root.h"
#include "tools/model/mdl_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static const bool prepared = (PrepareModelTables(), true);
  (void)prepared;
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile("in.dat", data, size);
  MdlTemplateList().clear();
  AllocateLimitTables(RootFolderPath("in.dat"));
  const std::string copy = RootFolderPath("copy.dat");
  if (WriteLimitsFile(copy) == 0) ReadLimitsFile(copy);
  return 0;
}
