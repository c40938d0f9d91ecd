// Saving and reloading the text of a text document (a SPICE netlist window):
// the text with its ";$" trailer, written so that a failure never leaves the
// file half written, and read back through the editor's file loader.
#pragma once

#include <cstdint>
#include <string>

#include "schematic/ctwindow/txtedit/text_trailer.h"

namespace orvx {

class CDoc;
class TextBuffer;

// Writes the editor's text and, when trailerFlag is set or the type is not
// the default 19607, the trailer (see ComposeTextFile) to path, through a
// temporary file that replaces the old file only when it is complete. 0 with
// *fileTime (when given) set to the new file's modification time; otherwise
// the failure is reported with the path (a file-system error by its code, a
// short write as 15008) and 15055 is returned.
int SaveText(const std::string& path, const TextBuffer& editor, const TextDisplaySettings& settings,
             bool trailerFlag, int spiceType, std::int64_t* fileTime);

// Clears the document's undo list (when given), remembers the file's
// modification time and reads the file into the editor with LoadTextFile,
// whose result is returned (the trailer fills target). A file that cannot be
// opened is reported with its path and gives 15055.
int ReloadText(const std::string& path, CDoc* document, TextBuffer& editor, TextLoadTarget& target,
               std::int64_t* fileTime);

}  // namespace orvx
