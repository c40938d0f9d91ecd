// A scratch data root for the settings tests, with every piece of program
// state these tests touch put back to its start when the test ends.
#pragma once

#include <string>
#include <vector>

#include "catalog/program_globals.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/paths/path_settings.h"
#include "shell/settings/settings_file.h"

namespace orvx::testing {

class SettingsRoot {
 public:
  SettingsRoot() {
    std::string line = "orvx /ROOT:" + dir.Path("");
    if (line.back() == '/') line.pop_back();
    SetProgramFolders(&line);
    Settings() = SettingsState();
    SetAutoRunMode(kAutoRunNone);
    ResetPathState();
    SetDefaultSettings(true);
  }
  ~SettingsRoot() {
    ResetPathState();
    Settings() = SettingsState();
    SetAutoRunMode(kAutoRunNone);
    SetDefaultSettings(true);
    FreeProgramFolders();
  }
  static void ResetPathState() {
    SetFirstFolderMode(kInitialPathDefined);
    for (int kind : {kPathData, kPathLibrary, kPathPicture, kPathDocument}) SetLastFolderOfKind(kind, "");
    GetProgramGlobals().language = "AUTO";
  }
  std::string Write(const std::string& text) { return dir.Write("orvx.dat", text); }
  std::string Read(const std::string& name = "orvx.dat") const { return ReadBytes(dir.Path(name)); }

  ScopedServicesReset services;
  ScratchFolder dir;
};

// Section names of a written file, in order.
inline std::vector<std::string> SectionLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line.front() == '[') out.push_back(line.substr(1, line.size() - 2));
    start = end + 2;
  }
  return out;
}

// The body lines of one section of a written file.
inline std::vector<std::string> SectionBody(const std::string& text, const std::string& name) {
  std::vector<std::string> out;
  const std::size_t at = text.find("[" + name + "]\r\n");
  if (at == std::string::npos) return out;
  std::size_t start = at + name.size() + 4;
  while (start < text.size() && text[start] != '[') {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

}  // namespace orvx::testing
