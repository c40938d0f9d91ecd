/*
 * Builds the text listing of a generated circuit and puts it on the top level's info page.
 * WriteInfoPage fills an InfoListing with options and the circuit's file name, and BuildListing
 * then walks the global scope, the top level and the macro instances, calling ListScope for each.
 * The list functions append to one output string and, as they go, record the files they meet in
 * usedFiles, so the file section has to be written near the end. AppendRunInfo later puts run
 * results behind the stored listing length and has the page copied to a shown macro. Data from
 * elsewhere in the program comes through replaceable hooks.
 */
#include "engine/gen/info_listing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/numbers/evaluate_text.h"
#include "core/resources/resource_texts.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/array_statement.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/passives.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

constexpr const char* kIndent = "    ";
constexpr const char* kNewLine = "\r\n";

// Guards g_hooks only. It is separate from g_pageLock, so replacing hooks never waits for a page
// text to be set.
std::mutex g_hooksLock;
InfoListingHooks g_hooks;
std::mutex g_pageLock;  // setting the page text and the listing length

// Returns a copy, so callers run the callbacks after the lock is released. A callback may
// therefore call SetInfoListingHooks without deadlock, and a listing in progress goes on with the
// hooks it copied.
InfoListingHooks Hooks() {
  std::lock_guard<std::mutex> guard(g_hooksLock);
  return g_hooks;
}

// A negative index means no file and gives an empty string, as does an index without a name.
// Callers compare or test the result for empty and never handle a null.
std::string SourceFile(int index) {
  const char* name = index >= 0 ? GetSourceName(index) : nullptr;
  return name ? name : "";
}

// Looks only at what follows the last dot, in any letter case: "amp.cir" gives "CIR" and counts,
// while a name with no dot does not.
bool IsSchematicFile(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = str_upper_copy(name.substr(dot + 1));
  return extension == "CIR" || extension == "MAC";
}

// Any kind other than the two named falls to .DEFINE. ListDefinitions handles kPassedKind before
// calling here, because that label comes from the string resources.
const char* DefinitionLabel(int kind) {
  switch (kind) {
    case kParamKind:
      return ".PARAM";
    case kFuncKind:
      return ".FUNC";
    default:
      return ".DEFINE";
  }
}

// An item of scope 0 belongs to the pass of its file; the circuit's own
// items (no file, or the circuit's) to the pass with -1.
bool InSourcePass(const SourcePos& place, int scope, int sourceIndex, const InfoListing& listing) {
  // Only scope 0 is split by file. For the top level and the instances the sourceIndex argument
  // has no effect, which is why ListScope gets -1 for them.
  if (scope != 0) return true;
  // An item may carry the circuit's own file index instead of a negative one, so the file name is
  // compared too. Excluding such items from the indexed passes keeps an item from being listed
  // under two headings: with the circuit at index 3, a definition with fileIndex 3 shows in the -1
  // pass and not in a pass for 3.
  const bool own = place.fileIndex < 0 || SourceFile(place.fileIndex) == listing.circuitFile;
  return sourceIndex < 0 ? own : (!own && place.fileIndex == sourceIndex);
}

void AppendUsedSuffix(std::string& out, bool used) {
  out += FormatWithStringId(used ? kStrUsed : kStrNotUsed);
}

}  // namespace

// Swaps the new hooks in and hands the previous set back, so a caller can keep it and restore it
// later.
InfoListingHooks SetInfoListingHooks(InfoListingHooks hooks) {
  std::lock_guard<std::mutex> guard(g_hooksLock);
  std::swap(g_hooks, hooks);
  return hooks;
}

// The resource text is itself the format string, so the arguments must agree in number and order
// with the placeholders of the text behind the id. Changing such a text means checking its
// callers.
std::string FormatWithStringId(int id, std::initializer_list<ReportArg> args) {
  char buffer[1024];
  LoadResText(buffer, sizeof buffer, id);
  const std::vector<ReportArg> pack(args);
  return FormatReportText(buffer, std::span<const ReportArg>(pack.data(), pack.size()));
}

// Keeps the order of first use and the first spelling: "A.LIB" after "a.lib" adds nothing. Empty
// names are dropped here, so callers can pass the result of SourceFile or ExistingFile unchecked.
void InfoListing::AddUsedFile(const std::string& name) {
  if (name.empty()) return;
  for (const std::string& file : usedFiles)
    if (str_equal_nocase(file, name)) return;
  usedFiles.push_back(name);
}

