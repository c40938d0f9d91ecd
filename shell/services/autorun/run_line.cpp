// AutoRun run lines: their switches, the runs they make and the report's
// lines for them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "core/commands/command_ids.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/autorun_report.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/autorun/check_options.h"

namespace orvx {
namespace {

constexpr int kMsgBadSwitch = 10150;
constexpr int kRunStopped = 15056;
constexpr int kDefineStatementKind = 3;
constexpr std::size_t kMaxFileName = 260;

// Indexed like BatchRunOptions::analysis: 0 is /T and 5 is /STABILITY. Only the texts of error
// messages use it, so it has to follow the order in which ParseRunLine fills the flags.
const char* const kAnalysisSwitches[6] = {"T", "A", "D", "HD", "ID", "STABILITY"};

// A lookup that succeeds also takes the switch out of line. The /DEF loop and the unused results
// in ParseRunLine depend on that, and so does finding the file name once the switches are gone.
bool Found(std::string& line, const char* switchText) { return FindSwitch(line, switchText) >= 0; }

bool IsBlank(char c) { return c == ' '; }

std::string Trim(std::string_view text) { return std::string(str_trim_blanks(text)); }

bool MatchNoCase(std::string_view text, std::size_t pos, std::string_view word) {
  return pos + word.size() <= text.size() && str_equal_nocase(text.substr(pos, word.size()), word);
}

// Position of word outside double quotes, at the start of a token and
// followed by one of the enders (or the end); npos when none. *unterminated
// when an unterminated quote ended the scan.
std::size_t FindOutsideQuotes(const std::string& text, const char* word, const char* enders, bool* unterminated) {
  *unterminated = false;
  std::size_t n = std::strlen(word);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      std::size_t close = text.find('"', i + 1);
      if (close == std::string::npos) {
        *unterminated = true;
        return std::string::npos;
      }
      i = close;
      continue;
    }
    // A token starts at the beginning or after a space, so "x/IC" has no hit; with " =" as enders
    // "PAGE=" matches and "PAGES" does not.
    if ((i == 0 || IsBlank(text[i - 1])) && MatchNoCase(text, i, word)) {
      std::size_t after = i + n;
      if (after == text.size() || std::strchr(enders, text[after])) return i;
    }
  }
  return std::string::npos;
}

// Resolves a relative output against the circuit's folder: "a.png" for "/w/amp.ckt" becomes
// "/w/a.png". The two are joined without a separator, so the result depends on GetFolder keeping
// the trailing '/'.
std::string PictureFolderPath(const std::string& output, const std::string& documentPath) {
  if (output.empty() || output[0] == '/') return output;
  return GetFolder(documentPath) + output;
}

void ReportPathError(const std::string& path) {
  int code = FileAccessError(GetFolder(path));
  // The folder check found nothing to blame, yet the write failed; without a code there would be
  // no text to report, so 15950 + 13 = 15963 is used.
  if (!code) code = 15950 + 13;  // no access
  ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, path.c_str());
}

// A picture the batch could not paint: an error of the run, naming the file
// (nothing was written there).
void ReportPictureNotWritten(const std::string& path) {
  ReportPrintf("Error picture '%s' not written: the batch has no windows to paint it.\n", path.c_str());
  AutoRunState().runErrorWritten = true;
  AutoRunState().deckFailed = true;
}

// A picture whose file could not be written (the writer named it): an
// error of the run.
void MarkPictureFailed() {
  AutoRunState().runErrorWritten = true;
  AutoRunState().deckFailed = true;
}

bool LineModeSaves(int mode) { return mode == kAutoRunRetrieve || mode == kAutoRunSaveAll || mode == kAutoRunSaveVI; }

// The analyses of a worst-case or optimizer line, or of the six flags.
std::vector<int> LineAnalyses(const BatchRunOptions& o) {
  // A check line gives its analyses in written order, repeats included: /T then /A then /T makes
  // 0, 1, 0. The flags give each analysis once, in ascending order. CountLineRuns and RunLineRuns
  // both walk this list.
  std::vector<int> runs;
  if (o.worstCase) {
    for (const AutoRunWcRun& run : AutoRunWcChecks().runs) runs.push_back(run.analysis);
  } else if (o.optimize) {
    for (const AutoRunOptimizeCheck& check : AutoRunOptimizeChecks().checks) runs.push_back(check.analysis);
  } else {
    for (int i = 0; i < 6; ++i)
      if (o.analysis[i]) runs.push_back(i);
  }
  return runs;
}

