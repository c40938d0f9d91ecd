// Any bytes as the simulation-state file of a transient run: the header
// checks against the circuit, then every record read back into a context of
// three unknowns, two states, three digital nodes and two device families
// that keep states of their own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/tests/state_families.h"
#include "fuzz/fuzz_root.h"

namespace {

struct Run {
  orvx::CCTDoc* doc = nullptr;
  orvx::CThread* context = nullptr;
  orvx::CG2DDoc plot{0};  // a transient plot
  orvx::testing::FamilyStates families;

  Run() {
    using namespace orvx;
    const std::string circuitPath = RootFolderPath("amp.cir");
    std::ofstream(circuitPath) << "circuit";
    doc = NewCTDocument(1);
    if (!doc) return;
    doc->pathName = circuitPath;
    doc->kind = 1;
    context = GetDocThread(doc);
    plot.ownerDoc = doc;
    plot.runContext = context;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static Run run;
  if (!run.context) return 0;
  CThread& t = *run.context;
  t.equationCount = 3;
  t.solution.assign(5, 0);
  t.state.assign(8, 0);
  t.stateDerivative.assign(8, 0);
  t.digitalNodeCount = 3;
  t.digitalNodeStates.assign(4, 0);
  t.mixedModeState = 0;
  t.stopFlag = 0;
  t.finishFlag = 0;
  {
    std::ofstream out(run.plot.SimFileName(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  run.plot.stateMode = 2;
  if (run.plot.OpenSimFile(nullptr, 7) == 0) {
    double time = 0, step = 0;
    int counter = 0;
    for (int record = 0; record < 256 && t.stopFlag == 0; ++record)
      if (run.plot.GetSim(&t, record & 1, &counter, &time, &step, t.solution.data())) break;
  }
  run.plot.CloseSimFile();
  return 0;
}
