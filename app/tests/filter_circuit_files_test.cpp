// Generated filter circuits with the program's services: the analysis
// set-up the designer computes lands in the circuit's plot documents and in
// the circuit file it is saved as, the file read back runs its AC analysis
// through the batch program's run path, and new circuits take the NEW
// command's names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/filter_circuits.h"
#include "app/tests/program_services_for_tests.h"
#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/thread.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"
#include "plots/numeric_output/level_crossing.h"
#include "schematic/library/library_startup.h"
#include "tools/filters/cell_library.h"
#include "tools/filters/filter_design.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/documents/untitled_documents.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

class ActiveFilter : public CFilter {
 public:
  ActiveFilter() { options.saveAs = 1; }  // a circuit, not a macro
  std::string GetStageCellName(bool zeros, int topology, int type) const override {
    return ActiveStageCellName(zeros, topology, type);
  }
};

struct GeneratedRelease {
  void operator()(CCTDoc* d) const {
    if (CThread* t = GetDocThread(d)) t->FreeAllObjects();
    delete d;
  }
};
using Generated = std::unique_ptr<CCTDoc, GeneratedRelease>;

struct RowTexts {
  std::string x, y, xRange, yRange, group;
  unsigned options;
  int curveKind;
};

std::vector<RowTexts> Rows(const CAnalysisLimitsDoc& limits) {
  std::vector<RowTexts> out;
  for (int i = 0; i < limits.PrimaryRowCount(); ++i) {
    const PlotRow& r = limits.rows[static_cast<std::size_t>(i)];
    out.push_back({r.xExp, r.yExp, r.xRng, r.yRng, r.plotNumber, r.options, r.style.curveKind});
  }
  return out;
}

class FilterCircuitFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::InstallProgramServicesForTests(); }
  void SetUp() override {
    // The standard libraries and FILTER.BIN of the program folder (the
    // test's own).
    ASSERT_EQ(LoadStartupLibraries(), 0);
    ResetUntitledCounters();
  }
  void TearDown() override {
    if (run_) batch_.CloseDocument(run_);
    CurrentAnalysis() = CurrentAnalysisState{};
  }
  testing::SettingsRoot root_;
  testing::ScratchFolder folder_;
  ProgramBatchHost batch_;
  CDoc* run_ = nullptr;
};

