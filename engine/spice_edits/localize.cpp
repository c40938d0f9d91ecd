/*
 * Runs one localize command over one section of a circuit. Localize settles the options and the
 * section, then runs the macro pass (when chosen) and the model and subcircuit pass; each pass
 * generates the section first, because the instance and model tables it reads are filled by
 * generation. The passes share a LocalizeRun, which remembers what was already copied so that a
 * definition used by several parts goes in once. After a copy, the file index of the record
 * concerned is set to the circuit's own, and text insertions are followed by a shift of the line
 * records below them.
 */
#include "engine/spice_edits/localize.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/line_services.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"

namespace orvx {
namespace {

constexpr AttributeId kAttrIdName = 5;
constexpr AttributeId kAttrIdTimingModel = 6;
constexpr AttributeId kAttrIdIoModel = 7;
constexpr int kTypeMacroPart = 22;

// The static is built on first use, so a dialog can be installed at any point of start-up. Until
// SetLocalizeDialog is called the function object is empty, and Localize then goes on with the
// stored options.
LocalizeDialog& Dialog() {
  static LocalizeDialog dialog;
  return dialog;
}

// What one run of the command works with.
struct LocalizeRun {
  LocalizeOptions options;
  std::vector<DrawingItem*> selection;  // empty: the whole section
  // When set, PartsOf tests membership of the selection and not the section. Localize sets it
  // after checking that the selected parts share one section.
  bool selectionOnly = false;
  // Indexes into context.instances. LocalizeSubcircuit compares them by subcircuit name, so one
  // entry settles that name for the rest of the run.
  std::set<int> localizedInstances;
  std::set<std::string> copiedModels;  // upper-case names inserted this run
};

bool Replace(const LocalizeRun& run) { return run.options.LocalizeMode == kLocalizeReplaceExisting; }

// Gives -1 for null, for an item that is not a component and for a component without a definition.
// The kind test has to come before the cast.
int PartDefinition(const DrawingItem* part) {
  if (!part || part->kind != kItemComponent) return -1;
  const auto* component = static_cast<const ComponentItem*>(part);
  return component->definition ? component->definition->type : -1;
}

bool Selected(const LocalizeRun& run, const DrawingItem* part) {
  return std::find(run.selection.begin(), run.selection.end(), part) != run.selection.end();
}

// The parts the pass works on: the selection, or the section's own parts
// (parts made by expansion never).
std::vector<DrawingItem*> PartsOf(CThread& context, const LocalizeRun& run, int section) {
  // The parts are gathered into a vector first, because the passes copy macro sections into the
  // same item list while they work through the result.
  std::vector<DrawingItem*> parts;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Macro instance numbers 0 and 1 belong to the circuit itself; from 2 up they are expansions.
    if (item->kind != kItemComponent || (item->style.flags & kStyleGenerated) || item->place.macroInstance > 1)
      continue;
    if (run.selectionOnly ? !Selected(run, item) : item->place.section != section) continue;
    parts.push_back(item);
  }
  return parts;
}

// A negative index names no other source, so it counts as the circuit's own and there is nothing
// to copy.
bool OwnFile(CThread& context, int sourceIndex) {
  return sourceIndex < 0 || sourceIndex == context.fileNameIndex;
}

// One model statement a part attribute names, copied into the circuit.
void LocalizePartModel(CThread& context, LocalizeRun& run, DrawingItem* part, AttributeId attribute, int modelType,
                       int section) {
  // Keep mode leaves a model that is already local alone; replace mode overwrites it with the
  // library's version. A model from elsewhere is inserted in both modes, once per name.
  const char* name = GetAttributeText(part, attribute);
  if (!name || !*name || modelType < 0) return;
  ModelList& list = CurrentModelList(context);
  // Scope 1 is the circuit's top level, and a part with instance 0 is looked up there too.
  const int scope = part->place.macroInstance > 0 ? part->place.macroInstance : 1;
  // The list holds what generation bound; a model no device bound yet is
  // looked up in the libraries the same way.
  const int found = FindModelEntry(context, modelType, scope, name, nullptr);
  if (found < 0) return;
  // This reference holds only while the list does not grow. After a lookup or an insertion the
  // entry is reached again through its index.
  ModelListEntry& entry = list.entries[static_cast<std::size_t>(found)];
  // Entries of subcircuit instances belong to their definitions' text.
  if (entry.place.macroInstance > 1 && entry.place.macroInstance < context.instanceCount &&
      context.instances[entry.place.macroInstance].kind == kInstanceSpiceSubckt)
    return;
  const bool local = entry.place.placeKind != kModelPlaceLibrary && OwnFile(context, entry.place.fileIndex);
  if (local) {
    if (!Replace(run)) return;
    // The library's version, found with the local statement out of the way.
    const std::string kept = entry.name;
    // An empty name makes the search pass over the local entry, so it can reach the library's
    // model of the same name. The name is put back through the index before any return, otherwise
    // the local model would stay nameless in the list.
    entry.name.clear();
    const int library = FindModelEntry(context, modelType, scope, kept, nullptr);
    list.entries[static_cast<std::size_t>(found)].name = kept;
    // Without a library version the local statement stays as it is.
    if (library < 0 || library == found) return;
    WriteModelText(context, scope, modelType, found, library, false, true, false);
    ModelList& after = CurrentModelList(context);
    for (int index : {found, library})
      if (index < after.Count()) after.entries[static_cast<std::size_t>(index)].place.fileIndex = context.fileNameIndex;
    return;
  }
  // Names are compared in upper case, so parts naming "npn1" and "NPN1" lead to one inserted
  // statement.
  const std::string key = str_upper_copy(entry.name);
  if (run.copiedModels.count(key)) return;
  if (part->place.section != section) return;
  InsertModelText(context, section, entry.name, modelType, part);
  run.copiedModels.insert(key);
  ModelList& after = CurrentModelList(context);
  if (found < after.Count()) after.entries[static_cast<std::size_t>(found)].place.fileIndex = context.fileNameIndex;
}

// The line of a .SUBCKT header of that name in the text, or npos.
std::size_t FindOwnDefinition(const std::string& text, std::string_view name) {
  // Returns the offset where the line starts, not that of the keyword, so blanks before .SUBCKT
  // count as part of the definition when it is replaced.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t end = text.find('\n', at);
    const std::string_view line =
        std::string_view(text).substr(i, (end == std::string::npos ? text.size() : end) - i);
    // Seven characters for the keyword, one blank and at least one more: ".SUBCKT A" has nine and
    // passes, while ".SUBCKT " has eight and does not. Testing the blank keeps longer words that
    // begin the same way from matching.
    if (line.size() > 8 && str_equal_nocase(line.substr(0, 7), ".SUBCKT") && (line[7] == ' ' || line[7] == '\t')) {
      std::size_t n = 8;
      while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
      // Lines are cut at the line feed alone, so a carriage return may still end the name and has
      // to stop it here.
      std::size_t e = n;
      while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != '\r') ++e;
      // The whole name is compared, so a search for AMP does not stop at AMP2.
      if (str_equal_nocase(line.substr(n, e - n), name)) return at;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return std::string::npos;
}

// Counts the line feeds before the offset, which gives a line number from 0. In "a\nb\n.SUBCKT X"
// the header starts at offset 4, two line feeds come before it, and the result is 2. The offset
// must not exceed the text's size.
int LineOfOffset(const std::string& text, std::size_t offset) {
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// One subcircuit definition, copied once however many parts call it.
void LocalizeSubcircuit(CThread& context, LocalizeRun& run, int section, ComponentItem& part) {
  // Finds the expansion this part owns. A part that generation did not expand has none and is left
  // alone.
  int instance = -1;
  for (int i = 2; i < context.instanceCount; ++i)
    if (context.instances[i].owner == &part) {
      instance = i;
      break;
    }
  if (instance < 0) return;
  const MacroInstance& record = context.instances[instance];
  // The subcircuit's name (the instance's own name is its scope path).
  const std::vector<SubcktInstanceRecord>& records = context.subcktReader.instances;
  // The reader's records run parallel to context.instances but can be fewer. An index past their
  // end gives an empty name, which the caller treats as not a subcircuit.
  const auto subcktName = [&](int i) {
    return i < static_cast<int>(records.size()) ? records[static_cast<std::size_t>(i)].name : std::string();
  };
  const std::string name = subcktName(instance);
  if (name.empty()) return;
  for (int done : run.localizedInstances)
    if (str_equal_nocase(subcktName(done), name)) return;
  // Noted before the source is checked, so a definition that is already local is settled for later
  // parts as well.
  run.localizedInstances.insert(instance);
  // This holds in replace mode too. There LocalizeSection asks the generation to prefer library
  // definitions, so an instance that still reads from the circuit's own file is left alone.
  if (OwnFile(context, record.sourceIndex)) return;
  // Kept by value, because the instance's sourceIndex is overwritten below before the other
  // instances are compared with the old source.
  const int source = record.sourceIndex;

  // The definition from the text the expansion read it from (a search
  // now would find the circuit's own copy first).
  bool enciphered = false;
  std::optional<std::string> definition;
  if (instance < static_cast<int>(records.size())) {
    const SubcktInstanceRecord& read = records[static_cast<std::size_t>(instance)];
    if (read.text && read.headerPosition >= 0 && static_cast<std::size_t>(read.headerPosition) < read.text->size())
      definition = CutSubcktDefinition(std::string_view(*read.text).substr(static_cast<std::size_t>(read.headerPosition)),
                                       enciphered);
  }
  // Falls back to a fresh search when the reader kept no usable text for this instance.
  if (!definition) definition = GetSubcktDefinitionText(context, part, enciphered);
  if (!definition || definition->empty()) return;
  const int page = context.FindModelsPage(section);
  CircuitPage* target = page >= 0 ? context.GetPage(section, page) : nullptr;
  if (!target || !target->textWindow) return;
  CTxtEdit* editor = target->textWindow;
  // A copy of the page as it was. The offsets found below refer to this text and stay usable after
  // the editor's text is changed.
  std::string text = editor->GetText();
  std::string body = *definition;
  // The definition must end with a line break, or the text after it would join its last line.
  if (!body.empty() && body.back() != '\n') body += "\r\n";

  const std::size_t own = FindOwnDefinition(text, name);
  if (own != std::string::npos) {
    // In keep mode the page's own definition wins, even though the expansion read another source.
    if (!Replace(run)) return;
    // SubcktDefinitionEnd counts from the start of the view it is given, so the definition's own
    // offset is added back.
    const std::size_t end = own + SubcktDefinitionEnd(std::string_view(text).substr(own));
    const std::string old = text.substr(own, end - own);
    const bool redraw = editor->Redraw();
    editor->SetRedraw(false);
    editor->SetText(text.substr(0, own) + body + text.substr(end));
    editor->SetRedraw(redraw);
    const auto lines = [](const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); };
    // Moves the records below the header by the change in size. If the old definition had 5 line
    // breaks and the new one has 8, they move down 3 lines. The shift compares strictly, so a
    // record on the header line itself stays.
    ShiftTextPlaces(context, context.fileNameIndex, section, page, LineOfOffset(text, own), lines(body) - lines(old),
                    static_cast<long long>(own),
                    static_cast<long long>(body.size()) - static_cast<long long>(old.size()));
  } else {
    // The page gets its final line break before the insertion line is worked out, since the added
    // break changes the line count.
    if (!text.empty() && text.back() != '\n') InsertTextLine(context, section, page, 1 << 30, "\r\n", 0);
    // Above the page's .END, where a text document still reads it.
    const int line = PageInsertionLine(context, section, page);
    const char* file = GetSourceName(source);
    std::string block = std::string("***  From file ") + (file ? file : "") + "\r\n" + body;
    // kInsertWithLineEnd supplies the last line break, so the block gives up its own; otherwise an
    // empty line would follow the definition.
    if (block.size() >= 2 && block.compare(block.size() - 2, 2, "\r\n") == 0) block.resize(block.size() - 2);
    InsertTextLine(context, section, page, line, block, kInsertWithLineEnd);
    // The block has one line more than it has breaks: the comment line and a 4-line definition
    // keep 4 breaks and add 5 lines. Passing line - 1 makes the text on the insertion line move
    // too, and -1 as the position leaves byte offsets alone.
    ShiftTextPlaces(context, context.fileNameIndex, section, page, line - 1,
                    static_cast<int>(std::count(block.begin(), block.end(), '\n')) + 1, -1, 0);
  }
  context.instances[instance].sourceIndex = context.fileNameIndex;
  // Instances made from the same definition take the new source too.
  for (int i = 2; i < context.instanceCount; ++i)
    if (i != instance && context.instances[i].sourceIndex == source && str_equal_nocase(subcktName(i), name)) {
      // The old source must match as well as the name. An instance of the same name read from
      // another source keeps its index, as its definition was not the one copied.
      context.instances[i].sourceIndex = context.fileNameIndex;
      run.localizedInstances.insert(i);
    }
}

// Backslashes become slashes so that the stem is found on any platform: "lib\amp.cir" gives "amp".
// A null path gives an empty title.
std::string FileTitle(const char* path) {
  std::string name = path ? path : "";
  std::replace(name.begin(), name.end(), '\\', '/');
  return std::filesystem::path(name).stem().string();
}

// The index of the section of that name, made (hidden) when there is none;
// -1 when it cannot be made.
int SectionNamed(CThread& context, const std::string& name, bool* made) {
  *made = false;
  // The match ignores case, and the first section of that name is taken.
  for (int s = 0; s < context.sectionCount; ++s)
    if (context.sections[s].Name && str_equal_nocase(context.sections[s].Name, name)) return s;
  // The new section goes at the end, so the indexes of the existing sections do not change.
  const int index = context.sectionCount;
  if (context.SetSectionCount(index + 1)) return -1;
  if (!str_pcpy(&context.sections[index].Name, name.c_str())) return -1;
  // Held for the macro parts that call it, not shown as a tab of its own;
  // it stays enabled, or a part expanded from it would copy nothing.
  context.sections[index].Hidden = 1;
  *made = true;
  return index;
}

// Empties a section: its pages, parts and texts.
void ClearSection(CThread& context, int section) {
  for (CNode* n = context.items.head; n;) {
    // The next node is read before the delete, since the item may be gone afterwards.
    CNode* next = n->next;
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.section == section && item->place.macroInstance <= 1) context.DeleteItem(item);
    n = next;
  }
  for (CNode* n = context.gridTexts.head; n;) {
    CNode* next = n->next;
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.section == section && text->place.macroInstance <= 1) context.DeleteGridText(text);
    n = next;
  }
  // The section itself keeps its index and its place in the circuit, ready to be refilled by
  // CopySectionFrom.
  context.sections[section].FreePages();
}

