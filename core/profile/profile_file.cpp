/*
 * Reads and writes line-based profile text, with the inherited mode choosing the direction: the
 * Exchange calls write when it is 1, and DispatchSections reads when it is 2. Characters flow from
 * NextChar through ReadWholeLine into ReadLogicalLine and the string readers, while other readers
 * go through the inherited ReadLine. The entry readers share sectionLine: the one that meets a
 * "[...]" line leaves it there, and DispatchSections uses it to choose the next handler.
 * Positional fields carry no names, so they must be read in exactly the order they were written.
 */
#include "core/profile/profile_file.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/mem/mem.h"
#include "core/profile/palette.h"
#include "core/profile/profile_names.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr int kLineGrowth = 100;

void TrimBoth(std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n\v\f");
  // Text made only of blanks has to be handled here, because substr would throw with first at
  // npos.
  if (first == std::string::npos) {
    s.clear();
    return;
  }
  const std::size_t last = s.find_last_not_of(" \t\r\n\v\f");
  s = s.substr(first, last - first + 1);
}

void TrimBoth(char* text) {
  std::string s(text);
  TrimBoth(s);
  // Trimming never lengthens the text, so the result and its NUL fit back into the caller's array.
  std::memcpy(text, s.c_str(), s.size() + 1);
}

void UpperInPlace(char* text) {
  for (; *text; ++text) *text = ToUpperChar(*text);
}

// Cuts the text to capacity - 1 bytes and terminates it: "VERSION" with capacity 4 becomes "VER".
// With a capacity of 0 or less, out is not touched.
void CopyBounded(char* out, int capacity, const std::string& text) {
  if (capacity <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}


}  // namespace

// 11 gives 1 (remainder 3) and 12 gives 2 (remainder 4). For -12 the remainder is -4, which never
// reaches the test, so the result stays -1.
std::int32_t GridSteps(std::int32_t v) {
  std::int32_t q = v / 8;
  if (v % 8 >= 4) ++q;
  return q;
}

CProfileFile::CProfileFile() {
  quietOutput = 0;
  Init();
}

CProfileFile::~CProfileFile() { std::free(lineBuffer); }

// ---------------------------------------------------------------- reading

int CProfileFile::NextChar() {
  // Text already loaded into buffer takes precedence over the open stream, so the line readers
  // work the same on both.
  if (buffer) {
    // The cursor stays inside the loaded text whatever Seek was given; a NUL
    // byte reads as a blank, as in ReadLine.
    if (cursor >= 0 && cursor < bufferLength) return static_cast<unsigned char>(LineByte(buffer[cursor++]));
    return EOF;
  }
  if (!file) return EOF;
  const int c = ReadStreamChar();
  // The cast to unsigned char keeps byte 0xFF apart from EOF and lets 0xFE compare equal to
  // kLineBreakByte; a plain char could be negative for both.
  return c == EOF ? EOF : static_cast<unsigned char>(LineByte(static_cast<char>(c)));
}

// The return value is always 0; the end of the data shows only in atEnd. A last line without a
// line break comes back with its text and atEnd set, so callers must look at both. "A\r\nB" gives
// "A", then "B" with atEnd true.
int CProfileFile::ReadWholeLine(std::string& line, bool& atEnd) {
  line.clear();
  atEnd = false;
  for (;;) {
    const int c = NextChar();
    if (c == EOF) {
      atEnd = true;
      return 0;
    }
    if (c == '\n') return 0;
    if (c == '\r') {
      // CR LF ends the line; a lone CR is part of it.
      const int next = NextChar();
      if (next == '\n') return 0;
      // The character after a lone CR still has to be read as part of the line, so it is put back.
      // At EOF there is nothing to put back: NextChar did not move the cursor.
      if (next != EOF) {
        if (buffer)
          --cursor;
        else
          std::ungetc(next, file);
      }
    }
    // Undoes EncodeBreaks: one stored byte becomes the two characters CR LF, so the line can grow
    // longer than it is in the file. With the flag off, the byte stays ordinary text.
    if (encodeLineBreaks && c == kLineBreakByte) {
      line += "\r\n";
      continue;
    }
    line += static_cast<char>(c);
  }
}

