/*
 * Carries shapes between the loaded libraries and circuit files. Writing takes two passes: one
 * over the circuit's items sets used marks on library shapes, one over the libraries writes the
 * marked shapes, so a shape used many times is met once. The marks sit in the shared libraries and
 * are therefore cleared before and after. Reading parses a section into a temporary shape and
 * copies it into an import library if its name is unknown.
 */
#include "schematic/library/shape_circuit_sections.h"

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"

namespace orvx {

namespace {

// The major version sits above the low 16 bits: 11.0 is 11 * 0x10000 = 0xB0000, so versions
// compare as plain integers.
constexpr std::uint32_t kVersion7 = 0x70000;
constexpr std::uint32_t kVersion9 = 0x90000;
constexpr std::uint32_t kVersion11 = 0xB0000;

// Index of the cached import library of each list while a file is read.
constexpr int kShapeImportSlot = 0, kTitleBlockImportSlot = 1;

void MarkComponentShape(const ComponentShape* shape) {
  if (!shape || shape == &AutoMacroShape()) return;
  // Only shapes of the libraries are written (placeholders are not ShapeDefs).
  if (auto* def = dynamic_cast<ShapeDef*>(const_cast<ComponentShape*>(shape))) MarkShapeUsed(*def);
}

int WriteUsedShapes(SectionFileContext& file) {
  if (file.version < kVersion7 || !file.circuit) return 0;
  ShapeLibraryList& list = ShapeLibraries();
  ClearUsedMarks(list);
  CCirThread& circuit = *file.circuit;
  const int active = circuit.GetActiveSectionIndex();
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || item->place.macroInstance > 1) continue;
    if (file.version < kVersion9 && item->place.section != active) continue;
    auto* component = static_cast<ComponentItem*>(item);
    if (component->definition) MarkComponentShape(component->definition->shape);
    // One component can mark two shapes here, its definition's and the one GetShape returns, which
    // may differ.
    if (file.version >= kVersion9) MarkComponentShape(GetShape(component));
  }
  for (const auto& library : list.libraries) {
    for (const auto& shape : library->shapes) {
      if (!shape->usedMark) continue;
      file.WriteSectionHeader("shapedef");
      if (WriteShapeDef(file, *shape)) break;
    }
  }
  ClearUsedMarks(list);
  return file.status;
}

// The title-block shapes the circuit's own title blocks name, with the
// shapes they embed; files from 11.0 carry them.
int WriteUsedTitleBlocks(SectionFileContext& file) {
  if (file.version < kVersion11 || !file.circuit) return 0;
  ShapeLibraryList& list = TitleBlockLibraries();
  ClearUsedMarks(list);
  static const AttributeId kName = LookupAttributeIndex("NAME");
  for (CNode* n = file.circuit->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject || item->place.macroInstance > 1) continue;
    const char* name = GetAttributeText(item, kName);
    if (!name || !*name) continue;
    // Several title blocks can name one shape; the check spares marking it again.
    if (ShapeDef* shape = FindShapeDef(list, name); shape && !shape->usedMark) MarkShapeUsed(*shape);
  }
  for (const auto& library : list.libraries) {
    for (const auto& shape : library->shapes) {
      if (!shape->usedMark) continue;
      file.WriteSectionHeader("TitleBlockDef");
      if (WriteShapeDef(file, *shape)) break;
    }
  }
  ClearUsedMarks(list);
  return file.status;
}

}  // namespace

ShapeDef* ImportShapesToImportLibrary(SectionFileContext& file, ShapeLibraryList& list, int* importIndex,
                                      const ShapeDef& shape, const char* name, bool reports) {
  if (!name) return nullptr;
  if (ShapeDef* known = FindShapeDef(list, name)) return known;
  if (*importIndex == -1) {
    OpenImportLibrary(list, importIndex);
    // Opening the import library can bring in shapes the first search could not see, so the name
    // is looked up again before a copy is added.
    if (ShapeDef* known = FindShapeDef(list, name)) return known;
  }
  // Reached with -1 when opening yielded no library, or with a cached index that has no library in
  // the list; either way one is added.
  if (*importIndex == -1 || !list.At(*importIndex)) {
    const std::string path = ProgramFolderPath("import." + list.extension);
    *importIndex = AddShapeLibrary(list, path.c_str());
    if (*importIndex < 0) return nullptr;
  }
  ShapeLibrary& library = *list.At(*importIndex);
  ShapeDef* copy = library.AddShape();
  if (!copy) return nullptr;
  (list.isShapeList ? file.shapeNames : file.titleBlockNames).push_back(name);
  CopyShapeContent(copy, &shape);
  copy->boundsDirty = true;
  // Set after the content is copied: the requested name may differ from the source shape's own,
  // and later searches go by the requested one.
  copy->name = name;
  copy->sourceName.clear();
  // Takes the whole library, not just the copy, and runs once the copy has its final name.
  ResolveShapeReferences(library);
  if (reports) {
    const std::string line = "Added shape " + std::string(name) + " to import." + list.extension;
    Services::ReportHost().AddErrorMessage(line, nullptr, nullptr, nullptr, nullptr, false, false);
    if (ComponentGroup* group = FindOrCreateChildGroup(&library.rootGroup, "LTSPICE"))
      copy->groupId = group->id;
  }
  return copy;
}

int ReadWriteShapeDefSection(SectionFileContext& file, bool importShapes, bool reports) {
  if (file.Writing()) return WriteUsedShapes(file);
  if (!importShapes) {
    // Consumes the section's entries without keeping them, so that reading can go on behind it.
    while (file.NextEntry()) {
    }
    return file.status;
  }
  ShapeDef temporary;
  const int rc = ReadShapeDef(file, temporary);
  // Returning here keeps a half-read shape out of the import library.
  if (rc) return rc;
  // The index is cached in the file context, so a second section reuses the first one's library. A
  // null result is not passed on; the caller sees only file.status.
  ImportShapesToImportLibrary(file, ShapeLibraries(), &file.workIndexes[kShapeImportSlot], temporary,
                              temporary.name.c_str(), reports);
  return file.status;
}

int ReadWriteTitleBlockDefSection(SectionFileContext& file, bool importShapes) {
  if (file.Writing()) return WriteUsedTitleBlocks(file);
  if (!importShapes) {
    while (file.NextEntry()) {
    }
    return file.status;
  }
  // A record that cannot be read adds nothing; the reader's code tells why.
  ShapeDef temporary;
  const int rc = ReadShapeDef(file, temporary);
  if (rc) return rc;
  // A slot of its own keeps this index apart from the shape list's, since each indexes a different
  // list.
  ImportShapesToImportLibrary(file, TitleBlockLibraries(), &file.workIndexes[kTitleBlockImportSlot],
                              temporary, temporary.name.c_str(), false);
  return file.status;
}

}  // namespace orvx
