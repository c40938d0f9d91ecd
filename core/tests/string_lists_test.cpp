#include "core/files/string_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/tests/file_test_util.h"

using namespace orvx;
using orvx::testing::ScratchFolder;

TEST(StringLists, AddUniqueAndMerge) {
  CachedStringList list;
  EXPECT_EQ(StrListAddUnique(list, "R1"), 1);
  EXPECT_EQ(list.lastIndex, 0);
  EXPECT_EQ(StrListAddUnique(list, "r1"), 0);
  EXPECT_EQ(StrListAddUnique(list, ""), 0);
  EXPECT_EQ(StrListAddUnique(list, nullptr), 0);
  EXPECT_EQ(StrListAddUnique(list, "C2"), 1);
  EXPECT_EQ(StrListAddUnique(list, "R1"), 0);  // found again: the cache follows it
  EXPECT_EQ(list.lastIndex, 0);
  EXPECT_EQ(list.items, (std::vector<std::string>{"R1", "C2"}));
  EXPECT_EQ(StrListFind(list.items, "c2"), 1);
  EXPECT_EQ(StrListFind(list.items, "C3"), -1);
  EXPECT_EQ(StrListFind({}, "x"), -1);
  // The exact search tells the two spellings apart and takes the first.
  EXPECT_EQ(StringListFind({"R1", "r1", "R1"}, "r1"), 1);
  EXPECT_EQ(StringListFind({"R1", "r1", "R1"}, "R1"), 0);
  EXPECT_EQ(StringListFind({"R1"}, "R"), -1);

  StrListMerge(list, {"a", "", "A", "b"});
  EXPECT_EQ(list.items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.lastIndex, 1);
  EXPECT_EQ(list.lastText, "b");
}

TEST(StringLists, DelimitedList) {
  const struct {
    const char* list;
    const char* item;
    const char* result;
  } cases[] = {
      {"a;b", "b", "a;b"}, {"a;b", "c", "a;b;c"}, {"", "c", "c"},
      {"ab", "b", "ab;b"}, {"a;b", "B", "a;b;B"}, {"ab;c", "a", "ab;c;a"},
  };
  for (const auto& c : cases) {
    std::string list = c.list;
    AddToDelimitedList(list, c.item, ';');
    EXPECT_EQ(list, c.result) << c.list << " + " << c.item;
  }
}

TEST(StringLists, FileFinder) {
  ScratchFolder dir;
  dir.Write("one.cir", "");
  dir.Write("Two.CIR", "");
  dir.Write("three.txt", "");
  FileFinder finder;
  std::set<std::string> names;
  char buffer[260];
  for (const char* n = finder.FindFirst(dir.Path("*.cir").c_str()); *n; n = finder.FindNext(buffer))
    names.insert(n);
  EXPECT_EQ(names, (std::set<std::string>{"one.cir", "Two.CIR"}));
  EXPECT_STREQ(buffer, "");
  EXPECT_STREQ(finder.FindFirst(dir.Path("*.xyz").c_str()), "");
  EXPECT_STREQ(finder.FindFirst(dir.Path("t?o.cir").c_str()), "Two.CIR");
  // Used before, a search that matches nothing still gives an empty name.
  EXPECT_STREQ(finder.FindFirst(dir.Path("none/*.*").c_str()), "");
  names.clear();
  for (const char* n = finder.FindFirst(dir.Path("*.*").c_str()); *n; n = finder.FindNext(buffer))
    names.insert(n);
  EXPECT_EQ(names.size(), 3u);
}

TEST(StringLists, FileFinderTakesNamesLiterallyAndFindsFoldersInAnyCase) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("Sub"));
  dir.Write("a[1].txt", "");
  dir.Write("a1.txt", "");
  dir.Write("Sub/x.cir", "");
  dir.Write("Sub/X2.cir", "");
  const struct {
    const char* pattern;  // below the scratch folder
    std::set<std::string> found;
  } cases[] = {
      {"a[1].txt", {"a[1].txt"}},         // brackets are characters of the name
      {"A[1].TXT", {"a[1].txt"}},         // letter case ignored when not found as spelled
      {"a?.txt", {"a1.txt"}},             // '?' is one character
      {"a*.txt", {"a[1].txt", "a1.txt"}},
      {"SUB/*.cir", {"x.cir", "X2.cir"}},  // the folder in another letter case
      {"sub\\x*.CIR", {"x.cir", "X2.cir"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    FileFinder finder;
    std::set<std::string> names;
    char buffer[260];
    for (const char* n = finder.FindFirst(dir.Path(c.pattern).c_str()); *n; n = finder.FindNext(buffer))
      names.insert(n);
    EXPECT_EQ(names, c.found);
  }
}

namespace orvx {
namespace {

TEST(NameIndexList, IndexesAreStableAndTheLastNameIsCached) {
  NameIndexList names;
  EXPECT_EQ(names.FindOrAdd(nullptr), 0);  // the empty name is a name too
  EXPECT_EQ(names.FindOrAdd("V(OUT)"), 1);
  EXPECT_EQ(names.FindOrAdd("I(R1)"), 2);
  // Another letter case is the cached name: no search, same index.
  names.items[1] = "changed";  // would break a fresh search
  EXPECT_EQ(names.FindOrAdd("i(r1)"), 2);
  EXPECT_EQ(names.FindOrAdd("CHANGED"), 1);
  EXPECT_EQ(names.FindOrAdd("new"), 3);  // the next index is the previous count
  EXPECT_EQ(names.items.size(), 4u);
}

}  // namespace
}  // namespace orvx
