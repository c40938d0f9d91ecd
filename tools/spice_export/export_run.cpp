/*
 * Carries one export from the chosen path to the finished netlist. OnFileCirToSpice asks the host
 * for options and path, checks the target, has the circuit generated and calls RunSpiceExport,
 * which adapts the model texts to the dialect, writes the netlist and puts the texts back. The
 * cleanup then releases the run data and may enter a new subcircuit library in the master library.
 * The running flag and the last path of each document are shared by the whole program; the flag is
 * atomic and the path map is used under its lock.
 */
#include "tools/spice_export/export_run.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "circuit/spice_part_names.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/files/file_search.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/spice/model_statement.h"
#include "tools/spice_export/export_checks.h"
#include "tools/spice_export/model_filter.h"
#include "tools/spice_export/netlist_writer.h"

namespace orvx {

namespace {

std::atomic<bool> g_exportRunning{false};

std::mutex& LastPathLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, std::string>& LastPaths() {
  static std::map<std::string, std::string> paths;
  return paths;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// With these defaults a host without a dialog exports to the proposed path.
bool ISpiceExportCommandHost::RunOptionsDialog(SpiceExportOptions&, std::string&) { return true; }
bool ISpiceExportCommandHost::OpenAsNonTextDocument(const std::string&) { return false; }
int ISpiceExportCommandHost::GenerateForExport(CThread& context, int flags) {
  // A negative current section counts as section 0.
  return GenerateSection(context, std::max(context.GetCurrentSection(), 0), nullptr, flags);
}
void ISpiceExportCommandHost::SetBusy(CThread&, bool) {}
void ISpiceExportCommandHost::AfterExport(CThread& context) { context.renumberFlag = 1; }
std::string ISpiceExportCommandHost::MasterLibraryPath() {
  std::string path = "nom.lib";
  FindFileForKind(path, kPathLibrary);
  return path;
}

int RunSpiceExport(CThread& context, SpiceExportOptions& options, const std::string& outputPath,
                   const std::string& sourcePath) {
  ExportLineList& list = SpiceExportLines();
  list.powerFunctionUsed = false;
  if (!sourcePath.empty()) options.sourcePath = sourcePath;
  options.outputPath = outputPath;
  AssignSpiceNames(context, options.SpiceType);
  DefinePiIfUsed(context, options.SpiceType);
  // The texts are adapted for this dialect only: the circuit keeps its own.
  std::vector<std::string> ownTexts;
  // One saved text per model, in list order; the restore below pairs them by index and so needs an
  // unchanged count.
  for (const ModelListEntry& model : CurrentModelList(context).entries) ownTexts.push_back(model.parameterText);
  int rc = FilterModelsForDialect(context, options.SpiceType, options.FullModelStatements != 0);
  if (rc == 0) rc = WriteSpiceNetlist(context, options);
  // The restore is reached after a failed filter or write too, not just after success, because rc
  // is only looked at afterwards.
  ModelList& models = CurrentModelList(context);
  if (models.entries.size() == ownTexts.size())
    for (std::size_t i = 0; i < ownTexts.size(); ++i) models.entries[i].parameterText = std::move(ownTexts[i]);
  if (rc) ReportMessage(&context, 0, "E", rc);
  return rc;
}

void RunSpiceExport(CThread& context, const std::string& outputPath, const std::string& sourcePath) {
  RunSpiceExport(context, SpiceExportSettings(), outputPath, sourcePath);
}

// An empty result means that no path is remembered for this document; ProposedExportPath then
// falls back to the document's own name.
std::string LastSpiceExportPath(const std::string& documentPath) {
  std::lock_guard<std::mutex> hold(LastPathLock());
  const auto found = LastPaths().find(documentPath);
  return found == LastPaths().end() ? std::string() : found->second;
}

bool SpiceExportRunning() { return g_exportRunning.load(); }

bool SpiceExportCommandEnabled(bool modalState, bool toolDialogCurrent, bool liveAnalysisShown,
                               bool analysisRunning) {
  return !modalState && !toolDialogCurrent && !liveAnalysisShown && !analysisRunning && !SpiceExportRunning();
}

// Only file names are compared, without folders or case: the line .LIB "C:\libs\My.lib" includes
// my.lib.
bool MasterLibraryIncludes(std::string_view text, std::string_view fileName) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || !str_starts_nocase(line.substr(at), ".lib")) continue;
    std::string named(line.substr(at + 4));
    // When nothing but blanks and quotes follows .lib, the search gives npos and the erase empties
    // the string.
    named.erase(0, named.find_first_not_of(" \t\""));
    // The \r in the set lets lines with CR LF ends match as well.
    const std::size_t last = named.find_last_not_of(" \t\"\r");
    named.erase(last == std::string::npos ? 0 : last + 1);
    if (!named.empty() && str_equal_nocase(FileNameOf(named), FileNameOf(std::string(fileName)))) return true;
  }
  return false;
}

