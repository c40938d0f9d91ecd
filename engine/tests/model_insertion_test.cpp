// Model statements written into a circuit's text, the places that move with
// the lines, copied pages and sections, and the Localize options exchange.
#include "engine/spice_edits/model_insertion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/tests/text_document_fixture.h"
#include "engine/context/run_messages.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

class ModelInsertion : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    Services::SetMessages(&messages);
    Services::SetReportHost(&host);
    doc = testing_support::NewTextDocument(&context, &editor, true);
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override { delete doc; }
  // A model entry read from line `line` of the Text page.
  int AddEntry(const char* statement, int line) {
    SourcePos place;
    InitTextPlace(&place, kModelPlaceText, 1, line, 0, 0, context->fileNameIndex);
    // A -1 that survives the read must not reach LineOf, whose cast to size_t would turn it into a
    // huge index. Tests that depend on the entry assert it is at least 0 first.
    int entry = -1;
    EXPECT_EQ(ReadModelStatement(*context, context->definitionsRow, statement, place, 0, &entry), 0);
    return entry;
  }
  int LineOf(int entry) {
    return static_cast<int>(PlaceItemNumber(CurrentModelList(*context).entries[static_cast<std::size_t>(entry)].place));
  }

  // Declared before the doubles, so it is destroyed after them. TearDown has deleted doc by then,
  // and context and editor, which NewTextDocument fills in, are not deleted separately.
  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
  doubles::RecordingMessages messages;
  doubles::RecordingReportHost host;
  CCTDoc* doc = nullptr;
  CThread* context = nullptr;
  CTxtEdit* editor = nullptr;
};

TEST_F(ModelInsertion, TheStatementGoesAboveEndButAfterEnds) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"* t\r\nR1 1 0 1\r\n.END\r\n", 2},
      {"* t\r\n.end\r\n* after\r\n", 1},
      {"* t\r\n.SUBCKT A 1\r\n.ENDS\r\n", 3},
      {"* t\r\n.ENDS", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    editor->SetText(c.text);
    EXPECT_EQ(PageInsertionLine(*context, 0, 0), c.line);
  }
  editor->SetText("* t\r\n.SUBCKT A 1\r\n.ENDS\r\n");
  // Just the first word of the name argument goes into the statement: DMOD is followed directly by
  // the type keyword D.
  InsertModelText(*context, 0, "DMOD extra words", kModelD, nullptr);
  const std::string text = editor->GetText();
  EXPECT_EQ(text.rfind("* t\r\n.SUBCKT A 1\r\n.ENDS\r\n*** Using default model\r\n.MODEL DMOD D", 0), 0u) << text;

  editor->SetText("* t\r\nR1 1 0 1\r\n.END\r\n");
  InsertModelText(*context, 0, "D2", kModelD, nullptr);
  const std::string second = editor->GetText();
  EXPECT_NE(second.find("*** Using default model\r\n.MODEL D2 D"), std::string::npos) << second;
  // The last six characters are .END and its line break, so nothing was written below it.
  EXPECT_EQ(second.substr(second.size() - 6), ".END\r\n");
}

