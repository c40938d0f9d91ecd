/*
 * Exercises the random generator, short text formatting, the memory figures and the logic of two
 * dialogs, all without a window. Whatever would come from the machine or the user is replaced by a
 * function or a service double: ticks, memory figures, message texts, keys and dialog answers.
 * These replacements are program-wide, so a test has to undo them before the next one runs. For
 * the input dialog, Open prepares a request, RadioChecked changes its mode and Accept stores the
 * answer; the Run functions give 1 for OK and 2 for Cancel.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/utilities/memory_status.h"
#include "core/utilities/random.h"
#include "core/utilities/small_dialogs.h"
#include "core/utilities/small_texts.h"

using namespace orvx;

namespace {

// FixedTick takes no argument, so its value has to live outside it. A test can also move the clock
// on by assigning here.
std::uint32_t g_fixedTick = 1000;
std::uint32_t FixedTick() { return g_fixedTick; }

// Holds the clock still for one scope. The destructor removes the source even when an ASSERT
// leaves the test early. Two of these at once would share one tick value.
struct FixedClock {
  explicit FixedClock(std::uint32_t t) {
    g_fixedTick = t;
    SetRandomTickSource(&FixedTick);
  }
  ~FixedClock() { SetRandomTickSource(nullptr); }
};

}  // namespace

TEST(Random, LinearCongruentialStepsByHand) {
  RandomContext r;
  SetRandomSeed(&r, 1);
  // 1 * 214013 + 2531011 = 2745024; 2745024 >> 16 = 41.
  EXPECT_EQ(NextRandomInt(&r), 41);
  EXPECT_EQ(r.randomState, 2745024u);
  // 2745024 * 214013 + 2531011 = 587473352323; mod 2^32 = 3357800067 = 0xC823F683;
  // >> 16 = 0xC823, & 0x7FFF = 0x4823 = 18467.
  EXPECT_EQ(NextRandomInt(&r), 18467);
  SetRandomSeed(&r, 1);
  // The real form divides by 32767, the largest 15-bit result, so 1.0 itself can occur.
  EXPECT_DOUBLE_EQ(NextRandom(r), 41.0 / 32767.0);

  // Seeding returns the state it replaces, here the one left by a single step from seed 1.
  EXPECT_EQ(SetRandomSeed(&r, 7), static_cast<int>(2745024u));
  r.nominalMode = true;
  // Nominal mode gives the middle of the range: 32767 / 2, rounded down.
  EXPECT_EQ(NextRandomInt(&r), 16383);
  EXPECT_EQ(r.randomState, 7u);  // the nominal mode leaves the seed alone
}

TEST(Random, SeedingInOneTickGivesDistinctSeeds) {
  FixedClock clock(123456);
  RandomContext a, b, c;
  int sa = 0, sb = 0, sc = 0;
  SeedRandom(&a, 0, &sa);
  SeedRandom(&b, 0, &sb);
  // A negative request must still end in a seed that is not negative and differs from the other
  // two, although the tick has not moved.
  SeedRandom(&c, -5, &sc);
  EXPECT_EQ(std::set<int>({sa, sb, sc}).size(), 3u);
  for (int s : {sa, sb, sc}) EXPECT_GE(s, 0);
  EXPECT_EQ(static_cast<int>(a.randomState), sa);

  // A new even tick t gives c = t, halves swapped: 123458 = 0x1E242 -> 0xE2420001.
  g_fixedTick = 123458;
  // With the sign dropped the seed is 0x1DBDFFFF, which is 498991103.
  int seed = 0;
  SeedRandom(&a, 0, &seed);
  // 0xE2420001 is negative as int: its absolute value.
  EXPECT_EQ(seed, -static_cast<int>(0xE2420001u));

  int out = 0;
  EXPECT_EQ(SeedRandom(&a, 99, &out), seed);  // returns the previous seed
  EXPECT_EQ(out, 99);
  EXPECT_EQ(a.randomState, 99u);
}

TEST(SmallTexts, ByteSizesUseTheSizeMessages) {
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  // The unit stands before %1 here, the reverse of the built-in wording, so the order in a result
  // shows which texts were used.
  strings.texts = {{15218, "B %1"}, {15219, "KB %1"}, {15221, "MB %1"}, {15240, "GB %1"}};
  Services::SetStrings(&strings);
  struct Case {
    std::uint64_t n;
    const char* text;
  };
  // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, stays in KB and
  // shows as 1024.0. KB has one decimal, MB and GB have two. Nothing larger than GB is used, so 5
  // * 2^40 bytes become 5120.00 GB.
  for (const Case& c : {Case{0, "B 0"}, Case{1023, "B 1023"}, Case{1024, "KB 1.0"},
                        Case{1048575, "KB 1024.0"}, Case{1048576, "MB 1.00"}, Case{1572864, "MB 1.50"},
                        Case{1ull << 30, "GB 1.00"}, Case{5ull << 40, "GB 5120.00"}}) {
    std::string out;
    FormatByteSize(out, c.n);
    EXPECT_EQ(out, c.text) << c.n;
  }
  Services::SetStrings(nullptr);  // the program's own wording
  std::string out;
  FormatByteSize32(out, 2048);
  EXPECT_EQ(out, "2.0 KB");
}

TEST(SmallTexts, OrdinalsAndRectangles) {
  struct Case {
    int n;
    const char* text;
  };
  // 11, 12 and 13 take "th" in spite of their last digit, while 21 and 102 go by it. Zero has a
  // word of its own.
  for (const Case& c :
       {Case{0, "none"}, Case{1, "1st"}, Case{2, "2nd"}, Case{3, "3rd"}, Case{4, "4th"}, Case{11, "11th"},
        Case{12, "12th"}, Case{13, "13th"}, Case{21, "21st"}, Case{102, "102nd"}, Case{-1, "-1th"}}) {
    char buffer[16];
    OrdinalText(buffer, sizeof buffer, c.n);
    EXPECT_STREQ(buffer, c.text) << c.n;
  }
  // Three bytes hold two digits and the ending zero: the suffix is cut, but the text is still
  // terminated.
  char tiny[3];
  OrdinalText(tiny, sizeof tiny, 21);
  EXPECT_STREQ(tiny, "21");

  // Right and bottom edges do not belong to a rectangle, so sharing x = 10 is no overlap. The last
  // one lies within a but has no width, and so meets nothing.
  RECT a{0, 0, 10, 10}, touching{10, 0, 20, 10}, overlapping{9, 9, 20, 20}, empty{5, 5, 5, 8};
  EXPECT_EQ(RectsIntersect(&a, &overlapping), 1);
  EXPECT_EQ(RectsIntersect(&a, &touching), 0);
  EXPECT_EQ(RectsIntersect(&a, &empty), 0);
}

TEST(SmallTexts, KeyDrainAsksTheKeyService) {
  ScopedServicesReset reset;
  // 0 means that no key came, both here without scripted keys and below once the script is used
  // up.
  EXPECT_EQ(PumpMessagesUntilKey(), 0);
  doubles::ScriptedKeys keys;
  keys.keys = {27};
  Services::SetKeys(&keys);
  EXPECT_EQ(PumpMessagesUntilKey(), 27);
  EXPECT_EQ(PumpMessagesUntilKey(), 0);
}

TEST(MemoryStatus, FilledRecordIsConsistent) {
  MemoryStatus m;
  ASSERT_EQ(GetMemoryStatus(&m), 1);
  EXPECT_EQ(m.length, 64u);
  // The figures depend on the machine that runs the test, so only relations between them can be
  // checked.
  EXPECT_GT(m.totalPhys, 0u);
  EXPECT_LE(m.availPhys, m.totalPhys);
  EXPECT_LE(m.memoryLoad, 100u);
  EXPECT_GE(m.totalPageFile, m.totalPhys);
  EXPECT_LE(m.availVirtual, m.totalVirtual);
  EXPECT_EQ(GetMemoryStatus(nullptr), 0);
}

TEST(MemoryStatus, ProviderReplacesTheSystemFigures) {
  SetMemoryStatusProvider([](MemoryStatus* r) {
    *r = MemoryStatus{};
    r->availVirtual = 7;
    r->availPageFile = 5;
    return 1;
  });
  MemoryStatus m;
  EXPECT_EQ(QueryMemoryStatus(&m), 1);
  EXPECT_EQ(AvailableMemory(m), 5u);  // the smaller figure counts
  // Null brings the system figures back, for the checks below and for later tests.
  SetMemoryStatusProvider(nullptr);
  ASSERT_EQ(QueryMemoryStatus(&m), 1);
  EXPECT_EQ(m.length, 64u);
  EXPECT_LE(AvailableMemory(m), m.availVirtual);
}

TEST(InputDialog, RadioModesAndReadBack) {
  struct Case {
    int templateId;
    int choice;
    int radio;
  };
  // Open returns the id of the button to check. The same choice maps to different buttons: 'e' is
  // 3115 in template 3112 but 3116 in 3114. Template 261 yields no button, hence 0.
  for (const Case& c :
       {Case{3111, 'o', 3116}, Case{3111, 'i', 3115}, Case{3112, 'e', 3115}, Case{3112, 'r', 3116},
        Case{3114, 'e', 3116}, Case{3114, 'r', 3117}, Case{261, 'e', 0}}) {
    InputRequest r;
    r.templateId = c.templateId;
    r.choice = c.choice;
    EXPECT_EQ(input_dialog::Open(r), c.radio) << c.templateId << " " << char(c.choice);
  }

  InputRequest r;
  r.templateId = 3114;
  r.flags = kInputSecondField | kInputOwnFont;
  r.font.style = 0x7F;
  r.textSize = 4;
  input_dialog::Open(r);
  EXPECT_EQ(r.font.style, 0x0F);                      // rotations cleared
  // RadioChecked does more than answer: it also switches templateId between 3113 and 3114. The
  // order of the two calls matters, since Accept below runs in the mode the last one left.
  EXPECT_EQ(input_dialog::RadioChecked(r, 3115), 1);  // second field shown, mode 3113
  EXPECT_EQ(r.templateId, 3113);
  EXPECT_EQ(input_dialog::RadioChecked(r, 3117), 0);
  EXPECT_EQ(r.templateId, 3114);
  input_dialog::Accept(r, "abcdef", "second", 3117);
  EXPECT_EQ(r.text, "abc");  // at most textSize - 1
  EXPECT_EQ(r.text2, "second");
  EXPECT_EQ(r.choice, 'r');

  InputRequest readOnly;
  readOnly.text = "keep";
  readOnly.flags = kInputReadOnly;
  readOnly.templateId = 3111;
  // Read-only protects the text but not the choice, so button 3115 is still stored as 'i'.
  input_dialog::Accept(readOnly, "typed over", "", 3115);
  EXPECT_EQ(readOnly.text, "keep");
  EXPECT_EQ(readOnly.choice, 'i');
  EXPECT_EQ(input_dialog::HelpContext(readOnly), 3111);
  readOnly.flags |= kInputHelpId;
  readOnly.helpId = 77;
  EXPECT_EQ(input_dialog::HelpContext(readOnly), 77);
}

TEST(InputDialog, RunsThroughTheDialogServiceAndFrees) {
  ScopedServicesReset reset;
  InputRequest r;
  InputRequest::Init(&r);
  r.text = "old";
  EXPECT_EQ(RunEditTextDialog(&r), 2);  // headless: Cancel, nothing changed
  EXPECT_EQ(r.text, "old");

  doubles::ScriptedDialogs dialogs;
  dialogs.editText = [](InputRequest& q) { input_dialog::Accept(q, "new", "", 0); };
  Services::SetDialogs(&dialogs);
  EXPECT_EQ(RunEditTextDialog(&r), 1);
  EXPECT_EQ(r.text, "new");
  POINT store;
  // These two point to a local variable and a literal. Free must therefore only drop the pointers
  // and not release what they point to.
  r.positionStore = &store;
  r.caption = "c";
  InputRequest::Free(&r);
  EXPECT_TRUE(r.text.empty());
  EXPECT_EQ(r.positionStore, nullptr);
  EXPECT_EQ(r.caption, nullptr);
}

TEST(ListSelectDialog, InitialSelectionAndResult) {
  ListSelectRequest r;
  r.items = {"Page 1", "Page 2", "Page 3"};
  auto entries = list_select_dialog::Entries(r);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].itemData, 2);

  // Each row gives the item it shows: row 0 shows item 2, row 1 item 0 and row 2 item 1.
  const std::vector<int> sorted = {2, 0, 1};  // list order shown by a sorted list box
  EXPECT_TRUE(list_select_dialog::InitialSelection(r, sorted).empty());
  // The initial index is used as a row and not looked up in sorted; item 1 would be row 2.
  r.initialIndex = 1;
  EXPECT_EQ(list_select_dialog::InitialSelection(r, sorted), std::vector<int>({1}));
  r.selectAll = 1;
  EXPECT_EQ(list_select_dialog::InitialSelection(r, sorted), std::vector<int>({0, 1, 2}));

  list_select_dialog::Accept(r, {0, 2}, sorted);
  EXPECT_EQ(r.selection, std::vector<int>({0, 2}));
  // Without this flag the rows are stored as selected. With it they are looked up in sorted, so
  // rows 0 and 2 become items 2 and 1.
  r.flags = kListSelectItemIndexes;
  list_select_dialog::Accept(r, {0, 2}, sorted);
  EXPECT_EQ(r.selection, std::vector<int>({2, 1}));
  list_select_dialog::Accept(r, {}, sorted);
  EXPECT_TRUE(r.selection.empty());  // OK with nothing selected

  // A dialog unit is a quarter of the base unit: the middle of 200 pixels
  // with base unit 8 is 50 units.
  EXPECT_EQ(list_select_dialog::MiddleTabStop(200, 8), 50);
  // A base unit of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(list_select_dialog::MiddleTabStop(200, 0), 0);

  ScopedServicesReset reset;
  EXPECT_EQ(RunListSelectDialog(&r), 2);
}
