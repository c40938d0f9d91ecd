// The per-branch blocks of the numeric output: the framed branch title and
// the sampled "Waveform Values" tables of two curves stored by hand in a
// transient plot document (layouts, shared X columns, interpolation between
// stored points, a single row, headings with units).
#include "plots/numeric_output/waveform_values.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/compiler/final_pass.h"
#include "expr/tests/calculator_expressions.h"
#include "plots/numeric_output/final_rewrite.h"
#include "plots/numeric_output/monte_carlo_report.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/tests/branch_output_fixture.h"

namespace orvx {
namespace {

class WaveformValues : public testing_support::BranchOutputFixture {
 protected:
  void SetUp() override {
    BranchOutputFixture::SetUp();
    NumericOutputSettings& s = plot.numericOut.settings;
    s.write = s.values = s.waveformHeader = s.branchHeader = 1;
    plot.numericOut.waveformPrinting = 1;

    // V(A) = 2000 t stored at T = 0, 0.4m, 1m; V(B) = 5 at the same times.
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 2), 0);
    plot.recordCount = 2;
    plot.pointStore.columnCount = 5;
    ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
    const double times[] = {0, 0.4e-3, 1e-3};
    const char* names[] = {"V(A)", "V(B)"};
    for (int c = 0; c < 2; ++c) {
      PlotWaveform& w = plot.plotRecords[c];
      w.expressionText[0] = "T";
      w.expressionText[1] = names[c];
      w.axisMark[0] = 'T';
      w.xColumn = 1 + 2 * c;
      w.yColumn = 2 + 2 * c;
      w.numOutPrintY = 1;
      w.lastPoint = {2};
      for (int axis = 0; axis < 2; ++axis) SetFormatSpec(&w.numberFormats[2][axis], "3E");
      for (int i = 0; i < 3; ++i) {
        const double y = c == 0 ? 2000 * times[i] : 5.0;
        plot.SetPointValue(context, w.xColumn, i, &times[i]);
        plot.SetPointValue(context, w.yColumn, i, &y);
      }
    }
    plot.plotRecords[0].scaleUnit[1] = "V";
  }
};

// One table row: a leading blank, then each cell after a blank (the
// delimiter), right-aligned in 11 characters ("3E" values: digits + 8).
std::string Row(std::initializer_list<const char*> cells) {
  std::string line = " ";
  for (const char* cell : cells) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %11s", cell);
    line += buffer;
  }
  return line + "\n";
}

TEST_F(WaveformValues, HorizontalLayoutSharesTheXColumnAndInterpolates) {
  WriteWaveformValues(plot, *context, 3, 3);
  EXPECT_EQ(Written(), "Waveform Values\n===============\n" + Row({"T", "V(A)", "V(B)"}) +
                           Row({"", "(V)", ""}) + Row({"0.000E00", "0.000E00", "5.000E00"}) +
                           Row({"5.000E-04", "1.000E00", "5.000E00"}) +
                           Row({"1.000E-03", "2.000E00", "5.000E00"}) + "\n");
}

TEST_F(WaveformValues, LayoutsAndASingleRow) {
  struct Case {
    int layout;
    int points;
    std::string expected;
  } cases[] = {
      // Alternate: every curve's X column gets a table of its own; one
      // point is the row at the end of the range.
      {kLayoutVerticalAlternate, 1,
       Row({"T"}) + Row({"1.000E-03"}) + "\n" + Row({"V(A)"}) + Row({"(V)"}) + Row({"2.000E00"}) + "\n" +
           Row({"T"}) + Row({"1.000E-03"}) + "\n" + Row({"V(B)"}) + Row({"5.000E00"}) + "\n"},
      // Pairs: one table per curve with both its columns.
      {kLayoutVerticalPairs, 2,
       Row({"T", "V(A)"}) + Row({"", "(V)"}) + Row({"0.000E00", "0.000E00"}) +
           Row({"1.000E-03", "2.000E00"}) + "\n" + Row({"T", "V(B)"}) + Row({"0.000E00", "5.000E00"}) +
           Row({"1.000E-03", "5.000E00"}) + "\n"},
  };
  for (const Case& c : cases) {
    plot.numericOut.settings.columnFormat = c.layout;
    std::fclose(file);
    file = std::tmpfile();
    context->outputFile = file;
    WriteWaveformValues(plot, *context, c.points, c.points);
    EXPECT_EQ(Written(), "Waveform Values\n===============\n" + c.expected) << "layout " << c.layout;
  }
}

