// A private data root for harnesses that read files from it, made once per
// process, and a message sink that shows nothing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/folders/folders.h"
#include "core/services/services.h"

namespace orvx::fuzz {

class QuietMessages final : public IMessageSink {
 public:
  int ShowMessage(std::string_view, std::string_view, unsigned) override { return 1; }
};

// Sets the root folder to a fresh temporary folder on the first call; the
// folder goes when the process ends.
inline void UseScratchRoot() {
  static bool done = false;
  if (done) return;
  done = true;
  static QuietMessages quiet;
  Services::SetMessages(&quiet);
  // TMPDIR is honoured so file-heavy harnesses can run on a memory file system.
  std::error_code no_temp;
  std::filesystem::path temp = std::filesystem::temp_directory_path(no_temp);
  if (no_temp) temp = "/tmp";
  std::string pattern = (temp / "orvx_fuzz_XXXXXX").string();
  const char* folder = ::mkdtemp(pattern.data());
  static std::string made = folder ? folder : "";
  std::atexit([] {
    std::error_code ignored;
    if (!made.empty()) std::filesystem::remove_all(made, ignored);
  });
  std::string line = std::string("fuzz /ROOT:") + (folder ? folder : temp.string());
  SetProgramFolders(&line);
}

inline void WriteRootFile(std::string_view name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(RootFolderPath(name), std::ios::binary | std::ios::trunc);
  if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace orvx::fuzz
