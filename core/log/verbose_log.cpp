#include "core/log/verbose_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/folders/command_switches.h"
#include "core/folders/folders.h"

namespace orvx {
namespace {

std::atomic<int> g_level{0};
std::mutex g_folder_mutex;  // guards g_folder and g_metrics; entries are appended under it too
std::string g_folder = ".";
DisplayMetrics g_metrics;

constexpr const char* kProgramTitle =
    sizeof(void*) == 8 ? "Orvane 11.2.0.3 (64 bit)" : "Orvane 11.2.0.3 (32 bit)";

// The log is written with CR LF line ends like every file of the program.
void WriteWithCrLf(std::FILE* f, const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' && (p == text || p[-1] != '\r')) std::fputc('\r', f);
    std::fputc(*p, f);
  }
}

void WriteLine(std::FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(std::FILE* f, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  WriteWithCrLf(f, text);
}

// Opens the log without following a link and only when it is a plain file
// of this user with one name: a link or another file planted under the
// log's name is never written through, let alone emptied. restart empties
// a log that the program made before (its own file) for a new header.
std::FILE* OpenLog(const std::string& path, bool restart) {
  if (path.empty()) return nullptr;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 ||
      (restart && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "ab");
  if (!f) ::close(fd);
  return f;
}

}  // namespace

int VerboseLevel() { return g_level.load(std::memory_order_relaxed); }
void SetVerboseLevel(int level) { g_level.store(level, std::memory_order_relaxed); }

void SetVerboseLogFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_folder = folder;
}

std::string VerboseLogPath() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  // No folder (no data root): no log, rather than one at the file system's root.
  return g_folder.empty() ? std::string() : g_folder + "/Verbose.Doc";
}

void SetDisplayMetrics(const DisplayMetrics& metrics) {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_metrics = metrics;
}

void VerboseLog(const char* format, ...) {
  if (VerboseLevel() == 0) return;
  char text[1001];  // at most 1000 characters; longer output is cut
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
  // Opened and closed for every entry so the log survives a crash.
  if (std::FILE* f = OpenLog(path, false)) {
    WriteWithCrLf(f, stamp);
    std::fputc(' ', f);
    WriteWithCrLf(f, text);
    std::fclose(f);
  }
}

void StartVerboseLog() {
  if (VerboseLevel() == 0) return;
  std::string path = VerboseLogPath();
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  std::FILE* f = OpenLog(path, true);
  if (!f) return;  // a log that cannot be made is skipped; it never changes what the program does
  char date[100];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%x", &local);
  WriteLine(f, "Verbose.Doc\n");
  WriteLine(f, "Date:%s\n", date);
  WriteLine(f, "Executable date = %s\n", __DATE__);
  WriteLine(f, "%s\n", kProgramTitle);
  WriteLine(f, "SM_CMONITORS=%d\n", g_metrics.monitors);
  WriteLine(f, "SM_XVIRTUALSCREEN=%d\n", g_metrics.xVirtualScreen);
  WriteLine(f, "SM_YVIRTUALSCREEN=%d\n", g_metrics.yVirtualScreen);
  WriteLine(f, "SM_CXVIRTUALSCREEN=%d\n", g_metrics.cxVirtualScreen);
  WriteLine(f, "SM_CYVIRTUALSCREEN=%d\n", g_metrics.cyVirtualScreen);
  WriteLine(f, "SM_CXSCREEN=%d\n", g_metrics.cxScreen);
  WriteLine(f, "SM_CYSCREEN=%d\n", g_metrics.cyScreen);
  WriteLine(f, "DPI X=%d\n", g_metrics.dpiX);
  WriteLine(f, "DPI Y=%d\n", g_metrics.dpiY);
  std::fclose(f);
}

void StopVerboseLog() { SetVerboseLevel(0); }

namespace {

// The folders from a copy of the command line (text or arguments), then the
// level from its switches; the log is made when the level is not 0. Header
// and entries go to the same file, in the root folder (the program folder
// is normally not writable).
template <class CommandLine>
void StartFrom(CommandLine copy) {
  SetProgramFolders(&copy);  // the root folder must be known before the log is made
  int level = 0;
  if (FindSwitch(copy, "/DEBUG") >= 0) level = 1;
  if (FindSwitch(copy, "/DEBUGEND") >= 0) level = 2;
  SetVerboseLogFolder(RootFolder());
  SetVerboseLevel(level);
  if (level != 0) StartVerboseLog();
}

}  // namespace

void ParseDebugSwitches(const char* command_line) {
  SetVerboseLevel(0);
  if (command_line) StartFrom(std::string(command_line));
}

void ParseDebugSwitches(const CommandArgs& args) {
  SetVerboseLevel(0);
  StartFrom(args);
}

}  // namespace orvx
