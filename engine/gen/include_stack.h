// The include stack of a simulation context: the text being processed
// (entry 0) and up to 14 nested texts opened by .INC and .LIB statements and
// by subcircuit searches, innermost last.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CTextFile;
class CThread;

inline constexpr int kMsgIncludeTooDeep = 10907;

// CThread::PushIncludeFile: opens the named file (found in the library
// folders) as the new innermost source. 0, or 15055 after a report: 10907
// when 14 nested texts are open already, the open failure with the name
// (and, for a file not found, the folders tried) otherwise. A failed open
// keeps its level until the processing closes every entry.
int PushIncludeFile(CThread& context, std::string_view path);
// The library a .LIB line names, found as an included file is: beside the
// text that names it, then in the library folders. 0 with its full path in
// found; 15055 after a report at the line when it is missing (with the
// folders tried) or is a device or a pipe. The default master library (an
// empty name or "NOM.LIB") is passed on unsearched.
int FindLineLibrary(CThread& context, std::string_view path, std::string& found);

// The folder of the file a source reads (the context's own document when
// source is null), where a relative name it gives is looked for first; ""
// for a text with no folder (a document never saved).
std::string SourceFolder(CThread& context, const CTextFile* source);

// While the given source has no lines left and the depth is above 0, closes
// the innermost entry and tests the next one; whether a source with lines was
// found. Entry 0 is never closed here.
bool PopFinishedIncludes(CTextFile& source, CThread& context);

// CThread::ResetSpiceReader: the reader's state at the start of a generation
// (plot-row counters, name numbering, include stack and measurement block);
// closes every include entry still open. Returns the token line's reset.
int ResetSpiceReader(CThread& context);

// CThread::EndTextRead: the end of a read that is no generation (a
// write-back): every include entry closed, the token line's buffers given
// back and no measurement block open.
void EndTextRead(CThread& context);

// CThread::ResetIncludeStackTo: depth 0 with the given source (borrowed: the
// caller keeps it open while the text is processed).
void ResetIncludeStackTo(CThread& context, CTextFile& source);
// CThread::ClearIncludeTop: forgets the entry at the current depth; depth -1.
void ClearIncludeTop(CThread& context);
// IncludeStack::Pop: closes the innermost included file (depth above 0).
void PopIncludeFile(CThread& context);
// Closes every entry down to depth -1.
void CloseAllIncludes(CThread& context);
// CopyTextPlace: the position of one text-source level given to another
// (source index, line counters, section and page, dialect and reading
// flags), so lines read from the destination report the source's place.
void CopyTextPlace(CTextFile& destination, const CTextFile& source);

}  // namespace orvx
