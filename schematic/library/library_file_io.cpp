#include "schematic/library/library_file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"

namespace orvx {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

void ValueFields::SkipBlanks() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
}

bool ValueFields::AtEnd() const {
  std::size_t p = pos_;
  while (p < text_.size() && IsBlank(text_[p])) ++p;
  return p >= text_.size();
}

bool ValueFields::NextIsQuoted() const {
  std::size_t p = pos_;
  while (p < text_.size() && IsBlank(text_[p])) ++p;
  return p < text_.size() && text_[p] == '"';
}

std::string ValueFields::Next() {
  SkipBlanks();
  if (pos_ >= text_.size()) return {};
  if (text_[pos_] == '"') {
    const std::size_t close = text_.find('"', pos_ + 1);
    std::string field =
        text_.substr(pos_ + 1, close == std::string::npos ? std::string::npos : close - pos_ - 1);
    pos_ = close == std::string::npos ? text_.size() : close + 1;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
    return field;
  }
  const std::size_t comma = text_.find(',', pos_);
  std::string field = text_.substr(pos_, comma == std::string::npos ? std::string::npos : comma - pos_);
  pos_ = comma == std::string::npos ? text_.size() : comma + 1;
  return Trim(field);
}

std::string ValueFields::NextQuoted() { return NextIsQuoted() ? Next() : std::string(); }

std::int32_t ValueFields::NextInt() { return ParseInt32(Next().c_str()); }

double ValueFields::NextDouble() {
  const std::string field = Next();
  return std::strtod(field.c_str(), nullptr);
}

std::int32_t ParseInt32(const char* text) {
  if (!text) return 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

std::string LibraryBackupName(const std::string& path) {
  const std::string extension = GetExtension(path);
  std::string backup = path;
  SetFileExtension(backup, "bak_" + (extension.empty() ? std::string() : extension.substr(1)));
  return backup;
}

int WriteWithBackup(const std::string& path, CTextFile& file, const std::function<int()>& write) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return FileErrorCode(errno);
  // The temporary file is private; the library keeps the mode of the file it
  // replaces, or a new file gets the ordinary mode the umask leaves.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  ::close(fd);
  const std::string temp(name.data());
  int rc = file.OpenOutput(temp.c_str(), "wtc+");
  if (rc == 0) rc = write();
  const int closed = file.Close();
  if (rc == 0) rc = closed;
  if (rc == 0) {
    const std::string backup = LibraryBackupName(path);
    if (std::remove(backup.c_str()) != 0 && errno != ENOENT) rc = FileErrorCode(errno);
    if (rc == 0 && FileAccessError(path) == 0) rc = RenameFileRetry(path, backup);
    // Once the old file is the backup, the new one is kept even when it
    // cannot take the final name: nothing is lost.
    if (rc == 0) return RenameFileRetry(temp, path);
  }
  std::remove(temp.c_str());
  return rc;
}

}  // namespace orvx
