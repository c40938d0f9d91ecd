// A post-run compile and an expression error as the documents above the
// compiler see them: the curves recompiled around a compile for a case, the
// circuit document bound, quiet compiles while message dialogs are held
// back, and the limits dialog reopened to own an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_documents.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/numbered_strings.h"
namespace orvx {
namespace {

using testing_doubles::NumberedStrings;

// Every call the compiler makes on the documents, in order, with the plot
// document and context it named.
class RecordingDocuments final : public IExprDocuments {
 public:
  CDoc* circuit = nullptr;
  CG2DDoc* plot = nullptr;
  int recompileResult = 0;  // for a single case
  int analysisKind = kAnalysisTransient;
  int runState = 0;
  // Shared with LoggingExpressions: SetUp points both at the fixture's log_, so document calls and
  // text expansions land in one list and their relative order can be compared. It must be set
  // before a compile, because the methods write through it unchecked.
  std::vector<std::string>* log = nullptr;
  std::vector<CG2DDoc*> plotsNamed;
  std::vector<CThread*> contextsNamed;

  CDoc* CurrentCircuitDocument() override { return circuit; }
  CG2DDoc* CurrentPlotDocument() override { return plot; }
  void SelectCase(CThread* context, int caseIndex) override {
    contextsNamed.push_back(context);
    log->push_back("select " + std::to_string(caseIndex));
  }
  int RecompileCurvesForCase(CG2DDoc* p, CThread* context, int caseIndex) override {
    plotsNamed.push_back(p);
    contextsNamed.push_back(context);
    log->push_back("recompile " + std::to_string(caseIndex));
    // Going back to all cases (-1) succeeds whatever recompileResult holds, so a test can fail the
    // recompile for one case without failing the restoring one too.
    return caseIndex == -1 ? 0 : recompileResult;
  }
  // A query, so it leaves no entry in the log and the expected lists hold actions alone; the plot
  // document it was asked about is still recorded.
  int AnalysisKind(CG2DDoc* p) override {
    plotsNamed.push_back(p);
    return analysisKind;
  }
  int RunState(CG2DDoc*) override { return runState; }
  void UnblockLimits(CG2DDoc* p) override {
    plotsNamed.push_back(p);
    log->push_back("unblock");
  }
  void OpenLimit(CG2DDoc* p, int mode) override {
    plotsNamed.push_back(p);
    log->push_back("open limits " + std::to_string(mode));
  }
};

// The definition expansion marks where the compile itself starts.
class LoggingExpressions final : public doubles::ScriptedExpressions {
 public:
  std::vector<std::string>* log = nullptr;
  // The entry is written before the scripted result is known, so an expansion that fails shows in
  // the log as well.
  int Substitute(CThread* context, int section, int row, std::string_view text, std::string* out) override {
    log->push_back("expand " + std::string(text));
    return ScriptedExpressions::Substitute(context, section, row, text, out);
  }
};

class WindowedHost final : public doubles::RecordingReportHost {
 public:
  CWnd* main = nullptr;
  CWnd* limits = nullptr;
  CWnd* MainWindow() override { return main; }
  CWnd* CurrentLimitsDialog() override { return limits; }
};

// Eight distinct addresses that pose as windows, documents and threads. Fake<T>(i) gives the
// address of slot i, with i from 0 to 7, and the tests just compare these pointers. Slot 3 is the
// plot document, for example, and slot 6 an owner window that one test sets itself.
int g_objects[8];
template <class T>
T* Fake(int i) {
  return reinterpret_cast<T*>(&g_objects[i]);
}

class CompileDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetStrings(&strings_);
    Services::SetReportHost(&host_);
    Services::SetExpressions(&expressions_);
    SetExprDocuments(&documents_);
    documents_.log = &log_;
    expressions_.log = &log_;
    host_.main = Fake<CWnd>(0);
    host_.limits = Fake<CWnd>(1);
    documents_.circuit = Fake<CDoc>(2);
    documents_.plot = Fake<CG2DDoc>(3);
    SetCurrentAnalysisType(kAnalysisTransient);
  }
  void TearDown() override {
    SetCurrentAnalysisType(kAnalysisKindNone);
    // The global pointer refers to a member of this fixture and would dangle once the fixture is
    // destroyed.
    SetExprDocuments(nullptr);
  }

  // Declared first and hence destroyed last, after the string, host and expression doubles that
  // SetUp registers.
  ScopedServicesReset reset_;
  NumberedStrings strings_{"#E"};
  WindowedHost host_;
  LoggingExpressions expressions_;
  RecordingDocuments documents_;
  std::vector<std::string> log_;
  CRPNHeader header_;
  CThread* context_ = Fake<CThread>(4);
  void* caller_ = Fake<void>(5);
};

