#include "shell/documents/schematic_run.h"

#include <algorithm>
#include <memory>
#include <new>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/temp_analysis_doc.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/regenerate_sections.h"
#include "shell/documents/document_factory.h"

namespace orvx {

CSchematicRunDoc::CSchematicRunDoc(CCirDoc& schematic) : CCTDoc(kKindSchematic), schematic_(schematic) {
  // Run contexts share context 0's lists, which are the schematic's.
  listsBorrowed = 1;
}

CSchematicRunDoc::~CSchematicRunDoc() { ForgetBorrowedLists(); }

void CSchematicRunDoc::ForgetBorrowedLists() {
  CThread* zero = GetDocThread(this);
  if (!zero) return;
  // The generated circuit refers to the parts; it goes while both are
  // there, with its models and what generation added to the borrowed lists
  // (statement texts of the text pages, expanded parts): the lists end again
  // where the schematic's own end, and the next run meets nothing twice.
  FreeGeneratedCircuit(*zero);
  zero->FreeDevices(0);
  ClearGenerated(*zero, kClearItems);
  zero->items.head = zero->items.tail = nullptr;
  zero->items.count = 0;
  zero->gridTexts.head = zero->gridTexts.tail = nullptr;
  zero->gridTexts.count = 0;
}

CCirThread* CSchematicRunDoc::RunCircuit() { return GetDocThread(this); }

int CSchematicRunDoc::TakeSchematic() {
  CThread* zero = GetDocThread(this);
  if (!zero) return kErrOutOfMemory;
  const CCirThread& drawn = schematic_.circuit;
  pathName = schematic_.pathName;
  zero->SetFileNameIndex(pathName.c_str());
  ForgetBorrowedLists();
  for (int i = 0; i < zero->sectionCount; ++i) zero->sections[i].Free();
  if (const int code = zero->SetSectionCount(0)) return code;
  if (const int code = zero->SetSectionCount(drawn.sectionCount)) return code;
  for (int i = 0; i < drawn.sectionCount; ++i)
    if (const int code = zero->sections[i].CopyFrom(drawn.sections[i])) return code;
  std::copy(std::begin(drawn.currentSection), std::end(drawn.currentSection),
            std::begin(zero->currentSection));
  zero->activeSection = drawn.activeSection;
  zero->paneCount = drawn.paneCount;
  zero->items = drawn.items;
  zero->gridTexts = drawn.gridTexts;
  zero->renumberFlag = 1;  // the drawing may have changed since the last run
  // The run context has no view of its own: it numbers the drawing's nodes
  // itself, as a document without a window does.
  zero->numbering.batchMode |= 1;
  return 0;
}

int CSchematicRunDoc::TakeRunCircuit() {
  const int code = TakeSchematic();
  if (code == 0) return 0;
  ReportMessage(nullptr, 0, "E", code, schematic_.pathName.c_str());
  return kErrAlreadyReported;
}

void CSchematicRunDoc::SchematicRestored() {
  if (Busy()) return;
  if (TakeSchematic() != 0) ForgetBorrowedLists();  // the next start reports it
  // The generated circuit went with the drawing it was made of: a Run of
  // the analysis shown makes it again from the restored drawing before it
  // compiles anything against it.
  for (int i = 0; i < threadCapacity; ++i)
    if (threads && threads[i]) threads[i]->regenerateFlag = 1;
}

bool CSchematicRunDoc::Busy() {
  CThread* zero = GetDocThread(this);
  if (zero && zero->generation.generating) return true;
  return RunFlags().runActive.load() != 0 && CurrentAnalysis().circuitDocument == this;
}

void CSchematicRunDoc::MarkCircuitModified() {
  SetChanged();
  schematic_.modified = true;
}

void CSchematicRunDoc::NotifyChanged() { schematic_.modified = true; }

void CSchematicRunDoc::OnCloseDocument() {
  CurrentAnalysisState& analysis = CurrentAnalysis();
  if (analysis.circuitDocument == this) {
    closeallanalysisports(1);
    ClearAnalysisTarget();
    analysis.circuitDocument = nullptr;
  }
  if (GetCurrentCircuitDocument() == this) SetCurrentCircuitDocument(nullptr);
  ForgetBorrowedLists();
  CCTDoc::OnCloseDocument();
}

CSchematicRunDoc* NewSchematicRunDocument(CCirDoc& schematic) {
  auto* doc = new (std::nothrow) CSchematicRunDoc(schematic);
  if (doc && (!GetDocThread(doc) || !CreatePlotDocuments(doc, 0))) {
    CloseAndDeleteDocument(doc);
    doc = nullptr;
  }
  if (!doc) ReportMessage(nullptr, 0, "E", kErrOutOfMemory, schematic.pathName.c_str());
  return doc;
}

CSchematicRunDoc* ExistingSchematicRunDocument(const CCirDoc& schematic) {
  return static_cast<CSchematicRunDoc*>(schematic.runDocument.get());
}

CSchematicRunDoc* SchematicRunDocumentOf(CCirDoc& schematic) {
  if (CSchematicRunDoc* run = ExistingSchematicRunDocument(schematic)) return run;
  CSchematicRunDoc* run = NewSchematicRunDocument(schematic);
  if (!run) return nullptr;
  try {
    schematic.runDocument = std::shared_ptr<void>(
        run, [](void* doc) { CloseAndDeleteDocument(static_cast<CSchematicRunDoc*>(doc)); });
  } catch (const std::bad_alloc&) {
    CloseAndDeleteDocument(run);
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, schematic.pathName.c_str());
    return nullptr;
  }
  return run;
}

