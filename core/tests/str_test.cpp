/*
 * Checks the string helpers against fixed expected results, mostly as tables of small cases that
 * one loop runs and labels on failure. The helpers fall into two groups. One works on a holder, a
 * char pointer that the call may replace, so the tests read the result through the holder as well
 * as through the return value. The other works inside a caller's buffer, so the tests also look at
 * the bytes around the result. The out-of-memory tests make heap calls fail on purpose, then
 * compare the routine names logged and the state the holder is left in.
 */
#include "core/str/str.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log/verbose_log.h"
#include "core/tests/mem_test_log.h"

namespace orvx {
namespace {

// Frees whatever a test left in a holder.
struct Held {
  // Null is the empty state of a holder. The helpers look at the old pointer before they replace
  // it, so it has to start out as null and not as an indeterminate value.
  char* s = nullptr;
  ~Held() { str_free(&s); }
};

// An empty text is held as a pointer to one shared string that does not come from the heap, so the
// pointers are compared here and not just the characters. Appending has to move the holder to a
// block of its own, and freeing has to recognise the shared pointer. The last check shows that no
// step wrote into the shared storage.
TEST(StrHolderTest, EmptyCopyUsesTheSharedEmptyStringUntilItGrows) {
  Held h;
  EXPECT_EQ(str_pcpy(&h.s, ""), EmptyString());
  EXPECT_EQ(h.s, EmptyString());
  ASSERT_NE(str_cat(&h.s, "ab"), nullptr);
  EXPECT_NE(h.s, EmptyString());
  EXPECT_STREQ(h.s, "ab");
  EXPECT_EQ(str_clear(&h.s), EmptyString());
  str_free(&h.s);  // never frees the shared string
  EXPECT_EQ(h.s, nullptr);
  EXPECT_EQ(kEmptyStringStorage[0], '\0');
}

// A null source is a valid request to empty the holder, not an error: the pointer form returns
// null and the code form returns 0. A caller of the pointer form therefore cannot tell a null
// source from a failed allocation by the result alone.
TEST(StrHolderTest, NullSourceLeavesTheHolderNull) {
  Held h;
  str_pcpy(&h.s, "text");
  EXPECT_EQ(str_pcpy(&h.s, nullptr), nullptr);
  EXPECT_EQ(h.s, nullptr);
  str_pcpy(&h.s, "text");
  EXPECT_EQ(str_pcpy_rc(&h.s, nullptr), 0);
  EXPECT_EQ(h.s, nullptr);
  EXPECT_EQ(str_pcpy_rc(&h.s, "x"), 0);
  EXPECT_STREQ(h.s, "x");
}

// The source may point into the block that the call is about to move or free, so the helper must
// finish reading it, or find it again, before the old block goes.
TEST(StrHolderTest, SourcesInsideTheHeldStringAreSafe) {
  Held h;
  str_pcpy(&h.s, "abcdef");
  EXPECT_STREQ(str_pcpy(&h.s, h.s + 2), "cdef");
  EXPECT_STREQ(str_cat(&h.s, h.s), "cdefcdef");
  // The source is the "ef" at offset 6 of "cdefcdef". Inserted at position 1 it gives
  // "cefdefcdef". The return value points at the inserted text, not at the start of the string,
  // hence the shorter text expected here and the full one on the next line.
  EXPECT_STREQ(str_insert(&h.s, 1, h.s + 6), "efdefcdef");
  EXPECT_STREQ(h.s, "cefdefcdef");
}

TEST(StrHolderTest, InsertAndAppend) {
  struct Case {
    // Tells a holder that was never filled from one that holds the shared empty string; both must
    // accept an insertion.
    const char* start;  // null: empty holder
    std::uint64_t position;
    const char* text;
    const char* result;
  } cases[] = {
      {"abc", 0, "XY", "XYabc"}, {"abc", 1, "XY", "aXYbc"},
      {"abc", 3, "XY", "abcXY"}, {"abc", 99, "XY", "abcXY"},  // beyond the end: at the end
      {nullptr, 5, "XY", "XY"},  {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    Held h;
    if (c.start) str_pcpy(&h.s, c.start);
    char* inserted = str_insert(&h.s, c.position, c.text);
    ASSERT_NE(inserted, nullptr);
    EXPECT_STREQ(h.s, c.result) << c.start << " " << c.position;
    // The returned pointer runs on into the rest of the string, so just the length of the inserted
    // text is compared.
    EXPECT_EQ(std::strncmp(inserted, c.text, std::strlen(c.text)), 0);
  }
  Held h;
  EXPECT_STREQ(str_catc(&h.s, 'a'), "a");
  EXPECT_STREQ(str_catc(&h.s, 'b'), "ab");
  // Two characters and the terminator need 3 bytes. The block may be larger, so this is a lower
  // bound.
  EXPECT_EQ(str_msize(h.s) >= 3, true);
}

TEST(StrHolderTest, FormatAndAppendFormat) {
  Held h;
  EXPECT_STREQ(str_format(&h.s, "%d-%s", 42, "x"), "42-x");
  // The old text is an argument of the format, so the new text must be complete before the old
  // block is released.
  EXPECT_STREQ(str_format(&h.s, "<%s>", h.s), "<42-x>");  // the value is the held text
  EXPECT_EQ(str_format(&h.s, "%s", ""), EmptyString());
  EXPECT_STREQ(str_append_format(&h.s, "%" PRIu64 ",", std::uint64_t{18446744073709551615u}),
               "18446744073709551615,");
  EXPECT_STREQ(str_append_format(&h.s, "%.2f", 1.5), "18446744073709551615,1.50");
  // 1500 characters are beyond the 1000 bytes that are formatted on the stack, so both calls below
  // take the route through a heap block.
  const std::string longText(1500, 'q');
  EXPECT_EQ(std::string(str_format(&h.s, "%s", longText.c_str())), longText);
  EXPECT_EQ(std::string(str_append_format(&h.s, "%s", longText.c_str())), longText + longText);
}

// A short string holder keeps up to 7 characters and the terminator in its own 8 bytes and uses
// the heap beyond that. Comparing the text pointer with the inline array shows which of the two is
// in use: "1234567" is inline, "12345678" is not.
TEST(StrHolderTest, ShortStringsStayInline) {
  ShortStringHolder h;
  EXPECT_EQ(str_pcpy8(&h, "1234567"), h.inlineText);
  EXPECT_STREQ(h.text, "1234567");
  EXPECT_STREQ(str_pcpy8(&h, "12345678"), "12345678");
  EXPECT_NE(h.text, h.inlineText);
  EXPECT_EQ(h.inlineText[0], '\0');
  EXPECT_EQ(str_pcpy8(&h, "ab"), h.inlineText);  // the heap copy is freed (leak check)
  // Source and destination overlap within the inline array: "ab" read from its second character
  // must become "b".
  EXPECT_EQ(str_pcpy8(&h, h.text + 1), h.inlineText);
  EXPECT_STREQ(h.text, "b");
  str_pcpy8(&h, "a longer text on the heap");  // freed by the destructor
  EXPECT_EQ(str_pcpy8(&h, h.text), h.text);
  EXPECT_STREQ(h.text, "a longer text on the heap");
  EXPECT_EQ(str_pcpy8(&h, nullptr), nullptr);
  EXPECT_EQ(h.text, nullptr);
}

// A count beyond the end stops at the terminator, and zero or a negative count gives an empty
// text. Even that empty copy is a heap block of the caller's own, not the shared empty string,
// since it is passed to free.
TEST(StrHolderTest, Copies) {
  const struct {
    const char* text;
    std::int64_t n;
    const char* copy;
  } cases[] = {{"abcdef", 3, "abc"}, {"ab", 5, "ab"}, {"ab", 0, ""}, {"ab", -1, ""}};
  for (const auto& c : cases) {
    char* copy = str_dupn(c.text, c.n);
    EXPECT_STREQ(copy, c.copy) << c.text << " " << c.n;
    std::free(copy);
  }
  char* dup = str_dup("xyz");
  EXPECT_STREQ(dup, "xyz");
  std::free(dup);
  char* newCopy = str_new_copy("xyz");
  EXPECT_STREQ(newCopy, "xyz");
  // This copy comes from the array form of new, so it must not go to free as the copies above do.
  delete[] newCopy;
}

// One table drives three replacement functions. Letter case is ignored for words and matches: "r1"
// is found by "R1". A word is replaced where no word character touches it, so "R11" and "R1x"
// stay. The result flag must be false when nothing was replaced, which includes an empty search
// text.
TEST(StrReplaceTest, WholeWordsMatchesAndCharacters) {
  struct Case {
    int kind;  // 0 word, 1 matches, 2 matches whole word, 3 character
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
    bool changed;
  } cases[] = {
      {0, "R1 R11 R1", "R1", "R10", "R10 R11 R10", true},
      {0, "r1+R1x=R1", "R1", "Q", "Q+R1x=Q", true},
      {0, "a a", "a", "aa", "aa aa", true},  // replacements are not searched again
      {0, "abc", "", "x", "abc", false},
      {0, "", "a", "x", "", false},
      {0, "R1.x", "R1", "Q", "R1.x", false},  // "." is a word character
      {1, "abcABC", "bc", "X", "aXAX", true},
      {2, "ab abc ab", "AB", "Z", "Z abc Z", true},
      {3, "^abc", "^", "x", "^abc", false},
      {3, "a^b^", "^", "<^>", "a<^>b<^>", true},
      {3, "a,b,,c", ",", "", "abc", true},
  };
  for (const Case& c : cases) {
    Held h;
    str_pcpy(&h.s, c.text);
    bool changed = false;
    switch (c.kind) {
      case 0:
        changed = str_replace_word(&h.s, c.search, c.replacement);
        break;
      case 1:
        changed = str_replace_matches(&h.s, c.search, c.replacement, false);
        break;
      case 2:
        changed = str_replace_matches(&h.s, c.search, c.replacement, true);
        break;
      default:
        // The character form takes one character, so just the first one of the search text is
        // used.
        changed = str_replace_char_str(&h.s, c.search[0], c.replacement);
        break;
    }
    EXPECT_EQ(changed, c.changed) << c.text;
    EXPECT_STREQ(h.s, c.result) << c.text;
  }
}

using StrOutOfMemoryTest = OutOfMemoryLogTest;

// Each step makes the next two heap calls fail, then reads the names that were logged, from the
// inner allocation routine to the helper that called it. Reading the names also clears them, which
// is why they are taken even where they are not compared: otherwise they would turn up in the next
// step's list.
TEST_F(StrOutOfMemoryTest, FailuresAreReportedUnderTheirNamesAndLeaveHoldersNull) {
  using Names = std::vector<std::string>;
  Held h;
  str_pcpy(&h.s, "held");
  FailNextHeapCalls(2);
  EXPECT_EQ(str_pcpy(&h.s, "new text"), nullptr);
  EXPECT_EQ(h.s, nullptr);
  EXPECT_EQ(TakeLoggedRoutines(), (Names{"MyMalloc", "str_pcpy"}));

  FailNextHeapCalls(2);
  // Here a null holder comes with an error code, unlike the null source above, which reports 0.
  EXPECT_EQ(str_pcpy_rc(&h.s, "x"), kErrOutOfMemory);
  TakeLoggedRoutines();

  str_pcpy(&h.s, "held");
  FailNextHeapCalls(2);
  EXPECT_EQ(str_prealloc(&h.s, 100), nullptr);  // the held string is freed (leak check)
  EXPECT_EQ(h.s, nullptr);
  EXPECT_EQ(TakeLoggedRoutines(), (Names{"MyRealloc", "str_prealloc"}));

  FailNextHeapCalls(2);
  // The failed call before left the holder null, so there is no block to resize and a different
  // allocation path, with other names, is taken.
  EXPECT_EQ(str_prealloc(&h.s, 100), nullptr);  // empty holder: alloc1
  EXPECT_EQ(TakeLoggedRoutines(), (Names{"MyMalloc", "MyCalloc", "alloc1"}));

  FailNextHeapCalls(2);
  EXPECT_EQ(str_dupn("abc", 2), nullptr);
  // This routine logs a single space as its name, and the test holds it to that.
  EXPECT_EQ(TakeLoggedRoutines(), (Names{"MyMalloc", " "}));

  str_pcpy(&h.s, "held");
  FailNextHeapCalls(2);
  // Appending gives up the held text when it fails; the formatted append further down keeps it.
  EXPECT_EQ(str_cat(&h.s, "more"), nullptr);
  EXPECT_EQ(h.s, nullptr);
  TakeLoggedRoutines();
}

// Up to 1000 bytes with the NUL the text is formatted on the stack and copied
// with str_pcpy; longer texts are formatted into a new block.
TEST_F(StrOutOfMemoryTest, FormatChoosesTheStackOrTheHeapByLength) {
  using Names = std::vector<std::string>;
  Held h;
  str_pcpy(&h.s, "held");
  FailNextHeapCalls(2);
  // 999 characters and the terminator are exactly 1000 bytes, the last length that uses the stack.
  // The allocation that fails is then the one made by the copy, so its name is logged too.
  EXPECT_EQ(str_format(&h.s, "%s", std::string(999, 'a').c_str()), nullptr);
  EXPECT_EQ(TakeLoggedRoutines(), (Names{"MyMalloc", "str_pcpy"}));

  str_pcpy(&h.s, "held");
  FailNextHeapCalls(2);
  // One character more makes 1001 bytes. The text goes straight to a new block, and the copy
  // routine's name is missing from the log.
  EXPECT_EQ(str_format(&h.s, "%s", std::string(1000, 'a').c_str()), nullptr);
  EXPECT_EQ(h.s, nullptr);
  EXPECT_EQ(TakeLoggedRoutines(), (Names{"MyMalloc"}));

  // Appending: a temporary block that cannot be had leaves the text as it was.
  str_pcpy(&h.s, "held");
  FailNextHeapCalls(2);
  EXPECT_STREQ(str_append_format(&h.s, "%s", std::string(1000, 'a').c_str()), "held");
  TakeLoggedRoutines();
}

// Buffers are filled with '#' beyond the size passed, which must survive.
TEST(StrBufferTest, BoundedCopiesNeverOverrun) {
  // The size counts the terminator: 4 bytes hold "abc" of "abcdef", and filling 5 bytes gives four
  // dashes. A count of -1 copies as much as fits, and padding to column 50 in 4 bytes stops after
  // three characters. The lambdas capture nothing, so they convert to the plain function pointer
  // that the table stores.
  struct Case {
    const char* name;
    std::size_t size;
    const char* start;  // buffer text before the call
    char* (*run)(char*, std::size_t);
    const char* result;
  } cases[] = {
      {"ncpy", 4, "", [](char* b, std::size_t n) { return str_ncpy(b, n, "abcdef"); }, "abc"},
      {"ncpy fits", 8, "", [](char* b, std::size_t n) { return str_ncpy(b, n, "abc"); }, "abc"},
      {"ncpy_len n", 8, "", [](char* b, std::size_t n) { return str_ncpy_len(b, n, "abcdef", 2); }, "ab"},
      {"ncpy_len all", 4, "", [](char* b, std::size_t n) { return str_ncpy_len(b, n, "abcdef", -1); }, "abc"},
      {"upper", 8, "", [](char* b, std::size_t n) { return str_ncpy_upper(b, n, "ab1c\xe9"); }, "AB1C\xe9"},
      {"upper null", 8, "zz", [](char* b, std::size_t n) { return str_ncpy_upper(b, n, nullptr); }, ""},
      {"upper unquoted", 16, "",
       [](char* b, std::size_t n) { return str_ncpy_upper_unquoted(b, n, "a\"bc\"d\"e"); }, "A\"bc\"D\"e"},
      {"ncat", 6, "abc", [](char* b, std::size_t n) { return str_ncat(b, n, "defgh"); }, "abcde"},
      {"ncat full", 4, "abc", [](char* b, std::size_t n) { return str_ncat(b, n, "d"); }, "abc"},
      {"addc", 4, "ab", [](char* b, std::size_t n) { return str_addc(b, n, 'c'); }, "abc"},
      {"addc full", 4, "abc", [](char* b, std::size_t n) { return str_addc(b, n, 'd'); }, "abc"},
      {"copy_until", 8, "", [](char* b, std::size_t n) { return str_copy_until(b, n, "key=value", '='); },
       "key"},
      {"copy_until cut", 3, "", [](char* b, std::size_t n) { return str_copy_until(b, n, "key=v", '='); },
       "ke"},
      {"copy_word", 8, "", [](char* b, std::size_t n) { return str_copy_word(b, n, "R1 1 2"); }, "R1"},
      {"fill", 5, "", [](char* b, std::size_t n) { return str_fill(b, n, '-'); }, "----"},
      {"pad", 8, "ab", [](char* b, std::size_t n) { return str_pad_spaces(b, n, 5); }, "ab   "},
      {"pad cut", 8, "abcdef", [](char* b, std::size_t n) { return str_pad_spaces(b, n, 3); }, "abc"},
      {"pad beyond size", 4, "a", [](char* b, std::size_t n) { return str_pad_spaces(b, n, 50); }, "a  "},
  };
  for (const Case& c : cases) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, c.start);
    EXPECT_EQ(c.run(buffer, c.size), buffer) << c.name;
    EXPECT_STREQ(buffer, c.result) << c.name;
    // The bytes checked start after both the size passed and the start text, since the start text
    // is written by the test itself. In the rows above the size is the larger or equal one; the
    // maximum covers a row with a longer start text.
    const std::size_t untouched = std::max(c.size, std::strlen(c.start) + 1);
    EXPECT_EQ(std::string(buffer + untouched, sizeof buffer - untouched),
              std::string(sizeof buffer - untouched, '#'))
        << c.name;
  }
  char none[1] = {'#'};
  EXPECT_EQ(str_addc(nullptr, 4, 'a'), nullptr);
  str_ncpy(none, 0, "abc");  // size 0 writes nothing
  EXPECT_EQ(none[0], '#');
}

// The result need not end in a terminator, so the buffer is compared by length. With size 6 and
// count 3, three bytes are written and the '#' after them stays. The second expected text is also
// built with its length, because it contains zero bytes.
TEST(StrBufferTest, StrncpyAddsNoTerminator) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  str_strncpy(buffer, 6, "abcdef", 3);
  EXPECT_EQ(std::string(buffer, 8), "abc#####");
  str_strncpy(buffer, 6, "ab", 10);  // min(size, n) bytes, zero-padded
  EXPECT_EQ(std::string(buffer, 8), std::string("ab\0\0\0\0##", 8));
}

