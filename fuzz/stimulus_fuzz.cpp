// Any bytes as a stimulus: the first line is the format and the rest the
// command text of a STIM part; the same bytes are then a stimulus file of
// an FSTIM part. Each generator made is played back in a transient run
// (events) and in a DC sweep (initial states).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "circuit/attributes.h"
#include "core/folders/folders.h"
#include "digital/digital_network.h"
#include "digital/stimulus.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"
#include "fuzz_root.h"

namespace {

constexpr int kPins = 4;

// One stimulus gate driving nodes 1 to 4.
void BuildNetwork(orvx::CThread& context, int type) {
  using namespace orvx;
  context.digitalNetwork = std::make_shared<DigitalNetwork>(context);
  DigitalNetwork& n = *context.digitalNetwork;
  n.Allocate(kPins, 1, kPins + 1, kPins);
  n.GatePinStart[1] = 0;
  for (int p = 0; p < kPins; ++p) n.GatePins[static_cast<std::size_t>(p)] = static_cast<std::int16_t>(p + 1);
  n.GatePins[kPins] = kPins;
  n.GatePinStart[2] = kPins + 1;
  n.GateOutputEnd[1] = kPins;
  n.GateComponentType[1] = static_cast<std::int16_t>(type);
  n.GateDriveLow[1] = n.GateDriveHigh[1] = 40;
  for (int s = 0; s < kPins; ++s) n.OutputRiseLoadDelay[static_cast<std::size_t>(s)] = 3;
}

void Play(orvx::CThread& context) {
  using namespace orvx;
  context.analysisKind = kAnalysisTransient;
  DoStim(context);
  context.breakpoints.Clear();
  context.analysisKind = kAnalysisDC;
  DoStim(context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  BreakpointPreferences().excessiveSourcePointsWarning = 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string format = input.substr(0, split);
  const std::string command = split == std::string::npos ? std::string() : input.substr(split + 1);
  {
    CThread context;
    context.stopTime = 1e-6;
    context.digitalTimeStep = context.stopTime * 1e-9;
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, kAttrIdPart, "U1");
    SetAttribute(part, LookupAttributeIndex("TIMESTEP"), "10n");
    SetAttribute(part, LookupAttributeIndex("SEED"), "3");
    BuildNetwork(context, kTypeStim);
    if (GetStim(context, part, kPins, command, format) == 0) Play(context);
    context.FreeAllObjects();
  }
  {
    CThread context;
    context.stopTime = 1e-6;
    context.digitalTimeStep = context.stopTime * 1e-9;
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, LookupAttributeIndex("REPEAT"), "2");
    BuildNetwork(context, kTypeFileStim);
    fuzz::WriteRootFile("input.stl", data, size);
    if (ReadStimulusFile(context, part, {"A", "B", "C", "D"}, RootFolderPath("input.stl"), "A B") == 0)
      Play(context);
    context.FreeAllObjects();
  }
  return 0;
}
