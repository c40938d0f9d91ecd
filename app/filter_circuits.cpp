#include "app/filter_circuits.h"

#include <cstring>
#include <new>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/plot_objects.h"
#include "core/errors/result_codes.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/mem/mem.h"
#include "core/services/saved_prompt.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"
#include "plots/limits/plot_object_records.h"
#include "plots/limits/plot_row.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/untitled_documents.h"

namespace orvx {

namespace {

CAnalysisLimitsDoc* LimitsOf(CCTDoc& circuit, int kind) {
  return dynamic_cast<CAnalysisLimitsDoc*>(circuit.analysisDocs[kind]);
}

// Field n of the analysis by its name; -1 when the analysis has none.
int FieldIndex(int kind, const char* name) {
  for (int n = 0; n < GetLimitFieldCount(kind); ++n)
    if (str_equal_nocase(GetLimitFieldName(kind, n), name)) return n;
  return -1;
}

void SetField(CAnalysisLimitsDoc& limits, int kind, const char* name, const std::string& text) {
  const int n = FieldIndex(kind, name);
  if (n >= 0) limits.limitStrings[static_cast<std::size_t>(n)] = text;
}

// The fields the set-up leaves to the analysis (temperature, steps, ...)
// keep theirs, or take their defaults when empty.
void FillDefaultFields(CAnalysisLimitsDoc& limits, int kind) {
  for (int n = 0; n < GetLimitFieldCount(kind); ++n) {
    std::string& text = limits.limitStrings[static_cast<std::size_t>(n)];
    if (text.empty()) text = GetLimitFieldDefault(&limits, kind, n);
  }
}

// The rows of the set-up, in order: rows added take the default style of
// their index, every row its texts, plot group, curve kind 0 and option
// bits (AC: the word itself, transient: the bits added).
int WriteRows(CAnalysisLimitsDoc& limits, const std::vector<CFilter::PlotRow>& rows, std::uint16_t options,
              bool addBits) {
  limits.TruncateDependentRows();
  if (const int rc = limits.SetPlotRowCount(static_cast<int>(rows.size()))) return rc;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PlotRow& row = limits.rows[i];
    row.xExp = rows[i].x;
    row.yExp = rows[i].y;
    row.xRng = rows[i].xRange;
    row.yRng = rows[i].yRange;
    SetPlotRowGroup(&row, rows[i].group);
    row.style.curveKind = 0;  // a plain line, written as the row's "CS"
    row.options = addBits ? static_cast<std::uint16_t>(row.options | options) : options;
    row.defined = 1;
    if (row.aliasId < 0) row.aliasId = limits.NextAliasID(0);
  }
  return 0;
}

// Switches both analyses share: the operating point first, the normal run,
// both axes' grids and the minor grids of logarithmic scales.
void SetCommonSwitches(CAnalysisLimitsDoc& limits) {
  limits.transientRun.operatingPoint = 1;
  limits.stateMode = 0;
  limits.displayOptions.xGrid = limits.displayOptions.yGrid = limits.displayOptions.minorLog = 1;
}

}  // namespace

