#include "app/device_plot_runs.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "app/program_batch_host.h"
#include "catalog/analysis_kinds.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "plots/curves/branch_titles.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/level_crossing.h"
#include "shell/documents/document_factory.h"

namespace orvx {
namespace {
std::string g_plotFolder;

// The component types the set-ups' component names stand for, for a
// library that names them otherwise.
int TypeOfComponentName(const std::string& name) {
  static const std::pair<const char*, int> kTypes[] = {
      {"Battery", 1},         {"Resistor", 2},       {"Inductor", 3},  {"Capacitor", 4},
      {"Diode", 5},           {"Current Source", 11}, {"Pulse Source", 13}, {"User Source", 16},
      {"Sine Source", 17},    {"Ground", 18},        {"Opamp", 19},    {"Voltage Source", 30},
      {"NFI", 35},            {"NFV", 37},           {"K", 123}};
  for (const auto& [n, t] : kTypes)
    if (name == n) return t;
  return -1;
}

const ComponentDef* FindTestComponent(const std::string& name) {
  if (const ComponentDef* def = FindComponentDef(name.c_str())) return def;
  const int type = TypeOfComponentName(name);
  return type >= 0 ? FindDefinitionByKind(type) : nullptr;
}

// The attribute that holds a type's value.
AttributeId ValueAttributeOf(int type) {
  switch (type) {
    case 2: return kAttrIdResistance;
    case 3: return kAttrIdInductance;
    case 4: return kAttrIdCapacitance;
    case 123: return kAttrIdCoupling;
    default: return kAttrIdValue;
  }
}

void Place(DrawingItem& item, int x, int y) {
  item.x = 8 * x;
  item.y = 8 * y;
  item.place.section = 0;
  item.place.page = 0;
  item.place.macroInstance = 1;
}

ComponentItem* NewTestComponent(CCirDoc& circuit, const ComponentDef* def, int x, int y, int rotation) {
  if (!def) return nullptr;
  ComponentItem* item = circuit.circuit.NewComponent();
  if (!item) return nullptr;
  item->definition = def;
  Place(*item, x, y);
  item->rotation = static_cast<std::int16_t>(rotation);
  circuit.circuit.AddAllDefaultAttributes(item);
  return item;
}

// The frame's document of the kind goes into the new test circuit in
// place of the one the circuit made (closed), or, on the kind's first run,
// the circuit's own becomes the frame's. Prepared for a new run: its
// earlier run's data went when it left its last circuit; the run markers
// are this circuit's; a fresh plot drops its own limit texts.
CG2DDoc* AdoptPlotDocument(CCTDoc& circuit, int analysis, int kind, bool fresh, DevicePlotDocuments& documents) {
  if (kind < 0 || kind >= static_cast<int>(documents.documents.size())) return nullptr;
  CAPDoc*& kept = documents.documents[static_cast<std::size_t>(kind)];
  auto* plot = dynamic_cast<CG2DDoc*>(kept);
  if (!plot) {
    plot = circuit.analysisDocs[analysis];
    if (!plot) return nullptr;
    kept = plot;
    documents.close = [](CAPDoc* document) { CloseAndDeleteDocument(document); };
  } else if (circuit.analysisDocs[analysis] != plot) {
    if (CG2DDoc* own = circuit.analysisDocs[analysis]) {
      // The analysis is prepared on it as on the circuit's own (the run
      // makes it an attribute plot again after), and what the preparation
      // reads and the curves are sized by (the sweep methods, the second
      // sweep's count, steps, Monte Carlo runs, temperatures) is the
      // circuit's own document's: an earlier run of another plot kind
      // (a second sweep, a temperature list) does not carry over.
      plot->kind = own->kind;
      for (int v = 0; v < 2; ++v) {
        plot->sweepMethod[v] = own->sweepMethod[v];
        plot->sweepCount[v] = own->sweepCount[v];
        plot->sweepKind[v] = own->sweepKind[v];
        plot->sweepNeedsPreparation[v] = own->sweepNeedsPreparation[v];
      }
      plot->outerValues = own->outerValues;
      plot->chosenMethod = own->chosenMethod;
      plot->activeMethod = own->activeMethod;
      plot->stepCases = own->stepCases;
      plot->monteCarloActive = own->monteCarloActive;
      plot->monteCarloRuns = own->monteCarloRuns;
      plot->temperatures = own->temperatures;
      // So are the rows until the set-up writes its own after the
      // preparation (a page run reads no statement that would replace
      // them): the last kind's rows are not prepared in this circuit.
      auto* mine = dynamic_cast<CAnalysisLimitsDoc*>(plot);
      if (auto* made = dynamic_cast<CAnalysisLimitsDoc*>(own); mine && made) {
        mine->rows = made->rows;
        mine->fixedRowCount = made->fixedRowCount;
        mine->visibleRowCount = made->visibleRowCount;
      }
      circuit.analysisDocs[analysis] = nullptr;
      CloseAndDeleteDocument(own);
    }
    circuit.analysisDocs[analysis] = plot;
    plot->ownerDoc = &circuit;
    plot->windowNumber = circuit.NextFreeAnalysisNumber();
  }
  plot->ResetRunMarkers();
  if (fresh)
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot)) limits->ClearLimitStrings();
  return plot;
}

