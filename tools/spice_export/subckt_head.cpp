// The head of a circuit exported as a subcircuit: its component definition
// in the subcircuit library and the ".SUBCKT" line with its pins and
// parameters.
#include <algorithm>
#include <filesystem>
#include <string>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "core/files/search_paths.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "tools/spice_export/export_checks.h"
#include "tools/spice_export/netlist_writer.h"

namespace orvx {

namespace {

constexpr std::uint32_t kLibraryVersion10 = 0xA0000;

// "PARAMS:" with the top-level parameters of the circuit and their values;
// empty when it has none.
std::string SubcktParameterText(CThread& context) {
  CDefineTable* table = context.DefinitionTableOf(std::max(context.GetCurrentSection(), 0));
  if (!table || table->RowCount() < 2) return {};
  std::string text;
  for (const DefineEntry& entry : table->rows[1]) {
    if (entry.kind != kParamKind || entry.IsFunction()) continue;
    const std::string& value = entry.writtenValue.empty() ? entry.value : entry.writtenValue;
    text += " " + entry.name + "=" + value;
  }
  return text.empty() ? text : "PARAMS:" + text;
}

// The component library of exported subcircuits: in the first library
// folder of the path settings, beside the subcircuit libraries the export
// writes there; the bare name only when there is no such folder.
std::string SubcktLibraryPath() {
  const std::string list = PathSetting(kPathLibrary);
  std::string folder = list.substr(0, list.find(';'));
  std::error_code ignored;
  if (folder.empty() || !std::filesystem::is_directory(folder, ignored)) return {};
  if (folder.back() != '/') folder += '/';
  return folder + kSubcktLibraryFile;
}

}  // namespace

int WriteSubcktHead(CThread& context, ExportLineList& list, SpiceExportOptions& options) {
  const std::vector<std::string> pins = SplitPinNames(options.pinList);
  // The library's own definitions are read first: a new one is added to
  // them, never saved in their place.
  std::string libraryPath = SubcktLibraryPath();
  if (libraryPath.empty())
    libraryPath = kSubcktLibraryFile;
  else if (!options.foundComponent)
    if (const ComponentLibrary* loaded = GetComponentLibrary(FindOrLoadLibrary(libraryPath.c_str())))
      libraryPath = loaded->header.fileName;
  ComponentDef* def = MakeComponentDefinition(libraryPath.c_str(), "Subckt", options.subcktName.c_str(), kRowSubckt,
                                              static_cast<int>(pins.size()), options.foundComponent);
  if (!def) return kErrOutOfMemory;
  def->flags |= kMaskExportedSubckt;
  options.foundComponent = def;
  std::string pinText;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    // The automatic macro shape: pins down the left side, the extent
    // growing with them.
    PinDef& pin = def->pins[i];
    pin.x = -2;
    pin.y = static_cast<std::int32_t>(2 * i);
    def->autoRect.bottom = std::max(def->autoRect.bottom, pin.y);
    const int entry = context.FindNodeNameIndex(pins[i].c_str(), 1, -1);
    const bool digital =
        entry >= 0 && context.nodeNames.entries[static_cast<std::size_t>(entry)].nodeClass == kNodeClassDigital;
    def->SetPin(static_cast<int>(i), digital ? 'd' : 'a', pins[i].c_str(), nullptr);
    pinText += pins[i] + " ";
  }
  const std::string parameters = SubcktParameterText(context);
  AppendExportLine(list, 1, ".SUBCKT %s %s %s\n", options.subcktName.c_str(), pinText.c_str(), parameters.c_str());
  if (ComponentLibrary* library = FindLibraryOfComponent(def)) {
    if (int rc = ComponentLibraryFiles().Save(*library, kLibraryVersion10)) return rc;
    library->RebuildIndex();
  }
  return 0;
}

}  // namespace orvx
