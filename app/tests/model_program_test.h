// The fixture of the tests that run user parts through the model program's
// own test circuits: the program's services, the limit tables in a scratch
// folder, the batch host and its circuits, and a model document.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model_program_circuits.h"
#include "app/program_batch_host.h"
#include "app/tests/program_services_for_tests.h"
#include "core/tests/file_test_util.h"
#include "tools/model/mdl_limits.h"

namespace orvx::testing {

class ModelProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallProgramServicesForTests(); }
  void SetUp() override {
    ASSERT_EQ(AllocateLimitTables(folder.Path("MDL.DAT")), 0);
    InstallModelProgramCircuits(&circuits);
  }
  void TearDown() override {
    InstallModelProgramCircuits(nullptr);
    FreeLimitTables();
  }

  // A user part with one graph on the deck's analysis, fitting the named
  // slots from the given start values.
  MdlPart* AddUserPart(const std::string& circuit, int analysis, const std::vector<std::string>& slots,
                       const std::vector<double>& values) {
    MdlPart* p = doc.AddPart();
    p->type = kMdlUser;
    p->graphCount = 1;
    p->graphs.resize(1);
    MdlGraph& g = p->graphs[0];
    g.InitSlots(true);
    g.circuitFile = circuit;
    g.analysisIndex = analysis;
    g.columnKind = 2;
    g.paramCount = static_cast<int>(slots.size());
    g.fittedCount = g.paramCount;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      g.slots[i].name = slots[i];
      g.slots[i].ref.SetText(slots[i]);
    }
    p->BuildSharedParameterIndex();
    for (std::size_t i = 0; i < values.size() && i < p->values.size(); ++i) p->values[i] = values[i];
    return p;
  }

  ScratchFolder folder;
  ProgramBatchHost batch;
  ModelProgramCircuits circuits{batch};
  CMDLDoc doc;
};

}  // namespace orvx::testing
