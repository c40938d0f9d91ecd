// Any bytes read as a profile file: the header check, then three sections
// dispatched over key bindings of all fifty value types (from memory or
// straight from the stream, line breaks encoded or not), then written back.
// The first byte picks the way of reading; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/profile/command_table.h"
#include "core/tests/all_value_types.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static const CommandEntry kCommands[] = {{"FILE_OPEN", 57601}, {"ZOOM_IN", 32795}, {"RUN", 32800}};
  fuzz::UseScratchRoot();
  SetCommandTable(kCommands, 3);
  const unsigned options = size ? data[0] : 0;
  if (size) ++data, --size;
  fuzz::WriteRootFile("profile.txt", data, size);
  const std::string path = RootFolderPath("profile.txt");
  testing::AllValues values;
  {
    CProfileFile in;
    const int rc =
        (options & 1) ? in.OpenSourceDefault(path.c_str(), kLoadWithTrailer) : in.OpenInputText(path.c_str());
    if (rc) return 0;
    in.encodeLineBreaks = (options >> 1) & 1;
    char first[100];
    if (in.ReadNonCommentLine(first, sizeof first, true) == 0) {
      std::uint32_t version = 0;
      if (in.CheckHeader("TST", &version) == 0) in.version = version;
    }
    testing::Sections sections(in, values);
    in.DispatchSections(sections.handlers.data(), static_cast<int>(sections.handlers.size()));
    in.Close();
  }
  CProfileFile out;
  if (out.OpenOutputText(RootFolderPath("written.txt").c_str()) == 0) {
    out.version = FileVersion(11, 1);
    out.encodeLineBreaks = (options >> 1) & 1;
    out.colorsAsHex = (options >> 2) & 1;
    out.WriteHeader("TST", out.version);
    testing::Sections sections(out, values);
    out.DispatchSections(sections.handlers.data(), static_cast<int>(sections.handlers.size()));
    out.Close();
  }
  return 0;
}
