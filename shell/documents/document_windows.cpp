/*
 * Opens files as document windows and carries out flag-driven actions on the open ones, reaching
 * real windows only through the registered IDocumentWindowHost. The lookups and the window walk
 * share the global open-document list and follow its nextDoc links. Names chosen by the user go
 * through OpenChosenDocuments, which settles a kind for each, to OpenDocumentOfKind, which
 * activates an existing window or asks the host for a new one. The rectangle helpers are plain
 * arithmetic without state, and the two desktop openers turn the host's result code into a report.
 */
#include "shell/documents/document_windows.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/demo/demo_state.h"
#include "core/files/document_files.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "shell/documents/io_document.h"

namespace orvx {
namespace {

// Borrowed, not owned: the host must stay alive until another one or null is set. With null,
// Host() hands out the base object, whose window steps do nothing.
IDocumentWindowHost* registeredHost = nullptr;
IDocumentWindowHost& Host() {
  static IDocumentWindowHost none;
  return registeredHost ? *registeredHost : none;
}

}  // namespace

void SetDocumentWindowHost(IDocumentWindowHost* host) { registeredHost = host; }

namespace {
// The open document with a window on the file the path names: paths are
// compared as the file system resolves them, so a relative name, another
// spelling of a folder or a link finds the window of the same file.
CDoc* OpenWindowOfFile(IDocumentWindowHost& host, const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code error;
  // weakly_canonical accepts a path whose last parts do not exist, so a missing file is not an
  // error by itself.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
  if (error) return nullptr;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    if (!doc->view || doc->pathName.empty() || !host.HasLiveFrame(doc)) continue;
    // Each call sets error anew, so a document whose path cannot be resolved is passed over
    // without ending the search.
    const std::filesystem::path own = std::filesystem::weakly_canonical(doc->pathName, error);
    if (!error && own == wanted) return doc;
  }
  return nullptr;
}
}  // namespace

CMDIView* OpenDocumentOfKind(const std::string& path, int kind) {
  IDocumentWindowHost& host = Host();
  // A file open already goes to its window; nothing is read again.
  if (CDoc* open = OpenWindowOfFile(host, path)) {
    IODocumentHost().ShowAndActivate(open);
    return open->view;
  }
  if (kind == kDocKindCircuit || kind == kDocKindText) {
    CDoc* startup = GetStartupDoc();
    // The pointer is looked up in the open list before the host examines the document, so a
    // start-up document that has left the list is not touched.
    if (startup && IsDocumentOpen(startup) && host.IsEmptyStartupDocument(startup)) {
      // Its modified mark goes first, so closing it asks nothing.
      if (auto* io = dynamic_cast<CIODoc*>(startup)) io->SetModified(0, 1);
      host.Close(startup);
    }
  }
  // Must be paired with LeaveDemoBusy below; a return added between the two would leave the busy
  // state entered.
  EnterDemoBusy();
  CMDIView* view = nullptr;
  // Only -1 is reported as an unknown kind. Other values outside the range give a null view
  // without a message.
  if (kind >= kDocKindCircuit && kind <= kDocKindModelProgram)
    view = host.Open(path, kind);
  else if (kind == -1)
    ReportMessage(nullptr, 0, "E", kErrUnknownDocumentKind, path.c_str());
  Services::Windows().RefreshPanels(0x20);
  LeaveDemoBusy();
  return view;
}

void ForEachDocumentWindow(int flags, CDoc* window) {
  IDocumentWindowHost& host = Host();
  DocList& list = GetOpenDocumentList();
  for (CDoc* doc = list.head; doc;) {
    CDoc* next = doc->nextDoc;  // a closed document leaves the list
    if (!doc->view || !host.HasLiveFrame(doc)) {
      doc = next;
      continue;
    }
    // A document closes when one requested bit matches its own flags: with flags 0x600, documents
    // carrying 8 or 0x10 close and one carrying only 0x20 stays. Closing wins over the other
    // actions, which are skipped for that document.
    const bool close = (flags & kWindowsCloseAll) || ((flags & kWindowsCloseFlag8) && (doc->flags & 8)) ||
                       ((flags & kWindowsCloseFlag10) && (doc->flags & 0x10)) ||
                       ((flags & kWindowsCloseFlag20) && (doc->flags & 0x20));
    if (close) {
      host.Close(doc);
      doc = next;
      continue;
    }
    if (doc->kind == kKindCircuit) {
      if (flags & kWindowsMarkModified) host.MarkModified(doc);
      if (flags & kWindowsRefresh) host.Refresh(doc, kRefreshHintAll);
    }
    if (flags & kWindowsInvalidate) host.Invalidate(doc);
    if ((flags & kWindowsRedrawFrames) && (!window || window == doc)) host.RedrawFrame(doc);
    if (flags & kWindowsShow) host.ShowFrame(doc);
    // With a null window no document is spared and all live frames are hidden. The placement of
    // circuits and SPICE texts is stored before the frame is hidden, so it is taken from the
    // window as it was shown.
    if ((flags & kWindowsHideOthers) && doc != window) {
      if (doc->kind == kKindCircuit || doc->kind == kKindSpiceText) host.StorePlacement(doc);
      host.HideFrame(doc);
    }
    doc = next;
  }
}

