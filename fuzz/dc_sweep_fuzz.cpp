// The sweep variables of a DC analysis as the user types them: the first
// byte picks the two methods, the lines that follow are variable 1's name
// and range, then variable 2's. Both are resolved and read, and their
// values walked (at most 10,000 each: the harness bounds only its own loop).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/analysis/dc_sweep.h"
#include "engine/context/dc_sweep_state.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "fuzz/fuzz_root.h"

namespace {

class Limits final : public orvx::CG2DDoc {
 public:
  Limits() : CG2DDoc(2) {}
  std::string fields[4];
  std::string LimitFieldText(int field) override { return field >= 0 && field < 4 ? fields[field] : ""; }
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
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  for (int field : {kDCFieldName1, kDCFieldRange1, kDCFieldName2, kDCFieldRange2}) std::getline(lines, doc.fields[field]);
  doc.sweepMethod[0] = static_cast<int>(selector & 3);
  doc.sweepMethod[1] = static_cast<int>((selector >> 2) & 3);
  for (int v = 0; v < 2; ++v) {
    if (SetupSweepVariable(doc, t, v, true) != 0) continue;
    FirstSweepValue(doc, t, v);
    for (int i = 0; i < 10000; ++i) {
      ClampSweepValue(doc, t, v);
      int error = 0;
      ApplySweepValues(doc, t, &error);
      ++SweepStateOf(doc, t).index[v];
      if (!SweepHasNext(doc, t, v)) break;
      NextSweepValue(doc, t, v);
    }
  }
  SetRunErrorSink(nullptr);
  return 0;
}
