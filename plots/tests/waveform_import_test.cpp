// Waveform references of plot expressions: the rewrite of CURVEY and
// IMPORT references and its errors, an IMPORT block chosen by the run's
// temperature with its units line, a curve reference filled from a user
// file the plot wrote, and the lookup (ends, linear, decibels and phase).
#include "plots/waveforms/waveform_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "expr/compiler/expr_opcodes.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

// The second argument becomes the first bracket and the reference's position in refs becomes the
// second, so a scan for record 2 turns its first reference into CURVEY[2][0]. The record keeps
// file and second without their quotes, while text holds the whole reference as it was written.
TEST(WaveformImport, ReferencesAreRewrittenAsCurveAndRecordNumbers) {
  std::string out;
  std::vector<WaveformReference> refs;
  ReferenceError error;
  ASSERT_EQ(ScanWaveformReferences("CURVEY(\"f\",\"V(OUT)\")", 2, &out, &refs, &error), 0);
  EXPECT_EQ(out, "CURVEY[2][0]");
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].kind, kOpCurveY);
  EXPECT_EQ(refs[0].file, "f");
  EXPECT_EQ(refs[0].second, "V(OUT)");
  EXPECT_EQ(refs[0].text, "CURVEY(\"f\",\"V(OUT)\")");

  // The unquoted second part of IMPORT may hold nested parentheses: the scan ends at the one that
  // closes IMPORT itself. Blanks go and letters become capitals there, but the file name keeps its
  // case. The vector still holds the reference of the first scan, so the count of 2 below also
  // shows that a scan replaces old entries.
  ASSERT_EQ(ScanWaveformReferences("2*IMPORT(data.txt, v( out ) + db (x))-WAVEFORMX ( \"a.wav\" , \"1\" )", 0, &out,
                                   &refs, &error),
            0);
  EXPECT_EQ(out, "2*IMPORT[0][0]-WAVEFORMX[0][1]");
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].kind, kOpImport);
  EXPECT_EQ(refs[0].file, "data.txt");
  EXPECT_EQ(refs[0].second, "V(OUT)+DB(X)");
  // WAVEFORMX shares the kind of CURVEX, although the rewritten text keeps the name as it was
  // spelled.
  EXPECT_EQ(refs[1].kind, kOpCurveX);
  EXPECT_EQ(refs[1].file, "a.wav");
  EXPECT_EQ(refs[1].second, "1");

  // Names count only as whole words written in capitals.
  std::size_t length = 0;
  int kind = 0;
  EXPECT_EQ(FindImportReference("MYCURVEY(1)+curvey(\"a\",\"b\")", false, &length, &kind), std::string::npos);
  // The result is the offset of the name, here 2 for the text after "X+"; a blank before the
  // parenthesis is accepted.
  EXPECT_EQ(FindImportReference("X+BUFFER (\"b\")", true, &length, &kind), 2u);
  EXPECT_EQ(kind, kOpBuffer);
}

TEST(WaveformImport, BrokenReferencesNameWhatIsMissing) {
  // The argument is what the message will quote: the single character that was expected, or the
  // reference text itself when a whole part is absent. In "IMPORT(a.txt,V(OUT)" the only closing
  // parenthesis pairs with V(, so IMPORT stays open. A quoted second part of blanks counts as
  // absent.
  struct Case {
    const char* text;
    int message;
    const char* argument;
  } cases[] = {
      {"CURVEY+1", kMsgReferenceWithoutParen, "CURVEY+1"},
      {"CURVEY(\"f\" \"V\")", kMsgReferenceMissingChar, ","},
      {"CURVEY(f,\"V\")", kMsgReferenceMissingChar, "\""},
      {"CURVEY(\"f\",\"V\"", kMsgReferenceMissingClose, ")"},
      {"IMPORT(a.txt,V(OUT)", kMsgReferenceMissingClose, ")"},
      {"IMPORT(a.txt)", kMsgReferenceWithoutSecond, "IMPORT(a.txt)"},
      {"CURVEX(\"f\",\"  \")", kMsgReferenceWithoutSecond, "CURVEX(\"f\",\"  \")"},
  };
  for (const Case& c : cases) {
    std::string out;
    std::vector<WaveformReference> refs;
    ReferenceError error;
    EXPECT_EQ(ScanWaveformReferences(c.text, 0, &out, &refs, &error), c.message) << c.text;
    EXPECT_EQ(error.argument, c.argument) << c.text;
    EXPECT_TRUE(refs.empty());
  }
  std::string out;
  std::vector<WaveformReference> refs;
  ReferenceError error;
  // The parenthesis is present here, but a second part of 300 characters is refused with the same
  // message as an unclosed reference.
  EXPECT_EQ(ScanWaveformReferences("IMPORT(a," + std::string(300, 'X') + ")", 0, &out, &refs, &error),
            kMsgReferenceMissingClose);
}

