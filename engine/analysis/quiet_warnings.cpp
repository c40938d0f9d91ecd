/*
 * One atomic flag holds the state; relaxed order suffices because it publishes no other data
 * between threads.
 */
#include "engine/analysis/quiet_warnings.h"

#include <atomic>

namespace orvx {
namespace {

std::atomic<bool> g_quietWarnings{false};

}  // namespace

void SetQuietWarnings(bool on) { g_quietWarnings.store(on, std::memory_order_relaxed); }
bool QuietWarnings() { return g_quietWarnings.load(std::memory_order_relaxed); }

}  // namespace orvx
