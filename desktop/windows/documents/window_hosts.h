// The window layer's answers to what the headless file documents and the
// document-window walk ask: frames shown, activated, hidden, redrawn and
// closed, the Save As dialog over the document's view, and the desktop's
// "open" of a file or address (never through a command interpreter). The
// window shell installs them once the application object exists.
#pragma once

#include <functional>
#include <string>

class QWidget;

#include "shell/documents/document_windows.h"
#include "shell/documents/io_document.h"

namespace orvx {

class WindowIODocumentHost : public IIODocumentHost {
 public:
  void BringToFront(CIODoc* doc) override;
  void DropKeyboardFocus() override;
  void SaveAsDialog(CIODoc* doc, std::string& name, const std::string& filter, int kind) override;
  void ShowAndActivate(CDoc* doc) override;
  void RedrawMainWindow() override;
};

class WindowDocumentWindowHost : public IDocumentWindowHost {
 public:
  bool HasLiveFrame(CDoc* doc) override;
  // The untouched untitled circuit of the first window.
  bool IsEmptyStartupDocument(CDoc* doc) override;
  void Close(CDoc* doc) override;
  void MarkModified(CDoc* doc) override;
  void Refresh(CDoc* doc, int hint) override;
  void Invalidate(CDoc* doc) override;
  void RedrawFrame(CDoc* doc) override;
  void ShowFrame(CDoc* doc) override;
  void StorePlacement(CDoc* doc) override;
  void HideFrame(CDoc* doc) override;
  // A circuit file in a circuit window, a text file in a SPICE text window;
  // null for other kinds (their windows come with their documents).
  CMDIView* Open(const std::string& path, int kind) override;
  // 42 when the desktop took it, 2 for a missing local file, 31 otherwise.
  int DesktopOpen(const std::string& target, const std::string& folder) override;
  bool CalledFromInstaller() override;
};

// The desktop's "open" of a URL (a file:// URL for a local file) that
// documents, links, help topics and written workbooks go through: the
// desktop services unless another opener is set (tests record instead of
// opening). Setting an empty function restores the desktop's.
using DesktopUrlOpener = std::function<bool(const std::string& url)>;
void SetDesktopUrlOpener(DesktopUrlOpener opener);
bool OpenDesktopUrl(const std::string& url);

// The File Open command (OPENFILE): the dialog of the kind (-1/-2 all
// kinds), then every chosen name opened in a window of its kind (refused
// ones reported and skipped) and the document tab strip refreshed. The
// number of documents opened.
int RunOpenDocumentsCommand(QWidget* parent, int kind);

// The folder the "Current" initial-folder option starts in: that of the
// active circuit, text, model-library or model-program window; for the
// other analysis windows that of the circuit the current analysis runs on;
// "" for the filter designer, the attribute plot and without a window.
std::string ActiveDocumentFolder();

// Registers both (with the document windows, and ActiveDocumentFolder) for the program's life (null pointers
// restore the defaults on UninstallFileDocumentWindowHosts).
void InstallFileDocumentWindowHosts();
void UninstallFileDocumentWindowHosts();

}  // namespace orvx
