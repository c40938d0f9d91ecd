#include "shell/services/autorun/check_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "shell/services/autorun/autorun_report.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/fatal_error.h"

namespace orvx {
namespace {

// The lists as one line per record.
std::string DumpWc() {
  std::ostringstream out;
  for (const AutoRunWcRun& run : AutoRunWcChecks().runs) {
    out << "run " << run.analysis << "\n";
    for (const AutoRunWcOutput& o : run.outputs) {
      out << " output " << o.expression << "\n";
      for (const AutoRunWcCheck& c : o.checks)
        out << "  method " << c.method << " value " << c.value << " tol " << c.errorTol << "\n";
    }
  }
  return out.str();
}

std::string DumpOptimize() {
  std::ostringstream out;
  for (const AutoRunOptimizeCheck& c : AutoRunOptimizeChecks().checks) {
    out << "check " << c.analysis;
    if (c.hasPercentError) out << " percent " << c.percentError << " tol " << c.percentErrorTol;
    out << "\n";
    for (const AutoRunTarget& t : c.findTargets)
      out << " find " << t.name << " " << t.optimized << " " << t.errorTol << "\n";
    for (const AutoRunTarget& t : c.thatTargets)
      out << " that " << t.name << " " << t.optimized << " " << t.errorTol << "\n";
  }
  return out.str();
}

class CheckOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ExpressionOutcome bad;
    bad.code = 1;
    bad.error = "Unknown name x";
    expr.outcomes["x"] = bad;
    ExpressionOutcome six;
    six.value[0] = 6;
    expr.outcomes["2*3"] = six;
    Services::SetExpressions(&expr);
    file.OpenStringSink(&report);
    AutoRunReport().file = &file;
    AutoRunReport().writing = true;
    AutoRunReport().syntaxErrorReported = false;
    ResetAutoRunCheckLists();
    AutoRunWcChecks().label = "amp.cir";
    AutoRunOptimizeChecks().label = "amp.cir";
  }
  void TearDown() override {
    AutoRunReport() = AutoRunReportState();
    ResetAutoRunCheckLists();
  }

  ScopedServicesReset reset;
  doubles::ScriptedExpressions expr;
  CTextFile file;
  std::string report;
};

TEST_F(CheckOptions, WorstCaseOptionTexts) {
  struct Case {
    const char* text;
    int rc;
    const char* lists;
    const char* report;  // CR LF: the report is a text file
  } cases[] = {
      {"/T /Output=\"V(OUT)\" /RSS_LOW /Value=1.2 /ErrorTol=1m", 0,
       "run 0\n output V(OUT)\n  method 0 value 1.2 tol 0.001\n", ""},
      {" /dcop /output = \"I(R1)\" /mca_high /errortol=2*3 /VALUE=1 /Value=2 /EVA_LOW /Value=3 /ErrorTol=4 "
       "/A "
       "/Output=\"x\" /RSS_HIGH /Value=0 /ErrorTol=0",
       0,
       "run 9\n output I(R1)\n  method 5 value 2 tol 6\n  method 2 value 3 tol 4\n"
       "run 1\n output x\n  method 1 value 0 tol 0\n",
       ""},
      {"/T /Output=\"V(OUT)\"", 1, nullptr,
       "amp.cir   Error following an /Output=\"V(OUT)\" there must be one of the following: "
       "/RSS_LOW,/RSS_HIGH,/EVA_LOW,/EVA_HIGH,/MCA_LOW, or /MCA_HIGH\r\n"},
      {"/T /Output=\"V(OUT)\" /MCA_HIGH /Value=1", 1, nullptr,
       "amp.cir   Error missing /ErrorTol=<value>\r\n"},
      {"/T /Output=\"V(OUT)\" /MCA_HIGH /ErrorTol=1", 1, nullptr,
       "amp.cir   Error missing /Value=<value>\r\n"},
      {"/T /Output=\"V(OUT)\" /RSS_LOW /Value 1", 1, nullptr,
       "amp.cir   Error missing '=' for /Value Value\r\n"},
      {"/T /Output=\"V(OUT)\" /RSS_LOW /Value=x /ErrorTol=1", 1, nullptr,
       "amp.cir   Error: Unknown name x for /Value\r\n"},
      {"/T /Output=\"V\" /RSS_LOW /Value= /ErrorTol=1", 1, nullptr,
       "amp.cir   Error: unknown expression for /Value\r\n"},
      {"/T /Output V(OUT)", 1, nullptr, "amp.cir   Error missing '=' for /Output Value\r\n"},
      {"/T /Output=V(OUT)", 1, nullptr, "amp.cir   Error missing Quote for /Output Value\r\n"},
      {"/T /Output=\"V(OUT)", 1, nullptr, "amp.cir   Error missing ending Quote for /Output Value\r\n"},
      {"/T /A", 1, nullptr, "amp.cir   Error missing /Output for /WC /T\r\n"},
      {"/X", 1, nullptr, "amp.cir   Error unexpected /X. Missing Analysis type /T,/A,/D or /DCOP\r\n"},
      {"T", 1, nullptr, "amp.cir   Error unexpected T. Missing Analysis type /T,/A,/D or /DCOP\r\n"},
      {"=", 1, nullptr, "amp.cir   Error missing Analysis type /T,/A,/D or /DCOP\r\n"},
  };
  for (const Case& c : cases) {
    report.clear();
    SetUp();
    std::size_t pos = 0;
    EXPECT_EQ(ParseWcOptions(c.text, pos), c.rc) << c.text;
    if (c.lists) {
      EXPECT_EQ(DumpWc(), c.lists) << c.text;
    }
    EXPECT_EQ(report, c.report) << c.text;
    EXPECT_EQ(AutoRunReport().syntaxErrorReported, c.rc != 0) << c.text;
  }
}

