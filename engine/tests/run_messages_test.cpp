/*
 * Checks where a formatted run message ends up, how places and source flags are stored, and how
 * doubles are ordered. The message tests build a thread, attach a plot document or sink to it,
 * call RunMessage with a mask of sink bits, and read the text back from the thread's buffer, a
 * recording double, a temporary file or the verbose log. The status, report host, run host and log
 * level are set through global functions, so the tests that change them put them back. The place
 * tests fill records with distinctive values and look for them in the result.
 */
#include "engine/context/run_messages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

class StatusBarHost : public IRunHost {
 public:
  bool StatusBarShown() override { return true; }
};

// The limit lies between 99 and 100. Accepted text is indented by four spaces and ended with CR
// LF; the second check expects the same string as the first, so case 100 appended nothing.
TEST(engine_context_run_message, NumericOutputOnlyForCasesBelow100) {
  CThread t;
  CG2DDoc plot;
  t.runPlotDocument = &plot;
  t.caseNumber = 99;
  t.RunMessage(kRunMsgNumericOutput, "step %d", 7);
  EXPECT_EQ(t.textOutput, "    step 7\r\n");
  t.caseNumber = 100;
  t.RunMessage(kRunMsgNumericOutput, "step %d", 8);
  EXPECT_EQ(t.textOutput, "    step 7\r\n");
}

TEST(engine_context_run_message, SinksSkippedForKinds9And10AndSuppressedDocuments) {
  ScopedServicesReset services;
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  doubles::RecordingReportHost reportHost;
  Services::SetReportHost(&reportHost);
  StatusBarHost host;
  SetRunHost(&host);

  CThread t;
  t.caseNumber = 0;
  CG2DDoc plot;
  t.runPlotDocument = &plot;
  for (int kind : {9, 10}) {
    plot.analysisKind = kind;
    t.RunMessage(kRunMsgNumericOutput, "x");
  }
  plot.analysisKind = kAnalysisTransient;
  // The kind was just set to one that does write numeric output, so the empty text that follows is
  // due to the suppress entry alone.
  plot.suppress[1] = 1;
  t.RunMessage(kRunMsgNumericOutput, "x");
  EXPECT_EQ(t.textOutput, "");
  t.runPlotDocument = nullptr;  // not an analysis document's context
  t.RunMessage(kRunMsgNumericOutput, "x");
  EXPECT_EQ(t.textOutput, "");

  // Status and error window do not depend on the document.
  t.RunMessage(kRunMsgStatus | kRunMsgErrorWindow, "Phase %d", 2);
  // The plot document is null by now, yet both sinks receive the formatted text, without the
  // indent and line end that numeric output adds.
  EXPECT_EQ(status.prompts, std::vector<std::string>{"Phase 2"});
  ASSERT_EQ(reportHost.errorWindow.size(), 1u);
  EXPECT_EQ(reportHost.errorWindow[0].text, "Phase 2");
  // The host is a local object, so its registered address must be cleared before it goes out of
  // scope.
  SetRunHost(nullptr);
}

// The transfer-function and sensitivity results have no numeric output of
// their own; every kind with a plot document, and a context with no kind
// yet, writes it.
TEST(engine_context_run_message, NumericOutputByAnalysisKind) {
  const struct {
    int kind;
    bool written;
  } cases[] = {{kAnalysisKindNone, true},  {kAnalysisTransient, true},         {kAnalysisStability, true},
               {kAnalysisDynamicDC, true}, {kAnalysisTransferFunction, false}, {kAnalysisSensitivity, false}};
  for (const auto& c : cases) {
    CThread t;
    t.caseNumber = 0;
    CG2DDoc plot;
    plot.analysisKind = c.kind;
    t.runPlotDocument = &plot;
    t.RunMessage(kRunMsgNumericOutput, "x");
    EXPECT_EQ(t.textOutput, c.written ? "    x\r\n" : "") << c.kind;
  }
}

TEST(engine_context_run_message, OutputFileAndItsErrorWrittenFlag) {
  CThread t;
  CG2DDoc plot;
  plot.numericOutputFile = 1;
  t.runPlotDocument = &plot;
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  t.outputFile = f;
  // A text starting with #W reaches the file with its prefix but leaves errorWritten at 0; the
  // unprefixed text after it sets the flag to 1.
  t.RunMessage(kRunMsgOutputFile, "#Wjust a warning\n");
  EXPECT_EQ(t.errorWritten, 0);
  t.RunMessage(kRunMsgOutputFile, "failed at %g\n", 1.5);
  EXPECT_EQ(t.errorWritten, 1);
  // C requires a flush or a repositioning between writing and reading the same stream; this also
  // returns to the first byte.
  std::rewind(f);
  char text[100] = {};
  // Reading one byte less than the zeroed array holds keeps a terminator for the string
  // comparison.
  EXPECT_GT(std::fread(text, 1, sizeof text - 1, f), 0u);
  EXPECT_STREQ(text, "#Wjust a warning\nfailed at 1.5\n");
  std::fclose(f);
}

