// Creating documents of a kind with their frame and view, the plot documents
// of a circuit and child analysis windows.
#include "shell/documents/document_factory.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

class HistogramDoc : public CAPDoc {
 public:
  HistogramDoc() { kind = kKindMonteCarlo; }
};

class DocumentFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    SetDocumentTemplate(kKindCircuit, [] { return NewCTDocument(kKindCircuit); });
    SetDocumentTemplate(kKindMonteCarlo, [] { return new (std::nothrow) HistogramDoc(); });
  }
  void TearDown() override {
    ClearDocumentTemplates();
    SetCurrentCircuitDocument(nullptr);
  }
  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
};

TEST_F(DocumentFactoryTest, KindsWithoutATemplateOrPlotKindsGiveNull) {
  for (int kind : {-1, 0, 5, 8, 9, 10, 14, 99, kKindWatch})
    EXPECT_EQ(CreateDocumentOfType(kind, "x"), nullptr) << kind;
}

TEST_F(DocumentFactoryTest, CircuitGetsItsEightPlotDocumentsFrameAndTitle) {
  CDoc* doc = CreateDocumentOfType(kKindCircuit, "/c/amp.cir");
  ASSERT_NE(doc, nullptr);
  auto* circuit = dynamic_cast<CCTDoc*>(doc);
  ASSERT_NE(circuit, nullptr);
  EXPECT_NE(doc->view, nullptr);
  EXPECT_EQ(doc->homeList, &GetOpenDocumentList());
  EXPECT_EQ(doc->pathName, "/c/amp.cir");
  for (int type = 0; type < 8; ++type) {
    CG2DDoc* plot = circuit->analysisDocs[type];
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->analysisKind, type);
    EXPECT_EQ(plot->ownerDoc, circuit);
    // Numbers come from the smallest free one over kinds 0-5; the dynamic
    // kinds are not searched, so both take the next after the sixth.
    EXPECT_EQ(plot->windowNumber, type < 6 ? type + 1 : 7);
  }
  CloseAndDeleteDocument(doc);
}

TEST_F(DocumentFactoryTest, WindowlessCircuitAndTextDocumentsHaveContextZeroAndEightPlotsInOrder) {
  for (int kind : {kKindCircuit, kKindSpiceText}) {
    SCOPED_TRACE(kind);
    std::vector<int> order;
    SetPlotDocumentTemplate([&](int type, int flags) {
      order.push_back(type);
      return CG2DDoc::CreateForAnalysis(type, flags);
    });
    CCTDoc* doc = NewCTDocument(kind);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(CreatePlotDocuments(doc, 0));
    EXPECT_EQ(doc->view, nullptr);
    ASSERT_NE(GetDocThread(doc), nullptr);
    EXPECT_EQ(GetDocThread(doc)->contextIndex, 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int type = 0; type < 8; ++type) {
      ASSERT_NE(doc->analysisDocs[type], nullptr);
      EXPECT_EQ(doc->analysisDocs[type]->analysisKind, type);
      EXPECT_EQ(doc->analysisDocs[type]->kind, kKindPlot2D);
    }
    doc->ClearAnalysisNumbers();
    for (CG2DDoc* plot : doc->analysisDocs) EXPECT_EQ(plot->windowNumber, 0);
    CloseAndDeleteDocument(doc);  // closes the eight with it
  }
}

TEST_F(DocumentFactoryTest, FailedStepsUndoWhatWasMade) {
  int made = 0;
  SetPlotDocumentTemplate([&](int type, int) -> CG2DDoc* {
    if (type == 5) return nullptr;
    ++made;
    return new CG2DDoc();
  });
  EXPECT_EQ(CreateDocumentOfType(kKindCircuit, "a.cir"), nullptr);
  EXPECT_EQ(made, 5);
  EXPECT_EQ(GetOpenDocumentList().count, 0);

  SetPlotDocumentTemplate(nullptr);
  windows.createFails = true;
  EXPECT_EQ(CreateDocumentOfType(kKindCircuit, "a.cir"), nullptr);
  EXPECT_EQ(GetOpenDocumentList().count, 0);
}

TEST_F(DocumentFactoryTest, AnalysisDocumentsBelongToTheCurrentCircuitAndChildrenToTheirParent) {
  CCTDoc* circuit = NewCTDocument(kKindCircuit);
  SetCurrentCircuitDocument(circuit);
  CDoc* doc = CreateDocumentOfType(kKindMonteCarlo, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(static_cast<CANDoc*>(static_cast<HistogramDoc*>(doc))->ownerDoc, circuit);
  CloseAndDeleteDocument(doc);

  CG2DDoc parent;
  parent.analysisKind = 2;
  parent.ownerDoc = circuit;
  CDoc* child = CreateAnalysisChildDocument(&parent, kKindMonteCarlo, "MC");
  ASSERT_NE(child, nullptr);
  auto* histogram = static_cast<HistogramDoc*>(child);
  EXPECT_EQ(histogram->parentPlot, &parent);
  EXPECT_EQ(histogram->analysisKind, 2);
  EXPECT_EQ(histogram->windowNumber, 1);
  ASSERT_EQ(circuit->resultDocs[2][1].size(), 1u);  // DC, Monte Carlo list
  EXPECT_EQ(circuit->NextFreeAnalysisNumber(), 2);
  CDoc* second = CreateAnalysisChildDocument(&parent, kKindMonteCarlo, "MC2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->windowNumber, 2);
  CloseAndDeleteDocument(child);
  EXPECT_EQ(circuit->resultDocs[2][1].size(), 1u);  // closing leaves the list
  EXPECT_EQ(circuit->NextFreeAnalysisNumber(), 1);
  CloseAndDeleteDocument(second);
  EXPECT_TRUE(circuit->resultDocs[2][1].empty());
  SetCurrentCircuitDocument(nullptr);
  delete circuit;
}

}  // namespace
}  // namespace orvx
