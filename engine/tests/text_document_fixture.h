// A SPICE text document for tests that edit its text: one section with a
// Text page (and an Info page when asked), each with a headless editor;
// the plot documents' limits as a record; and generation services that
// read the text's .MODEL statements into the model list, as the
// program's do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/text_run.h"
#include "engine/spice/model_statement.h"

namespace orvx::testing_support {

struct ModelReading : IGenerationServices {
  int ReadModelStatement(CThread& context, std::string_view text, const PlaceRecord& place) override {
    SourcePos at;
    static_cast<PlaceRecord&>(at) = place;
    return orvx::ReadModelStatement(context, context.definitionsRow, text, at, 0, nullptr);
  }
  int RegenerateSections(CThread&, int, int, int) override { return 0; }
};

// The plot documents of the circuit as a data record, with a chosen analysis.
class RecordedDocuments : public ISpiceTextRunDocuments {
 public:
  int SelectedAnalysis(CThread&) override { return analysis; }
  AnalysisStatementTarget* StatementTarget(CThread&) override { return &target; }
  int analysis = kAnalysisTransient;
  AnalysisStatementTarget target;
};

// The document (owned by the caller) with its context and Text editor.
inline CCTDoc* NewTextDocument(CThread** context, CTxtEdit** editor, bool withInfoPage = false) {
  CCTDoc* doc = NewCTDocument(kKindSpiceText);
  EXPECT_NE(doc, nullptr);
  if (!doc) return nullptr;
  // A view, so that undo steps are recorded.
  doc->view = reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000});
  CThread* c = GetDocThread(doc);
  EXPECT_EQ(c->SetSectionCount(1), 0);
  EXPECT_EQ(c->SetPageCount(0, withInfoPage ? 2 : 1), 0);
  EXPECT_EQ(c->sections[0].pages[0].SetType(kKindSpiceText, kPageText, "Text"), 0);
  if (withInfoPage) {
    EXPECT_EQ(c->sections[0].pages[1].SetType(kKindSpiceText, kPageInfo, "Info"), 0);
  }
  for (int p = 0; p < c->sections[0].pageCount; ++p) {
    CircuitPage& page = c->sections[0].pages[p];
    if (!page.textWindow) page.textWindow = CircuitServices::TextEdits().NewTextEdit();
  }
  *context = c;
  *editor = c->sections[0].pages[0].textWindow;
  return doc;
}

}  // namespace orvx::testing_support
