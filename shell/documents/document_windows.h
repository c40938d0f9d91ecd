// Services over every open document window: opening a file as a document of
// a kind (replacing the empty start-up circuit), showing, hiding, redrawing
// or closing all document windows by flags, the names chosen in File Open,
// and opening documents and addresses through the desktop. The window steps
// go through IDocumentWindowHost; its default has no windows.
#pragma once

#include <string>
#include <vector>

#include "core/lists/doc_list.h"
#include "core/services/services.h"

namespace orvx {

// Flags of ForEachDocumentWindow.
inline constexpr int kWindowsInvalidate = 0x1;
inline constexpr int kWindowsShow = 0x2;
inline constexpr int kWindowsHideOthers = 0x4;
inline constexpr int kWindowsMarkModified = 0x8;
inline constexpr int kWindowsCloseAll = 0x10;
inline constexpr int kWindowsRefresh = 0x40;
inline constexpr int kWindowsCloseFlag8 = 0x200;
inline constexpr int kWindowsCloseFlag10 = 0x400;
inline constexpr int kWindowsCloseFlag20 = 0x800;
inline constexpr int kWindowsRedrawFrames = 0x1000;
inline constexpr int kRefreshHintAll = 132152;

inline constexpr int kErrUnknownDocumentKind = 15022;
inline constexpr int kErrRefusedFile = 5365;

class IDocumentWindowHost {
 public:
  virtual ~IDocumentWindowHost() = default;
  virtual bool HasLiveFrame(CDoc*) { return false; }
  virtual void Close(CDoc*) {}
  // Marks a circuit modified and its circuit as needing regeneration.
  virtual void MarkModified(CDoc*) {}
  virtual void Refresh(CDoc*, int /*hint*/) {}
  virtual void Invalidate(CDoc*) {}
  virtual void RedrawFrame(CDoc*) {}
  virtual void ShowFrame(CDoc*) {}
  virtual void StorePlacement(CDoc*) {}
  virtual void HideFrame(CDoc*) {}
  // The start-up circuit holds nothing yet (no items, no plot objects).
  virtual bool IsEmptyStartupDocument(CDoc*) { return false; }
  // Opens the path as a document of kind 1 to 4; the view, or null.
  virtual CMDIView* Open(const std::string& /*path*/, int /*kind*/) { return nullptr; }
  // Asks the desktop to open a file or address (never through a command
  // interpreter), in folder when given: above 32 success, 0 out of memory,
  // 2 or 3 not found, else failure.
  virtual int DesktopOpen(const std::string& /*target*/, const std::string& /*folder*/) { return 0; }
  virtual bool CalledFromInstaller() { return false; }
};
void SetDocumentWindowHost(IDocumentWindowHost* host);

CMDIView* OpenDocumentOfKind(const std::string& path, int kind);
// Walks the open documents with a live frame, in list order; window (may
// be null) is the document whose frame flags 4 and 0x1000 single out.
void ForEachDocumentWindow(int flags, CDoc* window);
void HideOtherDocumentWindows(CDoc* keep);
int IsDocumentOpen(const CDoc* document);

// Opens the names chosen in File Open: refused extensions are reported and
// skipped, a bare name gets the selected filter's extension (filterExtension,
// may be empty) and the kind's known extensions in their folders. The
// number of documents opened.
int OpenChosenDocuments(const std::vector<std::string>& names, int kind, const std::string& filterExtension);

// 1 when the corners of the rectangle that lie on a monitor all lie on the
// same one, and at least one does.
int IsRectOnOneMonitor(const std::vector<MonitorArea>& monitors, const ScreenRect& rect);
// Fits the rectangle into the MDI client rectangle: moved left (and up)
// when it passes the right (bottom) edge, cut to the client when wider
// (higher) than it or starting beyond it.
ScreenRect ClampRectToClient(ScreenRect rect, const ScreenRect& client);

void ShellOpen(const std::string& command);
void OpenHelpDocument(const std::string& file, int folderKind);

}  // namespace orvx