// Two temperature blocks of a transient numeric output, times in us.
const char* kTwoTemperatures =
    "*** Circuit                Numeric output               Transient ***\n"
    "\n"
    "***************************\n"
    "***  Temperature=27     ***\n"
    "***************************\n"
    "Waveform Values\n"
    "===============\n"
    "         T        V(OUT)\n"
    "      (uS)           (V)\n"
    " 0.00000E+000  1.00000E+000\n"
    " 1.00000E+000  2.00000E+000\n"
    "\n"
    "***************************\n"
    "***  Temperature=50     ***\n"
    "***************************\n"
    "Waveform Values\n"
    "===============\n"
    "         T        V(OUT)\n"
    "      (uS)           (V)\n"
    " 0.00000E+000  5.00000E+000\n"
    " 2.00000E+000  7.00000E+000\n"
    " 4.00000E+000  3.00000E+000\n";

// Both spellings of the X column are listed because a header may use either; the text above says
// T. With requireTitle set, a block is taken only under a title that fits the request.
ImportRequest TransientRequest(double temperature) {
  ImportRequest r;
  r.expression = "V(OUT)";
  r.mainXNames = {"TIME", "T"};
  r.headerNames = 2;
  r.temperature = temperature;
  r.requireTitle = true;
  return r;
}

TEST(WaveformImport, TheBlockOfTheRunsTemperatureIsReadWithItsUnits) {
  WaveformSource record;
  ImportFailure failure;
  // The temperature 50 selects the second block with its three rows, and the units line (uS)
  // scales X, so the stored 2 becomes 2e-6.
  ASSERT_EQ(ReadImportText(kTwoTemperatures, TransientRequest(50), record, &failure), 0);
  ASSERT_EQ(record.pointCount, 3);
  EXPECT_NEAR(record.x[1], 2e-6, 1e-20);
  // A point's value is in the im member of y.
  EXPECT_DOUBLE_EQ(record.y[2].im, 3.0);
  // 1 us lies midway between (0, 5) and (2 us, 7), so linear interpolation gives 5 + 0.5 * 2 = 6.
  EXPECT_NEAR(ImportValueAt(record, 1e-6, 1, false).re, 6.0, 1e-12);
  EXPECT_NEAR(ImportValueAt(record, 9e-6, 1, false).re, 3.0, 1e-12);  // beyond the end: the last point
  // The same record is read into again: the two points of the 27 degree block replace the three it
  // held.
  ASSERT_EQ(ReadImportText(kTwoTemperatures, TransientRequest(27), record, &failure), 0);
  ASSERT_EQ(record.pointCount, 2);
  EXPECT_DOUBLE_EQ(record.y[1].im, 2.0);

  // No block for the temperature; a column missing on a line; a qualifier
  // that no branch has.
  EXPECT_EQ(ReadImportText(kTwoTemperatures, TransientRequest(75), record, &failure), kMsgImportNoData);
  // A failed read leaves no points, so values of the previous block cannot be mistaken for the new
  // result.
  EXPECT_EQ(record.pointCount, 0);
  ImportRequest any = TransientRequest(27);
  // Without this the untitled table in the next check could not be reached, as it has no title to
  // match.
  any.requireTitle = false;
  EXPECT_EQ(ReadImportText("T V(OUT)\n0 1\n1\n", any, record, &failure), kMsgImportPartialLine);
  EXPECT_EQ(failure.column, "V(OUT)");
  // TEMP=27 is matched and used up; the request has no qualifier for RL, so that part of the title
  // is handed back in unmatched.
  EXPECT_EQ(ReadImportText("TEMP=27 RL=5\nT V(OUT)\n0 1\n", any, record, &failure), kMsgImportUnmatchedTitle);
  EXPECT_EQ(failure.unmatched, "RL=5");
  // A title that fits but has no rows below it gets its own message, distinct from the one for a
  // file where no title fits.
  EXPECT_EQ(ReadImportText("TEMP=27\nT V(OUT)\n", any, record, &failure), kMsgImportNoDataTitle);
  record.FreeContents();
}

