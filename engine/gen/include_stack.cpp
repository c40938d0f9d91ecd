/*
 * Keeps a context's nested texts in members that must change together: the entry pointers, a flag
 * per entry telling whether the stack frees it, and the depth of the innermost entry, -1 for none.
 * The caller's own text goes in at level 0 as borrowed; included files are searched for, opened
 * and owned at the levels above. When a text runs out of lines, the stack is unwound until one
 * with lines turns up. File errors are reported at the line of the including text, so callers get
 * just the already-reported code.
 */
#include "engine/gen/include_stack.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/library_index.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

// Closes the entry at a level; a file the reader opened is freed.
void CloseEntry(CTextSource& stack, int level) {
  CTextFile* file = stack.includeStack[level];
  if (file && stack.includeOwned[level]) {
    file->Close();
    delete file;
  }
  // Clearing both members makes a second close of the same level harmless, which the loops over
  // all levels rely on.
  stack.includeStack[level] = nullptr;
  stack.includeOwned[level] = false;
}

}  // namespace

std::string SourceFolder(CThread& context, const CTextFile* source) {
  const int index = source ? source->sourceIndex : context.fileNameIndex;
  const char* name = index >= 0 ? GetSourceName(index) : nullptr;
  // A source without a name index falls through to the document's path only if it is the
  // document's own text; another unnamed source yields "".
  std::string path = name ? name : "";
  // The document's own text, not yet entered under its file's name.
  if (path.empty() && (!source || source->document)) path = GenerationServices().DocumentPath(context);
  // Either separator counts: "lib/amp.cir" gives "lib", while a bare "amp.cir" gives "", which the
  // searches below pass on as a null folder.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

CTextSource::~CTextSource() {
  for (int level = 0; level < kIncludeDepth; ++level) CloseEntry(*this, level);
}

int PushIncludeFile(CThread& context, std::string_view path) {
  const std::string name(path);
  // Tested before anything changes, so a refused include leaves the depth and the entries as they
  // were.
  if (context.includeDepth + 1 >= kIncludeDepth) {
    ReportAtTextLine(&context, context.CurrentSource(), kMsgIncludeTooDeep, name);
    return kErrAlreadyReported;
  }
  std::string found = name;
  std::vector<std::string> tried;
  const std::string folder = SourceFolder(context, context.CurrentSource());
  // The result is not tested here: a file that was not found fails in the open below, which
  // supplies the code to report. The name as written is kept apart for the messages.
  FindFileInPaths(found, kPathLibrary, folder.empty() ? nullptr : folder.c_str(), &tried);

  // The level is taken before the open, and a failure does not give it back. Whatever still sits
  // in the slot is closed first, since the pointer is about to be overwritten.
  const int level = ++context.includeDepth;
  CloseEntry(context, level);
  CTextFile* file = new (std::nothrow) CTextFile;
  if (!file) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  // The stack owns the file from here on, so the failure paths below need no delete; closing the
  // entry frees it.
  context.includeStack[level] = file;
  context.includeOwned[level] = true;
  // A folder opens like a file here but holds no text: refuse it by name.
  struct stat info {};
  // If stat itself fails, as for a missing file, this is false and the ordinary open produces the
  // error.
  const bool isFolder = stat(ResolveInputPath(found.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  int code = isFolder ? kFileErrorBase + EISDIR : file->OpenSourceDefault(found.c_str(), kLoadWithTrailer);
  // A UTF-16 file opens but its text cannot be read as lines.
  if (code == 0 && file->status == kErrUtf16Text) code = kErrUtf16Text;
  if (code == 0) return 0;
  // The failed file has no line to point at, so the report goes to the text one level down; at
  // level 0 there is none.
  CTextFile* where = level > 0 ? context.includeStack[level - 1] : nullptr;
  std::string triedText;
  if (code == kErrNoSuchFile && !name.empty()) AppendTriedPaths(triedText, tried);
  ReportAtTextLine(&context, where, code, name, {name}, nullptr, triedText);
  return kErrAlreadyReported;
}

int FindLineLibrary(CThread& context, std::string_view path, std::string& found) {
  const std::string name = StripLibraryQuotes(path);
  found = name;
  // The default master library keeps its own rule: missing, it is a warning
  // given when the libraries are first searched.
  if (name.empty() || str_equal_nocase(name, kDefaultMasterLibrary)) return 0;
  std::vector<std::string> tried;
  const std::string folder = SourceFolder(context, context.CurrentSource());
  const int rc = FindFileInPaths(found, kPathLibrary, folder.empty() ? nullptr : folder.c_str(), &tried);
  // A library open as a document counts as found, saved or not.
  if (rc != 0 && LibraryDocuments().IsOpen(name)) {
    // The search worked on this string, so the name as written is put back; an unsaved document
    // has no path to give.
    found = name;
    return 0;
  }
  if (rc == 0) {
    // One that is a device or a pipe could never be read to its end.
    if (RegularFileError(ResolveInputPath(found.c_str())) != kErrNotRegularFile) return 0;
    ReportAtTextLine(&context, context.CurrentSource(), kErrNotRegularFile, name, {name});
    return kErrAlreadyReported;
  }
  std::string triedText;
  if (rc == kErrNoSuchFile) AppendTriedPaths(triedText, tried);
  ReportAtTextLine(&context, context.CurrentSource(), rc, name, {name}, nullptr, triedText);
  return kErrAlreadyReported;
}

bool PopFinishedIncludes(CTextFile& source, CThread& context) {
  // The source is expected to be the innermost entry, because the first close takes the entry at
  // the current depth. That may free the source, so after a call the caller must fetch the current
  // entry again. With levels 2 and 1 used up and lines left in level 0, both are closed, the depth
  // ends at 0 and the result is true.
  CTextFile* current = &source;
  while (!HasMoreLines(*current)) {
    if (context.includeDepth <= 0) return false;
    CloseEntry(context, context.includeDepth);
    --context.includeDepth;
    current = context.includeStack[context.includeDepth];
    if (!current) return false;
  }
  return true;
}

void PopIncludeFile(CThread& context) {
  if (context.includeDepth <= 0) return;
  CloseEntry(context, context.includeDepth);
  --context.includeDepth;
}

void CloseAllIncludes(CThread& context) {
  for (int level = 0; level < kIncludeDepth; ++level) CloseEntry(context, level);
  // From -1, the next push opens at level 0.
  context.includeDepth = -1;
}

int ResetSpiceReader(CThread& context) {
  for (int& row : context.nextPlotRow) row = 0;
  context.plotGroupCounter = 0;
  context.generatedNameNumber = 1;
  context.measureBlockRow = -1;
  CloseAllIncludes(context);
  return context.tokenLine.Reset();
}

// Unlike ResetSpiceReader, this leaves the plot-row counters and the generated name number as they
// are.
void EndTextRead(CThread& context) {
  CloseAllIncludes(context);
  context.tokenLine.Trim();
  context.measureBlockRow = -1;
}

void ResetIncludeStackTo(CThread& context, CTextFile& source) {
  // Closing comes first because it also empties entry 0 and sets the depth to -1. The source must
  // not be a file the stack owns, or it would be freed here.
  CloseAllIncludes(context);
  context.includeStack[0] = &source;
  // Marks the entry as borrowed, so that CloseEntry drops the pointer without deleting the
  // caller's object.
  context.includeOwned[0] = false;
  context.includeDepth = 0;
}

void CopyTextPlace(CTextFile& destination, const CTextFile& source) {
  destination.sourceIndex = source.sourceIndex;
  destination.lineNumber = source.lineNumber;
  destination.logicalFirstLine = source.logicalFirstLine;
  destination.logicalLastLine = source.logicalLastLine;
  destination.logicalPosition = source.logicalPosition;
  destination.section = source.section;
  destination.page = source.page;
  destination.spiceType = source.spiceType;
  destination.keepLongLines = source.keepLongLines;
  destination.quietOutput = source.quietOutput;
}

void ClearIncludeTop(CThread& context) {
  if (context.includeDepth >= 0) {
    context.includeStack[context.includeDepth] = nullptr;
    context.includeOwned[context.includeDepth] = false;
  }
  context.includeDepth = -1;
}

}  // namespace orvx
