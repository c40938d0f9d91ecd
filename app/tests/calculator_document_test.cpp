// The calculator's evaluations on the current circuit: its context's
// generator is seeded from the SEED option for each evaluation and put back
// afterwards, so random values repeat and the circuit's own sequence stays.
#include <gtest/gtest.h>

#include "app/program_expressions.h"
#include "app/tests/program_services_for_tests.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "expr/ui/calculator.h"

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

}  // namespace
}  // namespace orvx