TEST(StrBufferTest, FormattedOutputReportsCutting) {
  char buffer[16];
  // A result equal to the size means the text was cut: 4 characters and the terminator were stored
  // and 5 is returned. A text that just fits, as "abcd" below, returns its length, 4.
  EXPECT_EQ(str_snprintf(buffer, 5, "%s", "abcdef"), 5);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(str_snprintf(buffer, 5, "%s", "abcd"), 4);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(str_snprintf(buffer, sizeof buffer, "%" PRId64, std::int64_t{-9000000000}), 11);
  EXPECT_STREQ(buffer, "-9000000000");

  str_ncpy(buffer, sizeof buffer, "ab");
  EXPECT_EQ(str_ncat_format(buffer, 8, "%d", 123), 3);
  EXPECT_STREQ(buffer, "ab123");
  // The buffer holds 5 characters, so 3 of its 8 bytes are left, one of them for the terminator.
  // Two characters are added and the space that was left, 3, is returned. The same 3 in the call
  // before was the true length of "123".
  EXPECT_EQ(str_ncat_format(buffer, 8, "%s", "xyz"), 3);  // 3 bytes were left: cut
  EXPECT_STREQ(buffer, "ab123xy");
  EXPECT_EQ(str_ncat_format(buffer, 8, "%s", "q"), 0);  // already full
  EXPECT_STREQ(buffer, "ab123xy");
}