// Names the page as "section:page", or as the page alone when the circuit has fewer than two
// sections. Indexes outside the current sections or pages give the page-missing text instead of
// reading past the arrays.
std::string DescribeLocation(CThread& context, int scope, int section, int page) {
  int count = 0;
  // Scope 0 holds global items, whose positions are looked up among the sections of the top level,
  // scope 1.
  CircuitSection* sections = context.GetSectionsOf(scope < 1 ? 1 : scope, &count);
  if (!sections || section < 0 || section >= count || page < 0 || page >= sections[section].pageCount)
    return FormatWithStringId(kStrPageMissing);
  const char* pageName = sections[section].pages[page].Name ? sections[section].pages[page].Name : "";
  if (count < 2) return pageName;
  const char* sectionName = sections[section].Name ? sections[section].Name : "";
  return std::string(sectionName) + ":" + pageName;
}

// Writes only what the reader can't infer from ownerFile. An item on a schematic page gets its
// location, with the file name added when it comes from another file. An item of a text file gets
// the file name if that differs, and nothing at all when it stands in ownerFile itself.
void DescribeSource(CThread& context, std::string& out, const SourcePos& place,
                    const std::string& ownerFile) {
  const std::string file = place.fileIndex >= 0 ? SourceFile(place.fileIndex) : ownerFile;
  // The document kind is consulted only for items without a file, so an unsaved or oddly named
  // schematic still gets page locations.
  const bool schematic =
      IsSchematicFile(file) || (place.fileIndex < 0 && context.documentKind == kDocSchematic);
  if (schematic) {
    const std::string location = DescribeLocation(context, place.macroInstance, place.section, place.page);
    if (str_equal_nocase(file, ownerFile))
      out += FormatWithStringId(kStrLocation, {location});
    else
      out += FormatWithStringId(kStrLocationInFile, {file, location});
  } else if (!str_equal_nocase(file, ownerFile)) {
    out += FormatWithStringId(kStrFromFile, {file});
  }
}

// Writes one line per definition in the table's row for the scope. A scope without a row is normal
// and writes nothing. Entries with an empty value are skipped, and unused ones appear only with
// listAll.
void ListDefinitions(CThread& context, InfoListing& listing, std::string& out, int scope, int sourceIndex) {
  CDefineTable* table = context.definitions;
  if (!table || scope < 0 || scope >= table->RowCount()) return;
  for (const DefineEntry& e : table->rows[static_cast<std::size_t>(scope)]) {
    if (e.value.empty() || !InSourcePass(e.place, scope, sourceIndex, listing)) continue;
    if (!e.used && !listing.options.listAll) continue;
    std::string value = e.value;
    // Stored values hold marker characters in place of some parentheses. They are turned back on a
    // copy, because the table's own text must keep its markers.
    for (char& c : value) c = c == kMarkOpen ? '(' : c == kMarkClose ? ')' : c;
    std::string parameters;
    if (!e.params.empty()) {
      parameters = "(";
      for (std::size_t k = 0; k < e.params.size(); ++k) parameters += (k ? "," : "") + e.params[k];
      parameters += ")";
    }
    const std::string label =
        e.kind == kPassedKind ? FormatWithStringId(kStrPassedLabel) : std::string(DefinitionLabel(e.kind));
    out += FormatReportText("%s%s '%s%s' '%s'",
                            std::initializer_list<ReportArg>{kIndent, label, e.name, parameters, value});
    // A passed parameter is located by the place recorded in its entry, always as a page. Other
    // kinds go through DescribeSource, which may name a file or write nothing.
    if (e.kind == kPassedKind)
      out += FormatWithStringId(
          kStrPassedAt, {DescribeLocation(context, e.place.macroInstance, e.place.section, e.place.page)});
    else
      DescribeSource(context, out, e.place, listing.circuitFile);
    AppendUsedSuffix(out, e.used != 0);
    if (e.builtinName) out += " Overwrites the internal Orvane function or constant";
    out += kNewLine;
    // Only a used definition makes its file count as used. With listAll an unused one is printed,
    // yet its file is not added on its account.
    if (e.used)
      listing.AddUsedFile(e.place.fileIndex >= 0 ? SourceFile(e.place.fileIndex) : listing.circuitFile);
  }
}

