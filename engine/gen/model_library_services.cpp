/*
 * Connects generation's model and subcircuit lookups to a per-context list of libraries.
 * InstallModelLibraryServices fills the hooks. When one of them fires, the libraries generation
 * has registered so far are merged into the context's list, the list is searched, and a found
 * model is read from its line into the current model list. Binary libraries take a detour: their
 * values are first written out as a statement, so both kinds end in ReadModelStatement. The lists
 * live in one static map keyed by the context's address, so FreeContextLibraries has to drop a
 * context's entry before that address can stand for another context.
 */
#include "engine/gen/model_library_services.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/macro_process.h"
#include "engine/gen/part_kinds.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"
#include "engine/spice/subckt_source.h"

namespace orvx {

namespace {

// Guards the map of lists, not the lists in it: it is released before a caller uses the reference
// it got.
std::mutex g_lock;
std::map<const CThread*, LibraryList>& Lists() {
  static std::map<const CThread*, LibraryList> lists;
  return lists;
}

// The libraries generation registered for the context join its list.
LibraryList& SyncedLibraries(CThread& context) {
  // Runs before a search, because generation may have met further .LIB statements since the last
  // one. Entries are compared by the path as requested, so a library already listed is not
  // registered twice.
  LibraryList& list = ContextLibraries(context);
  for (const ModelLibraryEntry& entry : context.generation.libraries) {
    bool known = false;
    for (const LibraryEntry& e : list.Entries())
      if ((known = e.requested == entry.path)) break;
    // A library that cannot be registered is still entered, as missing, under its path.
    if (!known && list.Register(entry.path, entry.global) != 0) list.AddMissing(entry.path);
  }
  return list;
}

}  // namespace

LibraryList& ContextLibraries(CThread& context) {
  // Insertions for other contexts leave a std::map reference valid, so the returned list can be
  // used after the lock is gone. It stays valid until FreeContextLibraries erases it.
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = Lists().find(&context);
  // Each context writes index files of its own ("inx", "inx1", ...), so the
  // contexts of a parallel run never write the same file.
  if (it == Lists().end()) it = Lists().emplace(&context, LibraryList(&context, context.contextIndex)).first;
  return it->second;
}

std::vector<std::string> ListLibraryModelNames(CThread& context, int modelType, int section) {
  // A list of its own: registering the master library in the context's
  // list would put it before the libraries generation adds later and so
  // change which model a name finds.
  LibraryList libraries(&context, context.contextIndex);
  for (const ModelLibraryEntry& entry : context.generation.libraries)
    if (libraries.Register(entry.path, entry.global) != 0) libraries.AddMissing(entry.path);
  // The master library, asked for by the empty path, stands in when generation registered nothing.
  // If that fails too, the result is an empty list.
  if (libraries.Entries().empty() && libraries.Register("", 1) != 0) return {};
  libraries.SetSection(section);
  std::vector<std::string> names;
  // The set holds upper-case copies while the result keeps the first spelling met: of "Q2n1" and
  // "Q2N1" the one listed first stays.
  std::set<std::string> seen;  // each name once, letter case aside
  for (std::string& name :
       libraries.ListNames(kIndexModel, BaseModelType(modelType), 0, libraries.Entries().size()))
    if (seen.insert(str_upper_copy(name)).second) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> ListCircuitModelNames(CThread& context, int modelType) {
  std::vector<std::string> names;
  // Both sides are reduced to their base type. Entries with a negative type are dropped before
  // BaseModelType sees them.
  const int base = BaseModelType(modelType);
  for (const ModelListEntry& entry : CurrentModelList(context).entries)
    if (entry.place.placeKind != kModelPlaceLibrary && entry.sourceFlag == 0 && entry.modelType >= 0 &&
        BaseModelType(entry.modelType) == base)
      names.push_back(entry.name);
  return names;
}

int FindLibraryMacroText(CThread& context, std::string_view name, int section, std::string& text) {
  LibraryList& libraries = SyncedLibraries(context);
  // The section is set on the context's shared list and is not put back afterwards.
  libraries.SetSection(section);
  return libraries.MacroTail(str_upper_copy(name), text);
}

void FreeContextLibraries(CThread& context) {
  std::lock_guard<std::mutex> guard(g_lock);
  Lists().erase(&context);
}

namespace {

// A model of a binary library: its statement is written from its values and
// read like any .MODEL line, with the library as its place.
int LoadBinaryModel(CThread& context, const LibraryHit& hit, std::string_view name) {
  // The whole library is read again and searched for the record's type and name, since the index
  // record does not carry the model's values.
  std::vector<BinaryLibraryModel> models;
  if (LibraryDocuments().ReadBinaryLibrary(&context, hit.file, models) != 0) return -1;
  for (const BinaryLibraryModel& model : models) {
    if (model.modelType != hit.record->modelType || !str_equal_nocase(model.name, hit.record->name)) continue;
    std::string text = FormatModelStatement(model.modelType, ModelTextWidth(), kModelTextIgnoreAll,
                                            model.values, model.name, false, {}, {});
    if (text.empty()) return -1;
    // The statement may be wrapped over several lines. Carriage returns are removed and line feeds
    // become blanks, so the reader gets a single line.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    for (char& c : text)
      if (c == '\n') c = ' ';
    const SourcePos place = SourcePos::ForSource(kModelPlaceLibrary, 1, hit.file.c_str());
    int entry = -1;
    if (ReadModelStatement(context, context.definitionsRow, text, place, 1, &entry) != 0) return -1;
    // The comment is no part of the statement text, so it is copied to the new entry separately,
    // after the index has been checked against the list.
    ModelList& list = CurrentModelList(context);
    if (entry >= 0 && entry < list.Count())
      list.entries[static_cast<std::size_t>(entry)].comment = model.comment;
    (void)name;
    return entry;
  }
  return -1;
}

}  // namespace

int LoadIndexedModel(CThread& context, const LibraryHit& hit, std::string_view name) {
  // A search without a result gives a hit with no record. Testing it first lets callers pass such
  // a hit on unchecked.
  if (!hit.record) return -1;
  if (hit.fileKind == kIndexFileBinary) return LoadBinaryModel(context, hit, name);
  std::string text;
  // The index gives just a position, so the line there is checked before it is trusted: it must
  // begin with .MODEL after any blanks, carry the expected name and have a type of the same base
  // type as the record. Otherwise nothing is added to the model list.
  if (LibraryList::ReadRecordLine(hit, hit.record->position, text, &context) != 0) return -1;
  std::string found, ako, keyword;
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos || text.compare(start, 6, ".MODEL") != 0) return -1;
  // The 6 skips ".MODEL" itself: for "  .MODEL Q1 NPN", start is 2 and the header text parsed is "
  // Q1 NPN".
  ParseModelHeader(std::string_view(text).substr(start + 6), found, ako, keyword);
  if (!str_equal_nocase(found, name) || keyword.empty() ||
      BaseModelType(ModelTypeIndex(keyword)) != BaseModelType(hit.record->modelType))
    return -1;
  SourcePos place;
  InitTextPlace(&place, kModelPlaceText, 1, hit.record->line, hit.record->section, hit.record->page,
                AddSourceName(hit.file.c_str()));
  int entry = -1;
  if (ReadModelStatement(context, context.definitionsRow, text, place, 1, &entry) != 0) return -1;
  return entry;
}

void DiscardFirstLibraryIndex(CThread& context) {
  LibraryDocuments().MarkCircuitModified(&context);
  ContextLibraries(context).Discard(0);
}

int CheckLibraryModels(CThread& context) {
  // Merging first brings libraries registered since the last search into the check as well.
  return SyncedLibraries(context).ForEachChainFile(
      [&](const std::string& path) { LibraryDocuments().CheckFileModels(&context, path); });
}

bool FindSubcktInLibraries(CThread& context, DrawingItem& part, std::string_view name, SubcktSource& out) {
  LibraryList& libraries = SyncedLibraries(context);
  SubcktPlace place;
  // Only -1 leads on to the part's own file. Another non-zero code ends the search, so an error in
  // a library is not covered up by a definition found elsewhere.
  int rc = FindSubcktSource(libraries, {}, name, place);
  if (rc == -1) rc = OpenSubcktFromPartFile(context, libraries, part, name, place);
  if (rc != 0) return false;
  std::string text;
  if (ReadSubcktPlaceText(&context, place, text) != 0) return false;
  // Reached once the text has been read, so a failed search leaves the instance's source file as
  // it was.
  SetInstanceSourceFile(context, place.path, context.macroInstanceIndex);
  out.name = place.path;
  out.text = std::make_shared<const std::string>(std::move(text));
  return true;
}

namespace {

// A transistor line names its model before its kind is known: the model of
// that name is found among the deck's and the libraries' models of the
// kind's types (search kinds 15 bipolar, 16 MOS, 17 JFET), so that its
// polarity can decide the part's kind. 0 when one was found.
int LoadModelForPartKind(CThread& context, ComponentItem& part, int searchKind) {
  static constexpr int kBipolar[] = {kModelNpn, kModelPnp};
  static constexpr int kMos[] = {kModelNmos, kModelPmos};
  static constexpr int kJfet[] = {4, 17};  // NJF, PJF
  const char* text = GetAttributeText(&part, kAttrIdModel);
  const std::string name = text ? std::string(str_trim_blanks(text)) : std::string();
  if (name.empty()) return -1;
  // Any kind other than 15 and 16 takes the JFET pair. The first type of a pair is tried first, so
  // an NPN model wins over a PNP model of the same name.
  const int* types = searchKind == 15 ? kBipolar : searchKind == 16 ? kMos : kJfet;
  for (int i = 0; i < 2; ++i)
    if (FindModelEntry(context, types[i], part.place.macroInstance, name, nullptr) >= 0) return 0;
  return -1;
}

}  // namespace

void InstallModelLibraryServices() {
  SetPartKindModelLoader(LoadModelForPartKind);
  SetModelLibraryRegistrar(
      [](CThread& context, const std::string& name) { return ContextLibraries(context).Register(name, 0); });
  ModelLibraryHooks hooks;
  // FindModel gets the base type, and an error from the search gives -1 without trying to load.
  hooks.search = [](CThread& context, int, int modelType, std::string_view name, std::string*) {
    int error = 0;
    const LibraryHit hit = SyncedLibraries(context).FindModel(BaseModelType(modelType), name, &error);
    return error == 0 ? LoadIndexedModel(context, hit, name) : -1;
  };
  hooks.searchBinned = [](CThread& context, int, int modelType, std::string_view name, double length,
                          double width, std::string* note) {
    BinnedModelQuery query;
    query.length = length;
    query.width = width;
    int error = 0;
    // The name asked for is the binned model's, while the record carries that of the chosen bin.
    // The record's own name is therefore passed on, or the name check in LoadIndexedModel would
    // turn the line down.
    const LibraryHit hit =
        SyncedLibraries(context).FindBinnedModel(BaseModelType(modelType), name, query, &error);
    if (note && !hit.record)
      for (const std::string& line : query.messages) *note += line + "\r\n";
    return error == 0 ? LoadIndexedModel(context, hit, hit.record ? hit.record->name : std::string_view())
                      : -1;
  };
  SetModelLibraryHooks(hooks);
  // The subcircuit reader's decipher hook stays as it is set.
  SubcktSourceHooks subckts = SetSubcktSourceHooks({});
  subckts.findInLibraries = FindSubcktInLibraries;
  SetSubcktSourceHooks(subckts);
  // The other definition hooks stay as they are set.
  DefineTableHooks definitions = SetDefineTableHooks({});
  definitions.loadLibraryDefinitions = [](CThread* context, int row) {
    if (!context || !context->definitions) return 0;
    // An index of -1 means the document has no path; no library line is then skipped as its own.
    const int own = DocumentSourceIndex(*context);
    return SyncedLibraries(*context).RunParamLines([&](const LibraryList::ParamLine& line) {
      // The document's own statements were read by its definition pass.
      if (own >= 0 && AddSourceName(line.file.c_str()) == own) return 0;
      SourcePos place;
      InitTextPlace(&place, kModelPlaceText, row, line.line, 0, 0, AddSourceName(line.file.c_str()));
      return ProcessParamLine(*context->definitions, line.text.c_str(), place);
    });
  };
  SetDefineTableHooks(definitions);
}

}  // namespace orvx
