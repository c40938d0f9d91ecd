// Pieces the library file readers and writers share: splitting a value into
// its comma fields (quoted or not), and writing a library under a numbered
// temporary name that is then swapped in with a "bak_" backup of the old file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvx {

class CTextFile;

// The comma fields of one value. A quoted field runs to its closing quote
// (commas inside belong to it); after the quote, blanks and one comma are
// skipped. An unquoted field ends at the next comma. Fields are trimmed.
class ValueFields {
 public:
  explicit ValueFields(const char* value) : text_(value ? value : "") {}
  bool AtEnd() const;
  bool NextIsQuoted() const;
  // The next field (quotes removed); "" at the end.
  std::string Next();
  // The next quoted field; "" (nothing taken) when the next one is unquoted.
  std::string NextQuoted();
  std::int32_t NextInt();
  double NextDouble();
  void Skip() { Next(); }

 private:
  void SkipBlanks();
  std::string text_;
  std::size_t pos_ = 0;
};

// Trimmed decimal value of a text, 0 when it holds none; values beyond the
// 32-bit range are clamped.
std::int32_t ParseInt32(const char* text);

// Writes `path` through `write` into a numbered temporary file beside it,
// then renames the old file to its backup ("bak_" + old extension, an older
// backup removed first) and the temporary file to `path`. On any failure the
// old file stays as it was and the temporary file is removed; the result is
// the write result or 15950 + errno.
int WriteWithBackup(const std::string& path, CTextFile& file, const std::function<int()>& write);
// "name.bak_ext" for "name.ext".
std::string LibraryBackupName(const std::string& path);

}  // namespace orvx
