/*
 * Keeps running averages and maxima of circuit sizes in one file-wide record that is read and
 * written under a single lock. Each noted run is folded in without storing past values, and
 * readers get a copy, which can then be turned into text without the lock.
 */
#include "engine/run/run_statistics.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

std::mutex g_lock;
RunSizeFigures g_figures;

// The format must suit the flag: "%d" with integer set, "%g" without. The cast back to int gives
// "%d" the argument type it needs, and a 32-bit count passes through double unchanged.
void AppendKey(std::string& out, const char* format, double value, bool integer) {
  char line[64];
  if (integer)
    std::snprintf(line, sizeof line, format, static_cast<int>(value));
  else
    std::snprintf(line, sizeof line, format, value);
  out += line;
}

}  // namespace

void NoteRunSizes(int componentLevel) {
  if (GetRunHost().BatchRun() || Services::ReportHost().DemoRunning()) return;
  CThread* circuit = GetDocThread(GetCurrentCircuitDocument());
  if (!circuit) return;
  const int counts[2] = {circuit->nodeCount, circuit->digitalNodeCount};

  std::lock_guard<std::mutex> lock(g_lock);
  RunSizeFigures& f = g_figures;
  const std::int32_t n = f.runs;
  // The counts saturate instead of wrapping after 2^31 runs.
  if (n < INT_MAX) {
    // The old average times its count restores the old sum: an average of 10 over 3 runs and a new
    // count of 20 give (20 + 30) / 4 = 12.5. The division is in double, so n + 1.0 cannot
    // overflow.
    f.avgAnalogNode = (counts[0] + n * f.avgAnalogNode) / (n + 1.0);
    f.avgDigitalNode = (counts[1] + n * f.avgDigitalNode) / (n + 1.0);
    f.runs = n + 1;
  }
  // The maxima are still updated once the count is saturated and the average stands still.
  f.maxAnalogNode = std::max(f.maxAnalogNode, counts[0]);
  f.maxDigitalNode = std::max(f.maxDigitalNode, counts[1]);

  // Component levels have a count of their own, so their average does not depend on the node
  // figures' count.
  const std::int32_t m = f.compRuns;
  if (m < INT_MAX) {
    f.avgComponentLevel = (m * f.avgComponentLevel + componentLevel) / (m + 1.0);
    f.compRuns = m + 1;
  }
  f.maxComponentLevel = std::max(f.maxComponentLevel, componentLevel);
}

RunSizeFigures GetRunSizeFigures() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_figures;
}

void ResetRunSizeFigures() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_figures = RunSizeFigures();
}

std::string RunSizeKeysText(const RunSizeFigures& f) {
  std::string out;
  AppendKey(out, "Runs=%d\n", f.runs, true);
  AppendKey(out, "MaxAnalogNode=%d\n", f.maxAnalogNode, true);
  AppendKey(out, "AvgAnalogNode=%g\n", f.avgAnalogNode, false);
  AppendKey(out, "MaxDigitalNode=%d\n", f.maxDigitalNode, true);
  AppendKey(out, "AvgDigitalNode=%g\n", f.avgDigitalNode, false);
  AppendKey(out, "CompRuns=%d\n", f.compRuns, true);
  AppendKey(out, "MaxComponentLevel0=%d\n", f.maxComponentLevel, true);
  AppendKey(out, "AvgComponentLevel0=%g\n", f.avgComponentLevel, false);
  return out;
}

}  // namespace orvx
