// The rewrite of user waveform files (.USR and .CSV) that drops one
// waveform: the first byte chooses the kind, the name removed and whether
// it is added to the menu again; the rest is the file's text. The result
// must be a file the rewrite accepts again, without the removed section.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/str/str.h"
#include "plots/waveforms/user_file_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  if (size < 1) return 0;
  const bool csv = (data[0] & 1) != 0;
  const bool addMenu = (data[0] & 2) != 0;
  const std::string name = (data[0] & 4) ? "a" : "V(OUT)";
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out;
  (void)UserFileWaveformNames(text, csv);
  if (RemoveUserWaveformText(text, csv, name, addMenu, out) != 0) return 0;
  std::string again;
  if (RemoveUserWaveformText(out, csv, name, addMenu, again) != 0) __builtin_trap();
  // Without the menu entry the name is gone from the names a list shows.
  if (!addMenu && !csv) {
    for (const std::string& n : UserFileWaveformNames(out, false))
      if (str_equal_nocase(n, name)) __builtin_trap();
  }
  return 0;
}