TEST_F(CompileDocumentsTest, CurvesAreRecompiledForTheCaseAroundTheCompile) {
  struct Case {
    const char* name;
    int caseIndex;
    bool plot;
    bool running;
    const char* text;
    int rc;
    // The whole log in order. A single case is selected and its curves recompiled before the text
    // is expanded; the -1 entries then put both back. For case -1 or during a run nothing is
    // selected beforehand, though "select -1" still closes the call.
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"case",
       3,
       true,
       false,
       "2*PI",
       0,
       {"select 3", "recompile 3", "expand 2*PI", "select -1", "recompile -1"}},
      // Whatever the compile gives, the curves end up compiled for all cases.
      {"failing compile",
       3,
       true,
       false,
       "2*",
       15055,
       {"select 3", "recompile 3", "expand 2*", "select -1", "recompile -1"}},
      {"failing expansion",
       3,
       true,
       false,
       "{NONE}",
       15055,
       {"select 3", "recompile 3", "expand {NONE}", "select -1", "recompile -1"}},
      {"no plot document", 3, false, false, "2*PI", 0, {"select 3", "expand 2*PI", "select -1"}},
      {"all cases", -1, true, false, "2*PI", 0, {"expand 2*PI", "select -1"}},
      {"during a run", 3, true, true, "2*PI", 0, {"expand 2*PI", "select -1"}},
  };
  // Set for the whole table, yet the 2*PI rows still give 0. The error shows in the {NONE} row,
  // which has to restore the curves all the same.
  expressions_.substituteError = kErrAlreadyReported;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    documents_.plotsNamed.clear();
    documents_.contextsNamed.clear();
    documents_.plot = c.plot ? Fake<CG2DDoc>(3) : nullptr;
    host_.runActive = c.running;
    std::string error;
    EXPECT_EQ(header_.CompileText(context_, c.text, nullptr, caller_, c.caseIndex, -1, -1, &error, 0), c.rc)
        << error;
    EXPECT_EQ(log_, c.calls);
    // In the row without a plot document this list has to be empty: a recorded null would differ
    // from the fake and fail here.
    for (CG2DDoc* p : documents_.plotsNamed) EXPECT_EQ(p, Fake<CG2DDoc>(3));
    for (CThread* t : documents_.contextsNamed) EXPECT_EQ(t, context_);
  }
  // The compile belongs to the current circuit document and keeps the
  // caller's back pointer.
  ASSERT_EQ(header_.CompileText(context_, "2*PI", nullptr, caller_, 1, -1, -1, nullptr, 0), 0);
  EXPECT_EQ(header_.document, Fake<CDoc>(2));
  EXPECT_EQ(header_.callerRef, caller_);
}

TEST_F(CompileDocumentsTest, AFailedCurveRecompileEndsTheCallWithItsCode) {
  ASSERT_EQ(header_.CompileText(context_, "2*PI", nullptr, caller_, 1, -1, -1, nullptr, 0), 0);
  // Set after the first compile has succeeded, so header_ already holds the list of 2*PI when the
  // curves for case 2 refuse to compile.
  documents_.recompileResult = 10435;
  log_.clear();
  EXPECT_EQ(header_.CompileText(context_, "3*PI", nullptr, caller_, 2, -1, -1, nullptr, 0), 10435);
  // No case stays selected, and the last compile is left as it was.
  EXPECT_EQ(log_, (std::vector<std::string>{"select 2", "recompile 2", "select -1"}));
  ASSERT_NE(header_.first, nullptr);
  // 2*PI folds into one constant. Three times pi here would mean that the refused text had
  // replaced the earlier list.
  EXPECT_DOUBLE_EQ(header_.first->value.re, 2 * 3.141592653589793);
}

// The same bad text goes through twice. With quiet[0] set the result is 15060 and the message
// stays in header_.errorText; with it cleared the result is 15055, one dialog appears and
// errorText is empty. The two codes so tell a caller whether the message has been shown or is
// still waiting.
TEST_F(CompileDocumentsTest, CompilesQuietlyWhileMessageDialogsAreHeldBack) {
  host_.mainWindow = true;
  host_.quiet[0] = 1;
  EXPECT_EQ(header_.CompileText(context_, "2*", nullptr, caller_, -1, -1, -1, nullptr, 0), 15060);
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  // The "#E" comes from the fixture's NumberedStrings.
  EXPECT_EQ(header_.errorText.rfind("#E10403", 0), 0u) << header_.errorText;
  EXPECT_TRUE(host_.dialogs.empty());
  EXPECT_TRUE(host_.errorWindow.empty());

  host_.quiet[0] = 0;
  EXPECT_EQ(header_.CompileText(context_, "2*", nullptr, caller_, -1, -1, -1, nullptr, 0), 15055);
  EXPECT_TRUE(header_.errorText.empty());
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].owner, Fake<CWnd>(0));  // no owner given: the main window
}