TEST_F(WaveformValues, UserLimitsAreOrderedClippedOrReported) {
  struct Case {
    const char *low, *high;
    std::string rows;
  } cases[] = {
      // Swapped limits give the same table; a limit outside the run is
      // clipped to the run's range.
      {"1e-3", "0.2e-3",
       Row({"2.000E-04", "4.000E-01", "5.000E00"}) + Row({"1.000E-03", "2.000E00", "5.000E00"})},
      {"-5", "0.6e-3",
       Row({"0.000E00", "0.000E00", "5.000E00"}) + Row({"6.000E-04", "1.200E00", "5.000E00"})},
  };
  for (const Case& c : cases) {
    plot.numericOut.settings.low = c.low;
    plot.numericOut.settings.high = c.high;
    std::fclose(file);
    file = std::tmpfile();
    context->outputFile = file;
    WriteWaveformValues(plot, *context, 2, 2);
    EXPECT_EQ(Written(), "Waveform Values\n===============\n" + Row({"T", "V(A)", "V(B)"}) +
                             Row({"", "(V)", ""}) + c.rows + "\n")
        << c.low << " " << c.high;
  }
  // A limit that does not evaluate: its name and the error, no rows.
  plot.numericOut.settings.low = "1+";
  std::fclose(file);
  file = std::tmpfile();
  context->outputFile = file;
  WriteWaveformValues(plot, *context, 2, 2);
  const std::string text = Written();
  EXPECT_NE(text.find(Row({"", "(V)", ""}) + "Low Range "), std::string::npos) << text;
  EXPECT_EQ(text.find("E00"), std::string::npos) << text;
}

TEST_F(WaveformValues, DcSweepHeadingLosesTheKindWord) {
  plot.analysisKind = kAnalysisDC;
  struct Case {
    int kind;
    const char* name;
    const char* shown;
  } cases[] = {{kSweepParameter, "PARAM RVAL", "RVAL"},
               {kSweepModelParameter, "NMOS NM(VTO)", "NM(VTO)"},
               {kSweepComponent, "V1", "V1"}};
  for (const Case& c : cases) {
    plot.sweepName = c.name;
    plot.sweepKind[0] = c.kind;
    for (int i = 0; i < 2; ++i) plot.plotRecords[i].expressionText[0] = c.name;
    std::fclose(file);
    file = std::tmpfile();
    WriteColumnHeadings(plot, file, false, false, -1, -1);
    EXPECT_EQ(Written(), std::string("  ") + c.shown + " V(A) V(B)\n   (V) \n") << c.name;
  }
}

TEST_F(WaveformValues, NothingWithoutItsSwitchesOrStoredPoints) {
  plot.numericOut.settings.values = 0;
  WriteWaveformValues(plot, *context, 3, 3);
  EXPECT_EQ(Written(), "");
  plot.numericOut.settings.values = 1;
  plot.numericOut.settings.waveformHeader = 0;
  for (int i = 0; i < 2; ++i) plot.plotRecords[i].lastPoint = {-1};
  WriteWaveformValues(plot, *context, 3, 3);
  EXPECT_EQ(Written(), "");
}

TEST_F(WaveformValues, DistortionBranchTitlesShowLoadNoiseAndDescription) {
  plot.analysisKind = kAnalysisHmDistortion;  // harmonic distortion
  // Without the distortion layer: a load of 0 and no noise.
  std::string title = BuildBranchTitle(plot, *context, 1, 0);
  EXPECT_NE(title.find(" RLoad=0 "), std::string::npos) << title;
  EXPECT_NE(title.find(" Vnoise(RMS)=0 "), std::string::npos) << title;
  SetDistortionTitleSource([](CG2DDoc&, CThread&, int branch, DistortionTitleValues* out) {
    out->loadResistance = 50;
    out->noise = 1e-3 * (branch + 1);
    out->description = "THD of V(OUT)";
  });
  title = BuildBranchTitle(plot, *context, 1, 1);
  SetDistortionTitleSource(nullptr);
  for (const char* line : {"RLoad=50", "Vnoise(RMS)=0.002", "Vnoise=0.00282843", "THD of V(OUT)"})
    EXPECT_NE(title.find(std::string(" ") + line + " "), std::string::npos) << line << "\n" << title;
  // A transient run's title has none of them.
  plot.analysisKind = kAnalysisTransient;
  EXPECT_EQ(BuildBranchTitle(plot, *context, 1, 0).find("RLoad"), std::string::npos);
}

TEST(BranchTitle, FramedAtTwoThirdsOfThePageWidth) {
  // 2 x 80 / 3 - 8 = 45 wide; a 20-character line is centred in it.
  const std::string title = FrameBranchTitle("Temperature=27 Case1\n", 80);
  const std::string row(53, '*');
  EXPECT_EQ(title, "\n" + row + "\n*** " + std::string(12, ' ') + "Temperature=27 Case1" +
                       std::string(13, ' ') + " ***\n" + row + "\n");
  // A longer line widens the frame; blank lines and surrounding blanks go.
  const std::string wide = FrameBranchTitle("  " + std::string(60, 'x') + "  \n\nR1=1k", 80);
  EXPECT_EQ(wide, "\n" + std::string(68, '*') + "\n*** " + std::string(60, 'x') + " ***\n*** " +
                      std::string(27, ' ') + "R1=1k" + std::string(28, ' ') + " ***\n" +
                      std::string(68, '*') + "\n");
}

