/*
 * Moves blocks, integers and counted strings between memory and one stdio stream, and keeps
 * failures in status. A success does not clear status, so a caller can make a run of calls and
 * test it once at the end; the next open resets it. The typed readers and writers either go
 * through Read and Write or set the same codes themselves. Files opened by OpenWrite take a
 * different way through Close, which commits the pending file instead of just closing a stream.
 */
#include "core/files/bin_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/file_codes.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/mem/mem.h"
#include "core/source_names/source_names.h"

namespace orvx {
namespace {

// Twelve bytes with zeros after the letters, so the header can write the whole array as a
// fixed-width field.
constexpr char kProgramName[12] = "Orvane";

// Shifting an unsigned copy gives the same bytes on every host, for negative values too: -2
// becomes FE FF FF FF.
void PutLittle32(unsigned char* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

std::int32_t GetLittle32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool CBinFile::IsSharedEmpty(const char* text) { return IsEmptyString(text); }

int CBinFile::Open(const char* path, const char* mode) {
  if (path) EnsureTempFolder(path);
  status = 0;
  errno = 0;
  // A mode starting with r looks the path up as an input; other modes treat it as an output. The
  // mode must not be null.
  const bool reading = mode[0] == 'r';
  // A second open of the same object closes the first stream; nothing leaks.
  Close();
  // Close may have stored the old stream's failure, which must not pass for a failure of this
  // open.
  status = 0;
  stream =
      path ? std::fopen((reading ? ResolveInputPath(path) : ResolveOutputPath(path)).c_str(), mode) : nullptr;
  if (!stream) {
    status = ErrnoToCodeNonZero();
    if (path && std::strchr(path, '<')) status = kNameHoldsLessThan;
  }
  return status;
}

int CBinFile::OpenWrite(const char* path) {
  Close();
  status = 0;
  if (path) EnsureTempFolder(path);
  if (!path) return status = kNoFileName;
  status = OpenPendingFile(ResolveOutputPath(path), pending_);
  // Both names now refer to one stream; Close compares them to know that this file has to be
  // committed.
  stream = pending_.stream;
  if (status && std::strchr(path, '<')) status = kNameHoldsLessThan;
  return status;
}

int CBinFile::Close() {
  if (!stream) return 0;
  int rc = 0;
  if (stream == pending_.stream) {
    rc = CommitPendingFile(pending_);
  } else {
    rc = std::fclose(stream) == 0 ? 0 : kCloseOrWriteFailed;
  }
  // The stream is given up even when closing failed, so a second Close returns 0 and does not
  // touch it again.
  stream = nullptr;
  if (rc) status = rc;
  return rc;
}

int CBinFile::Read(void* data, std::size_t n) {
  // An empty block needs no stream or buffer, but an earlier failure is still returned.
  if (n == 0) return status;
  if (!stream || std::fread(data, 1, n, stream) != n) status = kEndOfData;
  return status;
}

int CBinFile::Write(const void* data, std::size_t n) {
  if (n == 0) return status;
  if (!stream || std::fwrite(data, 1, n, stream) != n) status = kCloseOrWriteFailed;
  return status;
}

// Returns 0 on failure, which is also a valid value, so only status tells the two apart.
std::int32_t CBinFile::ReadInt() {
  unsigned char bytes[4];
  if (!stream || std::fread(bytes, 1, 4, stream) != 4) {
    // A short read is the end of the data, never a value read successfully.
    status = kEndOfData;
    return 0;
  }
  return GetLittle32(bytes);
}

int CBinFile::WriteInt(std::int32_t value) {
  unsigned char bytes[4];
  PutLittle32(bytes, value);
  return Write(bytes, 4);
}

unsigned CBinFile::ReadU16() {
  unsigned char bytes[2];
  if (!stream || std::fread(bytes, 1, 2, stream) != 2) {
    status = kEndOfData;
    return 0;
  }
  return static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8;
}

// A failure shows in the return value alone; status is not changed.
int CBinFile::Seek(std::int64_t offset, int origin) { return stream ? fseeko(stream, offset, origin) : -1; }

int CBinFile::WriteHeader(const char* tag, std::int32_t version) {
  // At most three tag characters are copied, so the fourth byte stays zero. The fields add up to 4
  // + 4 + 12 + 4 = 24 bytes.
  char tagField[4] = {};
  std::strncpy(tagField, tag, 3);
  Write(tagField, 4);
  WriteInt(version);
  Write(kProgramName, sizeof kProgramName);
  WriteInt(0);
  return status;
}

// Reads all the fields before judging them. The version is handed over even on a mismatch, and a
// file that is too short keeps its end-of-data code instead of the mismatch code.
int CBinFile::ReadHeader(const char* expectedTag, std::int32_t* version) {
  char tag[5] = {};
  Read(tag, 4);
  const bool tagMatches = std::strcmp(tag, expectedTag) == 0;
  const std::int32_t v = ReadInt();
  if (version) *version = v;
  char name[13] = {};
  Read(name, 12);
  const bool nameMatches = std::strcmp(name, kProgramName) == 0;
  ReadInt();
  if (status == 0 && (!tagMatches || !nameMatches)) status = kHeaderMismatch;
  return status;
}

// Stores a two-byte length and then the text without a terminator: "abc" becomes 03 00 61 62 63.
// Null is stored like an empty text, as 00 00.
int CBinFile::WriteString(const char* text) {
  const std::size_t n = text ? std::strlen(text) : 0;
  // The reader refuses lengths of 0x8000 and more, so such a record would make
  // the whole file unreadable: refuse it before writing anything.
  if (n > kMaxCountedString) return status = kBadStringLength;
  const unsigned char length[2] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
  Write(length, 2);
  Write(text, n);
  return status;
}

int CBinFile::ReadLength() {
  unsigned char bytes[2];
  if (!stream || std::fread(bytes, 1, 2, stream) != 2) {
    status = kEndOfData;
    return -1;
  }
  // The signed type turns lengths from 0x8000 up into negative numbers: bytes 00 80 give -32768
  // and are refused.
  const auto length = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
  if (length < 0) {
    status = kBadStringLength;
    return -1;
  }
  return length;
}

int CBinFile::ReadCString(std::string& text) {
  text.clear();
  const int n = ReadLength();
  if (n < 0) return status;
  if (n == 0) return 0;
  // Filled apart from the caller's string, so a failed read leaves text empty, not half filled.
  std::string read(static_cast<std::size_t>(n), '\0');
  if (Read(read.data(), read.size())) return status;
  text = std::move(read);
  return 0;
}

// The result points to the shared empty string until the read has succeeded, so the caller has a
// valid pointer on every path.
int CBinFile::ReadAllocString(char** text) {
  *text = EmptyString();
  const int n = ReadLength();
  if (n < 0) return status;
  if (n == 0) return 0;
  char* copy = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(n) + 1));
  if (!copy) return status = kErrOutOfMemory;
  if (Read(copy, static_cast<std::size_t>(n))) {
    std::free(copy);
    return status;
  }
  copy[n] = 0;
  *text = copy;
  return 0;
}

int CBinFile::ReadInlineString(InlineText12* holder) {
  std::string text;
  if (int rc = ReadCString(text)) {
    // A failed read empties the holder, so no earlier text stays in it.
    str_pcpy12(holder, "");
    return rc;
  }
  if (str_pcpy12(holder, text.c_str())) return status = kErrOutOfMemory;
  return 0;
}

int CBinFile::ReadStringInto(std::string& text) {
  ReadCString(text);
  return status;
}

int CBinFile::ReadStringBuffer(char* buffer, int capacity) {
  if (capacity > 0) buffer[0] = 0;
  const int n = ReadLength();
  if (n < 0) return status;
  // One byte is kept for the terminator: with capacity 8 and a stored length of 12, 7 characters
  // are kept and the other 5 are read and dropped. Shortening a text is not reported as a failure.
  const int keep = capacity > 0 ? std::min(n, capacity - 1) : 0;
  Read(buffer, static_cast<std::size_t>(keep));
  if (capacity > 0) buffer[status ? 0 : keep] = 0;
  // Skip the rest so the next field is read from its own place.
  if (status == 0 && n > keep) {
    std::vector<char> rest(static_cast<std::size_t>(n - keep));
    Read(rest.data(), rest.size());
  }
  return status;
}

std::FILE* OpenBinaryInput(const char* path) {
  std::FILE* f = std::fopen(ResolveInputPath(path).c_str(), "rb");
  // Logged whether or not the open worked; the caller must test the result for null.
  if (VerboseLevel() == 1) VerboseLog("Open '%s' for input.\n", path);
  return f;
}

std::FILE* OpenBinaryOutput(const char* path) {
  std::FILE* f = std::fopen(ResolveOutputPath(path).c_str(), "wb");
  if (VerboseLevel() == 1) VerboseLog("Open '%s' for output.\n", path);
  return f;
}

std::FILE* OpenBinaryUpdate(const char* path) { return std::fopen(ResolveOutputPath(path).c_str(), "wb+"); }

}  // namespace orvx