// The sign does not count as a digit, so "-123" gets no separator. A buffer too small keeps the
// front of the text: 3 bytes hold "1," of "1,234". The lowest signed values are included because
// their magnitude does not fit the signed type, so simply negating them would overflow.
TEST(StrBufferTest, ThousandsSeparators) {
  char buffer[32];
  EXPECT_STREQ(FormatThousandsInt(buffer, 20, 1234567), "1,234,567");
  EXPECT_STREQ(FormatThousandsInt(buffer, 20, -123), "-123");
  EXPECT_STREQ(FormatThousandsInt(buffer, 20, -1234567), "-1,234,567");
  EXPECT_STREQ(FormatThousandsInt(buffer, 20, 0), "0");
  EXPECT_STREQ(FormatThousandsInt(buffer, 20, 123456), "123,456");
  EXPECT_STREQ(FormatThousandsInt(buffer, 3, 1234), "1,");
  EXPECT_STREQ(FormatThousandsInt(buffer, 32, INT32_MIN), "-2,147,483,648");
  EXPECT_STREQ(FormatThousandsUInt(buffer, 32, 4294967295u), "4,294,967,295");
  EXPECT_STREQ(FormatThousandsU64(buffer, 32, 18446744073709551615u), "18,446,744,073,709,551,615");
  EXPECT_STREQ(FormatThousandsI64(buffer, 32, INT64_MIN), "-9,223,372,036,854,775,808");
}

