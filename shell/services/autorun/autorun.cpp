#include "shell/services/autorun/autorun.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"
#include "core/utilities/small_texts.h"
#include "shell/services/autorun/autorun_report.h"
#include "shell/services/autorun/batch_state.h"

namespace orvx {
namespace {

// A command file larger than this is refused rather than read whole.
constexpr std::size_t kMaxCommandFileBytes = 16u << 20;
// GOTO jumps in a row without a run line between them: a loop that runs
// nothing would otherwise never end.
constexpr int kMaxIdleJumps = 10000;

IBatchHost* g_host = nullptr;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && str_equal_nocase(text.substr(0, prefix.size()), prefix);
}

std::string Trimmed(std::string_view text) { return std::string(str_trim_blanks(text)); }

// Whether the command file may be read: 0, or the code to report. Only a
// regular file of bounded size is read (a device or a pipe never ends).
int CheckCommandFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileAccessError(path) ? FileAccessError(path) : kErrNoSuchFile;
  if (!S_ISREG(info.st_mode)) return kErrInvalidArgument;
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxCommandFileBytes) return kErrFileTooLarge;
  return 0;
}

// Reads the command file whole: 0, or a file error code.
int LoadCommandFile(AutoRunBatch& batch) {
  batch.lines.clear();
  batch.nextLine = 0;
  batch.commandOpen = false;
  if (int rc = CheckCommandFile(batch.commandFile)) return rc;
  std::ifstream in(batch.commandFile, std::ios::binary);
  if (!in) return FileAccessError(batch.commandFile) ? FileAccessError(batch.commandFile) : kErrNoSuchFile;
  // The file may grow after the check: at most the limit is read.
  std::string text;
  char chunk[65536];
  while (in && text.size() <= kMaxCommandFileBytes) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (text.size() > kMaxCommandFileBytes) return kErrFileTooLarge;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    batch.lines.push_back(std::move(line));
    start = end + 1;
  }
  batch.commandOpen = true;
  return 0;
}

void CloseCommandFile(AutoRunBatch& batch) {
  batch.lines.clear();
  batch.nextLine = 0;
  batch.commandOpen = false;
}

// A VAR line with its '=': the variable is set and true is returned.
bool TakeVarLine(AutoRunBatch& batch, const std::string& line) {
  if (!StartsWithNoCase(line, "VAR")) return false;
  std::size_t pos = 3;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  std::size_t start = pos;
  while (pos < line.size() && (std::isalnum(static_cast<unsigned char>(line[pos])) || line[pos] == '_')) ++pos;
  std::string name = line.substr(start, pos - start);
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  std::string value = line.substr(pos);
  if (!value.empty() && value.front() == '"') {
    value.erase(0, 1);
    if (!value.empty() && value.back() == '"') value.pop_back();
  }
  for (std::size_t i = 0; i < batch.varNames.size(); ++i) {
    if (str_equal_nocase(batch.varNames[i], name)) {
      batch.varValues[i] = value;
      return true;
    }
  }
  batch.varNames.push_back(name);
  batch.varValues.push_back(value);
  return true;
}

// After a GOTO: reading goes on after the LABEL line of the label. False
// when there is none.
bool JumpToLabel(AutoRunBatch& batch, const std::string& label) {
  batch.nextLine = 0;
  std::string line;
  while (!ReadCommandLine(line)) {
    if (StartsWithNoCase(line, "LABEL") && str_equal_nocase(Trimmed(line.substr(5)), label)) return true;
  }
  return false;
}

