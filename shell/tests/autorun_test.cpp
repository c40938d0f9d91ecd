// The AutoRun batch against a scripted host: the report it writes for a
// command file, its run-line switches and errors, and how it ends.
#include "shell/services/autorun/autorun.h"

#include <gtest/gtest.h>

#include <map>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "shell/services/autorun/autorun_report.h"
#include "shell/services/autorun/batch_state.h"

namespace orvx {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

// A document of the fake host: only its identity and path matter.
struct FakeDoc {
  std::string path;
  bool text = false;
};

class FakeHost : public IBatchHost {
 public:
  double Now() override { return clock += 0.25; }
  std::string DateAndTime() override { return "12/18/26 06:30:00"; }
  int FindDocumentFile(std::string& path) override {
    std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".CIR" || ext == ".TXT") return 1;
    if (ext == ".MDL") return kBatchDocModelProgram;
    return kBatchDocUnknown;
  }
  CDoc* TopDocument() override { return top; }
  std::string DocumentPath(CDoc* doc) override { return Doc(doc)->path; }
  CDoc* OpenCircuitFile(const std::string& path, int kind) override {
    log += "open " + path + "\n";
    if (kind == kBatchDocUnknown || missing.count(path)) return nullptr;
    docs.push_back(std::make_unique<FakeDoc>(FakeDoc{path, path.find(".txt") != std::string::npos}));
    top = reinterpret_cast<CDoc*>(docs.back().get());
    return top;
  }
  CDoc* OpenModelProgramDocument(const std::string& path) override { return OpenCircuitFile(path, 1); }
  void CloseDocument(CDoc* doc) override {
    log += "close " + Doc(doc)->path + "\n";
    if (doc == top) top = nullptr;
  }
  bool IsTextDocument(CDoc* doc) override { return Doc(doc)->text; }
  void StartAnalysis(CDoc*, int index, bool probe) override {
    current = index;
    log += "start " + std::to_string(index) + (probe ? " probe" : "") + "\n";
  }
  bool AnalysisCurrent(CDoc*) override { return current >= 0; }
  int RunCurrentAnalysis(CDoc* doc, int lineMode) override {
    log += "run " + std::to_string(current) + " mode " + std::to_string(lineMode) + " batch " +
           std::to_string(AutoRunMode()) + "\n";
    auto it = results.find(Doc(doc)->path);
    return it == results.end() ? 0 : it->second;
  }
  int RunProbeAnalysis(CDoc*) override {
    log += "probe " + std::to_string(current) + "\n";
    return 0;
  }
  int RunWorstCase(CDoc*) override {
    log += "worst case\n";
    return 0;
  }
  BatchRunFigures RunFigures(CDoc*) override {
    BatchRunFigures f;
    f.analogNodes = 5;
    f.iterations = iterations;
    f.rejected = 3;
    f.solutions = 117;
    f.setupMs = 40;
    for (int i = 0; i < 7; ++i) f.accumulatorMs[i] = 100.0 * (i + 1);
    if (current == 0) {
      f.methodCount[1] = 2;
      f.methodUsed[0] = true;
      f.methodIterations[0] = 17;
      f.foundInPhase[0] = true;
    }
    return f;
  }
  std::uint64_t iterations = 120;  // every run's own figure
  bool HasPlotView(CDoc*) override { return current >= 0; }
  void ClosePlotView(CDoc*) override { current = -1; }
  bool PollStop() override { return ++polls == stopAtPoll; }
  void EnterDynamicMode(int command) override { log += "dynamic " + std::to_string(command) + "\n"; }
  int RunOptimizer(CDoc*) override {
    log += "optimize\n";
    return 0;
  }
  void ExitProcess(int code) override { exitCode = code; }
  PictureStatus ExportPlotPicture(CDoc* doc, const std::string& page, const std::string& path) override {
    if (failWrites) return PictureStatus::kFailed;
    if (!paints) return IBatchHost::ExportPlotPicture(doc, page, path);
    if (page == "NONE") return PictureStatus::kNoPlotPage;
    log += "picture " + path + "\n";
    return PictureStatus::kWritten;
  }

