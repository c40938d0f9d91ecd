// Opening model program windows, for the window layer's document hosts.
// Free of Qt and of the model program's headers, so that any file of the
// window layer can include it.
#pragma once

#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

class CDoc;
class CMDIFrame;
class CMDIView;
class CPropertySheet2;

// The main window's model program commands of the File menu.

// Opens a .mdl file in a model program window (shown and active); its
// view, or null after the reader's report.
CMDIView* OpenModelProgramWindow(const std::string& path);
// A new, empty model program document under the untitled name.
CMDIView* NewModelProgramWindow(const std::string& path);
// The frame and view of a model program document; false (nothing made)
// for any other document.
bool MakeModelProgramFrame(CDoc* document, CMDIFrame** frame, CMDIView** view);
// The preferences' pages of the model program's program-wide colours and
// formats (the property sheet's pages in their defaults mode).
void AddMdlDefaultsPages(CPropertySheet2& sheet);

}  // namespace orvx
