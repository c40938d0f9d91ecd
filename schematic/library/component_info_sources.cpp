// The information window's sources in the program: macro files read as
// circuit documents, and the model-library search of a private context
// named "Component Info", so that messages of the search name it.
#include <memory>

#include "circuit/file/circuit_file.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/library_search.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"
#include "schematic/library/component_info.h"

namespace orvx {

namespace {

constexpr int kTopLevel = 1;

// Tries the name as a file along the library paths. A name without an extension is tried twice, in
// order: "amp" becomes "amp.MAC", then "amp.CIR", so a macro file wins over a circuit file of the
// same title. A name with an extension is tried once as it stands. The result is empty when no
// attempt finds an existing file.
std::string FindMacroFileOf(const std::string& name) {
  if (name.empty()) return {};
  const bool hasExtension = !GetExtension(name).empty();
  for (const char* extension : {".MAC", ".CIR"}) {
    std::string candidate = hasExtension ? name : name + extension;
    if (FindFileInPaths(candidate, kPathLibrary) == 0 && FileAccess(candidate.c_str(), 0) == 0)
      return candidate;
    if (hasExtension) break;
  }
  return {};
}

// The document lives just for this call, so the texts are copied into out before the unique_ptr
// frees it. When the open fails, out stays untouched.
bool ReadMacroFileTexts(const std::string& path, MacroFileTexts& out) {
  int result = 0;
  std::unique_ptr<CCirDoc> document(OpenCircuitDocument(path.c_str(), kOpenMacroParameters, &result));
  if (!document) return false;
  CCirThread& circuit = document->circuit;
  for (int s = 0; s < circuit.GetSectionCount(); ++s) {
    int count = 0;
    CircuitPage* pages = circuit.GetSectionPages(s, &count);
    for (int p = 0; pages && p < count; ++p)
      if (IsTextPageType(pages[p].Type)) out.textPages.push_back(CCirThread::GetPageText(pages[p]));
  }
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    // An item without text has a null pointer here, and no std::string may be built from one
    // below.
    if (!text->block.text) continue;
    const CircuitPage* page = circuit.GetPage(text->place.section, text->place.page);
    // A text is visible when it is neither disabled nor a formula box and both its section and its
    // page are enabled. A page that cannot be found counts as enabled.
    const bool visible = !text->style.disabled && !text->formulaBox &&
                         circuit.IsSectionEnabled(text->place.section) && (!page || page->Enable);
    out.gridTexts.push_back({text->block.text, visible, text->pinIt != 0});
  }
  return true;
}

// A context for one search, with its definitions table and the default
// libraries; everything it loaded is freed at the end.
struct SearchContext {
  CThread context;
  CDefineTable table;
  SearchContext() {
    table.context = &context;
    context.definitions = &table;
    context.SetFileNameIndex(kInfoSearchDocumentName);
    AddDefaultLibrary(context);
  }
  ~SearchContext() {
    FreeContextLibraries(context);
    FreeModelRecords(context);
    context.FreeAllObjects();
  }
  // The context and the table hold pointers to each other, so a copy would point into the
  // original.
  SearchContext(const SearchContext&) = delete;
  SearchContext& operator=(const SearchContext&) = delete;
};

bool SearchLibrariesFor(const std::string& name, int kind, int modelType, LibraryFind& out) {
  SearchContext search;
  CThread& context = search.context;
  if (kind == kInfoSearchModel) {
    // A negative model type or an unknown name ends the search before out is changed.
    if (modelType < 0 || FindModelEntry(context, modelType, kTopLevel, name, nullptr) < 0) return false;
    ModelTextSource source;
    out.statement = FormatModelText(context, kTopLevel, modelType, name, true, {}, &source);
    out.isModel = true;
    out.protectedSource = source.isProtected != 0;
    out.fileName = source.fileName;
    out.memo = source.comment;
    return true;
  }
  LibraryList& libraries = ContextLibraries(context);
  // The lookups below go through this list, so the context's libraries have to be registered
  // first. One that fails to register is noted as missing and the others are still tried.
  for (const ModelLibraryEntry& entry : context.generation.libraries)
    if (libraries.Register(entry.path, entry.global) != 0) libraries.AddMissing(entry.path);
  int error = 0;
  const LibraryHit hit =
      kind == kInfoSearchSubckt ? libraries.FindSubckt(name, -1, &error) : libraries.FindMacro(name, &error);
  // Only plain text files hold the definition at a byte offset of their own.
  if (error || !hit.record || hit.fileKind != kIndexFileText) return false;
  out.fileName = hit.file;
  out.offset = hit.record->position;
  return true;
}

}  // namespace

ComponentInfoSources DefaultComponentInfoSources() {
  ComponentInfoSources sources;
  sources.findMacroFile = FindMacroFileOf;
  sources.readMacroFile = ReadMacroFileTexts;
  sources.search = SearchLibrariesFor;
  return sources;
}

}  // namespace orvx