TEST(WaveformImport, AComplexImportIsInterpolatedInDecibelsAndPhaseAgainstLogF) {
  WaveformSource record;
  // The second argument asks for the z array too, which a complex waveform needs for its imaginary
  // parts.
  ASSERT_EQ(record.AllocData(2, true), 0);
  // 1 at 10 Hz, 100j at 1 kHz: halfway in log f is 40 dB at 45 degrees.
  record.x[0] = 10;
  record.x[1] = 1000;
  // In y the re member repeats X and im holds the real part; the im member of z holds the
  // imaginary part. The points are therefore 1 + 0j and 0 + 100j.
  record.y[0] = {10, 1};
  record.y[1] = {1000, 0};
  record.z[0] = {0, 0};
  record.z[1] = {0, 100};
  // log10 of 100 is 2, midway between 1 and 3. Magnitude goes from 0 dB to 40 dB and phase from 0
  // to 90 degrees, so the result is 20 dB (magnitude 10) at 45 degrees. Interpolating the real and
  // imaginary parts instead would give 0.5 + 50j, with a magnitude near 50.
  const ComplexValue v = ImportValueAt(record, 100, 1, false);
  EXPECT_NEAR(std::hypot(v.re, v.im), 10.0, 1e-9);
  EXPECT_NEAR(std::atan2(v.im, v.re) * 180 / M_PI, 45.0, 1e-9);
  record.FreeContents();
}

TEST(WaveformImport, ACurveReferenceReadsTheLabelledWaveformOfAUserFile) {
  ScratchFolder folder;
  const std::string file = folder.Write(
      "f.usr",
      "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\nWaveformMenu=V(OUT)\n\n[Waveform]\n"
      "Label=V(OUT)\nMainX=T\nLabelX=T\nLabelY=V(OUT)\nFormat=SimpleNoX\nData Point Count=3\n"
      " 0, 1\n 1m, 3\n 2m, -1\n");
  WaveformSource record;
  // The label is found without regard to case: "v(out)" selects the waveform labelled V(OUT).
  ASSERT_EQ(LoadReferenceFile(nullptr, file, "v(out)", "T", false, record), 0);
  ASSERT_EQ(record.pointCount, 3);
  // The third argument picks the axis: 1 returns Y, here midway between 1 and 3, while 0 returns
  // X. At 1.5 ms the X result is 1.5e-3, whereas Y would be 1.
  EXPECT_NEAR(ImportValueAt(record, 0.5e-3, 1, false).re, 2.0, 1e-12);
  EXPECT_NEAR(ImportValueAt(record, 1.5e-3, 0, false).re, 1.5e-3, 1e-15);
  EXPECT_EQ(LoadReferenceFile(nullptr, file, "V(IN)", "T", false, record), kMsgWaveformNotFound);
  record.FreeContents();
}

TEST(WaveformImport, TitleQualifiersAreMatchedWithTheBranch) {
  // Each qualifier lists the names a title may use for it, then the branch's value; either RLOAD
  // or R1 stands for the first one.
  const std::vector<BranchQualifier> steps = {{{"RLOAD", "R1"}, 1000, {}, {}, {}}, {{"CL"}, 1e-9, {}, {}, {}}};
  // rest is what remains of the title once the matched qualifiers are removed. Suffixes count in
  // the comparison, so 1K equals 1000. A title without CASE fits case numbers 0 and 1 but not 3.
  struct Case {
    const char* title;
    int monteCarloCase;
    bool matches;
    const char* rest;
  } cases[] = {
      {"RLOAD=1K CL=1n", 0, true, ""},
      {"R1 1000  MORE", 0, true, "MORE"},          // the short name, a blank for "="
      {"CL=1.0000000000000001e-9", 0, true, ""},  // within 1e-14
      {"RLOAD=2K", 0, false, ""},
      {"* any branch", 0, true, ""},
      {"CASE=3 RLOAD=1000", 3, true, ""},
      {"RLOAD=1000", 3, false, ""},  // without CASE only the first case
      {"RLOAD=1000", 1, true, ""},
      {"CASE=2", 3, false, ""},
  };
  for (const Case& c : cases) {
    std::string rest;
    EXPECT_EQ(MatchBranchQualifiers(c.title, steps, c.monteCarloCase, &rest), c.matches) << c.title;
    if (c.matches) {
      EXPECT_EQ(rest, c.rest) << c.title;
    }
  }

  // The windows' short form of a value that it rounds.
  std::string rest;
  const std::vector<BranchQualifier> rounded = {{{"RLOAD"}, 1234.5, {}, {}, {}}};
  // A title may carry the value just as FormatValueTrim prints it, even if that text has lost
  // digits. Another rounding is refused: 1.2K is 1200, not 1234.5.
  EXPECT_TRUE(MatchBranchQualifiers("RLOAD=" + FormatValueTrim(1234.5), rounded, 0, &rest));
  EXPECT_FALSE(MatchBranchQualifiers("RLOAD=1.2K", rounded, 0, &rest));

  // A stepped run reads the block whose title names the branch's value.
  const char* text =
      "*** Temperature=27 RLOAD=500 ***\nT V(OUT)\n0 1\n1 1\n\n"
      "*** Temperature=27 RLOAD=1000 ***\nT V(OUT)\n0 4\n1 4\n";
  ImportRequest r = TransientRequest(27);
  // Both titles say 27 degrees, so RLOAD alone decides, and 1000 picks the second block. CL is
  // also in the list but in neither title, which does not prevent the match.
  r.qualifiers = steps;
  WaveformSource record;
  ImportFailure failure;
  ASSERT_EQ(ReadImportText(text, r, record, &failure), 0);
  EXPECT_DOUBLE_EQ(record.y[0].im, 4.0);
  record.FreeContents();
}

