/*
 * Answers the tolerance dialog from a schematic by borrowing the thread context of its run
 * document. Context() prepares that context when something first needs it, and Release() gives
 * everything back in the reverse order; the two must stay mirror images. Lookups and edits that
 * depend on a section run inside a SectionScope, which makes that section's definitions current
 * for a while. Parameter texts are kept in texts_ and handed out by pointer, so they last until
 * Release() or GiveModel() clears them. Changes are written through the context into the
 * schematic's lent editors, and the schematic is then told that it changed.
 */
#include "desktop/windows/tools/tolerance_schematic.h"

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/back_annotation.h"
#include "engine/analysis/value_change_list.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/regenerate_sections.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice_edits/model_insertion.h"
#include "schematic/tolerances/tolerance_text.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/tools/fit_schematic.h"

namespace orvx {

namespace {

std::string ParamName(int type, int index) {
  char name[64] = {};
  GetModelParamName(name, sizeof name, type, index);
  return name;
}

// Returns -1 for a part without a usable definition and for a digital one; Parts() leaves out
// parts with a negative type.
int DefaultModelType(const ComponentItem* part) {
  if (!part->definition || !IsDefinitionIndex(part->definition->type)) return -1;
  const ComponentTypeEntry& row = ComponentTypeRow(part->definition->type);
  return row.digitalKind != 0 ? -1 : row.modelType;
}

// The section's definitions and models are current while its parts and
// models are looked up and written.
class SectionScope {
 public:
  // An invalid section, or the one already current, changes nothing, and the destructor then
  // restores nothing. The test reads row_, so row_ must stay declared before switched_.
  SectionScope(CThread& context, int section)
      : context_(context), row_(context.definitionsRow), definitions_(context.definitions),
        switched_(section >= 0 && section < context.sectionCount && section != row_) {
    if (!switched_) return;
    context_.definitionsRow = section;
    context_.SelectDefinitionTable(section);
  }
  // Puts back the saved row and table pointer directly, so scopes may be nested as long as they
  // end in reverse order.
  ~SectionScope() {
    if (!switched_) return;
    context_.definitionsRow = row_;
    context_.definitions = definitions_;
  }
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;

