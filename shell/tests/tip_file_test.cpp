/*
 * Builds tip files in memory, writes them to a scratch folder and reads them back through
 * ReadTipText, which also stores the index it settled on. TipFile lays out a count, a directory of
 * eight-byte entries and the length-prefixed texts; the damaged cases cut such an image or
 * overwrite one integer in it with SetInt. A missing or damaged file still yields a text that says
 * what is wrong, while a file with no tips yields no value.
 */
#include "shell/main_window/tip_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/tests/file_test_util.h"

namespace orvx {
namespace {
using testing::ScratchFolder;

// Lowest byte first on any machine; the unsigned cast keeps the shift well defined, so -8 becomes
// F8 FF FF FF.
void PutInt(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}
void SetInt(std::string& out, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] =
        static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

// A tip file of the texts, records after the directory in order.
std::string TipFile(const std::vector<std::string>& tips) {
  std::string out;
  PutInt(out, static_cast<std::int32_t>(tips.size()));
  // Offsets count from the start of the file: ten tips put the first record at 4 + 8 * 10 = 84.
  std::int32_t offset = 4 + 8 * static_cast<std::int32_t>(tips.size());
  for (const std::string& tip : tips) {
    PutInt(out, offset);
    PutInt(out, 0x5A5A5A5A);  // skipped by the reader
    offset += 4 + static_cast<std::int32_t>(tip.size());
  }
  for (const std::string& tip : tips) {
    PutInt(out, static_cast<std::int32_t>(tip.size()));
    out += tip;
  }
  return out;
}

std::vector<std::string> TenTips() {
  std::vector<std::string> tips;
  for (int i = 0; i < 10; ++i)
    tips.push_back("Tip " + std::to_string(i) + "\r\nBody of tip " + std::to_string(i));
  return tips;
}

TEST(TipFile, IndexWrapsBothWays) {
  ScratchFolder dir;
  const std::string path = dir.Write("tip.ov11", TipFile(TenTips()));
  // Past the end the index wraps by remainder (23 gives 3), but a negative one goes to the last
  // tip: -5 gives 9, not 5.
  const struct { std::int32_t index, stored; } cases[] = {{0, 0}, {9, 9}, {10, 0}, {-1, 9}, {23, 3}, {-5, 9}};
  for (const auto& c : cases) {
    std::int32_t index = c.index;
    const auto tip = ReadTipText(path, &index);
    ASSERT_TRUE(tip.has_value()) << c.index;
    EXPECT_EQ(index, c.stored);
    EXPECT_EQ(*tip, "Tip " + std::to_string(c.stored) + "\r\nBody of tip " + std::to_string(c.stored));
  }
  // Next on the last tip shows the first; Previous on the first the last.
  std::int32_t index = 9 + 1;
  EXPECT_EQ(ReadTipText(path, &index)->substr(0, 5), "Tip 0");
  index = 0 - 1;
  EXPECT_EQ(ReadTipText(path, &index)->substr(0, 5), "Tip 9");
  EXPECT_EQ(TipHeadingLength("Tip 9\r\nBody"), 5u);
  EXPECT_EQ(TipHeadingLength("One line"), 8u);
}

TEST(TipFile, MissingEmptyAndDamagedFiles) {
  ScratchFolder dir;
  std::int32_t index = 0;
  const auto missing = ReadTipText(dir.Path("tip.ov11"), &index);
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find(dir.Path("tip.ov11")), std::string::npos) << *missing;
  EXPECT_NE(missing->find("No such file"), std::string::npos) << *missing;

  EXPECT_FALSE(ReadTipText(dir.Write("none", TipFile({})), &index).has_value());

  const std::string good = TipFile(TenTips());
  std::vector<std::string> damaged;
  damaged.push_back(good.substr(0, 2));   // shorter than the count
  // 40 bytes hold the count and four and a half of the ten entries.
  damaged.push_back(good.substr(0, 40));  // the directory cut
  std::string huge = good;
  SetInt(huge, 0, 0x7FFFFFFF);  // more entries than bytes
  damaged.push_back(huge);
  std::string offset = good;
  SetInt(offset, 4, 1 << 30);  // a record beyond the end
  damaged.push_back(offset);
  std::string negative = good;
  SetInt(negative, 4, -8);
  damaged.push_back(negative);
  std::string length = good;
  // 84 + 4 + 0x7FFFFFF0 exceeds a signed 32-bit integer, so this also covers a bounds sum that
  // would wrap.
  SetInt(length, 4 + 80, 0x7FFFFFF0);  // the first record's length
  damaged.push_back(length);
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    index = 0;
    const auto tip = ReadTipText(dir.Write("bad" + std::to_string(i), damaged[i]), &index);
    ASSERT_TRUE(tip.has_value()) << i;
    EXPECT_NE(tip->find("is damaged"), std::string::npos) << i << ": " << *tip;
  }
}

}  // namespace
}  // namespace orvx
