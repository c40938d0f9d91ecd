// AutoRun: runs the circuits and analyses an AutoRun command file lists,
// without a user, and writes one report with a line per run, the messages
// met and the totals. The command file is read twice: a measuring pass
// counts the runs and the column widths, the running pass runs them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/files/replace_file.h"
#include "core/services/report_host.h"
#include "shell/services/autorun/batch_host.h"

namespace orvx {

class CTextFile;

// A picture to write after a run ("/IC", "/IA", "/IP", "/IF", "/I3", "/IH").
struct PictureRequest {
  int kind = 0;  // 1 schematic page, 5 analysis plot page, 12, 13, 7, 6 result windows
  std::string section, page, window, extraText, error, output;
};

// The options of one run line, reset for every line.
struct BatchRunOptions {
  bool analysis[6] = {};  // T, A, D, HD, ID, STABILITY
  int points = 400;
  bool golden = false, standard = false;
  bool min = false, typ = false, max = false;
  bool worstCase = false, optimize = false;
  bool skipWin7 = false, skipWin8 = false, skip64 = false, skipQuiet = false;
  bool performance = false;
  bool probe = false;
  bool printCircuit = false, printAnalysis = false;
  int lineMode = 8;
  bool numericOutput = false;
  std::string numericOutputPath;
  std::string component, pin;
  std::string errorTolerance = ".2";
  double tolerance = 1e-3;
};

// Batch-wide switches of the program's command line.
struct AutoRunSwitches {
  bool probe = false, save = false, quiet = false, printCircuit = false, printAnalysis = false;
};

// The process's batch: its switches, files, counters and sums.
struct AutoRunBatch {
  AutoRunSwitches switches;
  bool menuStarted = false;
  std::string commandFile;  // AutoRunFileName; empty when no batch
  bool runningPass = false;
  bool stop = false;
  bool ended = false;
  int exitCode = 0;
  // The command file's lines as read and where reading stands.
  std::vector<std::string> lines;
  std::size_t nextLine = 0;
  int lineNumber = 0;  // the (last) command-file line of the current run line
  bool commandOpen = false;
  CTextFile* report = nullptr;
  std::string reportPath;
  // The report is written beside reportPath and takes its place when the
  // batch ends: a batch killed half way leaves the previous report whole.
  PendingFile reportFile;
  std::vector<std::string> varNames, varValues, jumpedLabels;
  // Counters and widths.
  int totalCircuits = 0, totalSimulations = 0, runsWithErrors = 0, runsWithDifaErrors = 0;
  // Decks (circuit lines) by outcome, and the errors of the command file's
  // own lines (lines that name nothing to run, bad switches, labels).
  int decksRun = 0, decksFailed = 0, decksSkipped = 0, commandFileErrors = 0;
  // What the current run (or the opening of the current deck) wrote into
  // the report: each message once, and whether one was an error or a
  // warning, so a run is counted by what the report says of it.
  std::set<std::string> runMessages;
  bool runErrorWritten = false, runWarningWritten = false;
  bool deckFailed = false;  // a run of the current deck failed
  // The first error the report got for the current deck: its reason and,
  // when the message named them, its file and line (told on stderr when
  // the deck fails).
  std::string deckErrorReason, deckErrorFile, deckErrorLine;
  bool reportOpened = false;
  int runNumber = 0, totalRuns = 0, widestFileName = 0, widestRunLabel = 0;
  double batchStart = 0, runStart = 0, runEnd = 0, runTimeSum = 0;
  double setupSumMs = 0, accumulatorSumMs[6] = {};
  // The current line.
  std::string lineText, lineAsRead, fileName;
  BatchRunOptions options;
  std::vector<PictureRequest> pictures;
};
AutoRunBatch& AutoRunState();

// The host the batch drives; non-owning, null when none.
void SetBatchHost(IBatchHost* host);
IBatchHost* BatchHost();

// Reads the next line of the command file into line (normalised): 1 at the
// end of the file (line empty), else 0.
int ReadCommandLine(std::string& line);

// Opens the report and runs the measuring pass; nothing when AutoRunMode is 0.
void StartAutoRun();
// The line loop: the measuring pass when the outputs are given, else the
// running pass, which ends in EndAutoRun.
void RunAutoRunFile(int* widestFileName, int* widestRunLabel, int* totalRuns);
void MeasureAutoRunFile();
// Totals, report closing and the exit code (the batch's exitCode).
void EndAutoRun();

// Run lines (run_line.cpp).
bool ParseRunLine(std::string& fileName, std::string& line, bool runningPass);
// Takes one picture request of the switch off the line; false when none.
bool TakePictureRequest(std::string& line, const char* switchText, int kind);
// Takes KEY="value" out of text; error gets the first error met.
bool TakeQuotedKeyValue(std::string& value, std::string& text, const char* key, std::string& error);
void TakeDefineSwitches(std::string& line, bool runningPass);
void TakeNumericOutputSwitch(std::string& line);
void SubstituteVars(std::string& fileName);
std::string RunLabel(int analysis);
int CountLineRuns(bool modelProgram, bool ibis);
void NextRunNumber();
void WriteAutoRunHeader();
// Carries out the runs of the current line on the opened document.
void RunLineRuns(CDoc* doc, int kind, bool ibis, bool textLeft);
void ExportCircuitPictures(CDoc* doc);
// Starts what the report notes of one run: its messages and their kinds.
void BeginRunMessages();
// A deck of a command-line batch that failed (or whose line could not be
// run) is also one line on stderr: "FILE:LINE: error: REASON", the place
// being the message's, else the deck's (commandLine: the command file's
// line).
void TellDeckError(bool commandLine);
// Counts an error of the command file's own lines (running pass only).
void CountCommandFileError();
// Writes a message of the program into the report while it is open.
void WriteBatchMessage(CWnd* owner, const std::string& caption, const std::string& text);
bool AutoRunReportOpen();
// The report host's batch destination: while the report is open, every
// message of the program goes into it. The program's report host derives
// from this (or forwards the two calls).
class BatchReportHost : public IReportHost {
 public:
  bool AutoRunOutputOpen() override { return AutoRunReportOpen(); }
  void WriteBatchMessage(CWnd* owner, const std::string& caption, const std::string& text) override {
    orvx::WriteBatchMessage(owner, caption, text);
  }
};

// printf into the report.
void ReportPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvx
