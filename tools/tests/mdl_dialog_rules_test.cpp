// What the model program window's dialogs decide without a window: the
// parameter step runs, the part search, the manual scale's ranges, the
// parts list's copy and delete, curve entries and export separators.
#include "tools/model/mdl_dialog_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvx {
namespace {

// Every value a run shows: the start, each step, then what the value is
// once the run has ended.
std::vector<double> Steps(double from, double to, double step, bool multiply, double saved) {
  MdlStepRun run;
  double p = saved;
  std::vector<double> shown;
  if (run.Start(p, from, to, step, multiply) != MdlStepRun::kStarted) return shown;
  shown.push_back(p);
  for (int i = 0; i < 100 && run.Next(p); ++i) shown.push_back(p);
  shown.push_back(p);
  EXPECT_FALSE(run.stepping);
  return shown;
}

TEST(MdlStepRunTest, RunsThroughTheRangeAndPutsTheValueBack) {
  // From 10 to 1 by adding 2: the ends are ordered first.
  EXPECT_EQ(Steps(10, 1, 2, false, 42), (std::vector<double>{1, 3, 5, 7, 9, 42}));
  EXPECT_EQ(Steps(1, 1000, 10, true, 42), (std::vector<double>{1, 10, 100, 1000, 42}));
  // A negative step counts by its size.
  EXPECT_EQ(Steps(0, 1, -0.5, false, 7), (std::vector<double>{0, 0.5, 1, 7}));
}

TEST(MdlStepRunTest, RefusesRunsThatCannotStepOrEndAndCancelRestores) {
  MdlStepRun run;
  double p = 5;
  EXPECT_EQ(run.Start(p, 1, 10, 0, false), MdlStepRun::kZeroStep);
  // Multiplying by at most 1, or from zero, would never pass the end.
  EXPECT_EQ(run.Start(p, 1, 10, 1, true), MdlStepRun::kNeverEnds);
  EXPECT_EQ(run.Start(p, 1, 10, -0.5, true), MdlStepRun::kNeverEnds);
  EXPECT_EQ(run.Start(p, 0, 10, 2, true), MdlStepRun::kNeverEnds);
  EXPECT_FALSE(run.stepping);
  EXPECT_EQ(p, 5);
  ASSERT_EQ(run.Start(p, 1, 10, 2, false), MdlStepRun::kStarted);
  run.Next(p);
  EXPECT_EQ(p, 3);
  run.Stop(p);
  EXPECT_EQ(p, 5);
  EXPECT_FALSE(run.stepping);
}

class MdlFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* rows[][4] = {{"D1N4148", "bench", "fast switch", "ann"},
                             {"Q2N2222", "", "general purpose", "bob"},
                             {"BAT54", "sheet", "", "ann"}};
    for (const auto& r : rows) {
      MdlPart* p = doc.AddPart();
      p->name = r[0];
      p->source = r[1];
      p->memo = r[2];
      p->author = r[3];
    }
  }
  std::vector<std::string> Entries(const std::string& text, int field, bool wildcard) {
    std::vector<std::string> entries;
    for (const MdlFoundPart& f : FindMdlParts(doc, text, field, wildcard)) entries.push_back(f.entry);
    return entries;
  }
  CMDLDoc doc;
};

TEST_F(MdlFindTest, ListsNamesAndTheMatchingTextOfOtherFields) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Entries("  2n2222 ", kFindName, false), (V{"Q2N2222"}));
  // A memo that matches while the name does not: name, tab, [memo].
  EXPECT_EQ(Entries("PURPOSE", kFindAll, false), (V{"Q2N2222\t[general purpose]"}));
  // The name is tested first and wins.
  EXPECT_EQ(Entries("b", kFindAll, false), (V{"D1N4148\t[bench]", "Q2N2222\t[bob]", "BAT54"}));
  // An empty text lists the parts whose field is not empty.
  EXPECT_EQ(Entries("", kFindSource, false), (V{"D1N4148\t[bench]", "BAT54\t[sheet]"}));
  EXPECT_EQ(Entries("d1n*", kFindName, true), (V{"D1N4148"}));
  EXPECT_EQ(Entries("1n*", kFindName, true), V{});
  EXPECT_EQ(Entries("zener", kFindAll, false), V{});
}

