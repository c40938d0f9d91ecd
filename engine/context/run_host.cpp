#include "engine/context/run_host.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace orvx {
namespace {

IRunHost g_headless;
std::atomic<IRunHost*> g_host{nullptr};
std::atomic<CCTDoc*> g_currentCircuit{nullptr};
std::atomic<CG2DDoc*> g_runDocument{nullptr};

}  // namespace

std::string& IRunHost::CommandLineNumericOutputPath() {
  static std::string path;
  return path;
}

// Asked once: the count is read from the system's files on every call, and a
// run asks for it about ten times.
int IRunHost::ProcessorCount() {
  static const int count = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return count;
}

IRunHost& GetRunHost() {
  IRunHost* host = g_host.load(std::memory_order_acquire);
  return host ? *host : g_headless;
}

void SetRunHost(IRunHost* host) { g_host.store(host, std::memory_order_release); }

int ContextArraySize() { return 2 * std::max(1, GetRunHost().ProcessorCount()); }

CCTDoc* GetCurrentCircuitDocument() { return g_currentCircuit.load(std::memory_order_acquire); }
void SetCurrentCircuitDocument(CCTDoc* document) {
  g_currentCircuit.store(document, std::memory_order_release);
}
CG2DDoc* GetRunDocument() { return g_runDocument.load(std::memory_order_acquire); }
void SetRunDocument(CG2DDoc* document) { g_runDocument.store(document, std::memory_order_release); }

}  // namespace orvx
