// Any bytes as the state-variables file of a transient run, read into a
// context of five unknowns, two states, three digital nodes, an interface
// device of each direction, a DAC, an ADC and a pin-delay primitive with two
// outputs; then the states read are written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "digital/converters.h"
#include "digital/digital_network.h"
#include "digital/interface_devices.h"
#include "digital/state_variables_file.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"
#include "fuzz/fuzz_root.h"

namespace {

struct Run {
  orvx::CThread t;

  template <class Record>
  void Add(int family, Record* r) {
    r->header = &t.families[family];
    t.families[family].AddDevice(r);
  }

  Run() {
    using namespace orvx;
    t.analysisKind = kAnalysisTransient;
    t.analysisMode = kModeTransient;
    t.digitalTimeStep = 1e-12;
    t.stopTime = 1e-3;
    t.TMAX = 1e-6;
    t.solution.assign(5, 0);
    t.acceptedSolution[0].assign(5, 0);
    t.acceptedSolution[1].assign(5, 0);
    t.stateCount = 2;
    t.state.assign(8, 0);
    t.stateDerivative.assign(8, 0);
    t.digitalNetwork = std::make_shared<DigitalNetwork>(t);
    DigitalNetwork& n = *t.digitalNetwork;
    n.Allocate(3, 2, 8, 3);
    auto pins = std::make_shared<PinDelayRecord>();
    pins->outputs.resize(2);
    n.GateObject[2] = pins;
    Add(kFamDtoA, new DtoAInterfaceDevice);
    Add(kFamAtoD, new AtoDInterfaceDevice);
    Add(kFamDac, new CDacRecord);
    Add(kFamAdc, new AdcDevice);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static Run run;
  // Makes a seed of the corpus: the states of a fresh context with a pending
  // event (ORVX_FUZZ_SEED_OUT=file).
  if (const char* seed = std::getenv("ORVX_FUZZ_SEED_OUT")) {
    run.t.AddBreakpoint(kUnitsAtEnd + 5, 40, 40, kBreakDigitalEvent, 2, 1, 9);
    StateVariablesFile(run.t, kStateFileWrite, seed);
  }
  const std::string path = RootFolderPath("amp.TOP");
  fuzz::WriteRootFile("amp.TOP", data, size);
  run.t.breakpoints.Clear();
  if (StateVariablesFile(run.t, kStateFileRead, path) == 0) {
    StateVariablesFile(run.t, kStateFileWrite, path);
    StateVariablesFile(run.t, kStateFileRead, path);
  }
  return 0;
}
