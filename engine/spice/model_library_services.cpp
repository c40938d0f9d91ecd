#include "engine/spice/model_library_services.h"

#include <map>
#include <mutex>

#include "catalog/model_types.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_state.h"
#include "engine/run/run_messages.h"
#include "engine/spice/define_table.h"
#include "engine/spice/dot_commands.h"
#include "engine/spice/model_statement.h"

namespace orvx {

namespace {

std::mutex g_lock;
std::map<const CThread*, LibraryList>& Lists() {
  static std::map<const CThread*, LibraryList> lists;
  return lists;
}

// The libraries generation registered for the context join its list.
LibraryList& SyncedLibraries(CThread& context) {
  LibraryList& list = ContextLibraries(context);
  for (const ModelLibraryEntry& entry : context.generation.libraries) {
    bool known = false;
    for (const LibraryEntry& e : list.Entries()) known = known || e.requested == entry.path;
    if (!known && list.Register(entry.path, entry.global) != 0) list.AddMissing(entry.path);
  }
  return list;
}

}  // namespace

LibraryList& ContextLibraries(CThread& context) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = Lists().find(&context);
  if (it == Lists().end()) it = Lists().emplace(&context, LibraryList(&context, 0)).first;
  return it->second;
}

void FreeContextLibraries(CThread& context) {
  std::lock_guard<std::mutex> guard(g_lock);
  Lists().erase(&context);
}

int LoadIndexedModel(CThread& context, const LibraryHit& hit, std::string_view name) {
  if (!hit.record) return -1;
  std::string text;
  if (LibraryList::ReadRecordLine(hit, hit.record->position, text) != 0) return -1;
  std::string found, ako, keyword;
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos || text.compare(start, 6, ".MODEL") != 0) return -1;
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

void InstallModelLibraryServices() {
  SetModelLibraryRegistrar(
      [](CThread& context, const std::string& name) { return ContextLibraries(context).Register(name, 0); });
  ModelLibraryHooks hooks;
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
    const LibraryHit hit =
        SyncedLibraries(context).FindBinnedModel(BaseModelType(modelType), name, query, &error);
    if (note && !hit.record)
      for (const std::string& line : query.messages) *note += line + "\r\n";
    return error == 0 ? LoadIndexedModel(context, hit, hit.record ? hit.record->name : std::string_view())
                      : -1;
  };
  SetModelLibraryHooks(hooks);
  // The other definition hooks stay as they are set.
  DefineTableHooks definitions = SetDefineTableHooks({});
  definitions.loadLibraryDefinitions = [](CThread* context, int row) {
    if (!context || !context->definitions) return 0;
    return SyncedLibraries(*context).RunParamLines([&](const LibraryList::ParamLine& line) {
      SourcePos place;
      InitTextPlace(&place, kModelPlaceText, row, line.line, 0, 0, AddSourceName(line.file.c_str()));
      return ProcessParamLine(*context->definitions, line.text.c_str(), place);
    });
  };
  SetDefineTableHooks(definitions);
}

}  // namespace orvx
