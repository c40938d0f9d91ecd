// A small circuit for the limit and plot-row tests: a circuit document whose
// context holds a node-name table (user-named and numeric analog nodes, one
// digital node), node labels and a few parts; expressions evaluated by the
// real compiler and evaluator; run errors recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "catalog/program_globals.h"
#include "circuit/attributes.h"
#include "circuit/grid_text.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "expr/tests/calculator_expressions.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "expr/eval/calculate_text.h"
#include "plots/limits/limits_doc.h"

namespace orvx::plots_test {

using testing_doubles::CalculatorExpressions;

struct RecordedRunError {
  std::string codes;
  std::vector<std::string> texts;  // the text arguments in order
};
inline std::vector<RecordedRunError>& RunErrors() {
  static std::vector<RecordedRunError> errors;
  return errors;
}
inline int RecordRunError(CThread*, const char* codes, std::span<const ReportArg> args) {
  RecordedRunError e{codes, {}};
  for (const ReportArg& a : args)
    if (auto* text = std::get_if<const char*>(&a.value)) e.texts.push_back(*text ? *text : "");
  RunErrors().push_back(e);
  return 0;
}

class LimitsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    SetRunErrorSink(&RecordRunError);
    RunErrors().clear();
    circuit = NewCTDocument(1);
    ASSERT_NE(circuit, nullptr);
    context = GetDocThread(circuit);
    savedDefaults = GetProgramGlobals().prefAnalysisDefaults.plot;
  }
  void TearDown() override {
    FailNextHeapCalls(0);
    GetProgramGlobals().prefAnalysisDefaults.plot = savedDefaults;
    delete circuit;
    SetRunErrorSink(nullptr);
    Services::SetExpressions(nullptr);
  }

  void AddNode(const char* name, int number, int nodeClass = 0, int instance = 1, int word = 0) {
    context->nodeNames.entries.push_back(NodeNameEntry{name, number, instance, word, nodeClass});
  }
  void AddLabel(const char* text) {
    GridTextItem* t = context->NewGridText();
    t->block.text = str_dup(text);
    t->flags |= kGridTextNodeLabel;
  }
  void AddPart(const char* name) {
    DrawingItem* item = context->NewComponent();
    SetAttribute(item, kAttrIdPart, name);
  }
  // Nodes OUT (2, label "Out") and IN (4) with their numbers 1 to 4, a
  // digital node DOUT (6), and an excluded node 7 of a macro.
  void SmallCircuit() {
    for (int n = 1; n <= 4; ++n) AddNode(std::to_string(n).c_str(), n);
    AddNode("OUT", 2);
    AddNode("IN", 4);
    AddNode("6", 6, 1);
    AddNode("DOUT", 6, 1);
    AddNode("X1.7", 7, 0, 2);
    AddLabel("Out");
  }
  void AttachDocument(CAnalysisLimitsDoc& doc) { doc.ownerDoc = circuit; }

  CalculatorExpressions expressions;
  CCTDoc* circuit = nullptr;
  CThread* context = nullptr;
  PrefPlotDefaults savedDefaults;
};

}  // namespace orvx::plots_test
