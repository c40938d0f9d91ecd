#include "core/files/replace_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"

namespace orvx {

namespace {

std::atomic<int> g_writeFailures{0};

int Failed(int code) {
  if (code) g_writeFailures.fetch_add(1, std::memory_order_relaxed);
  return code;
}

// The process's umask, read once: reading it means setting it, which must
// not race with files other threads create later.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// A file that replaces an existing one takes over its mode. A new file stays
// private unless it is written with a backup (libraries) or is a public
// output, which get the ordinary mode the umask leaves.
void TakeOverMode(int fd, const std::string& path, bool withBackup) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
    return;
  }
  if (!withBackup) return;
  ::fchmod(fd, 0666 & ~ProcessUmask());
}

// What stands at a target about to be replaced: 0 with *inPlace when it is a
// device or pipe to be written as it is, else 0 (nothing there, a regular
// file, a link) or the refusal's errno.
int CheckTarget(const std::string& path, bool* inPlace) {
  *inPlace = false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISLNK(st.st_mode)) return 0;
  if (S_ISREG(st.st_mode)) return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
  *inPlace = true;
  return 0;
}

// The temporaries that exist right now, in a fixed table that a signal
// handler may read: an interrupted run removes them and leaves the files
// they were to replace as they were. A slot is free (0), being filled (1)
// or holds a name (2); a name too long for its slot, or one beyond the
// table, is simply not removed on a signal.
constexpr int kTemporarySlots = 64;
constexpr std::size_t kTemporaryNameSize = 4096;
struct TemporarySlot {
  std::atomic<int> state{0};
  char name[kTemporaryNameSize];
};
TemporarySlot g_temporaries[kTemporarySlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

void RememberTemporary(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length >= kTemporaryNameSize) return;
  for (TemporarySlot& slot : g_temporaries) {
    int expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
    std::memcpy(slot.name, name, length + 1);
    slot.state.store(2, std::memory_order_release);
    return;
  }
}

// Called once the temporary is renamed or removed: a signal in between
// unlinks a name that is gone, which does nothing.
void ForgetTemporary(const std::string& name) {
  if (name.empty()) return;
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.state.load(std::memory_order_acquire) != 2 || name != slot.name) continue;
    slot.state.store(0, std::memory_order_release);
    return;
  }
}

// Every signal whose default action ends the process, other than the
// faults the crash report takes: each of them ends a run half way (a
// closed terminal sends SIGHUP, a closed pipe SIGPIPE).
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL};

void AddEndingSignals(sigset_t& set) {
  for (int sig : kEndingSignals) sigaddset(&set, sig);
}

// Async-signal-safe: unlink, sigaction and raise only.
extern "C" void RemoveTemporariesOnSignal(int sig) {
  const int saved = errno;
  for (TemporarySlot& slot : g_temporaries)
    if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.name);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
  errno = saved;
  // Ends the process as the signal would have, for the parent to see.
  ::raise(sig);
}

// A fresh file beside path (mkstemp); its descriptor, or -1 with errno set.
int MakeTemporaryBeside(const std::string& path, std::string& temporary) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  // A signal between the file's making and its entry in the table would
  // leave it behind.
  sigset_t block, previous;
  sigemptyset(&block);
  AddEndingSignals(block);
  ::pthread_sigmask(SIG_BLOCK, &block, &previous);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) {
    temporary.assign(name.data());
    RememberTemporary(name.data());
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return fd;
}

// Removes a temporary and its entry.
void RemoveTemporary(const std::string& name) {
  std::remove(name.c_str());
  ForgetTemporary(name);
}

// Opens a device or pipe already at path for writing, without following a
// link and without waiting for a pipe's reader.
int OpenInPlace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    // Replaced by a file since it was looked at: never write a file in place.
    ::close(fd);
    errno = EBUSY;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Ends the stream: 0, or the errno of its first failure.
int CloseStream(std::FILE* stream) {
  int error = 0;
  if (std::fflush(stream) != 0)
    error = errno ? errno : EIO;
  else if (std::ferror(stream))
    error = EIO;
  if (std::fclose(stream) != 0 && !error) error = errno ? errno : EIO;
  return error;
}

int RenameOver(PendingFile& pending) {
  int rc = 0;
  if (!pending.temporary.empty() && std::rename(pending.temporary.c_str(), pending.target.c_str()) != 0)
    rc = FileErrorCode(errno);
  if (rc && !pending.temporary.empty()) std::remove(pending.temporary.c_str());
  ForgetTemporary(pending.temporary);
  pending.temporary.clear();
  return rc;
}

}  // namespace

