/*
 * These tests write small binary files into a scratch folder, compare the raw bytes, and read them
 * back through the same class. Most reads and writes return a status code, and the stream object
 * also keeps one in status, which is the only sign of failure for readers that return a plain
 * value. Strings are stored as a two-byte little-endian length followed by the text, and all the
 * string readers have to agree on that form. The last tests cover opening, closing and the moment
 * when a written file replaces an old one.
 */
#include "core/files/bin_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "core/str/str.h"
#include "core/tests/file_test_util.h"

using namespace orvx;
using orvx::testing::ReadBytes;
using orvx::testing::ScratchFolder;

namespace {
// Built byte by byte, so zero bytes and values above 127 survive; a plain literal turned into a
// string would stop at its first zero.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}
}  // namespace

TEST(BinFile, HeaderBytesAndChecks) {
  ScratchFolder dir;
  const std::string path = dir.Path("h.wfb");
  CBinFile out;
  ASSERT_EQ(out.OpenWrite(path.c_str()), 0);
  EXPECT_EQ(out.WriteHeader("WFB", 0x30000), 0);
  EXPECT_EQ(out.Close(), 0);
  // 24 bytes: the tag padded to 4, the version as a little-endian 32-bit value (0x30000 becomes 0,
  // 0, 3, 0), then a 16-byte name field filled up with zeros.
  const std::string expected =
      Bytes({'W', 'F', 'B', 0, 0, 0, 3, 0, 'O', 'r', 'v', 'a', 'n', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ReadBytes(path), expected);

  // Tag and name are both compared with case. The ten-byte file ends inside the name field, after
  // the version, so it gives 15007 and yet delivers the version.
  const struct {
    std::string bytes;
    const char* expectedTag;
    int status;
  } cases[] = {
      {expected, "WFB", 0},
      {expected, "LBR", 5355},
      {Bytes({'W', 'F', 'B', 0, 0, 0, 3, 0, 'O', 'R', 'V', 'A', 'N', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "WFB", 5355},
      {Bytes({'w', 'f', 'b', 0, 0, 0, 3, 0, 'O', 'r', 'v', 'a', 'n', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "WFB", 5355},
      {expected.substr(0, 10), "WFB", 15007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expectedTag);
    CBinFile in;
    ASSERT_EQ(in.OpenRead(dir.Write("c.bin", c.bytes).c_str()), 0);
    std::int32_t version = -1;
    EXPECT_EQ(in.ReadHeader(c.expectedTag, &version), c.status);
    // The version is delivered even when the tag or name does not match.
    if (c.bytes.size() >= 8) {
      EXPECT_EQ(version, 0x30000);
    }
    in.Close();
  }
}

TEST(BinFile, IntegersAndCountedStringsRoundTrip) {
  ScratchFolder dir;
  const std::string path = dir.Path("s.bin");
  const std::string longText(40, 'L');
  CBinFile out;
  ASSERT_EQ(out.OpenWrite(path.c_str()), 0);
  out.WriteInt(-2);
  out.WriteString("");
  out.WriteString(nullptr);
  out.WriteString("abc");
  out.WriteString(std::string(11, 'i').c_str());
  out.WriteString(std::string(12, 'j').c_str());
  out.WriteString(longText.c_str());
  out.WriteString("next");
  out.WriteString("alloc");
  out.WriteString("");
  EXPECT_EQ(out.Close(), 0);
  const std::string bytes = ReadBytes(path);
  // -2 is FE FF FF FF; the empty and the null string take two zero bytes each; the ninth byte is
  // the low half of the length of "abc".
  EXPECT_EQ(bytes.substr(0, 9), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 3}));

  CBinFile in;
  ASSERT_EQ(in.OpenRead(path.c_str()), 0);
  EXPECT_EQ(in.ReadInt(), -2);
  std::string s = "old";
  EXPECT_EQ(in.ReadCString(s), 0);
  EXPECT_EQ(s, "");
  // Reads the null string as a bare length, which shows that it was written as an empty one.
  EXPECT_EQ(in.ReadU16(), 0u);
  EXPECT_EQ(in.ReadStringInto(s), 0);
  EXPECT_EQ(s, "abc");
  // Eleven characters and the terminator just fill the twelve bytes; the twelfth character forces
  // the text out of the object.
  InlineText12 held;
  EXPECT_EQ(in.ReadInlineString(&held), 0);
  EXPECT_TRUE(held.IsInline());
  EXPECT_EQ(std::string(held.c_str()), std::string(11, 'i'));
  EXPECT_EQ(in.ReadInlineString(&held), 0);
  EXPECT_FALSE(held.IsInline());
  EXPECT_EQ(std::string(held.c_str()), std::string(12, 'j'));
  // Cut to the buffer, and the rest skipped so the next field is read right.
  char small[8];
  EXPECT_EQ(in.ReadStringBuffer(small, 8), 0);
  // Of the 40 characters, 7 and a terminator fit. The other 33 must be skipped, or the next length
  // would be read from the middle of the text.
  EXPECT_STREQ(small, "LLLLLLL");
  EXPECT_EQ(in.ReadStringBuffer(small, 8), 0);
  EXPECT_STREQ(small, "next");
  char* allocated = nullptr;
  EXPECT_EQ(in.ReadAllocString(&allocated), 0);
  EXPECT_STREQ(allocated, "alloc");
  str_free(&allocated);
  EXPECT_EQ(in.ReadAllocString(&allocated), 0);
  // An empty text gives a shared pointer instead of an allocation of its own, so it is not passed
  // to str_free.
  EXPECT_TRUE(CBinFile::IsSharedEmpty(allocated));
  EXPECT_EQ(in.status, 0);
  // Past the end: a short integer read is the end of data, never a value.
  EXPECT_EQ(in.ReadInt(), 0);
  // The 0 returned above could equally be a stored 0; only status tells the two apart.
  EXPECT_EQ(in.status, 15007);
  in.Close();
}

TEST(BinFile, BadStringsAndShortReads) {
  ScratchFolder dir;
  const struct {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"length 0x8000", Bytes({0x00, 0x80, 'a'}), 15009},
      {"length 0xFFFF", Bytes({0xFF, 0xFF}), 15009},
      {"cut inside the text", Bytes({0x05, 0x00, 'a', 'b'}), 15007},
      {"cut inside the length", Bytes({0x05}), 15007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each reader gets a freshly opened file, so it starts at the first byte with nothing left
    // over from the reader before.
    for (int form = 0; form < 3; ++form) {
      CBinFile in;
      ASSERT_EQ(in.OpenRead(dir.Write("b.bin", c.bytes).c_str()), 0);
      std::string s;
      char* p = nullptr;
      char buffer[4];
      const int rc = form == 0   ? in.ReadCString(s)
                     : form == 1 ? in.ReadAllocString(&p)
                                 : in.ReadStringBuffer(buffer, 4);
      EXPECT_EQ(rc, c.status) << form;
      EXPECT_EQ(in.status, c.status);
      in.Close();
    }
  }
  CBinFile in;
  ASSERT_EQ(in.OpenRead(dir.Write("u.bin", Bytes({7})).c_str()), 0);
  in.ReadU16();
  EXPECT_EQ(in.status, 15007);
  in.Close();
}

// The longest text allowed is 32767 bytes. The final size counts one length and one text, so the
// refused string left not even its length behind.
TEST(BinFile, TooLongStringIsRefusedBeforeWriting) {
  ScratchFolder dir;
  const std::string path = dir.Path("l.bin");
  CBinFile out;
  ASSERT_EQ(out.OpenWrite(path.c_str()), 0);
  EXPECT_EQ(out.WriteString(std::string(32767, 'a').c_str()), 0);
  EXPECT_EQ(out.WriteString(std::string(32768, 'b').c_str()), 15009);
  out.Close();
  EXPECT_EQ(ReadBytes(path).size(), 2u + 32767u);
}

TEST(BinFile, FailedWritesAndOpens) {
  CBinFile out;
  ASSERT_EQ(out.OpenWrite("/dev/full"), 0);
  // On Linux every write to /dev/full fails for lack of space. A small write could wait in the
  // stream's buffer and appear to succeed, so 64 KiB are sent.
  std::string big(1 << 16, 'x');
  EXPECT_EQ(out.Write(big.data(), big.size()), 15978);
  out.Close();
  CBinFile in;
  EXPECT_EQ(in.OpenRead("/no/such/folder/x.bin"), 15952);
  // The folder is missing here too, yet the bad character in the name decides the code.
  EXPECT_EQ(in.OpenRead("/no/such/<x.bin"), 10960);
}

TEST(BinFile, OpeningAgainClosesTheFirstStream) {
  auto openDescriptors = [] {
    // Listing the folder opens a descriptor of its own, but it does so in both counts and cancels
    // out.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  ScratchFolder dir;
  const auto before = openDescriptors();
  CBinFile f;
  ASSERT_EQ(f.OpenWrite(dir.Path("a.bin").c_str()), 0);
  ASSERT_EQ(f.OpenWrite(dir.Path("b.bin").c_str()), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(openDescriptors(), before);
}

TEST(BinFile, BackslashesInOutputPathsAreSeparators) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("sub"));
  CBinFile f;
  // On Linux a backslash is an ordinary file name character, so without conversion this would
  // create one file with an odd name beside the folder.
  ASSERT_EQ(f.OpenWrite(dir.Path("sub\\b.bin").c_str()), 0);
  EXPECT_EQ(f.WriteInt(7), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(ReadBytes(dir.Path("sub/b.bin")).size(), 4u);
}

// A written file takes the old one's place only when it is closed: a writer
// that stops half way leaves the previous file whole.
TEST(BinFile, WrittenFileReplacesTheOldOneOnClose) {
  ScratchFolder dir;
  const std::string path = dir.Write("state.TSV", "old");
  CBinFile f;
  ASSERT_EQ(f.OpenWrite(path.c_str()), 0);
  EXPECT_EQ(f.WriteInt(7), 0);
  // Pushes the new bytes out of the buffer, so finding "old" below proves they went elsewhere and
  // are not merely still in memory.
  std::fflush(f.stream);
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(ReadBytes(path).size(), 4u);
}
