/*
 * Supplies the headless host and the real optimizer methods, and lets a caller put replacements in
 * front of them. Both getters return the registered object when one is set and the static default
 * otherwise, so they can hand out a reference without a null case. The registered pointers are
 * borrowed, so an object has to be unregistered with null before it is destroyed. The running
 * engine and the busy flag change together through one setter, while the count of running methods
 * has its own lock.
 */
#include "tools/model/mdl_run_host.h"

#include <mutex>

#include "core/services/services.h"
#include "core/utilities/time_texts.h"
#include "engine/context/run_host.h"
#include "engine/run/run_utilities.h"
#include "core/sys/tick.h"
#include "tools/optimizer/methods/optimizer_methods.h"

namespace orvx {
namespace {

MdlRunHost g_headlessHost;
MdlRunHost* g_host = nullptr;
MdlOptimizerMethods g_realMethods;
MdlOptimizerMethods* g_methods = nullptr;
MdlFitRunner* g_runningEngine = nullptr;
bool g_busy = false;
// Guards g_methodCount only; the host, method and engine pointers are read and written without it.
std::mutex g_methodCountLock;
int g_methodCount = 0;

}  // namespace

bool MdlRunHost::QuietMode() { return GetRunHost().QuietBatch(); }
bool MdlRunHost::AutoRunActive() { return Services::DocumentFiles().AutoRunActive(); }
bool MdlRunHost::AutoRunOutputOpen() { return Services::ReportHost().AutoRunOutputOpen(); }
bool MdlRunHost::EscapePressed() { return CheckUserBreak(1) == kKeyEscape; }
bool MdlRunHost::StopFlag() { return RunKeyboard().stopFlag.load() != 0; }
void MdlRunHost::SetStopFlag(bool on) { RunKeyboard().stopFlag.store(on ? 1 : 0); }
std::uint64_t MdlRunHost::TickCount() { return sys::TickMilliseconds(); }
std::string MdlRunHost::DateTimeStamp() { return FormatDateTimeStamp(true, 80); }

MdlRunHost& GetMdlRunHost() { return g_host ? *g_host : g_headlessHost; }
void SetMdlRunHost(MdlRunHost* host) { g_host = host; }

// The iteration count PowellMinimize fills is dropped here; callers get only the return code.
int MdlOptimizerMethods::Powell(OptimizerFunction& f, double* x, int n, const OptimizerSettings& s) {
  std::int32_t iterations = 0;
  return PowellMinimize(f, x, n, s, iterations, 1);
}
int MdlOptimizerMethods::Hooke(OptimizerFunction& f, int n, const double* start, double* end,
                               const OptimizerSettings& s) {
  return HookeJeevesMinimize(f, n, start, end, s, 1);
}
int MdlOptimizerMethods::LevenbergMarquardt(OptimizerFunction& f, int m, int n, double* x) {
  return LevenbergMarquardtFit(f, m, n, x);
}
int MdlOptimizerMethods::Evolution(OptimizerFunction& f, int n, double* best, double* population,
                                   const OptimizerSettings& s) {
  return DifferentialEvolution(f, n, best, population, s);
}

MdlOptimizerMethods& GetMdlOptimizerMethods() { return g_methods ? *g_methods : g_realMethods; }
void SetMdlOptimizerMethods(MdlOptimizerMethods* methods) { g_methods = methods; }

MdlFitRunner* RunningMdlEngine() { return g_runningEngine; }
bool MdlProgramBusy() { return g_busy; }
// Null marks the end of a run: it clears the engine and the busy flag in one call, so the two
// agree once it returns.
void SetRunningMdlEngine(MdlFitRunner* engine) {
  g_runningEngine = engine;
  g_busy = engine != nullptr;
}

int RunningOptimizerMethods() {
  std::lock_guard<std::mutex> lock(g_methodCountLock);
  return g_methodCount;
}
void AdjustRunningOptimizerMethods(int delta) {
  std::lock_guard<std::mutex> lock(g_methodCountLock);
  g_methodCount += delta;
}

}  // namespace orvx