  PictureStatus ExportCircuitPicture(CDoc* doc, const std::string& section, const std::string& page,
                                     const std::string& path) override {
    if (!failWrites) return IBatchHost::ExportCircuitPicture(doc, section, page, path);
    return path.empty() ? PictureStatus::kWritten : PictureStatus::kFailed;  // checked, then not written
  }

  static FakeDoc* Doc(CDoc* doc) { return reinterpret_cast<FakeDoc*>(doc); }

  double clock = 100;
  bool paints = true;  // false: pictures as a host without windows writes them
  bool failWrites = false;  // every picture's file fails to be written
  CDoc* top = nullptr;
  int current = -1;
  int polls = 0;
  int stopAtPoll = -1;
  int exitCode = -1;
  std::string log;
  std::map<std::string, int> results;
  std::map<std::string, bool> missing;
  std::vector<std::unique_ptr<FakeDoc>> docs;
};

class AutoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AutoRunState() = AutoRunBatch();
    SetBatchHost(&host);
    SetAutoRunMode(kAutoRunNormal);
    Services::SetReportHost(&reportHost);
  }
  void TearDown() override {
    SetBatchHost(nullptr);
    SetAutoRunMode(kAutoRunNone);
    AutoRunState() = AutoRunBatch();
  }
  // Runs the command file as a command-line batch; the report's text.
  std::string Run(const std::string& commands) {
    AutoRunState().commandFile = dir.Write("batch.txt", commands);
    StartAutoRun();
    RunAutoRunFile(nullptr, nullptr, nullptr);
    // The report has the program's CR LF line ends.
    std::string report;
    for (char c : ReadBytes(dir.Path("batch.DOC")))
      if (c != '\r') report += c;
    return report;
  }
  // The report without its first line and header (three lines).
  static std::string Body(const std::string& report) {
    std::size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = report.find('\n', at + 1);
    return at == std::string::npos ? std::string() : report.substr(at + 1);
  }

  ScopedServicesReset services;
  ScratchFolder dir;
  FakeHost host;
  BatchReportHost reportHost;
};