// The default active low-pass (fourth-order Butterworth at 1 kHz from its
// requirements) saved as a circuit file and read back: its AC window sweeps
// 100 Hz to 100 kHz on a logarithmic scale with the gain row under the
// requirement mask, its transient window shows input and output over ten
// periods; the read-back file's own AC run through the batch program falls
// by 3 dB at 1 kHz, and its ideal-response curve, computed from the
// polynomial texts' definitions, follows the circuit's gain in the pass band.
TEST_F(FilterCircuitFiles, SavedLowPassCarriesItsAnalysesAndRunsThem) {
  ActiveFilter f;
  // With the design's polynomial texts: their .define grid texts give the
  // ideal-response row DB(LP) its meaning in the file's own run.
  f.options.savePolynomialText = 1;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  ASSERT_EQ(f.order, 4);
  Generated circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  auto* ac = dynamic_cast<CAnalysisLimitsDoc*>(circuit->analysisDocs[kAnalysisAC]);
  ASSERT_NE(ac, nullptr);
  EXPECT_EQ(ac->limitStrings[0], "100000,100");
  EXPECT_EQ(ac->chosenMethod, 2);
  // Designed from its requirements: their mask is drawn over the gain.
  const std::vector<CFilter::MaskPoint> mask = f.SpecificationMask();
  ASSERT_EQ(mask.size(), 9u);
  int polygons = 0;
  for (CNode* n = ac->graphicObjects.head; n; n = n->next)
    polygons += static_cast<PlotGraphicObject*>(n)->objectKind == kObjPolygon;
  EXPECT_EQ(polygons, 1);

  const std::string path = folder_.Path("lowpass.cir");
  ASSERT_EQ(SaveFilterCircuit(circuit.get(), path.c_str()), 0);
  int code = 0;
  CCirDoc* read = OpenCircuitDocument(path.c_str(), 0, &code);
  ASSERT_NE(read, nullptr) << code;
  // The switches: on for both windows but Same Y Scales (AC only) and the
  // transient's automatic ranges; a normal run from a zero state.
  const AnalysisSettings* acSaved = read->Analysis(kAnalysisAC);
  const AnalysisSettings* tranSaved = read->Analysis(kAnalysisTransient);
  ASSERT_NE(acSaved, nullptr);
  ASSERT_NE(tranSaved, nullptr);
  ASSERT_TRUE(acSaved->settingsPresent);
  ASSERT_TRUE(tranSaved->settingsPresent);
  EXPECT_EQ(acSaved->sweepType, 2);
  for (const AnalysisSettings* s : {acSaved, tranSaved}) {
    EXPECT_EQ(s->runOption, 0);
    EXPECT_EQ(s->run.operPoint, 1);
    EXPECT_EQ(s->window.display.xAxisGrids, 1);
    EXPECT_EQ(s->window.display.yAxisGrids, 1);
    EXPECT_EQ(s->window.display.minorLogGrids, 1);
  }
  EXPECT_EQ(acSaved->window.sameYScales, 1);
  EXPECT_EQ(tranSaved->window.sameYScales, 0);
  EXPECT_EQ(tranSaved->run.autoScaleRanges, 1);
  EXPECT_EQ(tranSaved->stateVarOption, 0);
  // The mask as a polygon whose edge words say which coordinates stand for
  // the plot's edges.
  ASSERT_EQ(acSaved->objects.size(), 1u);
  const PlotObject& o = acSaved->objects[0];
  EXPECT_EQ(o.type, kObjPolygon);
  ASSERT_EQ(o.vertices.size(), mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(o.vertices[i].kind[0], mask[i].xWord);
    EXPECT_EQ(o.vertices[i].kind[1], mask[i].yWord);
    if (mask[i].xWord == 0) {
      EXPECT_NEAR(o.vertices[i].x, mask[i].x, 1e-9 * std::fabs(mask[i].x));
    }
    if (mask[i].yWord == 0) {
      EXPECT_NEAR(o.vertices[i].y, mask[i].y, 1e-9 * std::fabs(mask[i].y));
    }
  }
  CAnalysisLimitsDoc* acRead = LimitsDocOf(read, kAnalysisAC);
  CAnalysisLimitsDoc* tranRead = LimitsDocOf(read, kAnalysisTransient);
  ASSERT_NE(acRead, nullptr);
  ASSERT_NE(tranRead, nullptr);
  EXPECT_EQ(acRead->limitStrings[0], "100000,100");
  EXPECT_EQ(acRead->limitStrings[1], "500");
  EXPECT_EQ(acRead->chosenMethod, 2);
  const std::vector<RowTexts> acRows = Rows(*acRead);
  ASSERT_EQ(acRows.size(), 2u);
  EXPECT_EQ(acRows[0].x, "f");
  EXPECT_EQ(acRows[0].y, "DB(V(OUT))");
  EXPECT_EQ(acRows[1].y, "DB(LP)");
  for (const RowTexts& r : acRows) {
    EXPECT_EQ(r.xRange, "100000,100");
    EXPECT_EQ(r.yRange, "Auto");
    EXPECT_EQ(r.group, "1");
    EXPECT_EQ(r.options, 0x80u);
    EXPECT_EQ(r.curveKind, 0);
  }
  EXPECT_EQ(tranRead->limitStrings[0], "0.01");
  EXPECT_EQ(tranRead->limitStrings[1], "1e-05");
  const std::vector<RowTexts> tranRows = Rows(*tranRead);
  ASSERT_EQ(tranRows.size(), 2u);
  EXPECT_EQ(tranRows[0].y, "V(IN)");
  EXPECT_EQ(tranRows[1].y, "V(OUT)");
  for (const RowTexts& r : tranRows) {
    EXPECT_EQ(r.x, "T");
    EXPECT_EQ(r.xRange, "Auto");
    EXPECT_EQ(r.options & 0xC0u, 0xC0u);
    EXPECT_EQ(r.curveKind, 0);
  }
  CloseAndDeleteDocument(read);

  // The batch program's run of the file: its own limits, its own rows,
  // their curves made as the plot window makes them.
  run_ = batch_.OpenCircuitFile(path, kKindSpiceText);
  ASSERT_NE(run_, nullptr);
  batch_.StartAnalysis(run_, kAnalysisAC, false);
  ASSERT_TRUE(batch_.AnalysisCurrent(run_));
  CG2DDoc* plot = static_cast<CCTDoc*>(run_)->currentAnalysisDoc;
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot);
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(limits->limitStrings[0], "100000,100");
  CThread* zero = GetDocThread(static_cast<CCTDoc*>(run_));
  zero->runPlotDocument = limits;
  ASSERT_EQ(limits->SetupCurves(zero, true, 0, false), 0);
  ASSERT_EQ(batch_.RunCurrentAnalysis(run_, 0), 0);
  auto* points = dynamic_cast<CAPDoc*>(plot);
  ASSERT_NE(points, nullptr);
  const ColumnReader column = DocumentColumns(*points, zero);
  const PlotWaveform* gain = nullptr;
  const PlotWaveform* ideal = nullptr;
  for (const PlotWaveform& w : plot->InUseRecords()) {
    if (w.rowIndex == 0 && !gain) gain = &w;
    if (w.rowIndex == 1 && !ideal) ideal = &w;
  }
  ASSERT_NE(gain, nullptr);
  ASSERT_NE(ideal, nullptr);
  ASSERT_FALSE(gain->lastPoint.empty());
  ASSERT_FALSE(ideal->lastPoint.empty());
  const int first = gain->firstPoint.empty() || gain->firstPoint[0] < 0 ? 0 : gain->firstPoint[0];
  const int last = gain->lastPoint[0];
  ASSERT_GT(last - first, 400);
  ASSERT_EQ(ideal->lastPoint[0], last);
  EXPECT_NEAR(column(gain->xColumn, first), 100, 1e-9);
  EXPECT_NEAR(column(gain->xColumn, last), 1e5, 1e-4);
  // The crossing of -3.0103 dB, interpolated on log f.
  auto crossing = [&](const PlotWaveform& w) {
    for (int i = first; i < last; ++i) {
      const double g0 = column(w.yColumn, i), g1 = column(w.yColumn, i + 1);
      if (g0 >= -3.0103 && g1 < -3.0103) {
        const double f0 = std::log10(column(w.xColumn, i)), f1 = std::log10(column(w.xColumn, i + 1));
        return std::pow(10, f0 + (f1 - f0) * (-3.0103 - g0) / (g1 - g0));
      }
    }
    return 0.0;
  };
  // Five-digit part values and the op-amp's finite gain: within 0.1%.
  EXPECT_NEAR(crossing(*gain), 1000, 1);
  EXPECT_NEAR(column(gain->yColumn, first), 0, 0.01);  // unity gain a decade below
  // The ideal response is the design's own Butterworth, |H| = 1/sqrt(1+(f/fc)^8),
  // from coefficients written with a few digits.
  EXPECT_NEAR(crossing(*ideal), 1000, 0.1);
  int compared = 0;
  for (int i = first; i <= last; ++i) {
    const double fHz = column(gain->xColumn, i);
    if (fHz > 1000) break;
    SCOPED_TRACE(fHz);
    EXPECT_NEAR(column(ideal->xColumn, i), fHz, 1e-9 * fHz);
    const double butterworth = -10 * std::log10(1 + std::pow(fHz / 1000, 8));
    EXPECT_NEAR(column(ideal->yColumn, i), butterworth, 1e-3);
    EXPECT_NEAR(column(gain->yColumn, i), column(ideal->yColumn, i), 0.1);
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

int Polygons(const CG2DDoc& plot) {
  int n = 0;
  for (CNode* node = plot.graphicObjects.head; node; node = node->next)
    n += static_cast<PlotGraphicObject*>(node)->objectKind == kObjPolygon;
  return n;
}

// The plot windows' circuit, drawn again for a new design, takes the new
// design's ranges; it gets no second mask.
TEST_F(FilterCircuitFiles, PlotWindowCircuitTakesTheNewRanges) {
  ActiveFilter f;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Generated plots(f.TakeGeneratedCircuit());
  ASSERT_NE(plots, nullptr);
  auto* ac = dynamic_cast<CAnalysisLimitsDoc*>(plots->analysisDocs[kAnalysisAC]);
  auto* tran = dynamic_cast<CAnalysisLimitsDoc*>(plots->analysisDocs[kAnalysisTransient]);
  ASSERT_NE(ac, nullptr);
  ASSERT_NE(tran, nullptr);
  EXPECT_EQ(Polygons(*ac), 1);

  f.dialogCircuit = plots.get();
  f.secondTargetExists = true;
  f.options.plotOpen = 1;
  f.options.viewCircuit = 0;
  f.spec.mode[kLowPass] = 2;
  f.spec.lhCutoff = 2000;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  EXPECT_EQ(ac->limitStrings[0], "200000,200");
  ASSERT_GE(ac->PrimaryRowCount(), 1);
  EXPECT_EQ(ac->rows[0].xRng, "200000,200");
  EXPECT_EQ(tran->limitStrings[0], "0.005");
  EXPECT_EQ(Polygons(*ac), 1);
}

// New circuits are named as the NEW command names them: the next unused
// "circuit%i.cir" for each circuit asked for, "circuit.cir" for a preview.
TEST_F(FilterCircuitFiles, NewCircuitsTakeTheDefaultNames) {
  ActiveFilter f;
  f.spec.mode[kLowPass] = 2;
  std::vector<std::string> names;
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Generated circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    names.push_back(circuit->pathName);
  }
  f.previewMode = true;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  ASSERT_NE(f.previewDocument, nullptr);
  names.push_back(f.previewDocument->pathName);
  const std::filesystem::path folder = std::filesystem::path(names[0]).parent_path();
  const char* const expected[] = {"circuit1.cir", "circuit2.cir", "circuit.cir"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(std::filesystem::path(names[i]).filename(), expected[i]);
    EXPECT_EQ(std::filesystem::path(names[i]).parent_path(), folder);
  }
  EXPECT_FALSE(folder.empty());
}

}  // namespace
}  // namespace orvx