void HideOtherDocumentWindows(CDoc* keep) { ForEachDocumentWindow(kWindowsHideOthers, keep); }

// Compares addresses only and never reads through the argument, so it may be asked about a
// document that has since been deleted.
int IsDocumentOpen(const CDoc* document) {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc == document) return 1;
  return 0;
}

int OpenChosenDocuments(const std::vector<std::string>& names, int kind, const std::string& filterExtension) {
  int opened = 0;
  for (std::string name : names) {
    FixSpacedExtension(name);
    if (HasArchiveExtension(name.c_str())) {
      ReportMessage(nullptr, 0, "E", kErrRefusedFile, name.c_str());
      continue;
    }
    if (GetExtension(name).empty() && !filterExtension.empty()) name += "." + filterExtension;
    int found;
    // A document already open keeps its own kind, whatever kind was chosen in the dialog.
    // Otherwise the lookup decides, and a result of -1 is reported by OpenDocumentOfKind.
    if (CDoc* open = FindOpenDocByPath(name.c_str()))
      found = open->kind;
    else
      found = FindDocumentFile(name, kLookupOpen, kind, 0);
    if (OpenDocumentOfKind(name, found)) ++opened;
  }
  return opened;
}

// With monitors spanning x 0-1920 and 1920-3840, a rectangle from 1800 to 2000 has corners on both
// and gives 0. Corners on no monitor are ignored, but at least one must hit. Bounds are half open,
// so x = 1920 belongs to the second monitor.
int IsRectOnOneMonitor(const std::vector<MonitorArea>& monitors, const ScreenRect& rect) {
  const int corners[4][2] = {
      {rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}};
  int found = -1;
  for (const auto& corner : corners) {
    for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
      const ScreenRect& b = monitors[i].bounds;
      if (corner[0] >= b.left && corner[0] < b.right && corner[1] >= b.top && corner[1] < b.bottom) {
        if (found >= 0 && found != i) return 0;
        found = i;
        break;
      }
    }
  }
  return found >= 0 ? 1 : 0;
}

// With a client width of 800, 700-900 slides to 600-800, while 100-1100 is wider than the client
// and becomes 0-800. Only the client's right and bottom are read, so its origin is taken as 0,0.
ScreenRect ClampRectToClient(ScreenRect rect, const ScreenRect& client) {
  auto fit = [](std::int32_t& low, std::int32_t& high, std::int32_t limit) {
    // The size is taken before the shift below changes both edges.
    const std::int32_t size = high - low;
    if (high > limit) {
      low -= high - limit;
      high = limit;
      if (low < 0) low = 0;
    }
    if (size > limit || low > limit) {
      low = 0;
      high = std::min(limit, size);
    }
  };
  fit(rect.left, rect.right, client.right);
  fit(rect.top, rect.bottom, client.bottom);
  return rect;
}

void ShellOpen(const std::string& command) {
  // The default host returns 0, so without a registered host this ends in message 15002.
  const int result = Host().DesktopOpen(command, {});
  if (result > 32) return;
  if (result == 0)
    ReportMessage(nullptr, 0, "E", 15002);
  else
    ReportText(nullptr, 0, "Could not execute command \"%s\".", command.c_str());
}

void OpenHelpDocument(const std::string& file, int folderKind) {
  IDocumentWindowHost& host = Host();
  if (host.CalledFromInstaller()) {
    ReportMessage(nullptr, 0, "E", 14861);
    return;
  }
  std::string path = file;
  // A name found nowhere is no address for the desktop to guess at.
  if (FindFileInPaths(path, folderKind) != 0) {
    ReportMessage(nullptr, 0, "E", 14860, path.c_str());
    return;
  }
  // The file goes to the desktop as a bare name plus its folder, both taken from path after the
  // search.
  const int result = host.DesktopOpen(GetFileName(path), GetFolder(path));
  if (result > 32) return;
  if (result == 2 || result == 3)
    ReportMessage(nullptr, 0, "E", 14860, path.c_str());
  else if (result == 0)
    ReportMessage(nullptr, 0, "E", 15002);
  else
    ReportText(nullptr, 0,
               "Error in loading %s.\nMake sure Adobe Acrobat Reader is installed on your system.",
               path.c_str());
}

}  // namespace orvx
