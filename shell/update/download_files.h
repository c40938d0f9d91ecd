// The files the update server delivers: every remote file is gzip
// compressed; uncompressed it begins with the program's binary header with
// the tag "DLD" and is either one file (its two times, then its content) or
// an archive of members (count, then per member its name, times, size and
// content). Nothing uncompressed is used before its signature checks
// against the maker's public key; archive members whose names would leave
// the target folder are refused, sizes are bounded by the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvx {

inline constexpr const char* kDownloadTag = "DLD";
// Largest file an update may uncompress to: a compressed file that would
// grow beyond it is refused (a small download must not fill the disk).
inline constexpr std::int64_t kMaxUpdateFileBytes = std::int64_t{1} << 30;
inline constexpr std::int32_t kMaxArchiveMembers = 10000;
inline constexpr int kUpdateFailed = 15055;

// Where the lines of an update go: progress and error lines of the updates
// dialog, its status text, and a message shown with the dialog as owner.
struct UpdateLines {
  std::function<void(const std::string&)> progress, error, status, message;
  void Progress(const std::string& text) const {
    if (progress) progress(text);
  }
  void Error(const std::string& text) const {
    if (error) error(text);
  }
  void Status(const std::string& text) const {
    if (status) status(text);
  }
  void Message(const std::string& text) const {
    if (message) message(text);
  }
};

// Uncompresses the gzip file source into target (written beside it and
// renamed, so a failure leaves no partial target). 0, or 15055 with the
// error text (also reported as "File update failed:..." through the message).
int UncompressDownload(const std::string& source, const std::string& target, const std::string& label,
                       std::string& errorText, const UpdateLines& lines,
                       std::int64_t limit = kMaxUpdateFileBytes);

// Removes the header and the two times of a single-file download, keeping
// its content, and gives the file the header's times. 0 or 15055.
int StripDownloadHeader(const std::string& path, const UpdateLines& lines);

// A member name that stays inside its folder: not empty, not "." or "..",
// no separator, drive prefix or control character.
bool IsSafeMemberName(std::string_view name);

// Extracts one member (case-insensitive name) to target, or with all every
// member to folder/<name> (folder made when missing; target unused). 0 or
// 15055 with the error lines given.
int ExtractFromArchive(const std::string& archive, const std::string& member, const std::string& target,
                       bool all, const std::string& folder, const UpdateLines& lines);

// The signed statement for a remote file: its name (without a leading
// slash) and the SHA-256 of its uncompressed content, in lower-case hex.
std::string SignedStatement(std::string_view remoteName, std::string_view sha256Hex);
// The SHA-256 of the file in lower-case hex, "" when it cannot be read.
std::string FileSha256(const std::string& path);
// "" when signatureHex (128 hex digits) is the Ed25519 signature, by the
// key of publicKeyHex (64 hex digits), of the file's signed statement; else
// a text saying why not.
std::string VerifyDownloadSignature(const std::string& path, std::string_view remoteName,
                                    std::string_view signatureHex, std::string_view publicKeyHex);

// The backup name of a file replaced by an update: its name without the
// extension, the version from its first "." (".2.0.3"), then the extension.
std::string BackupName(const std::string& path, std::string_view version);

}  // namespace orvx
