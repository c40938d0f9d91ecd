/*
 * Expands macro parts and subcircuit calls of a circuit into numbered scopes and prepares its
 * nodes for the run. ExpandMacros drives the order: macro parts are copied in, scopes are mapped
 * to nodes, definitions are resolved, calls are expanded, digital interfaces are inserted and
 * nodes are numbered. The state shared by these steps is the context's item list, grid texts and
 * instance table, where indexes from 2 up are expanded instances. The remaining functions find
 * macro files, .MACRO statements and sections, detect recursion, and free all instances again.
 */
#include "engine/gen/macro_expansion.h"

#include <algorithm>
#include <exception>
#include <new>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_view.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/digital_interfaces.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/node_mapping.h"
#include "engine/gen/node_ties.h"
#include "engine/gen/subckt_reader.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/model_statement.h"

namespace orvx {

namespace {

// Ids of the messages and status prompts used below; the prompt texts are fetched from the
// program's string table.
constexpr int kMsgRecursiveMacro = 10878;
constexpr int kMsgUnclosedValueList = 10874;
constexpr int kMsgUnconnectedPins = 10877;
constexpr int kPromptExpandingCall = 17903;
constexpr int kPromptNumberingNodes = 17904;
constexpr int kPromptDigitalNodes = 17907;

// Does nothing without a status bar or when the string is empty. The first "%1" and "%2" in the
// string take the two values; a string without the marks is shown as it stands.
void ShowPrompt(int id, const std::string& first = {}, const std::string& second = {}) {
  if (!GetRunHost().StatusBarShown()) return;
  std::string text(ProgramString(id));
  if (text.empty()) return;
  for (const auto& [mark, value] : {std::pair{"%1", &first}, std::pair{"%2", &second}})
    if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, 2, *value);
  Services::Status().SetPrompt(text);
}

// A function-local static, so the expander exists from its first use, whatever the order in which
// other static objects are set up. An empty function means that none is registered.
MacroPartExpander& PartExpander() {
  static MacroPartExpander expander;
  return expander;
}

// Macro parts of a schematic: each is expanded into a new scope; the copies
// are appended to the item list, so macros inside macros are reached by the
// same walk.
int ExpandMacroParts(CThread& context, DrawingItem* single, bool searchAllowed) {
  // A non-null `single` limits the walk to that one part. Without a registered expander, the first
  // enabled macro part met ends the generation with an error.
  const int section = context.generation.currentSection;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (ComponentTypeOf(*item) != kRowMacro || !context.IsComponentEnabled(item, section)) continue;
    if (single && item != single) continue;
    auto& part = static_cast<ComponentItem&>(*item);
    if (const MacroPartExpander& expand = PartExpander()) {
      // The expander appends to the list being walked, so `next` is read only after it returns.
      if (const int r = expand(context, part, searchAllowed)) return r;
      continue;
    }
    const char* file = GetAttributeText(&part, kAttrIdFile);
    ReportMessage(&context, 0, "NF", item,
                  "#EThe macro part %s (%s) cannot be expanded: its circuit cannot be copied in.",
                  GetScopedPartName(&context, &part).c_str(), file ? file : "");
    return kErrAlreadyReported;
  }
  return 0;
}

// The scope mapping of a schematic: the top level and every instance made
// from a macro circuit, in index order (a scope's pins are mapped before the
// scopes inside it).
int MapSchematicScopes(CThread& context) {
  // The lower bound of 2 makes the top level, scope 1, mapped even when no instance exists. With
  // an instance count of 4 the scopes 1, 2 and 3 are visited.
  for (int scope = 1; scope < std::max(context.instanceCount, 2); ++scope) {
    // Instances without a macro circuit, such as those of subcircuit calls, are passed over.
    if (scope >= 2 && !context.instances[scope].macroCircuit) continue;
    if (const int r = MapScopeNodes(context, scope)) return r;
  }
  return 0;
}