// Before its test circuit closes, the frame's document leaves it. The run
// ends first, as closing the circuit would end it, while the document is
// still the circuit's: every context ends its run, the stepped records let
// go of the circuit's devices, the numeric output closes, analysis mode
// ends. Then its run data (kept per context of that circuit) is freed
// while those contexts still stand, and nothing of the circuit or of the
// current run points at it any longer, so closing the circuit leaves it
// whole. The view lets go of the document before this.
void ReleasePlotDocument(CCTDoc& circuit, CG2DDoc* plot) {
  if (!plot || plot->ownerDoc != &circuit) return;
  if (CurrentAnalysis().circuitDocument == &circuit) {
    circuit.closeallanalysisports(1);
    ClearAnalysisTarget();
    CurrentAnalysis().circuitDocument = nullptr;
  }
  UnbindAllSteps(*plot);
  plot->FreeAnalysisData();
  for (CG2DDoc*& slot : circuit.analysisDocs)
    if (slot == plot) slot = nullptr;
  if (circuit.currentAnalysisDoc == plot) circuit.currentAnalysisDoc = nullptr;
  for (std::int32_t c = 0; circuit.threads && c < circuit.threadCapacity; ++c)
    if (CThread* context = circuit.threads[c]; context && context->runPlotDocument == plot)
      context->runPlotDocument = nullptr;
  if (CurrentAnalysis().plotDocument == plot) CurrentAnalysis().plotDocument = nullptr;
  if (GetRunDocument() == plot) SetRunDocument(nullptr);
  plot->ownerDoc = nullptr;
}

// The test circuit of a run closes: the frame's document leaves it first.
void ClearTestCircuit(ProgramBatchHost& host, CDoc* circuit, CCTDoc* cct, CG2DDoc* plot) {
  if (plot && cct) ReleasePlotDocument(*cct, plot);
  host.CloseDocument(circuit);
}

}  // namespace

bool DevicePlotComponentKnown(const std::string& component) { return FindTestComponent(component) != nullptr; }

ComponentItem* AddTestPart(CCirDoc& circuit, const std::string& component, const std::string& part,
                           const std::string& value, int x, int y, int rotation) {
  const ComponentDef* def = FindTestComponent(component);
  ComponentItem* item = NewTestComponent(circuit, def, x, y, rotation);
  if (!item) return nullptr;
  if (!part.empty()) circuit.circuit.SetAttribute(item, kAttrIdPart, part.c_str(), true);
  if (!value.empty()) circuit.circuit.SetAttribute(item, ValueAttributeOf(def->type), value.c_str(), true);
  return item;
}

ComponentItem* AddTestGround(CCirDoc& circuit, int x, int y, int rotation) {
  return NewTestComponent(circuit, FindTestComponent("Ground"), x, y, rotation);
}

GridTextItem* AddTestText(CCirDoc& circuit, const std::string& text, int x, int y) {
  GridTextItem* item = circuit.circuit.NewGridText();
  if (!item) return nullptr;
  item->block.text = str_dup(text.c_str());
  item->x = 8 * x;
  item->y = 8 * y;
  item->place.section = 0;
  item->place.page = 0;
  item->place.macroInstance = 1;
  item->UpdateFlags();
  return item;
}

WireItem* AddTestWire(CCirDoc& circuit, int x1, int y1, int x2, int y2) {
  WireItem* wire = circuit.circuit.NewWire();
  if (!wire) return nullptr;
  Place(*wire, x1, y1);
  wire->endX = 8 * x2;
  wire->endY = 8 * y2;
  return wire;
}