// Runs after an analysis, while its windows are still open, and works through the requests of
// every kind but 1, which ExportCircuitPictures handles. A request that fails is reported and the
// next one still gets its turn.
void ExportAnalysisPictures(CDoc* doc) {
  AutoRunBatch& batch = AutoRunState();
  IBatchHost* host = BatchHost();
  std::string circuitPath = host->DocumentPath(doc);
  for (const PictureRequest& request : batch.pictures) {
    if (request.kind == 1) continue;
    if (request.kind == 5) {
      if (request.output.empty()) {
        ReportPrintf("Error missing output file name.\n");
        continue;
      }
      std::string path = PictureFolderPath(request.output, circuitPath);
      PictureStatus status = host->ExportPlotPicture(doc, request.page, path);
      if (status == PictureStatus::kNoPlotPage || status == PictureStatus::kNoPage)
        ReportPrintf("Error no such page name '%s' in analysis\n", request.page.c_str());
      else if (status == PictureStatus::kPathError)
        ReportPathError(path);
      else if (status == PictureStatus::kNotWritten)
        ReportPictureNotWritten(path);
      else if (status == PictureStatus::kFailed)
        MarkPictureFailed();
      continue;
    }
    if (!host->PaintsResultWindows()) {
      if (request.output.empty())
        ReportPrintf("Error missing output file name.\n");
      else
        ReportPictureNotWritten(PictureFolderPath(request.output, circuitPath));
      continue;
    }
    if (!request.window.empty()) host->ActivateWindowByName(request.kind, request.window);
    int matched = 0;
    for (const BatchResultWindow& window : host->ResultWindows(request.kind)) {
      std::size_t colon = window.pathText.find(':');
      std::string afterColon = colon == std::string::npos ? std::string() : window.pathText.substr(colon + 1);
      // An empty request takes every window of the kind. Otherwise the name has to equal the full
      // path text or the part after its first ':': for "a:b" both "a:b" and "b" match, "a" does
      // not.
      if (!request.window.empty() && window.pathText != request.window && afterColon != request.window) continue;
      if (request.output.empty()) {
        ReportPrintf("Error missing output file name.\n");
        continue;
      }
      ++matched;
      std::string path = PictureFolderPath(request.output, circuitPath);
      PictureStatus status = host->ExportWindowPicture(window, path);
      if (status == PictureStatus::kPathError)
        ReportPathError(path);
      else if (status == PictureStatus::kNotWritten)
        ReportPictureNotWritten(path);
      else if (status == PictureStatus::kFailed)
        MarkPictureFailed();
    }
    const std::string& name = request.window.empty() ? request.output : request.window;
    if (matched > 1)
      ReportPrintf("Found more than one graph for '%s'\n", name.c_str());
    else if (matched == 0)
      ReportPrintf("Did not find graph '%s'\n", name.c_str());
  }
}

// True when a file could not be read (the run then counts with errors).
bool ComparePerformanceFiles(CDoc* doc) {
  AutoRunBatch& batch = AutoRunState();
  IBatchHost* host = BatchHost();
  if (!batch.options.performance || !host->DistortionAnalysis(doc)) return false;
  bool openFailed = false;
  std::vector<std::string> differences = host->ComparePerformance(doc, batch.options.tolerance, &openFailed);
  for (std::size_t i = 0; i < differences.size() && i < 20; ++i) {
    if (i == 0)
      ReportPrintf("%s generated an error.\n%s\n", GetFileName(batch.fileName).c_str(), differences[i].c_str());
    else
      ReportPrintf("%s\n", differences[i].c_str());
  }
  return openFailed;
}

// The row of a run that did not get as far as a solution: no figures.
void WriteNotRunLine(int index) {
  AutoRunBatch& batch = AutoRunState();
  ReportPrintf("%-*s/%-*s  not run\n", batch.widestFileName + 3, GetFileName(batch.fileName).c_str(),
               batch.widestRunLabel, RunLabel(index).c_str());
  if (batch.report) batch.report->Flush();
}

// Writes a run's row, then adds its time and counters to the batch totals, so calling it twice for
// a run would count that run twice. The run's start and end times must be set before.
void WriteRunLine(CDoc* doc, int index, bool checkRun) {
  AutoRunBatch& batch = AutoRunState();
  BatchRunFigures f = BatchHost()->RunFigures(doc);
  double runTime = batch.runEnd - batch.runStart;
  std::string name = GetFileName(batch.fileName);
  std::string label = RunLabel(index);
  if (checkRun) {
    // A check run shows its nodes and time only. The empty texts of widths 12, 11 and 12 fill the
    // three count columns, which keeps the time in the same column as in other rows.
    ReportPrintf("%-*s/%-*s%7u%*s%*s%*s%10.3f", batch.widestFileName + 3, name.c_str(), batch.widestRunLabel,
                 label.c_str(), f.analogNodes, 12, "", 11, "", 12, "", runTime);
  } else {
    ReportPrintf("%-*s/%-*s%7u%12llu%11llu%12llu%10.3f%10.3f", batch.widestFileName + 3, name.c_str(),
                 batch.widestRunLabel, label.c_str(), f.analogNodes, static_cast<unsigned long long>(f.iterations),
                 static_cast<unsigned long long>(f.rejected), static_cast<unsigned long long>(f.solutions), runTime,
                 f.setupMs / 1000);
    ReportPrintf("%10.3f%10.3f", f.accumulatorMs[4] / 1000, f.accumulatorMs[0] / 1000);
    ReportPrintf("%9.3f%9.3f%9.3f%9.3f", f.accumulatorMs[1] / 1000, f.accumulatorMs[2] / 1000,
                 f.accumulatorMs[3] / 1000, f.accumulatorMs[5] / 1000);
  }
  ReportPrintf("\n");
  if (!checkRun && index != 2) {
    // The extra line appears only if some method count differs from 1. Its eight fields have the
    // width of 6 that the titles NR to T3 in WriteAutoRunHeader have.
    bool allOne = true;
    for (int count : f.methodCount) allOne = allOne && count == 1;
    if (!allOne) {
      long long it[5];
      for (int m = 0; m < 5; ++m) it[m] = f.methodUsed[m] ? f.methodIterations[m] : 0;
      ReportPrintf("%6lld%6lld%6lld%6lld%6lld%6d%6d%6d\n", it[0], it[1], it[2], it[3], it[4], f.foundInPhase[0] ? 1 : 0,
                   f.foundInPhase[1] ? 1 : 0, f.foundInPhase[2] ? 1 : 0);
    }
  }
  if (batch.report) batch.report->Flush();
  batch.runTimeSum += runTime;
  batch.setupSumMs += f.setupMs;
  for (int i = 0; i < 6; ++i) batch.accumulatorSumMs[i] += f.accumulatorMs[i];
}

