#include "core/files/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/files/protected_file.h"
#include "core/files/spice_dialect.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/source_names/source_names.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr char kCtrlZ = 0x1A;

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }

}  // namespace

bool IsUtf16Text(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return true;
  // Without the mark: text of this program's character set has no NUL, and
  // an ASCII character in UTF-16 has one beside it.
  if (bytes.size() < 4) return false;
  const bool little = bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0;
  const bool big = bytes[0] == 0 && bytes[1] != 0 && bytes[2] == 0 && bytes[3] != 0;
  return little || big;
}

bool EndsInsideLine(std::string_view text) {
  while (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  return !text.empty() && text.back() != '\n' && text.back() != '\r';
}

bool FileEndsInsideLine(const char* path) {
  std::FILE* stream = path ? std::fopen(path, "rb") : nullptr;
  if (!stream) return false;
  char tail[16];
  std::size_t got = 0;
  if (std::fseek(stream, 0, SEEK_END) == 0) {
    const long size = std::ftell(stream);
    const long from = size > static_cast<long>(sizeof tail) ? size - static_cast<long>(sizeof tail) : 0;
    if (size > 0 && std::fseek(stream, from, SEEK_SET) == 0) got = std::fread(tail, 1, sizeof tail, stream);
  }
  std::fclose(stream);
  // A tail of nothing but Ctrl-Z says nothing about the line before it.
  const std::string_view bytes(tail, got);
  return bytes.find_first_not_of('\x1a') != std::string_view::npos && EndsInsideLine(bytes);
}

bool TakeCrOnlyLineEnds(char* text, std::size_t length) {
  if (!text || std::memchr(text, '\n', length) || !std::memchr(text, '\r', length)) return false;
  std::replace(text, text + length, '\r', '\n');
  return true;
}

namespace {

// Folders open as streams here; they hold no text.
bool IsFolderStream(std::FILE* stream) {
  struct stat st;
  return fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode);
}

// Mode text of the original run time -> a mode fopen accepts here: "t"
// (text) and "c" (commit) have no meaning to the C library on this system.
std::string StreamMode(const char* mode) {
  std::string out;
  for (const char* p = mode; *p; ++p)
    if (*p != 't' && *p != 'c' && *p != 'n' && *p != 'S' && *p != 'R' && *p != 'T' && *p != 'D') out += *p;
  return out;
}

}  // namespace

CTextFile::CTextFile() {
  quietOutput = 0;
  Init();
}

CTextFile::~CTextFile() {
  // The owner closes the stream; what the object allocated it frees itself.
  FreeBuffers();
}

void CTextFile::Init() {
  file = nullptr;
  status = 0;
  progressStart = sys::TickSeconds();
  fileLength = 0;
  progressShown = 0;
  mode = 0;
  updateMode = 0;
  sourceIndex = -1;
  ownsBuffer = 0;
  lineNumber = 0;
  lineCount = 0;
  logicalFirstLine = logicalLastLine = 0;
  logicalPosition = 0;
  document = nullptr;
  sink = nullptr;
  buffer = nullptr;
  bufferBase = cursor = bufferLength = 0;
  section = page = 0;
  keepLongLines = 0;
  auxBuffer1 = auxBuffer2 = nullptr;
  spiceType = kSpiceTypeNotStated;
  textStream_ = false;
  lastWasCR_ = false;
  commitOnClose_ = false;
}

int CTextFile::SetPendingBlock(std::string block, std::string mask) {
  if (block.size() != mask.size()) {
    std::fill(block.begin(), block.end(), '\0');
    return kErrInvalidArgument;
  }
  ClearPendingBlock();
  pendingBlock = std::move(block);
  pendingMask = std::move(mask);
  return 0;
}

void CTextFile::ConsumePendingBlock(std::size_t n) {
  n = std::min(n, pendingBlock.size());
  std::fill_n(pendingBlock.begin(), n, '\0');
  std::fill_n(pendingMask.begin(), n, '\0');
  pendingBlock.erase(0, n);
  pendingMask.erase(0, n);
  if (pendingBlock.empty()) ClearPendingBlock();
}

