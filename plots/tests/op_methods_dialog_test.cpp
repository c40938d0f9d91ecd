// The operating-point methods dialog's lists and commands without a window.
#include "plots/limits/op_methods_dialog.h"

#include <gtest/gtest.h>

#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

std::vector<std::string> Texts(const std::vector<OPMethodRow>& rows) {
  std::vector<std::string> out;
  for (const OPMethodRow& r : rows) out.push_back(r.text);
  return out;
}

// The run of the timing test as the engine leaves it: Junction Gmin
// Stepping failed, the others took 30, 10, 20 and 40 ms.
void ScriptedRun(CG2DDoc& plot, int, bool) {
  EXPECT_EQ(plot.TestingOPMethods, 1);
  OPMethodList* list = GetCurrentOPMethodList(plot.ownerDoc ? GetDocThread(plot.ownerDoc) : nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::vector<int>(list->Method, list->Method + 5), (std::vector<int>{0, 1, 2, 3, 4}));
  ReorderMethodsByTime(*list, {30, 10, 20, -2, 40}, {7, 8, 9, 10, 11});
}

class OPMethodsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    GetDocThread(doc)->analysisKind = 0;
    plot.ownerDoc = doc;
    SetOPMethodsTestRun(ScriptedRun);
  }
  void TearDown() override {
    SetOPMethodsTestRun(nullptr);
    plot.ownerDoc = nullptr;
    delete doc;
  }
  CCTDoc* doc = nullptr;
  CG2DDoc plot;
};

TEST_F(OPMethodsDialogTest, CommandsEditTheListAndCancelRestoresIt) {
  OPMethodList& list = doc->opMethods[0];
  list = OPMethodList{{3, 0, 1, 2, 4}, {15, 2500, -2, 0, 1}, {42, 5, 6, 0, 1}};
  const OPMethodList before = list;
  OPMethodsDialogState s(&list, &plot, 0, false);
  s.FillLists();
  EXPECT_EQ(Texts(s.ordered),
            (std::vector<std::string>{"Junction Gmin Stepping\t0.015\t42", "Standard Newton-Raphson\t2.5\t5",
                                      "Source Stepping\tFail\t6", "Diagonal Gmin Stepping\t0\t0",
                                      "Pseudo Transient\t0.001\t1"}));
  EXPECT_TRUE(s.available.empty());
  EXPECT_FALSE(s.addEnabled);

  // Up from the first place and down from the last change nothing.
  EXPECT_TRUE(s.Move(-1));
  s.orderedSelection = 4;
  EXPECT_TRUE(s.Move(+1));
  EXPECT_EQ(std::vector<int>(list.Method, list.Method + 5), (std::vector<int>{3, 0, 1, 2, 4}));
  // Down from the first: the figures travel with their method.
  s.orderedSelection = 0;
  s.Move(+1);
  EXPECT_EQ(s.orderedSelection, 1);
  EXPECT_EQ(std::vector<int>(list.Method, list.Method + 5), (std::vector<int>{0, 3, 1, 2, 4}));
  EXPECT_EQ(list.TimeMs[1], 15);
  EXPECT_EQ(list.Iterations[0], 5);

  // A drag gives the whole order; a later move starts from it.
  s.ReadOrderFromList({4, 2, 1, 3, 0});
  EXPECT_EQ(s.ordered[0].text, "Pseudo Transient\t0.001\t1");
  s.orderedSelection = 0;
  s.Move(+1);
  EXPECT_EQ(std::vector<int>(list.Method, list.Method + 5), (std::vector<int>{2, 4, 1, 3, 0}));

  // Removing everything leaves -1 only; add stays enabled.
  while (!s.ordered.empty()) s.Remove();
  EXPECT_EQ(std::vector<int>(list.Method, list.Method + 5), (std::vector<int>{-1, -1, -1, -1, -1}));
  EXPECT_FALSE(s.editEnabled);
  EXPECT_TRUE(s.addEnabled);
  ASSERT_EQ(s.available.size(), 5u);
  s.availableSelection = 2;
  s.Add();
  EXPECT_EQ(list.Method[0], 2);
  EXPECT_EQ(list.Iterations[0], 0);  // "Source Stepping" had 6, method 2 had 0
  EXPECT_EQ(s.available.front().text, "Standard Newton-Raphson");

  EXPECT_TRUE(s.Cancel());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.Method[i], before.Method[i]);
    EXPECT_EQ(list.TimeMs[i], before.TimeMs[i]);
    EXPECT_EQ(list.Iterations[i], before.Iterations[i]);
  }
}