// Reads lines until a run line is complete: false at the end of the file or
// when the batch ended.
bool ReadRunLine(AutoRunBatch& batch, std::string& runLine) {
  std::string line;
  int idleJumps = 0;
  for (;;) {
    if (ReadCommandLine(line)) return false;
    if (line.empty()) continue;
    if (str_equal_nocase(line, "BEGIN_COMMAND")) {
      runLine.clear();
      bool ended = false;
      while (!ReadCommandLine(line)) {
        if (line.empty()) continue;
        if (str_equal_nocase(line, "END_COMMAND")) {
          ended = true;
          break;
        }
        if (str_equal_nocase(line, "BEGIN_COMMAND")) {
          if (batch.runningPass) {
            ReportPrintf("Can't nest BEGIN_COMMAND\n");
            CountCommandFileError();
          }
          break;
        }
        runLine += ' ';
        runLine += line;
      }
      batch.lineNumber = static_cast<int>(batch.nextLine);
      if (!ended && batch.runningPass) {
        ReportPrintf("Missing END_COMMAND\n");
        CountCommandFileError();
      }
      return true;
    }
    if (TakeVarLine(batch, line)) continue;
    if (StartsWithNoCase(line, "GOTO")) {
      std::string label = Trimmed(line.substr(4));
      bool jumped = false;
      for (const std::string& l : batch.jumpedLabels) jumped = jumped || str_equal_nocase(l, label);
      if (!batch.runningPass && jumped) continue;
      if (!jumped) batch.jumpedLabels.push_back(label);
      if (batch.runningPass) {
        if (g_host && g_host->PollStop()) batch.stop = true;
        if (batch.stop) {
          EndAutoRun();
          return false;
        }
        if (++idleJumps > kMaxIdleJumps) {
          ReportText(nullptr, 0, "GOTO %s loops without running anything: the batch ends", label.c_str());
          CountCommandFileError();
          EndAutoRun();
          return false;
        }
      }
      if (!JumpToLabel(batch, label)) {
        if (batch.runningPass) {
          ReportText(nullptr, 0, "Can't Find LABEL %s", label.c_str());
          CountCommandFileError();
          EndAutoRun();
        }
        return false;
      }
      continue;
    }
    if (StartsWithNoCase(line, "LABEL")) continue;
    runLine = line;
    batch.lineNumber = static_cast<int>(batch.nextLine);
    return true;
  }
}

// The report's time total: the string used as a format of one text, the
// duration to the nearest whole second.
void WriteTimeTotal(int stringId, double seconds) {
  std::string format(ProgramString(stringId));
  std::string text = FormatDuration(std::llround(seconds));
  ReportPrintf(format.c_str(), text.c_str());
}

}  // namespace

double IBatchHost::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string IBatchHost::DateAndTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[91], time[91];
  std::strftime(date, sizeof date, "%x", &local);
  std::strftime(time, sizeof time, "%X", &local);
  return std::string(date) + " " + time;
}

AutoRunBatch& AutoRunState() {
  static AutoRunBatch batch;
  return batch;
}

void SetBatchHost(IBatchHost* host) { g_host = host; }
IBatchHost* BatchHost() { return g_host; }

bool AutoRunReportOpen() { return AutoRunState().report != nullptr; }

void ReportPrintf(const char* format, ...) {
  AutoRunBatch& batch = AutoRunState();
  if (!batch.report) return;
  va_list args;
  va_start(args, format);
  batch.report->VPrintf(format, args);
  va_end(args);
}

int ReadCommandLine(std::string& line) {
  AutoRunBatch& batch = AutoRunState();
  line.clear();
  batch.pictures.clear();
  if (!batch.commandOpen || batch.nextLine >= batch.lines.size()) return 1;
  line = batch.lines[batch.nextLine++];
  std::size_t semicolon = line.find(';');
  if (semicolon != std::string::npos) line.erase(semicolon);
  for (char& c : line)
    if (c == '\t') c = ' ';
  line = Trimmed(line);
  if (!line.empty() && (line[0] == '*' || line[0] == ':')) line.clear();
  return 0;
}

