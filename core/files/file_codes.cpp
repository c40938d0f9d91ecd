#include "core/files/file_codes.h"

#include <cerrno>
#include <cstring>

#include "core/errors/error_texts.h"

namespace orvx {

int ErrnoToCode(int error) { return FileErrorCode(error); }

int ErrnoToCodeNonZero(int error) { return error == 0 ? kOpenFailedNoErrno : ErrnoToCode(error); }

int ErrnoToCode() { return ErrnoToCode(errno); }
int ErrnoToCodeNonZero() { return ErrnoToCodeNonZero(errno); }

int CheckFilePath(const char* path) {
  if (!path || !*path) return kNoFileName;
  if (std::strchr(path, '<')) return kNameHoldsLessThan;
  // Either separator marks a folder part: names come from files of both platforms.
  if (!std::strchr(path, '\\') && !std::strchr(path, '/')) return kPathWithoutFolder;
  if (std::strpbrk(path, "*?\"<>|")) return kBadFileName;
  return 0;
}

}  // namespace orvx