// One run of the line: its analysis, counters, pictures and report line.
void RunOne(CDoc* doc, int index) {
  AutoRunBatch& batch = AutoRunState();
  IBatchHost* host = BatchHost();
  const BatchRunOptions& o = batch.options;
  bool checkRun = o.worstCase || o.optimize;
  // A file of the run that could not be written fails the run, though the
  // analysis itself went on without it.
  const int writeFailures = FileWriteFailureCount();
  auto failedWrite = [&] { return FileWriteFailureCount() != writeFailures; };
  batch.runStart = batch.runEnd = host->Now();
  BeginRunMessages();
  // Whether the run failed by its result (an error code, or no analysis to
  // run), and whether it simulated at all.
  bool failed = false, simulated = false;
  NextRunNumber();
  // 6 and 7 enter a dynamic mode, which is left again after the row is written. 9 starts nothing
  // here: it comes only from a /WC list and goes straight to RunWorstCase.
  if (index == 6)
    host->EnterDynamicMode(kCmdDynamicAC);
  else if (index == 7)
    host->EnterDynamicMode(kCmdDynamicDC);
  else if (index != 9)
    host->StartAnalysis(doc, index, o.probe);

  if (o.probe) {
    if (host->AnalysisCurrent(doc)) {
      host->ClearComparisonFailure(doc);
      int code = host->RunProbeAnalysis(doc);
      batch.runEnd = host->Now();
      // A stopped run is no failure: kRunStopped passes like 0. Any other code counts, and so does
      // a file write that failed since the run began.
      if ((code && code != kRunStopped) || failedWrite()) failed = true;
      if (host->ComparisonFailed(doc)) ++batch.runsWithDifaErrors;
      ++batch.totalSimulations;
      simulated = true;
    } else {
      failed = true;
    }
  } else {
    // The mode is program-wide, so the old value is put back at the end of this branch; otherwise
    // the next line would run in this line's mode.
    int savedMode = AutoRunMode();
    if (LineModeSaves(o.lineMode)) SetAutoRunMode(o.lineMode);
    host->Idle();
    if (!host->AnalysisCurrent(doc) && index != 6 && index != 7 && index != 9) {
      failed = true;
    } else {
      host->ClearComparisonFailure(doc);
      int code;
      if (o.worstCase) {
        // Parsing sized the column for this name alone; here it takes the batch's common width, so
        // the lines of the comparison align with the other rows.
        AutoRunWcChecks().label = GetFileName(batch.fileName);
        AutoRunWcChecks().labelWidth = batch.widestFileName + 3;
        code = host->RunWorstCase(doc);
      } else if (o.optimize) {
        AutoRunOptimizeChecks().label = GetFileName(batch.fileName);
        AutoRunOptimizeChecks().labelWidth = batch.widestFileName + 3;
        code = host->RunOptimizer(doc);
      } else {
        code = host->RunCurrentAnalysis(doc, o.lineMode);
      }
      // Taken before the comparisons and pictures, so the reported time covers the analysis alone.
      batch.runEnd = host->Now();
      if ((code && code != kRunStopped) || failedWrite()) failed = true;
      if (ComparePerformanceFiles(doc)) failed = true;
      if (host->ComparisonFailed(doc)) ++batch.runsWithDifaErrors;
      if (code == kErrOutOfMemory) batch.stop = true;
      ++batch.totalSimulations;
      simulated = true;
    }
    SetAutoRunMode(savedMode);
  }

  if ((o.printAnalysis || batch.switches.printAnalysis) && host->AnalysisCurrent(doc)) host->PrintAnalysis(doc);
  // A run that stopped before it solved anything has no figures to show.
  // The figures are the run's own (its analysis document totals them), so
  // a failed run with no iterations solved nothing.
  const bool solvedNothing = failed && (!simulated || host->RunFigures(doc).iterations == 0);
  if (solvedNothing && !checkRun) {
    WriteNotRunLine(index);
  } else if (host->HasPlotView(doc)) {
    // Pictures come before the row, so their messages stand above it, and before ClosePlotView,
    // which ends the view they are taken from.
    if (host->AnalysisCurrent(doc)) ExportAnalysisPictures(doc);
    WriteRunLine(doc, index, checkRun);
  } else if (checkRun) {
    WriteRunLine(doc, index, checkRun);
  }
  if (index == 6 || index == 7) host->StopDynamicMode();
  host->ClosePlotView(doc);
  // The run counts by its result and by what the report says of it: an
  // error or a warning written while it ran makes it a run with errors.
  if (failed || batch.runErrorWritten || batch.runWarningWritten) ++batch.runsWithErrors;
  // A warning alone counts the run above but does not fail the deck.
  if (failed || batch.runErrorWritten) batch.deckFailed = true;
  if (host->PollStop()) batch.stop = true;
}

