/*
 * Turns a choice of component type, library file and name into a finished definition, using plain
 * functions that keep no state of their own between calls. The type decides the path:
 * IsFileBasedType steers both page functions, and the catalog row's model type steers what
 * ListOfferedNames looks up. A listed entry holds display text, so it must pass through
 * NameOfOffered before it serves as a name. Both file lookups work in a scratch search context
 * that lasts for one call. FinishNewComponent is the step that changes the editor's library.
 */
#include "schematic/library/new_component.h"

#include <cctype>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "engine/spice/library_search.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/scratch_search.h"
#include "schematic/library/shape_library.h"

namespace orvx {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool IsFileBasedType(int type) {
  return type == kRowMacro || type == kRowSubckt || ComponentTypeRow(type).modelType >= 0;
}

// Types without a file jump over two pages: kPageDef leads past kPageFile to kPageName, and
// kPageDisplay leads past kPageAssignName to kPageFinish. The last page returns itself.
int NextNewComponentPage(int page, int type) {
  if (page == kPageDef && !IsFileBasedType(type)) return kPageName;
  if (page == kPageDisplay && !IsFileBasedType(type)) return kPageFinish;
  return page + 1 < kNewComponentPageCount ? page + 1 : page;
}

// Mirrors the two jumps of NextNewComponentPage. Change them together, or Back lands on a page
// that Next skipped. The first page returns itself.
int PreviousNewComponentPage(int page, int type) {
  if (page == kPageName && !IsFileBasedType(type)) return kPageDef;
  if (page == kPageFinish && !IsFileBasedType(type)) return kPageDisplay;
  return page > 0 ? page - 1 : page;
}

bool ListOfferedNames(const std::string& file, int type, std::vector<OfferedName>& out) {
  out.clear();
  // The file is searched as an extra model library of a scratch context:
  // its index lists what the file (and the libraries it chains) holds.
  ScratchSearchContext scratch("Component New");
  CThread* context = scratch.Context();
  if (!context) return false;
  LibraryList libraries = scratch.Libraries();
  int index = -1;
  if (libraries.Register(file, 1, &index) != 0 || index < 0) return false;
  const int modelType = ComponentTypeRow(type).modelType;
  // A type with neither subcircuits nor models succeeds with an empty list, distinct from the
  // false of a file that cannot be registered.
  if (type != kRowSubckt && modelType < 0) return true;
  const std::vector<std::string> found =
      type == kRowSubckt ? libraries.ListNames(kIndexSubckt, 0, static_cast<std::size_t>(index), index + 1u)
                         : libraries.ListNames(kIndexModel, BaseModelType(modelType),
                                               static_cast<std::size_t>(index), index + 1u);
  std::vector<std::string> names;
  for (const std::string& name : found) {
    bool listed = false;
    // Names that differ in case alone count as one, and the first spelling found is the one
    // listed.
    for (const std::string& n : names) listed = listed || EqualNoCase(n.c_str(), name.c_str());
    if (listed) continue;
    names.push_back(name);
    const bool exists = FindComponentDef(name.c_str()) != nullptr;
    out.push_back({exists ? name + " " + kPartExistsNote : name, exists});
  }
  return true;
}

std::string NameOfOffered(const OfferedName& entry) {
  std::string text = entry.text;
  if (entry.exists) {
    // "AMP1 (Part already exists)" loses the note here and the space before it in the loop below,
    // leaving "AMP1".
    const std::size_t at = text.find(kPartExistsNote);
    if (at != std::string::npos) text.erase(at);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string GetSubcktParamLine(const std::string& file, const std::string& name, int* error) {
  if (error) *error = 0;
  if (file.empty()) return {};
  ScratchSearchContext scratch("GetSubcktParamLine");
  CThread* context = scratch.Context();
  if (!context) return {};
  // The search's failures come back in the code; the caller reports them.
  QuietLibrarySearch quiet;
  LibraryList libraries = scratch.Libraries();
  const std::string wanted = Upper(name);
  int code = 0;
  int index = -1;
  LibraryHit hit;
  if ((code = libraries.Register(file, 1, &index)) == 0) hit = libraries.FindSubckt(wanted, index, &code);
  // Not in the file: the model libraries the program searches.
  int master = -1;
  // The fallback also runs when the file could not be registered. Comparing master with index
  // avoids searching the same library twice.
  if (!hit.record && libraries.Register("", 1, &master) == 0 && master != index) {
    int more = 0;
    hit = libraries.FindSubckt(wanted, master, &more);
    // The first failure wins; a code from the fallback is kept only if the file's own search gave
    // none.
    if (!code) code = more;
  }
  std::string line;
  if (!hit.record || LibraryList::ReadRecordLine(hit, hit.record->position, line, context) != 0) {
    if (error) *error = code;
    return {};
  }
  const std::size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : line.substr(start);
}

int CheckNewComponentName(const std::string& name) {
  if (name.empty()) return kMsgEmptyComponentName;
  if (FindComponentDef(name.c_str())) return kMsgComponentNameUsed;
  return 0;
}

unsigned DisplayMaskBits(int type, bool showName, bool showAlways, bool showValue, bool showModel,
                         bool showPrimary) {
  unsigned bits = 0;
  if (showName) bits |= 0x1000;
  if (showAlways) bits |= 0x4000;
  if (showValue) bits |= 0x2000;
  // The model bit depends on the type: name plus model gives 0x1020 for a macro and 0x1040 for the
  // others.
  if (showModel) bits |= type == kRowMacro ? 0x20 : 0x40;
  if (showPrimary) bits |= 0x800;
  return bits;
}

ComponentDef* FinishNewComponent(ComponentEditorData& editor, const ComponentDef& made,
                                 const ComponentDef* tmpl) {
  ComponentDef* def = editor.NewComponent(kNewComponentBase, false);
  if (!def) return nullptr;
  // Saved across CopyFrom, so the component stays in the group the editor gave it.
  const int group = def->group;
  def->CopyFrom(made);
  def->group = group;
  if (def->PinCount() == 0 && def->shape && def->shape != &PlaceholderShape()) {
    // The template counts only if it has the same shape. Otherwise the first other definition with
    // that shape, in library order, supplies the pins. def itself is passed over, as it now has
    // that shape too but no pins.
    const ComponentDef* source = tmpl && tmpl->shape == def->shape ? tmpl : nullptr;
    for (int i = 0; !source && i < ComponentLibraryCount(); ++i)
      if (ComponentLibrary* library = GetComponentLibrary(i))
        for (auto& other : library->definitions)
          if (!source && other.get() != def && other->shape == def->shape) source = other.get();
    if (source) {
      const int fixed = ComponentTypeRow(def->type).pinCount;
      if (def->type == kRowMacro) {
        def->SetPinCount(source->PinCount());
        for (int i = 0; i < source->PinCount(); ++i) {
          def->pins[i] = source->pins[i];
          def->pins[i].name = kMacroPinPlaceholder;
          def->pins[i].altName.clear();
        }
      } else if (fixed >= 0) {
        // The type's pin count wins over the source's: with 3 fixed pins and a source of 5, the
        // first three are copied.
        def->SetPinCount(fixed);
        for (int i = 0; i < fixed && i < source->PinCount(); ++i) def->pins[i] = source->pins[i];
      } else {
        def->CopyPins(*source);
      }
      def->labelX1 = source->labelX1;
      def->labelY1 = source->labelY1;
      def->labelX2 = source->labelX2;
      def->labelY2 = source->labelY2;
    }
    // Reached without pins when no source was found or the source had none either.
    if (def->PinCount() == 0) def->SetPinCountFromShape();
  }
  // Must follow the pin steps above, because data2 records the final count.
  if (def->type == FindDefinitionByName("STIM")) def->data2 = def->PinCount();
  if (ComponentLibrary* library = editor.GetCurrentLibrary()) {
    // The copy changed def after the editor had added it, so the index is rebuilt once the
    // contents are final.
    library->RebuildIndex();
    library->header.changed = 1;
  }
  editor.modified = true;
  return def;
}

}  // namespace orvx
