// Any bytes as an optimizer settings block (key lines up to the next
// section), written back and read again; then the same bytes as the
// method-list records of a binary file, which must refuse what they cannot
// hold and round-trip what they accept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/files/archive.h"
#include "core/profile/profile_file.h"
#include "tools/optimizer/methods/optimizer_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  OptimizerSettings settings(size % 2 ? 1 : 0);
  {
    CProfileFile in;
    if (in.OpenMemoryText(bytes) == 0) ExchangeSettingsSection(in, settings);
  }
  if (settings.methods.Count() > kMaxMethodListEntries) std::abort();
  std::string written;
  {
    CProfileFile out;
    out.OpenStringSink(&written);
    out.mode = 1;
    ExchangeSettingsSection(out, settings);
  }
  OptimizerSettings back(settings.mode);
  {
    CProfileFile in;
    if (in.OpenMemoryText(written) == 0) ExchangeSettingsSection(in, back);
  }
  if (!back.SameMethods(settings)) std::abort();

  Archive archive(bytes);
  MethodList list;
  if (list.Serialize(archive) == 0) {
    if (list.Count() > kMaxMethodListEntries) std::abort();
    Archive again;
    list.Serialize(again);
    Archive reread(again.Bytes());
    MethodList copy;
    if (copy.Serialize(reread) != 0 || copy.Count() != list.Count()) std::abort();
  }
  return 0;
}
