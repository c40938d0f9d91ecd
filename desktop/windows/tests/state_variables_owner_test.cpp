// The state-variables editor over a circuit document's context: the rows it
// formats, the report, the ".IC" lines in the text page, the file round
// trip through the Read and Write buttons, and one editor at a time.
// The engine's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
#include "catalog/analysis_kinds.h"
#include "circuit/circuit_services.h"
#include "circuit/node_names.h"
#include "circuit/sections.h"
#include "core/tests/file_test_util.h"
#include "digital/digital_network.h"
#include "digital/digital_state.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
// clang-format off
#include "desktop/windows/analysis/state_variables_owner.h"
#include "desktop/gui/tests/qt_test_app.h"
// clang-format on

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTableWidget>

namespace orvx {
namespace {

// The owner with its dialogs answered by the test.
struct TestOwner : CircuitStateVariables {
  using CircuitStateVariables::CircuitStateVariables;
  std::string chosen;  // the name the file dialog returns ("" cancels)
  std::vector<std::string> proposed;
  int questions = 0;
  bool ChooseStateFile(bool, std::string& name) override {
    proposed.push_back(name);
    name = chosen;
    return !chosen.empty();
  }
  bool ConfirmInitialConditions() override {
    ++questions;
    return true;
  }
};

class StateVariablesOwnerTest : public QtAppTest {
 protected:
  void SetUp() override {
    doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    t = GetDocThread(doc);
    plot.ownerDoc = doc;
    plot.numberFormat = FormatSpec{0, "3", 3, 0};
    plot.numericOut.settings.format = FormatSpec{0, "4E", 4, 'E'};
    doc->currentAnalysisDoc = &plot;
    doc->pathName = folder.Path("amp.cir");
    // Two analog nodes (the second unnamed) and one digital node.
    t->analysisKind = kAnalysisTransient;
    t->nodeCount = 2;
    t->solution = {0, 5, 2.5, 0};
    t->acceptedSolution[0] = t->acceptedSolution[1] = t->solution;
    t->time = t->lastTimePoint = 1e-6;
    t->nodeNames.entries.push_back({"IN", 1, 1, 0, kNodeClassAnalog});
    t->nodeNames.entries.push_back({"CLK", 1, 1, 0, kNodeClassDigital});
    t->digitalNodeCount = 1;
    t->digitalNetwork = std::make_shared<DigitalNetwork>(*t);
    ASSERT_EQ(t->digitalNetwork->Allocate(1, 0, 0, 0), 0);
    t->digitalNetwork->NodeState[1] = static_cast<std::int16_t>(kLevel1 | (20 << 3));  // driven high
  }
  void TearDown() override {
    CloseStateVariablesEditor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    doc->currentAnalysisDoc = nullptr;
    plot.ownerDoc = nullptr;
    delete doc;
  }
  testing::ScratchFolder folder;
  CCTDoc* doc = nullptr;
  CThread* t = nullptr;
  CG2DDoc plot;
};

TEST_F(StateVariablesOwnerTest, RowsAndReportShowTheContextsValues) {
  TestOwner owner(doc);
  EXPECT_EQ(owner.Title(), "Time =1e-06");
  const std::vector<StateVariablesRow> rows = owner.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].node, "IN");
  EXPECT_EQ(rows[0].voltage, "5");
  EXPECT_EQ(rows[1].node, "(unnamed)");
  EXPECT_EQ(rows[1].voltage, "2.5");
  EXPECT_EQ(rows[0].digitalNode, "CLK");
  EXPECT_EQ(rows[0].state, "1");
  EXPECT_EQ(rows[1].state, "");
  EXPECT_EQ(owner.Layout().shortenPitches, 6);

  // Groups side by side, names padded to the widest entry or heading.
  const std::string report = owner.ReportText();
  EXPECT_NE(report.find("Time =1e-06\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nNode        Voltage   Node   State\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nIN          5         CLK    1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\n(unnamed)   2.5\n"), std::string::npos) << report;
  std::string path;
  ASSERT_EQ(owner.WriteReport(&path), 0);
  EXPECT_EQ(path, folder.Path("amp.SVV"));
  std::string written = testing::ReadBytes(path);  // CR LF line ends on disk
  for (std::size_t at; (at = written.find("\r\n")) != std::string::npos;) written.erase(at, 1);
  EXPECT_EQ(written, report);
}

TEST_F(StateVariablesOwnerTest, CreateIcAppendsTheValuesToTheTextPage) {
  ASSERT_EQ(t->SetSectionCount(1), 0);
  const int page = t->AddPage(0, kPageText, "Text", false);
  t->activeSection = 0;
  CTxtEdit* editor = t->GetPage(0, page)->textWindow;
  editor->SetText("V1 IN 0 5");
  TestOwner owner(doc);
  EXPECT_GE(owner.CreateInitialConditions(), 1);
  EXPECT_EQ(owner.questions, 1);
  // The unnamed node is left out; values in the numeric output's format.
  EXPECT_EQ(editor->GetText(), "V1 IN 0 5\r\n.IC V(IN)=5.0000E+000\r\n.IC D(CLK)=1\r\n");
  EXPECT_EQ(t->regenerateFlag, 1);
}

TEST_F(StateVariablesOwnerTest, WriteThenReadRestoresTheValues) {
  TestOwner owner(doc);
  owner.chosen = folder.Path("saved.top");
  owner.Command(kStateVarsWrite);
  EXPECT_EQ(owner.proposed.front(), folder.Path("amp.TOP"));
  owner.EditVoltage(1, "7");
  owner.EditState(1, "0");
  EXPECT_EQ(t->solution[1], 7);
  owner.Command(kStateVarsRead);
  EXPECT_EQ(t->solution[1], 5);
  EXPECT_EQ(t->solution[2], 2.5);
  EXPECT_EQ(t->digitalNetwork->NodeState[1] & ~kStrengthMask, kLevel1);
  // Cancelling the dialog does nothing.
  owner.chosen.clear();
  owner.EditVoltage(1, "8");
  owner.Command(kStateVarsRead);
  EXPECT_EQ(t->solution[1], 8);
}

TEST_F(StateVariablesOwnerTest, OneEditorAtATimeAndNoneWithoutASolution) {
  COpStateVarsDlg* first = ShowOpStateVarsDialog(doc, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Table()->rowCount(), 2);
  EXPECT_EQ(ShowOpStateVarsDialog(doc, nullptr), first);
  CloseStateVariablesEditor();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenStateVariablesEditor(), nullptr);
  t->solution.clear();
  EXPECT_EQ(ShowOpStateVarsDialog(doc, nullptr), nullptr);
}

TEST_F(StateVariablesOwnerTest, TheEditorGoesWithItsDocumentsRun) {
  ASSERT_NE(ShowOpStateVarsDialog(doc, nullptr), nullptr);
  // The end of the analysis closes it.
  ASSERT_NE(LifecycleHooks().closeRunDialogs, nullptr);
  LifecycleHooks().closeRunDialogs(plot);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenStateVariablesEditor(), nullptr);
  // A document that goes takes it at once; another document does not.
  ASSERT_NE(ShowOpStateVarsDialog(doc, nullptr), nullptr);
  CloseStateVariablesEditorOf(nullptr);
  EXPECT_NE(OpenStateVariablesEditor(), nullptr);
  CloseStateVariablesEditorOf(doc);
  EXPECT_EQ(OpenStateVariablesEditor(), nullptr);
}

}  // namespace
}  // namespace orvx