// Parses a /WC or /OPTIMIZE line's checks after its file name.
template <typename ListT>
bool ParseCheckOptions(std::string& line, ListT& list, bool runningPass, int (*parse)(std::string_view, std::size_t&),
                       const char* what) {
  AutoRunBatch& batch = AutoRunState();
  list.label = GetFileName(batch.fileName);
  AutoRunReport().syntaxErrorReported = false;
  bool wasWriting = AutoRunReport().writing;
  // The line is parsed on both passes, so the report is muted on the one that does not run; each
  // syntax error then appears once. The old state is put back right after the parse, before other
  // messages.
  AutoRunReport().writing = wasWriting && runningPass;
  std::size_t pos = 0;
  int failed = parse(line, pos);
  AutoRunReport().writing = wasWriting;
  // On success nothing is left, because the parser succeeds only at the end of the text; after an
  // error this is the part it did not get to, kept for the message.
  std::string rest = pos < line.size() ? line.substr(pos) : std::string();
  line = rest;
  if (failed) {
    CountCommandFileError();
    if (runningPass && !AutoRunReport().syntaxErrorReported) {
      std::string left = Trim(rest);
      if (!left.empty())
        ReportPrintf("%-*sError unknown command for %s starting at %s\n", list.labelWidth, batch.fileName.c_str(), what,
                     left.c_str());
    }
  }
  return failed != 0;
}

}  // namespace

// Cuts one KEY="value" pair out of text, so a later call for another key and the check for
// leftovers no longer see it. On false both text and value are unchanged; error then tells a badly
// written pair from an absent one, unless an earlier call had already filled it.
bool TakeQuotedKeyValue(std::string& value, std::string& text, const char* key, std::string& error) {
  auto setError = [&](const char* message, bool replace) {
    // The first error is kept, as several keys share one error text; a missing '=' is the
    // exception and replaces it.
    if (error.empty() || replace) error = message;
  };
  bool unterminated = false;
  std::size_t at = FindOutsideQuotes(text, key, " =", &unterminated);
  if (unterminated) setError("Error...Missing ending quote.", false);
  if (at == std::string::npos) return false;
  std::size_t pos = at + std::strlen(key);
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos >= text.size() || text[pos] != '=') {
    setError("Error...Missing '='", true);
    return false;
  }
  ++pos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos >= text.size() || text[pos] != '"') {
    setError("Error...Expecting a quoted string.", false);
    return false;
  }
  std::size_t close = text.find('"', pos + 1);
  if (close == std::string::npos) {
    setError("Error...Missing ending quote.", false);
    return false;
  }
  value = text.substr(pos + 1, close - pos - 1);
  // Removes from the key to the closing quote: in ' PAGE = "Main"' at is 1 and close is 13, so 13
  // characters go and one space stays.
  text.erase(at, close + 1 - at);
  return true;
}

// Moves one request with its keys from the line to batch.pictures. It handles the first hit only;
// ParseRunLine calls it until nothing is left. A badly written request is taken as well and
// carries its error text, so the rest of the line can still be parsed.
bool TakePictureRequest(std::string& line, const char* switchText, int kind) {
  bool unterminated = false;
  std::size_t at = FindOutsideQuotes(line, switchText, " ", &unterminated);
  if (at == std::string::npos) return false;
  std::size_t start = at + std::strlen(switchText);
  std::size_t end = start;
  // The request runs to the next '/' outside quotes, so the slashes in OUTPUT="/p/a.png" do not
  // end it but a following /T does.
  while (end < line.size() && line[end] != '/') {
    if (line[end] == '"') {
      std::size_t close = line.find('"', end + 1);
      if (close == std::string::npos) {
        end = line.size();
        break;
      }
      end = close;
    }
    ++end;
  }
  PictureRequest request;
  request.kind = kind;
  std::string text = line.substr(start, end - start);
  line.erase(at, end - at);
  // Only the keys of the kind are read: section and page for 1, page for 5, window for the others,
  // output for all. A key of another kind stays in text and ends up in extraText.
  if (kind == 1) TakeQuotedKeyValue(request.section, text, "SECTION", request.error);
  if (kind == 1 || kind == 5) TakeQuotedKeyValue(request.page, text, "PAGE", request.error);
  if (kind != 1 && kind != 5) TakeQuotedKeyValue(request.window, text, "WINDOW", request.error);
  TakeQuotedKeyValue(request.output, text, "OUTPUT", request.error);
  if (request.output.size() > kMaxFileName) {
    request.error = "Error...The output file name is too long.";
    request.output.clear();
  }
  request.extraText = Trim(text);
  AutoRunBatch& batch = AutoRunState();
  // A quiet batch drops the request, yet the line has lost it and the result is true, so parsing
  // goes on the same way.
  if (!batch.switches.quiet) batch.pictures.push_back(request);
  return true;
}

void TakeNumericOutputSwitch(std::string& line) {
  AutoRunBatch& batch = AutoRunState();
  std::string value;
  batch.options.numericOutput = false;
  if (FindSwitch(line, "/NOF", &value) < 0) return;
  if (value.empty()) {
    if (batch.runningPass) ReportMessage(nullptr, 0, "E", kMsgBadSwitch, "/NOF");
    CountCommandFileError();
    return;
  }
  batch.options.numericOutput = true;
  batch.options.numericOutputPath = value;
}

