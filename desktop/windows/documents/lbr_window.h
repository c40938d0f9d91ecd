// Opening model library windows, for the window layer's document hosts.
// Free of Qt and of the library's headers, so that any file of the window
// layer can include it.
#pragma once

#include <string>

namespace orvx {

class CDoc;
class CMDIFrame;
class CMDIView;

// A .lbr file in its library window (an open one is activated); the view,
// or null after the failure was reported once.
CMDIView* OpenLibraryDocument(const std::string& path);
// An empty library under the untitled name of File New.
CMDIView* NewLibraryWindow(const std::string& path);
// The frame and view of a library document; false for any other document.
bool MakeLibraryFrame(CDoc* document, CMDIFrame** frame, CMDIView** view);
// The library hooks of the window layer: exported text opens as a text
// document.
void InstallLibraryWindows();

}  // namespace orvx
