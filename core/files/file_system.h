// Small operations on paths and files shared by the file readers and the
// document code: length and time of a file, whether it may be written, the
// on-disk spelling of a path, the open document that holds a path, folder
// creation, stream modes and generic name/value lookups.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvx {

class CDoc;

inline constexpr int kMaxPath = 260;

std::int64_t FileLength(std::FILE* stream);
// Modification time in seconds; 0 when the file's status cannot be read.
std::int64_t FileModTime(const char* path);
// The time an open document recorded for the path, else FileModTime.
std::int64_t SourceModTime(const char* path);
// 1 when the file may be written (or created); never changes the file and
// never blocks: anything but a regular file (a pipe, a device) gives 0.
int IsFileWritable(const char* path);
// The path spelled as on disk when a file of that name exists with another
// letter case (any length); patterns and names not found are returned as
// they are.
std::string PathCaseOnDisk(const std::string& path);
// The same in place for a buffer of kMaxPath bytes (a longer result leaves
// the buffer unchanged).
void FixPathCase(char* path);
// The name under which an existing file is opened for reading: path itself
// when it exists, else path with '\\' read as '/' and each component found
// without regard to case (names in files come from other systems).
std::string ResolveInputPath(const char* path);
// The name under which a file is created or written: path itself when it
// exists, else path with '\\' read as '/' (as readers do) and its folder
// found without regard to case.
std::string ResolveOutputPath(const char* path);
// The first open document with a view whose path equals path, ignoring case.
CDoc* FindOpenDocByPath(const char* path);
// Reloads the open document of path from its file when it is a text document.
void ReloadOpenTextDoc(const char* path);
// 1 for the extensions of archives, programs and media that are never circuit text.
int HasArchiveExtension(const char* path);
// 0, or 15950 plus the run-time error number.
int MakeFolder(const char* path);

inline constexpr int kTextMode = 0x4000;
inline constexpr int kBinaryMode = 0x8000;
// Streams here never translate line ends (the readers and writers do), so the
// mode only is remembered; returns the previous mode or -1 for a bad
// descriptor (then *code = 15950 + EBADF).
int SetFileModeCode(int fd, int mode, int* code = nullptr);
// The C library's access test: 0 when allowed (mode: 0 exists, 2 write, 4 read, 6 both).
int FileAccess(const char* path, int accessMode);

struct NameValuePair {
  const char* name;
  std::int32_t value;
};
const char* LookupNameByValue(std::int32_t value, const NameValuePair* table, int count,
                              const char* fallback);
std::int32_t LookupValueByName(const char* name, const NameValuePair* table, int count,
                               std::int32_t fallback);

// A text with a 12-byte inline buffer: up to 11 characters live inline, a
// longer text is an owned heap copy.
struct InlineText12 {
  InlineText12() = default;
  ~InlineText12();
  InlineText12(const InlineText12&) = delete;
  InlineText12& operator=(const InlineText12&) = delete;
  const char* c_str() const { return text ? text : inlineBuffer; }
  bool IsInline() const { return text == nullptr; }

  char* text = nullptr;  // owned heap copy, null while the text is inline
  char inlineBuffer[12] = {};
};
// Null empties the holder. Returns 0, or 15002 when the copy cannot be made.
int str_pcpy12(InlineText12* holder, const char* source);

}  // namespace orvx