void TakeDefineSwitches(std::string& line, bool runningPass) {
  std::string value;
  while (FindSwitch(line, "/DEF", &value) >= 0) {
    if (!runningPass) continue;
    if (value.empty()) {
      ReportMessage(nullptr, 0, "E", kMsgBadSwitch, "/DEF");
      CountCommandFileError();
      continue;
    }
    std::string statement = ".DEFINE " + value;
    SourcePos place;
    CommandLineDefinitions().ReadDefinitionLine(statement.c_str(), place, kDefineStatementKind);
  }
}

void SubstituteVars(std::string& fileName) {
  AutoRunBatch& batch = AutoRunState();
  for (std::size_t v = 0; v < batch.varNames.size(); ++v) {
    std::string token = "<" + batch.varNames[v] + ">";
    std::size_t from = 0;
    for (;;) {
      const char* hit = str_stristr(fileName.c_str() + from, token.c_str());
      if (!hit) break;
      std::size_t at = static_cast<std::size_t>(hit - fileName.c_str());
      fileName.replace(at, token.size(), batch.varValues[v]);
      // Continues behind the inserted value. With N set to "a<N>", "x<N>" becomes "xa<N>" and the
      // search ends; starting over at the hit would never stop.
      from = at + batch.varValues[v].size();
    }
  }
}

std::string RunLabel(int analysis) {
  const BatchRunOptions& o = AutoRunState().options;
  if (o.worstCase || o.optimize) return AutoRunAnalysisName(o.optimize, analysis);
  // An ordinary run drops the first four characters of the name, so each name has to be at least
  // that long: substr throws beyond the end.
  return AutoRunAnalysisName(false, analysis).substr(4);
}

// Parses a line by taking its switches out one after another, so what is left in front at the end
// is the file name. True means there is something to run. It serves both passes: messages and
// definitions depend on runningPass, while the options, the check lists and the remaining line are
// worked out on each. What the line before left in the options, definitions and check lists is
// cleared first.
bool ParseRunLine(std::string& fileName, std::string& line, bool runningPass) {
  AutoRunBatch& batch = AutoRunState();
  BatchRunOptions& o = batch.options;
  o = BatchRunOptions();
  fileName.clear();
  CommandLineDefinitions().Clear();
  ResetAutoRunCheckLists();

  FindSwitch(line, "/NOWATCOM");
  o.skipQuiet = Found(line, "/NOQUIET");
  o.skipWin7 = Found(line, "/NOWIN7");
  o.skipWin8 = Found(line, "/NOWIN8");
  o.skip64 = Found(line, "/NO64");
  for (const char* ignored : {"/TOSPICE", "/SPICE2G", "/PSPICE", "/SPICE3", "/HSPICE", "/NODEBUG", "/NOTOSPICE"})
    FindSwitch(line, ignored);

  o.performance = Found(line, "/PERFORMANCE");
  o.probe = Found(line, "/PROBE") || batch.switches.probe;
  if (Found(line, "/NOPROBE")) {
    o.probe = false;
    // In a batch that probes everything, /NOPROBE leaves the line out altogether; otherwise it
    // just cancels the line's own /PROBE.
    if (batch.switches.probe) {
      line.clear();
      return false;
    }
  }
  o.worstCase = Found(line, "/WC");
  o.optimize = Found(line, "/OPTIMIZE");

  // After /WC the line is the file name followed by checks, all read by the check parser. The
  // switches further down are not looked for, so their options keep the defaults.
  if (o.worstCase) {
    fileName = TakeFirstArgument(line);
    SubstituteVars(fileName);
    if (o.optimize) {
      if (runningPass) ReportPrintf("%s Error Can not use /WC with /OPTIMIZE\n", fileName.c_str());
      CountCommandFileError();
      return false;
    }
    // One syntax error discards every check of the line, so a run never compares with half a list;
    // the result is then false.
    if (ParseCheckOptions(line, AutoRunWcChecks(), runningPass, ParseWcOptions, "/WC")) AutoRunWcChecks().runs.clear();
    return !AutoRunWcChecks().runs.empty();
  }
  if (o.optimize) {
    fileName = TakeFirstArgument(line);
    SubstituteVars(fileName);
    if (ParseCheckOptions(line, AutoRunOptimizeChecks(), runningPass, ParseOptimizeOptions, "/Optimize"))
      AutoRunOptimizeChecks().checks.clear();
    return !AutoRunOptimizeChecks().checks.empty();
  }

  TakeNumericOutputSwitch(line);
  TakeDefineSwitches(line, runningPass);
  o.analysis[0] = FindLetterSwitch(line, 'T') >= 0;
  o.analysis[1] = FindLetterSwitch(line, 'A') >= 0;
  o.analysis[2] = FindLetterSwitch(line, 'D') >= 0;
  o.analysis[5] = Found(line, "/STABILITY");
  o.analysis[3] = Found(line, "/HD");
  o.analysis[4] = Found(line, "/ID");
  o.component = GetSwitchValue(line, "/COMPONENT", "");
  o.pin = GetSwitchValue(line, "/PIN", "");
  o.points = static_cast<int>(std::strtol(GetSwitchValue(line, "/POINTS", "400").c_str(), nullptr, 10));
  o.errorTolerance = GetSwitchValue(line, "/ERRORTOL", ".2");
  o.golden = Found(line, "/GOLDEN");
  o.standard = Found(line, "/STANDARD");
  o.min = Found(line, "/MIN");
  o.typ = Found(line, "/TYP");
  o.max = Found(line, "/MAX");
  o.tolerance = std::atof(GetSwitchValue(line, "/TOL", "1e-3").c_str());
  // Each call takes one request, so two /IC switches need two rounds, and a third that removes
  // nothing ends the loop. Every hit shortens the line, so the loop cannot go on forever.
  for (;;) {
    std::size_t before = line.size();
    TakePictureRequest(line, "/IC", 1);
    TakePictureRequest(line, "/IA", 5);
    TakePictureRequest(line, "/IP", 12);
    TakePictureRequest(line, "/IF", 13);
    TakePictureRequest(line, "/I3", 7);
    TakePictureRequest(line, "/IH", 6);
    if (line.size() == before) break;
  }
  o.printCircuit = Found(line, "/PC");
  o.printAnalysis = Found(line, "/PA");
  if (FindLetterSwitch(line, 'P') >= 0) o.printCircuit = o.printAnalysis = true;
  // One mode per line, in this order: /S goes before /SVI and /SVI before /R. With none of them
  // the default stays, which the /PROBE test below compares with kAutoRunNormal.
  if (FindLetterSwitch(line, 'S') >= 0)
    o.lineMode = kAutoRunSaveAll;
  else if (Found(line, "/SVI"))
    o.lineMode = kAutoRunSaveVI;
  else if (FindLetterSwitch(line, 'R') >= 0)
    o.lineMode = kAutoRunRetrieve;
  fileName = TakeFirstArgument(line);
  SubstituteVars(fileName);
  if (fileName.size() > kMaxFileName) {
    // A cut name could name another file: refuse it.
    if (runningPass) {
      ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), 15950 + 38, fileName.c_str());
      CountCommandFileError();
    }
    fileName.clear();
    return false;
  }
  // A conflict does not end the parse: it is counted as an error and the line goes on with
  // lineMode back at kAutoRunNormal.
  if (o.probe && (o.lineMode != kAutoRunNormal || AutoRunMode() != kAutoRunNormal)) {
    o.lineMode = kAutoRunNormal;
    if (runningPass) ReportPrintf("%s Error Can not use /PROBE with /S /SVI or /R options\n", fileName.c_str());
    CountCommandFileError();
  }

  std::string extension = GetExtension(fileName);
  bool result = str_equal_nocase(extension, ".MDL") || str_equal_nocase(extension, ".IBS") || batch.switches.save;
  for (bool flag : o.analysis) result = result || flag;
  if (!result && runningPass && !fileName.empty() && !str_equal_nocase(fileName, "LABEL")) {
    batch.widestFileName = std::max<int>(batch.widestFileName, static_cast<int>(fileName.size()));
    ReportPrintf("%-*sError Did not specify what to run.\n", batch.widestFileName + 3, fileName.c_str());
    CountCommandFileError();
  }
  return result;
}