void StartAutoRun() {
  AutoRunBatch& batch = AutoRunState();
  batch.runTimeSum = 0;
  batch.setupSumMs = 0;
  for (double& s : batch.accumulatorSumMs) s = 0;
  batch.stop = false;
  batch.ended = false;
  batch.exitCode = 0;
  int mode = AutoRunMode();
  if (mode != kAutoRunRetrieve && mode != kAutoRunSaveAll && mode != kAutoRunNormal && mode != kAutoRunSaveVI) return;
  if (batch.menuStarted && g_host && g_host->TopDocument()) batch.commandFile = g_host->DocumentPath(g_host->TopDocument());

  batch.reportPath = batch.commandFile;
  SetFileExtension(batch.reportPath, "DOC");
  // A command file that is no regular file (a device, a pipe, a folder) is
  // refused before anything is written beside it; its report would land
  // beside a device.
  int code = 0;
  if (int rc = CheckCommandFile(batch.commandFile)) {
    const char* why = rc == kErrInvalidArgument ? "it is not a regular file"
                      : rc == kErrFileTooLarge  ? "it is larger than a command file can be"
                                                : nullptr;
    if (why)
      ReportText(nullptr, 0, "%%EThe command file %s cannot be run: %s.", batch.commandFile.c_str(), why);
    else
      ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), rc, batch.commandFile.c_str());
    batch.reportPath.clear();
    if (!batch.menuStarted) {
      batch.exitCode = 1;
      batch.ended = true;
      if (g_host) g_host->ExitProcess(1);
    }
    return;
  }
  // A command file named with the report's extension would be overwritten
  // by its own report.
  if (batch.reportPath == batch.commandFile) {
    code = 15950 + 17;  // the file exists
  } else {
    auto* file = new CTextFile();
    // The report goes through a temporary and one rename like every file,
    // without a flush to disk: it summarises outputs that are themselves
    // not flushed, and a batch run again writes it anew.
    code = OpenPendingTextFile(batch.reportPath, *file, batch.reportFile, "wt+");
    if (code) {
      delete file;
    } else {
      batch.report = file;
      batch.reportOpened = true;
      AutoRunReport().file = file;
      AutoRunReport().writing = true;
    }
  }
  if (code) {
    ReportMessage(nullptr, 0, "E", code, batch.reportPath.c_str());
    if (!batch.menuStarted) {
      batch.exitCode = 1;
      batch.ended = true;
      if (g_host) g_host->ExitProcess(1);
    }
    return;
  }
  ReportPrintf("%s %s\n", batch.commandFile.c_str(), g_host ? g_host->DateAndTime().c_str() : "");
  MeasureAutoRunFile();
  WriteAutoRunHeader();
  if (int rc = LoadCommandFile(batch)) {
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), rc, batch.commandFile.c_str());
    EndAutoRun();
  }
}

void MeasureAutoRunFile() {
  AutoRunBatch& batch = AutoRunState();
  batch.totalRuns = 0;
  batch.widestRunLabel = 0;
  batch.widestFileName = 0;
  if (LoadCommandFile(batch) == 0) {
    int widestFile = 0, widestLabel = 0, runs = 0;
    RunAutoRunFile(&widestFile, &widestLabel, &runs);
    batch.widestFileName = widestFile;
    batch.widestRunLabel = widestLabel;
    batch.totalRuns = runs;
  }
  CloseCommandFile(batch);
}

