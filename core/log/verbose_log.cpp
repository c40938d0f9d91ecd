#include "core/log/verbose_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace orvx {
namespace {

std::atomic<int> g_level{0};
std::mutex g_folder_mutex;  // guards g_folder; lines are appended under it too
std::string g_folder = ".";

}  // namespace

int VerboseLevel() { return g_level.load(std::memory_order_relaxed); }
void SetVerboseLevel(int level) { g_level.store(level, std::memory_order_relaxed); }

void SetVerboseLogFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_folder = folder;
}

std::string VerboseLogPath() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  return g_folder + "/Verbose.Doc";
}

void VerboseLog(const char* format, ...) {
  if (VerboseLevel() == 0) return;
  char text[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  char stamp[64];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);

  std::string path = VerboseLogPath();
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  // Opened and closed for every line so the log survives a crash.
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fprintf(f, "%s %s", stamp, text);
    std::fclose(f);
  }
}

}  // namespace orvx
