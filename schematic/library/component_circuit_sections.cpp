#include "schematic/library/component_circuit_sections.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/shape_circuit_sections.h"
#include "schematic/library/title_blocks.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "shell/prefs/preference_options.h"
#include "shell/main_window/component_menus.h"

namespace orvx {

namespace {

constexpr std::uint32_t kVersion7 = 0x70000;
constexpr std::uint32_t kVersion9 = 0x90000;
constexpr int kShapeImportSlot = 0;
constexpr int kTitleBlockImportSlot = 1;

ComponentLibrary* ImportLibrary(const SectionFileContext& file) {
  return file.componentImportIndex >= 0 ? GetComponentLibrary(file.componentImportIndex) : nullptr;
}

std::string OwnShapeName(const ComponentDef& def) {
  return def.shape ? def.shape->name : def.shapeName;
}

// Gives `existing` every shape of `incoming` it lacks, as aliases named
// uniquely in it; each rename is recorded for the parts that name the alias.
void MergeAliases(SectionFileContext& file, const ComponentDef& incoming, ComponentDef& existing,
                  const char* contextName) {
  std::vector<std::pair<std::string, std::string>> wanted{{contextName, OwnShapeName(incoming)}};
  for (const ShapeAlias& alias : incoming.aliases)
    wanted.emplace_back(alias.group, alias.shape ? alias.shape->name : alias.shapeName);
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    const auto& [aliasName, shapeName] = wanted[k];
    bool present = k == 0 ? EqualNoCase(OwnShapeName(existing).c_str(), shapeName.c_str()) : false;
    for (const ShapeAlias& mine : existing.aliases) {
      const bool sameShape = EqualNoCase(mine.shapeName.c_str(), shapeName.c_str());
      if (k > 0 && sameShape && EqualNoCase(mine.group.c_str(), aliasName.c_str())) present = true;
      if (incoming.aliases.empty() && sameShape) present = true;
    }
    if (present) continue;
    std::string name = aliasName;
    if (existing.FindAliasByGroup(name.c_str()) >= 0 || EqualNoCase(name.c_str(), "Main")) {
      for (int n = 1;; ++n) {
        const std::string candidate = FormatNameNumber(aliasName.c_str(), n);
        const int at = existing.FindAliasByGroup(candidate.c_str());
        if (at < 0 ||
            EqualNoCase(existing.aliases[static_cast<std::size_t>(at)].shapeName.c_str(), shapeName.c_str())) {
          name = candidate;
          break;
        }
      }
    }
    file.renames.push_back({aliasName, name, &existing, 0});
    SetAlias(existing, name.c_str(), shapeName.c_str());
    file.importChangedLibraries = true;
  }
}

void MarkCoveredParts(SectionFileContext& file, const std::function<void(ComponentItem&)>& visit) {
  if (!file.circuit) return;
  CCirThread& circuit = *file.circuit;
  const int active = circuit.GetActiveSectionIndex();
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || item->place.macroInstance > 1) continue;
    if (file.version < kVersion9 && item->place.section != active) continue;
    auto* component = static_cast<ComponentItem*>(item);
    if (component->definition) visit(*component);
  }
}

int WriteUsedDefinitions(SectionFileContext& file) {
  if (file.version < kVersion7) return 0;
  ClearWrittenMarks();
  if (file.version >= kVersion9) {
    for (int l = 0; l < ComponentLibraryCount(); ++l)
      for (const auto& def : GetComponentLibrary(l)->definitions)
        for (ShapeAlias& alias : def->aliases) alias.used = 0;
    MarkCoveredParts(file, [](ComponentItem& part) {
      auto* def = const_cast<ComponentDef*>(part.definition);
      if (def->shape == &AutoMacroShape()) return;
      const char* group = GetAttributeText(&part, kAttrIdShapeGroup);
      if (!*group) return;
      const int at = def->FindAliasByGroup(group);
      if (at >= 0) def->aliases[static_cast<std::size_t>(at)].used = 1;
    });
  }
  int rc = 0;
  MarkCoveredParts(file, [&](ComponentItem& part) {
    auto* def = const_cast<ComponentDef*>(part.definition);
    if (def->flags & kMaskWrittenMark) return;
    file.WriteSectionHeader("compdef");
    rc = WriteCompDef(file, *def, false);
    def->flags |= kMaskWrittenMark;
  });
  ClearWrittenMarks();
  return rc;
}

}  // namespace

namespace {
// A circuit's definition taken as a library's keeps the larger of the two
// use counts, so that the circuit saved again writes what it was read with.
ComponentDef* KeepUseCount(ComponentDef& kept, const ComponentDef& incoming) {
  kept.used = std::max(kept.used, incoming.used);
  return &kept;
}
}  // namespace

void LoadImportLibrary(SectionFileContext& file) {
  const std::string path = ProgramFolderPath("Import.cmp");
  if (FindLibraryByFileName(path.c_str()) >= 0) return;
  if (FileAccess(path.c_str(), 0) != 0) return;
  const int index = AddComponentLibrary(path.c_str());
  if (index < 0) return;
  file.componentImportIndex = index;
  OpenImportLibrary(ShapeLibraries(), &file.workIndexes[kShapeImportSlot]);
  ComponentLibraryFiles().Load(*GetComponentLibrary(index), true, false);
}

