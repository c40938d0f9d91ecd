/*
 * Checks CTextFile from both sides: text read from memory, a stream, an open document page or
 * through a cipher, and text written to a file or a string. The reading tests drain the text with
 * ReadAll and compare the list of results, whose last entry holds the non-zero code that ended it.
 * 15007 marks the end of the text, while system failures are 15950 plus errno, so a missing file
 * gives 15952 (ENOENT is 2). A failure stays in status and Close returns it. Tests that install a
 * page provider or cipher change the global Services and hold a ScopedServicesReset.
 */
#include "core/files/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

using namespace orvx;
using orvx::testing::ReadBytes;
using orvx::testing::ScratchFolder;

namespace {

// The defaulted == lets whole sequences of reads be compared as vectors, and the << below makes a
// failed comparison print codes and texts.
struct Read {
  int rc;
  std::string text;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Read& r) {
  return os << "{" << r.rc << ", \"" << r.text << "\"}";
}

// Reads until the first non-zero result (included).
std::vector<Read> ReadAll(CTextFile& f, int capacity, int fieldFlag) {
  std::vector<Read> out;
  std::vector<char> dest(static_cast<std::size_t>(capacity));
  // The limit stops a reader that never reports an end: the list comes out too long and the
  // comparison fails, instead of the test hanging.
  for (int guard = 0; guard < 100; ++guard) {
    const int rc = f.ReadLine(dest.data(), capacity, fieldFlag);
    // The text of the closing read is stored too, so ReadLine has to leave a terminated string
    // even when it returns a code.
    out.push_back({rc, dest.data()});
    if (rc) break;
  }
  return out;
}

enum class Source { Buffer, Stream };

// Opens the bytes as the reader would: loaded into memory (whole file, with
// the trailer check) or read straight from the stream.
void OpenBytes(CTextFile& f, const ScratchFolder& dir, const std::string& bytes, Source source) {
  const std::string path = dir.Write("t.cir", bytes);
  if (source == Source::Buffer) {
    ASSERT_EQ(f.OpenSourceDefault(path.c_str(), kLoadWithTrailer), 0);
    // A non-null Buffer proves the text is in memory; without this check the buffer cases could
    // run over the stream and still pass.
    ASSERT_NE(f.Buffer(), nullptr);
  } else {
    ASSERT_EQ(f.OpenInputText(path.c_str()), 0);
  }
}

}  // namespace

// lineNumber counts reads, not line ends, and the read that meets the end counts too: three lines
// leave 4. The 300-character line is cut at capacity 100 into 99 + 99 + 99 + 3, so with "z" and
// the end it leaves 6.
TEST(TextFileRead, LineAndFieldSequences) {
  const std::string longLine(300, 'x');
  const struct {
    const char* name;
    std::string bytes;
    int fieldFlag;
    std::vector<Read> expected;
    int lineNumber;
    bool bufferOnly;  // a lone CR ends a line only in memory, as it always has
  } cases[] = {
      {"mixed ends", "a\r\nb\rc\n", 0, {{0, "a"}, {0, "b"}, {0, "c"}, {15007, ""}}, 4, true},
      {"crlf", "a\r\nb\r\n", 0, {{0, "a"}, {0, "b"}, {15007, ""}}, 3, false},
      {"fields", "1,2\n3", 1, {{0, "1"}, {0, "2"}, {0, "3"}, {15007, ""}}, 3, false},
      {"blank line", "a\n   \t\nb\n", 0, {{0, "a"}, {0, ""}, {0, "b"}, {15007, ""}}, 4, false},
      {"no last line end", "a\nlast", 0, {{0, "a"}, {0, "last"}, {15007, ""}}, 3, false},
      {"trailing ctrl-z", "a\r\n\x1a", 0, {{0, "a"}, {15007, ""}}, 2, false},
      {"trailing blanks", "a  \t\r\n", 0, {{0, "a"}, {15007, ""}}, 2, false},
      {"long line",
       longLine + "\nz\n",
       0,
       {{0, std::string(99, 'x')},
        {0, std::string(99, 'x')},
        {0, std::string(99, 'x')},
        {0, "xxx"},
        {0, "z"},
        {15007, ""}},
       6,
       false},
  };
  for (const auto& c : cases) {
    for (Source source : {Source::Buffer, Source::Stream}) {
      if (c.bufferOnly && source == Source::Stream) continue;
      SCOPED_TRACE(std::string(c.name) + (source == Source::Buffer ? " (buffer)" : " (stream)"));
      ScratchFolder dir;
      CTextFile f;
      OpenBytes(f, dir, c.bytes, source);
      EXPECT_EQ(ReadAll(f, 100, c.fieldFlag), c.expected);
      EXPECT_EQ(f.lineNumber, c.lineNumber);
      EXPECT_EQ(f.Close(), 0);
    }
  }
}