namespace {

// The indexes of a list's entries of one scope, in list order; the table by
// scope is made at the first call.
template <class List, class ScopeOf>
const std::vector<int>& EntriesOfScope(std::vector<std::vector<int>>& byScope, bool& indexed, const List& list,
                                       int scope, ScopeOf scopeOf) {
  // Static because the function returns a reference; a scope without entries needs an empty vector
  // that outlives the call.
  static const std::vector<int> kNone;
  // The table is built once and not refreshed, so the list must not change while one InfoListing
  // is in use. After that byScope is no longer resized, and the returned references stay valid.
  // Indexing saves a pass over the whole list for every instance.
  if (!indexed) {
    byScope.clear();
    for (std::size_t k = 0; k < list.size(); ++k) {
      const int s = scopeOf(list[k]);
      // Entries with a negative scope belong to no scope and are left out; used as an index they
      // would wrap to a huge size.
      if (s < 0) continue;
      if (byScope.size() <= static_cast<std::size_t>(s)) byScope.resize(static_cast<std::size_t>(s) + 1);
      byScope[static_cast<std::size_t>(s)].push_back(static_cast<int>(k));
    }
    indexed = true;
  }
  return scope >= 0 && static_cast<std::size_t>(scope) < byScope.size() ? byScope[static_cast<std::size_t>(scope)]
                                                                         : kNone;
}

}  // namespace

// Lists the .VAR and .ARRAY records of a scope. The element text is gathered first and placed
// afterwards: a .VAR has it on the same line, right after the name, while an .ARRAY has a header
// line with dimensions, place and use, followed by one line per element.
void ListArrays(CThread& context, InfoListing& listing, std::string& out, int scope, int sourceIndex) {
  const ArrayList& arrays = CurrentArrays(context);
  for (const int k : EntriesOfScope(listing.arraysByScope, listing.arraysIndexed, arrays, scope,
                                    [](const ArrayDefinition& a) { return a.Scope(); })) {
    const ArrayDefinition& record = arrays[static_cast<std::size_t>(k)];
    if (record.name.empty()) continue;
    if (!InSourcePass(record.place, scope, sourceIndex, listing)) continue;
    if (!record.used && !listing.options.listAll) continue;
    const bool isVar = record.kind == kDotVar;
    std::string elements;
    // Runs beside the flat element number as a counter with one digit per dimension, so the
    // subscripts need no division.
    std::vector<int> index(record.dimensions.size(), 0);
    for (std::size_t flat = 0; flat < record.elements.size(); ++flat) {
      const ArrayElement& e = record.elements[flat];
      std::string indexText = " ";
      if (!isVar) {
        indexText = "        (";
        for (std::size_t k = 0; k < index.size(); ++k) indexText += (k ? "," : "") + std::to_string(index[k]);
        indexText += ")=";
      }
      // Starts from the stored value, which is final for a constant element. Other elements are
      // evaluated now with the current context, and the result goes into this copy, leaving the
      // record unchanged.
      double value[2] = {e.value[0], e.value[1]};
      std::optional<std::string> error;
      if (!e.constant) {
        // An element without text is not evaluated: it has no error, its value is set to 0 and it
        // is shown as 'NA'.
        error = e.text.empty() ? std::nullopt : EvaluateText(value, e.text.c_str(), &context, 0, 0);
        if (e.text.empty()) value[0] = value[1] = 0;
      }
      const char* text = e.text.empty() ? "NA" : e.text.c_str();
      if (error) {
        std::string message = *error;
        // A message that starts with '%' or '#' loses its first two characters, so the prefix does
        // not show up in the listing. The size test keeps a one-character message whole.
        if (message.size() >= 2 && (message[0] == '%' || message[0] == '#')) message.erase(0, 2);
        elements +=
            FormatReportText("%s'%s' = %s", std::initializer_list<ReportArg>{indexText, text, message});
      } else if (value[1] != 0) {
        elements += FormatReportText("%s'%s'=r=%g i=%g",
                                     std::initializer_list<ReportArg>{indexText, text, value[0], value[1]});
      } else {
        elements +=
            FormatReportText("%s'%s'=%g", std::initializer_list<ReportArg>{indexText, text, value[0]});
      }
      elements += e.constant ? " is constant" : " is dynamic";
      if (!isVar) elements += kNewLine;
      // Steps the subscripts with the last one running fastest. For dimensions 2,3 the order is
      // (0,0), (0,1), (0,2), (1,0): at (0,2) the last digit reaches 3, is set to 0 and carries
      // into the first. This must match the order of record.elements.
      for (int k = static_cast<int>(index.size()) - 1; k >= 0; --k) {
        if (++index[static_cast<std::size_t>(k)] < record.dimensions[static_cast<std::size_t>(k)]) break;
        index[static_cast<std::size_t>(k)] = 0;
      }
    }
    if (isVar) {
      out += FormatReportText("%s%s '%s'", std::initializer_list<ReportArg>{kIndent, ".VAR", record.name}) +
             elements;
    } else {
      std::string dimensions;
      for (std::size_t k = 0; k < record.dimensions.size(); ++k)
        dimensions += (k ? "," : "") + std::to_string(record.dimensions[k]);
      out += FormatReportText("%s%s '%s(%s)'",
                              std::initializer_list<ReportArg>{kIndent, ".ARRAY", record.name, dimensions});
    }
    DescribeSource(context, out, record.place, listing.circuitFile);
    AppendUsedSuffix(out, record.used != 0);
    out += kNewLine;
    if (!isVar) out += elements;
  }
}