CCirDoc* BuildDevicePlotCircuit(const DevicePlotSetup& setup, int* code) {
  *code = 0;
  CCirDoc* doc = NewCircuitDocument();
  if (!doc) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  doc->SetTitle("AttPlot");
  auto fail = [&](int c) -> CCirDoc* {
    *code = c;
    if (doc->homeList) DocListRemove(doc->homeList, doc);
    CloseAndDeleteDocument(doc);
    return nullptr;
  };
  // Each part on a column of its own, far enough apart that no pin meets
  // another part's; its nodes are the names written on its pins.
  int x = 10;
  for (const DevicePlotTestPart& part : setup.parts) {
    ComponentItem* item = AddTestPart(*doc, part.component, part.part,
                                      part.value == "(copied)" ? std::string() : part.value, x, 20, 0);
    if (!item) return fail(kErrInvalidArgument);
    for (const auto& [name, text] : part.attributes) {
      const AttributeId id = LookupAttributeIndex(name.c_str());
      if (id == 0 || id >= kAttrIdStdLast || id == kAttrIdPart) continue;
      doc->circuit.SetAttribute(item, id, text.c_str(), true);
    }
    if (!part.model.empty()) doc->circuit.SetAttribute(item, kAttrIdModel, part.model.c_str(), true);
    const int pins = item->definition->PinCount();
    for (int pin = 0; pin < pins && pin < static_cast<int>(part.nodes.size()); ++pin) {
      const GridPoint at = GetPinGridPos(item, pin);
      // A number as a label may join nodes of macros it does not mean:
      // the page's numbered nodes are named with a letter before.
      std::string node = part.nodes[static_cast<std::size_t>(pin)];
      if (node != "0" && node.find_first_not_of("0123456789") == std::string::npos) node = "N" + node;
      if (node == "0" ? !AddTestGround(*doc, at.x, at.y, 0) : !AddTestText(*doc, node, at.x, at.y))
        return fail(kErrOutOfMemory);
    }
    x += 20;
  }
  // Statements written on the page, below the parts.
  int y = 40;
  for (const std::string& text : setup.gridTexts) {
    if (text.empty() || text[0] != '.') continue;
    if (!AddTestText(*doc, text, 10, y)) return fail(kErrOutOfMemory);
    y += 4;
  }
  // CopyCircuitDefines: the circuit's definitions on the page too.
  for (const std::string& text : setup.defineLines) {
    if (!AddTestText(*doc, text, 10, y)) return fail(kErrOutOfMemory);
    y += 4;
  }
  if (!setup.textPage.empty()) {
    CTxtEdit* page = doc->circuit.GetTextPageWindow(0);
    if (!page) return fail(kErrOutOfMemory);
    page->SetText(setup.textPage);
  }
  return doc;
}

std::string DevicePlotFolder() {
  if (!g_plotFolder.empty() && IsFolder(g_plotFolder)) return g_plotFolder;
  std::string pattern = TempFolder();
  if (pattern.empty()) return {};
  pattern += "attplot-XXXXXX";
  g_plotFolder = ::mkdtemp(pattern.data()) ? pattern : std::string();
  return g_plotFolder;
}

void RemoveDevicePlotFolder() {
  if (g_plotFolder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_plotFolder, ignored);
  g_plotFolder.clear();
}

