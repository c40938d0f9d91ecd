// Binary files of the program: a 24-byte header (tag, version, product name,
// reserved word), then raw blocks, little-endian integers and counted
// strings, with failures kept in a status as the text files do.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/files/file_system.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"

namespace orvx {

inline constexpr int kBinHeaderSize = 24;
// Longest text a counted string can hold (its length is a signed 16-bit number).
inline constexpr std::size_t kMaxCountedString = 0x7FFF;

class CBinFile : public CFileBase {
 public:
  int Open(const char* path, const char* mode);
  int OpenRead(const char* path) { return Open(path, "rb"); }
  // Written beside the file and put in its place by Close: a write that
  // fails or is killed half way leaves the previous file.
  int OpenWrite(const char* path);
  // Created or emptied, then read and written.
  int OpenUpdate(const char* path) { return Open(path, "wb+"); }
  // Closes the stream (the owner's job); 0, 15978, or for a file opened by
  // OpenWrite the code of the write, close or rename that failed.
  int Close();

  int Read(void* data, std::size_t n);
  int Write(const void* data, std::size_t n);
  std::int32_t ReadInt();
  int WriteInt(std::int32_t value);
  unsigned ReadU16();
  int Seek(std::int64_t offset, int origin);

  int WriteHeader(const char* tag, std::int32_t version);
  int ReadHeader(const char* expectedTag, std::int32_t* version);

  int WriteString(const char* text);
  int ReadCString(std::string& text);
  // A new allocation of length + 1 bytes from the heap layer (release with
  // str_free); length 0 gives the shared empty string.
  int ReadAllocString(char** text);
  int ReadInlineString(InlineText12* holder);
  int ReadStringInto(std::string& text);
  int ReadStringBuffer(char* buffer, int capacity);

  static bool IsSharedEmpty(const char* text);

  std::FILE* stream = nullptr;
  int status = 0;

 private:
  PendingFile pending_;  // the file OpenWrite is writing
  // Reads the length of a counted string: >= 0, or -1 with the status set.
  int ReadLength();
};

// Plain stream openers (no path check, no object).
std::FILE* OpenBinaryInput(const char* path);
std::FILE* OpenBinaryOutput(const char* path);
std::FILE* OpenBinaryUpdate(const char* path);

}  // namespace orvx