void CTextFile::ClearPendingBlock() {
  std::fill(pendingBlock.begin(), pendingBlock.end(), '\0');
  std::fill(pendingMask.begin(), pendingMask.end(), '\0');
  std::string().swap(pendingBlock);
  std::string().swap(pendingMask);
}

void CTextFile::FreeBuffers() {
  ClearPendingBlock();
  if (ownsBuffer && buffer) std::free(buffer);
  buffer = nullptr;
  ownsBuffer = 0;
  std::string().swap(adoptedText);
  sharedText.reset();
  bufferLength = 0;
  std::free(auxBuffer1);
  std::free(auxBuffer2);
  auxBuffer1 = auxBuffer2 = nullptr;
}

int CTextFile::BeginOpen(const char* path, const char* openMode, int newMode) {
  FreeBuffers();
  Init();
  updateMode = std::strchr(openMode, '+') ? 1 : 0;
  errno = 0;
  status = CheckFilePath(path);
  if (status) return status;
  mode = newMode;
  lineNumber = 0;
  return 0;
}

int CTextFile::OpenInput(const char* path, const char* openMode) {
  if (BeginOpen(path, openMode, 2)) return status;
  sourceIndex = AddSourceName(path);
  if (VerboseLevel() == 1) VerboseLog("Open '%s' for input %s.\n", path, openMode);
  EnsureTempFolder(path);
  // The name as it is on disk, found once: a missing file is looked for
  // without regard to case, folder by folder.
  const std::string onDisk = ResolveInputPath(path);
  // A device or a pipe is refused before it is opened: opening a pipe waits
  // for a writer, and reading a device may never end.
  if (RegularFileError(onDisk) == kErrNotRegularFile) {
    status = kErrNotRegularFile;
    mode = 0;
    sourceIndex = -1;
    if (VerboseLevel()) VerboseLog("Failed to Open for Input '%s'.\n", path);
    return status;
  }
  file = std::fopen(onDisk.c_str(), StreamMode(openMode).c_str());
  if (file && IsFolderStream(file)) {
    // A folder opens as a stream here but holds no text: refuse it as an
    // open that failed, not as an empty file.
    std::fclose(file);
    file = nullptr;
    errno = EISDIR;
  }
  if (file) {
    fileLength = FileLength(file);
    return 0;
  }
  status = ErrnoToCodeNonZero();
  if (status == kErrInvalidArgument) status = kBadFileName;
  if (std::strchr(path, '<')) status = kNameHoldsLessThan;
  mode = 0;
  sourceIndex = -1;
  if (VerboseLevel()) VerboseLog("Failed to Open for Input '%s'.\n", path);
  return status;
}

int CTextFile::OpenOutput(const char* path, const char* openMode) {
  if (BeginOpen(path, openMode, 1)) return status;
  sourceIndex = quietOutput ? -1 : AddSourceName(path);
  if (VerboseLevel() == 1 && !quietOutput) VerboseLog("Open '%s' for output %s.\n", path, openMode);
  file = std::fopen(ResolveOutputPath(path).c_str(), StreamMode(openMode).c_str());
  if (file) {
    // Without "b" the stream is a text stream: its line ends are CR LF.
    textStream_ = !std::strchr(openMode, 'b');
    commitOnClose_ = std::strchr(openMode, 'c') != nullptr;
    return 0;
  }
  status = ErrnoToCodeNonZero();
  if (status == kErrInvalidArgument) status = kNameHoldsLessThan;
  if (std::strchr(path, '<')) status = kNameHoldsLessThan;
  mode = 0;
  sourceIndex = -1;
  if (!quietOutput) VerboseLog("Failed to Open for Output %s.\n", path);
  return status;
}

int CTextFile::OpenStringSink(std::string* target) {
  FreeBuffers();
  Init();
  status = 0;
  mode = 1;
  sink = target;
  return 0;
}

