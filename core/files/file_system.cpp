#include "core/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/files/file_codes.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/sys/global_locks.h"

namespace orvx {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Paths are equal ignoring case, with either separator.
bool SamePath(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (IsSeparator(*a) && IsSeparator(*b)) continue;
    if (ToLowerChar(*a) != ToLowerChar(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

std::int64_t FileLength(std::FILE* stream) {
  if (!stream) return 0;
  struct stat st;
  if (fstat(fileno(stream), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t FileModTime(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtime);
}

std::int64_t SourceModTime(const char* path) {
  if (CDoc* doc = FindOpenDocByPath(path)) return Services::Pages().DocumentFileTime(doc);
  return FileModTime(path);
}

int IsFileWritable(const char* path) {
  if (!path || !*path) return 0;
  std::string folder = GetFolder(path);
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK) != 0) return 0;
  // A path that is just its folder asks whether the folder can be written.
  if (folder == path) return 1;
  struct stat st;
  if (stat(path, &st) != 0) return 1;  // a new file may be created there
  // Only a regular file is a file to save into: a pipe, device or folder is
  // refused before it is opened, so the test never waits for a peer.
  if (!S_ISREG(st.st_mode)) return 0;
  // Opened for writing without O_TRUNC and without creating, and without
  // blocking: the test must never change or wait on what the path names.
  const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular && access(path, W_OK) == 0 ? 1 : 0;
}

std::string PathCaseOnDisk(const std::string& name) {
  const char* path = name.c_str();
  if (!*path || std::strpbrk(path, "*?")) return name;
  struct stat st;
  if (stat(path, &st) == 0) return name;  // spelled as on disk already
  // fixed keeps the caller's separators; onDisk is the same path with '/'.
  std::string fixed, onDisk;
  const char* p = path;
  if (IsSeparator(*p)) {
    fixed += *p++;
    onDisk += '/';
  }
  // A folder that is there as spelled needs no search: every name in it is
  // on disk as written, so only the last name is looked for.
  const char* last = p + std::strlen(p);
  while (last > p && !IsSeparator(last[-1])) --last;
  if (last > p) {
    std::string folder(path, static_cast<std::size_t>(last - path));
    for (char& c : folder)
      if (c == '\\') c = '/';
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      fixed.assign(path, static_cast<std::size_t>(last - path));
      onDisk = folder;
      p = last;
    }
  }
  while (*p) {
    const char* end = p;
    while (*end && !IsSeparator(*end)) ++end;
    std::string component(p, end);
    if (!component.empty() && component != "." && component != ".." &&
        lstat((onDisk + component).c_str(), &st) != 0) {
      DIR* dir = opendir(onDisk.empty() ? "." : onDisk.c_str());
      if (!dir) return name;
      bool found = false;
      while (dirent* entry = readdir(dir)) {
        if (str_equal_nocase(entry->d_name, component.c_str())) {
          component = entry->d_name;
          found = true;
          break;
        }
      }
      closedir(dir);
      if (!found) return name;  // not on disk: the path stays as it was
    }
    fixed += component;
    onDisk += component;
    if (*end) {
      fixed += *end++;
      onDisk += '/';
    }
    p = end;
  }
  return fixed;
}

void FixPathCase(char* path) {
  if (!path || !*path) return;
  const std::string fixed = PathCaseOnDisk(path);
  if (fixed.size() < static_cast<std::size_t>(kMaxPath)) std::memcpy(path, fixed.c_str(), fixed.size() + 1);
}

std::string ResolveInputPath(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) == 0) return path ? path : "";
  std::string name(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  name = PathCaseOnDisk(name);
  return stat(name.c_str(), &st) == 0 ? name : std::string(path);
}

std::string ResolveOutputPath(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) == 0) return path ? path : "";
  std::string name(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  // The folder must exist already: find it as a reader would; the new name
  // itself keeps its letters.
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return name;
  return PathCaseOnDisk(name.substr(0, slash)) + name.substr(slash);
}

CDoc* FindOpenDocByPath(const char* path) {
  if (!path) return nullptr;
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    if (!doc->view) continue;
    if (SamePath(doc->pathName.c_str(), path)) return doc;
  }
  return nullptr;
}

void ReloadOpenTextDoc(const char* path) {
  CDoc* doc = FindOpenDocByPath(path);
  if (doc && doc->kind == 2) Services::Pages().ReloadText(doc);
}

int HasArchiveExtension(const char* path) {
  static constexpr const char* kExtensions[] = {"zip", "rar", "tar", "cur", "xls", "exe",
                                                "com", "dll", "pdf", "mp3", "mp4"};
  if (!path) return 0;
  const std::string extension = GetExtension(path);
  if (extension.size() < 2) return 0;
  for (const char* e : kExtensions)
    if (str_equal_nocase(extension.c_str() + 1, e)) return 1;
  return 0;
}

int MakeFolder(const char* path) {
  if (!path) return kErrNoSuchFile;
  if (mkdir(path, 0777) == 0) return 0;
  return ErrnoToCodeNonZero(errno);
}

int SetFileModeCode(int fd, int mode, int* code) {
  static std::mutex lock;
  static std::unordered_map<int, int> modes;
  if (code) *code = 0;
  if (fd < 0 || fcntl(fd, F_GETFD) < 0) {
    if (code) *code = kFileErrorBase + EBADF;
    return -1;
  }
  std::lock_guard<std::mutex> hold(lock);
  auto it = modes.find(fd);
  const int previous = it == modes.end() ? kTextMode : it->second;
  modes[fd] = mode;
  return previous;
}

int FileAccess(const char* path, int accessMode) {
  int how = F_OK;
  if (accessMode & 2) how |= W_OK;
  if (accessMode & 4) how |= R_OK;
  return path && access(path, how) == 0 ? 0 : -1;
}

const char* LookupNameByValue(std::int32_t value, const NameValuePair* table, int count,
                              const char* fallback) {
  for (int i = 0; i < count; ++i)
    if (table[i].value == value) return table[i].name;
  return fallback;
}

std::int32_t LookupValueByName(const char* name, const NameValuePair* table, int count,
                               std::int32_t fallback) {
  if (!name) return fallback;
  for (int i = 0; i < count; ++i)
    if (table[i].name && str_equal_nocase(table[i].name, name)) return table[i].value;
  return fallback;
}

InlineText12::~InlineText12() { str_free(&text); }

int str_pcpy12(InlineText12* holder, const char* source) {
  if (!source) {
    str_free(&holder->text);
    holder->inlineBuffer[0] = 0;
    return 0;
  }
  const std::size_t n = std::strlen(source);
  if (n < sizeof holder->inlineBuffer) {
    str_free(&holder->text);
    std::memcpy(holder->inlineBuffer, source, n + 1);
    return 0;
  }
  if (str_pcpy_rc(&holder->text, source)) return kErrOutOfMemory;
  holder->inlineBuffer[0] = 0;
  return 0;
}

}  // namespace orvx
