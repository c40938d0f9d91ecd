// The settings reader over any bytes: load (dispatching every section, the old
// format included), then write the result back.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/commands/command_table.h"
#include "fuzz/fuzz_root.h"
#include "shell/settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  Settings() = SettingsState();
  // The program's command rows, so that the shortcut, button-image and
  // tool-bar readers have rows to change.
  if (CommandTable().empty()) InstallCommandTable();
  fuzz::WriteRootFile(kSettingsFileName, data, size);
  CurrentFilesList files;
  LoadSettings(&files);
  SaveSettings();
  // Copies of unusable files would pile up over a run.
  std::error_code ignored;
  for (int i = 0; i < 4; ++i)
    std::filesystem::remove(RootFolderPath(std::string(kSettingsFileName) + std::to_string(i)), ignored);
  return 0;
}