// Goes through the scope's models twice, first to measure the columns and then to write them. Both
// passes use the same filter, so a model that is not listed cannot widen a column.
void ListModels(CThread& context, InfoListing& listing, std::string& out, int scope, int sourceIndex) {
  const ModelList& list = CurrentModelList(context);
  auto wanted = [&](const ModelListEntry& e) {
    return e.place.macroInstance == scope && InSourcePass(e.place, scope, sourceIndex, listing) &&
           (e.bound || listing.options.listAll);
  };
  // Builds the name column, with the AKO parent when there is one. The width pass and the writing
  // pass both call it, so the measured text is exactly the text written.
  auto quotedName = [](const ModelListEntry& e) {
    std::string name = "'" + e.name + "'";
    if (e.hasAkoParent)
      name += FormatReportText(" AKO:'%s'", std::initializer_list<ReportArg>{e.akoParentName});
    return name;
  };
  auto keyword = [](const ModelListEntry& e) {
    const char* k = ModelTypeRow(e.modelType).Keyword;
    return "'" + std::string(k ? k : "") + "'";
  };
  const std::vector<int>& ofScope = EntriesOfScope(listing.modelsByScope, listing.modelsIndexed, list.entries, scope,
                                                   [](const ModelListEntry& e) { return e.place.macroInstance; });
  int width1 = 0, width2 = 0;
  for (const int k : ofScope) {
    const ModelListEntry& e = list.entries[static_cast<std::size_t>(k)];
    if (!wanted(e)) continue;
    // The width is that of the longest cell plus two blanks. If the longest name is D1N4148, its
    // quoted form has 9 characters and the column gets 11; shorter names are padded to the same
    // width by %-*s.
    width1 = std::max(width1, static_cast<int>(quotedName(e).size()) + 2);
    width2 = std::max(width2, static_cast<int>(keyword(e).size()) + 2);
  }
  for (const int k : ofScope) {
    const ModelListEntry& e = list.entries[static_cast<std::size_t>(k)];
    if (!wanted(e)) continue;
    const char* description = ModelTypeRow(e.modelType).Description;
    out += FormatReportText("%s.model %-*s %-*s '%s'",
                            std::initializer_list<ReportArg>{kIndent, width1, quotedName(e), width2,
                                                             keyword(e), description ? description : ""});
    const std::string file = e.place.fileIndex >= 0 ? SourceFile(e.place.fileIndex) : listing.circuitFile;
    if (!str_equal_nocase(file, listing.circuitFile)) out += FormatWithStringId(kStrFromFile, {file});
    if (e.place.fileIndex >= 0 && GetSourceFlag(e.place.fileIndex)) out += " Protected";
    if (e.place.placeKind == kPlaceGridText)
      out +=
          FormatWithStringId(kStrLocation, {DescribeLocation(context, scope, e.place.section, e.place.page)});
    AppendUsedSuffix(out, e.bound != 0);
    out += kNewLine;
    // As with definitions, only a bound model counts its file as used, even when listAll prints
    // the others.
    if (e.bound) listing.AddUsedFile(file);
  }
}

