#include "engine/context/generation_calls.h"

#include <atomic>

namespace orvx {
namespace {

// Installed from the UI thread and again by every generation, read by run
// workers: each slot on its own.
std::atomic<SectionReset> g_resetSections{nullptr};
std::atomic<CurrentProbeInsertion> g_insertCurrentProbe{nullptr};

}  // namespace

void SetGenerationCalls(const GenerationCalls& calls) {
  g_resetSections.store(calls.resetSections, std::memory_order_release);
  g_insertCurrentProbe.store(calls.insertCurrentProbe, std::memory_order_release);
}

void ForgetGeneratedSections(CThread& context, int section) {
  if (SectionReset reset = g_resetSections.load(std::memory_order_acquire)) reset(context, section);
}

int InsertCurrentProbe(CThread& context, DrawingItem* part, CDevice* device, int pin, bool fromOldNode,
                       std::string_view suffix, bool insert) {
  CurrentProbeInsertion insertion = g_insertCurrentProbe.load(std::memory_order_acquire);
  return insertion ? insertion(context, part, device, pin, fromOldNode, suffix, insert) : -1;
}

}  // namespace orvx