int ReplaceFileWith(const std::string& path, CTextFile& file, const std::function<int()>& write,
                    const char* openMode, const std::string* backup, bool publicOutput) {
  std::string temp;
  const int fd = MakeTemporaryBeside(path, temp);
  if (fd < 0) return Failed(FileErrorCode(errno));
  TakeOverMode(fd, path, backup != nullptr || publicOutput);
  ::close(fd);
  int rc = file.OpenOutput(temp.c_str(), openMode);
  if (rc == 0) rc = write();
  const int closed = file.Close();
  if (rc == 0) rc = closed;
  if (rc == 0 && backup) {
    if (std::remove(backup->c_str()) != 0 && errno != ENOENT) rc = FileErrorCode(errno);
    if (rc == 0 && FileAccessError(path) == 0) rc = RenameFileRetry(path, *backup);
    // Once the old file is the backup, the new one is kept even when it
    // cannot take the final name: nothing is lost.
    if (rc == 0) {
      rc = RenameFileRetry(temp, path);
      ForgetTemporary(temp);
      return Failed(rc);
    }
  } else if (rc == 0 && std::rename(temp.c_str(), path.c_str()) != 0) {
    rc = FileErrorCode(errno);
  }
  RemoveTemporary(temp);
  return Failed(rc);
}

int OpenPendingFile(const std::string& path, PendingFile& pending) {
  pending = PendingFile{};
  pending.target = path;
  bool inPlace = false;
  if (const int error = CheckTarget(path, &inPlace)) return Failed(FileErrorCode(error));
  int fd = -1;
  if (inPlace) {
    fd = OpenInPlace(path);
  } else {
    fd = MakeTemporaryBeside(path, pending.temporary);
    if (fd >= 0) {
      struct stat old {};
      ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~ProcessUmask());
    }
  }
  if (fd < 0) return Failed(FileErrorCode(errno));
  pending.stream = ::fdopen(fd, inPlace ? "w" : "w+");
  if (!pending.stream) {
    const int error = errno;
    ::close(fd);
    if (!pending.temporary.empty()) RemoveTemporary(pending.temporary);
    pending.temporary.clear();
    return Failed(FileErrorCode(error));
  }
  return 0;
}

int OpenPendingTextFile(const std::string& path, CTextFile& file, PendingFile& pending,
                        const char* openMode) {
  pending = PendingFile{};
  pending.target = path;
  bool inPlace = false;
  if (const int error = CheckTarget(path, &inPlace)) return Failed(FileErrorCode(error));
  if (inPlace) return Failed(file.OpenOutput(path.c_str(), openMode));
  const int fd = MakeTemporaryBeside(path, pending.temporary);
  if (fd < 0) return Failed(FileErrorCode(errno));
  struct stat old {};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~ProcessUmask());
  ::close(fd);
  const int rc = file.OpenOutput(pending.temporary.c_str(), openMode);
  if (rc) {
    RemoveTemporary(pending.temporary);
    pending.temporary.clear();
  }
  return Failed(rc);
}

int CommitPendingFile(PendingFile& pending) {
  std::FILE* stream = pending.stream;
  pending.stream = nullptr;
  const int error = stream ? CloseStream(stream) : 0;
  if (error) {
    DiscardPendingFile(pending);
    return Failed(FileErrorCode(error));
  }
  return Failed(RenameOver(pending));
}

int CommitPendingTextFile(CTextFile& file, PendingFile& pending) {
  int rc = file.status;
  const int closed = file.Close();
  if (rc == 0) rc = closed;
  if (rc) {
    DiscardPendingFile(pending);
    return Failed(rc);
  }
  return Failed(RenameOver(pending));
}

void DiscardPendingFile(PendingFile& pending) {
  if (pending.stream) std::fclose(pending.stream);
  pending.stream = nullptr;
  if (!pending.temporary.empty()) RemoveTemporary(pending.temporary);
  pending.temporary.clear();
}

std::FILE* OpenFreshScratchFile(const std::string& path, int* code) {
  struct stat st {};
  int error = 0;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      error = EISDIR;
    else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
      error = EEXIST;
    else if (::unlink(path.c_str()) != 0)
      error = errno;
  }
  int fd = -1;
  if (!error) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) error = errno;
  }
  std::FILE* stream = fd >= 0 ? ::fdopen(fd, "w+") : nullptr;
  if (fd >= 0 && !stream) {
    error = errno;
    ::close(fd);
    std::remove(path.c_str());
  }
  if (code) *code = stream ? 0 : Failed(FileErrorCode(error ? error : EIO));
  return stream;
}

void InstallTemporaryCleanup() {
  for (int sig : kEndingSignals) {
    struct sigaction old {};
    // A signal the program was started to ignore (a background job's
    // SIGINT, nohup's SIGHUP) or that a library already handles stays so.
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesOnSignal;
    sigemptyset(&action.sa_mask);
    AddEndingSignals(action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &action, nullptr);
  }
}

int FileWriteFailureCount() { return g_writeFailures.load(std::memory_order_relaxed); }
void NoteFileWriteFailure() { g_writeFailures.fetch_add(1, std::memory_order_relaxed); }

}  // namespace orvx