TEST(WaveformImport, ASecondSweepAndCollectModeMatchTitlesByTheirValues) {
  // A DC run with a second sweep source: a line naming the source is the
  // title of its block, with no temperature.
  const char* text =
      "*** R1=100 ***\nVIN V(OUT)\n0 1\n1 2\n\n"
      "*** R1=200 ***\nVIN V(OUT)\n0 5\n1 6\n";
  ImportRequest r;
  r.expression = "V(OUT)";
  r.mainXNames = {"VIN"};
  r.headerNames = 1;
  r.requireTitle = true;
  BranchQualifier source;
  source.names = {"R1"};
  source.value = 200;
  r.qualifiers = {source};
  // This is an index into qualifiers: entry 0, R1, is the second sweep source, so a line naming it
  // can serve as a title without a temperature.
  r.secondSweepQualifier = 0;
  WaveformSource record;
  ImportFailure failure;
  ASSERT_EQ(ReadImportText(text, r, record, &failure), 0);
  ASSERT_EQ(record.pointCount, 2);
  EXPECT_DOUBLE_EQ(record.y[1].im, 6.0);
  // Neither title has 300, so the read reports no data instead of falling back to another block.
  r.qualifiers[0].value = 300;
  EXPECT_EQ(ReadImportText(text, r, record, &failure), kMsgImportNoData);
  record.FreeContents();

  // Collect mode: each value's position in its list; the case and run
  // numbers are the caller's qualifiers, and the case argument is unused.
  BranchQualifier step, mcCase, run;
  // Here values is filled instead of value, and a title fits if its number occurs anywhere in the
  // list.
  step.names = {"RLOAD"};
  step.values = {500, 1000, 2000};
  mcCase.names = {"CASE"};
  mcCase.values = {1, 2, 3};
  run.names = {"RUN"};
  run.values = {1, 2};
  const std::vector<BranchQualifier> lists = {step, mcCase, run};
  struct Case {
    const char* title;
    bool matches;
    // One entry per qualifier, in the order of lists, with -1 for a qualifier the title does not
    // name. In the first case 2K is at index 2 of {500, 1000, 2000}, and CASE=2 and RUN 2 are each
    // at index 1 of their lists.
    std::vector<int> positions;
    const char* rest;
  } cases[] = {
      {"RLOAD=2K CASE=2 RUN 2 MORE", true, {2, 1, 1}, "MORE"},
      {"RLOAD=500", true, {0, -1, -1}, ""},
      {"RLOAD=3K", false, {}, ""},
      {"RLOAD=1K RUN=3", false, {}, ""},
      {"* every branch", true, {-1, -1, -1}, ""},
  };
  for (const Case& c : cases) {
    std::vector<int> positions;
    std::string rest;
    EXPECT_EQ(MatchBranchQualifiers(c.title, lists, 3, &rest, &positions), c.matches) << c.title;
    if (c.matches) {
      EXPECT_EQ(positions, c.positions) << c.title;
      EXPECT_EQ(rest, c.rest) << c.title;
    }
  }
}

