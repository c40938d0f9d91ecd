#include "engine/context/critical_sections.h"

#include <array>
#include <atomic>
#include <stdexcept>

namespace orvx {
namespace {

using sys::GlobalLock;

// Sections the platform names itself map to those locks; the rest take the
// platform's reserved slots in a fixed order, so the numbering never moves.
constexpr std::array<GlobalLock, kCriticalSectionCount> kSectionLocks = {
    GlobalLock::PlotDraw,         // 0
    GlobalLock::SourceNames,      // 1
    GlobalLock::Reserved7,        // 2 subcircuit listing
    GlobalLock::DialogList,       // 3
    GlobalLock::Reserved8,        // 4 model tables
    GlobalLock::PointStoreSpill,  // 5
    GlobalLock::Reserved9,        // 6 message texts
    GlobalLock::Reserved10,       // 7 formula evaluation
    GlobalLock::DocumentList,     // 8
    GlobalLock::Reserved11,       // 9 document add/remove
    GlobalLock::RandomSeeds,      // 10 random seeds
    GlobalLock::Single1,          // 11 prompt texts
    GlobalLock::Single2,          // 12 model checks
    GlobalLock::Single3,          // 13 distortion limits
    GlobalLock::ExprTokenPool,    // 14
    GlobalLock::Single4,          // 15 temperature list
    GlobalLock::PathSearch,       // 16
};

std::atomic<bool> g_ready{false};

}  // namespace

sys::GlobalLock GlobalLockOfSection(int section) {
  if (section < 0 || section >= kCriticalSectionCount)
    throw std::out_of_range("critical section number outside 0 to 16");
  return kSectionLocks[static_cast<std::size_t>(section)];
}

void InitCriticalSections() {
  for (int i = 0; i < kCriticalSectionCount; ++i) (void)GetCriticalSection(i);
  g_ready.store(true, std::memory_order_release);
}

void DeleteCriticalSections() { g_ready.store(false, std::memory_order_release); }

bool CriticalSectionsReady() { return g_ready.load(std::memory_order_acquire); }

std::recursive_mutex& GetCriticalSection(int section) {
  return sys::GetGlobalLock(GlobalLockOfSection(section));
}

}  // namespace orvx