TEST_F(ModelInsertion, LaterPlacesMoveAndASecondInsertOnlyMovesTheEntry) {
  editor->SetText("* t\r\n.MODEL QA NPN(BF=50)\r\n.END\r\n.MODEL QB NPN(BF=80)\r\n");
  const int before = AddEntry(".MODEL QA NPN(BF=50)", 1);
  const int after = AddEntry(".MODEL QB NPN(BF=80)", 3);
  ASSERT_GE(before, 0);
  ASSERT_GE(after, 0);
  const int count = CurrentModelList(*context).Count();

  InsertModelText(*context, 0, "QA", kModelNpn, nullptr);
  // The statement (with the comment above it) went in before .END at line
  // 2; QB stood after it and moved down, QA stood above it and stays.
  EXPECT_EQ(LineOf(after), 3 + 1);
  // A known name adds no entry. Its statement also goes in without the default-model comment line,
  // so exactly one line is added and QB moves from 3 to 4.
  EXPECT_EQ(CurrentModelList(*context).Count(), count);
  // QA is known: its entry now points at the inserted statement.
  const std::string text = editor->GetText();
  EXPECT_EQ(text.rfind("* t\r\n.MODEL QA NPN(BF=50)\r\n.MODEL QA NPN", 0), 0u) << text;
  EXPECT_EQ(LineOf(before), 2);
  // The repeat must neither add an entry nor report QA as a duplicate, although the text now holds
  // several QA statements.
  InsertModelText(*context, 0, "QA", kModelNpn, nullptr);
  EXPECT_EQ(CurrentModelList(*context).Count(), count);
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(ModelInsertion, ShiftingMovesOnlyPlacesAfterTheLineOfThatPage) {
  const int a = AddEntry(".MODEL R1M RES(R=1)", 2);
  const int b = AddEntry(".MODEL R2M RES(R=2)", 5);
  ShiftTextPlaces(*context, context->fileNameIndex, 0, 0, 2, 3, -1, 0);
  EXPECT_EQ(LineOf(a), 2);
  EXPECT_EQ(LineOf(b), 8);
  ShiftTextPlaces(*context, context->fileNameIndex, 0, 1, 0, 10, -1, 0);  // another page
  EXPECT_EQ(LineOf(b), 8);
}

TEST_F(ModelInsertion, CopyingASectionLeavesItsInfoPageBehind) {
  CCTDoc* target = NewCTDocument(kKindSpiceText);
  ASSERT_NE(target, nullptr);
  CThread* other = GetDocThread(target);
  ASSERT_EQ(other->SetSectionCount(1), 0);
  editor->SetText(".MODEL X D\r\n");
  // Fills the second page of the source section, so that a copy taking it along would show up in
  // the page count below.
  context->sections[0].pages[1].textWindow->SetText("listing");
  EXPECT_EQ(CopySectionFrom(*other, 0, *context, 0, false), 0);
  ASSERT_EQ(other->sections[0].pageCount, 1);
  EXPECT_EQ(other->sections[0].pages[0].Type, kPageText);
  EXPECT_STREQ(other->sections[0].pages[0].GetName(), "Text");
  EXPECT_EQ(CCirThread::GetPageText(other->sections[0].pages[0]), ".MODEL X D\r\n");
  delete target;
}

TEST(LocalizeOptionsExchange, RadioPairSwitchesAndSelection) {
  LocalizeOptions options;
  options.LocalizeMode = kLocalizeReplaceExisting;
  options.LocalizeMacros = false;
  LocalizeDialogState state;
  FillLocalizeDialog(options, false, true, state);
  EXPECT_FALSE(state.Checked(kLocalizeKeepExisting));
  EXPECT_TRUE(state.Checked(kLocalizeReplaceExisting));
  EXPECT_TRUE(state.Checked(16601));
  EXPECT_FALSE(state.Checked(16606));
  EXPECT_FALSE(state.selectedEnabled);
  EXPECT_FALSE(state.Checked(16605));

  // The two radio buttons are independent flags in the state, so switching the choice means
  // clearing one and checking the other, as a real dialog would do by itself.
  state.Check(kLocalizeReplaceExisting, false);
  state.Check(kLocalizeKeepExisting, true);
  state.Check(16602, false);
  state.Check(16605, true);  // disabled: does not count
  LocalizeOptions back;
  // Starts as true so that the final check proves ReadLocalizeDialog wrote false, although 16605
  // was checked.
  bool selectedOnly = true;
  ReadLocalizeDialog(state, back, &selectedOnly);
  EXPECT_EQ(back.LocalizeMode, kLocalizeKeepExisting);
  EXPECT_FALSE(back.LocalizeSubcircuits);
  EXPECT_FALSE(back.LocalizeMacros);
  EXPECT_FALSE(selectedOnly);
}

}  // namespace
}  // namespace orvx
