/*
 * Exercises a table that gives each distinct source name, compared without regard to case, a
 * stable index counted from 0, and the scrambled text used for an entry's password. Some tests
 * build a local table and can expect exact indexes; others go through the global functions, which
 * share one table across tests, and so compare only with the index they were given. Lookups
 * outside the table yield empty values rather than errors.
 */
#include "core/source_names/source_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/mem/mem.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

TEST(SourceNameTableTest, CaseInsensitiveIndexesAndCache) {
  SourceNameTable t;
  EXPECT_EQ(t.FindOrAdd("A.CIR"), 0);
  EXPECT_EQ(t.FindOrAdd("a.cir"), 0);  // from the cache
  EXPECT_EQ(t.FindOrAdd("b.lib"), 1);
  EXPECT_EQ(t.FindOrAdd("a.Cir"), 0);  // from the search
  // The last index follows the latest lookup, not the latest insertion: "b.lib" got 1, but the
  // repeat of "a.cir" moved it back to 0.
  EXPECT_EQ(t.LastIndex(), 0);
  EXPECT_EQ(t.Count(), 2);
  EXPECT_STREQ(t.Name(0), "A.CIR");  // kept as first registered
  EXPECT_EQ(t.Find("B.LIB"), 1);
  EXPECT_EQ(t.Find("c"), -1);
  EXPECT_EQ(t.Find(nullptr), -1);

  // A null name is refused without disturbing the remembered last name, its index or the count.
  EXPECT_EQ(t.FindOrAdd(nullptr), -1);
  EXPECT_EQ(t.LastName(), "a.Cir");
  EXPECT_EQ(t.LastIndex(), 0);
  EXPECT_EQ(t.Count(), 2);

  EXPECT_EQ(t.FindOrAdd(""), 2);  // an empty name is a name like any other
  EXPECT_EQ(t.FindOrAdd(""), 2);
}

TEST(SourceNameTableTest, NamesOutsideTheTableAreEmpty) {
  SourceNameTable t;
  EXPECT_STREQ(t.Name(0), "");
  t.FindOrAdd("x");
  for (int index : {-1, -7, 1, 1000}) EXPECT_STREQ(t.Name(index), "") << index;
  // Other tests may already have filled the global table, so the index is kept in a variable
  // instead of being assumed to be 0.
  const int first = AddSourceName("global-source-names-test.cir");
  EXPECT_EQ(AddSourceName("GLOBAL-SOURCE-NAMES-TEST.CIR"), first);
  EXPECT_STREQ(GetSourceName(first), "global-source-names-test.cir");
  EXPECT_TRUE(IsEmptyString(GetSourceName(-1)));
  EXPECT_STREQ(GetSourceName(-2), "");
  EXPECT_STREQ(GetSourceName(GetSourceNameTable().Count()), "");
  EXPECT_EQ(AddSourceName(nullptr), -1);
}

TEST(SourceNameTableTest, IndexesStayAcross10000Registrations) {
  SourceNameTable t;
  constexpr int kCount = 10000;
  const char* first = nullptr;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(t.FindOrAdd(("lib/part" + std::to_string(i) + ".lib").c_str()), i);
    if (i == 0) first = t.Name(0);
  }
  // Both sides are const char*, so this compares addresses: a pointer from Name must survive later
  // growth of the table.
  EXPECT_EQ(t.Name(0), first);  // the text never moved
  for (int i = kCount - 1; i >= 0; i -= 997)
    EXPECT_EQ(t.FindOrAdd(("LIB/PART" + std::to_string(i) + ".LIB").c_str()), i);
  EXPECT_STREQ(t.Name(1234), "lib/part1234.lib");
  EXPECT_EQ(t.Count(), kCount);
}