// The edits work in the caller's array. Trimming removes spaces but not tabs, unquoting needs a
// quote at the front but not one at the end, and stripping removes the whole trailing run where
// dropping takes one character. Splitting ends the text at the first separator and returns the
// rest, which the lambda checks itself.
TEST(StrEditTest, InPlaceEdits) {
  struct Case {
    const char* name;
    const char* text;
    void (*run)(char*);
    const char* result;
  } cases[] = {
      {"trim", "  a b  ", [](char* t) { str_trim(t); }, "a b"},
      {"trim keeps tabs", "\ta\t", [](char* t) { str_trim(t); }, "\ta\t"},
      {"trim all", "   ", [](char* t) { str_trim(t); }, ""},
      {"trim_left", "  a ", [](char* t) { str_trim_left(t); }, "a "},
      {"trim_right", "  a ", [](char* t) { str_trim_right(t); }, "  a"},
      {"collapse", "a   b  c ", [](char* t) { str_collapse_spaces(t); }, "a b c "},
      {"remove", "a,b,,c", [](char* t) { str_remove_char(t, ','); }, "abc"},
      {"replace", "a.b.c", [](char* t) { str_replace_char(t, '.', '_'); }, "a_b_c"},
      {"unquote", "\"abc\"", [](char* t) { str_unquote(t); }, "abc"},
      {"unquote open", "\"abc", [](char* t) { str_unquote(t); }, "abc"},
      {"unquote one", "\"", [](char* t) { str_unquote(t); }, ""},
      {"unquote none", "abc\"", [](char* t) { str_unquote(t); }, "abc\""},
      {"strip trailing", "a;;;", [](char* t) { str_strip_trailing_char(t, ';'); }, "a"},
      {"drop last", "a;;", [](char* t) { str_drop_last_char(t, ';'); }, "a;"},
      {"split", "key=val=x", [](char* t) { EXPECT_STREQ(str_split_at(t, '='), "val=x"); }, "key"},
      {"split none", "key", [](char* t) { EXPECT_EQ(str_split_at(t, '='), nullptr); }, "key"},
  };
  for (const Case& c : cases) {
    // The table holds string literals, which must not be written to, so each edit gets a copy.
    char buffer[32];
    std::strcpy(buffer, c.text);
    c.run(buffer);
    EXPECT_STREQ(buffer, c.result) << c.name;
  }
  char text[] = "x;";
  EXPECT_TRUE(str_subst_char(text, ';', ','));
  // The first call left "x,", so there is no ';' to replace and the result is false.
  EXPECT_FALSE(str_subst_char(text, ';', ','));
  EXPECT_EQ(str_drop_last_char(text, ','), 1);
  EXPECT_EQ(str_drop_last_char(text, ','), 0);
  EXPECT_FALSE(str_strip_trailing_char(text, ','));

  // The shared empty string is read-only storage: edits leave it alone.
  char* empty = EmptyString();
  EXPECT_EQ(str_collapse_spaces(empty), EmptyString());
  str_trim(empty);
  str_unquote(empty);
  UnescapeText(empty);

  double a = 1.5, b = -2.0;
  swap_double(&a, &b);
  EXPECT_EQ(a, -2.0);
  EXPECT_EQ(b, 1.5);
}

