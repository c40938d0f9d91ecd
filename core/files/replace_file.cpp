#include "core/files/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"

namespace orvx {

namespace {

// A file that replaces an existing one takes over its mode. A new file stays
// private unless it is written with a backup (libraries), which gets the
// ordinary mode the umask leaves.
void TakeOverMode(int fd, const std::string& path, bool withBackup) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
    return;
  }
  if (!withBackup) return;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
}

}  // namespace

int ReplaceFileWith(const std::string& path, CTextFile& file, const std::function<int()>& write,
                    const char* openMode, const std::string* backup) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return FileErrorCode(errno);
  TakeOverMode(fd, path, backup != nullptr);
  ::close(fd);
  const std::string temp(name.data());
  int rc = file.OpenOutput(temp.c_str(), openMode);
  if (rc == 0) rc = write();
  const int closed = file.Close();
  if (rc == 0) rc = closed;
  if (rc == 0 && backup) {
    if (std::remove(backup->c_str()) != 0 && errno != ENOENT) rc = FileErrorCode(errno);
    if (rc == 0 && FileAccessError(path) == 0) rc = RenameFileRetry(path, *backup);
    // Once the old file is the backup, the new one is kept even when it
    // cannot take the final name: nothing is lost.
    if (rc == 0) return RenameFileRetry(temp, path);
  } else if (rc == 0 && std::rename(temp.c_str(), path.c_str()) != 0) {
    rc = FileErrorCode(errno);
  }
  std::remove(temp.c_str());
  return rc;
}

}  // namespace orvx
