// The performance-plot document of a stored analysis: made from the kind's
// template without a window and linked to its analysis plot document.
#include "schematic/textwindow/performance_document.h"

#include <gtest/gtest.h>

#include <memory>

#include "catalog/analysis_kinds.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "shell/documents/document_factory.h"

namespace orvx {
namespace {

class PerformanceDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    SetDocumentTemplate(kKindPerformance, [this]() -> CDoc* {
      auto* doc = new CG2DDoc(-1, kPlotNoPerformanceTexts);
      doc->kind = kKindPerformance;
      doc->distortionMode = doc->freqMethod = 9;  // to see the block reset
      made.reset(doc);
      return doc;
    });
  }
  void TearDown() override {
    ClearDocumentTemplates();
    if (circuit) {
      for (CG2DDoc*& plot : circuit->analysisDocs) {
        CloseAndDeleteDocument(plot);
        plot = nullptr;
      }
      CloseAndDeleteDocument(circuit);
    }
  }

  ScopedServicesReset services;
  doubles::RecordingWindows windows;
  std::unique_ptr<CG2DDoc> made;
  CCTDoc* circuit = nullptr;
};

TEST_F(PerformanceDocumentTest, LinksToItsPlotAndTakesTheLowestFreeNumber) {
  circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  for (int type = 0; type < 8; ++type) {
    circuit->analysisDocs[type] = CG2DDoc::CreateForAnalysis(type, kPlotNoPerformanceTexts);
    circuit->analysisDocs[type]->ownerDoc = circuit;
    circuit->analysisDocs[type]->windowNumber = type < 2 ? type * 2 + 1 : 0;  // 1 and 3 in use
  }
  for (int kind : {kAnalysisAC, kAnalysisHmDistortion, kAnalysisImDistortion}) {
    CG2DDoc* plot = circuit->analysisDocs[kind];
    made.reset();
    CANDoc* doc = CreatePerformanceDocument(plot);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc, made.get());
    EXPECT_EQ(doc->kind, kKindPerformance);
    EXPECT_EQ(doc->view, nullptr);
    EXPECT_EQ(doc->parentPlot, plot);
    EXPECT_EQ(doc->analysisKind, kind);
    EXPECT_EQ(doc->ownerDoc, circuit);
    EXPECT_EQ(doc->windowNumber, 2);
    // The distortion block of a distortion kind is fresh for that kind.
    const int mode = kind == kAnalysisAC ? 9 : kind == kAnalysisHmDistortion ? 2 : 1;
    EXPECT_EQ(made->distortionMode, mode) << kind;
    EXPECT_EQ(made->freqMethod, mode) << kind;
  }
  made.reset();

  // Without the kind's template there is no document.
  ClearDocumentTemplates();
  EXPECT_EQ(CreatePerformanceDocument(circuit->analysisDocs[0]), nullptr);
}

}  // namespace
}  // namespace orvx