// At capacity 10 the nine letters fill the buffer and the cut falls just before three blanks. By
// default those blanks go with the cut line, so the next read gives "b". With keepLongLines set
// the remainder is a line of its own, and trimming its blanks leaves "".
TEST(TextFileRead, LongLineCutKeepsOrSkipsTheBlanksAfterTheCut) {
  ScratchFolder dir;
  const std::string bytes = std::string(9, 'a') + "   \nb\n";
  CTextFile f;
  OpenBytes(f, dir, bytes, Source::Stream);
  EXPECT_EQ(ReadAll(f, 10, 0), (std::vector<Read>{{0, "aaaaaaaaa"}, {0, "b"}, {15007, ""}}));
  f.Close();
  OpenBytes(f, dir, bytes, Source::Stream);
  f.keepLongLines = 1;
  EXPECT_EQ(ReadAll(f, 10, 0), (std::vector<Read>{{0, "aaaaaaaaa"}, {0, ""}, {0, "b"}, {15007, ""}}));
  f.Close();
}

// A trailer that counts is removed from the text and sets spiceType, with or without a final line
// end and in either letter case. Otherwise spiceType is 19607, which is also what Close puts back.
TEST(TextFileRead, SpiceTypeTrailerIsTakenOffTheText) {
  const struct {
    std::string bytes;
    int dialect;
    std::vector<Read> lines;
  } cases[] = {
      {"R1 1 2 1k\r\n;$SpiceType=PSPICE\r\n", 19602, {{0, "R1 1 2 1k"}, {15007, ""}}},
      {"R1 1 2 1k\n;$SpiceType=hspice", 19604, {{0, "R1 1 2 1k"}, {15007, ""}}},
      {";$SpiceType=SPICE3\r\n", 19603, {{15007, ""}}},
      // Not the last line, or not at a line start: plain text.
      {";$SpiceType=PSPICE\r\nR1\r\n", 19607, {{0, ";$SpiceType=PSPICE"}, {0, "R1"}, {15007, ""}}},
      {"x;$SpiceType=PSPICE\r\n", 19607, {{0, "x;$SpiceType=PSPICE"}, {15007, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ScratchFolder dir;
    CTextFile f;
    OpenBytes(f, dir, c.bytes, Source::Buffer);
    EXPECT_EQ(f.spiceType, c.dialect);
    EXPECT_EQ(ReadAll(f, 100, 0), c.lines);
    f.Close();
    EXPECT_EQ(f.spiceType, 19607);
  }
}

TEST(TextFileRead, ByteRangeAndPosition) {
  ScratchFolder dir;
  const std::string path = dir.Write("r.cir", "line0\r\nline1\r\nline2\r\n");
  CTextFile f;
  // Bytes 7-13 are "line1\r\n".
  ASSERT_EQ(f.OpenSource(path.c_str(), 5, 7, 13, -1, -1), 0);
  EXPECT_STREQ(f.GetSourceName(), path.c_str());
  EXPECT_EQ(GetSourceFlag(f.sourceIndex), 0);
  // Tell counts from the start of the file, not of the loaded range. "line0\r\n" fills bytes 0 to
  // 6, and the end offset 13 is inclusive.
  EXPECT_EQ(f.Tell(), 7);
  EXPECT_EQ(ReadAll(f, 100, 0), (std::vector<Read>{{0, "line1"}, {15007, ""}}));
  // Counting starts from the 5 given to OpenSource; the line and the end read bring it to 7.
  EXPECT_EQ(f.lineNumber, 7);
  // Seeking back also has to clear the end state, or the next read would give 15007 again.
  f.Seek(7);
  EXPECT_EQ(ReadAll(f, 100, 0).front(), (Read{0, "line1"}));
  f.Close();
  EXPECT_STREQ(f.GetSourceName(), "");  // no source once closed
}

TEST(TextFileRead, OpenDocumentPageIsReadInsteadOfTheFile) {
  ScopedServicesReset reset;
  ScratchFolder dir;
  const std::string path = dir.Write("doc.cir", "on disk\r\n");
  struct Pages final : IDocumentPageProvider {
    bool GetOpenPageText(std::string_view p, std::string& text) override {
      auto it = pages.find(std::string(p));
      if (it == pages.end()) return false;
      text = it->second;
      return true;
    }
    // A negative section or page is replaced by 2 or 1 here. The checks on f.section and f.page
    // below therefore show that the provider's answer reaches the file object.
    bool GetSourcePage(std::string_view p, int section, int page, OpenPageText& out) override {
      if (!GetOpenPageText(p, out.text)) return false;
      out.spiceType = 19603;
      out.section = section < 0 ? 2 : section;
      out.page = page < 0 ? 1 : page;
      return true;
    }
    std::map<std::string, std::string> pages;
  } pages;
  pages.pages[path] = "edited\r\nnot saved\r\n";
  Services::SetPages(&pages);
  CTextFile f;
  ASSERT_EQ(f.OpenSourceDefault(path.c_str(), kLoadWithTrailer), 0);
  EXPECT_EQ(f.spiceType, 19603);
  EXPECT_EQ(f.section, 2);
  EXPECT_EQ(f.page, 1);
  EXPECT_EQ(f.lineCount, 2);
  EXPECT_EQ(ReadAll(f, 100, 0), (std::vector<Read>{{0, "edited"}, {0, "not saved"}, {15007, ""}}));
  EXPECT_EQ(f.Close(), 0);
}

TEST(TextFileRead, WholeFileIsTerminated) {
  ScratchFolder dir;
  CTextFile f;
  ASSERT_EQ(f.LoadWholeFile(dir.Write("w.txt", "abc").c_str()), 0);
  // bufferLength leaves out the NUL that follows the text and lets Buffer be used as a C string.
  EXPECT_EQ(f.bufferLength, 3);
  EXPECT_STREQ(f.Buffer(), "abc");
  f.FreeWholeFile();
  EXPECT_EQ(f.Buffer(), nullptr);
  CTextFile g;
  EXPECT_EQ(g.LoadWholeFile(dir.Path("none.txt").c_str()), 15952);
}

// A text taken over is read where it stands: the same lines as a copied
// one, from the string's own bytes, and it goes with the file's buffers.
TEST(TextFileRead, AdoptedTextIsReadInPlace) {
  std::string text = "R1 1 2 1\nR2 2 0 1\n";
  text += std::string(64, '*');  // beyond any short-string storage
  CTextFile copied, adopted;
  ASSERT_EQ(copied.OpenMemoryText(text), 0);
  // The address has to be taken before the move. Moving a string with heap storage hands over its
  // block, so an equal address afterwards shows that nothing was copied.
  const char* bytes = text.data();
  ASSERT_EQ(adopted.AdoptMemoryText(std::move(text)), 0);
  EXPECT_EQ(adopted.Buffer(), bytes);
  EXPECT_EQ(adopted.bufferLength, copied.bufferLength);
  EXPECT_EQ(adopted.lineCount, copied.lineCount);
  EXPECT_EQ(adopted.Buffer()[adopted.bufferLength], '\0');
  EXPECT_EQ(ReadAll(adopted, 100, 0), ReadAll(copied, 100, 0));
  adopted.Close();
  EXPECT_EQ(adopted.Buffer(), nullptr);
  EXPECT_TRUE(adopted.adoptedText.empty());
}

// A text others hold too is read where it stands, and the file keeps it
// while it reads, whoever else lets it go.
TEST(TextFileRead, SharedTextIsReadInPlaceWhileHeld) {
  const std::string text = "R1 1 2 1\nR2 2 0 1\n" + std::string(64, '*');
  CTextFile copied, shared;
  ASSERT_EQ(copied.OpenMemoryText(text), 0);
  auto block = std::make_shared<const std::string>(text);
  // The weak pointer watches the block without keeping it alive. After block.reset() only the file
  // can still hold it, so it has to survive that line and be gone after Close.
  const std::weak_ptr<const std::string> watch = block;
  ASSERT_EQ(shared.AdoptSharedText(block), 0);
  EXPECT_EQ(shared.Buffer(), block->c_str());
  block.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(shared.bufferLength, copied.bufferLength);
  EXPECT_EQ(shared.lineCount, copied.lineCount);
  EXPECT_EQ(ReadAll(shared, 100, 0), ReadAll(copied, 100, 0));
  shared.Close();
  EXPECT_EQ(shared.Buffer(), nullptr);
  EXPECT_TRUE(watch.expired());
}

TEST(TextFileWrite, FileAndStringSinkGiveTheSameCrLfText) {
  ScratchFolder dir;
  const std::string path = dir.Path("out.txt");
  // One lambda feeds both outputs, so they can be compared byte for byte. A bare \n becomes \r\n
  // and an existing \r\n stays as it is. A \r that ends one call pairs with the \n that opens the
  // next, so the writer has to remember it between calls. PrintfCentered ends its line itself, and
  // (20 - 3) / 2 gives the 8 blanks before "mid".
  auto writeAll = [](CTextFile& f) {
    f.Printf("[%s]\n", "Section");
    f.Printf("Value=%d\n", 42);
    f.WriteRaw("already\r\nended\r\n");
    f.WriteText("split\r");
    f.WriteText("\nlf only\n");
    f.WriteRaw("");
    f.PrintfCentered(20, "%s", "mid");
  };
  CTextFile file;
  ASSERT_EQ(file.OpenOutputText(path.c_str()), 0);
  writeAll(file);
  EXPECT_EQ(file.Close(), 0);
  std::string text;
  CTextFile sink;
  ASSERT_EQ(sink.OpenStringSink(&text), 0);
  writeAll(sink);
  EXPECT_EQ(sink.Close(), 0);
  const std::string expected =
      "[Section]\r\nValue=42\r\nalready\r\nended\r\nsplit\r\nlf only\r\n" + std::string(8, ' ') + "mid\r\n";
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(text, expected);
}

TEST(TextFileWrite, PrintfCenteredCentresInTheWidth) {
  std::string text;
  CTextFile f;
  f.OpenStringSink(&text);
  // The left margin is half the spare width, rounded down: (80 - 5) / 2 = 37. Nothing is padded on
  // the right, and a negative width gives no margin.
  f.PrintfCentered(80, "%s", "ABCDE");
  EXPECT_EQ(text, std::string(37, ' ') + "ABCDE\r\n");
  text.clear();
  f.PrintfCentered(-10, "%s", "ABCD");
  EXPECT_EQ(text, "ABCD\r\n");
}

TEST(TextFileWrite, FailuresAreKeptUntilClose) {
  ScratchFolder dir;
  const std::string path = dir.Write("ro.txt", "x");
  {
    // A stream opened for reading refuses writes (EBADF): the code survives a good close.
    CTextFile f;
    ASSERT_EQ(f.OpenOutput(path.c_str(), "r"), 0);
    EXPECT_EQ(f.Printf("%s\n", "lost"), 15959);
    EXPECT_EQ(f.WriteRaw("more"), 15959);
    EXPECT_EQ(f.Close(), 15959);
    EXPECT_EQ(f.status, 15959);
  }
  {
    // The full device takes the buffered write and fails on close.
    CTextFile f;
    ASSERT_EQ(f.OpenOutput("/dev/full", "w"), 0);
    // The text stays in the stdio buffer, so Printf succeeds and the refusal shows only when Close
    // flushes: 15950 + ENOSPC (28). A caller has to check the result of Close to learn of it.
    EXPECT_EQ(f.Printf("short\n"), 0);
    EXPECT_EQ(f.Close(), 15978);
  }
  {
    // A failed write stops every later read of the same object at once.
    CTextFile f;
    ASSERT_EQ(f.OpenOutput(path.c_str(), "r"), 0);
    f.WriteRaw("x");
    // The junk shows that a refused read still empties the caller's buffer; it is not counted in
    // lineNumber either.
    char line[10] = "junk";
    EXPECT_EQ(f.ReadLine(line, 10, 0), 15959);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(f.lineNumber, 0);
    f.Close();
  }
}

TEST(TextFileWrite, WritesWithNothingOpenDoNothing) {
  CTextFile f;
  EXPECT_EQ(f.Printf("x"), 0);
  EXPECT_EQ(f.WriteText("x"), 0);
  EXPECT_EQ(f.Close(), 0);
}

namespace {

// Stands in for the circuit-file layer: the "cipher" drops the 24-byte header.
class HeaderDroppingCipher final : public IProtectedFileCipher {
 public:
  // Works in place, with length as both input and output; it must be at least 24 on entry. The two
  // ranges overlap, which memmove allows and memcpy does not.
  int Decrypt(std::FILE*, const char*, std::string& password, char* buffer, std::int64_t& length) override {
    std::memmove(buffer, buffer + 24, static_cast<std::size_t>(length - 24));
    length -= 24;
    password = "secret";
    return 0;
  }
};

std::string ProtectedBytes(const std::string& text) {
  // The length is given because the header contains NUL bytes; without it the string would stop
  // after three characters.
  std::string header("CRP\0\0\0\x0b\0Orvane\0\0\0\0\0\0\0\0\0\0", 24);
  return header + text;
}

}  // namespace

TEST(TextFileRead, ProtectedFilesGoThroughTheCipher) {
  ScopedServicesReset reset;
  ScratchFolder dir;
  const std::string path = dir.Write("p.cir", ProtectedBytes("R1 1 2 1k\r\n;$SpiceType=HSPICE\r\n"));
  {
    // Without the circuit-file layer the text cannot be read, and says so.
    CTextFile f;
    // The open returns 0 although the text cannot be read. The failure sits in status, so a caller
    // has to look there as well as at the return value.
    EXPECT_EQ(f.OpenSourceDefault(path.c_str(), kLoadWithTrailer), 0);
    EXPECT_EQ(f.status, 5355);
    char line[50];
    EXPECT_EQ(f.ReadLine(line, 50, 0), 5355);
    EXPECT_EQ(f.Close(), 5355);
  }
  HeaderDroppingCipher cipher;
  Services::SetCipher(&cipher);
  {
    CTextFile f;
    ASSERT_EQ(f.OpenSourceDefault(path.c_str(), kLoadWithTrailer), 0);
    EXPECT_EQ(f.spiceType, 19604);
    EXPECT_EQ(GetSourceFlag(f.sourceIndex), 1);  // marked protected, with its password kept
    ScrambledText password;
    EXPECT_EQ(GetSourcePassword(password, f.sourceIndex).Equals(ScrambledText("secret")), 1);
    EXPECT_EQ(ReadAll(f, 100, 0), (std::vector<Read>{{0, "R1 1 2 1k"}, {15007, ""}}));
    f.Close();
  }
  {
    // A range starting beyond its end names no text: refused, not undefined.
    CTextFile f;
    f.OpenSource(path.c_str(), 0, 30, 10, -1, -1);
    EXPECT_EQ(f.status, 15007);
    f.Close();
  }
}

TEST(TextFileRead, SeekOutsideTheLoadedRangeStaysInIt) {
  ScratchFolder dir;
  const std::string path = dir.Write("r.cir", "line0\r\nline1\r\nline2\r\n");
  CTextFile f;
  ASSERT_EQ(f.OpenSource(path.c_str(), 0, 7, 13, -1, -1), 0);
  // Seek takes file offsets, so 0 is a real place in the file but lies before the loaded bytes 7
  // to 13. Without the clamp it would point in front of the buffer.
  f.Seek(0);  // before the range: its first byte
  EXPECT_EQ(f.Tell(), 7);
  EXPECT_EQ(ReadAll(f, 100, 0).front(), (Read{0, "line1"}));
  f.Seek(1000);  // past it: its end
  EXPECT_EQ(ReadAll(f, 100, 0).front(), (Read{15007, ""}));
  f.Close();
}

TEST(TextFileRead, NulBytesReadAsBlanksFromMemoryAndStream) {
  ScratchFolder dir;
  for (const Source source : {Source::Buffer, Source::Stream}) {
    SCOPED_TRACE(source == Source::Buffer ? "buffer" : "stream");
    CTextFile f;
    // The explicit length 11 keeps the embedded NULs. Inside a line the blank stays, as in "a b";
    // at the end of a line it is trimmed, so "c\0" reads as "c" and a lone NUL as an empty line.
    OpenBytes(f, dir, std::string("a\0b\nc\0\n\0\nd\n", 11), source);
    EXPECT_EQ(ReadAll(f, 100, 0), (std::vector<Read>{{0, "a b"}, {0, "c"}, {0, ""}, {0, "d"}, {15007, ""}}));
    f.Close();
  }
}

TEST(TextFileRead, EndOffsetPastTheFileLoadsTheFile) {
  ScratchFolder dir;
  const std::string path = dir.Write("s.cir", "one\ntwo\n");
  CTextFile f;
  // The end offset, 2^40, is cut to the 8 bytes the file has. Sizing a buffer from the requested
  // range would ask for a terabyte.
  ASSERT_EQ(f.OpenSource(path.c_str(), 0, 0, std::int64_t{1} << 40, -1, -1), 0);
  EXPECT_EQ(f.status, 0);
  ASSERT_NE(f.Buffer(), nullptr);
  EXPECT_EQ(f.bufferLength, 8);
  EXPECT_EQ(ReadAll(f, 100, 0), (std::vector<Read>{{0, "one"}, {0, "two"}, {15007, ""}}));
  f.Close();
}

TEST(TextFileRead, FoldersAndFailingReadsAreErrorsNotEmptyTexts) {
  ScratchFolder dir;
  // An empty name gives the folder itself. On Linux a folder can be opened for reading and only
  // the read fails, so an unchecked reader would take it for an empty text.
  const std::string folder = dir.Path("");
  constexpr int kIsFolder = 15950 + EISDIR;
  {
    CTextFile f;
    EXPECT_EQ(f.OpenInputText(folder.c_str()), kIsFolder);
    EXPECT_EQ(f.OpenSourceDefault(folder.c_str(), kLoadWithTrailer), kIsFolder);
    EXPECT_EQ(f.LoadWholeFile(folder.c_str()), kIsFolder);
  }
  {
    // Reading this file fails with an I/O error at its first byte.
    CTextFile f;
    ASSERT_EQ(f.OpenInputText("/proc/self/mem"), 0);
    char line[50];
    EXPECT_EQ(f.ReadLine(line, 50, 0), 15950 + EIO);
    EXPECT_EQ(f.status, 15950 + EIO);
    f.Close();
  }
}

TEST(TextFileRead, LoadWholeFileStartsAfresh) {
  ScratchFolder dir;
  CTextFile f;
  // One object is reused on purpose: the failed load must not leave its 15952 behind, nor the
  // first file its line count or position.
  EXPECT_EQ(f.LoadWholeFile(dir.Path("none.txt").c_str()), 15952);
  ASSERT_EQ(f.LoadWholeFile(dir.Write("a.txt", "first\nsecond\n").c_str()), 0);
  char line[50];
  ASSERT_EQ(f.ReadLine(line, 50, 0), 0);
  ASSERT_EQ(f.LoadWholeFile(dir.Write("b.txt", "other\n").c_str()), 0);
  EXPECT_EQ(f.lineNumber, 0);
  EXPECT_EQ(ReadAll(f, 50, 0), (std::vector<Read>{{0, "other"}, {15007, ""}}));
  f.Close();
}

TEST(TextFileRead, HugeProtectedFileIsOutOfMemoryNotAnException) {
  ScopedServicesReset reset;
  HeaderDroppingCipher cipher;
  // With a cipher installed the failure cannot be the 5355 of an unreadable protected file, so the
  // test reaches the memory needed for the text.
  Services::SetCipher(&cipher);
  ScratchFolder dir;
  const std::string path = dir.Write("huge.cir", ProtectedBytes("R1 1 2 1k\r\n"));
  // A sparse file far larger than memory.
  ASSERT_EQ(::truncate(path.c_str(), std::int64_t{1} << 40), 0);
  CTextFile f;
  int rc = -1;
  EXPECT_NO_THROW(rc = f.OpenSourceDefault(path.c_str(), kLoadWithTrailer));
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(f.status, 15002);
  f.Close();
}

TEST(TextFileWrite, BackslashesInOutputPathsAreSeparators) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("Sub"));
  const struct {
    const char* name;  // below the scratch folder
    const char* created;
  } cases[] = {{"Sub\\out.txt", "Sub/out.txt"}, {"SUB\\case.txt", "Sub/case.txt"}, {"sub/fwd.txt", "Sub/fwd.txt"}};
  // On Linux a backslash is an ordinary file name character, so an untranslated path would create
  // a file named "Sub\out.txt"; the last check rules that out. "SUB" and "sub" have to find the
  // existing folder "Sub" whatever their case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTextFile f;
    ASSERT_EQ(f.OpenOutputText(dir.Path(c.name).c_str()), 0);
    f.WriteRaw("x");
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(ReadBytes(dir.Path(c.created)), "x");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Sub\\out.txt")));
}