void RunAutoRunFile(int* widestFileName, int* widestRunLabel, int* totalRuns) {
  AutoRunBatch& batch = AutoRunState();
  batch.varNames.clear();
  batch.varValues.clear();
  batch.jumpedLabels.clear();
  batch.runningPass = widestFileName == nullptr;
  batch.batchStart = g_host ? g_host->Now() : 0;
  batch.totalCircuits = batch.totalSimulations = batch.runsWithErrors = batch.runsWithDifaErrors = 0;
  batch.decksRun = batch.decksFailed = batch.decksSkipped = batch.commandFileErrors = 0;
  batch.runNumber = 0;
  if (!batch.runningPass) {
    *widestFileName = *widestRunLabel = *totalRuns = 0;
    batch.widestFileName = batch.widestRunLabel = batch.totalRuns = 0;
  }
  if (AutoRunMode() == kAutoRunNone || !g_host) return;
  if (batch.runningPass && !batch.report) return;

  std::string line;
  while (!batch.ended) {
    if (!ReadRunLine(batch, line)) {
      if (batch.runningPass && !batch.ended) EndAutoRun();
      break;
    }
    batch.lineAsRead = Trimmed(line);
    batch.lineText = line;
    if (!ParseRunLine(batch.fileName, batch.lineText, batch.runningPass)) continue;
    // Windows-only skips never apply here; this program is the 64-bit one.
    if ((batch.options.skipQuiet && batch.switches.quiet) || batch.options.skip64) {
      if (batch.runningPass) ++batch.decksSkipped;
      continue;
    }
    BeginRunMessages();
    batch.deckFailed = false;
    batch.deckErrorReason.clear();
    batch.deckErrorFile.clear();
    batch.deckErrorLine.clear();

    // A relative name is taken from the command file's folder when the
    // file is there (the batch then runs from any working folder).
    if (!batch.fileName.empty() && batch.fileName[0] != '/') {
      std::string beside = GetFolder(batch.commandFile) + batch.fileName;
      if (!GetFolder(batch.commandFile).empty() &&
          (FileAccessError(beside) == 0 || FileAccessError(batch.fileName) != 0))
        batch.fileName = beside;
    }
    int kind = g_host->FindDocumentFile(batch.fileName);
    std::string extension = GetExtension(batch.fileName);
    bool ibis = str_equal_nocase(extension, ".IBS");
    bool modelProgram = kind == kBatchDocModelProgram;

    CDoc* doc = nullptr;
    bool keepOpen = false;
    CDoc* top = g_host->TopDocument();
    if (top && g_host->DocumentPath(top) == batch.fileName) {
      doc = top;
      keepOpen = batch.menuStarted;
    } else {
      if (!batch.menuStarted && top && batch.runningPass) g_host->CloseDocument(top);
      bool skipped = false;
      if (batch.runningPass) {
        if (modelProgram) {
          if (batch.options.probe)
            skipped = true;
          else
            doc = g_host->OpenModelProgramDocument(batch.fileName);
        } else if (ibis) {
          skipped = batch.options.probe;
        } else if (int rc = FileAccessError(batch.fileName)) {
          // A deck that is not there is an error of the command file's
          // line: name the deck as it was looked for, and the line.
          ReportMessage(nullptr, 0, "EMM", rc, "File:", batch.commandFile.c_str(),
                        "Line:", std::to_string(batch.lineNumber).c_str(), batch.fileName.c_str());
        } else {
          doc = g_host->OpenCircuitFile(batch.fileName, kind);
          if (doc && (batch.options.printCircuit || batch.switches.printCircuit)) g_host->PrintCircuit(doc);
          if (doc) ExportCircuitPictures(doc);
        }
      }
      if (skipped) {
        ++batch.decksSkipped;
        continue;
      }
      ++batch.totalCircuits;
      if (g_host->PollStop()) batch.stop = true;
      if (batch.runningPass && !doc && !ibis) {
        // The opener reported why; a deck that cannot be read failed.
        ++batch.decksFailed;
        TellDeckError(false);
        if (batch.stop) {
          EndAutoRun();
          break;
        }
        continue;
      }
    }

    bool textLeft = !Trimmed(batch.lineText).empty();
    if (batch.runningPass) {
      bool commandLineWritten = false;
      if (textLeft) {
        ReportPrintf("Command Line %s\n", batch.lineAsRead.c_str());
        ReportMessage(nullptr, 0, "E", 10150, Trimmed(batch.lineText).c_str());
        CountCommandFileError();
        commandLineWritten = true;
      }
      bool headerWritten = commandLineWritten;
      for (const PictureRequest& request : batch.pictures) {
        if (request.error.empty() && request.extraText.empty()) continue;
        if (!headerWritten) {
          ReportPrintf("Command Line: %s\n", batch.lineAsRead.c_str());
          headerWritten = true;
        }
        if (!request.error.empty()) {
          ReportPrintf("   %s\n", request.error.c_str());
          CountCommandFileError();
        }
        if (!request.extraText.empty()) ReportPrintf("   Extra Text on command line %s\n", request.extraText.c_str());
      }
    }

    if (!batch.runningPass) {
      if (kind == kBatchDocUnknown) break;
      batch.widestFileName = std::max<int>(batch.widestFileName, static_cast<int>(GetFileName(batch.fileName).size()));
      batch.totalRuns += CountLineRuns(modelProgram, ibis);
      *widestFileName = batch.widestFileName;
      *widestRunLabel = batch.widestRunLabel;
      *totalRuns = batch.totalRuns;
      continue;
    }

    const int simulationsBefore = batch.totalSimulations;
    RunLineRuns(doc, kind, ibis, textLeft);
    if (textLeft)
      TellDeckError(true);
    else if (batch.deckFailed)
      TellDeckError(false);
    if (batch.deckFailed)
      ++batch.decksFailed;
    else if (batch.totalSimulations > simulationsBefore || modelProgram)
      ++batch.decksRun;
    else
      ++batch.decksSkipped;
    if (batch.ended) break;
    if (doc) {
      if (batch.switches.save) g_host->SaveDocument(doc);
      // The model-program line closed its own document.
      if (!keepOpen && !modelProgram) g_host->CloseDocument(doc);
    }
    if (g_host->PollStop()) batch.stop = true;
    if (batch.stop || batch.commandFile.empty()) {
      EndAutoRun();
      break;
    }
  }
}