int CTextFile::LoadDocumentPage(int firstLine, std::int64_t start, int sectionIndex, int pageIndex) {
  OpenPageText pageText;
  if (!Services::Pages().GetDocumentPage(document, sectionIndex, pageIndex, pageText)) return 0;
  spiceType = pageText.spiceType;
  const std::size_t n = pageText.text.size();
  buffer = static_cast<char*>(MyMalloc(n + 1));
  if (!buffer) return status = kErrOutOfMemory;
  std::memcpy(buffer, pageText.text.data(), n);
  buffer[n] = 0;
  ownsBuffer = 1;
  bufferLength = static_cast<std::int64_t>(n);
  bufferBase = 0;
  cursor = start < 0 ? 0 : (start > bufferLength ? bufferLength : start);
  lineCount = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (buffer[i] == '\n') ++lineCount;
  if (firstLine == -1) {
    // The line of the start offset.
    lineNumber = 0;
    for (std::int64_t i = 0; i < cursor; ++i)
      if (buffer[i] == '\n') ++lineNumber;
  }
  return 0;
}

int CTextFile::OpenSource(const char* path, int firstLine, std::int64_t start, std::int64_t end,
                          int sectionIndex, int pageIndex) {
  status = CheckFilePath(path);
  if (status) return status;
  const int index = AddSourceName(path);
  SetSourceFlag(index, 0);
  OpenPageText pageText;
  if (Services::Pages().GetSourcePage(path, sectionIndex, pageIndex, pageText)) {
    FreeBuffers();
    Init();
    document = pageText.document;
    status = 0;
    mode = 2;
    sourceIndex = index;
    spiceType = pageText.spiceType;
    if (end == kOpenOnly) return 0;
    lineNumber = firstLine;
    section = pageText.section;
    page = pageText.page;
    const std::size_t n = pageText.text.size();
    buffer = static_cast<char*>(MyMalloc(n + 1));
    if (!buffer) return status = kErrOutOfMemory;
    std::memcpy(buffer, pageText.text.data(), n);
    buffer[n] = 0;
    ownsBuffer = 1;
    bufferLength = static_cast<std::int64_t>(n);
    cursor = start < 0 ? 0 : (start > bufferLength ? bufferLength : start);
    for (std::size_t i = 0; i < n; ++i)
      if (buffer[i] == '\n') ++lineCount;
    if (firstLine == -1) {
      lineNumber = 0;
      for (std::int64_t i = 0; i < cursor; ++i)
        if (buffer[i] == '\n') ++lineNumber;
    }
    return 0;
  }
  if (int rc = OpenInput(path, "r")) return rc;
  section = page = 0;
  if (end != kOpenOnly) {
    try {
      LoadRange(firstLine, start, end, sectionIndex < 0 ? 0 : sectionIndex, pageIndex < 0 ? 0 : pageIndex);
    } catch (const std::bad_alloc&) {
      // A cipher service that cannot allocate fails the load like any other
      // shortage of memory; nothing escapes to the reader.
      FreeBuffers();
      status = kErrOutOfMemory;
    }
  }
  return 0;
}

int CTextFile::OpenThreadText(CThread* context, int contextSourceIndex, int sectionIndex, int pageIndex,
                              int firstLine, std::int64_t start) {
  FreeBuffers();
  Init();
  document = context;
  mode = 2;
  sourceIndex = contextSourceIndex;
  if (sourceIndex >= 0) SetSourceFlag(sourceIndex, 0);
  LoadRange(firstLine, start, 0, sectionIndex, pageIndex);
  return 1;
}

int CTextFile::OpenMemoryText(std::string_view text) {
  FreeBuffers();
  Init();
  mode = 2;
  buffer = static_cast<char*>(MyMalloc(text.size() + 1));
  if (!buffer) return status = kErrOutOfMemory;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  ownsBuffer = 1;
  bufferLength = static_cast<std::int64_t>(text.size());
  lineCount = 1 + static_cast<int>(str_count_char(text, '\n'));
  return 0;
}

