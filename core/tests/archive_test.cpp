#include "core/files/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orvx {
namespace {

// The count encoding widens at 0xFFFF and 0xFFFFFFFF; each form reads back.
TEST(Archive, CountEncodingWidensAndReadsBack) {
  struct Case {
    std::uint64_t count;
    std::string bytes;
  } cases[] = {
      {0, std::string("\x00\x00", 2)},
      {0xFFFE, "\xFE\xFF"},
      {0xFFFF, std::string("\xFF\xFF\xFF\xFF\x00\x00", 6)},
      {0x12345678, "\xFF\xFF\x78\x56\x34\x12"},
      {0x100000000ULL, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x01\x00\x00\x00", 14)},
  };
  for (const Case& c : cases) {
    Archive out;
    out.WriteCount(c.count);
    EXPECT_EQ(out.Bytes(), c.bytes) << c.count;
    Archive in(out.Bytes());
    std::uint64_t back = 0;
    EXPECT_EQ(in.ReadCount(&back), 0);
    EXPECT_EQ(back, c.count);
    EXPECT_EQ(in.Remaining(), 0u);
  }
  // A count cut short is an error and takes nothing.
  Archive cut(std::string("\xFF\xFF\x01", 3));
  std::uint64_t count = 7;
  EXPECT_EQ(cut.ReadCount(&count), 15007);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(cut.Remaining(), 3u);
}

}  // namespace
}  // namespace orvx
