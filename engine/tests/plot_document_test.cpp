// The 2D plot document's own part (construction by analysis type, closing,
// run data, drawing bracket, titles) and the circuit document's table of
// plot documents with their numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/numbers/engineering_numbers.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

CMDIView* Token(int n) { return reinterpret_cast<CMDIView*>(static_cast<std::uintptr_t>(0x1000 * n)); }

// Keeps the balance of hold and release calls in held, so 1 means held once and 0 means released.
// The maps return 0 for a view not seen before, which is also the first plot or page.
class HoldingViews : public IAnalysisViewService {
 public:
  void HoldDrawingContext(CMDIView*, bool hold) override { held += hold ? 1 : -1; }
  int PlotGroup(CMDIView* v) override { return group[v]; }
  void SetPlotGroup(CMDIView* v, int g) override { group[v] = g; }
  int PlotPage(CMDIView* v) override { return page[v]; }
  void SetPlotPage(CMDIView* v, int p) override { page[v] = p; }
  int held = 0;
  std::map<CMDIView*, int> group, page;
};

class PlotDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetAnalysisViews(&views);
    Services::SetWindows(&windows);
  }
  // The analysis type and the default source are set through free functions and not through the
  // fixture's members, so they are put back here, or they would leak into the next test.
  void TearDown() override {
    SetCurrentAnalysisType(kAnalysisKindNone);
    SetPerformanceDefaultSource(nullptr);
  }
  ScopedServicesReset reset;
  HoldingViews views;
  doubles::RecordingWindows windows;
};

TEST_F(PlotDocumentTest, ConstructionFollowsTheAnalysisType) {
  // The value encodes its own position: function f, parameter p gives f + p/2, so a text that
  // lands in the wrong slot shows a wrong number.
  SetPerformanceDefaultSource([](int f, int p) { return f + 0.5 * p; });
  struct Expect {
    int rowsInUse, userRows, option17115, distortion, stability;
  };
  // Indexed by type + 1, because the loop starts at -1. In the stability row, 51 rows are in use
  // but only 50 belong to the user; the distortion kinds count both extra rows as user rows.
  const Expect table[] = {
      {50, 50, 0, 1, 0},  // -1: made by dynamic creation
      {50, 50, 1, 1, 0},  // transient
      {50, 50, 1, 1, 0},  // AC
      {50, 50, 0, 1, 0},  // DC
      {52, 52, 1, 2, 0},  // harmonic distortion
      {52, 52, 1, 1, 0},  // intermodulation
      {51, 50, 1, 1, 1},  // stability
      {50, 50, 1, 1, 0},  // dynamic AC
      {50, 50, 0, 1, 0},  // dynamic DC
  };
  for (int type = -1; type <= 7; ++type) {
    SCOPED_TRACE(type);
    const Expect& e = table[type + 1];
    CG2DDoc doc(type, 0);
    const bool distortion = type == 3 || type == 4;
    EXPECT_EQ(doc.kind, kKindPlot2D);
    EXPECT_EQ(doc.analysisKind, type);
    EXPECT_EQ(doc.paramRowsInUse, e.rowsInUse);
    EXPECT_EQ(doc.userParamRows, e.userRows);
    // Row 51 is the last of the 52 rows that the two distortion kinds use.
    EXPECT_EQ(doc.stepRecords[51].name, distortion ? "VIN" : "");
    EXPECT_EQ(doc.option17115, e.option17115);
    EXPECT_EQ(doc.autoScaleOption, distortion ? 1 : 0);
    EXPECT_EQ(doc.pssEnabled, distortion ? 1 : 0);
    EXPECT_EQ(doc.pssEndPending, distortion ? 1 : 0);
    EXPECT_EQ(doc.stabilityFlag, e.stability);
    EXPECT_EQ(doc.IsStabilityPlot(), e.stability == 1);
    EXPECT_EQ(doc.distortionMode, e.distortion);
    EXPECT_EQ(doc.displayQuantities[0], 1447);
    EXPECT_EQ(doc.displayQuantities[1], 1451);
    EXPECT_EQ(doc.pointStore.StoreName(), "graph11.tmp");
    EXPECT_STREQ(doc.numberFormat5E.text, "5E");
    EXPECT_STREQ(doc.numberFormat17E.text, "17E");
    EXPECT_EQ(doc.runsText, "10");
    EXPECT_EQ(doc.seedText, "0");
    EXPECT_EQ(doc.monteCarloOptions, 1);
    EXPECT_EQ(doc.monteCarloRuns, 1);
    EXPECT_EQ(doc.animationDelay, 500);
    EXPECT_EQ(doc.animationThresholdText, "0");
    EXPECT_EQ(doc.refreshInterval, 1);
    EXPECT_EQ(doc.periodicRedraw, 0);
    EXPECT_EQ(doc.retraceRuns, 1);
    EXPECT_EQ(doc.retraceLastRun, 1);
    EXPECT_EQ(doc.runMarker, -1);
    EXPECT_EQ(doc.runMarkerMode, 2);
    EXPECT_EQ(doc.distortionIndices[0], -1);
    EXPECT_EQ(doc.slotMap.size(), static_cast<std::size_t>(ContextArraySize()));
    EXPECT_EQ(doc.performanceTexts[0], "0");
    // Three texts are kept per function, so 3 * 20 + 1 is parameter 1 of function 20: 20 + 0.5 * 1
    // = 20.5.
    EXPECT_EQ(doc.performanceTexts[3 * 20 + 1], "20.5");  // "%.8g" of the table's value
    // The X limits of PP are the kind's range keywords where it has a range.
    const char* const ppHigh[] = {"26.5", "TMAX", "FMAX", "DCMAX", "TMAX", "TMAX", "FMAX", "26.5", "26.5"};
    // Function 26, parameter 1 would be 26.5 from the default source. Types -1, 6 and 7 keep that
    // number, while the others have it replaced by a keyword.
    EXPECT_EQ(doc.performanceTexts[3 * 26 + 1], ppHigh[type + 1]);
  }
  // The default source is still installed here, so it is the flag alone that leaves the texts
  // empty.
  CG2DDoc bare(0, kPlotNoPerformanceTexts);
  for (const std::string& text : bare.performanceTexts) EXPECT_EQ(text, "");
  bare.SetRefreshInterval(0);
  EXPECT_EQ(bare.refreshInterval, 1);  // never below 1
}

