// Pieces the library file readers and writers share: splitting a value into
// its comma fields (quoted or not), and writing a library under a numbered
// temporary name that is then swapped in with a "bak_" backup of the old file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace orvx {

class CProfileFile;
class CTextFile;
struct ComponentGroup;

// Message number of a library whose version this program does not read.
inline constexpr int kMsgUnsupportedLibraryVersion = 14051;
// Counts of a library file beyond this are damaged: pins, points, groups.
inline constexpr std::int32_t kMaxLibraryCount = 32767;

// What the component and shape library readers share: the "Main" header
// (file type and version) and the "group" sections that build the tree.
class LibraryTextReader {
 public:
  LibraryTextReader(CProfileFile& file, const char* fileType, ComponentGroup* root, bool report,
                    std::string name)
      : file(file), current(root), fileType_(fileType), report_(report), name_(std::move(name)) {}

  // The "Main" handler: 0 for a matching file type and a readable version,
  // else 15055 (reported by Finish). Versions below lineBreakByteBelow keep
  // line breaks as the one-byte form (0: the form is left as it is).
  int Main(bool (*readable)(std::uint32_t), std::uint32_t lineBreakByteBelow);
  // The "group" handler: NAME opens a child of the current group numbered by
  // a counter from 1, END returns to the parent.
  int Group();
  // The result once the sections are read: a wrong or missing file type
  // (5355) or an unreadable version (14051) is reported with the file's
  // name and gives 15055; else the handlers' result or the read status.
  int Finish(int dispatchResult);
  bool HeaderAccepted() const { return typeMatched_ && readableVersion_; }
  // Tells (when reporting) what a library cut short lost: the entries its
  // "Count" announced beyond those read, and the last entry when the file
  // ended inside it. `kind` names the entries ("shapes").
  void ReportLostEntries(const char* kind, int read, const std::string& lastName, bool lastCutShort) const;

  CProfileFile& file;
  ComponentGroup* current;
  // The "Count" of the "Main" section: the entries the file holds; -1 none.
  std::int32_t announcedCount = -1;

 private:
  const char* fileType_;
  bool report_;
  std::string name_;
  int groupCounter_ = 1;
  bool typeMatched_ = false;
  bool readableVersion_ = false;
};
// Message 14051 naming the file (when report is set); 15055.
int ReportUnsupportedLibraryVersion(const std::string& path, bool report);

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