 private:
  CThread& context_;
  int row_;
  CDefineTable* definitions_;
  bool switched_;
};

}  // namespace

SchematicToleranceCircuit::SchematicToleranceCircuit(CCirDoc& schematic) : schematic_(schematic) {}

SchematicToleranceCircuit::~SchematicToleranceCircuit() { Release(); }

// Returns the prepared context, or null when the run document is missing, busy or cannot take the
// circuit. Callers must expect null; a failed try leaves context_ null, so the next call tries
// again.
CThread* SchematicToleranceCircuit::Context() {
  if (context_) return context_;
  CSchematicRunDoc* run = SchematicRunDocumentOf(schematic_);
  if (!run || run->Busy() || run->TakeRunCircuit() != 0) return nullptr;
  CThread* context = GetDocThread(run);
  if (!context) return nullptr;
  // The schematic states its dialect; its definitions and models are read
  // in it.
  dialect_ = context->spiceDialect;
  // The context's own dialect was saved just before, for Release() to restore.
  context->spiceDialect = schematic_.fileSettings.spiceType;
  // The set of lent editors is kept because Release() must name the same ones when it returns
  // them.
  lent_ = LendEditors(*context, schematic_.circuit);
  RegenerateSections(*context, -1, 0, 0);
  // Set last: from here on Release() has something to undo.
  context_ = context;
  return context_;
}

// Harmless when repeated, since a null context_ ends it early. The texts go first in either case,
// so pointers from ModelTexts() are invalid afterwards.
void SchematicToleranceCircuit::Release() {
  texts_.clear();
  if (!context_) return;
  // Generated data is reset while the editors are still lent; then they go back, and the dialect
  // is restored last.
  ResetGenerated(*context_, 0);
  ReturnEditors(*context_, schematic_.circuit, lent_);
  lent_.clear();
  context_->spiceDialect = dialect_;
  context_ = nullptr;
}

void SchematicToleranceCircuit::DialogClosed() { Release(); }

int SchematicToleranceCircuit::SectionCount() const { return schematic_.circuit.sectionCount; }

std::string SchematicToleranceCircuit::SectionName(int section) const {
  // A section out of range and a section without a name both give an empty string.
  if (section < 0 || section >= schematic_.circuit.sectionCount) return {};
  const char* name = schematic_.circuit.sections[section].Name;
  return name ? name : "";
}

int SchematicToleranceCircuit::FindSectionByName(std::string_view name) const {
  // A string_view need not end in a null character, so it is copied before its C string is taken.
  return schematic_.circuit.FindSectionByName(std::string(name).c_str(), 0);
}

// Collects the enabled components of one section that have a model type. The pointers belong to
// the context's item list and are not owned by the result.
std::vector<ComponentItem*> SchematicToleranceCircuit::Parts(int section) {
  std::vector<ComponentItem*> parts;
  CThread* context = Context();
  if (!context) return parts;
  for (CNode* n = context->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // The kind is tested before the cast to ComponentItem below.
    if (item->kind != kItemComponent || item->place.macroInstance != 1 || item->place.section != section) continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (DefaultModelType(part) < 0 || !context->IsComponentEnabled(part, -1)) continue;
    parts.push_back(part);
  }
  return parts;
}

std::vector<TolerancePart> SchematicToleranceCircuit::OfferedParts(int section) {
  std::vector<TolerancePart> offered;
  const std::vector<ComponentItem*> parts = Parts(section);
  // Parts() has already called Context(), so a null here means that the preparation failed.
  if (!context_) return offered;
  SectionScope scope(*context_, section);
  for (ComponentItem* part : parts) {
    TolerancePart entry;
    entry.name = GetAttributeText(part, kAttrIdPart);
    // Blanks around the model name are dropped, so " RMOD " is looked up as RMOD and a name of
    // blanks counts as none.
    entry.modelName = std::string(str_trim_blanks(GetAttributeText(part, kAttrIdModel)));
    entry.defaultModelType = DefaultModelType(part);
    if (!entry.modelName.empty()) {
      // Looked up quietly: a part whose model is missing is offered without
      // a model type and reported by the run, not here.
      std::string note;
      const int found = FindModelEntry(*context_, entry.defaultModelType, 1, entry.modelName, &note);
      if (found >= 0) {
        // Fetched after the search, so the index is checked against the list as it stands now.
        const ModelList& models = CurrentModelList(*context_);
        if (found < models.Count()) entry.modelType = models.entries[static_cast<std::size_t>(found)].modelType;
      }
    }
    offered.push_back(std::move(entry));
  }
  return offered;
}

// Returns the texts of a model's listed parameters, or null for a bad type, no context or an
// unknown model. The caller may edit them in place. Adding further models does not move them,
// since map elements stay where they are.
std::vector<std::string>* SchematicToleranceCircuit::ModelTexts(int section, int modelType, std::string_view name) {
  if (modelType < 0 || modelType >= kModelTypeCount) return nullptr;
  const auto key = std::make_tuple(section, modelType, std::string(name));
  // Texts already read are returned as they are, including the caller's edits.
  if (auto it = texts_.find(key); it != texts_.end()) return &it->second;
  CThread* context = Context();
  if (!context) return nullptr;
  SectionScope scope(*context, section);
  std::string note;
  const int found = FindModelEntry(*context, modelType, 1, name, &note);
  const ModelList& models = CurrentModelList(*context);
  if (found < 0 || found >= models.Count()) return nullptr;
  const ModelListEntry& entry = models.entries[static_cast<std::size_t>(found)];
  std::vector<std::string> texts;
  // Position k always belongs to parameter k, which BackAnnotate() relies on. A parameter missing
  // from the statement gets the formatted value of a new model.
  for (int k = 0; k < ListedParamCount(modelType); ++k) {
    std::string text = ModelParameterText(entry.parameterText, ParamName(modelType, k));
    if (text.empty()) text = FormatModelParamValue(NewModelValue(modelType, k, true), k, modelType);
    texts.push_back(std::move(text));
  }
  return &texts_.emplace(key, std::move(texts)).first->second;
}

void SchematicToleranceCircuit::SaveUndo(const char* label) { schematic_.SaveUndo(label); }

void SchematicToleranceCircuit::UndoLast() {
  // The context's pages go back to the schematic before its undo, or they
  // would be copied over what the undo restored.
  Release();
  // The newest undo record is undone just when it carries the tolerance label, so an earlier edit
  // of another kind is left alone.
  const UndoRecord* record = schematic_.CurrentUndoRecord();
  if (!record || !record->label || !str_equal_nocase(record->label, kChangeToleranceUndo)) return;
  schematic_.Undo();
  // The undo exchanged the schematic's items; the run document still
  // borrows the ones now kept for Redo and must take the present ones.
  if (CSchematicRunDoc* run = ExistingSchematicRunDocument(schematic_)) run->TakeSchematic();
  schematic_.DocumentChanged();
}

// Turns each change into a ValueChange with its LOT and DEV texts, then lets the engine write them
// all in one pass.
void SchematicToleranceCircuit::BackAnnotate(int section, const std::vector<ToleranceChange>& changes,
                                             const FormatSpec& format) {
  CThread* context = Context();
  if (!context || changes.empty()) return;
  // Sized once, because the list below points into this vector.
  std::vector<ValueChange> entries(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const ToleranceChange& change = changes[i];
    ValueChange& entry = entries[i];
    entry.Target = change.label;
    entry.LotText = change.lot;
    entry.DevText = change.dev;
    // A parameter the statement does not write yet gets its value with its
    // tolerance ("RES RMOD(R)": keyword, model, parameter).
    const std::size_t blank = change.label.find(' ');
    // In "RES RMOD(R)" the blank is at 3 and the parenthesis at 8 of 11 characters: the type is
    // "RES", the model 4 characters from 4, "RMOD", and the parameter 11 - 8 - 2 = 1 character
    // from 9, "R".
    const std::size_t open = change.label.find('(', blank == std::string::npos ? 0 : blank);
    // A label of another form keeps its tolerances but gets no value. An empty label has no blank,
    // so back() is never called on it.
    if (blank == std::string::npos || open == std::string::npos || change.label.back() != ')') continue;
    const int type = ModelTypeIndex(change.label.substr(0, blank));
    const std::string model = change.label.substr(blank + 1, open - blank - 1);
    const int index = type >= 0 ? ModelParamIndex(type, change.label.substr(open + 1, change.label.size() - open - 2))
                                : -1;
    std::vector<std::string>* texts = index >= 0 ? ModelTexts(section, type, model) : nullptr;
    if (!texts || index >= static_cast<int>(texts->size())) continue;
    // The text may hold a tolerance too; just its value part is taken.
    const std::string value = SplitToleranceText((*texts)[static_cast<std::size_t>(index)]).value;
    // A parameter shown as "undefined" has no value to write.
    if (!value.empty() && !str_equal_nocase(value, "undefined")) entry.NewValue = value;
  }
  // Opened after the loop, in which ModelTexts() opens and closes scopes of its own.
  SectionScope scope(*context, section);
  ValueChangeList list;
  list.Entries = entries.data();
  list.Count = static_cast<int>(entries.size());
  list.Format = &format;
  // The qualifier picks the engine's free function; the bare name would find this method.
  orvx::BackAnnotate(*context, list);
  list.Free();
  schematic_.DocumentChanged();
}

// Sets the model attribute of the named parts and adds a model statement if none is found. Returns
// true once at least one part took the name.
bool SchematicToleranceCircuit::GiveModel(int section, int modelType, std::string_view name,
                                          const std::vector<std::string>& parts) {
  CThread* context = Context();
  if (!context || name.empty()) return false;
  const std::string model(name);
  bool given = false;
  ComponentItem* first = nullptr;
  for (const std::string& wanted : parts) {
    ComponentItem* found = nullptr;
    for (ComponentItem* part : Parts(section))
      if (str_equal_nocase(GetAttributeText(part, kAttrIdPart), wanted)) found = part;
    // Stops at the first part that is missing or refuses the attribute; the earlier ones keep the
    // model. For R1, R9, R2 without an R9, just R1 is changed.
    if (!found || !context->SetAttribute(found, kAttrIdModel, model.c_str(), false)) break;
    if (!first) first = found;
    given = true;
  }
  if (!given) return false;
  SectionScope scope(*context, section);
  std::string note;
  // The first changed part goes along with the new statement's name and type.
  if (FindModelEntry(*context, modelType, 1, model, &note) < 0) InsertModelText(*context, section, model, modelType, first);
  // The cached texts were read before this change, so they are read again when next asked for.
  texts_.clear();
  schematic_.DocumentChanged();
  return true;
}

}  // namespace orvx
