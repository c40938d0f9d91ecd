// The update server's files over any bytes: the first byte chooses the
// reader (the version page, an archive extracted whole into a folder of
// its own, a single file's header stripped, a gzip download uncompressed
// under a small limit); nothing may be written outside the folder given.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_root.h"
#include "shell/update/download_files.h"
#include "shell/update/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  if (size == 0) return 0;
  fuzz::UseScratchRoot();
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::filesystem::path root = RootFolder();
  const std::filesystem::path input = root / "update.tmp", target = root / "out";
  std::error_code ignored;
  std::filesystem::remove_all(target, ignored);
  std::ofstream(input, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  UpdateLines lines;
  std::string error;
  switch (data[0] % 4) {
    case 0: {
      UpdateInfo info;
      ReadVersionPage(info, bytes);
      break;
    }
    case 1:
      ExtractFromArchive(input.string(), {}, {}, true, target.string(), lines);
      // Every member went into the folder, nowhere else.
      for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path() != input && entry.path() != target && entry.path().filename() != "Verbose.Doc")
          __builtin_trap();
      break;
    case 2:
      StripDownloadHeader(input.string(), lines);
      break;
    default:
      UncompressDownload(input.string(), (root / "plain.tmp").string(), "fuzz", error, lines, 1 << 20);
      std::filesystem::remove(root / "plain.tmp", ignored);
      break;
  }
  return 0;
}