// Skips empty lines and leaves the next line with text in lineBuffer. The end of the data is no
// error here: it returns 0 with an empty lineBuffer, which NextEntry takes as the end.
int CProfileFile::ReadLogicalLine() {
  for (;;) {
    std::string line;
    bool atEnd = false;
    ReadWholeLine(line, atEnd);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The line buffer grows in steps of 100 bytes, always 2 bytes ahead.
    if (static_cast<int>(line.size()) + 2 > lineCapacity || !lineBuffer) {
      // With capacity 0 and a line of 250 characters, 252 bytes are needed and the loop stops at
      // 300. Even an empty line needs 2, so the first call allocates.
      int capacity = lineCapacity;
      while (static_cast<int>(line.size()) + 2 > capacity) capacity += kLineGrowth;
      if (!CRealloc(&lineBuffer, static_cast<std::uint64_t>(capacity),
                    static_cast<std::uint64_t>(lineCapacity))) {
        // A buffer that is still there is emptied, so that the previous line is not taken for a
        // new one.
        if (lineBuffer) lineBuffer[0] = 0;
        return status = kErrOutOfMemory;
      }
      lineCapacity = capacity;
    }
    std::memcpy(lineBuffer, line.c_str(), line.size() + 1);
    // Skipped empty lines count too, which keeps lineNumber in step with the text; the empty rest
    // after the final line break does not.
    if (!line.empty() || !atEnd) ++lineNumber;
    if (!line.empty() || atEnd) return 0;
  }
}

// Clearing sectionLine for other lines matters as much as filling it: a non-empty sectionLine
// tells DispatchSections that a section is waiting.
void CProfileFile::TakeSectionLine() {
  if (lineBuffer && lineBuffer[0] == '[')
    str_ncpy(sectionLine, sizeof sectionLine, lineBuffer);
  else
    sectionLine[0] = 0;
}

// Returns 1 while the section has another line, and 0 at a section header, at the end or once
// status is set. Loops over it therefore stop by themselves, with any header found kept in
// sectionLine.
int CProfileFile::NextEntry() {
  if (status == 0) status = ReadLogicalLine();
  TakeSectionLine();
  return status == 0 && lineBuffer && lineBuffer[0] && lineBuffer[0] != '[' ? 1 : 0;
}

// The end of the data is turned into success with an empty out, so callers must test out[0] as
// well as the result. Other non-zero codes are passed on.
int CProfileFile::ReadNonCommentLine(char* out, int capacity, bool trim) {
  for (;;) {
    const int rc = ReadLine(out, capacity, 0);
    if (rc == kEndOfData) {
      out[0] = 0;
      return 0;
    }
    if (rc) return rc;
    if (out[0] && out[0] != ';') break;
  }
  if (trim) TrimBoth(out);
  return 0;
}

// The result code goes to *result, and status is neither checked nor set here; ReadEntryLine is
// the variant that keeps its result in status.
int CProfileFile::ReadEntryInto(char* out, int capacity, int* result) {
  const int rc = ReadNonCommentLine(out, capacity, true);
  if (result) *result = rc;
  if (rc == 0 && out[0] && out[0] != '[') return 1;
  if (out[0] == '[')
    str_ncpy(sectionLine, sizeof sectionLine, out);
  else
    sectionLine[0] = 0;
  return 0;
}

int CProfileFile::ReadEntryLine(char* out, int capacity) {
  // When status is already set nothing is read, yet out[0] is tested below, so out has to be
  // emptied first.
  if (capacity > 0) out[0] = 0;
  if (status == 0) status = ReadNonCommentLine(out, capacity, true);
  if (out[0] == '[')
    str_ncpy(sectionLine, sizeof sectionLine, out);
  else
    sectionLine[0] = 0;
  return status == 0 && out[0] && out[0] != '[' ? 1 : 0;
}

