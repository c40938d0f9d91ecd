// The frequency limits of an AC run as the user types them: the first byte
// picks the sweep method and the flags, the lines that follow are the range
// (or list), the point count and the maximum change. They are read and
// checked, the sweep is prepared, and its frequencies are walked (at most
// 10,000 of them: the harness bounds only its own loop).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/services/services.h"
#include "engine/context/ac_sweep.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "fuzz/fuzz_root.h"

namespace {

class Limits final : public orvx::CG2DDoc {
 public:
  Limits() : CG2DDoc(1, 0) {}
  std::string fields[4];
  bool dynamic = false, windowOpen = false;
  std::string LimitFieldText(int field) override { return field >= 0 && field < 4 ? fields[field] : ""; }
  bool DynamicACMode() override { return dynamic; }
  bool DynamicACWindowOpen() override { return windowOpen; }
};

int Quiet(orvx::CThread*, const char*, std::span<const orvx::ReportArg>) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  SetRunErrorSink(&Quiet);
  if (size == 0) return 0;
  const unsigned selector = data[0];
  Limits doc;
  CThread t;
  t.runPlotDocument = &doc;
  doc.runContext = &t;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  for (int field : {0, 1, 3}) std::getline(lines, doc.fields[field]);
  doc.chosenMethod = static_cast<int>(selector & 3);
  doc.activeMethod = (selector & 4) ? kSweepList : doc.chosenMethod;
  doc.dynamic = selector & 8;
  doc.windowOpen = selector & 16;
  doc.thdnFlag = (selector >> 5) & 1;
  doc.zeroFrequencyFlag = (selector >> 6) & 1;
  doc.optimizerRun = (selector >> 7) & 1;
  if (doc.ACSweepLimits::Read(t) == 0 && doc.PrepareFrequencySweep(t) == 0) {
    t.acRun.autoStep = doc.initialAutoStep;
    StartFrequencySweep(doc, t);
    for (int i = 0; i < 10000; ++i) {
      doc.NextFrequency(t);
      t.acRun.previousFrequency = t.ac.frequency;
      ++t.acRun.point;
      if (!doc.ACSweepLimits::MorePoints(t)) break;
    }
  }
  (void)doc.FrequencyFieldText(selector & 1);
  t.runPlotDocument = nullptr;
  SetRunErrorSink(nullptr);
  return 0;
}