int CTextFile::AdoptMemoryText(std::string text) {
  FreeBuffers();
  Init();
  mode = 2;
  adoptedText = std::move(text);
  // A std::string ends in a NUL, as the readers' scans expect of a buffer.
  buffer = adoptedText.data();
  bufferLength = static_cast<std::int64_t>(adoptedText.size());
  lineCount = 1 + static_cast<int>(str_count_char(adoptedText, '\n'));
  return 0;
}

int CTextFile::AdoptSharedText(std::shared_ptr<const std::string> text) {
  if (!text) return AdoptMemoryText(std::string());
  FreeBuffers();
  Init();
  mode = 2;
  sharedText = std::move(text);
  // Read only: nothing writes into a buffer it does not own (ownsBuffer 0).
  buffer = const_cast<char*>(sharedText->c_str());
  bufferLength = static_cast<std::int64_t>(sharedText->size());
  lineCount = 1 + static_cast<int>(str_count_char(*sharedText, '\n'));
  return 0;
}

int CTextFile::SelectPage(int sectionIndex, int pageIndex) {
  FreeBuffers();
  LoadRange(0, 0, 0, sectionIndex, pageIndex);
  return document != nullptr;
}

int CTextFile::LoadRange(int firstLine, std::int64_t start, std::int64_t end, int sectionIndex,
                         int pageIndex) {
  logicalFirstLine = logicalLastLine = 0;
  logicalPosition = 0;
  lineNumber = firstLine;
  section = sectionIndex;
  page = pageIndex;
  if (document) {
    if (pageIndex == -1) return status;
    FreeBuffers();
    return LoadDocumentPage(firstLine, start, sectionIndex, pageIndex);
  }
  if (!file) return status;
  if (firstLine == -1) lineNumber = 0;
  if (start < 0) start = 0;
  if (start != 0) fseeko(file, start, SEEK_SET);
  const bool isProtected = IsEncryptedCircuitFile(file) != 0;
  std::int64_t last;
  if (!isProtected && end != kLoadWithTrailer)
    // The range ends at the file's last byte at most: an end offset past the
    // file must not size the buffer.
    last = std::min(end, fileLength - 1);
  else
    last = fileLength == 1 ? 1 : fileLength - 1;
  if (!isProtected && start >= last) return status;  // read straight from the stream
  if (isProtected) {
    SetSourceFlag(sourceIndex, 1);
    // A range that starts beyond its end (or beyond the text) names no text.
    if (end >= 0 && start > end) return status = kEndOfData;
  }
  const std::int64_t n = last - start + 1;
  FreeBuffers();
  cursor = 0;
  if (!isProtected) {
    buffer = static_cast<char*>(MyCalloc(static_cast<std::uint64_t>(n + 1)));
    if (!buffer) return status = kErrOutOfMemory;
    ownsBuffer = 1;
    fseeko(file, start, SEEK_SET);
    bufferBase = start;
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(n), file);
    buffer[got] = 0;
    bufferLength = static_cast<std::int64_t>(got);
    // A short read is the end of a file that shrank, unless the stream failed.
    if (got < static_cast<std::size_t>(n) && std::ferror(file)) return status = ErrnoToCodeNonZero();
  } else {
    const std::uint64_t wholeSize = static_cast<std::uint64_t>(fileLength) + 1;
    // The plain text must not outlive its use in memory, on any path out.
    auto wipe = [wholeSize](char* block) {
      std::memset(block, 0, static_cast<std::size_t>(wholeSize));
      std::free(block);
    };
    std::unique_ptr<char, decltype(wipe)> whole(static_cast<char*>(MyCalloc(wholeSize)), wipe);
    if (!whole) return status = kErrOutOfMemory;
    fseeko(file, 0, SEEK_SET);
    errno = 0;
    std::int64_t length = static_cast<std::int64_t>(std::fread(whole.get(), 1, wholeSize - 1, file));
    if (length < fileLength && std::ferror(file)) return status = ErrnoToCodeNonZero();
    std::string password;
    const int rc = DecryptProtectedFile(file, nullptr, password, whole.get(), length);
    if (rc) return status = rc;
    SetSourcePassword(sourceIndex, ScrambledText(password.c_str()));
    std::fill(password.begin(), password.end(), '\0');
    if (start > length) return status = kEndOfData;
    const std::int64_t take = std::min<std::int64_t>(length - start, n);
    buffer = static_cast<char*>(MyCalloc(static_cast<std::uint64_t>(take + 1)));
    if (!buffer) return status = kErrOutOfMemory;
    ownsBuffer = 1;
    std::memcpy(buffer, whole.get() + start, static_cast<std::size_t>(take));
    buffer[take] = 0;
    bufferLength = take;
    bufferBase = start;
  }
  // Files from the original platform may end in a Ctrl-Z.
  if (bufferLength > 0 && buffer[bufferLength - 1] == kCtrlZ) buffer[--bufferLength] = 0;
  if (start == 0) {
    if (IsUtf16Text(std::string_view(buffer, static_cast<std::size_t>(bufferLength)))) {
      FreeBuffers();
      return status = kErrUtf16Text;
    }
    TakeCrOnlyLineEnds(buffer, static_cast<std::size_t>(bufferLength));
  }
  if (end == kLoadWithTrailer) TakeSpiceTypeTrailer();
  return status;
}

