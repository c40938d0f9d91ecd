// Making documents: the document templates of the window kinds (registered
// by the application shell with the classes of each kind), creating a
// document of a kind with its frame and view, the eight plot documents of a
// circuit and the child documents of an analysis window. Every step undoes
// what it made when a later one fails.
#pragma once

#include <functional>

#include "core/lists/doc_list.h"

namespace orvx {

class CANDoc;
class CCTDoc;
class CG2DDoc;

// The template of a window kind: makes a new, empty document of the kind
// (null when it cannot). The 2D plot template (kind 5) makes one for an
// analysis type and flags instead.
using DocumentMaker = std::function<CDoc*()>;
using PlotDocumentMaker = std::function<CG2DDoc*(int analysisType, int flags)>;
void SetDocumentTemplate(int kind, DocumentMaker maker);
void SetPlotDocumentTemplate(PlotDocumentMaker maker);
// Removes every template (the 2D plot template goes back to its default,
// which makes a plain CG2DDoc).
void ClearDocumentTemplates();

// A new document of kind 1, 2, 3, 4, 6, 7, 11, 12 or 13 with its frame and
// view, titled with path when given; null for any other kind, a kind
// without a template, or when a step fails. Plot documents (5, 8) come only
// from CreatePlotDocuments and the 2D plot template.
CDoc* CreateDocumentOfType(int kind, const char* path);
// Makes the document's frame and view (through the window layer), enters it
// into the open-document list and titles it; the view, or null.
CMDIView* CreateFrameAndView(CDoc* document, const char* path);
// The 2D plot documents of analysis types 0-7 of a circuit or text
// document; false (none kept) when one cannot be made.
bool CreatePlotDocuments(CDoc* circuitDoc, int flags);
// A Monte Carlo, 3D, performance or FFT window opened from a plot window:
// takes the parent's analysis type, the parent as its parent plot and the
// parent's owner; a window number when it has none.
CDoc* CreateAnalysisChildDocument(CANDoc* parent, int kind, const char* path);
// A new document of a kind from its template, without a window (null when
// the kind has no template or the document's first step failed).
CDoc* NewDocumentOfKind(int kind);
// A new empty model-library document (kind 3) without a window.
CDoc* NewDocumentOfType3();
// Closes a document made here and deletes it.
void CloseAndDeleteDocument(CDoc* document);

}  // namespace orvx