ComponentDef* ImportComponentToImportLibrary(SectionFileContext& file, const ComponentDef& incoming,
                                             const char* contextName) {
  const char* name = incoming.name.c_str();
  ComponentDef* found = FindComponentDef(name, nullptr, true);
  if (!found && file.componentImportIndex == -1) {
    LoadImportLibrary(file);
    found = FindComponentDef(name, nullptr, true);
  }
  std::string newName;
  if (found) {
    const int same = incoming.Compare(*found, 'e', 0);
    if (same == 0) return KeepUseCount(*found, incoming);
    if (same != 1) {
      MergeAliases(file, incoming, *found, contextName);
      return KeepUseCount(*found, incoming);
    }
    if (file.componentImportIndex == -1) LoadImportLibrary(file);
    for (int n = 1; newName.empty(); ++n) {
      const std::string candidate = FormatNameNumber(name, n);
      ComponentDef* other = FindComponentDef(candidate.c_str(), nullptr, true);
      if (!other) {
        newName = candidate;
        break;
      }
      const int again = incoming.Compare(*other, 'e', 0);
      if (again == 1) continue;
      if (again != 0) MergeAliases(file, incoming, *other, contextName);
      file.renames.push_back({incoming.name, {}, other, 1});
      return KeepUseCount(*other, incoming);
    }
  }
  if (file.componentImportIndex == -1) {
    LoadImportLibrary(file);
    if (file.componentImportIndex == -1)
      file.componentImportIndex = AddComponentLibrary(ProgramFolderPath("import.cmp").c_str());
  }
  ComponentLibrary* library = ImportLibrary(file);
  if (!library) return found;
  library->root.text = "Component";
  ComponentGroup* group = nullptr;
  if (file.readsOutsideLibrary) {
    group = FindOrCreateChildGroup(&library->root, "LTSPICE");
    Services::ReportHost().AddErrorMessage("Added component " + incoming.name + " to import.cmp", nullptr,
                                           nullptr, nullptr, nullptr, false, false);
  } else {
    const std::string path = "Import\n" + GetFileTitle(file.sourcePath);
    group = FindOrCreateGroupPath(&library->root, path.c_str());
  }
  // The component menus list the libraries' definitions: they go before one
  // of the libraries grows.
  ClearComponentMenus(0);
  ComponentDef* copy = library->AddCopy(incoming);
  file.componentNames.push_back(incoming.name);
  if (!copy) return nullptr;
  copy->flags &= ~kMaskWrittenMark;
  if (!newName.empty()) {
    file.renames.push_back({incoming.name, {}, copy, 1});
    copy->name = newName;
  }
  copy->group = group ? group->id : -1;
  return copy;
}

void SaveImportLibraries(SectionFileContext& file) {
  bool saved = false;
  if (file.importChangedLibraries) {
    SaveAllLibraries();
    saved = true;
  } else if (ComponentLibrary* library = ImportLibrary(file)) {
    ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion);
    saved = true;
  }
  if (saved)
    for (int l = 0; l < ComponentLibraryCount(); ++l) GetComponentLibrary(l)->RebuildIndex();
  const std::pair<ShapeLibraryList*, int> shapeImports[] = {
      {&ShapeLibraries(), file.workIndexes[kShapeImportSlot]},
      {&TitleBlockLibraries(), file.workIndexes[kTitleBlockImportSlot]}};
  for (const auto& [list, index] : shapeImports) {
    if (index < 0 || !list->At(index)) continue;
    ImportReferencedShapes(*list, index);
    // The copies came in after the library was read: their Roots and the
    // bounds of every changed shape are settled before the file is written.
    ResolveShapeReferences(*list->At(index));
    UpdateDirtyBounds(*list->At(index));
    list->At(index)->Save(kShapeLibraryCurrentVersion);
  }
}

int ReadWriteCompDefSection(SectionFileContext& file, bool importComponents) {
  if (file.Writing()) return WriteUsedDefinitions(file);
  if (file.noImport || !importComponents) {
    while (file.NextEntry()) {
    }
    return file.status;
  }
  // Whether libraries carry source names may have changed since the last file.
  if (file.componentNames.empty()) ResetShapeSourceNameFlags();
  ComponentDef temporary;
  temporary.group = 0;
  if (ReadCompDef(file, temporary, nullptr) == 0) ImportComponentToImportLibrary(file, temporary, "Main");
  return file.status;
}

namespace {

// Whether this read takes the file's definitions in.
bool ImportsDefinitions(const CircuitFileContext& file) {
  return !file.noImport && !(file.readOptions & kReadSkipComponents) && Preferences().cirComponentImport != 0;
}

}  // namespace

void RegisterDefinitionSections() {
  RegisterCircuitSectionHandler(kSecCompDef, [](CircuitFileContext& file) {
    return ReadWriteCompDefSection(file, file.Writing() || ImportsDefinitions(file));
  });
  RegisterCircuitSectionHandler(kSecShapeDef, [](CircuitFileContext& file) {
    return ReadWriteShapeDefSection(file, file.Writing() || ImportsDefinitions(file), file.readsOutsideLibrary);
  });
  RegisterCircuitSectionHandler(kSecTitleBlockDef, [](CircuitFileContext& file) {
    return ReadWriteTitleBlockDefSection(file, file.Writing() || ImportsDefinitions(file));
  });
  SetCircuitImportHandler([](CircuitFileContext& file) {
    SaveImportLibraries(file);
    // The title blocks keep only the fields their shapes still show.
    if (file.circuit && !file.Writing()) PruneTitleBlockFields(*file.circuit);
  });
}

}  // namespace orvx