TEST(StrSearchTest, CountsAndCaseInsensitiveSearches) {
  EXPECT_EQ(str_count_char("a,b,,c", ','), 3);
  EXPECT_EQ(str_count_lines(""), 1);
  // Lines are the line feeds plus one, so the empty text has one line and the two line feeds here
  // give three.
  EXPECT_EQ(str_count_lines("a\r\nb\nc"), 3);

  const char* text = "Voltage V(OUT)";
  EXPECT_EQ(str_stristr(text, "v(out"), text + 8);
  // The two searches differ on an empty search text: this one finds nothing, the other finds the
  // start of the text, unless that text is empty as well.
  EXPECT_EQ(str_stristr(text, ""), nullptr);
  EXPECT_EQ(str_stristr(text, "vx"), nullptr);
  EXPECT_EQ(str_find_nocase(text, "AGE"), text + 4);
  EXPECT_EQ(str_find_nocase(text, ""), text);
  EXPECT_EQ(str_find_nocase("", ""), nullptr);
  EXPECT_EQ(str_find_nocase("ab", "abc"), nullptr);

  std::string far(45, ' ');
  far += "abcQ";
  // 45 spaces and "abc" come before the match, so its index is 48.
  EXPECT_EQ(str_chr_nocase(far.c_str(), 'q'), far.c_str() + 48);
  EXPECT_EQ(str_chr_nocase(far.c_str(), 'z'), nullptr);
}

