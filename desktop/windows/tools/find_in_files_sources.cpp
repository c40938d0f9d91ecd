/*
 * Supplies the file search with what only the running program can give: open circuits, their
 * analysis windows and readers for the two model file kinds. DesktopFindInFilesSources bundles the
 * functions, which RunSearch places in its request. The two readers work on documents local to the
 * call and report the first matching entry by name and index; ShowFindInFilesEntry later uses
 * these to show the entry in its window.
 */
#include "desktop/windows/tools/find_in_files_sources.h"

#include "circuit/cir_thread.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "plots/limits/limits_doc.h"
#include "tools/model/mdl_document.h"
#include "tools/models/model_library.h"
#include "shell/documents/schematic_run.h"

// The window headers last: Qt's keyword macros would rename members of the
// headers above.
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/find_in_files_dlg.h"
#include "desktop/windows/documents/lbr_view.h"
#include "desktop/windows/tools/mdl_view.h"

namespace orvx {
namespace {

// Ignores case. An empty search matches nothing, whereas a plain substring test would find it in
// every text.
bool Holds(const std::string& text, const std::string& search) {
  return !search.empty() && str_stristr(text.c_str(), search.c_str()) != nullptr;
}

CCirDoc* OpenCircuitOf(const std::string& path) {
  auto* host = dynamic_cast<CCirHostView*>(OpenViewOfPath(path));
  return host ? host->CircuitDocument() : nullptr;
}

std::vector<FindInFilesAnalysis> AnalysesOf(CCirDoc& doc) {
  std::vector<FindInFilesAnalysis> analyses;
  // Takes only a run document that already exists; a circuit without one has no analyses to
  // search.
  CSchematicRunDoc* run = ExistingSchematicRunDocument(doc);
  if (!run) return analyses;
  for (int kind = 0; kind < 6; ++kind) {
    CG2DDoc* plot = run->analysisDocs[kind];
    if (!plot) continue;
    FindInFilesAnalysis analysis;
    // Missing analyses are skipped, so the kind is stored with each entry: documents at 0 and 3
    // give two entries, and the second must still say 3.
    analysis.kind = kind;
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot))
      for (const PlotRow& row : limits->rows)
        for (const std::string* text : {&row.xExp, &row.yExp, &row.xRng, &row.yRng})
          analysis.limitTexts.push_back(*text);
    for (CNode* n = plot->graphicObjects.head; n; n = n->next) {
      const auto* object = static_cast<const PlotGraphicObject*>(n);
      if (object->objectKind == kObjText && object->text) analysis.objectTexts.emplace_back(object->text);
    }
    analyses.push_back(std::move(analysis));
  }
  return analyses;
}

}  // namespace

bool SearchModelLibraryFile(const std::string& path, const std::string& text, FindInFilesEntryHit* hit) {
  if (!IsBinaryModelLibrary(path)) return false;
  CLBRDoc library;
  library.convertOldFiles = false;  // a search never rewrites the file
  if (library.ReadLibraryFile(path, false) != 0) return false;
  std::int64_t index = 0;
  // The index counts each model passed, matching or not, so it is the model's position in the
  // library. True is returned even without a match; only hit tells the difference, and it is then
  // untouched.
  for (const LibraryModel* model = library.First(); model; model = CLBRDoc::Next(model), ++index) {
    // The name has to match whole but the memo only in part: "Q1" does not find a model named
    // "Q10" unless its memo mentions "Q1".
    if (!str_equal_nocase(model->name, text) && !(model->memo && Holds(model->memo, text))) continue;
    hit->name = model->name;
    hit->index = index;
    break;
  }
  return true;
}

bool SearchModelProgramFile(const std::string& path, const std::string& text, FindInFilesEntryHit* hit) {
  CMDLDoc program;
  // False means the file could not be read as a model program; a readable file without a match
  // gives true and leaves hit alone.
  if (program.ReadFile(path) != 0) return false;
  for (int i = 0; i < program.PartCount(); ++i) {
    const MdlPart* part = program.Part(i);
    if (!Holds(part->name, text) && !Holds(part->source, text) && !Holds(part->memo, text) &&
        !Holds(part->author, text))
      continue;
    hit->name = part->name;
    hit->index = i;
    break;
  }
  return true;
}

void ShowFindInFilesEntry(CMDIView* view, int index, const std::string& name, const std::string& text) {
  if (auto* library = dynamic_cast<CLBRView*>(view)) {
    // The text is marked only if the model could be shown, so no other model's text gets the
    // marks.
    if (library->ShowModelAt(index, name)) library->MarkText(text);
  } else if (auto* program = dynamic_cast<CMDLView*>(view))
    program->SelectPartAt(index);
}

FindInFilesSources DesktopFindInFilesSources() {
  FindInFilesSources sources;
  sources.openCircuit = OpenCircuitOf;
  sources.analyses = AnalysesOf;
  sources.modelLibrary = SearchModelLibraryFile;
  sources.modelProgram = SearchModelProgramFile;
  return sources;
}

}  // namespace orvx
