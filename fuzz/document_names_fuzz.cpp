// Each line of the input as a typed file name and as a filter text: the
// extension list of the filter, the single-file name check, the cleaning of
// invalid characters, the rename on a filter change, the save-name rule of
// every document kind and the document-file lookup (empty folder lists).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/document_files.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> wholeList = ExtensionListFromFilter(input);
  if (wholeList.size() > 40) __builtin_trap();
  std::size_t from = 0;
  while (from <= input.size()) {
    std::size_t to = input.find('\n', from);
    if (to == std::string::npos) to = input.size();
    const std::string line = input.substr(from, to - from);
    from = to + 1;
    std::string message;
    CheckNameExtension(line, wholeList, &message);
    const std::string cleaned = CleanInvalidNameChars(line);
    if (cleaned.size() > line.size()) __builtin_trap();
    std::string spaced = line;
    FixSpacedExtension(spaced);
    for (int n = 0; n <= 3; ++n) {
      const std::string ext = FilterExtension(input, n);
      FilterFileType(input, n);
      NameForNewFilter(line, ext.empty() ? "cir" : ext, wholeList);
    }
    for (int kind = -2; kind <= 4; ++kind) {
      std::string name = line;
      ValidateSaveName(name, kind, &message);
      std::string open = line;
      FindDocumentFile(open, kLookupOpen, kind, kind & 1);
    }
  }
  return 0;
}