TEST_F(OPMethodsDialogTest, TestRunsFromTheDefaultOrderAndSortsFailuresLast) {
  OPMethodList& list = doc->opMethods[0];
  list = OPMethodList{{4, -1, -1, -1, -1}, {}, {}};
  OPMethodsDialogState s(&list, &plot, 0, false);
  s.FillLists();
  std::vector<bool> running;
  s.onTestRunning = [&](bool on) {
    running.push_back(on);
    // Commands that arrive during the run are refused.
    if (on) {
      EXPECT_FALSE(s.Add() || s.Remove() || s.Move(1) || s.Defaults() || s.Test() || s.Cancel());
    }
  };
  EXPECT_TRUE(s.Test());
  EXPECT_EQ(running, (std::vector<bool>{true, false}));
  EXPECT_EQ(plot.TestingOPMethods, 0);
  EXPECT_EQ(Texts(s.ordered),
            (std::vector<std::string>{"Source Stepping\t0.01\t8", "Diagonal Gmin Stepping\t0.02\t9",
                                      "Standard Newton-Raphson\t0.03\t7", "Pseudo Transient\t0.04\t11",
                                      "Junction Gmin Stepping\tFail\t10"}));
  // The widths of the columns: name, time, "XX" at 6 pixels a character
  // and a base unit of 6 pixels per 4 dialog units.
  const auto stops = s.TabStops([](const std::string& t) { return static_cast<int>(t.size()) * 6; }, 6);
  EXPECT_EQ(stops[0], (23 + 2) * 4);  // "Standard Newton-Raphson"
  EXPECT_EQ(stops[1], (23 + 2) * 4 + (4 + 2) * 4);
  // Cancel after a test gives back the list as it was.
  s.Cancel();
  EXPECT_EQ(list.Method[0], 4);
  EXPECT_EQ(list.Method[1], -1);
}

struct Host : IOPMethodsCommandHost {
  CThread* top = nullptr;
  bool dynamic = false, shown = false, circuit = false, running = false, paused = false;
  CG2DDoc* plot = nullptr;
  std::vector<std::string> calls;
  CThread* TopDocThread() override { return top; }
  bool DynamicMode() override { return dynamic; }
  bool DynamicRunShown() override { return shown; }
  bool ActiveDocIsCircuit() override { return circuit; }
  bool RunInProgress() override { return running; }
  bool RunPaused() override { return paused; }
  CG2DDoc* CurrentPlotDocument() override { return plot; }
  int MainAnalysisKind() override { return 0; }
  CThread* BeginCircuitChange() override {
    calls.push_back("begin");
    return top;
  }
  void EndCircuitChange(CThread*, int flag) override { calls.push_back("end " + std::to_string(flag)); }
  void OnCircuitEdited(CThread*, int mode) override { calls.push_back("edited " + std::to_string(mode)); }
  void ShowDialog(OPMethodsDialogState& state) override {
    calls.push_back("dialog");
    state.FillLists();  // as the dialog's initialisation does
    state.Remove();
  }
};

TEST_F(OPMethodsDialogTest, TheMainWindowsCommand) {
  Host host;
  EXPECT_FALSE(OperatingPointMethodsEnabled(host));  // no top document
  host.top = GetDocThread(doc);
  struct Case {
    bool dynamic, shown, circuit, running, paused, enabled;
  } cases[] = {{false, true, false, false, false, true},  {true, false, true, false, false, true},
               {true, false, false, false, false, false}, {false, false, true, false, false, false},
               {false, true, false, true, false, false},  {false, true, false, false, true, false}};
  for (const Case& c : cases) {
    host.dynamic = c.dynamic, host.shown = c.shown, host.circuit = c.circuit;
    host.running = c.running, host.paused = c.paused;
    EXPECT_EQ(OperatingPointMethodsEnabled(host), c.enabled);
  }
  host.dynamic = false;
  OnOperatingPointMethods(host);  // no analysis document: no dialog
  EXPECT_TRUE(host.calls.empty());
  host.plot = &plot;
  OnOperatingPointMethods(host);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"dialog"}));
  EXPECT_EQ(doc->opMethods[0].Method[0], 1);  // the dialog's edit stays
  host.calls.clear();
  host.dynamic = true;
  GetDocThread(doc)->analysisKind = 7;
  OnOperatingPointMethods(host);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"begin", "dialog", "end 0", "edited 1"}));
}

}  // namespace
}  // namespace orvx