int ReadSchematicDefinitions(CCirDoc& schematic, int section, std::string* errorText) {
  CSchematicRunDoc* run = SchematicRunDocumentOf(schematic);
  if (!run) return kErrAlreadyReported;
  int rc = run->TakeSchematic();
  CThread* context = rc ? nullptr : GetDocThread(run);
  if (!rc && !context) rc = kErrOutOfMemory;
  if (context) {
    context->spiceDialect = schematic.fileSettings.spiceType;
    rc = RegenerateSections(*context, section, 0, 0);
    if (rc && errorText) *errorText = context->ErrorText;
    if (rc == kErrAlreadyReported && context->ErrorText.empty()) {
      // A regeneration keeps its messages to itself (a run shows them).
      // Here nothing runs after it: read the section once more as a run
      // reads it, so the user is told which statement stopped the command.
      ResetSections(*context, section);
      context->generation.currentSection = section;
      context->SelectDefinitionTable(section);
      BeginGenerate(*context, kBeginDefinitionsOnly);
      ResetSections(*context, section);
    }
    run->ForgetBorrowedLists();
  }
  schematic.runDocument.reset();
  return rc;
}

namespace {

// The copy of a schematic a temporary run document runs on: a base before
// the run document, so the copy outlives the lists the run borrows of it.
struct ClonedSchematic {
  explicit ClonedSchematic(CCirDoc* copy) : copy(copy) {}
  ~ClonedSchematic() { CloseAndDeleteDocument(copy); }
  ClonedSchematic(const ClonedSchematic&) = delete;
  ClonedSchematic& operator=(const ClonedSchematic&) = delete;
  CCirDoc* copy;
};

class TempSchematicRunDoc : private ClonedSchematic, public CSchematicRunDoc {
 public:
  explicit TempSchematicRunDoc(CCirDoc* copy) : ClonedSchematic(copy), CSchematicRunDoc(*copy) {}
};

}  // namespace

void InstallTemporarySchematicCopies() {
  TempAnalysisMakers& makers = TempAnalysisDocumentMakers();
  makers.copies = [](const CCTDoc& source) {
    return dynamic_cast<const CSchematicRunDoc*>(&source) != nullptr;
  };
  makers.copy = [](CCTDoc& source, int* code) -> CCTDoc* {
    *code = 0;
    auto& run = static_cast<CSchematicRunDoc&>(source);
    CCirDoc* copy = CloneCircuitDocument(&run.Schematic(), 0, code);
    if (!copy) {
      if (!*code) *code = kErrOutOfMemory;
      return nullptr;
    }
    auto* temp = new (std::nothrow) TempSchematicRunDoc(copy);
    if (!temp) {
      CloseAndDeleteDocument(copy);
      *code = kErrOutOfMemory;
      return nullptr;
    }
    *code = GetDocThread(temp) ? temp->TakeSchematic() : kErrOutOfMemory;
    if (*code) {
      CloseAndDeleteDocument(temp);
      return nullptr;
    }
    return temp;
  };
}

// Lends the schematic's page editors to the run context's copies of the
// same pages; returns what was lent.
std::set<const CTxtEdit*> LendEditors(CCirThread& context, CCirThread& drawn) {
  std::set<const CTxtEdit*> lent;
  const int sections = std::min(context.sectionCount, drawn.sectionCount);
  for (int s = 0; s < sections; ++s) {
    CircuitSection& mine = context.sections[s];
    const CircuitSection& theirs = drawn.sections[s];
    for (int p = 0; p < std::min(mine.pageCount, theirs.pageCount); ++p) {
      CircuitPage& page = mine.pages[p];
      const CircuitPage& source = theirs.pages[p];
      if (!IsTextPageType(source.Type) || page.textWindow || !source.textWindow) continue;
      page.textWindow = source.textWindow;
      lent.insert(source.textWindow);
    }
  }
  return lent;
}

// Takes the lent editors back, and copies the text of every other text page
// of the run context (a page the run added or one without an editor) into
// the schematic's page of that name.
void ReturnEditors(CCirThread& context, CCirThread& drawn, const std::set<const CTxtEdit*>& lent) {
  const int sections = std::min(context.sectionCount, drawn.sectionCount);
  for (int s = 0; s < sections; ++s) {
    for (int p = 0; p < context.sections[s].pageCount; ++p) {
      CircuitPage& page = context.sections[s].pages[p];
      if (page.textWindow && lent.count(page.textWindow)) {
        page.textWindow = nullptr;
        continue;
      }
      if (!IsTextPageType(page.Type)) continue;
      const std::string text = CCirThread::GetPageText(page);
      int target = drawn.sections[s].FindPageByName(page.GetName());
      if (target < 0) target = drawn.FindOrAddPage(s, page.Type, page.GetName());
      if (target < 0) continue;
      CircuitPage& into = drawn.sections[s].pages[target];
      if (CCirThread::GetPageText(into) != text) CCirThread::SetPageText(into, text);
    }
  }
}

}  // namespace orvx