int CountLineRuns(bool modelProgram, bool ibis) {
  AutoRunBatch& batch = AutoRunState();
  int runs = 0;
  auto widen = [&](int analysis) {
    batch.widestRunLabel = std::max<int>(batch.widestRunLabel, static_cast<int>(RunLabel(analysis).size()));
  };
  // An IBIS file counts once for the transient run of its translation, so its label is that of
  // analysis 0.
  if (modelProgram || ibis) {
    ++runs;
    if (ibis) widen(0);
  }
  for (int analysis : LineAnalyses(batch.options)) {
    ++runs;
    widen(analysis);
  }
  return runs;
}

// Run numbers advance before the analysis starts, so a run that fails to start uses one up. The
// host, if there is one, shows a text such as "Run 3 of 12".
void NextRunNumber() {
  AutoRunBatch& batch = AutoRunState();
  ++batch.runNumber;
  char text[64];
  std::snprintf(text, sizeof text, "Run %d of %d", batch.runNumber, batch.totalRuns);
  if (BatchHost()) BatchHost()->ShowRunNumber(text, batch.switches.quiet);
}

void WriteAutoRunHeader() {
  AutoRunBatch& batch = AutoRunState();
  std::string circuit(ProgramString(13370));
  batch.widestFileName = std::max<int>(batch.widestFileName, static_cast<int>(circuit.size()));
  ReportPrintf("%-*s%-*s%s", batch.widestFileName + 3, circuit.c_str(), batch.widestRunLabel + 2, "",
               std::string(ProgramString(13371)).c_str());
  ReportPrintf("    NR    PS    DG    JG    PT    T1    T2    T3");
  ReportPrintf("\n");
  ReportPrintf("%-*s%-*s%s", batch.widestFileName + 3, "", batch.widestRunLabel + 2, "",
               std::string(ProgramString(13372)).c_str());
  if (batch.report) batch.report->Flush();
}