// Expands enabled subcircuit calls in list order, and stops at the first error or when the user
// presses Escape. With `interfacesOnly` the walk takes just the items placed as digital
// interfaces, so calls expanded in an earlier pass are not expanded twice.
int ExpandSubcktCalls(CThread& context, DrawingItem* single, bool interfacesOnly = false) {
  IGenerationServices& services = GenerationServices();
  const int section = context.generation.currentSection;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (ComponentTypeOf(*item) != kRowSubckt || !context.IsComponentEnabled(item, section)) continue;
    if (single && item != single) continue;
    if (interfacesOnly && item->place.placeKind != kPlaceInterface) continue;
    if (!context.noKeyPolling && !services.NoPolling() && PollEscapeKey() == kKeyEscape) return kErrUserStop;
    auto& part = static_cast<ComponentItem&>(*item);
    const char* name = GetAttributeText(&part, kAttrIdName);
    ShowPrompt(kPromptExpandingCall, GetScopedPartName(&context, &part), name ? name : "");
    int result = ProcessSubckt(context, 0, part);
    // Other codes are reported here and turned into the already reported one, so that callers do
    // not report them again.
    if (result != 0 && result != kErrOutOfMemory && result != kErrAlreadyReported) {
      ReportMessage(&context, 0, "E", result);
      result = kErrAlreadyReported;
    }
    if (result) return result;
    // The last instance's row of definitions is resolved before the next call is processed.
    if (CDefineTable* table = context.definitions)
      if (const int r = table->ResolveRow(0, context.instanceCount - 1)) return r;
  }
  return 0;
}

}  // namespace

// Climbs from the instance through the scopes that hold its owner part, looking for an ancestor
// made from the same source. If instance 4 is a call of AMP placed in instance 3, and 3 is owned
// by a part in instance 2 that is also AMP, the climb goes 3, 2 and reports there. Top-level
// scopes and instances without an owner have nothing to check.
int CheckMacroRecursion(CThread& context, int instance) {
  if (instance < 2 || instance >= context.instanceCount) return 0;
  const MacroInstance& self = context.instances[instance];
  const DrawingItem* part = self.owner;
  if (!part) return 0;
  const std::string& name = context.subcktReader.Instance(instance).name;
  for (int s = part->place.macroInstance; s >= 1 && s < context.instanceCount;) {
    const MacroInstance& ancestor = context.instances[s];
    bool same = false;
    // A macro is the same when both source and shown section agree, so one section of a circuit
    // may use another section of it. Subcircuit calls are compared by name, without regard to
    // case.
    if (ancestor.kind == self.kind && self.kind == kRowMacro)
      same = ancestor.sourceIndex == self.sourceIndex && ancestor.shownSection == self.shownSection;
    else if (ancestor.kind == self.kind && self.kind == kRowSubckt)
      same = s >= 2 && str_equal_nocase(context.subcktReader.Instance(s).name, name);
    if (same) {
      const char* macro = self.kind == kRowMacro && name.empty() && self.name ? self.name : name.c_str();
      ReportMessage(&context, 0, "EN", kMsgRecursiveMacro, const_cast<DrawingItem*>(part), macro);
      return kErrAlreadyReported;
    }
    if (!ancestor.owner) break;
    s = ancestor.owner->place.macroInstance;
  }
  return 0;
}

// A return of -1 has two meanings, told apart by `result`: nonzero when memory ran out, which is
// already reported, and 0 when the splitting itself failed, which the caller has to report.
int SplitArgumentList(CThread& context, std::vector<std::string>& out, std::string_view text, int& result) {
  result = 0;
  try {
    return SplitArgumentList(out, text);
  } catch (const std::bad_alloc&) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    result = kErrAlreadyReported;
    return -1;
  }
}

// Hands back the previous expander, so a caller can restore it later.
MacroPartExpander SetMacroPartExpander(MacroPartExpander expander) {
  MacroPartExpander old = std::move(PartExpander());
  PartExpander() = std::move(expander);
  return old;
}