// Returns 0 without writing when the library has no name, is the master itself or is already
// included. A master that does not exist counts as empty text and receives the one line.
int AddToMasterLibrary(const std::string& masterPath, const std::string& libraryPath) {
  const std::string name = FileNameOf(libraryPath);
  if (name.empty() || str_equal_nocase(name, FileNameOf(masterPath))) return 0;
  std::string text;
  {
    std::ifstream in(masterPath, std::ios::binary);
    std::error_code ignored;
    // A master library that exists but cannot be read is never replaced by
    // the one new line.
    if (!in && std::filesystem::exists(masterPath, ignored)) {
      // The system error is added to a base: errno 13 gives 15963, and EACCES stands in when errno
      // is 0.
      const int code = 15950 + (errno ? errno : EACCES);  // the file-system failure codes
      ReportMessage(nullptr, 0, "fE", masterPath.c_str(), code);
      return code;
    }
    std::ostringstream all;
    if (in) all << in.rdbuf();
    text = all.str();
  }
  // Written back as text: the line ends become the platform's again.
  std::erase(text, '\r');
  if (MasterLibraryIncludes(text, name)) return 0;
  // Without a closing line end the new .lib would join the last line.
  if (!text.empty() && text.back() != '\n') text += "\n";
  text += ".lib \"" + name + "\"\n";
  CTextFile file;
  const int rc = ReplaceFileWith(masterPath, file, [&] { return file.WriteRaw(text.c_str()); });
  if (rc) ReportMessage(nullptr, 0, "fE", masterPath.c_str(), rc);
  return rc;
}

// Returns -1 when the dialog is cancelled, the check's code for a refused target, 0 for an empty
// path, and otherwise the result of generating and writing.
int OnFileCirToSpice(CThread& context, const std::string& documentPath, ISpiceExportCommandHost& host,
                     SpiceExportOptions& options) {
  bool started = false;
  int result = 0;
  MathGuardScope guard(&context.threadRecord);
  auto cleanUp = [&] {
    host.AfterExport(context);
    host.SetBusy(context, false);
    context.FreeRunData(0);
    // The export reads the circuit and leaves it as it was.
    RemoveTextPageStatements(context);
    FreeNodeLabelAliases(context);
    g_exportRunning = false;
    // The library is entered only after a successful run that wrote a subcircuit.
    // AddToMasterLibrary reports its own failure, and the export's result stays 0.
    if (options.AddToNomLib && options.MakeSubckt && options.subcktWritten && result == 0)
      AddToMasterLibrary(host.MasterLibraryPath(), options.outputPath);
  };
  try {
    std::string path = ProposedExportPath(documentPath, LastSpiceExportPath(documentPath));
    options.sourcePath = documentPath;
    if (!host.RunOptionsDialog(options, path)) return -1;
    // Kept before the search can change path: the next dialog proposes what was entered, not the
    // place found.
    const std::string typed = path;
    if (!path.empty()) FindFileForKind(path, options.MakeSubckt ? kPathLibrary : kPathData);
    if (const int check = CheckSpiceExportTarget(path, documentPath, !path.empty() && host.OpenAsNonTextDocument(path))) {
      ReportMessage(&context, 0, "Ef", check, path.c_str());
      return check;
    }
    if (path.empty()) return 0;
    {
      std::lock_guard<std::mutex> hold(LastPathLock());
      LastPaths()[documentPath] = typed;
    }
    started = true;
    g_exportRunning = true;
    host.SetBusy(context, true);
    // Cleared so that a subcircuit written by an earlier export cannot trigger the library entry
    // in cleanUp.
    options.subcktWritten = 0;
    FreeNodeLabelAliases(context);
    result = host.GenerateForExport(context, options.ExpandSubckt ? kGenExportExpanded : kGenExport);
    // RunSpiceExport reports its own error code, so the code is only passed on here.
    if (result == 0) result = RunSpiceExport(context, options, path, documentPath);
    GetMathError(&context);  // taken and cleared: the export is no run
  } catch (std::exception& e) {
    // Reported with the method as a stack line; the line list goes.
    AppendErrorStack(e, "CCirView::OnFileCirToSpice");
    std::string text;
    GetExceptionText(text, e);
    // Busy state and running flag are taken back before the message is shown; cleanUp repeats both
    // calls later.
    host.SetBusy(context, false);
    g_exportRunning = false;
    ReportMessage(&context, 0, "%SZ", text.c_str());
    FreeExportLines(SpiceExportLines());
    result = kErrAlreadyReported;
  } catch (...) {
    // Never silent: the export did not happen.
    host.SetBusy(context, false);
    g_exportRunning = false;
    ReportMessage(&context, 0, "%SZ", "#EThe SPICE export failed unexpectedly.\r\nCCirView::OnFileCirToSpice");
    FreeExportLines(SpiceExportLines());
    result = kErrAlreadyReported;
  }
  // Reached after success, an error code or a caught exception alike. The early returns above
  // leave before started is set, so a cancelled dialog or refused target frees no run data.
  if (started) cleanUp();
  return result;
}

}  // namespace orvx
