/*
 * Connects the library lists of the settings file with the lists held in memory, and loads the
 * libraries at start-up. The section handlers registered here with a lambda pass through
 * ExchangeList, which writes the current paths, adds the paths it reads to the live list or,
 * during an import, only collects them in the settings context. LoadStartupLibraries depends on
 * its order: readers are installed before anything is loaded, shapes come before components, and
 * components before packages.
 */
#include "schematic/library/library_startup.h"

#include <cstring>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "core/errors/result_codes.h"
#include "schematic/library/component_circuit_sections.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/title_blocks.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

// Reads or writes one list section: one `key` line per library.
int ExchangeList(SettingsFileContext& file, const char* key, const std::vector<std::string>& current,
                 const std::function<std::string(const char*)>& complete,
                 const std::function<void(const std::string&)>& add, std::vector<std::string>* collected) {
  // Mode 1 writes; any other mode reads. Writing stops at the first line that fails and passes its
  // code on.
  if (file.mode == 1) {
    for (const std::string& path : current)
      if (int rc = file.WriteValue(key, path.c_str())) return rc;
    return file.status;
  }
  while (file.NextEntry()) {
    char *name, *value;
    file.SplitCurrentLine(&name, &value);
    // Lines with a different key or an empty value are passed over without an error, so the rest
    // of the section is still read.
    if (std::strcmp(name, key) != 0 || !*value) continue;
    const std::string path = complete(value);
    // An import leaves the live list alone: completed paths go to `collected`, which must not be
    // null in that mode.
    if (file.importMode)
      collected->push_back(path);
    else
      add(path);
  }
  return 0;
}

std::vector<std::string> Paths(const ShapeLibraryList& list) {
  std::vector<std::string> paths;
  // A library without a path is left out, since an entry with an empty value would be skipped on
  // reading.
  for (const auto& library : list.libraries)
    if (!library->Path().empty()) paths.push_back(library->Path());
  return paths;
}

std::vector<std::string> ComponentPaths() {
  std::vector<std::string> paths;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (!GetComponentLibrary(i)->header.fileName.empty())
      paths.push_back(GetComponentLibrary(i)->header.fileName);
  return paths;
}

int ShapeFilesSection(SettingsFileContext& file, ShapeLibraryList& list, const char* key,
                      std::vector<std::string>* collected) {
  const bool titleBlocks = !list.isShapeList;
  return ExchangeList(
      file, key, Paths(list),
      [titleBlocks](const char* name) { return ShapeLibraryFileName(name, titleBlocks); },
      [&list](const std::string& path) { AddShapeLibrary(list, path.c_str()); }, collected);
}

}  // namespace

void RegisterLibrarySettingsSections() {
  RegisterSettingsSection("Component Files", [](SettingsFileContext& file) {
    return ExchangeList(
        file, "COMPONENT_FILE", ComponentPaths(),
        [](const char* name) { return MakeComponentFileName(name); },
        [](const std::string& path) { AddComponentLibrary(path.c_str()); }, &file.importComponentFiles);
  });
  RegisterSettingsSection("Shape Files", [](SettingsFileContext& file) {
    return ShapeFilesSection(file, ShapeLibraries(), "SHAPE_FILE", &file.importShapeFiles);
  });
  RegisterSettingsSection("Title Block Files", [](SettingsFileContext& file) {
    return ShapeFilesSection(file, TitleBlockLibraries(), "TITLE_BLOCK_FILE", &file.importTitleBlockFiles);
  });
  RegisterPackageSettingsSection();
  RegisterPrinterSettings();
}

int LoadStartupLibraries() {
  // A start reads every library afresh: what the last session chose to
  // place pointed into the libraries it read.
  FreeComponentEditorGlobals();
  InstallComponentLibraryFiles();
  InstallShapeLibraryFiles();
  RegisterDefinitionSections();
  InitBuiltinShapes();
  // Shapes first: component definitions find their shapes while they are read.
  LoadAllShapeLibraries(ShapeLibraries());
  LoadAllShapeLibraries(TitleBlockLibraries());
  // The result is kept, not returned at once: shapes are still linked and packages still read when
  // the component load reports an error.
  const int rc = LoadAllLibraries();
  ResolveComponentShapes();
  // Packages point at component definitions: read after them.
  LoadAllPackageLibraries();
  return rc;
}

}  // namespace orvx
