// The tool.dat reader over any bytes, on a desktop of two monitors, then the
// records written back and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/services/services.h"
#include "fuzz/fuzz_root.h"
#include "shell/bars/tool_dat.h"

namespace {

struct TwoMonitors : orvx::IMonitorQuery {
  std::vector<orvx::MonitorArea> Monitors() override {
    orvx::MonitorArea a, b;
    a.bounds = a.workArea = {0, 0, 1920, 1080};
    b.bounds = b.workArea = {1920, 0, 3840, 1200};
    return {a, b};
  }
};

struct Frame : orvx::IToolDatFrame {
  orvx::DockState state;
  orvx::DockState GetDockState() override { return state; }
  void SetDockState(const orvx::DockState& s) override { state = s; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static TwoMonitors monitors;
  Services::SetMonitors(&monitors);
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile(kToolDatFileName, data, size);
  Frame frame;
  ReadToolDat(frame);
  WriteToolDat(frame);
  ReadToolDat(frame);
  return 0;
}
