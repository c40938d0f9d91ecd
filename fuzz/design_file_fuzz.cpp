// The filter design files over any bytes, for both designers: read, written
// back through the writer, and the written file read again.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_root.h"
#include "tools/filters/design_file.h"

namespace {

// One topology has no cell, so "Circuits" values also meet the
// availability check.
class FuzzFilter : public orvx::CFilter {
 public:
  std::string GetStageCellName(bool hasZeros, int topology, int) const override {
    return hasZeros && topology == orvx::kKHN ? "*" : "CELL";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  for (bool active : {true, false}) {
    CFilterDesignFile file(active);
    fuzz::WriteRootFile(file.GetDesignFileName(), data, size);
    FuzzFilter filter;
    file.LoadDesignFile(filter);
    file.SaveDesignFile(filter);
    FuzzFilter again;
    file.LoadDesignFile(again);
  }
  return 0;
}