TEST(WaveformImport, ADigitalImportReadsStateLetters) {
  ImportRequest r;
  r.expression = "D(Q)";
  r.mainXNames = {"TIME", "T"};
  r.headerNames = 2;
  r.digital = true;
  WaveformSource record;
  ImportFailure failure;
  // States by their letters; a second point at the same time replaces the
  // first one's state; a letter that is no state reads 0.
  ASSERT_EQ(ReadImportText("T D(Q)\n0 0\n1 1\n2 X\n2 Z\n3 Q\n", r, record, &failure), 0);
  ASSERT_EQ(record.pointCount, 4);
  // The stored numbers are state codes, not the digits in the file: "1" is stored as 3 and Z as 5.
  // Five rows give four points because the two at time 2 merge.
  const double states[] = {0, 3, 5, 0};
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(record.y[k].im, states[k]) << k;
  record.FreeContents();
}

TEST(WaveformImport, EveryBlockOfAFileBecomesFittingTargets) {
  // The sink logs the calls in order as text, so one comparison checks their content and their
  // sequence.
  struct Sink : ImportTargetSink {
    void ClearTargets() override { lines.push_back("clear"); }
    int AddGoal(int kind, const std::string& formula, const std::string& target, int temperature,
                const std::vector<int>& positions) override {
      // The -9 marks an empty position list and so differs from -1, the position of a qualifier
      // that a title does not name.
      lines.push_back(std::to_string(kind) + " " + formula + " " + target + " t" + std::to_string(temperature) +
                      " r" + std::to_string(positions.empty() ? -9 : positions[0]));
      return 0;
    }
    int AddPoint(double x, double y) override {
      points.emplace_back(x, y);
      return 0;
    }
    void AddColumnName(const std::string& name) override { lines.push_back("column " + name); }
    std::vector<std::string> lines;
    std::vector<std::pair<double, double>> points;
  };
  const char* text =
      "*** Temperature=27 RLOAD=1K ***\nT V(OUT)\n(uS) (V)\n1 2\n3 4\n\n"
      "*** Temperature=50 RLOAD=2K ***\nT V(OUT)\n(uS) (MV)\n5 6\n";
  ImportTargetRequest request;
  request.read.expression = "V(OUT)";
  request.read.mainXNames = {"TIME", "T"};
  request.read.headerNames = 2;
  request.read.requireTitle = true;
  BranchQualifier step;
  step.names = {"RLOAD"};
  step.values = {1000, 2000};
  request.read.qualifiers = {step};
  // AddGoal receives a position in this list, not the temperature: 27 shows up as t0 and 50 as t1.
  request.temperatures = {27, 50};
  Sink goals;
  ASSERT_EQ(ReadImportTargets(text, request, goals), 0);
  // Goals keep the units as factors inside the text: X of 1 under (uS) becomes 1*1uS, and 6 under
  // (MV) becomes 6*1e6, so MV is read as mega and not milli.
  const std::vector<std::string> expected = {
      "clear", "2 Y_Level(V(OUT),1,1,1*1uS) 2 t0 r0", "2 Y_Level(V(OUT),1,1,3*1uS) 4 t0 r0",
      "2 Y_Level(V(OUT),1,1,5*1uS) 6*1e6 t1 r1"};
  EXPECT_EQ(goals.lines, expected);

  // The model program takes the values times their factors, appending.
  request.goals = false;
  // Appending suppresses the ClearTargets call, which is why the sink's lines stay empty below.
  request.append = true;
  Sink points;
  ASSERT_EQ(ReadImportTargets(text, request, points), 0);
  EXPECT_TRUE(points.lines.empty());
  ASSERT_EQ(points.points.size(), 3u);
  // Points arrive already multiplied, unlike goals: 5 in uS is 5e-6 and 6 in MV is 6e6.
  EXPECT_NEAR(points.points[2].first, 5e-6, 1e-20);
  EXPECT_DOUBLE_EQ(points.points[2].second, 6e6);

  // An empty expression lists the header's words; no data gives 1311.
  request.read.expression.clear();
  request.listColumns = true;
  Sink columns;
  ASSERT_EQ(ReadImportTargets(text, request, columns), 0);
  // Both blocks have the same header, yet each name is listed once.
  EXPECT_EQ(columns.lines, (std::vector<std::string>{"column T", "column V(OUT)"}));
  request.read.expression = "V(IN)";
  EXPECT_EQ(ReadImportTargets(text, request, columns), kMsgImportNoTargets);
}

}  // namespace
}  // namespace orvx