TEST_F(CheckOptions, OptimizerOptionTexts) {
  struct Case {
    const char* text;
    int rc;
    const char* lists;
    const char* report;
  } cases[] = {
      {"/A /PercentError=1 ErrorTol=.1", 0, "check 1 percent 1 tol 0.1\n", ""},
      {"/DYDC /PercentError = 2 /errortol = 1m", 0, "check 7 percent 2 tol 0.001\n", ""},
      {"/T /Find=\"R1\"", 0, "check 0\n find R1 0 0\n", ""},
      {"/T /Find=\"R1\" /Optimized=1k /ErrorTol=10 /That=\"V(1)\" /ErrorTol=1 /Optimized=2 /DYAC /That=\"G\"",
       0, "check 0\n find R1 1000 10\n that V(1) 2 1\ncheck 6\n that G 0 0\n", ""},
      {"/T /Find=\"R1\" /Find=\"R2\"", 1, nullptr, "amp.cir   Error missing /Optimized=<value>\r\n"},
      {"/T /Find=\"R1\" /Optimized=1", 1, nullptr, "amp.cir   Error missing /ErrorTol=<value>\r\n"},
      {"/X", 1, nullptr, "amp.cir   Error unexpected /X. Missing Analysis type /T,/A,/D,/DYAC or /DYDC\r\n"},
      {"/DCOP", 1, nullptr,
       "amp.cir   Error unexpected /DCOP. Missing Analysis type /T,/A,/D,/DYAC or /DYDC\r\n"},
      {"/T", 1, nullptr,
       "amp.cir   Error need at least one /Find, /That or /PercentError for /OPTIMIZE /T\r\n"},
      {"/A /PercentError=1 /Find=\"R\"", 1, nullptr,
       "amp.cir   Error missing /ErrorTol for /PercentError\r\n"},
      {"/A /PercentError=x ErrorTol=1", 1, nullptr, "amp.cir   Error: Unknown name x for /PercentError\r\n"},
      {"/T /That \"V(1)\"", 1, nullptr, "amp.cir   Error missing '=' for /That Value\r\n"},
      {"/T /That=V(1)", 1, nullptr, "amp.cir   Error missing Quote for /That Value\r\n"},
  };
  for (const Case& c : cases) {
    report.clear();
    SetUp();
    std::size_t pos = 0;
    EXPECT_EQ(ParseOptimizeOptions(c.text, pos), c.rc) << c.text;
    if (c.lists) {
      EXPECT_EQ(DumpOptimize(), c.lists) << c.text;
    }
    EXPECT_EQ(report, c.report) << c.text;
  }
}

