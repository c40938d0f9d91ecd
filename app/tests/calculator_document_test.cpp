// The calculator's evaluations on the current circuit: its context's
// generator is seeded from the SEED option for each evaluation and put back
// afterwards, so random values repeat and the circuit's own sequence stays.
#include <gtest/gtest.h>

#include "app/program_expressions.h"
#include "app/tests/program_services_for_tests.h"
#include "engine/context/define_table.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "expr/ui/calculator.h"
#include "expr/ui/text_macro.h"

namespace orvx {
namespace {

TEST(CalculatorDocument, EachEvaluationIsSeededAndTheGeneratorPutBack) {
  testing::InstallProgramServicesForTests();
  testing::ScratchFolder folder;
  ProgramBatchHost batch;
  CDoc* circuit = batch.OpenCircuitFile(folder.Write("r.cir", "seeded\nR1 1 0 1k\n.END\n"), kKindSpiceText);
  ASSERT_NE(circuit, nullptr);
  auto* document = static_cast<CCTDoc*>(circuit);
  SetCurrentCircuitDocument(document);
  CThread* context = GetDocThread(document);
  ASSERT_NE(context, nullptr);
  context->options.SEED = 7;
  context->random.randomState = 12345;

  DocumentCalculatorHost host;
  CalcDocument chosen;
  ASSERT_TRUE(host.ChooseDocument(&chosen));
  EXPECT_EQ(chosen.context, context);
  EXPECT_EQ(context->random.randomState, 7u);
  NextRandom(context->random);  // the evaluation draws
  host.ReleaseDocument(chosen);
  EXPECT_EQ(context->random.randomState, 12345u);

  SetCurrentCircuitDocument(nullptr);
  batch.CloseDocument(circuit);
}

// Where a calculation is evaluated: the current circuit; else the circuit
// of the window the user works in, current for that evaluation only; and a
// circuit of its own, made and freed around the evaluation, while the
// current plot belongs to the model program or when there is no circuit at
// all. The definitions of the chosen circuit are what the value sees.
CDoc* g_active = nullptr;
CDoc* ActiveForTest() { return g_active; }

TEST(CalculatorDocument, EachCalculationIsEvaluatedInTheCircuitItBelongsTo) {
  testing::InstallProgramServicesForTests();
  testing::ScratchFolder folder;
  ProgramBatchHost batch;
  CDoc* circuit = batch.OpenCircuitFile(folder.Write("g.cir", "gain\n.TRAN 1u 1m\nR1 1 0 1k\n.END\n"),
                                        kKindSpiceText);
  ASSERT_NE(circuit, nullptr);
  auto* document = static_cast<CCTDoc*>(circuit);
  // The definitions its last generation read.
  CDefineTable* definitions = GetDocThread(document)->DefinitionTableOf(0);
  ASSERT_NE(definitions, nullptr);
  ASSERT_EQ(definitions->ReadDefinitionLine(".DEFINE GAIN 3", SourcePos{}, kDefineKind), 0);
  DocumentMacroHost macros;
  SetTextMacroHost(&macros);
  DocumentCalculatorHost host;
  SetCalculatorHost(&host);
  SetCalculatorActiveDocument(ActiveForTest);
  FormatSpec format;
  CalculatorLogic calculator(&format);
  const auto value = [&] {
    std::string result;
    const int rc = calculator.Evaluate(&result, nullptr, "GAIN*2", "", nullptr);
    return rc ? std::string("error") : result;
  };

  // The window the user works in shows the circuit: current for the
  // evaluation, and no longer after it.
  SetCurrentCircuitDocument(nullptr);
  g_active = circuit;
  EXPECT_EQ(value(), "6");
  EXPECT_EQ(GetCurrentCircuitDocument(), nullptr);
  CalcDocument chosen;
  ASSERT_TRUE(host.ChooseDocument(&chosen));
  EXPECT_TRUE(chosen.madeCurrent);
  EXPECT_EQ(GetCurrentCircuitDocument(), document);
  host.ReleaseDocument(chosen);
  EXPECT_EQ(GetCurrentCircuitDocument(), nullptr);

  // No circuit anywhere: a circuit of its own, which has no GAIN.
  g_active = nullptr;
  EXPECT_EQ(value(), "error");
  ASSERT_TRUE(host.ChooseDocument(&chosen));
  EXPECT_TRUE(chosen.temporary);
  EXPECT_NE(chosen.document, circuit);
  EXPECT_EQ(chosen.scope, 0);
  host.ReleaseDocument(chosen);

  // The current circuit: its GAIN, until its plot is the model program's.
  SetCurrentCircuitDocument(document);
  EXPECT_EQ(value(), "6");
  CG2DDoc plot;
  int driver = 0;
  plot.modelProgramDriver = &driver;
  document->currentAnalysisDoc = &plot;
  EXPECT_EQ(value(), "error");
  document->currentAnalysisDoc = nullptr;
  EXPECT_EQ(value(), "6");

  SetCalculatorActiveDocument(nullptr);
  SetCalculatorHost(nullptr);
  SetTextMacroHost(nullptr);
  SetCurrentCircuitDocument(nullptr);
  batch.CloseDocument(circuit);
}

}  // namespace
}  // namespace orvx