void CTextFile::TakeSpiceTypeTrailer() {
  static constexpr char kKey[] = ";$SpiceType=";
  std::int64_t e = bufferLength;
  while (e > 0 && (buffer[e - 1] == '\r' || buffer[e - 1] == '\n')) --e;
  std::int64_t s = e;
  while (s > 0 && buffer[s - 1] != '\n') {
    if (buffer[s - 1] == '\r') return;  // a lone CR inside the last line: not a trailer
    --s;
  }
  const std::size_t keyLength = sizeof(kKey) - 1;
  if (e - s < static_cast<std::int64_t>(keyLength) || std::memcmp(buffer + s, kKey, keyLength) != 0) return;
  std::string value(buffer + s + keyLength,
                    static_cast<std::size_t>(e - s - static_cast<std::int64_t>(keyLength)));
  spiceType = SpiceTypeFromName(value.c_str());
  buffer[s] = 0;
  bufferLength = s;
}

int CTextFile::LoadWholeFile(const char* path) {
  // A reused object starts afresh: no cursor, status or stream of the last file.
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  FreeBuffers();
  Init();
  EnsureTempFolder(path);
  errno = 0;
  const std::string onDisk = path ? ResolveInputPath(path) : std::string();
  if (path && RegularFileError(onDisk) == kErrNotRegularFile) return status = kErrNotRegularFile;
  std::FILE* stream = path ? std::fopen(onDisk.c_str(), "rb") : nullptr;
  if (stream && IsFolderStream(stream)) {
    std::fclose(stream);
    stream = nullptr;
    errno = EISDIR;
  }
  if (!stream) {
    status = ErrnoToCodeNonZero();
    if (path && std::strchr(path, '<')) status = kNameHoldsLessThan;
    return status;
  }
  const std::int64_t length = FileLength(stream);
  // One byte more than the file, so scans over the text always meet a NUL.
  buffer = static_cast<char*>(MyMalloc(static_cast<std::size_t>(length) + 1));
  if (!buffer) {
    std::fclose(stream);
    return status = kErrOutOfMemory;
  }
  ownsBuffer = 1;
  errno = 0;
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), stream);
  buffer[got] = 0;
  bufferLength = static_cast<std::int64_t>(got);
  if (std::ferror(stream))
    status = ErrnoToCodeNonZero();
  else if (got == 0)
    status = kEndOfData;
  std::fclose(stream);
  return status;
}