TEST_F(PlotDocumentTest, DeletingThroughAnyStateBaseDestroysTheDocument) {
  // Run under the sanitizers: a base without a virtual destructor leaks or
  // frees the wrong block.
  RetraceState* retrace = CG2DDoc::CreateForAnalysis(3, 0);
  delete retrace;
  DynamicDisplayTexts* texts = CG2DDoc::CreateForAnalysis(5, 0);
  delete texts;
}

TEST_F(PlotDocumentTest, DrawingBracketHoldsTheContextsUntilTheOutermostEnd) {
  CG2DDoc doc(0, 0);
  doc.view = Token(1);
  // Only the first Begin takes the hold; the second just raises the depth to 2. The first End
  // lowers it to 1 and keeps the hold, and the second one releases it.
  doc.BeginViewDrawing();
  doc.BeginViewDrawing();
  EXPECT_EQ(views.held, 1);
  doc.EndViewDrawing();
  EXPECT_TRUE(doc.viewContextsHeld);
  EXPECT_EQ(views.held, 1);
  doc.EndViewDrawing();
  EXPECT_FALSE(doc.viewContextsHeld);
  EXPECT_EQ(views.held, 0);
  // The depth stays at 0 and does not become -1, so the next Begin is again an outermost one.
  doc.EndViewDrawing();  // unbalanced: nothing
  EXPECT_EQ(doc.drawingDepth, 0);

  // Any non-null address marks the run as driven. Begin then takes no hold, and the End after it
  // still closes the bracket.
  int driver = 0;
  doc.modelProgramDriver = &driver;  // a driven run shows nothing
  doc.BeginViewDrawing();
  EXPECT_EQ(views.held, 0);
  doc.EndViewDrawing();
}

