// Breakpoints and watch values of an analysis, headless: which breakpoint
// values fire, what a breakpoint that does not compile leaves, and the text
// a watch expression shows.
#include "engine/analysis/documents/watch_breakpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// The plot is a transient analysis owned by a fresh document, and the message double keeps what a
// failed compile reports so a test can read it back.
class WatchBreakpointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages);
    doc = NewCTDocument(kKindSpiceText);
    ASSERT_NE(doc, nullptr);
    plot.ownerDoc = doc;
    plot.analysisKind = kAnalysisTransient;
  }
  void TearDown() override {
    // Breakpoints are compiled against the document's thread, so they are released while that
    // document still exists.
    FreeBreakpoints(plot);
    delete doc;
  }
  // Compiles the one enabled breakpoint; whether it fires.
  int Fires(const std::string& text) {
    *PlotListsOf(plot).breakpoints = BreakpointTexts{{text}, {1}};
    EXPECT_EQ(CompileBreakpoints(plot, GetDocThread(doc)), 0) << text;
    return TestBreakpoints(plot);
  }

  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  CCTDoc* doc = nullptr;
  CG2DDoc plot{kAnalysisTransient};
};

// The test is against zero, not for a positive value, so -0.5 fires. 1e300*1e300 is past the range
// of a double and stays silent, while 1/0 fires, so a division by zero reaches the check as a
// non-zero value without an error.
TEST_F(WatchBreakpointsTest, OnlyANonZeroValueWithoutErrorFires) {
  const struct {
    const char* text;
    int fires;
  } cases[] = {{"2>1", 1}, {"-0.5", 1},           {"1<0", 0}, {"0", 0}, {"1e300*1e300", 0},
               {"1/0", 1}, {"log(-1)-log(-1)", 0}};
  for (const auto& c : cases) EXPECT_EQ(Fires(c.text), c.fires) << c.text;
}

TEST_F(WatchBreakpointsTest, DisabledBreakpointsNeitherFireNorForceOneContext) {
  *PlotListsOf(plot).breakpoints = BreakpointTexts{{"1", "2>1"}, {0, 0}};
  EXPECT_EQ(CompileBreakpoints(plot, GetDocThread(doc)), 0);
  EXPECT_EQ(TestBreakpoints(plot), 0);
  EXPECT_EQ(HasEnabledBreakpoint(plot), 0);
  EXPECT_FALSE(plot.WantsSingleContext());
  // Nothing is compiled again here: switching one check on in the list is enough to change the
  // answer.
  PlotListsOf(plot).breakpoints->checks[1] = 1;
  EXPECT_TRUE(plot.WantsSingleContext());
}

TEST_F(WatchBreakpointsTest, ABreakpointThatDoesNotCompileIsUncheckedAndNamed) {
  *PlotListsOf(plot).breakpoints = BreakpointTexts{{"1<0", "nonsense(", "2>1"}, {1, 1, 1}};
  // The first text is false and the last is true, so the zero from TestBreakpoints below shows
  // that compiling stopped at the bad one in the middle.
  EXPECT_EQ(CompileBreakpoints(plot, GetDocThread(doc)), kErrAlreadyReported);
  const BreakpointTexts& list = *PlotListsOf(plot).breakpoints;
  EXPECT_EQ(list.checks, (std::vector<std::uint8_t>{1, 0, 1}));
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_NE(messages.messages.back().text.find("Breakpoint nonsense("), std::string::npos)
      << messages.messages.back().text;
  // The ones after it are not compiled: nothing fires until the next set-up.
  EXPECT_EQ(TestBreakpoints(plot), 0);
}

TEST_F(WatchBreakpointsTest, AWatchValueIsItsNumberOrTheErrorWord) {
  FormatSpec format;
  SetFormatSpec(&format, "3");
  std::string value;
  // 2 * 1500 is 3000, shown as 3K. A bad expression or a null document also returns 0, so a caller
  // learns of the failure from the text alone.
  EXPECT_EQ(EvaluateWatchExpression(doc, kAnalysisTransient, "2*1.5k", format, &value), 0);
  EXPECT_EQ(value, "3K");
  EXPECT_EQ(EvaluateWatchExpression(doc, kAnalysisTransient, "nonsense(", format, &value), 0);
  EXPECT_EQ(value, ErrorWord());
  EXPECT_EQ(EvaluateWatchExpression(nullptr, kAnalysisTransient, "1", format, &value), 0);
  EXPECT_EQ(value, ErrorWord());
}

}  // namespace
}  // namespace orvx