void CTextFile::FreeWholeFile() {
  if (ownsBuffer && buffer) std::free(buffer);
  buffer = nullptr;
  ownsBuffer = 0;
  std::string().swap(adoptedText);
  sharedText.reset();
  bufferLength = 0;
}

int CTextFile::Close() {
  if (progressShown) {
    Services::Status().ClearPrompt();
    progressShown = 0;
  }
  int closeFailure = 0;
  if (file) {
    // A write the stream buffered may fail only now, or may have failed in
    // an earlier flush whose bytes the stream then dropped: either way the
    // file is not whole, and its close must not pass for success.
    errno = 0;
    const bool writing = mode == 1;
    if (writing && std::fflush(file) != 0) {
      closeFailure = ErrnoToCode();
      if (!closeFailure) closeFailure = kCloseOrWriteFailed;
    } else if (writing && std::ferror(file)) {
      closeFailure = kCloseOrWriteFailed;
    } else if (commitOnClose_ && fsync(fileno(file)) != 0 && errno != EINVAL && errno != EROFS) {
      closeFailure = ErrnoToCode();
    }
    errno = 0;
    if (std::fclose(file) != 0 && !closeFailure) {
      closeFailure = ErrnoToCode();
      if (!closeFailure) closeFailure = kCloseOrWriteFailed;
    }
    file = nullptr;
  }
  FreeBuffers();
  lineCount = 0;
  document = nullptr;
  spiceType = kSpiceTypeNotStated;
  sourceIndex = -1;
  // A file being written keeps its first failure: it names the reason (a
  // full disk) where the close can only say that the file is not whole.
  if (closeFailure && !(mode == 1 && status)) status = closeFailure;
  return status;
}

int CTextFile::ReadStreamChar() {
  int c = std::fgetc(file);
  if (c == kCtrlZ) {
    // A Ctrl-Z as the last byte marks the end of an old text file.
    int next = std::fgetc(file);
    if (next == EOF) return EOF;
    std::ungetc(next, file);
  }
  return c;
}

int CTextFile::ReadLineFromBuffer(char* dest, int capacity, int fieldFlag, bool& commaEnded) {
  int copied = 0;
  const bool exhaustedAtStart = cursor >= bufferLength;
  while (copied < capacity - 1 && cursor < bufferLength) {
    const char c = LineByte(buffer[cursor]);
    if (c == '\n') {
      ++cursor;
      break;
    }
    if (c == '\r') {
      ++cursor;
      if (cursor < bufferLength && buffer[cursor] == '\n') ++cursor;
      break;
    }
    if (fieldFlag && c == ',') {
      ++cursor;
      commaEnded = true;
      break;
    }
    dest[copied++] = c;
    ++cursor;
  }
  dest[copied] = 0;
  if (copied == 0 && exhaustedAtStart) return kEndOfData;
  return 0;
}

int CTextFile::ReadLineFromStream(char* dest, int capacity, int fieldFlag, bool& commaEnded) {
  int copied = 0;
  bool sawLineEnd = false;
  bool atEnd = false;
  while (copied < capacity - 1) {
    const int c = ReadStreamChar();
    if (c == EOF) {
      atEnd = true;
      break;
    }
    if (c == '\n') {
      sawLineEnd = true;
      break;
    }
    if (fieldFlag && c == ',') {
      commaEnded = true;
      break;
    }
    dest[copied++] = LineByte(static_cast<char>(c));
  }
  dest[copied] = 0;
  // A failing device is an error, never a quiet end of the text.
  if (atEnd && std::ferror(file)) return status = ErrnoToCodeNonZero();
  if (copied == 0 && atEnd) return kEndOfData;
  if (!fieldFlag && !sawLineEnd && !atEnd && !commaEnded && !keepLongLines) {
    // The line did not fit: skip the blanks after the cut up to the line end;
    // anything else is the continuation and stays for the next call.
    for (;;) {
      const int c = ReadStreamChar();
      if (c == EOF || c == '\n') break;
      if (!IsBlank(static_cast<char>(c))) {
        std::ungetc(c, file);
        break;
      }
    }
  }
  return 0;
}

