// Any bytes read as a package library (.pkg), written again and read back:
// the second reading must give packages equal to the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "schematic/library/package_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  PackageLibrary library;
  ReadPackageLibraryText(library, std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& package : library.packages) {
    char label[64];
    FormatPackageLabel(*package, label, sizeof label);
    bool nc = false;
    package->PackagePinForGate('A', 0, &nc);
  }
  std::string text;
  WritePackageLibraryTo(library, &text);
  // What the writer wrote reads back the same, unless a line was longer
  // than the reader's pieces, a value held a byte the writer cannot keep
  // (a zero, a lone carriage return), or a pin had no name (it reads back
  // with its default name).
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bool comparable = input.find('\0') == std::string_view::npos;
  for (std::size_t i = 0; i < input.size(); ++i)
    if (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n')) comparable = false;
  for (const auto& package : library.packages)
    for (const PackagePin& pin : package->Pins)
      if (pin.PinName.empty()) comparable = false;
  PackageLibrary again;
  ReadPackageLibraryText(again, text);
  bool longLine = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n') {
      longLine = longLine || i - start > kPackageLinePiece;
      start = i + 1;
    }
  if (!comparable || longLine) return 0;
  if (again.Count() != library.Count()) std::abort();
  for (int i = 0; i < library.Count(); ++i)
    if (again.packages[static_cast<std::size_t>(i)]->Compare(*library.packages[static_cast<std::size_t>(i)]) != 0)
      std::abort();
  return 0;
}