TEST(SourceNameTableTest, ThreadsAgreeOnIndexesWhileReadersRun) {
  SourceNameTable t;
  constexpr int kThreads = 6, kNames = 400;
  // Sized before the threads start, so each writer stores into its own row and no lock is needed.
  std::vector<std::vector<int>> got(kThreads, std::vector<int>(kNames));
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const int n = t.Count();
      // Either case may have been registered first, hence the folding before the comparison.
      for (int i = 0; i < n; i += 7) ASSERT_EQ(ToLowerChar(t.Name(i)[0]), 'n');
    }
  });
  std::vector<std::thread> writers;
  for (int th = 0; th < kThreads; ++th) {
    writers.emplace_back([&, th] {
      for (int k = 0; k < kNames; ++k) {
        // 7 and 400 share no factor, so k runs through all 400 names once; thread 1 starts 13, 20,
        // 27.
        const int name = (k * 7 + th * 13) % kNames;  // every thread in its own order
        const std::string text = (th % 2 ? "N" : "n") + std::to_string(name);
        got[th][name] = t.FindOrAdd(text.c_str());
      }
    });
  }
  for (auto& w : writers) w.join();
  // Set only after the writers are joined, so the reader can keep reading while names are added.
  stop = true;
  reader.join();
  EXPECT_EQ(t.Count(), kNames);
  for (int name = 0; name < kNames; ++name) {
    for (int th = 1; th < kThreads; ++th) EXPECT_EQ(got[th][name], got[0][name]);
    EXPECT_STRCASEEQ(t.Name(got[0][name]), ("n" + std::to_string(name)).c_str());
  }
}

TEST(ScrambledTextTest, EqualityAndCopies) {
  ScrambledText empty1, empty2;
  // Empty texts never compare equal, not even to themselves.
  EXPECT_EQ(empty1.Equals(empty2), 0);
  EXPECT_EQ(empty1.Equals(empty1), 0);
  ScrambledText ab1("ab"), ab2("ab"), abc("abc"), other("xy");
  EXPECT_EQ(ab1.Equals(ab2), 1);
  EXPECT_EQ(ab1.Equals(abc), 0);
  EXPECT_EQ(ab1.Equals(other), 0);
  EXPECT_EQ(ab1.length(), 2u);
  EXPECT_NE(std::memcmp(ab1.bytes(), "ab", 2), 0);  // not held as plain text

  ScrambledText copy;
  copy.Assign(abc);
  EXPECT_EQ(copy.Equals(abc), 1);
  copy.Assign(copy);
  EXPECT_EQ(copy.Equals(abc), 1);
  copy.Set(nullptr);
  EXPECT_EQ(copy.length(), 0u);
  EXPECT_EQ(copy.bytes(), nullptr);
  copy = ab1;
  EXPECT_EQ(copy.Equals(ab2), 1);
  copy.Clear();
  EXPECT_EQ(copy.Equals(ab2), 0);

  ScrambledText sized(std::uint64_t{3});
  EXPECT_EQ(sized.length(), 3u);
  // Copying the scrambled bytes is enough for equality, so the scrambling can't depend on which
  // object holds them.
  std::memcpy(sized.bytes(), abc.bytes(), 3);
  EXPECT_EQ(sized.Equals(abc), 1);
  EXPECT_EQ(ScrambledText(std::uint64_t{0}).bytes(), nullptr);
}

TEST(SourceNameTableTest, FlagAndPasswordOfAnEntry) {
  const int index = AddSourceName("protected-source-test.lib");
  EXPECT_EQ(GetSourceFlag(index), 0);
  // Starts non-empty so that the length of 0 shows the call cleared it.
  ScrambledText out("stale");
  EXPECT_EQ(GetSourcePassword(out, index).length(), 0u);

  SetSourceFlag(index, 1);
  SetSourcePassword(index, ScrambledText("secret"));
  EXPECT_EQ(GetSourceFlag(index), 1);
  EXPECT_EQ(GetSourcePassword(out, index).Equals(ScrambledText("secret")), 1);

  // Indexes outside the table read as nothing and are ignored when written.
  const int beyond = GetSourceNameTable().Count();
  for (int bad : {-1, -3, beyond}) {
    SetSourceFlag(bad, 1);
    SetSourcePassword(bad, ScrambledText("x"));
    EXPECT_EQ(GetSourceFlag(bad), 0);
    EXPECT_EQ(GetSourcePassword(out, bad).length(), 0u);
  }
  // Writes to bad indexes, including the one just past the end, must not add entries.
  EXPECT_EQ(GetSourceNameTable().Count(), beyond);
}

}  // namespace
}  // namespace orvx