namespace {

// Writes the enabled kinds for one scope in a fixed order. The measurement hook gets the scope but
// no source index, so it can't tell apart the passes made over scope 0.
void ListScope(CThread& context, InfoListing& listing, std::string& out, int scope, int sourceIndex) {
  if (listing.options.definitions) ListDefinitions(context, listing, out, scope, sourceIndex);
  if (listing.options.arrays) ListArrays(context, listing, out, scope, sourceIndex);
  if (listing.options.models) ListModels(context, listing, out, scope, sourceIndex);
  const InfoListingHooks hooks = Hooks();
  if (listing.options.measurements && hooks.measurements)
    for (const std::string& line : hooks.measurements(context, scope)) out += kIndent + line + kNewLine;
}

// The instance whose name is the scope path before the last dot (the first
// of that name), or 0. Built once per listing: a lookup per instance and
// level keeps a listing of many instances linear.
class InstanceParents {
 public:
  // The map's keys are views into the instance names, not copies, so the names must stay in place
  // while this object lives. Index 2 is the first macro instance, and emplace keeps the first
  // index when a name occurs twice.
  explicit InstanceParents(const CThread& context) : context_(context) {
    for (int i = 2; context.instances && i < context.instanceCount; ++i)
      if (const char* name = context.instances[i].name) byName_.emplace(std::string_view(name), i);
  }
  // For "X1.X2.X3" it looks up "X1.X2". A result of 0 means the instance has no dot in its name,
  // has no name, or its parent is not among the instances.
  int Of(int index) const {
    const char* name = context_.instances[index].name;
    if (!name) return 0;
    const std::string_view path(name);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const auto found = byName_.find(path.substr(0, dot));
    return found == byName_.end() ? 0 : found->second;
  }

