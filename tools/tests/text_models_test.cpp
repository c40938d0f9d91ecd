#include "tools/models/text_models.h"

#include <gtest/gtest.h>

#include <cstring>

#include "catalog/model_types.h"
#include "catalog/param_arrays.h"
#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/spice/model_statement.h"
#include "tools/models/model_library.h"

namespace orvx {
namespace {

class TextModels : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    table.context = &context;
    context.definitions = &table;
    InitModelTypeTable();
    PrepareModelTables();
  }
  void TearDown() override { context.FreeAllObjects(); }
  double Value(const LibraryModel* m, const char* name) { return m->values[ModelParamIndex(m->type, name)]; }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  CDefineTable table;
  CLBRDoc library;
  testing::ScratchFolder folder;
};

// Top-level models of storable types become library models, read alone
// (the scratch table is empty afterwards); a subcircuit's own models, a
// digital type and a statement in error are skipped; lower-case text
// converts like upper case.
TEST_F(TextModels, TopLevelStorableModelsBecomeLibraryModels) {
  const char* text =
      "* a library\r\n"
      ".model d1 d(is=1e-14\r\n"
      "+ n=2)\r\n"
      ".SUBCKT AMP 1 2\r\n"
      ".MODEL DIN D(IS=2E-14)\r\n"
      ".ENDS\r\n"
      ".MODEL G1 UGATE(TPLHTY=1N)\r\n"
      ".MODEL BAD NOSUCHTYPE(X=1)\r\n"
      ".MODEL Q1_WITH_A_VERY_LONG_NAME_INDEED NPN(BF=50)\r\n";
  ASSERT_EQ(AddTextModelsToLibrary(context, text, library), 0);
  ASSERT_EQ(library.ModelCount(), 2);
  const LibraryModel* d = library.First();
  EXPECT_EQ(d->type, 1);
  EXPECT_STREQ(d->name, "D1");
  EXPECT_DOUBLE_EQ(Value(d, "IS"), 1e-14);
  EXPECT_DOUBLE_EQ(Value(d, "N"), 2);
  const LibraryModel* q = CLBRDoc::Next(d);
  EXPECT_EQ(q->type, 2);
  EXPECT_EQ(std::strlen(q->name), static_cast<std::size_t>(kLibraryNameSize - 1));
  EXPECT_EQ(std::strncmp(q->name, "Q1_WITH_A_VERY_LONG_NAM", kLibraryNameSize - 1), 0);
  EXPECT_DOUBLE_EQ(Value(q, "BF"), 50);
  EXPECT_EQ(CurrentModelList(context).Count(), 0);
  EXPECT_TRUE(library.modified);
}

TEST_F(TextModels, TextWithoutModelsAddsNothing) {
  EXPECT_EQ(AddTextModelsToLibrary(context, "", library), 0);
  EXPECT_EQ(AddTextModelsToLibrary(context, "* only\r\nR1 1 0 1k\r\n.SUBCKT X 1\r\n", library), 0);
  EXPECT_EQ(library.ModelCount(), 0);
  EXPECT_FALSE(library.modified);
}

// The text window's command: the first page's models reach the library
// file, which reads back; the generated models are gone from the document.
TEST_F(TextModels, TextDocumentConvertsToALibraryFile) {
  CCTDoc* doc = NewCTDocument(kKindSpiceText);
  ASSERT_NE(doc, nullptr);
  CThread* c = GetDocThread(doc);
  ASSERT_EQ(c->SetSectionCount(1), 0);
  ASSERT_EQ(c->SetPageCount(0, 1), 0);
  ASSERT_EQ(c->sections[0].pages[0].SetType(kKindSpiceText, kPageText, "Text"), 0);
  CircuitPage& page = c->sections[0].pages[0];
  if (!page.textWindow) page.textWindow = CircuitServices::TextEdits().NewTextEdit();
  page.textWindow->SetText(".MODEL DX D(IS=3E-15)\r\n.MODEL RX RES(R=2)\r\n");
  const std::string path = folder.Path("out.lbr");
  EXPECT_EQ(ConvertTextDocumentToLibrary(*doc, path), 0);
  EXPECT_EQ(CurrentModelList(*c).Count(), 0);
  CLBRDoc back;
  ASSERT_EQ(back.ReadLibraryFile(path, false), 0);
  ASSERT_EQ(back.ModelCount(), 2);
  EXPECT_STREQ(back.First()->name, "DX");
  EXPECT_DOUBLE_EQ(Value(back.First(), "IS"), 3e-15);
  // A library that cannot be written is reported and gives 15055.
  EXPECT_EQ(ConvertTextDocumentToLibrary(*doc, folder.Path("no/such/folder/x.lbr")), 15055);
  delete doc;
}

}  // namespace
}  // namespace orvx
