// What find in files takes from the running program: the open circuit
// windows' documents (searched with their unsaved edits), a circuit's
// analysis windows (limits rows and text objects), and the readers of
// binary model libraries and model-program documents.
#pragma once

#include "schematic/find_in_files.h"

namespace orvx {

class CMDIView;

FindInFilesSources DesktopFindInFilesSources();

// The searches of the two model file kinds on their own, read without a
// window, quietly and without changing the file: a model whose name equals
// the text or whose memo holds it; a part one of whose four texts (name,
// source, memo, author) holds it.
bool SearchModelLibraryFile(const std::string& path, const std::string& text, FindInFilesEntryHit* hit);
bool SearchModelProgramFile(const std::string& path, const std::string& text, FindInFilesEntryHit* hit);

// A model library's or model program's result line shown in its window: the
// model at its index (by name when the list has changed), with the search
// text marked in it; the part by index.
void ShowFindInFilesEntry(CMDIView* view, int index, const std::string& name, const std::string& text);

}  // namespace orvx
