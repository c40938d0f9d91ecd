// Any bytes read through the text-file object: the whole file, a byte range
// of it, straight from the stream or from memory, as lines or comma fields
// into buffers of any size; protected files (a "CRP" binary header) go
// through a test cipher. The first eight bytes choose the way of reading.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/files/bin_file.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "fuzz/fuzz_root.h"

namespace {

// Stands in for the circuit-file layer: after the binary header the bytes
// are the text XOR 0x5A; a file whose version word is odd asks for a
// password that is never given.
class TestCipher final : public orvx::IProtectedFileCipher {
 public:
  int Decrypt(std::FILE*, const char*, std::string& password, char* buffer, std::int64_t& length) override {
    if (length < orvx::kBinHeaderSize) return 5355;
    if (buffer[4] & 1) return 15055;
    const std::int64_t plain = length - orvx::kBinHeaderSize;
    for (std::int64_t i = 0; i < plain; ++i)
      buffer[i] = static_cast<char>(buffer[i + orvx::kBinHeaderSize] ^ 0x5A);
    length = plain;
    password = "test";
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static TestCipher cipher;
  Services::SetCipher(&cipher);
  std::uint8_t head[8] = {};
  const std::size_t headSize = std::min<std::size_t>(size, sizeof head);
  std::memcpy(head, data, headSize);
  data += headSize, size -= headSize;
  fuzz::WriteRootFile("source.cir", data, size);
  const std::string path = RootFolderPath("source.cir");

  const int kind = head[0] & 3;
  const int fieldFlag = (head[0] >> 2) & 1;
  const int capacity = 1 + head[1];
  const std::int64_t start = head[2] | (head[3] << 8);
  const std::int64_t end =
      (head[0] & 0x10) ? kLoadWithTrailer : static_cast<std::int64_t>(head[4] | (head[5] << 8));
  const int firstLine = head[6];
  CTextFile file;
  file.keepLongLines = (head[0] >> 5) & 1;
  int rc = 0;
  switch (kind) {
    case 0:
      rc = file.OpenInputText(path.c_str());
      break;
    case 1:
      rc = file.OpenSource(path.c_str(), firstLine, start, end, -1, -1);
      break;
    case 2:
      rc = file.OpenMemoryText(std::string_view(reinterpret_cast<const char*>(data), size));
      break;
    default:
      rc = file.LoadWholeFile(path.c_str());
      break;
  }
  if (rc == 0) {
    std::string line(static_cast<std::size_t>(capacity), '\0');
    for (int reads = 0; reads < 100000; ++reads) {
      if (file.ReadLine(line.data(), capacity, fieldFlag)) break;
      if ((head[7] & 0x0F) == reads) file.Seek(file.Tell() - head[7]);
    }
  }
  file.Close();
  return 0;
}
