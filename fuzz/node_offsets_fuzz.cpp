// Any bytes read as the node-offset sections of a circuit file through the
// section file context, with "Section" sections adding a section with a
// schematic page as the circuit-file reader does; the held offsets are then
// placed and the circuit written back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "circuit/cir_thread.h"
#include "circuit/node_names.h"
#include "circuit/section_file_context.h"
#include "circuit/sections.h"
#include "core/files/file_codes.h"
#include "fuzz/fuzz_root.h"

namespace {

struct DocDeleter {
  void operator()(orvx::CCirDoc* doc) const { delete doc; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  // The first byte picks the version the file claims (before 9.0 only the
  // active section's offsets are stored).
  const std::uint32_t version = (size && (data[0] & 1)) ? ((8u << 16) | 5u) : FileVersion(11, 1);
  if (size) ++data, --size;
  fuzz::WriteRootFile("offsets.cir", data, size);
  std::unique_ptr<CCirDoc, DocDeleter> doc(NewCircuitDocument());
  if (!doc) return 0;
  CCirThread& circuit = doc->circuit;
  {
    SectionFileContext file;
    file.circuit = &circuit;
    file.version = version;
    if (file.OpenInputText(RootFolderPath("offsets.cir").c_str())) return 0;
    // The circuit-file reader's own section handlers are not part of this
    // harness; a few sections are enough to place offsets in.
    auto addSection = [&]() -> int {
      while (file.NextEntry()) {
      }
      const int index = circuit.sectionCount;
      if (index < 16 &&
          (circuit.SetSectionCount(index + 1) || circuit.AddPage(index, kPageSchematic, "Page", false) < 0))
        return 15002;
      return file.status == kEndOfData ? 0 : file.status;
    };
    ProfileSectionHandler table[] = {{"Node Offsets", [&] { return ReadWriteNodeOffsets(file); }},
                                     {"Section", addSection}};
    file.DispatchSections(table, 2);
    PlaceHeldNodeOffsets(file);
    file.Close();
  }
  SectionFileContext out;
  out.circuit = &circuit;
  out.version = version;
  if (out.OpenOutputText(RootFolderPath("written.cir").c_str()) == 0) {
    ReadWriteNodeOffsets(out);
    out.Close();
  }
  return 0;
}
