#include "core/files/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/files/text_file.h"

namespace orvx {

int ReplaceFileWith(const std::string& path, CTextFile& file, const std::function<int()>& write,
                    const char* openMode) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return FileErrorCode(errno);
  // A file being replaced keeps its permissions; a new one stays private.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  ::close(fd);
  const std::string temp(name.data());
  int rc = file.OpenOutput(temp.c_str(), openMode);
  if (rc == 0) rc = write();
  const int closed = file.Close();
  if (rc == 0) rc = closed;
  if (rc == 0 && std::rename(temp.c_str(), path.c_str()) != 0) rc = FileErrorCode(errno);
  if (rc != 0) std::remove(temp.c_str());
  return rc;
}

}  // namespace orvx
