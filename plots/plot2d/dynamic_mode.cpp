/*
 * Keeps the program-wide dynamic state in globals behind getters and setters: atomics for the mode
 * and flags, a mutex for the setting text. Each value is synchronised on its own, so two reads in
 * a row give no joint snapshot.
 */
#include "plots/plot2d/dynamic_mode.h"

#include <atomic>
#include <mutex>

namespace orvx {
namespace {

std::atomic<int> g_mode{kNoDynamicMode};
std::atomic<bool> g_suppressed[2] = {false, false};
std::mutex g_settingLock;
std::string g_mainFrameSetting;
std::atomic<bool> g_dialogOpen{false};

}  // namespace

int CurrentDynamicMode() { return g_mode.load(std::memory_order_acquire); }
void SetCurrentDynamicMode(int mode) { g_mode.store(mode, std::memory_order_release); }

bool DynamicSettingsSuppressed() { return g_suppressed[0].load() || g_suppressed[1].load(); }
void SetDynamicSuppression(int which, bool on) {
  // Other indices are ignored, which keeps the access inside the two-element array.
  if (which == 0 || which == 1) g_suppressed[which].store(on);
}

bool DynamicLimitsDialogOpen() { return g_dialogOpen.load(); }
void SetDynamicLimitsDialogOpen(bool open) { g_dialogOpen.store(open); }

std::string MainFrameDynamicSetting() {
  // The copy is made under the lock, so a later set cannot change the caller's text.
  std::lock_guard<std::mutex> hold(g_settingLock);
  return g_mainFrameSetting;
}
void SetMainFrameDynamicSetting(const std::string& text) {
  std::lock_guard<std::mutex> hold(g_settingLock);
  g_mainFrameSetting = text;
}

}  // namespace orvx