// Over-long texts are refused, not cut: a check must compare what was written.
TEST_F(CheckOptions, LongTextsAreErrorsAndTheLabelColumnGrows) {
  const std::string long99(99, 'R'), long100(100, 'R');
  std::size_t pos = 0;
  std::string text = "/T /Find=\"" + long99 + "\"";
  EXPECT_EQ(ParseOptimizeOptions(text, pos), 0);
  EXPECT_EQ(AutoRunOptimizeChecks().checks[0].findTargets[0].name, long99);
  text = "/T /Find=\"" + long100 + "\"";
  pos = 0;
  EXPECT_EQ(ParseOptimizeOptions(text, pos), 1);
  EXPECT_EQ(report, "amp.cir   Error text longer than 99 characters for /Find Value\r\n");

  report.clear();
  text = "/A /PercentError=" + std::string(100, '1') + " ErrorTol=1";
  pos = 0;
  EXPECT_EQ(ParseOptimizeOptions(text, pos), 1);
  EXPECT_EQ(report, "amp.cir   Error: longer than 99 characters for /PercentError\r\n");

  // A longer label widens its list's column; the width never shrinks.
  report.clear();
  AutoRunWcChecks().label = "a-much-longer-name.cir";
  pos = 0;
  EXPECT_EQ(ParseWcOptions("/X", pos), 1);
  AutoRunWcChecks().label = "b.cir";
  pos = 0;
  EXPECT_EQ(ParseWcOptions("/X", pos), 1);
  EXPECT_EQ(report,
            "a-much-longer-name.cir   Error unexpected /X. Missing Analysis type /T,/A,/D or /DCOP\r\n"
            "b.cir                    Error unexpected /X. Missing Analysis type /T,/A,/D or /DCOP\r\n");

  // Nothing is written while the report is not being written; the error is still marked.
  report.clear();
  AutoRunReport().writing = false;
  AutoRunReport().syntaxErrorReported = false;
  pos = 0;
  EXPECT_EQ(ParseWcOptions("/X", pos), 1);
  EXPECT_EQ(report, "");
  EXPECT_TRUE(AutoRunReport().syntaxErrorReported);
}

TEST_F(CheckOptions, ParsingStopsWhereTheErrorIs) {
  std::size_t pos = 0;
  const std::string_view text = "/T /Output=\"V\" /RSS_LOW /Value=1 /ErrorTol=2 /Q rest";
  EXPECT_EQ(ParseWcOptions(text, pos), 1);
  EXPECT_EQ(text.substr(pos), " rest");
  EXPECT_EQ(AutoRunAnalysisName(true, 7), "OPTIMIZE /DYDC");
  EXPECT_EQ(AutoRunAnalysisName(false, 9), "WC /DCOP");
}

struct RecordingExit : IFatalErrorExit {
  int splash = 0, close = 0, code = -1;
  void CloseSplashWindow() override { ++splash; }
  void PostMainWindowClose() override { ++close; }
  void ExitProcess(int c) override { code = c; }
};

TEST(FatalError, EndsTheProgramUnlessAMenuBatchRuns) {
  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  RecordingExit exit;
  SetFatalErrorExit(&exit);
  ReportFatalStartupError("no catalogue");
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.splash, 1);
  EXPECT_EQ(exit.close, 1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("no catalogue"), std::string::npos);

  exit.code = -1;
  SetAutoRunFromMenu(true);
  FatalError(10150, "again");
  EXPECT_EQ(exit.code, -1);
  EXPECT_EQ(messages.messages.size(), 2u);
  SetAutoRunFromMenu(false);
  SetFatalErrorExit(nullptr);
}

}  // namespace
}  // namespace orvx
