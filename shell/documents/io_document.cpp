/*
 * Gives file-backed documents their modified mark, saving, closing questions, reverting and lookup
 * by path. Derived classes supply WriteToFile and Reload, while questions, dialogs and activation
 * go through the registered IIODocumentHost. Save asks an untitled document for a name and then
 * runs SaveToPath, which calls WriteToFile. The closing pass runs from QueryCloseInSequence
 * through QuerySaveChanges back into Save, and a save that fails stops it. Failures already shown
 * travel on as kErrAlreadyReported, which tells callers not to report them again.
 */
#include "shell/documents/io_document.h"

#include <ctime>
#include <vector>

#include "core/demo/demo_state.h"
#include "core/errors/result_codes.h"
#include "core/files/document_files.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/path_groups.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/untitled_documents.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/autorun.h"

namespace orvx {
namespace {

// Borrowed, not owned; while it is null, IODocumentHost() returns a shared default object that
// still reads the preferences and can ask questions.
IIODocumentHost* registeredHost = nullptr;

// Rows of the warnings group of the preferences.
constexpr int kWarningFile = 1;
constexpr int kWarningRevert = 8;

std::string ResText(int id) {
  char buffer[512];
  LoadResText(buffer, sizeof buffer, id);
  return buffer;
}

}  // namespace

void IIODocumentHost::AddRecentFile(const std::string& path) { AddToRecentFiles(path); }
bool IIODocumentHost::FileWarning() { return Preferences().warnings[kWarningFile] != 0; }
bool IIODocumentHost::RevertWarning() { return Preferences().warnings[kWarningRevert] != 0; }
bool IIODocumentHost::AutoRunBatch() { return !AutoRunState().commandFile.empty(); }
bool IIODocumentHost::DemoRunning() { return DemoPlayer().running != 0; }
void IIODocumentHost::ClearErrorWindowOnEdit() { Services::ReportHost().ClearErrorBarOnEdit(); }

// A revert question takes precedence over several and offers only Yes and No. The styles come out
// as 0x24 for revert, 0x26 for several documents and 0x23 for a single one.
int IIODocumentHost::Ask(CIODoc*, int message, const std::string& argument, bool several) {
  constexpr unsigned kQuestionIcon = 0x20;
  constexpr unsigned kYesNo = 4, kYesNoCancel = 3, kYesAllNoAllCancel = 6;
  const bool revert = message == kMsgRevert;
  const unsigned buttons = revert ? kYesNo : several ? kYesAllNoAllCancel : kYesNoCancel;
  int* preference = &Preferences().warnings[revert ? kWarningRevert : kWarningFile];
  const int answer =
      ReportMessage(nullptr, 0, "SCE", buttons | kQuestionIcon, preference, message, argument.c_str());
  // Nothing shown (no window to ask in): nothing is closed unsaved.
  return answer == 0 ? (revert ? kAnswerNo : kAnswerCancel) : answer;
}

void SetIODocumentHost(IIODocumentHost* host) { registeredHost = host; }
IIODocumentHost& IODocumentHost() {
  static IIODocumentHost none;
  return registeredHost ? *registeredHost : none;
}

CIODoc::CIODoc() { ioDocument = 1; }
CIODoc::~CIODoc() { password = ScrambledText(); }

bool CIODoc::OnNewDocument() { return CDoc::OnNewDocument(); }
// SaveToPath takes 0 as success, so a class that has content to write must override this.
int CIODoc::WriteToFile(const char*) { return 0; }
CIODoc* CIODoc::Reload() { return nullptr; }

// Only a circuit or text that is both modified and changed makes the index dirty, and nothing here
// resets that flag: SetModified(0, 1) clears the mark but leaves indexDirty as it was. The change
// time moves on clearing too.
void CIODoc::SetModified(int isModified, int change) {
  if ((kind == kDocKindCircuit || kind == kDocKindText) && isModified && change) indexDirty = 1;
  modified = isModified;
  changeTime = static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t CIODoc::UpdateFileTime() {
  fileTime = FileModTime(pathName.c_str());
  return fileTime;
}

// The current path is the dialog's starting name. Only name receives the choice; the document's
// own path stays as it is until SaveToPath sets the title.
int CIODoc::AskSaveAsName(std::string& name) {
  name = pathName;
  const std::string oldPath = pathName;
  std::string filter;
  if (kind == kDocKindText) {
    for (int id : {10122, 10107, 10108, 10115, 10125}) filter += ResText(id);
  } else {
    FilterTextOfKind(filter, kind);
  }
  IIODocumentHost& host = IODocumentHost();
  host.SaveAsDialog(this, name, filter, kind);
  if (!name.empty() && !oldPath.empty()) {
    const int index = GetSourceNameTable().Find(oldPath.c_str());
    // Once a new name is chosen, error lines tied to the old path are cleared. A negative index
    // means the old path is not in the source name table.
    if (index >= 0) Services::ReportHost().ClearErrorBarNaming(index);
  }
  return name.empty() ? 2 : 1;
}

int CIODoc::SaveToPath(const char* path) {
  // The copy keeps the target stable while SetTitle runs, even if path points into the document's
  // own pathName.
  const std::string target = path ? std::string(path) : pathName;
  if (target.empty()) return 0;
  SetTitle(target.c_str());
  untitled = 0;
  IIODocumentHost& host = IODocumentHost();
  host.AddRecentFile(target);
  const int code = WriteToFile(target.c_str());
  SetTitle(target.c_str());
  if (code != 0) {
    ReportMessage(nullptr, 0, "E", code, target.c_str());
    return kErrAlreadyReported;
  }
  return 0;
}

int CIODoc::Save() {
  std::string path = pathName;
  // A cancelled Save As also returns a nonzero code, so QuerySaveChanges treats it as a cancelled
  // close and the document stays open.
  if (untitled && AskSaveAsName(path) != 1) return kErrAlreadyReported;
  return SaveToPath(path.c_str());
}

int CIODoc::QuerySaveChanges(int several) {
  IIODocumentHost& host = IODocumentHost();
  // The focus is dropped before modified is read, so an edit that is committed by losing the focus
  // still counts.
  if (kind == kDocKindModelLibrary || kind == kDocKindModelProgram) host.DropKeyboardFocus();
  if (!modified || !host.FileWarning() || host.AutoRunBatch()) return kAnswerNotAsked;
  if (host.DemoRunning()) return kAnswerNo;
  host.BringToFront(this);
  const std::string name = pathName.empty() ? std::string("unnamed") : GetFileName(pathName);
  const int answer = host.Ask(this, kMsgSaveChanges, name, several != 0);
  if (answer == kAnswerYes || answer == kAnswerYesToAll) {
    // A failed save is turned into Cancel, so the document is not closed with its changes
    // unwritten.
    if (Save() != 0) return kAnswerCancel;
  }
  return answer;
}

// With three documents, Yes to All (32) on the first leaves *answer at 32, and the next two are
// saved without a question if modified. No to All (33) skips both question and save for the rest.
// A count of 1 gets the form without the All buttons.
int CIODoc::QueryCloseInSequence(int* answer, int count) {
  IIODocumentHost& host = IODocumentHost();
  if (*answer == kAnswerYesToAll) {
    if (modified && host.FileWarning() && !host.AutoRunBatch() && Save() != 0) return 1;
  } else if (*answer != kAnswerNoToAll) {
    *answer = QuerySaveChanges(count > 1);
    if (*answer == kAnswerCancel) return 1;
  }
  // With the mark cleared, a later QuerySaveChanges on this document returns kAnswerNotAsked
  // instead of asking again.
  SetModified(0, 1);
  return 0;
}

int CIODoc::Revert() {
  // The file is checked before the question, so the user is not asked to give up changes for a
  // file that cannot be read.
  if (const int code = FileAccessError(pathName)) {
    ReportMessage(nullptr, 0, "E", code, pathName.c_str());
    return code;
  }
  IIODocumentHost& host = IODocumentHost();
  if (host.RevertWarning() && host.Ask(this, kMsgRevert, pathName, false) != kAnswerYes) return 0;
  // Reload may hand back a different document object, so the flags are copied first and only fresh
  // is used after the call.
  const int keptFlags = flags;
  host.ClearErrorWindowOnEdit();
  if (CIODoc* fresh = Reload()) {
    fresh->flags = keptFlags;
    ForEachDocumentWindow(kWindowsRedrawFrames, fresh);
  }
  return 0;
}

bool RevertEnabled(const CIODoc& document, const RevertConditions& c) {
  if (c.modelProgramBusy || document.untitled || c.pathDelayDialogOpen) return false;
  // During a live analysis only a text view outside it may revert; without one,
  // textViewOutsideAnalysis makes no difference.
  return !c.dynamicAnalysis || c.textViewOutsideAnalysis;
}

// Finds an open document but creates none. A null return with *result 0 means no document has the
// file open and no error was found, so the caller goes on with path, which may have been changed
// by the search. A null return with another code is a failure.
CDoc* OpenIODocument(std::string& path, const char* name, unsigned openFlags, int kind, int* result,
                     CThread* owner) {
  int code = 0;
  path = name ? name : "";
  std::vector<std::string> tried;
  bool searched = false;
  if (path.empty()) {
    code = kErrEmptyName;
  } else if (!(openFlags & kOpenAsGiven)) {
    if (HasDrive(path)) {
      const int pathKind =
          kind == kDocKindModelLibrary || kind == kDocKindModelProgram ? kPathLibrary : kPathData;
      code = FindFileInPaths(path, pathKind, nullptr, &tried);
      searched = true;
    } else {
      FindDocumentFile(path, kLookupOpen, kind, 0);
      code = FileAccessError(path);
    }
  }
  IIODocumentHost& host = IODocumentHost();
  CDoc* found = path.empty() ? nullptr : FindOpenDocByPath(path.c_str());
  if (!found && (openFlags & kOpenMacroSearch) && owner) found = host.MacroInstanceDocument(owner, path);
  if (found) {
    // An open document wins over the search result: even if the file was not found on disk, the
    // caller gets the document and 0.
    if (result) *result = 0;
    if (openFlags & kOpenMacroSearch) return found;
    if (!(openFlags & (kOpenAsGiven | kOpenNoRecent))) host.AddRecentFile(path);
    host.ShowAndActivate(found);
    return found;
  }
  if (result) *result = code;
  if (code == 0) return nullptr;
  if (!(openFlags & kOpenQuiet)) {
    const std::string given = name ? name : "";
    if (code == kErrNoSuchFile && !given.empty()) {
      std::string folders;
      // tried is filled only by FindFileInPaths; on the other route the folder list for the
      // message is built here from the given name.
      if (!searched) {
        AppendSearchReport(
            folders, given,
            kind == kDocKindModelLibrary || kind == kDocKindModelProgram ? kPathLibrary : kPathData);
      } else {
        AppendTriedPaths(folders, tried);
      }
      ReportMessage(nullptr, 0, "EM", code, "", folders.c_str(), given.c_str());
    } else {
      ReportMessage(nullptr, 0, "E", code, given.c_str());
    }
    // The caller sees the original code only with kOpenQuiet; after a report it is replaced, so
    // the failure is not shown twice.
    if (result) *result = kErrAlreadyReported;
    if (!(openFlags & kOpenMacroSearch)) host.RedrawMainWindow();
  }
  return nullptr;
}

// Extensions compare without case, so a text document with "LIB" gets a lib name in the library
// folder. A circuit with anything but "cir", null included, becomes a mac. A text extension
// outside the four listed, or an unlisted kind, leaves out empty.
void NewDocumentName(std::string& out, int kind, const char* extension) {
  const std::string ext = extension ? extension : "";
  auto is = [&](const char* e) { return str_equal_nocase(ext, e); };
  std::string form;
  int pathKind = kPathData;
  if (kind == kDocKindCircuit) {
    form = is("cir") ? "cir" : "mac";
    pathKind = form == "cir" ? kPathData : kPathLibrary;
  } else if (kind == kDocKindText) {
    if (is("lib"))
      form = "lib", pathKind = kPathLibrary;
    else if (is("ckt"))
      form = "ckt";
    else if (is("txt"))
      form = "txt";
    else if (is("bat"))
      form = "bat", pathKind = kPathProgram;
  } else if (kind == kDocKindModelLibrary) {
    form = "lbr", pathKind = kPathLibrary;
  } else if (kind == kDocKindModelProgram) {
    form = "mdl", pathKind = kPathLibrary;
  }
  out.clear();
  if (form.empty()) return;
  // A bat name goes straight to the root folder, which also serves when none of the kind's folders
  // exists.
  std::string folder = pathKind == kPathProgram ? RootFolder() : FirstExistingFolder(pathKind);
  if (folder.empty()) folder = RootFolder();
  out = NextUntitledName(kind, form, folder);
}

}  // namespace orvx
