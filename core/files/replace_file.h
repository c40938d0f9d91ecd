// Writing a file so that a crash or a full disk never leaves it half written:
// the text goes to a new file in the same folder, which then replaces the old
// one in a single rename.
#pragma once

#include <functional>
#include <string>

namespace orvx {

class CTextFile;

// Opens file for writing (in openMode, a text stream by default) on a fresh
// temporary file beside path (private to the user), lets write fill it
// (returning 0 or a result code), closes it and renames it over path. On any
// failure the temporary file is removed, path is untouched and the code is
// returned (15950 plus the error number for file-system failures). With a
// backup name the old file is kept under it (an older backup removed first)
// and the new file takes over its mode.
int ReplaceFileWith(const std::string& path, CTextFile& file, const std::function<int()>& write,
                    const char* openMode = "wtc+", const std::string* backup = nullptr);

}  // namespace orvx
