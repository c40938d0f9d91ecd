// The one object through which the program reads and writes text: lines or
// comma fields from a disk file, a byte range of it, a decrypted protected
// file or the live page of an open document; output to a file or a string.
// Failures are result codes, also kept in `status`, so a long run of writes
// needs one test at the end.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace orvx {

class CThread;

// Base of the file objects: destroying one does not close it (owners call Close).
class CFileBase {
 public:
  virtual ~CFileBase() = default;
};

// End offset asking for the whole file and for the ";$SpiceType=" trailer.
inline constexpr std::int64_t kLoadWithTrailer = -999;
// End offset of OpenSource that opens without loading anything.
inline constexpr std::int64_t kOpenOnly = -2;

// Whether bytes read as text are UTF-16 (with or without the byte-order
// mark): such text reads as single characters between NUL bytes.
bool IsUtf16Text(std::string_view bytes);
// Lines that end in CR alone (no LF anywhere in the text) get LF ends in
// place, as CR LF ends read; true when it changed the text.
bool TakeCrOnlyLineEnds(char* text, std::size_t length);
// Whether text ends inside a line: not empty and its last byte (a trailing
// Ctrl-Z aside) is no line end. The program's writers end every line, so a
// file of theirs that does was cut short. The second form reads the end of
// a file; false when it cannot be read.
bool EndsInsideLine(std::string_view text);
bool FileEndsInsideLine(const char* path);

class CTextFile : public CFileBase {
 public:
  CTextFile();
  ~CTextFile() override;
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  void Init();

  int OpenInput(const char* path, const char* mode);
  int OpenInputText(const char* path) { return OpenInput(path, "r"); }
  int OpenOutput(const char* path, const char* mode);
  // Text, committed on close, update.
  int OpenOutputText(const char* path) { return OpenOutput(path, "wtc+"); }
  int OpenStringSink(std::string* sink);
  int OpenSource(const char* path, int firstLine, std::int64_t start, std::int64_t end, int section,
                 int page);
  int OpenSourceDefault(const char* path, std::int64_t end) { return OpenSource(path, 0, 0, end, -1, -1); }
  // Reads a page of a circuit context's document; sourceIndex is the
  // context's entry in the source-name table.
  int OpenThreadText(CThread* context, int sourceIndex, int section, int page, int firstLine,
                     std::int64_t start);
  // Another page of the attached document; returns whether one is attached.
  int SelectPage(int section, int page);
  // Reads a text held in memory (a copy is taken); the line count is 1 plus
  // its line feeds.
  int OpenMemoryText(std::string_view text);
  // The same for a text the file takes over: it is read where it stands,
  // not copied (a netlist of a million lines would be copied whole).
  int AdoptMemoryText(std::string text);
  // The same for a text others hold too: it is read where it stands and
  // kept alive while the file reads it; the file never writes into it.
  int AdoptSharedText(std::shared_ptr<const std::string> text);
  int LoadRange(int firstLine, std::int64_t start, std::int64_t end, int section, int page);
  int LoadWholeFile(const char* path);
  int Close();
  void FreeWholeFile();

  // Next line (or comma field with fieldFlag) into dest of capacity bytes:
  // 0, 15007 at the end, or the status already recorded.
  int ReadLine(char* dest, int capacity, int fieldFlag);
  std::int64_t Tell();
  void Seek(std::int64_t position);

  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int VPrintf(const char* format, va_list args);
  int WriteRaw(const char* text);
  // Hands what is buffered to the system; a failure (a full disk) is kept
  // in the status like a failed write. Returns the status.
  int Flush();
  int WriteText(const char* text);
  int PrintfCentered(int width, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // The text loaded in memory (null when reading straight from the stream).
  const char* Buffer() const { return buffer; }
  // The block AdoptSharedText gave, while the file reads it; null otherwise.
  const std::shared_ptr<const std::string>& SharedText() const { return sharedText; }

  std::FILE* file = nullptr;
  int status = 0;
  double progressStart = 0;
  std::int64_t fileLength = 0;
  int progressShown = 0;
  unsigned mode = 0;  // 0 nothing open, 1 writing, 2 reading
  unsigned updateMode = 0;
  int sourceIndex = -1;
  // The name of the source being read, from the source-name table (empty
  // when the reader has none).
  const char* GetSourceName() const;
  int ownsBuffer = 0;
  int lineNumber = 0;
  // Kept for the netlist reader about the logical line it is assembling.
  int logicalFirstLine = 0;
  int logicalLastLine = 0;
  std::int64_t logicalPosition = 0;
  int lineCount = 0;
  CThread* document = nullptr;
  std::string* sink = nullptr;
  char* buffer = nullptr;
  std::string adoptedText;  // the text AdoptMemoryText took over, when buffer is its own
  // The text AdoptSharedText was given, when buffer lies in it (read only).
  std::shared_ptr<const std::string> sharedText;
  std::int64_t bufferBase = 0;
  std::int64_t cursor = 0;
  std::int64_t bufferLength = 0;
  int section = 0;
  int page = 0;
  int keepLongLines = 0;
  int quietOutput = 0;
  char* auxBuffer1 = nullptr;
  char* auxBuffer2 = nullptr;
  int spiceType = 19607;

  // A deciphered block read before the rest of the source: the masked bytes
  // and their mask of the same length (a byte XOR its mask byte is the text).
  // The plain text never stands in memory as a whole; the block is wiped when
  // it is consumed or dropped.
  std::string pendingBlock;
  std::string pendingMask;
  bool HasPendingBlock() const { return !pendingBlock.empty(); }
  // Takes a masked block; a mask of another length is refused (15972).
  int SetPendingBlock(std::string block, std::string mask);
  // Removes the first n bytes of the block and its mask, wiping them.
  void ConsumePendingBlock(std::size_t n);
  void ClearPendingBlock();

 protected:
  // Writes bytes with line ends made CR LF (a text stream or the sink).
  int WriteBytes(const char* text, std::size_t n);
  void FreeBuffers();
  // Resets the file for a new open in the given mode; nonzero when the path
  // is refused.
  int BeginOpen(const char* path, const char* openMode, int newMode);
  int LoadDocumentPage(int firstLine, std::int64_t start, int section, int page);
  void TakeSpiceTypeTrailer();
  int ReadLineFromBuffer(char* dest, int capacity, int fieldFlag, bool& commaEnded);
  int ReadLineFromStream(char* dest, int capacity, int fieldFlag, bool& commaEnded);
  int ReadStreamChar();
  // A NUL byte inside a line would end the returned C text early and hide
  // the rest of the line: it reads as a blank, from memory and stream alike.
  static char LineByte(char c) { return c == 0 ? ' ' : c; }
  void RecordWriteFailure();

  bool textStream_ = false;  // LF is written as CR LF
  bool lastWasCR_ = false;   // the last byte written was a CR
  bool commitOnClose_ = false;
};

}  // namespace orvx
