// The model library and model program windows as the demonstration puts
// them aside and gives them back: their file documents written under
// another name without taking it, closed without asking and reopened.
#pragma once

#include <string>

namespace orvx {

class CMDIView;

// The window's kind when it shows a model library or a model program
// document (kKindModelLibrary, kKindModelProgram), else 0.
int ModelDocumentKind(CMDIView* view);
// Writes the window's document to path; its path and flags stay. The
// modified and untitled flags it had. 0 or the write's code.
int WriteModelDocument(CMDIView* view, const std::string& path, bool* modified, bool* untitled);
// Sets the document's modified and untitled flags.
void SetModelDocumentFlags(CMDIView* view, bool modified, bool untitled);
// Opens a model library or model program file in its window; null when it
// cannot be opened (reported).
CMDIView* OpenModelDocument(int kind, const std::string& path);

}  // namespace orvx