int LocalizeSectionMacros(CThread& context, LocalizeRun& run, int section, std::vector<int>& copied,
                          bool* any) {
  *any = false;
  // 4 in keep mode, 4 | 16 = 20 in replace mode.
  const int flags = kLocalizeMacroFlags | (Replace(run) ? kLocalizeReplaceFlag : 0);
  if (const int r = generate(context, section, flags)) return r;
  // The walk over the parts is for schematics; for another kind of circuit the pass ends here with
  // *any still false.
  if (!IsSchematicContext(context)) return 0;
  for (DrawingItem* part : PartsOf(context, run, section))
    if (PartDefinition(part) == kTypeMacroPart && LocalizeMacro(context, *part, Replace(run), copied)) *any = true;
  if (*any) Services::Status().SetPrompt("Macros copied into the circuit");
  return 0;
}

int LocalizeSection(CThread& context, LocalizeRun& run, int section) {
  const int flags = kLocalizeSectionFlags | (Replace(run) ? kLocalizeReplaceFlag : 0);
  // The whole generation, so models are bound and subcircuits expanded and
  // every part's sources are known.
  context.subcktReader.preferLibraryDefinitions = Replace(run);
  const int generated = generate(context, section, flags);
  // Cleared before the error check, so that a failed generation does not leave the preference set
  // for later ones.
  context.subcktReader.preferLibraryDefinitions = false;
  if (generated) return generated;
  for (DrawingItem* part : PartsOf(context, run, section)) {
    const int definition = PartDefinition(part);
    if (definition < 0) continue;
    const ComponentTypeEntry& type = ComponentTypeRow(definition);
    if (run.options.LocalizeModels) {
      if (*GetAttributeText(part, kAttrIdModel)) LocalizePartModel(context, run, part, kAttrIdModel, type.modelType, section);
      // The timing model is looked up under the part type's own model type, whereas the I/O model
      // below has a fixed type of its own.
      if (*GetAttributeText(part, kAttrIdTimingModel))
        LocalizePartModel(context, run, part, kAttrIdTimingModel, type.modelType, section);
      if (*GetAttributeText(part, kAttrIdIoModel))
        LocalizePartModel(context, run, part, kAttrIdIoModel, kIoModelType, section);
    }
    // A part whose model attribute is the one with id 5 is taken as a subcircuit call.
    // LocalizeSubcircuit still returns early when no expansion belongs to the part.
    if (run.options.LocalizeSubcircuits && ModelAttributeOf(definition) == static_cast<std::int64_t>(kAttrIdName))
      LocalizeSubcircuit(context, run, section, *static_cast<ComponentItem*>(part));
  }
  return 0;
}

}  // namespace

