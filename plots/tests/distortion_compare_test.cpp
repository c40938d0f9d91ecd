/*
 * Exercises the comparison of a distortion run's numeric output with a reference text. The fixture
 * writes both texts to a scratch folder, runs CompareDistortionOutput on the two paths and hands
 * back the differences it collected. Cases run from single rows through skipped lines and the cap
 * on reports to files of unequal length and files that can't be read. A recording report host
 * stands in for the user interface, so messages can be inspected.
 */
#include "plots/distortion/distortion_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

// H2V appears in no table here, so a title line need not hold every word.
const std::vector<std::string> kWords = {"THDV", "VOUT", "H2V"};
// Titles and units sit on two lines and are joined by column, which gives names such as THDV(%) in
// the reports.
const std::string kHead = "TITLE\r\n* F0=1k RLoad=50\r\n  THDV VOUT\r\n  (%) (dB)\r\n";

class DistCompare : public ::testing::Test {
 protected:
  // The host is a member of the fixture, so TearDown must clear the pointer before the fixture is
  // destroyed.
  void SetUp() override { Services::SetReportHost(&host); }
  void TearDown() override { Services::SetReportHost(nullptr); }
  // Compares the output text with the reference text.
  std::vector<std::string> Differences(const std::string& output, const std::string& reference,
                                       int expectedResult = 0) {
    const std::string a = folder.Write("amp.HWNO", output);
    const std::string b = folder.Write("amp.HWNO.Perf", reference);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(CompareDistortionOutput(kWords, a, b, kDistCompareTolerance, &result), expectedResult);
    return result.differences;
  }
  testing::ScratchFolder folder;
  doubles::RecordingReportHost host;
  // Shared by successive calls in one test, which expect only the latest comparison's findings in
  // it.
  DistCompareResult result;
};

// Each row pair yields at most one entry: columns that differ are joined by a newline within it.
TEST_F(DistCompare, ValuesWithinToleranceAndReportedDifferences) {
  struct Case {
    const char* row;
    const char* reference;
    std::vector<std::string> expected;
  } cases[] = {
      {" 1.000e-3 2.00", " 1.0005e-3 2.00", {}},                        // relative difference 5e-4
      {" 1.000e-3 2.00", " -1e-3 2.00", {"THDV(%) 1.000e-3 vs -1e-3"}},  // sign change
      {" 0 2.00", " 1e-20 2.00", {"THDV(%) 0 vs 1e-20"}},                // relative difference 1
      {" 1 2.00 7", " 1 2.00 8", {}},                                    // words past the titles
      {" 1 2m", " 1 0.002", {}},                                         // values, not texts
      {" 1 2", " 2 4", {"THDV(%) 1 vs 2\nVOUT(dB) 2 vs 4"}},
      {" 1 n/a", " 1 2", {"VOUT(dB) n/a vs 2"}},  // a word that is no value
      {" 1 2", " 1", {"VOUT(dB) 2 vs "}},         // a column the reference lacks
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Differences(kHead + c.row + "\r\n", kHead + c.reference + "\r\n"), c.expected) << c.row;
    EXPECT_FALSE(result.filesDontMatch);
  }
}

TEST_F(DistCompare, LinesOutsideTheTables) {
  // Lines before the first title line, blank lines, comments and pairs of
  // "***" lines play no part; a "***" line against another is compared.
  const std::string output = "other title\n" + kHead + "\n; note\n*** case 1\n 1 2\n*** x\n";
  // After the skipped lines, "*** x" meets the second " 1 2", so its words are reported as THDV
  // and VOUT values.
  const std::string reference = kHead + "*** case one\n 1 2\n 1 2\n";
  EXPECT_EQ(Differences(output, reference), (std::vector<std::string>{"THDV(%) *** vs 1\nVOUT(dB) x vs 2"}));
  // Until both title lines are known, differing lines are reported whole.
  const std::string changed = "  THDV VOUT\n  (%) (dBm)\n 2 2\n";
  EXPECT_EQ(Differences(kHead + " 1 2\n", changed),
            (std::vector<std::string>{"  (%) (dB)\n  (%) (dBm)", " 1 2\n 2 2"}));
  EXPECT_EQ(Differences("no table\n", "no table either\n"), std::vector<std::string>{});
}

TEST_F(DistCompare, ReportsAreCutAtTwenty) {
  std::string output = kHead, reference = kHead;
  for (int i = 0; i < 30; ++i) {
    output += " 1 2\n";
    reference += " 3 2\n";
  }
  // Drops the five characters of " 3 2\n", leaving 29 rows against 30. The comparison stops at its
  // twentieth difference, so the missing row never sets filesDontMatch.
  reference.resize(reference.size() - 5);  // one row short: not reached
  EXPECT_EQ(Differences(output, reference).size(), 20u);
  EXPECT_FALSE(result.filesDontMatch);
}

TEST_F(DistCompare, AShorterFileFailsTheCheck) {
  const std::string table = " 1 2\n\n* F0=2k RLoad=50\n  THDV VOUT\n  (%) (dB)\n 3 4\n";
  const std::vector<std::string> differences = Differences(kHead + table, kHead + " 1 2\n");
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0], "Files don't match * F0=2k RLoad=50 ");
  EXPECT_TRUE(result.filesDontMatch);
  // The same mismatch with the longer text as reference.
  EXPECT_EQ(Differences(kHead + " 1 2\n", kHead + table).size(), 1u);
  EXPECT_TRUE(result.filesDontMatch);
}

TEST_F(DistCompare, UnreadableFilesReturnOne) {
  const std::string a = folder.Write("amp.HWNO", kHead);
  const std::string missing = folder.Path("amp.HWNO.Perf");
  EXPECT_EQ(CompareDistortionOutput(kWords, a, missing, kDistCompareTolerance, &result), 1);
  EXPECT_EQ(CompareDistortionOutput(kWords, missing, a, kDistCompareTolerance, &result), 1);
  // Gathers every channel of the host, so the test holds whichever one carries the message.
  std::string reported;
  for (const auto& e : host.errorWindow) reported += e.text;
  for (const auto& d : host.dialogs) reported += d.formattedText + d.text;
  for (const auto& b : host.systemBoxes) reported += b;
  for (const auto& b : host.batch) reported += b;
  EXPECT_NE(reported.find(missing), std::string::npos) << reported;
}

}  // namespace
}  // namespace orvx
