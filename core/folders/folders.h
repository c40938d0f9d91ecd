// The program's three folders and the small file-name services.
//
// Program folder: the folder of the running executable. Root folder: where
// the user's settings and logs live, $XDG_DATA_HOME/orvx (else
// ~/.local/share/orvx) unless "/ROOT:folder" names another. Temp folder: a
// private per-user subfolder (mode 0700, owned by the user) of TMPDIR, TEMP
// or TMP, else /tmp. Folders never end in a separator; the temp folder does.
//
// Names are split accepting both '/' and '\' as separators (names come from
// files written on other systems); names built here use '/'. Nothing is ever
// truncated: a name too long for the system fails when it is used, with the
// file-name-too-long code.
#pragma once

#include <string>
#include <string_view>

#include "core/folders/command_switches.h"

namespace orvx {

// Sets the program and root folders; removes "/ROOT:" and its value (up to
// the next blank, or a double-quoted value whole) from command_line when
// given (the blank after it stays). Returns 0, or kErrNoSuchFile when no
// root was named and there is no default data root (no home folder): the
// root folder is then empty and nothing is written anywhere else.
int SetProgramFolders(std::string* command_line);
// The same over the program's arguments: the argument "/ROOT:folder" (any
// letter case) names the root, blanks included, and is removed.
int SetProgramFolders(CommandArgs* args);
void FreeProgramFolders();
// The folder of the program's own files: the program's folder, or, for a
// program installed in <prefix>/bin, <prefix>/share/orvx.
std::string ProgramFolder();
std::string RootFolder();
// Folder + '/' + name; "" while the folder is not set.
std::string ProgramFolderPath(std::string_view name);
std::string RootFolderPath(std::string_view name);

// Default data root (XDG), without creating it; "" when the user has no
// home folder (never a shared folder such as /tmp).
std::string DefaultDataRoot();
// The rule behind it: $XDG_DATA_HOME/orvx when that is absolute, else
// home/.local/share/orvx for an absolute home other than "/", else "".
std::string DataRootFrom(std::string_view xdg_data_home, std::string_view home);

void InitTempFolder();
// "" until set up, or when no private folder can be had; ends in '/'. Every
// call checks that the folder is still a real folder (no link), owned by
// this user and closed to others, and makes a new one when it is not.
std::string TempFolder();
// Sets the temp folder up again when it is still empty, or when path lies
// in it and the folder itself no longer exists.
void EnsureTempFolder(std::string_view path);
std::string TempFilePath(std::string_view name);
// Creates a new empty file with a unique name "<prefix>XXXXXX<suffix>" in
// the temp folder (exclusive create); returns 0 and the path, or a file error.
int CreateUniqueTempFile(std::string_view prefix, std::string_view suffix, std::string& path);

// Creates the folder and every missing folder above it: 0, 15952 when a part
// of the path is a file, or the creating error.
int CreateFolderPath(std::string_view folder);
bool IsFolder(std::string_view path);
int FileAccessError(std::string_view path);  // 0 when it exists, else 15950 + errno
// 0 when the path names a regular file (or a link to one); else the error of
// reading it as text: 15950 + errno when it is missing or a folder,
// kErrNotRegularFile for a device, a pipe or a socket (which may never end
// or block the reader until someone writes to it).
int RegularFileError(std::string_view path);
// Renames without ever replacing an existing file; retries up to 22 attempts
// while the old file exists and the new name does not. 0 or a file error.
int RenameFileRetry(std::string_view old_path, std::string_view new_path, int* attempts = nullptr);

// a.cir -> a.cir0, a.cir1, ...: the first numbered extension not in use.
std::string& NumberedExtension(std::string& path, std::string_view extension = {});
std::string MakeNumberedCopyName(std::string_view path);
// Replaces or adds the extension (given with or without a leading dot);
// unchanged when the path already has it (ignoring case).
std::string& SetFileExtension(std::string& path, std::string_view extension);

// Names from other systems may begin with a drive ("C:").
bool HasDrive(std::string_view path);
std::string GetExtension(std::string_view path);  // ".cir", "" when none
std::string GetFileTitle(std::string_view path);  // name without folder and extension
std::string GetFileName(std::string_view path);   // name with extension
std::string GetFolder(std::string_view path);     // drive and folder with the separator
// Folder of a document's file ("" for a document without a path).
inline std::string GetDocumentFolder(std::string_view document_path) { return GetFolder(document_path); }
// Position of the extension dot, npos when none ('/' is no separator here).
std::size_t FindExtensionDot(std::string_view path);
// Cuts path at its extension dot; returns whether there was one and the text after it.
bool SplitExtension(std::string& path, std::string* extension);
bool AddMacExtension(std::string& path);  // "MAC" for a name without extension
// Removes characters a file name may not hold; whole_path keeps the folder's
// separators (and a leading drive).
void SanitizeFileName(std::string& path, bool whole_path);

// Trims blanks and removes a leading "<Group>" prefix.
std::string_view StripGroupPrefix(std::string_view path);

}  // namespace orvx