TEST(MdlManualRangesTest, RefusesEqualEndsAndNonPositiveLogarithmicEnds) {
  MdlGraph graph;
  struct Case {
    int logFlags;
    const char* texts[4];
    bool good;
  } cases[] = {
      {2, {"0", "10", "1", "2"}, false},   // log x from 0
      {0, {"-1", "1", "1", "2"}, true},    // linear x around 0
      {0, {"1", "1", "1", "2"}, false},    // equal x ends
      {1, {"1", "2", "1m", "-3"}, false},  // log y below 0
      {1, {"1", "2", "1m", "1k"}, true},  {0, {"1", "2", "5", "5"}, false},
  };
  for (const Case& c : cases) {
    graph.logFlags = c.logFlags;
    const std::string texts[4] = {c.texts[0], c.texts[1], c.texts[2], c.texts[3]};
    EXPECT_EQ(MdlManualRangesGood(graph, texts), c.good) << c.texts[0] << " " << c.logFlags;
  }
}

TEST(MdlPartsListTest, CopyAppendsAndDeleteHandsTheCurrentPartOn) {
  CMDLDoc a, b;
  for (const char* name : {"P1", "P2", "P3"}) b.AddPart()->name = name;
  b.currentPart = b.Part(1);
  CopyMdlPartsInto(a, {b.Part(0), b.Part(2)});
  ASSERT_EQ(a.PartCount(), 2);
  EXPECT_EQ(a.Part(1)->name, "P3");
  EXPECT_EQ(a.currentPart, a.Part(0));
  EXPECT_TRUE(a.modified);
  // Copying a document's parts into itself.
  CopyMdlPartsInto(b, {b.Part(0)});
  EXPECT_EQ(b.PartCount(), 4);
  EXPECT_EQ(b.Part(3)->name, "P1");
  // The current part's follower becomes current.
  DeleteMdlParts(b, {b.Part(1)});
  EXPECT_EQ(b.currentPart->name, "P3");
  // Deleting the current last part leaves the first current.
  b.currentPart = b.Part(2);
  DeleteMdlParts(b, {b.Part(2)});
  EXPECT_EQ(b.currentPart, b.Part(0));
  DeleteMdlParts(b, {b.Part(0), b.Part(1)});
  EXPECT_EQ(b.PartCount(), 0);
  EXPECT_EQ(b.currentPart, nullptr);
}

TEST(MdlCurveEntryTest, EntriesAreKeptOnceAndSplitAtTheFirstVs) {
  std::vector<std::string> entries;
  EXPECT_EQ(AddMdlCurveEntry(entries, "DCINPUT1", "V(2)"), 0);
  EXPECT_EQ(AddMdlCurveEntry(entries, "DCINPUT1", "V(2)"), -1);
  EXPECT_EQ(AddMdlCurveEntry(entries, "T", "I(D1) vs. x"), 1);
  std::string x, y;
  ASSERT_TRUE(SplitMdlCurveEntry(entries[1], &x, &y));
  EXPECT_EQ(x, "T");
  EXPECT_EQ(y, "I(D1) vs. x");
  EXPECT_FALSE(SplitMdlCurveEntry("T", &x, &y));
}

TEST(MdlExportChoiceTest, SeparatorsAndTheProposedFile) {
  for (char c : {'\t', ';', ',', ' '}) EXPECT_EQ(MdlSeparatorOfRadio(MdlSeparatorRadio(c), ""), c);
  EXPECT_EQ(MdlSeparatorRadio('|'), 4);
  EXPECT_EQ(MdlSeparatorOfRadio(4, "|"), '|');
  EXPECT_EQ(MdlSeparatorOfRadio(4, ""), ' ');  // an empty other edit is a blank
  EXPECT_EQ(MdlDefaultExportFile("/data/diode.mdl"), "/data/diode.txt");
  EXPECT_EQ(MdlDefaultExportFile("/data.d/diode"), "/data.d/diode.txt");
}

}  // namespace
}  // namespace orvx