TEST(engine_context_run_message, LogLineEndWithinTheBuffer) {
  namespace fs = std::filesystem;
  fs::path folder = orvx::testing::MakePrivateFolder("orvx_engine_log");
  fs::create_directories(folder);
  SetVerboseLogFolder(folder.string());
  SetVerboseLevel(1);
  CThread t;
  std::string long999(999, 'a');
  std::string long998(998, 'b');
  // A mask of 0 selects no sink, so these texts are looked for in the verbose log, which level 1
  // turned on.
  t.RunMessage(0, "%s", long999.c_str());
  t.RunMessage(0, "%s", long998.c_str());
  t.RunMessage(0, "%s", "ends\n");
  SetVerboseLevel(0);
  // Binary mode keeps CR LF pairs intact on platforms that translate line ends in text mode.
  std::ifstream in(VerboseLogPath(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string log = all.str();
  // The 999 characters fill the buffer: no line end is added, so the next
  // entry follows on the same line; 998 characters get one.
  const std::size_t a = log.find(long999);
  ASSERT_NE(a, std::string::npos);
  EXPECT_NE(log[a + 999], '\r');
  const std::size_t b = log.find(long998);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(log.substr(b + 998, 2), "\r\n");  // the log writes CR LF
  // A text that already ends in a newline must not gain a second one.
  EXPECT_EQ(log.find("ends\r\n\r\n"), std::string::npos);
  fs::remove_all(folder);
}

TEST(engine_context_places, TextPlaceAndSourceFlags) {
  SourcePos place;
  // Starts at a nonzero column so that the 0 expected below proves InitTextPlace cleared it.
  place.column = 9;
  InitTextPlace(&place, kPlaceTextLine, 1, 42, 3, 1, 5);
  EXPECT_EQ(place.placeKind, 2);
  EXPECT_EQ(place.macroInstance, 1);
  EXPECT_EQ(PlaceItemNumber(place), 42);
  EXPECT_EQ(place.section, 3);
  EXPECT_EQ(place.page, 1);
  EXPECT_EQ(place.column, 0);
  EXPECT_EQ(place.fileIndex, 5);

  CThread t;
  GridTextItem* text = t.NewGridText();
  ASSERT_NE(text, nullptr);
  struct Case {
    int kind;
    std::intptr_t held;  // what the text's own place holds
    bool itself;
  };
  // Only a grid text place holding 0 resolves to the text's own address. With 7 held, or with
  // another kind, the held word is passed on unchanged.
  for (Case c : {Case{kPlaceGridText, 0, true}, Case{kPlaceGridText, 7, false},
                 Case{kPlaceTextLine, 12, false}, Case{kPlaceDrawingItem, 3, false}}) {
    // The sixth value, 6, must not come through: the resulting column is 0, while the file index
    // is the 8 after it.
    text->place = PlaceRecord{c.kind, 2, PlaceItemWord(c.held), 4, 1, 6, 8};
    SourcePos p;
    PlaceOfGridText(&p, text);
    EXPECT_EQ(p.placeKind, c.kind);
    EXPECT_EQ(p.macroInstance, 2);
    EXPECT_EQ(p.object, c.itself ? static_cast<void*>(text) : PlaceItemWord(c.held));
    EXPECT_EQ(p.section, 4);
    EXPECT_EQ(p.page, 1);
    EXPECT_EQ(p.column, 0);
    EXPECT_EQ(p.fileIndex, 8);
  }
  t.FreeAllObjects();

  const int index = AddSourceName("engine_flags_test.cir");
  engine::SetSourceFlag(index, 1);
  EXPECT_EQ(engine::GetSourceFlag(index), 1);
  engine::SetSourceFlag(index, 0);
  EXPECT_EQ(engine::GetSourceFlag(index), 0);
  // Taken after the name was added, so the count is the first index past the end: a boundary case
  // beside -1 and one far outside.
  const int past = GetSourceNameTable().Count();
  for (int bad : {-1, past, past + 100}) {
    EXPECT_THROW(engine::GetSourceFlag(bad), std::out_of_range);
    EXPECT_THROW(engine::SetSourceFlag(bad, 1), std::out_of_range);
    EXPECT_THROW(engine::SetSourcePassword(bad, ScrambledText("pw")), std::out_of_range);
    EXPECT_THROW(engine::GetSourcePassword(bad), std::out_of_range);
  }
  ScrambledText pw("secret");
  engine::SetSourcePassword(index, pw);
  ScrambledText back;
  EXPECT_EQ(GetSourcePassword(back, index).Equals(pw), 1);
  // The copy is the scrambled value: equal to the stored one, never the
  // clear bytes.
  const ScrambledText copy = engine::GetSourcePassword(index);
  EXPECT_EQ(copy.Equals(pw), 1);
  // Stops the test before the six-byte read below if the length differs.
  ASSERT_EQ(copy.length(), 6u);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(copy.bytes()), 6), "secret");

  PositionRecord position{3, 4, 5, &place, 6};
  ClearPositionRecord(&position);
  // The four numbers start as 3, 4, 5 and 6, a sum of 18, so a sum of 0 shows they were cleared.
  EXPECT_EQ(position.kind + position.line + position.page + position.section, 0);
  EXPECT_EQ(position.document, nullptr);
}

TEST(engine_context_places, CompareDoublesSortsAndToleratesNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double one = 1, two = 2;
  EXPECT_EQ(CompareDoubles(&one, &two), -1);
  EXPECT_EQ(CompareDoubles(&two, &one), 1);
  EXPECT_EQ(CompareDoubles(&one, &one), 0);
  EXPECT_EQ(CompareDoubles(&nan, &one), 0);
  EXPECT_EQ(CompareDoubles(&one, &nan), 0);
  std::vector<double> v = {3, nan, -1, 2, 0.5};
  std::qsort(v.data(), v.size(), sizeof(double), CompareDoubles);
  // NaN compares equal to both 1 and 2 although those differ, so no particular order can be
  // expected after the sort. The check is just that the single NaN is still there, neither lost
  // nor duplicated.
  EXPECT_EQ(std::count_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), 1);
}

}  // namespace
}  // namespace orvx
