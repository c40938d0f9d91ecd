// A model-parameter limits file over any bytes: read and written; what was
// written, read and written again, must then stay the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalog/model_types.h"
#include "shell/main_window/sanity_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static const bool ready = [] {
    InitModelTypeTable();
    PrepareModelTables();
    for (int t = 0; t < kModelTypeCount; ++t)
      if (ModelTypeRow(t).DigitalKind == 0)
        SanityLimitsOf(t).assign(static_cast<std::size_t>(ListedParamCount(t)), SanityLimit{});
    return true;
  }();
  (void)ready;
  ReadSanityLimitsText(std::string_view(reinterpret_cast<const char*>(data), size));
  ReadSanityLimitsText(FormatSanityLimitsText());
  const std::string written = FormatSanityLimitsText();
  ReadSanityLimitsText(written);
  if (FormatSanityLimitsText() != written) std::abort();
  return 0;
}