TEST_F(AutoRunTest, ReportOfABatchWithVariablesJumpsAndBlocks) {
  std::string amp = dir.Write("amp.cir", "");
  dir.Write("rc.cir", "");
  std::string report = Run(
      "* a comment line\n"
      "VAR NAME = \"rc\"\n"
      "GOTO second\n"
      "skipped.cir /T\n"
      "LABEL SECOND\n"
      "BEGIN_COMMAND\n" +
      amp +
      "\n"
      "/T /A ; the rest is a comment\n"
      "END_COMMAND\n" +
      dir.Path("<name>.cir") + " /D\n");
  std::string expected =
      dir.Path("batch.txt") + " 12/18/26 06:30:00\n"
      "Circuit   " "   " " Nodes  Iterations   Rejected   Solutions       Run     Setup      Load     Solve    Acc 2"
      "    Acc 3    Acc 4    Acc 6    NR    PS    DG    JG    PT    T1    T2    T3\n"
      "              "
      "                                               (s)       (s)       (s)       (s)      (s)      (s)      (s)      (s)\n"
      // transient: the operating point took NR in phase 1 and PS twice
      "amp.cir   /T      5         120          3         117     0.250     0.040     0.500     0.100    0.200    0.300"
      "    0.400    0.600\n"
      "    17     0     0     0     0     1     0     0\n"
      "amp.cir   /A      5         120          3         117     0.250     0.040     0.500     0.100    0.200    0.300"
      "    0.400    0.600\n"
      "rc.cir    /D      5         120          3         117     0.250     0.040     0.500     0.100    0.200    0.300"
      "    0.400    0.600\n";
  EXPECT_EQ(report.substr(0, expected.size()), expected);
  EXPECT_NE(report.find("Total Circuits\t\t\t          2\n"
                        "Total Simulations\t\t          3\n"
                        "Total runs with Error/Warnings 0\n"
                        "Total runs with Difa Errors    0\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(host.log.find("skipped"), std::string::npos);
  EXPECT_NE(host.log.find("start 0\nrun 0 mode 8 batch 8\n"), std::string::npos) << host.log;
  EXPECT_EQ(host.exitCode, 0);
  EXPECT_EQ(AutoRunState().totalRuns, 3);
}

// An optimizing line checked in Dynamic AC or DC starts that mode (its
// command) instead of an analysis, then optimizes in it.
TEST_F(AutoRunTest, OptimizeLinesInADynamicModeStartTheMode) {
  std::string a = dir.Write("a.cir", "");
  const std::pair<const char*, const char*> cases[] = {{"/DYAC", "dynamic 17628\noptimize\n"},
                                                       {"/DYDC", "dynamic 17629\noptimize\n"}};
  for (const auto& [mode, expected] : cases) {
    host.log.clear();
    Run(a + " /OPTIMIZE " + mode + " /PercentError=2 /ErrorTol=1\n");
    EXPECT_NE(host.log.find(expected), std::string::npos) << mode << "\n" << host.log;
    EXPECT_EQ(host.log.find("start "), std::string::npos) << mode << "\n" << host.log;
    AutoRunState() = AutoRunBatch();
  }
}

// A host without windows writes no picture: the report names the file and
// the run counts with errors, the page picture's deck as failed.
TEST_F(AutoRunTest, PicturesAHostCannotPaintAreErrorsOfTheRun) {
  host.paints = false;
  std::string a = dir.Write("a.cir", "");
  std::string report = Run(a + " /T /IA OUTPUT=\"plot.png\" /IC OUTPUT=\"page.wmf\"\n");
  for (const char* name : {"page.wmf", "plot.png"})
    EXPECT_NE(report.find("Error picture '" + dir.Path(name) +
                          "' not written: the batch has no windows to paint it.\n"),
              std::string::npos)
        << report;
  EXPECT_NE(report.find("Total runs with Error/Warnings 1\n"), std::string::npos) << report;
  EXPECT_NE(host.exitCode, 0);
}

// A picture whose file the writer could not write (it said why): no
// second message, but the run counts with errors (the page picture, made
// before the run, its deck as failed) and the batch fails.
TEST_F(AutoRunTest, PicturesThatFailToBeWrittenAreErrorsOfTheRun) {
  host.failWrites = true;
  std::string a = dir.Write("a.cir", "");
  const std::pair<const char*, const char*> cases[] = {
      {" /T /IA OUTPUT=\"plot.png\"\n", "Total runs with Error/Warnings 1\n"},
      {" /T /IC OUTPUT=\"page.wmf\"\n", "Decks failed                   1\n"}};
  for (const auto& [line, counted] : cases) {
    std::string report = Run(a + line);
    EXPECT_EQ(report.find("not written"), std::string::npos) << report;
    EXPECT_NE(report.find(counted), std::string::npos) << line << report;
    EXPECT_NE(host.exitCode, 0) << line;
    host.exitCode = -1;
    AutoRunState() = AutoRunBatch();
  }
}

TEST_F(AutoRunTest, LineErrorsGoToTheReportAndTheBatchGoesOn) {
  std::string a = dir.Write("a.cir", "");
  std::string t = dir.Write("net.txt", "");
  std::string report = Run(a + " /T /BOGUS\n" +          // left-over text: opened, not run
                           t + " /HD /T\n" +             // a netlist cannot run distortion
                           "a.cir\n" +                   // nothing to run
                           a + " /A /IA PAGE=\"NONE\" OUTPUT=\"p.png\" /IA OUTPUT=\"q.png\" junk\n" +
                           a + " /WC /OPTIMIZE\n");
  std::string body = Body(report);
  EXPECT_NE(body.find("Command Line " + a + " /T /BOGUS\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Error Can't run a Spice netlist net.txt with the /HD option.\n"), std::string::npos) << body;
  EXPECT_NE(body.find("net.txt   /T"), std::string::npos) << body;
  EXPECT_NE(body.find("a.cir     Error Did not specify what to run.\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Command Line " + a + " /T /BOGUS\nError The program cannot go on: /BOGUS\n"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("Command Line: " + a + " /A /IA"), std::string::npos) << body;
  EXPECT_NE(body.find("   Extra Text on command line junk\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Error no such page name 'NONE' in analysis\n"), std::string::npos) << body;
  EXPECT_NE(host.log.find("picture " + dir.Path("q.png")), std::string::npos) << host.log;
  EXPECT_NE(body.find(a + " Error Can not use /WC with /OPTIMIZE\n"), std::string::npos) << body;
  EXPECT_EQ(host.log.find("start 0\nrun 0 mode 8 batch 8\nstart"), std::string::npos);
}

TEST_F(AutoRunTest, ProbeBatchSkipsNoProbeLinesAndRefusesOtherAnalyses) {
  AutoRunState().switches.probe = true;
  std::string a = dir.Write("a.cir", "");
  std::string b = dir.Write("b.cir", "");
  std::string report = Run(a + " /T /STABILITY\n" + b + " /A /NOPROBE\n");
  EXPECT_NE(host.log.find("start 0 probe\nprobe 0\n"), std::string::npos) << host.log;
  EXPECT_EQ(host.log.find("b.cir"), std::string::npos) << host.log;
  EXPECT_NE(report.find("Error Can't run the circuit a.cir with the /STABILITY and /PROBE options.\n"),
            std::string::npos)
      << report;
}

TEST_F(AutoRunTest, HowTheBatchEnds) {
  std::string a = dir.Write("a.cir", "");
  // A failing run: the batch goes on, and ends with code 2.
  host.results[a] = 15055;
  std::string report = Run(a + " /T\n" + a + " /A\n");
  EXPECT_NE(report.find("Total runs with Error/Warnings 2\n"), std::string::npos) << report;
  EXPECT_EQ(host.exitCode, 2);
  // Each failed run solved something (its own figures), so each shows its
  // figures, even when two runs take the same number of iterations; a
  // failed run without iterations solved nothing.
  EXPECT_EQ(report.find("not run"), std::string::npos) << report;
  host = FakeHost();
  AutoRunState() = AutoRunBatch();
  host.results[a] = 15055;
  host.iterations = 0;
  report = Run(a + " /T\n");
  EXPECT_NE(report.find("not run"), std::string::npos) << report;

  // A run stopped by the user does not count as failed; the stop key ends
  // the batch with 27 before the next line.
  host = FakeHost();
  AutoRunState() = AutoRunBatch();
  host.results[a] = 15056;
  host.stopAtPoll = 2;  // after the first file's run
  report = Run(a + " /T\n" + a + " /A\n");
  EXPECT_NE(report.find("Total Simulations\t\t          1\n"), std::string::npos) << report;
  EXPECT_EQ(host.exitCode, 27);

  // A jump to a missing label ends the batch; a jump loop that runs nothing
  // ends too instead of hanging. Both are errors of the command file, and
  // the exit code says so.
  for (const char* commands : {"GOTO NOWHERE\n", "LABEL L\nGOTO L\n"}) {
    host = FakeHost();
    AutoRunState() = AutoRunBatch();
    report = Run(commands);
    EXPECT_NE(report.find("Command file errors            1\n"), std::string::npos) << report;
    EXPECT_TRUE(AutoRunState().ended) << commands;
    EXPECT_EQ(host.exitCode, 2) << commands;
  }
}

// Lines of the command file that name nothing to run are errors of the
// batch: counted, and the exit code says so. A command file that is no
// regular file (a device never ends) is refused before anything is read
// or written.
TEST_F(AutoRunTest, CommandFileErrorsCountAndEndTheBatchAsFailed) {
  std::string report = Run("hello world\nfoo\n\x01\x02 garbage\n");
  EXPECT_NE(report.find("Command file errors            3\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Total runs with Error/Warnings 0\n"), std::string::npos) << report;
  EXPECT_EQ(host.exitCode, 2);

  host = FakeHost();
  AutoRunState() = AutoRunBatch();
  AutoRunState().commandFile = "/dev/zero";
  StartAutoRun();
  RunAutoRunFile(nullptr, nullptr, nullptr);
  EXPECT_EQ(host.exitCode, 1);
  EXPECT_FALSE(AutoRunState().reportOpened);
  EXPECT_TRUE(AutoRunState().lines.empty());
}

TEST_F(AutoRunTest, BlocksThatDoNotCloseAreReported) {
  std::string a = dir.Write("a.cir", "");
  std::string report = Run("BEGIN_COMMAND\n" + a + "\n/T\nBEGIN_COMMAND\n/A\n");
  std::string body = Body(report);
  EXPECT_NE(body.find("Can't nest BEGIN_COMMAND\nMissing END_COMMAND\n"), std::string::npos) << body;
  EXPECT_NE(body.find("a.cir     /T"), std::string::npos) << body;
}

TEST_F(AutoRunTest, ReportOnTopOfTheCommandFileIsRefused) {
  AutoRunState().commandFile = dir.Write("batch.DOC", "a.cir /T\n");
  doubles::RecordingMessages sink;
  Services::SetMessages(&sink);
  StartAutoRun();
  EXPECT_EQ(host.exitCode, 1);
  EXPECT_EQ(ReadBytes(dir.Path("batch.DOC")), "a.cir /T\n");
}

TEST(AutoRunRunLine, PictureRequestValues) {
  struct Case {
    const char* line;
    const char* sw;
    int kind;
    const char* page;
    const char* output;
    const char* error;
    const char* extra;
    const char* left;
  };
  const Case cases[] = {
      {"a.cir /IA PAGE=\"Main\" OUTPUT=\"x.png\" /T", "/IA", 5, "Main", "x.png", "", "", "a.cir /T"},
      {"a.cir /IA OUTPUT \"x.png\"", "/IA", 5, "", "", "Error...Missing '='", "OUTPUT \"x.png\"", "a.cir"},
      {"a.cir /IA OUTPUT=x.png", "/IA", 5, "", "", "Error...Expecting a quoted string.", "OUTPUT=x.png", "a.cir"},
      // the page's value swallows OUTPUT's quote: an unterminated one is left
      {"a.cir /IA PAGE=\"p OUTPUT=\"x\"", "/IA", 5, "p OUTPUT=", "", "Error...Missing ending quote.", "x\"", "a.cir"},
      {"a.cir /IA OUTPUT=\"x.png", "/IA", 5, "", "", "Error...Missing ending quote.", "OUTPUT=\"x.png", "a.cir"},
  };
  for (const Case& c : cases) {
    AutoRunState() = AutoRunBatch();
    std::string line = c.line;
    ASSERT_TRUE(TakePictureRequest(line, c.sw, c.kind)) << c.line;
    ASSERT_EQ(AutoRunState().pictures.size(), 1u);
    const PictureRequest& r = AutoRunState().pictures[0];
    EXPECT_EQ(r.page, c.page) << c.line;
    EXPECT_EQ(r.output, c.output) << c.line;
    EXPECT_EQ(r.error, c.error) << c.line;
    EXPECT_EQ(r.extraText, c.extra) << c.line;
    std::string left = line;
    while (!left.empty() && left.back() == ' ') left.pop_back();
    EXPECT_EQ(left, c.left) << c.line;
  }
  AutoRunState() = AutoRunBatch();
}

TEST(AutoRunRunLine, SwitchesOfARunLine) {
  AutoRunState() = AutoRunBatch();
  SetAutoRunMode(kAutoRunNormal);
  AutoRunState().varNames = {"DIR"};
  AutoRunState().varValues = {"/tmp/Circuits"};
  std::string file;
  std::string line = "<dir>/Amp.cir /t /POINTS=200 /TOL 1e-2 /SVI /P /NOF \"Out/amp.TNO\"";
  EXPECT_TRUE(ParseRunLine(file, line, false));
  const BatchRunOptions& o = AutoRunState().options;
  EXPECT_EQ(file, "/tmp/Circuits/Amp.cir");  // the file name keeps its case
  EXPECT_TRUE(o.analysis[0]);
  EXPECT_FALSE(o.analysis[1]);
  EXPECT_EQ(o.points, 200);
  EXPECT_DOUBLE_EQ(o.tolerance, 1e-2);
  EXPECT_EQ(o.lineMode, kAutoRunSaveVI);
  EXPECT_TRUE(o.printCircuit && o.printAnalysis);
  EXPECT_TRUE(o.numericOutput);
  EXPECT_EQ(o.numericOutputPath, "Out/amp.TNO");
  EXPECT_EQ(line, "");
  SetAutoRunMode(kAutoRunNone);
  AutoRunState() = AutoRunBatch();
}

}  // namespace
}  // namespace orvx