TEST(UnitTexts, ScaleAndUnitOfAColumn) {
  PlotWaveform w;
  EXPECT_EQ(ColumnUnitText(w, 1), "");
  w.unitText[1] = "m";
  w.scaleUnit[1] = "V";
  EXPECT_EQ(ColumnUnitText(w, 1), "mV");
  EXPECT_EQ(ColumnUnitText(w, 1, true), "V");  // no scale on a complex Y
  w.unitText[1] = "Auto";
  w.numberFormats[2][1].suffixLetter = 'M';
  w.scaleUnit[1] = "None";
  EXPECT_EQ(ColumnUnitText(w, 1), "MEG");
  EXPECT_EQ(UnitIndexOfBit(0x2000), 13);
  EXPECT_STREQ(UnitNameOfBit(1ull << 47), "V/V");
  EXPECT_EQ(UnitIndexOfBit(0x3), -1);
}

TEST_F(WaveformValues, FinalRewritePutsEachBranchsValuesInPlaceOfItsMark) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("final_rewrite_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  circuit->pathName = (folder / "rc.cir").string();
  const std::string path = GetNumericOutputPath(plot);
  plot.branches.resize(1);
  plot.transientRun.printPoints = 3;
  // What the branch writes when its values are due at once.
  WriteBranchValues(plot, *context);
  const std::string values = Written();
  ASSERT_NE(values.find("Waveform Values"), std::string::npos);

  // The run's text: a mark for branch 0 and one naming no branch of the
  // run (kept as it stands).
  const std::string run = "Header\n$$WaveformFinalExpr$$=0\nmiddle\n$$WaveformFinalExpr$$=7\nend\n";
  auto writeRun = [&] {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(run.c_str(), f);
    std::fclose(f);
  };
  auto readBack = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  writeRun();
  // Without a curve that uses an end-of-run function the file is left alone.
  RewriteNumericOutput(plot);
  EXPECT_EQ(readBack(), run);

  PlotWaveform& curve = plot.plotRecords[0];
  curve.contexts.resize(1);
  curve.contexts[0].y = std::make_unique<CRPNHeader>();
  curve.contexts[0].y->featureFlags = kEndOfRunFunctions & 0x80000000;
  ASSERT_TRUE(plot.NeedsFinalRewrite());
  RewriteNumericOutput(plot);
  EXPECT_EQ(readBack(), "Header\n" + values + "middle\n$$WaveformFinalExpr$$=7\nend\n");
  EXPECT_EQ(context->outputFile, nullptr);
  EXPECT_EQ(context->currentBranch, 0);
  // Only the file itself is left in the folder: no copy, no temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  curve.contexts.clear();
  fs::remove_all(folder);
}

// A "Report When" condition that holds for a branch gives the branch's
// title, the condition and the case's parameter list; one that does not
// hold or does not compile writes nothing.
TEST_F(WaveformValues, MonteCarloReportOfABranch) {
  plot.branches.resize(2);
  plot.monteCarloActive = 1;
  plot.monteCarloCaseTexts = {"", "component for:R1=1.05k\r\n.define K 2"};
  for (const char* condition : {"2>3", "2>", ""}) {
    plot.reportWhenText = condition;
    EXPECT_EQ(TestMonteCarloReport(plot, *context, 1), 0) << condition;
  }
  EXPECT_EQ(Written(), "");
  std::fseek(file, 0, SEEK_END);
  plot.reportWhenText = "3>2";
  EXPECT_EQ(TestMonteCarloReport(plot, *context, 1), 1);
  const std::string text = Written();
  EXPECT_EQ(text.rfind("\n***", 0), 0u) << text;
  const std::string tail = "***\n3>2 occurred for the following parameters:\ncomponent for:R1=1.05k\n.define K 2\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  std::fseek(file, 0, SEEK_END);
  plot.monteCarloActive = 0;
  EXPECT_EQ(TestMonteCarloReport(plot, *context, 1), 0);
}

TEST(FinalMarks, BranchOfAMarkLine) {
  struct Case {
    const char* line;
    int branch;
  } cases[] = {{"$$WaveformFinalExpr$$=2", 2},     {"$$WaveformFinalExpr$$=0\r", 0},
               {"$$WaveformFinalExpr$$=3", -1},    {"$$WaveformFinalExpr$$=-1", -1},
               {"$$WaveformFinalExpr$$=1x", -1},   {"$$WaveformFinalExpr$$=", -1},
               {"$$WaveformFinalExpr$$=99999999999999999999", -1}, {" $$WaveformFinalExpr$$=1", -1}};
  for (const Case& c : cases) EXPECT_EQ(FinalMarkBranch(c.line, 3), c.branch) << c.line;
}

}  // namespace
}  // namespace orvx