// The flags select the stages: kExpandCalls expands macro parts and calls, kExpandFinish inserts
// the interfaces and numbers the nodes. A non-null `single` confines the expansion of parts and
// calls to that item, but the interface calls are expanded for the whole circuit.
int ExpandMacros(CThread& context, int flags, DrawingItem* single) {
  try {
    // The pins of parts drawn on schematic pages hold their section's node
    // numbers: the scopes are mapped to generated nodes before any
    // subcircuit call reads the nodes of its pins.
    if (IsSchematicContext(context)) {
      // The top level's numbers are reset before the scopes are mapped afresh, and macro parts are
      // copied in between so that their scopes exist when the mapping runs.
      ResetTopLevelNodeNumbers(context);
      if (flags & kExpandCalls)
        if (const int r = ExpandMacroParts(context, single, !(flags & kExpandNoSearch))) return r;
      if (const int r = MapSchematicScopes(context)) {
        if (r == kErrOutOfMemory) {
          ReportMessage(&context, 0, "E", kErrOutOfMemory);
          return kErrAlreadyReported;
        }
        return r;
      }
    }
    if (flags & kExpandCalls) {
      // The top level's statements are all read: its definitions are
      // finished (a .PARAM made of others expanded) before parts and
      // subcircuit calls take them.
      if (CDefineTable* table = context.definitions)
        for (int row = 0; row < std::min(table->RowCount(), 2); ++row)
          if (const int r = table->ResolveRow(0, row)) return r;
      // Follows the scope mapping and the resolving of rows 0 and 1, since a call reads both its
      // pins' nodes and the definitions.
      if (const int r = ExpandSubcktCalls(context, single)) return r;
      if (flags & kExpandFinish) ShowPrompt(kPromptDigitalNodes);
    }
    // Mixed analog and digital nodes are split before the nodes are numbered.
    const bool exporting = context.definitions && context.definitions->exportMode;
    if (flags & kExpandFinish) {
      if (const int r = InsertDigitalInterfaces(context)) return r;
      // The interface subcircuits just placed are expanded like every call
      // (an exported netlist keeps them as calls).
      if ((flags & kExpandCalls) && !exporting && !context.generation.netlistExport)
        if (const int r = ExpandSubcktCalls(context, nullptr, true)) return r;
    }
    // An export through the definitions table ends without numbering; `netlistExport` alone
    // suppresses just the expansion of the interface calls above.
    if (!exporting && (flags & kExpandFinish)) {
      ShowPrompt(kPromptNumberingNodes);
      return NumberAnalogDigitalNodes(context, false);
    }
    return 0;
  } catch (std::exception& e) {
    // The function's name is added to the error's trace and the same exception goes on to the
    // caller.
    AppendErrorStack(e, "CThread::ExpandMacros");
    throw;
  }
}

namespace {

// Blanks are trimmed outside and inside the quotes: `" amp.mac "` yields `amp.mac`. A lone quote
// character is kept, because a pair needs two. The result is a view into the argument, which must
// outlive it.
std::string_view Unquoted(std::string_view name) {
  name = str_trim_blanks(name);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = str_trim_blanks(name.substr(1, name.size() - 2));
  return name;
}

// Looks at the file name without its folder, so a dot in a folder's name does not count as an
// extension.
bool HasExtension(std::string_view name) { return GetFileName(name).find('.') != std::string::npos; }

}  // namespace

// The name is replaced by the found path on success; otherwise it stays as written, without
// quotes. For "amp" the search tries amp.MAC and then amp.CIR, so the macro file wins when both
// exist. A name with an extension is searched for just as it is. `tried` collects the searched
// places for a later message.
void ResolveMacroFileName(std::string& name, std::vector<std::string>* tried) {
  name = std::string(Unquoted(name));
  if (name.empty()) return;
  std::vector<std::string> folders;
  std::vector<std::string>* collect = tried ? tried : &folders;
  if (HasExtension(name)) {
    std::string found = name;
    if (FindFileInPaths(found, kPathLibrary, nullptr, collect) == 0) name = found;
    return;
  }
  for (const char* extension : {".MAC", ".CIR"}) {
    std::string found = name + extension;
    if (FindFileInPaths(found, kPathLibrary, nullptr, collect) == 0) {
      name = found;
      return;
    }
  }
}