void EndAutoRun() {
  AutoRunBatch& batch = AutoRunState();
  if (batch.ended) return;
  batch.ended = true;
  CloseCommandFile(batch);
  int reportFailed = 0;
  if (batch.report) {
    double now = g_host ? g_host->Now() : 0;
    WriteTimeTotal(13374, now - batch.batchStart);
    WriteTimeTotal(13373, batch.runTimeSum);
    WriteTimeTotal(13375, batch.setupSumMs / 1000);
    WriteTimeTotal(13376, batch.accumulatorSumMs[4] / 1000);
    WriteTimeTotal(13377, batch.accumulatorSumMs[0] / 1000);
    WriteTimeTotal(13395, batch.accumulatorSumMs[5] / 1000);
    WriteTimeTotal(13378, batch.accumulatorSumMs[1] / 1000);
    WriteTimeTotal(13379, batch.accumulatorSumMs[2] / 1000);
    WriteTimeTotal(13380, batch.accumulatorSumMs[3] / 1000);
    ReportPrintf("Total Circuits\t\t\t          %d\n", batch.totalCircuits);
    ReportPrintf("Total Simulations\t\t          %d\n", batch.totalSimulations);
    ReportPrintf("Total runs with Error/Warnings %d\n", batch.runsWithErrors);
    ReportPrintf("Total runs with Difa Errors    %d\n", batch.runsWithDifaErrors);
    ReportPrintf("Decks run                      %d\n", batch.decksRun);
    ReportPrintf("Decks failed                   %d\n", batch.decksFailed);
    ReportPrintf("Decks skipped                  %d\n", batch.decksSkipped);
    ReportPrintf("Command file errors            %d\n", batch.commandFileErrors);
    AutoRunReport().writing = false;
    AutoRunReport().file = nullptr;
    CTextFile* report = batch.report;
    batch.report = nullptr;
    reportFailed = CommitPendingTextFile(*report, batch.reportFile);
    delete report;
    // The report is closed: the message goes to the program's own output.
    if (reportFailed) ReportMessage(nullptr, 0, "E", reportFailed, batch.reportPath.c_str());
  }
  batch.commandFile.clear();
  if (batch.menuStarted) return;
  // A batch whose runs or command lines failed does not end as a success:
  // scripts read the exit code, not the report. Warnings alone are no failure;
  // a report that could not be written is.
  const bool failed = batch.decksFailed || batch.commandFileErrors || batch.runsWithDifaErrors;
  batch.exitCode = batch.stop ? 27 : failed ? 2 : reportFailed ? 1 : 0;
  if (VerboseLevel() == 2) SetVerboseLevel(1);
  if (VerboseLevel()) {
    VerboseLog("End AutoRun %d\n", batch.exitCode);
    StopVerboseLog();
  }
  if (g_host) g_host->ExitProcess(batch.exitCode);
}

}  // namespace orvx