int CTextFile::ReadLine(char* dest, int capacity, int fieldFlag) {
  if (capacity > 0) dest[0] = 0;
  if (status) return status;
  if (capacity <= 0) return 0;
  bool commaEnded = false;
  int rc;
  if (buffer)
    rc = ReadLineFromBuffer(dest, capacity, fieldFlag, commaEnded);
  else if (file)
    rc = ReadLineFromStream(dest, capacity, fieldFlag, commaEnded);
  else
    rc = kEndOfData;
  std::size_t n = std::strlen(dest);
  while (n > 0 && IsBlank(dest[n - 1])) dest[--n] = 0;
  if (!commaEnded) ++lineNumber;
  return rc;
}

std::int64_t CTextFile::Tell() {
  if (buffer) return bufferBase + cursor;
  if (file) return ftello(file);
  return 0;
}

void CTextFile::Seek(std::int64_t position) {
  if (buffer)
    // Positions outside the loaded range read from its nearer end.
    cursor = std::clamp<std::int64_t>(position - bufferBase, 0, bufferLength);
  else if (file)
    fseeko(file, position, SEEK_SET);
}

int CTextFile::Flush() {
  if (!file || mode != 1) return status;
  errno = 0;
  if (std::fflush(file) != 0 || std::ferror(file)) RecordWriteFailure();
  return status;
}

void CTextFile::RecordWriteFailure() {
  // A failed write must never end as success: no error number is still a failure.
  const int code = ErrnoToCode();
  status = code ? code : kCloseOrWriteFailed;
}

int CTextFile::WriteBytes(const char* text, std::size_t n) {
  if (n == 0) return status;
  if (sink) {
    for (std::size_t i = 0; i < n; ++i) {
      if (text[i] == '\n' && !(i > 0 ? text[i - 1] == '\r' : lastWasCR_)) sink->push_back('\r');
      sink->push_back(text[i]);
    }
    lastWasCR_ = text[n - 1] == '\r';
    return status;
  }
  if (!file) return status;
  errno = 0;
  if (!textStream_) {
    if (std::fwrite(text, 1, n, file) != n) RecordWriteFailure();
    return status;
  }
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != '\n' || (i > 0 ? text[i - 1] == '\r' : lastWasCR_)) continue;
    if (std::fwrite(text + from, 1, i - from, file) != i - from || std::fwrite("\r", 1, 1, file) != 1) {
      RecordWriteFailure();
      return status;
    }
    from = i;
  }
  if (std::fwrite(text + from, 1, n - from, file) != n - from) RecordWriteFailure();
  lastWasCR_ = text[n - 1] == '\r';
  return status;
}

int CTextFile::VPrintf(const char* format, va_list args) {
  if (!sink && !file) return status;
  char small[1024];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) {
    if (!sink) status = kCloseOrWriteFailed;
    return status;
  }
  if (static_cast<std::size_t>(n) < sizeof small) return WriteBytes(small, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  return WriteBytes(big.data(), static_cast<std::size_t>(n));
}

int CTextFile::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(format, args);
  va_end(args);
  return status;
}

int CTextFile::WriteRaw(const char* text) {
  if (!text || !*text) return status;
  return WriteBytes(text, std::strlen(text));
}

int CTextFile::WriteText(const char* text) {
  if (!file && !sink) return status;
  return WriteRaw(text);
}

int CTextFile::PrintfCentered(int width, const char* format, ...) {
  char text[2001];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const int length = static_cast<int>(std::strlen(text));
  const int field = (width / 2 > 0 ? width / 2 : 0) + length / 2;
  return Printf("%*s\n", field, text);
}

const char* CTextFile::GetSourceName() const { return orvx::GetSourceName(sourceIndex); }

}  // namespace orvx