// Returns 0 at the end of the data too, with key left empty, so callers must check the key. Only
// the first '=' splits: " a = b=c" gives "A" and "b=c". A line without '=' becomes a key with an
// empty value.
int CProfileFile::ReadKeyValue(char* key, int keyCapacity, char* value, int valueCapacity) {
  CopyBounded(key, keyCapacity, "");
  CopyBounded(value, valueCapacity, "");
  char line[401];
  for (;;) {
    const int rc = ReadLine(line, sizeof line, 0);
    if (rc == kEndOfData) return 0;
    if (rc) return rc;
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p && *p != ';') break;
  }
  std::string text(line);
  std::string k, v;
  const std::size_t eq = text.find('=');
  k = eq == std::string::npos ? text : text.substr(0, eq);
  if (eq != std::string::npos) v = text.substr(eq + 1);
  TrimBoth(k);
  TrimBoth(v);
  for (char& c : k) c = ToUpperChar(c);
  CopyBounded(key, keyCapacity, k);
  CopyBounded(value, valueCapacity, v);
  return 0;
}

// Walks the loaded text directly, without NextChar, so a NUL byte ends the text here. The return
// value is the reverse of ReadKeyValue's: 1 means a pair was found.
int CProfileFile::ReadBufferKeyValue(char* key, int keyCapacity, char* value, int valueCapacity) {
  CopyBounded(key, keyCapacity, "");
  CopyBounded(value, valueCapacity, "");
  if (!buffer) return 0;
  while (cursor < bufferLength && buffer[cursor]) {
    std::string line;
    while (cursor < bufferLength && buffer[cursor] && buffer[cursor] != '\n') {
      // Characters past the 399th are dropped, but the cursor still moves on, so the next call
      // starts at a real line start.
      if (line.size() < 399) line += buffer[cursor];
      ++cursor;
    }
    if (cursor < bufferLength && buffer[cursor] == '\n') ++cursor;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    const std::size_t eq = line.find('=');
    std::string k = eq == std::string::npos ? line : line.substr(0, eq);
    std::string v = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    TrimBoth(k);
    TrimBoth(v);
    // Only the first word of the value is kept: "Width = 12 mm" gives "WIDTH" and "12".
    const std::size_t blank = v.find_first_of(" \t");
    if (blank != std::string::npos) v.resize(blank);
    for (char& c : k) c = ToUpperChar(c);
    CopyBounded(key, keyCapacity, k);
    CopyBounded(value, valueCapacity, v);
    return 1;
  }
  return 0;
}

int CProfileFile::SkipSection() {
  if (mode != 2) return 0;
  // Stops with the following section's header in sectionLine, ready for DispatchSections.
  while (NextEntry()) {
  }
  return status;
}

// Both pointers point into lineBuffer, so they must not be freed and hold only until the next line
// is read. The '=' is overwritten, so Line() no longer shows the whole line afterwards. With no
// buffer, both are null.
void CProfileFile::SplitCurrentLine(char** key, char** value) {
  *key = *value = nullptr;
  if (!lineBuffer) return;
  char* k = lineBuffer;
  while (*k == ' ' || *k == '\t') ++k;
  char* eq = std::strchr(k, '=');
  // Without '=' the value points at the terminating NUL and reads as an empty string, not as null.
  char* v = eq ? eq + 1 : k + std::strlen(k);
  // The cut must come before the key is upper-cased and trimmed, or both would run on into the
  // value.
  if (eq) *eq = 0;
  UpperInPlace(k);
  str_trim_right(k);
  while (*v == ' ' || *v == '\t') ++v;
  str_trim_right(v);
  *key = k;
  *value = v;
}

// ---------------------------------------------------------------- writing

int CProfileFile::WriteSectionHeader(const char* name) {
  // A blank line separates sections, but none is wanted at the very start of the output, so the
  // sink or the file position is checked first.
  const bool written = sink ? !sink->empty() : (file && ftello(file) > 0);
  if (written) Printf("\n");
  return Printf("[%s]\n", name);
}

