#include "schematic/library/library_file_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "circuit/component_group.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/profile/profile_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/files/replace_file.h"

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

int LibraryTextReader::Main(bool (*readable)(std::uint32_t), std::uint32_t lineBreakByteBelow) {
  while (file.NextEntry()) {
    char *key, *value;
    file.SplitCurrentLine(&key, &value);
    if (std::strcmp(key, "FILETYPE") == 0) {
      if (str_equal_nocase(value, fileType_)) typeMatched_ = true;
    } else if (std::strcmp(key, "VERSION") == 0) {
      file.version = ParseVersion(value);
      if (lineBreakByteBelow) file.encodeLineBreaks = file.version < lineBreakByteBelow ? 1 : 0;
    } else if (std::strcmp(key, "COUNT") == 0) {
      announcedCount = ParseInt32(value);
    }
  }
  readableVersion_ = readable(file.version);
  return HeaderAccepted() ? 0 : kErrAlreadyReported;
}

int LibraryTextReader::Group() {
  while (file.NextEntry()) {
    char *key, *value;
    file.SplitCurrentLine(&key, &value);
    if (std::strcmp(key, "NAME") == 0) {
      if (!current) continue;
      ComponentGroup* child =
          groupCounter_ <= kMaxLibraryCount ? AddChildGroup(current, false, -1, groupCounter_) : nullptr;
      ++groupCounter_;
      if (child) {
        ValueFields fields(value);
        child->text = fields.NextIsQuoted() ? fields.Next() : std::string(value);
      }
      // A group that cannot be made leaves no current group: what follows
      // until the file ends is skipped.
      current = child;
    } else if (std::strcmp(key, "END") == 0) {
      // The root stays current when a file closes more groups than it opened.
      if (current && current->parent) current = current->parent;
    }
  }
  return 0;
}

int LibraryTextReader::Finish(int dispatchResult) {
  if (!typeMatched_) {
    // Also a file without any "Main" section: it is no library of this kind.
    if (report_) ReportMessage(nullptr, 0, "fE", name_.c_str(), kHeaderMismatch);
    return kErrAlreadyReported;
  }
  if (!readableVersion_) return ReportUnsupportedLibraryVersion(name_, report_);
  if (dispatchResult) return dispatchResult;
  return file.status == kEndOfData ? 0 : file.status;
}

void LibraryTextReader::ReportLostEntries(const char* kind, int read, const std::string& lastName,
                                          bool lastCutShort) const {
  if (!report_ || !HeaderAccepted()) return;
  std::string lost;
  if (announcedCount > read)
    lost = std::to_string(announcedCount - read) + " of its " + std::to_string(announcedCount) + " " + kind +
           " are missing";
  if (lastCutShort && read > 0) {
    if (!lost.empty()) lost += ", and ";
    lost += "the last one read, \"" + lastName + "\", ends early";
  }
  if (lost.empty()) return;
  ReportText(nullptr, 0, "%%WThe library %s is damaged or cut short: %s. What is missing was not loaded.",
             name_.c_str(), lost.c_str());
}

int ReportUnsupportedLibraryVersion(const std::string& path, bool report) {
  if (report) ReportMessage(nullptr, 0, "E", kMsgUnsupportedLibraryVersion, path.c_str());
  return kErrAlreadyReported;
}

std::string LibraryBackupName(const std::string& path) {
  const std::string extension = GetExtension(path);
  std::string backup = path;
  SetFileExtension(backup, "bak_" + (extension.empty() ? std::string() : extension.substr(1)));
  return backup;
}

int WriteWithBackup(const std::string& path, CTextFile& file, const std::function<int()>& write) {
  const std::string backup = LibraryBackupName(path);
  return ReplaceFileWith(path, file, write, "wtc+", &backup);
}

}  // namespace orvx