bool LocalizeMacro(CThread& context, DrawingItem& part, bool replace, std::vector<int>& copied) {
  // The macro's circuit exists only as part of the expansion, so this must run after a generation
  // and before ClearGenerated.
  int instance = -1;
  for (int i = 2; i < context.instanceCount; ++i)
    if (context.instances[i].owner == &part && context.instances[i].macroCircuit) {
      instance = i;
      break;
    }
  if (instance < 0) return false;
  MacroInstance& record = context.instances[instance];
  // Parameters passed to the macro stay visible on the part.
  std::vector<std::pair<std::string, std::string>> passed;
  for (CNode* n = part.attributes.head; n; n = n->next) {
    auto* attribute = static_cast<AttributeNode*>(n);
    const char* name = GetAttributeName(attribute->identity);
    // The attribute "$XP GAIN" with value 10 becomes "Param:GAIN" with value 10. The pairs are
    // collected first, since SetAttribute may add to the list being walked.
    if (name && std::strncmp(name, "$XP ", 4) == 0)
      passed.emplace_back(std::string("Param:") + (name + 4), attribute->value ? attribute->value : "");
  }
  for (const auto& [name, value] : passed)
    if (AttributeNode* node = context.SetAttribute(&part, AttrName(name.c_str()), value.c_str(), false))
      node->displayFlags |= kAttrShowName | kAttrShowValue;
  CCirThread& macro = *record.macroCircuit;
  const std::string title = FileTitle(GetAttributeText(&part, kAttrIdFile));
  // Another part of the same macro file was handled in this run.
  for (int s : copied)
    if (s >= 0 && s < context.sectionCount && context.sections[s].Name && str_equal_nocase(context.sections[s].Name, title))
      return false;
  for (int s = 0; s < macro.sectionCount; ++s) {
    // The macro's first section takes the file's title and the others keep their own names. A
    // later section without a name is passed over.
    const std::string name = s == 0 ? title : (macro.sections[s].Name ? macro.sections[s].Name : "");
    if (name.empty()) continue;
    bool made = false;
    const int target = SectionNamed(context, name, &made);
    if (target < 0) return false;
    const bool filled = std::find(copied.begin(), copied.end(), target) != copied.end();
    // An existing section is emptied and refilled in replace mode, unless this run has filled it
    // already; clearing it again would discard that copy.
    if (!made) {
      if (!replace || filled) continue;
      ClearSection(context, target);
    }
    // Noted before the copy, so a section whose copy fails also counts as filled.
    copied.push_back(target);
    // FILE now holds the section's name in place of a path to the macro file.
    if (s == 0) context.SetAttribute(&part, kAttrIdFile, name.c_str(), false);
    if (CopySectionFrom(context, target, macro, s, true)) return false;
  }
  // From here the instance counts as coming from the circuit's own file.
  record.sourceIndex = context.fileNameIndex;
  return true;
}

