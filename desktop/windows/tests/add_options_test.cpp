#include "desktop/windows/dialogs/add_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "shell/main_window/global_settings.h"

namespace orvx {
namespace {

class AddOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    ResetGlobalOptionTexts(1);
  }
  void TearDown() override {
    delete doc;
  }
  CThread* Make(int kind, bool textPage) {
    doc = NewCTDocument(kind);
    CThread* c = GetDocThread(doc);
    EXPECT_EQ(c->SetSectionCount(1), 0);
    EXPECT_EQ(c->SetPageCount(0, textPage ? 2 : 1), 0);
    c->activeSection = 0;
    if (textPage) {
      EXPECT_EQ(c->sections[0].pages[1].SetType(kind, kPageText, "Text"), 0);
      CircuitPage& page = c->sections[0].pages[1];
      if (!page.textWindow) page.textWindow = CircuitServices::TextEdits().NewTextEdit();
    }
    ApplyGlobalSettings(c, 1);
    return c;
  }
  GridTextItem* AddGridText(CThread* c, const char* text) {
    GridTextItem* g = c->NewGridText();
    g->block.text = str_dup(text);
    g->place.section = 0;
    g->place.macroInstance = 1;
    return g;
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CCTDoc* doc = nullptr;
};

TEST_F(AddOptionsTest, TheFirstGridTextTakesTheStatementAndTheSecondGoes) {
  CThread* c = Make(kKindCircuit, true);
  GridTextItem* first = AddGridText(c, ".OPTIONS RELTOL=1m");
  AddGridText(c, "Note");
  AddGridText(c, ".opt gmin=1n");
  c->options.TEMP = 60;
  ASSERT_EQ(AddOptionsStatement(doc), 0);
  ASSERT_EQ(c->gridTexts.count, 2);
  EXPECT_EQ(c->gridTexts.head, first);
  const std::string text = first->block.text;
  EXPECT_EQ(text.rfind(".OPTIONS ACCT LIST OPTS", 0), 0u);
  EXPECT_NE(text.find("TEMP=27"), std::string::npos);
  EXPECT_EQ(text.find("\r\n+"), std::string::npos);  // a grid text takes no continuation marks
  EXPECT_EQ(c->options.TEMP, 27);
  EXPECT_EQ(c->sections[0].pages[1].textWindow->GetText(), "");
}

TEST_F(AddOptionsTest, TextPageStatementsOutsideSubcircuitsAreReplaced) {
  CThread* c = Make(kKindSpiceText, true);
  CTxtEdit* edit = c->sections[0].pages[1].textWindow;
  edit->SetText("R1 1 0 1k\r\n.OPTIONS ITL1=5\r\n+ ITL2=6\r\n.SUBCKT X 1 2\r\n.OPTIONS GMIN=1n\r\n.ENDS");
  ASSERT_EQ(AddOptionsStatement(doc), 0);
  const std::string text = edit->GetText();
  EXPECT_EQ(text.rfind("R1 1 0 1k\r\n.SUBCKT X 1 2\r\n.OPTIONS GMIN=1n\r\n.ENDS\r\n\r\n.OPTIONS ACCT LIST OPTS", 0), 0u);
  EXPECT_EQ(text.find("ITL1=5"), std::string::npos);
}

TEST_F(AddOptionsTest, WithoutATextPageNothingIsWrittenAndTheUserIsTold) {
  CThread* c = Make(kKindCircuit, false);
  EXPECT_EQ(AddOptionsStatement(doc), 1);
  EXPECT_EQ(c->gridTexts.count, 0);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("no Text page"), std::string::npos);
}

}  // namespace
}  // namespace orvx