// Splits a text such as `amp.mac(1k, 2)` into the file and its supplied values. Without a
// `supplied` list the parentheses are not looked for and stay in the name. A return of 0 does not
// mean that the file exists: the search result is not passed on, so the caller has to check.
int ResolveMacroFile(CThread& context, std::string_view text, std::string& fileName, std::string& title,
                     std::vector<std::string>* supplied, DrawingItem* part) {
  std::string_view name = text;
  if (supplied) {
    supplied->clear();
    if (const std::size_t open = text.find('('); open != std::string_view::npos) {
      name = text.substr(0, open);
      int result = 0;
      // The splitter gets the text after the opening parenthesis, closing one included: `1k, 2)`.
      if (SplitArgumentList(context, *supplied, text.substr(open + 1), result) < 0) {
        if (result) return result;
        ReportMessage(&context, 0, "EN", kMsgUnclosedValueList, part, std::string(text).c_str());
        return kErrAlreadyReported;
      }
    }
  }
  fileName = std::string(Unquoted(name));
  // Taken before the search, so the title comes from the name as written and not from the path
  // found.
  title = GetFileTitle(fileName);
  ResolveMacroFileName(fileName);
  return 0;
}

void ReportMacroFileNotFound(CThread& context, DrawingItem* part, const std::string& name) {
  std::vector<std::string> tried;
  std::string searched = name;
  // The search is repeated just to collect the places tried. It works on a copy, since it may
  // change its argument and the message shows the name as given.
  ResolveMacroFileName(searched, &tried);
  std::string folders;
  AppendTriedPaths(folders, tried);
  ReportMessage(&context, 0, "ENM", kErrNoSuchFile, part, "", folders.c_str(), name.c_str());
}

// An entry of -1 marks a pin without a connection. For a part without a definition, a map of {3,
// -1, 5, -1} lists "2, 4", pins being counted from 1. All such pins go into one message; 0 means
// there were none.
int ReportUnconnectedPins(CThread& context, ComponentItem& part, const std::vector<int>& pinMap) {
  std::string list;
  for (std::size_t pin = 0; pin < pinMap.size(); ++pin) {
    if (pinMap[pin] != -1) continue;
    if (!list.empty()) list += ", ";
    list += part.definition ? part.definition->GetPinName(static_cast<int>(pin)) : std::to_string(pin + 1);
  }
  if (list.empty()) return 0;
  ReportMessage(&context, 0, "EN", kMsgUnconnectedPins, static_cast<DrawingItem*>(&part), list.c_str());
  return kErrAlreadyReported;
}

void FreeMacroInstances(CThread& context) {
  ReleaseLentLevels(context);  // no window keeps drawing what goes here
  // The parts and texts copied into macro instances go with them, so that a
  // later generation copies the macro afresh.
  for (CNode* n = context.items.head; n;) {
    auto* item = static_cast<DrawingItem*>(n);
    // The successor is read first because the item may be deleted below.
    n = n->next;
    // Items of the top level stay, and so do those whose place is not in a drawing.
    if (item->place.macroInstance >= 2 && item->place.placeKind == kPlaceDrawingItem)
      context.DeleteItem(item);
  }
  for (CNode* n = context.gridTexts.head; n;) {
    auto* text = static_cast<GridTextItem*>(n);
    n = n->next;
    if (text->place.macroInstance >= 2) context.DeleteGridText(text);
  }
  // Starts at 0, so the entries of the global and top-level scopes are cleared too. Sections and
  // name are freed before the entry is overwritten, which would lose their pointers.
  for (int i = 0; i < context.instanceCount; ++i) {
    FreeSectionArray(&context.instances[i].sections, &context.instances[i].sectionCount);
    str_free(&context.instances[i].name);
    context.instances[i] = MacroInstance{};
    context.instances[i].sourceIndex = -1;
  }
  context.instanceCount = 0;
  context.subcktReader.ClearInstances();
  context.generatedNodes.scopeNodes.clear();
  FreeNodeTies(context);
}

