// Waveform references and IMPORT files: the first byte chooses the run's
// temperature, whether a block needs a title, a digital curve, stepped
// values and a Monte Carlo case the titles must name, and a second DC
// sweep source ("R1") that makes every line a possible title; the rest is split at the first line end into an expression text (scanned
// and rewritten) and a numeric output file's text (read for V(OUT)
// against T, then looked up at a few X values, and read as fitting
// targets).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plots/waveforms/waveform_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  if (size < 1) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = all.find('\n');
  const std::string expression(all.substr(0, cut));
  const std::string_view file = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);

  std::string rewritten;
  std::vector<WaveformReference> refs;
  ReferenceError error;
  if (ScanWaveformReferences(expression, 3, &rewritten, &refs, &error) == 0) {
    for (const WaveformReference& r : refs)
      if (r.text.empty() || expression.find(r.text) == std::string::npos) __builtin_trap();
  } else if (!refs.empty()) {
    __builtin_trap();
  }

  ImportRequest request;
  request.expression = "V(OUT)";
  request.mainXNames = {"TIME", "T"};
  request.headerNames = 2;
  request.temperature = (data[0] & 1) ? 50 : 27;
  request.requireTitle = (data[0] & 2) != 0;
  request.digital = (data[0] & 4) != 0;
  // Stepped and Monte Carlo branches: the titles' qualifiers are matched.
  if (data[0] & 8) {
    BranchQualifier step, mode;
    step.names = {"RLOAD", "R1"};
    step.value = 1000;
    step.values = {500, 1000};
    mode.names = {"MODE"};
    mode.text = "FAST";
    mode.texts = {"SLOW", "FAST"};
    request.qualifiers = {step, mode};
    if (data[0] & 64) request.secondSweepQualifier = 0;
    // Collect mode looks every title's values up in the lists.
    std::vector<int> positions;
    std::string rest;
    if (MatchBranchQualifiers(std::string(file.substr(0, file.find('\n'))), request.qualifiers, 0, &rest,
                              &positions)) {
      for (int p : positions)
        if (p < -1 || p > 1) __builtin_trap();
    }
  }
  request.monteCarloCase = (data[0] >> 4) & 3;
  WaveformSource record;
  ImportFailure failure;
  if (ReadImportText(file, request, record, &failure) == 0) {
    if (record.pointCount <= 0 || !record.x || !record.y) __builtin_trap();
    for (double x : {-1.0, 0.0, 1e-6, 1e300}) {
      const ComplexValue v = ImportValueAt(record, x, 1, request.digital);
      (void)v;
    }
  } else if (record.pointCount != 0) {
    __builtin_trap();
  }
  record.FreeContents();

  // The same text read as fitting targets (goals, then points).
  ImportTargetSink sink;
  ImportTargetRequest targets;
  targets.read = request;
  targets.temperatures = {27, 50};
  targets.listColumns = (data[0] & 128) != 0;
  if (targets.listColumns) targets.read.expression.clear();
  (void)ReadImportTargets(file, targets, sink);
  targets.goals = false;
  (void)ReadImportTargets(file, targets, sink);
  return 0;
}
