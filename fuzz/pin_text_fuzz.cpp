// Any bytes read as a run of binary pin texts of Macro and other pins
// until the file is used up.
#include <cstddef>
#include <cstdint>

#include "catalog/component_type.h"
#include "fuzz/fuzz_root.h"
#include "schematic/library/pin_text_binary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile("pins.bin", data, size);
  CBinFile in;
  if (in.OpenRead(RootFolderPath("pins.bin").c_str())) return 0;
  PinDef pin;
  for (int n = 0; n < 4096; ++n)
    if (ReadPinTextBinary(pin, n % 2 ? kRowMacro : kRowResistor, in) != 0) break;
  in.Close();  // the file object does not close itself
  return 0;
}