// Of the values tried, the limits dialog is reopened for analysis kinds 0 and 1 with run states 0
// and 1, provided reopenLimits is set and a plot document exists. Kind 9, run states 2 and -1, a
// missing plot or a cleared flag leave the error with the owner window given in the expression.
TEST_F(CompileDocumentsTest, AnErrorReopensTheLimitsDialogWhenThePlotAllowsIt) {
  host_.mainWindow = true;
  struct Case {
    bool reopen;
    bool plot;
    int kind;
    int runState;
    bool reopened;
  };
  const Case cases[] = {
      {true, true, 0, 0, true},   {true, true, 1, 1, true},   {true, true, 9, 0, false},
      {true, true, 0, 2, false},  {true, true, 0, -1, false}, {true, false, 0, 0, false},
      {false, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reopen << c.plot << " kind " << c.kind << " state " << c.runState);
    log_.clear();
    host_.dialogs.clear();
    documents_.plot = c.plot ? Fake<CG2DDoc>(3) : nullptr;
    documents_.analysisKind = c.kind;
    documents_.runState = c.runState;
    header_.Clear();
    CExpr e(context_);
    e.Init(0, nullptr, "2*", &header_, 0x1, 0x800);
    e.reopenLimits = c.reopen;
    e.ownerWnd = Fake<CWnd>(6);
    e.source = Fake<const SourcePos>(7);
    EXPECT_EQ(e.setuprpn(), 15055);
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].sourcePos, Fake<const SourcePos>(7));  // the message tells where the text is
    if (c.reopened) {
      // Unblocking has to come before opening. The message then belongs to the dialog the host
      // reports as current (slot 1), not to ownerWnd (slot 6).
      EXPECT_EQ(log_, (std::vector<std::string>{"unblock", "open limits 1"}));
      EXPECT_EQ(host_.dialogs[0].owner, Fake<CWnd>(1));
    } else {
      // The double answers questions about kind and run state without logging them, so an empty
      // log means that nothing was unblocked or opened.
      EXPECT_TRUE(log_.empty());
      EXPECT_EQ(host_.dialogs[0].owner, Fake<CWnd>(6));
    }
    e.Reset();
  }
  // The plot document bound at Init is the current one.
  CExpr e(context_);
  // The last row of the table left the plot document set, so the comparison below is between
  // non-null pointers.
  e.Init(0, nullptr, "1", &header_, 0x1, 0x800);
  EXPECT_EQ(e.plotDoc, documents_.plot);
}

TEST_F(CompileDocumentsTest, AThrowingPassLeavesTheMathRecordClear) {
  class ThrowingCircuit final : public IExprCircuit {
   public:
    uint32_t FindPartDevice(std::string_view, uint32_t) override {
      MathErrorRecord* record = GetThreadMathRecord();
      // Fills the thread's record and then throws, so the compile has two traces of one failure to
      // deal with. The null check lets the lookup throw even on a thread without a record.
      if (record) record->code = record->subCode = 131;
      throw CMathErrorStr("#Eoverflow in a part lookup", 15103, 3);
    }
  } circuit;
  ASSERT_TRUE(InitError(2));
  CExpr e(context_);
  e.SetCircuit(&circuit);
  // R5 can be the number 0.5 or the name of a part, so the compiler asks the circuit, and that
  // brings control into the throwing lookup.
  e.Init(0, nullptr, "R5+1", &header_, 0x1, 0x800);
  e.quiet = true;
  EXPECT_EQ(e.setuprpn(), 15060);
  MathErrorRecord* record = GetThreadMathRecord();
  ASSERT_NE(record, nullptr);
  // Both fields held 131 when the exception left the lookup; they have to be zero again by the
  // time setuprpn returns 15060.
  EXPECT_EQ(record->code, 0);
  EXPECT_EQ(record->subCode, 0);
  e.Reset();
  FreeErrorRecords();
}

TEST_F(CompileDocumentsTest, AChangedExpressionForACaseStartsAfresh) {
  // Running state the new list does not take over goes with the old list.
  for (const char* text : {"AVG(PI)", "AVG(PI)+1", "AVG(2*", "AVG(PI)"}) {
    SCOPED_TRACE(text);
    std::string error;
    int rc = header_.CompileText(context_, text, nullptr, caller_, 0, -1, -1, &error, 0);
    // A text that does not compile, such as "AVG(2*", has no list to look at. The round after it
    // still checks that the 42 planted earlier did not survive the failure.
    if (rc) continue;
    const RPNNode* avg = header_.first;
    while (avg && avg->op != kOpAvg) avg = avg->next;
    ASSERT_NE(avg, nullptr);
    EXPECT_EQ(static_cast<double*>(avg->state)[0], 0);
    // A mark for the next round: state carried over from AVG(PI) into AVG(PI)+1 would read 42
    // there instead of 0.
    static_cast<double*>(avg->state)[0] = 42;
  }
}

}  // namespace
}  // namespace orvx