TEST_F(PlotDocumentTest, ViewsGetTheirPlotAndPageBackByName) {
  CG2DDoc doc(1, kPlotNoPerformanceTexts);
  doc.view = Token(1);
  ASSERT_EQ(doc.AddPage(), 0);
  ASSERT_EQ(doc.AddPage(), 0);
  doc.pages[1].name = "Gain";
  views.group[Token(1)] = 3;
  views.page[Token(1)] = 1;
  // The view already shows plot 3 on page 1, so the empty name comes from the option and not from
  // a lack of anything to save.
  doc.SavePlotSelections();  // option off: nothing kept
  EXPECT_EQ(doc.plotPageNames[0], "");
  doc.plotOptions = CG2DDoc::kKeepViewSelections;
  doc.SavePlotSelections();
  EXPECT_EQ(doc.plotPageNames[0], "Gain");

  // Clearing the view's plot and page means that the values found after the restore can only come
  // from what the document saved.
  views.group[Token(1)] = 0;
  views.page[Token(1)] = 0;
  doc.pages[0].name = "Phase";  // the pages were made again in another order
  doc.pages[1].name = "Main";
  ASSERT_EQ(doc.AddPage(), 0);
  // The saved name was "Gain" on page 1. It is found as "GAIN" on page 2, so the match ignores
  // case and does not use the old index.
  doc.pages[2].name = "GAIN";
  doc.RestorePlotSelections();
  EXPECT_EQ(views.group[Token(1)], 3);
  EXPECT_EQ(views.page[Token(1)], 2);
  doc.pages[2].name = "Other";
  doc.RestorePlotSelections();
  EXPECT_EQ(views.page[Token(1)], 0);  // gone: the first page
}

TEST_F(PlotDocumentTest, TitleTemplateAndTrimmedValues) {
  CG2DDoc doc(0, 0);
  EXPECT_EQ(doc.BuildTitleTemplate(0, 0, 0), "$NAMEEXT");
  ASSERT_EQ(doc.AddPage(), 0);
  ASSERT_EQ(doc.AddPage(), 0);
  // The page name appears once the document has pages and a page is given; with page -1 it is left
  // out even though two pages exist.
  EXPECT_EQ(doc.BuildTitleTemplate(0, 0, 0), "$NAMEEXT $PAGENAME");
  EXPECT_EQ(doc.BuildTitleTemplate(0, -1, 0), "$NAMEEXT");
  SetCurrentAnalysisType(kAnalysisTransient);
  doc.stateVariableMode = kStatesRetrace;
  doc.retraceRuns = 4;
  // retraceRun counts from 0 and the title from 1, so 1 is shown as "Run=2".
  doc.retraceRun = 1;
  EXPECT_EQ(doc.BuildTitleTemplate(0, -1, 0), "$NAMEEXT Run=2");
  EXPECT_EQ(doc.BuildTitleTemplate(1, -1, 0), "$NAMEEXT");  // only branch 0
  // With automatic titles off, the user's text is returned as it stands, with no template or run
  // number.
  doc.autoTitle = 0;
  doc.titleText = "Mine";
  EXPECT_EQ(doc.FormatPlotTitle(0, 0, 0), "Mine");

  // Two digits in engineering form; the blank a value without a scale
  // letter carries is dropped, and only that one.
  EXPECT_EQ(FormatNumber(2.0, 2, 0, 0x812), "2 ");
  EXPECT_EQ(FormatValueTrim(2.0), "2");
  EXPECT_EQ(FormatValueTrim(1500.0), "1.5K");
  EXPECT_EQ(FormatValueTrim(0.001), "1m");
}

TEST_F(PlotDocumentTest, FreeAnalysisDataKeepsRunDataOfKeptRuns) {
  CCTDoc* circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  // keptRuns is 2 in both rounds, so keepPreviousRuns alone decides whether branches and stored
  // points survive.
  for (int keep = 0; keep <= 1; ++keep) {
    SCOPED_TRACE(keep);
    CG2DDoc doc(0, 0);
    doc.ownerDoc = circuit;
    doc.keepPreviousRuns = keep;
    doc.keptRuns = 2;
    doc.branches.resize(3);
    double v = 1.5;
    // The store needs its column count before Setup, and Setup and Restart before the first write.
    // Setup reports success as 0, WritePoint as a non-null pointer.
    doc.pointStore.columnCount = 2;
    ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
    doc.pointStore.Restart();
    ASSERT_NE(doc.pointStore.WritePoint(0, 0, &v), nullptr);
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 2, 0, &doc.recordCapacity, 10), 0);
    doc.recordTotal = doc.recordCount = 2;
    doc.plotRecords[0].contexts.resize(1);
    doc.plotRecords[0].contexts[0].xValue = ComplexValue{3, 0};
    doc.namedList.Add("a");
    doc.namedList.ListIndex = 0;

    // With keep 0 the branches go and the stored 1.5 reads back as 0.0; with keep 1 both stay. The
    // records in use and the name list are emptied either way.
    doc.FreeAnalysisData();
    EXPECT_EQ(doc.branches.size(), keep ? 3u : 0u);
    EXPECT_EQ(*doc.pointStore.ReadPoint(0, 0), keep ? 1.5 : 0.0);
    EXPECT_EQ(doc.recordCount, 0);
    EXPECT_EQ(doc.namedList.GetSize(), 0);
    EXPECT_EQ(doc.namedList.ListIndex, -1);
    // The document is a local of the loop, so it is detached before its destructor runs and while
    // the circuit still exists.
    doc.ownerDoc = nullptr;
  }
  delete circuit;
}

