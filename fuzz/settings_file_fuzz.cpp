// The settings reader over any bytes: load (dispatching every section, the old
// format included), then write the result back.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_root.h"
#include "ui/commands/command_table.h"
#include "ui/settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  Settings() = SettingsState();
  // A few command rows so that the shortcut and button-image readers have
  // rows to change (the window layer installs the real table).
  if (CommandTable().empty())
    InstallCommandRows({{"NEW", "", 100, 0x1, 0x24E, 0, 1, 0, 0, -1, 0x24E, 0, 0},
                        {"REPLACE", "", 102, 0x4, 0x248, 0, 0, 0, 0, -1, 0x248, 0, 0},
                        {"SCALE", "", 17576, 0x80, 0, 0, 0, 0, 0, -1, 0, 0, 0},
                        {"ALIAS", "", 104, 0x4 | kCommandAlias, 0, 0, 0, 0, 0, -1, 0, 0, 100}});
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
