#include "shell/documents/paste_generation.h"

#include <cctype>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/regenerate_sections.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

namespace {

// One section of a schematic generated in its run document's context for
// the while; the run document is ended again when it was made here.
class GeneratedSection {
 public:
  GeneratedSection(CDoc& document, int section) {
    schematic_ = dynamic_cast<CCirDoc*>(&document);
    if (!schematic_) return;
    made_ = ExistingSchematicRunDocument(*schematic_) == nullptr;
    run_ = SchematicRunDocumentOf(*schematic_);
    if (!run_ || run_->Busy()) {
      run_ = nullptr;
      return;
    }
    if (run_->TakeSchematic() != 0) {
      result_ = kErrAlreadyReported;
      return;
    }
    context_ = GetDocThread(run_);
    if (!context_) {
      result_ = kErrOutOfMemory;
      return;
    }
    context_->spiceDialect = schematic_->fileSettings.spiceType;
    // The section's definitions as a run reads them, quietly: the pasted
    // parts may still call macros and models the paste brings after this.
    result_ = RegenerateSections(*context_, section, 0, 0);
    table_ = result_ == 0 ? context_->DefinitionTableOf(section) : nullptr;
    if (result_ == 0 && !table_) result_ = kErrAlreadyReported;
  }
  ~GeneratedSection() {
    if (context_) ResetGenerated(*context_, 0);
    if (run_) run_->ForgetBorrowedLists();
    if (made_ && schematic_ && run_) schematic_->runDocument.reset();
  }
  GeneratedSection(const GeneratedSection&) = delete;
  GeneratedSection& operator=(const GeneratedSection&) = delete;

  // 0 with a table, 1 when nothing could be generated here, else the code.
  int Result() const { return run_ ? result_ : 1; }
  CDefineTable* Table() const { return table_; }

 private:
  CCirDoc* schematic_ = nullptr;
  CSchematicRunDoc* run_ = nullptr;
  CThread* context_ = nullptr;
  CDefineTable* table_ = nullptr;
  bool made_ = false;
  int result_ = 0;
};

// A definition written in the circuit itself (a text page, a grid text or a
// part), not by a library, an include file or the command line.
bool OwnDefinition(const DefineEntry& e) {
  if (e.kind == kPassedKind || e.builtinName || e.name.empty()) return false;
  const int where = e.place.placeKind;
  return where == kPlaceGridText || where == kPlaceTextLine || where == kPlaceDrawingItem;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// The statement that makes the entry, on one line.
std::string StatementOf(const DefineEntry& e) {
  const std::string name = e.displayName.empty() ? e.name : e.displayName;
  const std::string value = OneLine(e.writtenValue.empty() ? e.value : e.writtenValue);
  if (e.kind == kParamKind) return ".PARAM " + name + "=" + value;
  if (e.kind == kFuncKind) {
    const bool braced = !value.empty() && value.front() == '{';
    return ".FUNC " + name + " " + (braced ? value : "{" + value + "}");
  }
  std::string line = ".define ";
  if (!e.toleranceText.empty()) line += "{" + e.toleranceText + "} ";
  return line + name + " " + value;
}

// Expands the text at top level, marking every definition it reaches used.
void MarkUses(CDefineTable& table, const std::string& text) {
  if (text.empty()) return;
  std::string out;
  table.Substitute(out, 1, text, 0, kSubstDropMarks, 0, nullptr, -1);
}

class PasteGeneration : public IPasteDefinitions {
 public:
  int UsedDefinitions(CDoc& source, int section, const std::vector<DrawingItem*>& parts,
                      const std::vector<GridTextItem*>& texts,
                      std::vector<SectionDefinition>* used) override {
    GeneratedSection generated(source, section);
    if (generated.Result() != 0) return generated.Result();
    CDefineTable& table = *generated.Table();
    if (table.RowCount() < 2) return 0;
    std::vector<DefineEntry>& top = table.rows[1];
    // Generation itself expands the source's own parts: only what the
    // pasted objects reach counts.
    for (DefineEntry& e : top) e.used = 0;
    const int quiet = table.quiet;
    table.quiet = 1;
    for (DrawingItem* item : parts) {
      if (item->kind != kItemComponent) continue;
      const auto* part = static_cast<ComponentItem*>(item);
      const ComponentTypeEntry& type = ComponentTypeRow(part->definition ? part->definition->type : 0);
      for (std::int64_t attribute : type.defaultAttributes) {
        if (attribute <= 0) continue;
        int rc = 0;
        GetPartValue(table, item, static_cast<std::uint64_t>(attribute), &rc, true);
      }
      // The other attributes too: a macro part's parameters are attributes
      // its type does not list, and what they name must come along.
      for (const CNode* a = item->attributes.head; a; a = a->next) {
        const auto* attribute = static_cast<const AttributeNode*>(a);
        if (attribute->identity == kAttrIdPart || !attribute->value) continue;
        MarkUses(table, attribute->value);
      }
    }
    for (GridTextItem* text : texts)
      if (text->block.text) MarkUses(table, text->block.text);
    // A used definition brings the definitions its value uses.
    std::vector<char> followed(top.size(), 0);
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = 0; i < top.size(); ++i) {
        if (!top[i].used || followed[i]) continue;
        followed[i] = 1;
        grew = true;
        MarkUses(table, top[i].writtenValue.empty() ? top[i].value : top[i].writtenValue);
      }
    }
    table.quiet = quiet;
    for (const DefineEntry& e : top)
      if (e.used && OwnDefinition(e)) used->push_back({e.name, StatementOf(e)});
    return 0;
  }

  int DefinedNames(CDoc& target, int section, std::vector<std::string>* names) override {
    GeneratedSection generated(target, section);
    if (generated.Result() != 0) return generated.Result();
    const CDefineTable& table = *generated.Table();
    for (int row = 0; row < table.RowCount() && row < 2; ++row)
      for (const DefineEntry& e : table.rows[static_cast<std::size_t>(row)])
        if (e.kind != kPassedKind && !e.name.empty()) names->push_back(e.name);
    return 0;
  }
};

}  // namespace

void InstallPasteGeneration() {
  static PasteGeneration service;
  Services::SetPasteDefinitions(&service);
}

}  // namespace orvx
