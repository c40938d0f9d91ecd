// Finding the text of a subcircuit definition: first the text of the file in
// question (an open document's unsaved text when it has one), then the model
// libraries through their indexes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spice/library_index.h"

namespace orvx {

class CThread;
class CTextFile;
class LibraryList;
struct DrawingItem;

struct SubcktPlace {
  std::string path;
  std::int64_t position = -1;  // where the .SUBCKT line begins
  int line = 0;
  int fileKind = 0;  // 1 circuit document (section and page say where), 2 plain text
  int section = 0;
  int page = 0;
};

// Scans SPICE text for a .SUBCKT header of that name (any case) at nesting
// depth 0. The header's position, -1 when absent; *error gets 10931 for an
// .ENDS without .SUBCKT (the scan stops there). includes, when given,
// receives the names of the .INCLUDE/.INC files met at depth 0.
std::int64_t ScanForSubckt(CTextFile& source, std::string_view name, int* line, int* error,
                           std::vector<std::string>* includes = nullptr);

// The files a circuit's text pages include (.INCLUDE/.INC at depth 0), in
// order, scanned the way FindSubcktSource scans a file (their own includes
// after them); names are found through the library paths from `folder`.
// 0 with the place, -1 when absent, or an error (10931).
int FindSubcktInIncludes(CThread* context, const std::vector<std::string>& includes, const std::string& folder,
                         std::string_view name, SubcktPlace& out);

// CThread::OpenSubcktSource, headless: with a file name the file is scanned
// (its open document's text first, circuit documents page by page, the
// files its .INCLUDE lines name after it) and, failing that, searched as a library
// of its own; without one every library of the list is searched. A library
// registered only for this search is removed again. 0 with the place, -1 when
// not found, or an error code (15055 after a report, 10931).
int FindSubcktSource(LibraryList& libraries, std::string_view fileName, std::string_view name,
                     SubcktPlace& out, const OpenDocumentText& documents = {},
                     const char* preferredFolder = nullptr);

// IsOtherLibraryFile: false for a circuit file (.CIR, .MAC) and for the
// document being processed (its path from the context's source name);
// true for any other library file, whose conditions must then be constant.
bool IsOtherLibraryFile(CThread* context, std::string_view name);

// The whole text that holds a found place (the file, its open document's
// text, or the circuit document's page). 0, or a code.
int ReadSubcktPlaceText(CThread* context, const SubcktPlace& place, std::string& out);

// CThread::SetInstanceSourceFile: the file found through the library path
// search; its source-name index is stored in the macro instance (when there
// is one) and returned, -1 when the file is not found.
int SetInstanceSourceFile(CThread& context, std::string_view fileName, int instance);

// CThread::OpenSubcktFromPartFile: the fallback through the part's FILE
// attribute. The file is registered as a library of the context (it stays),
// becomes the instance's source and is searched. 0 with the place, -1 when
// the part names no file or the file lacks the definition, or an error.
int OpenSubcktFromPartFile(CThread& context, LibraryList& libraries, DrawingItem& part, std::string_view name,
                           SubcktPlace& out);

}  // namespace orvx