namespace {

// The text lines of a value: ended by CR, LF or CR LF; a final line break
// adds no empty line.
std::vector<std::string> TextLines(const char* value) {
  std::vector<std::string> lines;
  std::string current;
  for (const char* p = value; *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      // Stepping over the LF makes CR LF count once: "a\r\nb" gives "a" and "b", while "a\r\r\nb"
      // has an empty line between them.
      if (*p == '\r' && p[1] == '\n') ++p;
      lines.push_back(current);
      current.clear();
      continue;
    }
    current += *p;
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// CR LF shrinks to the single byte that ReadWholeLine expands again when encodeLineBreaks is set,
// so the value fits on one line.
std::string EncodeBreaks(const char* value) {
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (*p == '\r')
      out += static_cast<char>(kLineBreakByte);
    else if (*p != '\n')
      out += *p;
  }
  return out;
}

// Keeps the length, so CR LF becomes two blanks. The breaks cannot be recovered on reading.
std::string BlankBreaks(const char* value) {
  std::string out(value);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

int CProfileFile::WriteValue(const char* key, const char* value, int perLine) {
  // A null or empty value is written as the bare key without '='; ReadKeyValue gives it back as an
  // empty value.
  if (!value || !*value) return Printf("%s\n", key);
  if (!std::strpbrk(value, "\r\n")) return Printf("%s=%s\n", key, value);
  // The encoding comes before perLine here, so perLine matters only while encodeLineBreaks is off.
  // WriteQuoted tests the two in the opposite order.
  if (encodeLineBreaks) return Printf("%s=%s\n", key, EncodeBreaks(value).c_str());
  if (perLine) {
    // Repeats the key for each text line, so a reader has to join the values of equal keys to
    // restore the text.
    for (const std::string& line : TextLines(value))
      if (Printf("%s=%.*s\n", key, static_cast<int>(line.size()), line.c_str())) break;
    return status;
  }
  return Printf("%s=%s\n", key, BlankBreaks(value).c_str());
}

int CProfileFile::WriteQuoted(const char* key, const char* value, int perLine) {
  if (!value || !*value) return Printf("%s\n", key);
  if (!std::strpbrk(value, "\r\n")) return Printf("%s=\"%s\"\n", key, value);
  if (perLine) {
    for (const std::string& line : TextLines(value))
      if (Printf("%s=\"%.*s\"\n", key, static_cast<int>(line.size()), line.c_str())) break;
    return status;
  }
  if (encodeLineBreaks) return Printf("%s=\"%s\"\n", key, EncodeBreaks(value).c_str());
  return Printf("%s=\"%s\"\n", key, BlankBreaks(value).c_str());
}

int CProfileFile::WriteInt(const char* key, std::int32_t value) { return Printf("%s=%d\n", key, value); }
int CProfileFile::WriteUInt(const char* key, std::uint32_t value) { return Printf("%s=%u\n", key, value); }
int CProfileFile::WriteSize(const char* key, std::size_t value) { return Printf("%s=%zu\n", key, value); }
// 17 significant digits are enough to read back the same double; 0.1 is written as
// 0.10000000000000001.
int CProfileFile::WriteDouble(const char* key, double value) { return Printf("%s=%.17g\n", key, value); }
int CProfileFile::WriteBool(const char* key, bool value) {
  return Printf("%s=%s\n", key, value ? "True" : "False");
}
int CProfileFile::WriteYesNo(const char* key, bool value) {
  return Printf("%s=%s\n", key, value ? "Yes" : "No");
}
int CProfileFile::WriteOnOff(const char* key, bool value) {
  return Printf("%s=%s\n", key, value ? "On" : "Off");
}
int CProfileFile::WriteIntPair(const char* key, std::int32_t a, std::int32_t b) {
  return Printf("%s=%d,%d\n", key, a, b);
}
int CProfileFile::WriteRect(const char* key, const std::int32_t rect[4]) {
  return Printf("%s=%d,%d,%d,%d\n", key, rect[0], rect[1], rect[2], rect[3]);
}

int CProfileFile::WriteIndexedBool(const char* name, int index, bool value) {
  return Printf("%s[%i]=%s\n", name, index, value ? "True" : "False");
}
int CProfileFile::WriteIndexedInt(const char* name, int index, std::int32_t value) {
  return Printf("%s[%i]=%d\n", name, index, value);
}
int CProfileFile::WriteIndexedValue(const char* name, int index, const char* value) {
  char key[200];
  std::snprintf(key, sizeof key, "%s[%i]", name, index);
  // Going through WriteValue gives an indexed key such as "Pen[3]" the same treatment of empty and
  // multi-line values as a plain key.
  return WriteValue(key, value);
}

int CProfileFile::WriteVersion(const char* key, std::uint32_t value) {
  return WriteValue(key, FormatVersion(value).c_str());
}

// The two forms use different keys so that a reader can tell the units apart: x 20 and y 16 are
// written as "3,2" under key or "20,16" under rawKey.
int CProfileFile::WritePoint(const char* key, const char* rawKey, std::int32_t x, std::int32_t y, bool raw) {
  if (raw) return Printf("%s=%d,%d\n", rawKey, x, y);
  return Printf("%s=%d,%d\n", key, GridSteps(x), GridSteps(y));
}

// The keyword depends on the version field, so that must be set first. For a kind outside the
// table the keyword is null, and "Analysis" is written alone.
int CProfileFile::WriteAnalysis(int kind) { return WriteValue("Analysis", AnalysisKeyword(kind, version)); }

// ---------------------------------------------------------------- header

int CProfileFile::WriteHeader(const char* fileType, std::uint32_t fileVersion) {
  // CheckHeader reads these three lines by position, so their order must not change.
  WriteValue("FileType", fileType);
  WriteValue("Version", FormatVersion(fileVersion).c_str());
  return WriteValue("Program", "Orvane");
}

// The results of the reads can be ignored: a failed read leaves the key empty, which then fails
// the comparison. Keys are compared in capitals because ReadKeyValue upper-cases them.
// *fileVersion is set before the program line is checked, so it may have changed even when a
// mismatch is returned.
int CProfileFile::CheckHeader(const char* expectedType, std::uint32_t* fileVersion) {
  char key[100], value[400];
  ReadKeyValue(key, sizeof key, value, sizeof value);
  if (std::strcmp(key, "FILETYPE") != 0 || !str_equal_nocase(value, expectedType)) return kHeaderMismatch;
  ReadKeyValue(key, sizeof key, value, sizeof value);
  if (std::strcmp(key, "VERSION") != 0) return kHeaderMismatch;
  if (fileVersion) *fileVersion = ParseVersion(value);
  ReadKeyValue(key, sizeof key, value, sizeof value);
  if (std::strcmp(key, "PROGRAM") != 0 ||
      (!str_equal_nocase(value, "Orvane") && !str_equal_nocase(value, "Orvane V")))
    return kHeaderMismatch;
  return 0;
}

// ---------------------------------------------------------------- sections

int CProfileFile::DispatchSections(ProfileSectionHandler* table, int count) {
  if (mode != 2) {
    for (int i = 0; i < count; ++i) {
      WriteSectionHeader(table[i].name);
      // While writing, sectionLine holds the bare name; while reading, it holds the whole line
      // with its brackets.
      str_ncpy(sectionLine, sizeof sectionLine, table[i].name);
      if (table[i].handler)
        if (int rc = table[i].handler()) return rc;
    }
    return 0;
  }
  // The first letters let the search below pass over most rows without building the bracketed
  // name.
  for (int i = 0; i < count; ++i) table[i].firstLetter = ToUpperChar(table[i].name[0]);
  // An earlier reader may already have stopped at a header. That header must be used, since
  // reading another line here would lose it.
  if (!sectionLine[0]) {
    char first[1000];
    if (int rc = ReadNonCommentLine(first, sizeof first, true)) return rc;
    if (!first[0]) return 0;
    str_ncpy(sectionLine, sizeof sectionLine, first);
  }
  // The loop moves on only through sectionLine: each handler is expected to read up to the next
  // header and leave it there. At the end of the data it is empty, and the loop stops.
  while (sectionLine[0] && status == 0) {
    const double now = sys::TickSeconds();
    // The prompt is refreshed at most once every two seconds, so short loads never show it.
    if (now - progressStart > 2.0) {
      if (fileLength == 0) fileLength = FileLength(file);
      // Guards the division below against an unknown or zero length. At position 512 of 2048 the
      // prompt shows 25 percent.
      if (fileLength > 0) {
        char prompt[400];
        std::snprintf(
            prompt, sizeof prompt, "Loading File %s percent %d%% done.", GetSourceName(),
            static_cast<int>(100.0 * static_cast<double>(Tell()) / static_cast<double>(fileLength)));
        Services::Status().SetPrompt(prompt);
        progressShown = 1;
      }
      progressStart = now;
    }
    const char letter = ToUpperChar(sectionLine[1]);
    bool handled = false;
    for (int i = 0; i < count && !handled; ++i) {
      if (table[i].firstLetter != letter) continue;
      const std::string bracketed = "[" + std::string(table[i].name) + "]";
      if (!str_equal_nocase(bracketed.c_str(), sectionLine)) continue;
      handled = true;
      const std::int64_t before = Tell();
      // A row without a handler reads nothing, so the test below resets handled and the section is
      // skipped like an unknown one.
      if (table[i].handler)
        if (int rc = table[i].handler()) return rc;
      // A handler that read nothing would see its own section again forever.
      if (Tell() == before && str_equal_nocase(bracketed.c_str(), sectionLine)) handled = false;
    }
    // Sections that no row took are read past up to the next header, so unknown sections do not
    // stop the load. Lines before the first header are passed over the same way.
    if (!handled) {
      while (NextEntry()) {
      }
    }
  }
  return 0;
}

// ---------------------------------------------------------------- positional fields

int CProfileFile::Separator(int flags) { return Printf((flags & kFieldEndsLine) ? "\n" : ","); }

int CProfileFile::ReadField(char* out, int capacity) { return ReadLine(out, capacity, 1); }

// Pattern of the numeric exchanges: flags only choose the separator when writing, and when reading
// the value is changed only if the field was read, so a default set by the caller survives a
// failure. Text that is no number reads as 0.
int CProfileFile::ExchangeByte(std::uint8_t* value, int flags) {
  if (mode == 1) {
    Printf("%u", static_cast<unsigned>(*value));
    return Separator(flags);
  }
  char field[91];
  const int rc = ReadField(field, sizeof field);
  if (rc == 0) *value = static_cast<std::uint8_t>(std::strtol(field, nullptr, 10));
  return rc;
}

int CProfileFile::ExchangeShort(std::int16_t* value, int flags) {
  if (mode == 1) {
    Printf("%d", *value);
    return Separator(flags);
  }
  char field[91];
  const int rc = ReadField(field, sizeof field);
  if (rc == 0) *value = static_cast<std::int16_t>(std::strtol(field, nullptr, 10));
  return rc;
}

int CProfileFile::ExchangeUShort(std::uint16_t* value, int flags) {
  if (mode == 1) {
    Printf("%u", static_cast<unsigned>(*value));
    return Separator(flags);
  }
  char field[91];
  const int rc = ReadField(field, sizeof field);
  if (rc == 0) *value = static_cast<std::uint16_t>(std::strtoul(field, nullptr, 10));
  return rc;
}

int CProfileFile::ExchangeInt(std::int32_t* value, int flags) {
  if (mode == 1) {
    Printf("%d", *value);
    return Separator(flags);
  }
  char field[91];
  const int rc = ReadField(field, sizeof field);
  if (rc == 0) *value = static_cast<std::int32_t>(std::strtol(field, nullptr, 10));
  return rc;
}

int CProfileFile::ExchangeUInt(std::uint32_t* value, int flags) {
  if (mode == 1) {
    Printf("%u", *value);
    return Separator(flags);
  }
  char field[91];
  const int rc = ReadField(field, sizeof field);
  if (rc == 0) *value = static_cast<std::uint32_t>(std::strtoul(field, nullptr, 10));
  return rc;
}

int CProfileFile::ExchangeIntPair(std::int32_t* a, std::int32_t* b, int flags) {
  if (mode == 1) {
    Printf("%d,%d", *a, *b);
    return Separator(flags);
  }
  ExchangeInt(a);
  return ExchangeInt(b);
}

int CProfileFile::ExchangeRect(std::int32_t rect[4]) {
  if (mode == 1) return Printf("%d,%d,%d,%d\n", rect[0], rect[1], rect[2], rect[3]);
  int rc = 0;
  for (int i = 0; i < 4; ++i) rc = ExchangeInt(&rect[i]);
  return rc;
}

int CProfileFile::ExchangeDouble(double* value, int flags) {
  if (mode == 1) {
    // Round-trip precision: "%g" would round every value on every save.
    Printf("%.17g", *value);
    return Separator(flags);
  }
  char field[91];
  const int rc = ReadField(field, sizeof field);
  if (rc == 0) *value = std::strtod(field, nullptr);
  return rc;
}

// The file holds a palette index and not the color, so a color outside the palette comes back as
// the entry chosen for it.
int CProfileFile::ExchangePaletteColor(std::uint32_t* color, int flags) {
  if (mode == 1) {
    Printf("%u", NearestPaletteIndex(*color));
    return Separator(flags);
  }
  char field[91];
  const int rc = ReadField(field, sizeof field);
  if (rc == 0) *color = PaletteColor(std::strtoll(field, nullptr, 10));
  return rc;
}

int CProfileFile::ExchangePoint(std::int32_t* x, std::int32_t* y, int flags) {
  if (mode == 1) {
    Printf("%d,%d", *x / 8, *y / 8);
    return Separator(flags);
  }
  // Grid steps of 8 units: a step count whose coordinate does not fit the
  // 32-bit range is refused and leaves the coordinate as it was.
  auto readCoordinate = [this](std::int32_t* target) {
    char field[91];
    if (ReadField(field, sizeof field) != 0) return;
    // Parsing into 64 bits lets the range be checked before the multiplication. The largest
    // accepted count is 268435455, giving 2147483640; 268435456 is refused.
    const std::int64_t steps = std::strtoll(field, nullptr, 10);
    if (steps > INT32_MAX / 8 || steps < INT32_MIN / 8) {
      status = kFileErrorBase + ERANGE;
      return;
    }
    *target = static_cast<std::int32_t>(steps * 8);
  };
  // Both fields are read even if the first is refused, so the position in the line stays right for
  // what follows.
  readCoordinate(x);
  readCoordinate(y);
  return status;
}

// Differs from ExchangePoint only in writing: 12 is stored as 2 steps here and as 1 there, so it
// reads back as 16 or 8.
int CProfileFile::ExchangePointRounded(std::int32_t* x, std::int32_t* y, int flags) {
  if (mode == 1) {
    Printf("%d,%d", GridSteps(*x), GridSteps(*y));
    return Separator(flags);
  }
  return ExchangePoint(x, y, flags);
}

int CProfileFile::ExchangeToken(char* out, int capacity, int flags) {
  if (mode == 1) {
    Printf("%s", out);
    return Separator(flags);
  }
  return ReadLine(out, capacity, 0);
}

int CProfileFile::ExchangeAllocString(char** text, int flags) {
  if (mode == 1) {
    Printf("%s", *text ? *text : "");
    return Separator(flags);
  }
  // The whole line comes back, however long it was written.
  std::string line;
  bool atEnd = false;
  // The end of the data is not reported: the text is then simply empty and the result 0.
  // ReadStringLine is the one that tells the two apart.
  ReadWholeLine(line, atEnd);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  ++lineNumber;
  if (!str_pcpy(text, line.c_str())) return status = kErrOutOfMemory;
  return 0;
}

// When writing, value goes to the file and also into *target; when reading, value is ignored and
// *target comes from the file.
int CProfileFile::ExchangeFixedInt(std::int32_t value, std::int32_t* target) {
  if (mode == 1) {
    *target = value;
    return Printf("%d\n", value);
  }
  return ExchangeInt(target);
}

int CProfileFile::ExchangeLineEnd() {
  if (mode == 1) return Printf("\n");
  char field[500];
  return ReadField(field, sizeof field);
}

// Built on ExchangeLineEnd, so reading discards n fields, while writing puts out n line breaks.
int CProfileFile::SkipFields(int n) {
  int rc = 0;
  for (int i = 0; i < n; ++i) rc = ExchangeLineEnd();
  return rc;
}

int CProfileFile::WriteToken(const char* text, int flags) {
  if (mode != 1) return status;
  Printf("%s", text ? text : "");
  return Separator(flags);
}

int CProfileFile::ReadStringLine(char** text) {
  std::string line;
  bool atEnd = false;
  ReadWholeLine(line, atEnd);
  // Tested before the blanks are trimmed, so a last line holding only blanks still counts as a
  // line.
  if (line.empty() && atEnd) return kEndOfData;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  ++lineNumber;
  if (!str_pcpy(text, line.c_str())) return status = kErrOutOfMemory;
  return 0;
}

int CProfileFile::ExchangeString(char** text) {
  if (mode == 1) {
    const char* value = *text ? *text : "";
    if (!*value) return Printf("\n");
    // Exactly one line may be written, because the reading side takes exactly one line back.
    if (std::strpbrk(value, "\r\n"))
      Printf("%s", encodeLineBreaks ? EncodeBreaks(value).c_str() : BlankBreaks(value).c_str());
    else
      Printf("%s", value);
    return Printf("\n");
  }
  // The old text is released before the read, so it is gone even if the read then fails.
  str_free(text);
  return ReadStringLine(text);
}

// A checkpoint between positional fields: "Nodes" is written as ":**** nodes ****", and reading
// fails unless exactly that line comes next. Only the expected text is lower-cased, not the line
// read.
int CProfileFile::ExchangeMarker(const char* text) {
  std::string lower(text ? text : "");
  for (char& c : lower) c = ToLowerChar(c);
  const std::string marker = ":**** " + lower + " ****";
  if (mode == 1) return Printf("%s\n", marker.c_str());
  char line[200];
  const int rc = ReadLine(line, sizeof line, 0);
  if (rc) return rc;
  return marker == line ? 0 : kBadStringLength;
}

// ---------------------------------------------------------------- versions

std::string FormatVersion(std::uint32_t version) {
  char text[32];
  // The major number sits in the upper 16 bits and the minor in the lower: 0x000A0005 gives
  // "10.05".
  std::snprintf(text, sizeof text, "%d.%02d", static_cast<int>(version >> 16),
                static_cast<int>(version & 0xFFFF));
  return text;
}

std::uint32_t ParseVersion(const char* text) {
  if (!text) return 0;
  const char* dot = std::strchr(text, '.');
  const long major = std::strtol(text, nullptr, 10);
  if (!dot) return static_cast<std::uint32_t>(major) << 16;
  // Two digits are the minor as written ("11.01" is 11 and 1); a single digit
  // counts as tens ("1.5" is 1.50).
  int minor = 0;
  // Digits after the second are ignored, so "11.012" is also 11 and 1. A dot with no digit after
  // it leaves the minor at 0.
  if (std::isdigit(static_cast<unsigned char>(dot[1]))) {
    minor = (dot[1] - '0') * 10;
    if (std::isdigit(static_cast<unsigned char>(dot[2]))) minor += dot[2] - '0';
  }
  return static_cast<std::uint32_t>(major) << 16 | static_cast<std::uint32_t>(minor & 0xFFFF);
}

// The comparison is case-sensitive, so name must be in capitals when the key comes from a reader
// that upper-cases it. Only 0 means a match, and *index is written only then: "PEN[12]" with "PEN"
// gives 12.
int ParseIndexedKey(const char* key, const char* name, int* index) {
  const char* open = std::strchr(key, '[');
  if (!open) return -1;
  const std::string before(key, open);
  const int cmp = std::strcmp(before.c_str(), name);
  if (cmp != 0) return cmp;
  const char* close = std::strchr(open + 1, ']');
  // A missing "]" is tolerated: the number then runs to the end of the key.
  std::string number(open + 1, close ? close : open + 1 + std::strlen(open + 1));
  if (number.size() > 50) number.resize(50);
  *index = static_cast<int>(std::strtol(number.c_str(), nullptr, 10));
  return 0;
}

}  // namespace orvx