TEST_F(PlotDocumentTest, StabilityMarginsFollowACursorIntoAnotherBranch) {
  // Replaces the computation of the margins by a log of record and branch, so the test sees when
  // it is asked for and for which branch.
  class Stability : public CG2DDoc {
   public:
    Stability() : CG2DDoc(5, kPlotNoPerformanceTexts) {}
    void RecomputeStabilityMargins(int record, int branch) override { computed.push_back({record, branch}); }
    std::vector<std::pair<int, int>> computed;
  };
  for (int type : {5, 0}) {
    Stability doc;
    // Both rounds construct the document as type 5, and only this flag differs, so the flag and
    // not the analysis type switches the recomputation.
    doc.stabilityFlag = type == 5;
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, 0, &doc.recordCapacity, 10), 0);
    doc.recordTotal = doc.recordCount = 1;
    // Branches start at points 0, 10 and 20, so point 4 lies in branch 0, points 12 and 15 in
    // branch 1 and point 25 in branch 2. Only the moves to 12 and 25 cross a border, which gives
    // the two logged pairs.
    doc.plotRecords[0].branchStarts = {0, 10, 20};
    doc.MoveCursor(0, 1, 4, 0);   // same branch as the start
    doc.MoveCursor(0, 1, 12, 0);  // into branch 1
    doc.MoveCursor(0, 1, 15, 0);  // still branch 1
    doc.MoveCursor(0, 0, 25, 0);  // left cursor into branch 2
    if (type == 5)
      EXPECT_EQ(doc.computed, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
    else
      EXPECT_TRUE(doc.computed.empty());
    // Cursor 1 keeps its last point, 15: moving cursor 0 to 25 leaves it alone, and the position
    // is stored with the flag off too.
    EXPECT_EQ(doc.plotRecords[0].cursorPoint[1], 15);
  }
}

// A result window made in probe mode is in the probe-mode list alone; its
// number stays taken; closing takes it out of either list.
TEST_F(PlotDocumentTest, ProbeModeResultWindowsHaveTheirOwnList) {
  CCTDoc* circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  CG2DDoc window(0, kPlotNoPerformanceTexts);
  window.kind = kKindPerformance;
  window.windowNumber = 1;
  window.ownerDoc = circuit;
  // References to the two slots, so the checks below see each change that the circuit makes to its
  // lists.
  std::vector<CANDoc*>& ordinary = circuit->resultDocs[0][2];
  std::vector<CANDoc*>& probe = circuit->probeResultDocs[0][2];
  circuit->AddResultDocument(&window);
  EXPECT_EQ(ordinary, std::vector<CANDoc*>{&window});
  // Adding a window that is already listed moves it to the other list; it is not entered twice.
  circuit->AddResultDocument(&window, true);
  EXPECT_TRUE(ordinary.empty());
  EXPECT_EQ(probe, std::vector<CANDoc*>{&window});
  // Number 1 is found although its window is now in the probe-mode list only.
  EXPECT_EQ(circuit->NextFreeAnalysisNumber(), 2);
  circuit->RemoveResultDocument(&window);
  EXPECT_TRUE(probe.empty());
  // The window lives on the stack and outlasts the circuit, so its link is cut before the circuit
  // is deleted.
  window.ownerDoc = nullptr;
  delete circuit;
}