TEST(StrSearchTest, CaseFoldingTouchesAsciiLettersOnly) {
  EXPECT_TRUE(str_equal_nocase("File:", "fILE:"));
  EXPECT_FALSE(str_equal_nocase("File", "File:"));
  // These two characters differ by 0x20, just as an upper-case letter differs from its lower-case
  // form, and so do the two bytes of the next check. Folding by that bit without a range test
  // would make them equal.
  EXPECT_FALSE(str_equal_nocase("@", "`"));        // next to the letters, not letters
  EXPECT_FALSE(str_equal_nocase("\xe9", "\xc9"));  // bytes above ASCII keep their case
  // Views carry their length, so the comparison must go on past the zero byte in the middle.
  EXPECT_TRUE(str_equal_nocase(std::string_view("a\0b", 3), std::string_view("A\0B", 3)));
  EXPECT_TRUE(str_starts_nocase(".tie a b", ".TIE"));
  EXPECT_TRUE(str_starts_nocase("x", ""));
  EXPECT_FALSE(str_starts_nocase(".TI", ".TIE"));
  EXPECT_FALSE(str_starts_nocase(".TIX", ".TIE"));
  EXPECT_EQ(str_upper_copy("series(a_1)\xe9"), "SERIES(A_1)\xe9");
}

