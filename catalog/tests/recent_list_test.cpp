// The lists of last used texts: moving to the front, and their settings
// keys in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/program_globals_records.h"
#include "core/str/str.h"
#include "core/tests/profile_test_util.h"

namespace orvx {
namespace {

using orvx::testing::ReadBy;
using orvx::testing::WrittenBy;

std::vector<std::string> Entries(const CRecentList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size; ++i) out.push_back(list.entries[i] ? list.entries[i] : "<null>");
  return out;
}

void Fill(CRecentList& list, std::initializer_list<const char*> texts) {
  int i = 0;
  for (const char* t : texts) str_pcpy(&list.entries[i++], t);
}

TEST(RecentList, AddMovesToTheFrontOrDropsTheOldest) {
  CRecentList list(3, "K_", 50, nullptr, 0);
  Fill(list, {"x", "ABC", "y"});
  list.Add("abc", 7, "note");
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"abc", "x", "y"}));
  EXPECT_EQ(list.companionIntegers[0], 7u);
  EXPECT_STREQ(list.companionTexts[0], "note");
  list.Add("new");
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"new", "abc", "x"}));
  EXPECT_EQ(list.companionIntegers[1], 7u);  // companions travel with their entries
  EXPECT_EQ(list.companionTexts[0], nullptr);

  // Empty slots: the first entry goes to slot 0; an empty text matches the
  // first empty slot, so nothing else is pushed out.
  CRecentList empty(3, "K_", 50, nullptr, 0);
  empty.Add("a");
  EXPECT_EQ(Entries(empty), (std::vector<std::string>{"a", "", ""}));
  str_pcpy(&empty.entries[2], "c");
  empty.Add("");
  EXPECT_EQ(Entries(empty), (std::vector<std::string>{"", "a", "c"}));

  CRecentList full(10, "K_", 50, nullptr, 0);
  for (const char* t : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) full.Add(t);
  full.Add("10");
  EXPECT_EQ(full.size, 10);
  EXPECT_STREQ(full.entries[0], "10");
  EXPECT_STREQ(full.entries[9], "1");  // "0" was the oldest
}

TEST(RecentList, WritesFilledSlotsUnderTheirOwnNumbers) {
  CRecentList files(30, "FILE_", 50, nullptr, 0);
  str_pcpy(&files.entries[0], "/a.cir");
  str_pcpy(&files.entries[2], "/c\r\nd.cir");
  EXPECT_EQ(WrittenBy([&](CProfileFile& f) { return files.Write(f, false); }),
            "Max=30\r\nFILE_1=/a.cir\r\nFILE_3=/c  d.cir\r\n");

  CRecentList search(10, "SEARCH_", 50, "TYPE_", 0);
  search.Add("R1", 'N');
  search.Add("C1", 0);  // a NUL companion writes no line
  EXPECT_EQ(WrittenBy([&](CProfileFile& f) { return search.Write(f, false); }),
            "Max=10\r\nSEARCH_1=C1\r\nSEARCH_2=R1\r\nTYPE_2=N\r\n");

  CRecentList paths(50, "Paths_", 50, "Note_", 1);
  paths.Add("/p", 0, std::string(400, 'n').c_str());
  EXPECT_EQ(WrittenBy([&](CProfileFile& f) { return paths.Write(f, true); }),
            "Paths_Max=50\r\nPaths_1=/p\r\nNote_1=" + std::string(309, 'n') + "\r\n");
}

TEST(RecentList, ReadsNumbersWithinTheMaximum) {
  struct Case {
    const char* body;
    int size;
    std::vector<std::pair<int, const char*>> slots;
  } cases[] = {
      {"FILE_40=/forty\r\n", 40, {{39, "/forty"}}},
      {"file_2=/two\r\nFILE_51=/x\r\nFILE_0=/x\r\nFILE_=/x\r\nMax=0\r\nMax=-1\r\n", 30, {{1, "/two"}}},
      {"FILE_8=/eight\r\nFILE_2=/two\r\nMax=5\r\n", 5, {{1, "/two"}}},
      // The prefixed count key is not this reader's.
      {"FILE_Max=12\r\nOther=1\r\nFILE_1=/one\r\n", 30, {{0, "/one"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    CRecentList files(30, "FILE_", 50, nullptr, 0);
    EXPECT_EQ(ReadBy([&](CProfileFile& f) { return files.Write(f, false); }, c.body, 0xB0001), 0);
    EXPECT_EQ(files.size, c.size);
    for (auto [slot, text] : c.slots) EXPECT_STREQ(files.entries[slot], text);
    EXPECT_EQ(files.entries[7], nullptr);  // Max=5 dropped what FILE_8 read
  }
  CRecentList files(30, "FILE_", 50, nullptr, 0);
  const std::string longValue(600, 'v');
  ReadBy([&](CProfileFile& f) { return files.Write(f, false); }, "FILE_1=" + longValue + "\r\nFILE_2=/b\r\n",
         0xB0001);
  // The value is cut to 309 characters and the rest of its line passed over.
  EXPECT_EQ(std::string(files.entries[0]), std::string(309, 'v'));
  EXPECT_STREQ(files.entries[1], "/b");

  CRecentList search(10, "SEARCH_", 50, "TYPE_", 0);
  ReadBy([&](CProfileFile& f) { return search.Write(f, false); }, "SEARCH_1=R1\r\nTYPE_1=Name\r\nTYPE_2=\r\n",
         0xB0001);
  EXPECT_EQ(search.companionIntegers[0], static_cast<std::uint32_t>('N'));
  EXPECT_EQ(search.companionIntegers[1], 0u);
}

TEST(RecentList, ReadEntryTakesOnlyItsPrefix) {
  CRecentList types(50, "Types_", 50, nullptr, 0);
  EXPECT_EQ(types.ReadEntry("TEXT_1", "x"), 0);
  EXPECT_EQ(types.ReadEntry("TYPES_MAX", "9"), 1);  // matched, but no slot 0
  EXPECT_EQ(types.ReadEntry("TYPES_2", "*.cir"), 1);
  EXPECT_EQ(types.size, 50);
  EXPECT_STREQ(types.entries[1], "*.cir");
}

struct RecordingCombo : IComboBoxFill {
  std::vector<std::string> calls;
  void ResetContent() override { calls.push_back("reset"); }
  void AddString(const char* text) override { calls.push_back(text); }
  void SetCurSel(int item) override { calls.push_back("select " + std::to_string(item)); }
};

TEST(RecentList, FillsACombo) {
  CRecentList list(4, "K_", 50, nullptr, 0);
  str_pcpy(&list.entries[1], "b");
  str_pcpy(&list.entries[2], "");
  str_pcpy(&list.entries[3], "d");
  RecordingCombo combo;
  list.FillComboBox(combo);
  EXPECT_EQ(combo.calls, (std::vector<std::string>{"reset", "b", "d", "select 0"}));
}

}  // namespace
}  // namespace orvx
