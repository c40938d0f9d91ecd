// Any bytes read as a binary tagged file: the header, then the file's own
// bytes choose which reader takes the next field (integers, 16-bit words,
// counted strings into each kind of holder, raw blocks), until the
// status says the file is used up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/bin_file.h"
#include "core/str/str.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile("tagged.bin", data, size);
  CBinFile in;
  if (in.OpenRead(RootFolderPath("tagged.bin").c_str())) return 0;
  std::int32_t version = 0;
  in.ReadHeader("CRP", &version);
  in.status = 0;  // the fields after a refused header are read all the same
  for (int field = 0; field < 4096 && in.status == 0; ++field) {
    int selector = 0;
    if (in.Read(&selector, 1)) break;
    switch (selector & 7) {
      case 0:
        in.ReadInt();
        break;
      case 1:
        in.ReadU16();
        break;
      case 2: {
        std::string text;
        in.ReadCString(text);
        break;
      }
      case 3: {
        char* text = nullptr;
        in.ReadAllocString(&text);
        str_free(&text);
        break;
      }
      case 4: {
        InlineText12 holder;
        in.ReadInlineString(&holder);
        break;
      }
      case 5: {
        std::string text;
        in.ReadStringInto(text);
        break;
      }
      case 6: {
        char buffer[16];
        in.ReadStringBuffer(buffer, 1 + (selector >> 4));
        break;
      }
      default: {
        char block[64];
        in.Read(block, static_cast<std::size_t>(selector >> 3) % sizeof block);
        break;
      }
    }
  }
  in.Close();
  return 0;
}