std::vector<DevicePlotCurve> DevicePlotCurvesOf(CAPDoc& document, CThread* context) {
  std::vector<DevicePlotCurve> curves;
  const ColumnReader read = DocumentColumns(document, context);
  for (const PlotWaveform& w : document.InUseRecords()) {
    DevicePlotCurve curve;
    curve.xExpr = w.expressionText[0];
    curve.yExpr = w.expressionText[1];
    for (std::size_t b = 0; b < w.lastPoint.size(); ++b) {
      std::vector<std::pair<double, double>> points;
      const int first = b < w.firstPoint.size() && w.firstPoint[b] >= 0 ? w.firstPoint[b] : 0;
      for (int i = first; w.lastPoint[b] >= 0 && i <= w.lastPoint[b]; ++i)
        points.emplace_back(read(w.xColumn, i), read(w.yColumn, i));
      curve.branches.push_back(std::move(points));
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

int RunDevicePlotDeck(ProgramBatchHost& host, const std::string& folder, const DevicePlotSetup& setup,
                      std::vector<DevicePlotCurve>* curves, std::shared_ptr<DevicePlotKept>* kept,
                      DevicePlotDocuments* documents) {
  curves->clear();
  if (kept) kept->reset();
  if (folder.empty()) return kErrAccessDenied;
  // The deck names a part by its element letter; the rows follow it.
  const std::string deck = DevicePlotDeck(DevicePlotDeckSetup(setup), "AttPlot", "");
  // A family with a netlist line runs as a deck; the others (op-amps,
  // Laplace and function sources, digital sources, cores) as a schematic
  // page around the part's own component.
  const DevicePlotSetup run = deck.empty() ? setup : DevicePlotDeckSetup(setup);
  const std::string path = folder + "/AttPlot.cir";
  if (deck.empty()) {
    if (!DevicePlotSchematicBuildable(setup)) return kErrInvalidArgument;
    int built = 0;
    CCirDoc* page = BuildDevicePlotCircuit(setup, &built);
    if (!page) return built;
    // Written through a temporary file and one rename.
    const std::string temporary = path + ".new";
    int saved = SaveCircuitFileCurrent(page, temporary.c_str(), 0);
    if (page->homeList) DocListRemove(page->homeList, page);
    CloseAndDeleteDocument(page);
    std::error_code renamed;
    if (saved == 0) std::filesystem::rename(temporary, path, renamed);
    if (saved == 0 && renamed) saved = kErrAccessDenied;
    if (saved) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return saved;
    }
  } else {
    CTextFile file;
    if (const int code = ReplaceFileWith(path, file, [&] { return file.WriteRaw(deck.c_str()); })) return code;
  }
  CDoc* circuit = host.OpenCircuitFile(path, kKindSpiceText);
  if (!circuit) return kErrAlreadyReported;
  int code = 0;
  auto* cct = dynamic_cast<CCTDoc*>(circuit);
  // Plot is pressed while the attribute dialog is open, when a document
  // without a view leaves its own file out of the model libraries. This
  // test circuit has no view, and its part's model is in its own deck.
  if (CThread* zero = cct && !deck.empty() ? GetDocThread(cct) : nullptr) {
    zero->generation.skipDocumentLibrary = 1;
    zero->generation.copiedDocumentLibrary = path;
  }
  // The plot kinds number their analyses as the analysis kinds do.
  const int analysis = setup.analysisKind == kDevicePlotTransient ? kAnalysisTransient
                       : setup.analysisKind == kDevicePlotAC      ? kAnalysisAC
                                                                  : kAnalysisDC;
  CG2DDoc* adopted = cct && documents ? AdoptPlotDocument(*cct, analysis, setup.analysisKind, setup.fresh, *documents)
                                      : nullptr;
  // Every way out closes the circuit through here.
  auto closeCircuit = [&host, circuit, cct, adopted] { ClearTestCircuit(host, circuit, cct, adopted); };
  host.StartAnalysis(circuit, analysis, false);
  auto* limits = cct ? dynamic_cast<CAnalysisLimitsDoc*>(cct->currentAnalysisDoc) : nullptr;
  if (!host.AnalysisCurrent(circuit) || !limits) {
    code = kErrAlreadyReported;
  } else {
    ApplyDevicePlotSetup(run, *limits);
    // A plot shown in the attribute dialog's frame: no window or numeric
    // output of its own.
    limits->kind = kKindAttributePlot;
    // The curves are made from the rows just written, then the run; the
    // shared curve styles colour the first eight, so a colour the user
    // chose survives the refresh.
    CThread* zero = GetDocThread(cct);
    zero->runPlotDocument = limits;
    code = limits->SetupCurves(zero, true, 0, false);
    if (code == 0) {
      for (int i = 0; i < kDevicePlotStyles && i < limits->recordCount; ++i)
        limits->plotRecords[i].style = DevicePlotCurveStyles()[static_cast<std::size_t>(i)];
      code = limits->RunAnalysis(analysis);
    }
  }
  auto* points = dynamic_cast<CAPDoc*>(limits);
  std::string title;
  if (code == 0 && limits && !setup.titleSuffix.empty()) {
    BranchTitleState state = limits->titleState;
    FillTitleStateFromRun(*limits, state, GetDocThread(cct));
    TitleExpansion all;
    all.allBranches = true;
    title = ExpandTitleMacros(*limits, state, GetDocThread(cct), setup.titleSuffix, all).value_or(std::string());
  }
  if (code == 0 && points) {
    *curves = DevicePlotCurvesOf(*points, GetDocThread(cct));
    for (DevicePlotCurve& curve : *curves) {
      curve.titleSuffix = title;
      // Shown by the part's own name.
      for (std::size_t r = 0; r < run.rows.size() && r < setup.rows.size(); ++r)
        if (run.rows[r].xExp == curve.xExpr && run.rows[r].yExp == curve.yExpr) {
          curve.xExpr = setup.rows[r].xExp;
          curve.yExpr = setup.rows[r].yExp;
        }
    }
    if (kept) {
      auto keep = std::make_shared<DevicePlotKept>();
      keep->circuit = circuit;
      keep->document = points;
      keep->analysisKind = setup.analysisKind;
      keep->context = GetDocThread(cct);
      keep->close = closeCircuit;
      *kept = std::move(keep);
      return code;
    }
  }
  closeCircuit();
  return code;
}

}  // namespace orvx