int WriteFilterAnalyses(CCTDoc& circuit, const CFilter::AnalysisSetup& setup) {
  if (!circuit.analysisDocs[kAnalysisAC] && !CreatePlotDocuments(&circuit, 0)) return kErrOutOfMemory;
  CAnalysisLimitsDoc* ac = LimitsOf(circuit, kAnalysisAC);
  CAnalysisLimitsDoc* tran = LimitsOf(circuit, kAnalysisTransient);
  // Plot documents without limits (a program without the limits layer's
  // template) have nowhere to keep the set-up.
  if (!ac || !tran) return 0;
  try {
    if (const int rc = WriteRows(*tran, setup.transientRows, CFilter::kTransientRowOptions, true)) return rc;
    SetField(*tran, kAnalysisTransient, "TRange", setup.transientRange);
    SetField(*tran, kAnalysisTransient, "TStep", setup.transientStep);
    FillDefaultFields(*tran, kAnalysisTransient);
    SetCommonSwitches(*tran);
    tran->autoScaleOption = 1;
    tran->stateVariableMode = 0;
    tran->axisOptions.sameYScales = 0;

    if (const int rc = WriteRows(*ac, setup.acRows, CFilter::kAcRowOptions, false)) return rc;
    SetField(*ac, kAnalysisAC, "FRange", setup.acRange);
    SetField(*ac, kAnalysisAC, "NPts", setup.acPoints);
    FillDefaultFields(*ac, kAnalysisAC);
    SetCommonSwitches(*ac);
    ac->chosenMethod = setup.acSweepType;
    ac->axisOptions.sameYScales = 1;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return CFilter::AddSpecificationMask(*ac, setup.mask);
}

int CopyFilterAnalysesToFile(CCTDoc& circuit, CCirDoc& file) {
  try {
    for (int kind : {kAnalysisTransient, kAnalysisAC}) {
      CAnalysisLimitsDoc* from = LimitsOf(circuit, kind);
      if (!from || from->PrimaryRowCount() == 0) continue;
      AnalysisSettings* s = file.EnsureAnalysis(kind);
      CAnalysisLimitsDoc* to = LimitsDocOf(&file, kind);
      if (!s || !to) return kErrOutOfMemory;
      s->settingsPresent = 1;
      s->run.operPoint = from->transientRun.operatingPoint;
      s->run.autoScaleRanges = from->autoScaleOption;
      s->runOption = from->stateMode;
      s->stateVarOption = from->stateVariableMode;
      if (kind == kAnalysisAC) s->sweepType = from->chosenMethod;
      s->window.display.xAxisGrids = from->displayOptions.xGrid;
      s->window.display.yAxisGrids = from->displayOptions.yGrid;
      s->window.display.minorLogGrids = from->displayOptions.minorLog;
      s->window.sameYScales = from->axisOptions.sameYScales;
      // The file's plot document keeps the mask; a save writes it.
      s->objects.clear();
      to->graphicObjects.FreeAll();
      for (CNode* n = from->graphicObjects.head; n; n = n->next) {
        const auto* object = static_cast<const PlotGraphicObject*>(n);
        if (object->objectKind != kObjPolygon) continue;
        if (const int rc = AddGraphicObjectFromRecord(*to, FileRecordOf(*object))) return rc;
      }
      to->limitStrings = from->limitStrings;
      // The file's plot documents hold the options too: a save writes
      // the records from them.
      to->transientRun.operatingPoint = from->transientRun.operatingPoint;
      to->autoScaleOption = from->autoScaleOption;
      to->stateMode = from->stateMode;
      to->stateVariableMode = from->stateVariableMode;
      if (kind == kAnalysisAC) to->chosenMethod = from->chosenMethod;
      const int rows = from->PrimaryRowCount();
      if (const int rc = to->SetPlotRowCount(rows)) return rc;
      for (int i = 0; i < rows; ++i)
        CopyPlotRow(&to->rows[static_cast<std::size_t>(i)], from->rows[static_cast<std::size_t>(i)]);
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

std::string FilterCircuitName(bool makeCircuit) {
  std::string folder = FirstExistingFolder(0);
  if (folder.empty()) folder = RootFolder();
  if (makeCircuit) return NextUntitledName(kNewCircuit, "cir", folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "circuit.cir";
}

int RunFilterPlotTransient(CCTDoc& circuit) {
  CCTDoc* const currentCircuit = GetCurrentCircuitDocument();
  const CurrentAnalysisState saved = CurrentAnalysis();
  auto* limits = LimitsOf(circuit, kAnalysisTransient);
  if (!limits) return kErrInvalidArgument;
  CThread* zero = GetDocThread(&circuit);
  if (!zero) return kErrInvalidArgument;
  // The run's progress prompts end with it.
  SavedPrompt prompt;
  prompt.Save();
  // The plot window is the run's only output: no numeric output file.
  limits->numericOut.settings.write = 0;
  limits->numericOut.quietRun = 1;
  // A circuit without a window numbers its drawing's nodes itself, and the
  // design has just drawn it again.
  zero->numbering.batchMode |= 1;
  zero->renumberFlag = 1;
  int code = circuit.RunAnalysis(kAnalysisTransient, 0);
  if (code == 0 && circuit.currentAnalysisDoc != limits) code = kErrAlreadyReported;
  if (code == 0) {
    zero->runPlotDocument = limits;
    code = limits->SetupCurves(zero, true, 0, false);
    if (code == 0) code = limits->RunAnalysis(kAnalysisTransient);
  }
  ClearAnalysisTarget();
  CurrentAnalysis() = saved;
  if (currentCircuit) SetCurrentCircuitDocument(currentCircuit);
  prompt.Restore();
  return code;
}

void InstallFilterCircuitServices() {
  SetFilterAnalysisWriter(WriteFilterAnalyses);
  SetFilterTransientRunner(RunFilterPlotTransient);
  SetFilterCircuitFileAnalyses(CopyFilterAnalysesToFile);
  SetFilterCircuitNamer(FilterCircuitName);
}

}  // namespace orvx