// The new text belongs to the context's list, and the returned pointer is borrowed. If the text
// cannot be copied, the item is taken out again, so no entry without a text remains; null means
// failure.
GridTextItem* AddGridText(CThread& context, std::string_view text, int scope) {
  GridTextItem* item = context.NewGridTextInInstance(scope);
  if (!item) return nullptr;
  item->place.macroInstance = scope;
  item->block.text = str_dup(std::string(text).c_str());
  if (!item->block.text) {
    context.gridTexts.RemoveAndFree(item);
    return nullptr;
  }
  item->UpdateFlags();
  return item;
}

// A negative section stands for the one being generated.
bool IsTextActive(const CThread& context, const GridTextItem& text, int section) {
  return context.IsGridTextEnabled(&text, section < 0 ? context.generation.currentSection : section);
}

// Searches the active texts in the part's own scope for a .MACRO statement of the given name,
// without regard to case. For the name "amp", ".MACRO AMP opamp(10k)" sets `text` to "opamp(10k)".
// The first match in list order wins; without one, `text` is unchanged and null is returned.
GridTextItem* FindMacroStatement(CThread& context, std::string& text, std::string_view name,
                                 const DrawingItem& part) {
  constexpr std::string_view kKeyword = ".MACRO";
  constexpr std::size_t kMostText = 685;
  const int scope = part.place.macroInstance;
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* item = static_cast<GridTextItem*>(n);
    if (item->place.macroInstance != scope || !item->block.text || !IsTextActive(context, *item, -1))
      continue;
    std::string_view line = str_trim_blanks(item->block.text);
    // The length test makes sure there is a character after the keyword to look at; it must be a
    // blank or tab, so ".MACROS" is not taken for the statement.
    if (line.size() <= kKeyword.size() || !str_equal_nocase(line.substr(0, kKeyword.size()), kKeyword) ||
        (line[kKeyword.size()] != ' ' && line[kKeyword.size()] != '\t'))
      continue;
    line = str_trim_blanks(line.substr(kKeyword.size()));
    const std::size_t end = line.find_first_of(" \t");
    if (!str_equal_nocase(line.substr(0, end), name)) continue;
    const std::string_view rest =
        end == std::string_view::npos ? std::string_view() : str_trim_blanks(line.substr(end));
    // Longer definitions are cut after 685 characters.
    text = std::string(rest.substr(0, kMostText));
    return item;
  }
  return nullptr;
}

int FindMacroSection(const CThread& context, const DrawingItem& part, std::string_view name) {
  int count = 0;
  const int scope = part.place.macroInstance;
  // A part copied into a macro's scope looks in the macro's own circuit (the
  // instance keeps only the expanded section with its pages).
  const CCirThread* circuit = &context;
  if (scope > 1 && scope < context.instanceCount && context.instances[scope].macroCircuit)
    circuit = context.instances[scope].macroCircuit;
  const CircuitSection* sections = circuit->GetSections(&count);
  // Sections without pages or without a name cannot be chosen; the index returned counts them all
  // the same.
  for (int i = 0; sections && i < count; ++i)
    if (sections[i].pageCount > 0 && sections[i].Name && str_equal_nocase(sections[i].Name, name)) return i;
  return -1;
}

// The owner is compared by address, so two parts with equal names stay distinct. The search starts
// at 2, past the global and top-level entries, and gives -1 for a part that was not expanded.
int FindMacroInstanceOf(const CThread& context, const DrawingItem& part) {
  for (int i = 2; i < context.instanceCount; ++i)
    if (context.instances[i].owner == &part) return i;
  return -1;
}

}  // namespace orvx