// Handles the requests of kind 1, which ExportAnalysisPictures passes over. The outcome decides
// how far it goes: a path error or a wrong section or page ends the whole export, while a picture
// that could not be written fails the run and lets the next request proceed.
void ExportCircuitPictures(CDoc* doc) {
  AutoRunBatch& batch = AutoRunState();
  IBatchHost* host = BatchHost();
  if (host->IsTextDocument(doc)) return;
  std::string circuitPath = host->DocumentPath(doc);
  for (const PictureRequest& request : batch.pictures) {
    if (request.kind != 1) continue;
    // Section and page are checked first (an empty path only checks).
    PictureStatus status = host->ExportCircuitPicture(doc, request.section, request.page, {});
    if (status == PictureStatus::kWritten && !request.output.empty()) {
      std::string path = PictureFolderPath(request.output, circuitPath);
      status = host->ExportCircuitPicture(doc, request.section, request.page, path);
      if (status == PictureStatus::kPathError) {
        ReportPathError(path);
        return;
      }
      if (status == PictureStatus::kNotWritten) {
        ReportPictureNotWritten(path);
        continue;
      }
      if (status == PictureStatus::kFailed) {
        MarkPictureFailed();
        continue;
      }
    } else if (status == PictureStatus::kNotWritten && !request.output.empty()) {
      ReportPictureNotWritten(PictureFolderPath(request.output, circuitPath));
      continue;
    }
    switch (status) {
      case PictureStatus::kNoSection:
        ReportPrintf("Error no such section name '%s' in file '%s'.\n", request.section.c_str(), circuitPath.c_str());
        return;
      case PictureStatus::kNoPage:
        ReportPrintf("Error no such page name '%s' found in section '%s' of file '%s'.\n", request.page.c_str(),
                     request.section.c_str(), circuitPath.c_str());
        return;
      case PictureStatus::kNoSchematicPage:
        ReportPrintf("Error no schematic page found in section '%s' of file '%s'.\n", request.section.c_str(),
                     circuitPath.c_str());
        return;
      default:
        break;
    }
    if (request.output.empty() && status != PictureStatus::kTextPageSkipped)
      ReportPrintf("Error missing output file name.\n");
  }
}

// Carries out one parsed line by its kind. IBIS input is translated and then run as an ordinary
// circuit, a model program is fitted and returns, and everything else runs its analyses through
// RunOne. Combinations the line may not have are refused before the run concerned starts, and
// counted as command file errors.
void RunLineRuns(CDoc* doc, int kind, bool ibis, bool textLeft) {
  AutoRunBatch& batch = AutoRunState();
  IBatchHost* host = BatchHost();
  BatchRunOptions& o = batch.options;
  const char* file = batch.fileName.c_str();

  if (ibis) {
    if (o.probe) return;
    bool error = false;
    if (!o.min && !o.typ && !o.max) {
      ReportPrintf("Error for %s at least one of these /min /typ /max must be Specified.\n", file);
      error = true;
    }
    if (o.golden == o.standard) {
      ReportPrintf("Error for %s there must be exactly one of these /Golden /Standard.\n", file);
      error = true;
    }
    if (o.pin.empty()) {
      ReportPrintf("Error for %s missing /Pin=<name>.\n", file);
      error = true;
    }
    if (error) {
      CountCommandFileError();
      return;
    }
    IbisRequest request{batch.fileName, o.component, o.pin, o.errorTolerance, o.golden, o.points, o.min, o.typ, o.max};
    IbisResult result = host->TranslateIbis(request);
    if (result.componentMissing) ReportPrintf("Error for %s could not find Component '%s'.\n", file, o.component.c_str());
    if (result.pinMissing) ReportPrintf("Error for %s could not find Pin '%s'.\n", file, o.pin.c_str());
    if (!result.translated) {
      batch.deckFailed = true;
      return;
    }
    // Analysis switches of the line are dropped; the translated circuit gets exactly one transient
    // run.
    for (bool& flag : o.analysis) flag = false;
    o.analysis[0] = true;
    doc = host->TopDocument();
  }

  if (kind == kBatchDocModelProgram && !ibis) {
    if (!doc) return;
    NextRunNumber();
    batch.runStart = batch.runEnd = host->Now();
    host->FitAllModels(doc);
    batch.runEnd = host->Now();
    double runTime = batch.runEnd - batch.runStart;
    // Blank fields of 7, 12, 11 and 12 take the place of the counts, and widestRunLabel + 1 that
    // of '/' and the label, so the time falls into the run-time column of WriteRunLine.
    ReportPrintf("%-*s%-*s%*s%*s%*s%*s%10.3f\n", batch.widestFileName + 3, GetFileName(batch.fileName).c_str(),
                 batch.widestRunLabel + 1, "", 7, "", 12, "", 11, "", 12, "", runTime);
    batch.runTimeSum += runTime;
    return;
  }

  if (batch.fileName.empty() || !doc || textLeft) return;
  std::string circuit = GetFileName(batch.fileName);
  if (o.worstCase || o.optimize) {
    const char* what = o.worstCase ? "/WC" : "/OPTIMIZE";
    bool fail = false;
    if (o.probe) {
      ReportPrintf("Error Can't run the circuit %s with the %s and /PROBE options.\n", circuit.c_str(), what);
      fail = true;
    } else if (LineModeSaves(o.lineMode)) {
      ReportPrintf("Error Can't run the circuit %s with the %s and /S,/R or /SVI options.\n", circuit.c_str(), what);
      fail = true;
    }
    if (fail) {
      CountCommandFileError();
      EndAutoRun();
      return;
    }
  }
  bool text = host->IsTextDocument(doc);
  // The line's "/NOF" path names the numeric output of its runs; a
  // relative one is taken from the command file's folder.
  struct NumericOutputForLine {
    std::string& store = IRunHost::CommandLineNumericOutputPath();
    const std::string saved = store;
    // Puts the path back on every way out of the function, so the next line starts without this
    // one's /NOF.
    ~NumericOutputForLine() { store = saved; }
  } numericOutput;
  if (o.numericOutput) {
    std::string path = o.numericOutputPath;
    // path[0] is there because TakeNumericOutputSwitch refuses an empty path. "out.txt" with the
    // command file "/w/run.txt" becomes "/w/out.txt".
    if (path[0] != '/') path = GetFolder(batch.commandFile) + path;
    numericOutput.store = path;
  }
  for (int index : LineAnalyses(o)) {
    if (!o.worstCase && !o.optimize) {
      // Skips just this analysis: on a text netlist 3, 4 and 5 (/HD, /ID, /STABILITY) are refused,
      // while /T on the same line still runs.
      if (text && index >= 3 && index <= 5) {
        ReportPrintf("Error Can't run a Spice netlist %s with the /%s option.\n", circuit.c_str(),
                     kAnalysisSwitches[index]);
        CountCommandFileError();
        continue;
      }
      if (o.probe && !host->ProbeAllowed(index)) {
        ReportPrintf("Error Can't run the circuit %s with the /%s and /PROBE options.\n", circuit.c_str(),
                     kAnalysisSwitches[index]);
        CountCommandFileError();
        continue;
      }
    }
    RunOne(doc, index);
    if (batch.stop) break;
  }
}