// 0 means a match here. The pattern is tied to the start of the text but not to its end: "ab"
// matches "abc", while "b" does not. A trailing '?' may stand for no character, so "ab?" matches
// "ab", but "ab?x" still needs its x.
TEST(StrSearchTest, Wildcards) {
  const struct {
    const char* pattern;
    const char* text;
    int result;
  } cases[] = {
      {"R1*", "r15", 0}, {"ab", "abc", 0}, {"ab?", "ab", 0},  {"a?c", "abd", 1}, {"a?c", "aXc", 0},
      {"*", "", 0},      {"", "x", 0},     {"ab?x", "ab", 1}, {"a*?", "a", 0},   {"b", "abc", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildcardCompare(c.pattern, c.text), c.result) << c.pattern << " " << c.text;
  // The result is the other way round here: 1 is a match. With 1 as the last argument the pattern
  // is a wildcard, with 0 it is a text to be found anywhere, in any letter case.
  EXPECT_EQ(str_match("Q12", "q1*", 1), 1);
  EXPECT_EQ(str_match("Q12", "x*", 1), 0);
  EXPECT_EQ(str_match("XQ12", "q1", 0), 1);
  EXPECT_EQ(str_match("XQ12", "q3", 0), 0);
}

// Reduces a comparison result to -1, 0 or 1, so that the tests depend on its sign and not on its
// size.
int Sign(int v) { return (v > 0) - (v < 0); }

// Runs of digits compare by value, so "R2" comes before "R10" and "C01" equals "C1". A text that
// ends first comes after the longer one, which puts "abc1" before "abc" and the empty name last.
TEST(StrCompareTest, NaturalOrder) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"R2", "R10", -1},
      {"$x", "1x", -1},
      {"abc1", "abc", -1},
      {"U10", "U9", 1},
      {"", "a", 1},
      {"", "", 0},
      {"r10", "R10", 0},
      {"C1a", "C1b", -1},
      {"C01", "C1", 0},
      {"x2y10", "x2y9", 1},
      {"Q99999999999", "Q2147483647", 0},  // values saturate at the signed 32-bit range
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareNatural(c.a, c.b)), c.sign) << c.a << " " << c.b;
    // Swapping the arguments must flip the sign; sorting with this comparison relies on it.
    EXPECT_EQ(Sign(CompareNatural(c.b, c.a)), -c.sign) << c.b << " " << c.a;
  }
  std::vector<std::string> names = {"R10", "", "C2", "R2", "R1", "$g", "c10"};
  std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
    return CompareNatural(x.c_str(), y.c_str()) < 0;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"$g", "C2", "c10", "R1", "R2", "R10", ""}));
}