// Hands back the dialog that was installed, so a caller can put its own in place for a while and
// restore the old one.
LocalizeDialog SetLocalizeDialog(LocalizeDialog dialog) {
  LocalizeDialog old = std::move(Dialog());
  Dialog() = std::move(dialog);
  return old;
}

int Localize(CThread& context, bool noDialog, bool withUndo) {
  // Nothing is started while a generation is running, and the result is 0 as for a command that
  // had nothing to do.
  if (Generation().busyCounter.load() > 0) return 0;
  LocalizeRun run;
  // Gathered before SetSelection below changes which parts are selected.
  std::vector<DrawingItem*> selected;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemComponent && (item->style.flags & kStyleSelected)) selected.push_back(item);
  }
  int section = -1;
  if (noDialog) {
    // The headless run starts from default options and leaves the stored settings untouched.
    run.options = LocalizeOptions{};
    run.options.LocalizeMode = kLocalizeKeepExisting;
  } else {
    run.options = LocalizeSettings();
    bool selectedOnly = false;
    // Cancelling returns here, before the options are stored and before an undo step is made.
    if (Dialog() && !Dialog()(context, run.options, !selected.empty(), selectedOnly)) return 0;
    LocalizeSettings() = run.options;
    if (selectedOnly && !selected.empty()) {
      section = selected.front()->place.section;
      for (DrawingItem* part : selected)
        if (part->place.section != section) {
          ReportMessage(&context, 0, "E", kMsgLocalizeSections);
          return 0;
        }
      run.selection = selected;
      run.selectionOnly = true;
    }
  }
  if (section < 0) {
    // Without a selection to go by, the first section that is not hidden is taken. If all are
    // hidden there is nothing to localize.
    section = 0;
    while (section < context.sectionCount && context.sections[section].Hidden) ++section;
    if (section >= context.sectionCount) return 0;
  }
  // Comes after the last early return and before the first change, so a refused command leaves no
  // undo step.
  if (withUndo && context.ownerDocument) context.ownerDocument->SaveUndo(kLocalizeUndoLabel);
  // Must be read before text goes in; RestoreTextPageScroll compares these lines with the ones
  // after the run.
  const InsertionLines lines = SetInsertionLines(context);
  if (IsSchematicContext(context)) context.SetSelection(-1, -1, 1, false);

  int result = 0;
  if (run.options.LocalizeMacros) {
    // The section being localized counts as filled from the start, so a macro with the same title
    // cannot clear it while its parts are being worked on.
    std::vector<int> copied = {section};
    bool any = false;
    result = LocalizeSectionMacros(context, run, section, copied, &any);
    // Runs after the macro pass and generates again, so it works with the FILE names that pass has
    // set. An error there skips this pass, but the closing steps below still run.
    if (result == 0) result = LocalizeSection(context, run, section);
  } else {
    result = LocalizeSection(context, run, section);
  }
  ClearGenerated(context, kClearAfterGenerate);

  RestoreTextPageScroll(context, lines);
  if (context.ownerDocument) context.ownerDocument->SetChanged();
  GenerationServices().RegenerateSections(context, -1, 0, 1);
  return result;
}

}  // namespace orvx