namespace {

// Messages may come from a run's worker threads: one writes at a time.
std::mutex& BatchMessageLock() {
  // The mutex is not recursive: the functions that take it must not call one another, and
  // KeepDeckError is called with it already held.
  static std::mutex lock;
  return lock;
}

}  // namespace

namespace {

// The message's first line is its reason; "File:" and "Line:" lines name
// its place.
void KeepDeckError(AutoRunBatch& batch, const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    const std::string trimmed(str_trim_blanks(line));
    if (first) {
      batch.deckErrorReason = trimmed;
      first = false;
    } else if (str_starts_nocase(trimmed, "File:")) {
      batch.deckErrorFile = std::string(str_trim_blanks(std::string_view(trimmed).substr(5)));
    } else if (str_starts_nocase(trimmed, "Line:")) {
      batch.deckErrorLine = std::string(str_trim_blanks(std::string_view(trimmed).substr(5)));
    }
  }
  // Never left empty, since an empty reason is how WriteBatchMessage knows that no error was kept;
  // a later one would otherwise replace the first.
  if (batch.deckErrorReason.empty()) batch.deckErrorReason = "(no reason given)";
}

}  // namespace

void TellDeckError(bool commandLine) {
  AutoRunBatch& batch = AutoRunState();
  std::lock_guard<std::mutex> hold(BatchMessageLock());
  if (batch.menuStarted) return;
  std::string place;
  if (commandLine)
    place = batch.commandFile + ':' + std::to_string(batch.lineNumber);
  else if (!batch.deckErrorFile.empty())
    place = batch.deckErrorFile + (batch.deckErrorLine.empty() ? "" : ':' + batch.deckErrorLine);
  else
    place = batch.fileName;
  const std::string reason = batch.deckErrorReason.empty()
                                 ? "the run failed (the report " + batch.reportPath + " says more)"
                                 : batch.deckErrorReason;
  std::fprintf(stderr, "%s: error: %s\n", place.c_str(), reason.c_str());
}

void BeginRunMessages() {
  AutoRunBatch& batch = AutoRunState();
  std::lock_guard<std::mutex> hold(BatchMessageLock());
  batch.runMessages.clear();
  batch.runErrorWritten = batch.runWarningWritten = false;
}

void CountCommandFileError() {
  AutoRunBatch& batch = AutoRunState();
  // Both passes parse the same lines, so an error counted on each of them would count double.
  if (batch.runningPass) ++batch.commandFileErrors;
}

void WriteBatchMessage(CWnd* owner, const std::string& caption, const std::string& text) {
  AutoRunBatch& batch = AutoRunState();
  std::lock_guard<std::mutex> hold(BatchMessageLock());
  // Without a report the message is dropped before the flags are touched, so it marks no run as
  // failed.
  if (!batch.report) return;
  std::string prefix = BatchHost() ? BatchHost()->MessagePrefix(owner) : std::string();
  std::string shortCaption = NormalizeCaption(caption);
  std::string copy;
  copy.reserve(text.size());
  for (char c : text)
    if (c != '\r') copy += c;
  // Erases one newline at a time until no pair is left: "a\n\n\nb" takes two steps to "a\nb".
  for (std::size_t at; (at = copy.find("\n\n")) != std::string::npos;) copy.erase(at, 1);
  if (!copy.empty() && copy.back() == '\n') copy.pop_back();
  // A cause met again in the same run (a circuit generated once per sweep
  // point or branch, a model read once per case) is written once.
  if (!batch.runMessages.insert(prefix + '\x01' + shortCaption + '\x01' + copy).second) return;
  if (shortCaption == ErrorWord()) {
    batch.runErrorWritten = true;
    if (batch.deckErrorReason.empty()) KeepDeckError(batch, copy);
  }
  if (shortCaption == WarningWord()) batch.runWarningWritten = true;
  // A message of several lines gets its prefix unpadded; only a single line is aligned with the
  // rows' name column.
  bool manyLines = copy.find('\n') != std::string::npos;
  if (prefix.empty())
    ReportPrintf("%s", shortCaption.c_str());
  else if (manyLines)
    ReportPrintf("%s %s", prefix.c_str(), shortCaption.c_str());
  else
    ReportPrintf("%-*s%s", batch.widestFileName + 3, prefix.c_str(), shortCaption.c_str());
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    std::size_t end = copy.find('\n', start);
    std::string line = copy.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ReportPrintf("%c%s\n", first ? ' ' : '\t', line.c_str());
    first = false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace orvx
