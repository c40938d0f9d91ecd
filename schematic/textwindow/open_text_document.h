// Opening a text file into a SPICE text window, or into a windowless text
// document that only keeps the file's text for a circuit that uses it, and
// the text window's own template and commands that need the opener.
#pragma once

#include <string>

#include "schematic/ctwindow/text_document.h"

namespace orvx {

class CMDIView;

// Flags of OpenTextDocument besides the windowless ones of text_document.h
// and the opener's (io_document.h).
inline constexpr unsigned kOpenTextShowFrame = 0x40;
inline constexpr unsigned kOpenTextShowFrame2 = 0x400;

// The document of the file: an open one as it is; otherwise a new text
// window (or, with kOpenTextWindowless, a document without one, linked to
// the owner when one is given) that reads the file.
// An unwritable file gives read-only editors. On failure the half-made
// document is closed and null returned; unless kOpenQuiet the code is
// reported ("PE" with the file name) and *result becomes 15055, else
// *result keeps the code.
CTxtDoc* OpenTextDocument(const char* fileName, unsigned flags, int* result, CCTDoc* owner);
// A text window for the file without reading it; its view, or null.
CMDIView* OpenTextWindow(const char* fileName);
// The kind-2 template makes a CTxtDoc, and a text document reopens its file
// through OpenTextDocument.
void InstallTextDocumentTemplate();
// Reopens a text document from its file (its changes dropped): the new
// document, or null.
CTxtDoc* ReopenTextDocument(CTxtDoc* document);

}  // namespace orvx
