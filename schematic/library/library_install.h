// Bringing a SPICE library file from elsewhere into reach of simulations:
// optionally copied into the Library folder, then registered in the master
// library list "nom.lib" with a `.lib "name"` line unless the master list's
// chain of .lib lines already reaches it.
#pragma once

#include <string>

namespace orvx {

inline constexpr const char* kMasterLibraryName = "nom.lib";

// Flags of AddPathToNomLib.
inline constexpr unsigned kNomLibCheck = 0x01;   // test whether the chain reaches the library
inline constexpr unsigned kNomLibAppend = 0x02;  // append a line when it does not

// 1 when the library is reachable from the master list, else 0. The master
// list itself is never registered in itself (0, nothing written). `error`
// gets the search's error code (0 when none).
int AddPathToNomLib(const std::string& libraryName, int* error, unsigned flags);

// The file at `path` (a full path, or a name searched in the folders of
// `folderKind`) is copied into that kind's folder when `copy` is set and it
// lives elsewhere (an existing file there is never replaced), then
// registered: by its bare name when it is (now) in the folder, else by the
// caller's path. 1 when it was already reachable, else 0.
int InstallLibraryFile(const std::string& path, bool copy, int folderKind);

// A library file open as a document in the program: the line is appended
// to the text page of its active section ("Text", else its first text
// page) and the document is marked changed, so the user's unsaved edits
// are kept and the line is written with them. False when no document of
// that path is open (nothing done).
bool AppendLineToOpenDocument(const std::string& path, const std::string& line);
// A file rewritten on disk while open as a text document: its text page is
// read again from the file and keeps its first visible line. False when no
// document of that path is open or the file cannot be read.
bool ReloadOpenTextDocument(const std::string& path);

}  // namespace orvx