TEST(StrCStringTest, QuotesLineEndsAndEscapes) {
  std::string s = "\"quoted\"";
  CStringUnquote(s);
  EXPECT_EQ(s, "quoted");

  // A carriage return followed by a line feed is one line end, but the reverse order is two, so
  // "\n\r" becomes two full pairs. Ends that are already complete must not be doubled.
  const std::pair<const char*, const char*> lineEnds[] = {
      {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"a\rb", "a\r\nb"}, {"\n\r", "\r\n\r\n"}, {"a\r", "a\r\n"},
  };
  for (auto [in, out] : lineEnds) {
    s = in;
    NormalizeLineEnds(s);
    EXPECT_EQ(s, out);
  }

  // The backslash is doubled so that a real one followed by an n cannot be read back as a line
  // end. Unescaping must then restore the text exactly.
  s = "a\\b\r\nc";
  EscapeText(s);
  EXPECT_EQ(s, "a\\\\b\\nc");
  char text[32];
  std::strcpy(text, s.c_str());
  EXPECT_STREQ(UnescapeText(text), "a\\b\r\nc");

  // The two characters of the escape become a carriage return and a line feed, so the text keeps
  // its length and still fills these 5 bytes exactly.
  char pinned[] = {'a', '\\', 'n', 'b', '\0'};
  EXPECT_STREQ(UnescapeText(pinned), "a\r\nb");
  // An unknown escape and a lone backslash at the end are kept as they are.
  char other[] = "a\\tb\\";
  EXPECT_STREQ(UnescapeText(other), "a\\tb\\");
}

}  // namespace
}  // namespace orvx