 private:
  const CThread& context_;
  std::unordered_map<std::string_view, int> byName_;
};

// Protection can come from the instance itself or from the flag of the source file its macro was
// read from; either one is enough.
bool IsProtectedInstance(const MacroInstance& m) {
  return m.protectedMark || (m.sourceIndex >= 0 && GetSourceFlag(m.sourceIndex));
}

// Whether an instance lies inside a password-protected one.
bool InsideProtectedInstance(const CThread& context, const InstanceParents& parents, int index) {
  // Starts at the parent, so a protected instance is not counted as inside itself: BuildListing
  // still writes its heading and hides just its contents. Every parent name is shorter than the
  // child's, and the step count bounds the walk besides.
  for (int parent = parents.Of(index), steps = 0; parent > 1 && steps < context.instanceCount;
       parent = parents.Of(parent), ++steps)
    if (IsProtectedInstance(context.instances[parent])) return true;
  return false;
}

// An instance of an analog/digital interface part that generation inserted:
// the interface description its JUCTION attribute holds (node, other names;
// the digital parts; the new node), written first, third, second.
void ListInterfacePart(const MacroInstance& m, std::string& out) {
  out += std::string(kIndent) + FormatWithStringId(kStrInterfacePart) + kNewLine;
  const char* text = GetAttributeText(m.owner, AttrName("JUCTION"));
  if (!text || !*text) return;
  std::string pieces[3];
  const std::string_view all(text);
  std::size_t from = 0;
  // The first two pieces end at a line feed and the third takes all that is left. "a\r\nb\r\nc"
  // gives a, b and c, since a trailing carriage return is removed from each. With fewer lines the
  // remaining pieces stay empty.
  for (int k = 0; k < 3 && from <= all.size(); ++k) {
    const std::size_t end = k < 2 ? all.find('\n', from) : std::string_view::npos;
    pieces[k] = std::string(all.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (!pieces[k].empty() && pieces[k].back() == '\r') pieces[k].pop_back();
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  out += FormatWithStringId(kStrInterfaceDescription, {kIndent, pieces[0], pieces[2], pieces[1]}) + kNewLine;
}

// A file named in an attribute, found beside the document or in the search
// paths; empty when it does not exist.
std::string ExistingFile(std::string name, int kind, const std::string& documentFolder) {
  // Quotes are removed only as a matching pair, so a name with a quote at one end is searched as
  // it stands.
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  if (name.empty() ||
      FindFileInPaths(name, kind, documentFolder.empty() ? nullptr : documentFolder.c_str()) != 0)
    return {};
  // The error_code form reports a failed file query as false instead of throwing. A folder of that
  // name is rejected as well, because only a regular file is accepted.
  std::error_code error;
  return std::filesystem::is_regular_file(name, error) ? name : std::string();
}

// Items of the top level are always covered; those inside macro instances only if the instances
// themselves are listed.
bool ListedScope(const InfoListing& listing, const DrawingItem* item) {
  return item->place.macroInstance <= 1 || listing.options.instances;
}

// The files the generated circuit reads besides its texts: device data
// files, WAV sources (each with its description), the FSV tables of
// resistors, capacitors and inductors, and the pictures on the pages.
void ListDataFiles(CThread& context, InfoListing& listing, std::string& out) {
  const InfoListingHooks hooks = Hooks();
  if (hooks.dataFiles) {
    const InfoDataFiles files = hooks.dataFiles(context, listing.options.instances);
    for (const std::string& file : files.files) listing.AddUsedFile(file);
    for (std::size_t k = 0; k < files.wavSources.size(); ++k) {
      if (k == 0) out += "\nWAV File Sources:\n";
      out += files.wavSources[k].description;
      std::error_code error;
      // WAV sources are described even if their file is absent, but only an existing file enters
      // the list of used files.
      if (!files.wavSources[k].file.empty() && std::filesystem::exists(files.wavSources[k].file, error))
        listing.AddUsedFile(files.wavSources[k].file);
    }
  }
  const std::string document = listing.circuitFile;
  const std::size_t slash = document.find_last_of("/\\");
  // The folder of the document is the starting place for relative names: "work/amp.cir" gives
  // "work". A document without a path gives an empty folder, which ExistingFile passes on as null.
  const std::string folder = slash == std::string::npos ? std::string() : document.substr(0, slash);
  const int section = context.generation.currentSection;
  for (CNode* node = context.items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (!ListedScope(listing, item) || !context.IsComponentEnabled(item, section)) continue;
    if (item->kind == kItemComponent) {
      const auto* part = static_cast<ComponentItem*>(item);
      // A part without a definition gets type 0, which is none of the three types tested next, so
      // it is skipped.
      const int type = part->definition ? part->definition->type : 0;
      if (type != kTypeResistor && type != kTypeCapacitor && type != kTypeInductor) continue;
      const char* table = GetAttributeText(item, kAttrIdFsv);
      if (table && *table) listing.AddUsedFile(ExistingFile(table, kPathData, folder));
    } else if (item->kind == kItemGraphicObject) {
      const auto* object = static_cast<GraphicObjectItem*>(item);
      if (object->objectType == kObjectPicture && object->picture)
        listing.AddUsedFile(ExistingFile(object->picture->sourceName, kPathPicture, folder));
    }
  }
}

// Enabled parts with a WARNING attribute, under their own heading.
void ListPartWarnings(CThread& context, const InfoListing& listing, std::string& out) {
  const int section = context.generation.currentSection;
  bool first = true;
  for (CNode* node = context.items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (item->kind != kItemComponent || !ListedScope(listing, item) || !context.IsComponentEnabled(item, section))
      continue;
    const char* warning = GetAttributeText(item, kAttrIdWarning);
    if (!warning || !*warning) continue;
    // The heading waits for the first warning, so a circuit without any gets no empty section.
    if (first) out += kNewLine + FormatWithStringId(kStrPartWarnings) + kNewLine;
    first = false;
    const std::string name = GetScopedPartName(&context, item);
    out += FormatReportText("%s%s %s\r\n", std::initializer_list<ReportArg>{kIndent, name, warning});
  }
}

// Assembles the sections in their printed order. The calls also fill listing.usedFiles, so
// anything that adds a file has to run before the files section is written.
std::string BuildListing(CThread& context, InfoListing& listing) {
  std::string out;
  const InfoListingHooks hooks = Hooks();
  if (listing.options.heading) out += FormatWithStringId(kStrListingHeading);
  if (listing.options.systemInformation && hooks.systemInformation) {
    out += kNewLine + FormatWithStringId(kStrSystemInformation) + kNewLine;
    for (const std::string& line : hooks.systemInformation()) out += kIndent + line + kNewLine;
  }
  // Global scope: the circuit's own items, then those of the measurement
  // library, then the global definitions of every other file that is not a
  // macro instance's.
  out += kNewLine + FormatWithStringId(kStrGlobalHeading, {listing.circuitFile}) + kNewLine;
  ListScope(context, listing, out, 0, -1);
  const std::string measureLibrary = MeasureLibraryPath();
  // Find gives the library's index in the source name table. When it is negative the heading is
  // still written but the list is skipped, since passing -1 to ListScope would list the circuit's
  // own global items a second time.
  const int measureIndex = measureLibrary.empty() ? -1 : GetSourceNameTable().Find(measureLibrary.c_str());
  if (!measureLibrary.empty()) {
    out += kNewLine + FormatWithStringId(kStrGlobalHeading, {measureLibrary}) + kNewLine;
    if (measureIndex >= 0) ListScope(context, listing, out, 0, measureIndex);
  }
  // Files of macro instances are collected so that the search below can leave them out of the
  // other global files.
  std::unordered_set<int> instanceFiles;
  for (int i = 2; context.instances && i < context.instanceCount; ++i)
    instanceFiles.insert(context.instances[i].sourceIndex);
  auto instanceFile = [&instanceFiles](int file) { return instanceFiles.count(file) != 0; };
  // Each remaining file is taken once, in the order in which its first global definition occurs.
  // The library was listed above and the circuit's file has its own pass, so both are excluded.
  std::vector<int> otherFiles;
  if (context.definitions && context.definitions->RowCount() > 0)
    for (const DefineEntry& e : context.definitions->rows[0])
      if (e.place.fileIndex >= 0 && e.place.fileIndex != measureIndex &&
          SourceFile(e.place.fileIndex) != listing.circuitFile && !instanceFile(e.place.fileIndex) &&
          std::find(otherFiles.begin(), otherFiles.end(), e.place.fileIndex) == otherFiles.end())
        otherFiles.push_back(e.place.fileIndex);
  for (int file : listing.options.definitions ? otherFiles : std::vector<int>{}) {
    out += kNewLine + FormatWithStringId(kStrGlobalHeading, {SourceFile(file)}) + kNewLine;
    ListDefinitions(context, listing, out, 0, file);
  }
  // The top level and the instances.
  out += kNewLine + FormatWithStringId(kStrCircuitHeading, {listing.circuitFile}) + kNewLine;
  // The circuit file is added unconditionally, because a circuit may have no used definition or
  // model that would bring it in.
  listing.AddUsedFile(listing.circuitFile);
  ListScope(context, listing, out, 1, -1);
  const InstanceParents parents(context);
  for (int i = 2; listing.options.instances && context.instances && i < context.instanceCount; ++i) {
    const MacroInstance& m = context.instances[i];
    // Anything nested in a protected macro is left out completely, heading included, so its inner
    // structure does not show.
    if (InsideProtectedInstance(context, parents, i)) continue;
    const std::string name = m.name ? m.name : "";
    const std::size_t dot = name.rfind('.');
    // The heading names the parent by its scope path: "X1.X2" has the parent "X1", and an instance
    // without a dot has the circuit file.
    const std::string parent = dot == std::string::npos ? listing.circuitFile : name.substr(0, dot);
    const std::string file = SourceFile(m.sourceIndex);
    out += kNewLine +
           FormatWithStringId(kStrInstanceHeading, {name, parent, m.macroCircuit ? "Macro" : "SubCkt", name});
    out += file.empty() ? FormatWithStringId(kStrFromFile, {FormatWithStringId(kStrPageMissing)})
                        : FormatWithStringId(kStrFromFile, {file});
    if (m.owner && m.owner->place.placeKind == kPlaceDrawingItem)
      out += FormatWithStringId(kStrLocation, {DescribeLocation(context, m.owner->place.macroInstance,
                                                                m.owner->place.section, m.owner->place.page)});
    out += kNewLine;
    listing.AddUsedFile(file);
    // The heading and file name are already written at this point; the continue withholds the
    // definitions, arrays, models and measurements of the instance.
    if (IsProtectedInstance(m)) {
      out += std::string(kIndent) + "Macro is password protected\r\n";
      continue;
    }
    if (m.owner && m.owner->place.placeKind == kPlaceGenerated) ListInterfacePart(m, out);
    ListScope(context, listing, out, i, -1);
  }
  ListDataFiles(context, listing, out);
  if (listing.options.componentCounts && hooks.componentCounts) {
    out += kNewLine + FormatWithStringId(kStrComponentCounts) + kNewLine;
    for (const std::string& line : hooks.componentCounts(context)) out += kIndent + line + kNewLine;
  }
  if (listing.options.warnings) ListPartWarnings(context, listing, out);
  // The files the reader opened (includes and libraries it read).
  for (int index : context.generation.includeList) listing.AddUsedFile(SourceFile(index));
  out += kNewLine + FormatWithStringId(kStrFilesUsed) + kNewLine;
  for (const std::string& file : listing.usedFiles) out += kIndent + file + kNewLine;
  out += kNewLine + FormatWithStringId(kStrAnalogNodes, {context.nodeCount}) + kNewLine;
  out += FormatWithStringId(kStrDigitalNodes, {context.digitalNodeCount}) + "\r\n\r\n";
  out += GenerationNotes();
  return out;
}

}  // namespace

namespace {

// An editor supplied by the hook takes precedence; otherwise the text window of the top level's
// info page in the active section is used. Null means there is nowhere to write, and callers must
// test for it.
CTxtEdit* TopInfoEditor(CThread& context) {
  const int section = context.GetActiveSectionIndexOf(1);
  const InfoListingHooks hooks = Hooks();
  if (hooks.infoEditor)
    if (CTxtEdit* shown = hooks.infoEditor(context, section)) return shown;
  CircuitPage* page = context.GetPage(section, context.FindInfoPage(1, section));
  return page ? page->textWindow : nullptr;
}

}  // namespace

// Returns the listing text even when no editor is there to show it. For a context other than the
// first, or a suppressed one, it returns an empty string and leaves the page and the stored length
// alone. With the listing option off the page is set to empty text, unless memory ran out.
std::string WriteInfoPage(CThread& context, int result) {
  const InfoListingHooks hooks = Hooks();
  if (context.contextIndex != 0 || (hooks.suppressed && hooks.suppressed(context))) return {};
  InfoListing listing;
  if (hooks.options) listing.options = hooks.options(context);
  listing.circuitFile = GenerationServices().DocumentPath(context);
  std::string text;
  if (listing.options.listing && result != kErrOutOfMemory) {
    // The listing can be large, so running out of memory here is turned into the same short page
    // text as an out-of-memory result handed in by the caller. Other exceptions pass through.
    try {
      text = BuildListing(context, listing);
    } catch (const std::bad_alloc&) {
      result = kErrOutOfMemory;
    }
  }
  if (result == kErrOutOfMemory) text = "Out of Memory";
  CTxtEdit* editor = TopInfoEditor(context);
  // Taken only after the listing is built. It covers the text and infoListingLength together,
  // because AppendRunInfo cuts the text at that length and the two must match.
  std::lock_guard<std::mutex> guard(g_pageLock);
  if (!editor) {
    context.infoListingLength = 0;
    return text;
  }
  // Setting the text may move the view, so the first visible line is read before and restored
  // after.
  const int firstLine = editor->FirstVisibleLine();
  editor->SetText(text);
  editor->ScrollToLine(firstLine);
  context.infoListingLength = static_cast<std::int64_t>(text.size());
  return text;
}


// Puts the run's information behind the listing and replaces that of an earlier run. It relies on
// the length WriteInfoPage stored, so that function has to come first.
void AppendRunInfo(CThread& context) {
  const InfoListingHooks hooks = Hooks();
  if (hooks.suppressed && hooks.suppressed(context)) return;
  CTxtEdit* editor = TopInfoEditor(context);
  if (!editor || !hooks.runInformation) return;
  const std::string run = hooks.runInformation(context);
  {
    std::lock_guard<std::mutex> guard(g_pageLock);
    std::string text = editor->GetText();
    // With a stored length of 500 and a page text of 620, the first 500 characters stay and the
    // other 120 give way to the new run text. The limits keep a negative length at 0 and a page
    // that has become shorter from being cut past its end.
    const std::size_t keep = std::min<std::size_t>(
        text.size(), static_cast<std::size_t>(std::max<std::int64_t>(context.infoListingLength, 0)));
    const int firstLine = editor->FirstVisibleLine();
    editor->SetText(text.substr(0, keep) + run);
    editor->ScrollToLine(firstLine);
  }
  // Called after the lock's block has ended, so the copy picks up the finished text.
  CopyInfoToShownMacro(context);
}

// Mirrors the top info page into the info page of the macro instance on display. Without a hook
// the instance is taken as 1, the top level, which is the source itself and needs no copy.
void CopyInfoToShownMacro(CThread& context) {
  const InfoListingHooks hooks = Hooks();
  const int instance = hooks.shownInstance ? hooks.shownInstance(context) : 1;
  if (instance <= 1) return;
  CTxtEdit* source = TopInfoEditor(context);
  const int section = context.GetActiveSectionIndexOf(instance);
  int count = 0;
  CircuitPage* pages = context.GetSectionPagesOf(instance, section, &count);
  const int page = context.FindInfoPage(instance, section);
  if (!source || !pages || page < 0 || page >= count || !pages[page].textWindow) return;
  pages[page].textWindow->SetText(source->GetText());
}

void InstallInfoListing() {
  // The pass returns 0 whatever result came in, and the listing text is dropped because the editor
  // already holds it.
  RegisterGenPass(GenPass::kWriteListing, [](CThread& context, int result) {
    WriteInfoPage(context, result);
    return 0;
  });
}

}  // namespace orvx