TEST_F(PlotDocumentTest, CircuitTableNumbersAndCloseRules) {
  CCTDoc* circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  for (int type = 0; type < 8; ++type) {
    circuit->analysisDocs[type] = CG2DDoc::CreateForAnalysis(type, kPlotNoPerformanceTexts);
    circuit->analysisDocs[type]->ownerDoc = circuit;
  }
  // Numbers 1 and 3 are taken, so the lowest gap, 2, is offered. Once the result window below
  // takes 2, the next free number is 4.
  circuit->analysisDocs[0]->windowNumber = 1;
  circuit->analysisDocs[1]->windowNumber = 3;
  EXPECT_EQ(circuit->NextFreeAnalysisNumber(), 2);
  CG2DDoc extra(1, kPlotNoPerformanceTexts);  // a result window numbered 2
  extra.windowNumber = 2;
  circuit->resultDocs[1][3].push_back(&extra);
  EXPECT_EQ(circuit->NextFreeAnalysisNumber(), 4);
  // extra is a local of this test, so it must leave the circuit's list before the circuit closes.
  circuit->resultDocs[1][3].clear();
  circuit->analysisDocs[6]->windowNumber = 2;  // dynamic kinds do not count
  EXPECT_EQ(circuit->NextFreeAnalysisNumber(), 2);
  circuit->ClearAnalysisNumbers();
  for (CG2DDoc* plot : circuit->analysisDocs) EXPECT_EQ(plot->windowNumber, 0);

  // A plot that left the table closes without touching it.
  CG2DDoc* removed = circuit->analysisDocs[2];
  // The slot is emptied by hand first, so the close has no entry of its own to clear, and the
  // comparison with the copy shows that it clears no other.
  circuit->analysisDocs[2] = nullptr;
  CG2DDoc* before[8];
  std::copy(std::begin(circuit->analysisDocs), std::end(circuit->analysisDocs), before);
  removed->OnCloseDocument();
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(circuit->analysisDocs)));
  delete removed;
  // One in the table leaves its slot and the run document.
  SetRunDocument(circuit->analysisDocs[4]);
  // The slot, the current document and the run document now all point to the same plot. The close
  // must clear all three, or they would dangle after the delete below.
  circuit->currentAnalysisDoc = circuit->analysisDocs[4];
  // The close empties the slot but does not delete the document, so the pointer is kept here for
  // that.
  CG2DDoc* fourth = circuit->analysisDocs[4];
  fourth->OnCloseDocument();
  EXPECT_EQ(circuit->analysisDocs[4], nullptr);
  EXPECT_EQ(circuit->currentAnalysisDoc, nullptr);
  EXPECT_EQ(GetRunDocument(), nullptr);
  delete fourth;

  // The title stamps the file's source-name index on the circuit.
  circuit->SetTitle("/home/user/circuits/amp.cir");
  EXPECT_STREQ(GetSourceName(GetDocThread(circuit)->fileNameIndex), "/home/user/circuits/amp.cir");

  // The run plot is one of the documents in the table, so closing the circuit has to reset this
  // pointer along with the slots.
  GetDocThread(circuit)->runPlotDocument = circuit->analysisDocs[0];
  circuit->OnCloseDocument();
  for (CG2DDoc* plot : circuit->analysisDocs) EXPECT_EQ(plot, nullptr);
  EXPECT_EQ(GetDocThread(circuit)->runPlotDocument, nullptr);
  delete circuit;
}

// A result window closed with its document kept is the circuit's alone:
// the circuit's close deletes it; one shown in a window is left to it.
TEST_F(PlotDocumentTest, ClosingACircuitDeletesTheResultDocumentsItKept) {
  // The destructor reports through a bool of the test, which therefore has to outlive the
  // document.
  struct Watched : CG2DDoc {
    explicit Watched(bool* gone) : CG2DDoc(0, kPlotNoPerformanceTexts), gone_(gone) {}
    ~Watched() override { *gone_ = true; }
    bool* gone_;
  };
  CCTDoc* circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  bool keptGone = false, shownGone = false;
  // One document is on the heap because the circuit is to delete it. The other is on the stack,
  // where a delete by the circuit would be an error.
  auto* kept = new Watched(&keptGone);
  Watched shown(&shownGone);
  for (Watched* doc : {kept, &shown}) {
    doc->kind = kKindPerformance;
    doc->ownerDoc = circuit;
    circuit->AddResultDocument(doc);
  }
  // This flag is the only difference in setup between the two documents that the circuit looks at,
  // and it hands over ownership.
  kept->keptByCircuit = true;
  circuit->OnCloseDocument();
  EXPECT_TRUE(keptGone);
  EXPECT_FALSE(shownGone);
  // The shown document is destroyed after the circuit, so its owner pointer must not be left on
  // freed memory.
  EXPECT_EQ(shown.ownerDoc, nullptr);
  delete circuit;
}

}  // namespace
}  // namespace orvx
