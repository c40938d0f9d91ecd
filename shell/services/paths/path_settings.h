// The stored side of the folder settings: the default folders, the named path
// sets of the Paths dialog, the file dialogs' first-folder mode and last
// folders, and the settings-file sections [Path Groups] and [ModelSearch].
// Used only from the user-interface thread.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/document_files.h"

namespace orvx {

class SettingsFileContext;

// A named set of the four folder lists.
struct PathSet {
  std::string title, data, library, picture, document;
  bool operator==(const PathSet&) const = default;
};

// Where a file dialog starts (kInitialPathDefined, kInitialPathLast or
// kInitialPathCurrent) and the last folders are the file dialogs' own
// memory (document_files.h); the functions below read and set it.

// The program's path sets, in list-box and file order.
std::vector<PathSet>& PathSets();
int FirstFolderMode();
void SetFirstFolderMode(int mode);
// Last folders of the file dialogs for kinds Data (0), Library (1), Picture
// (2) and Document (5); "" for other kinds.
std::string LastFolderOfKind(int kind);
void SetLastFolderOfKind(int kind, std::string_view folder);
// Model-search condition of a model-type row 0..112 (such as "GBW>1e6").
std::string& ModelSearchCondition(int row);

// Section handlers; both directions by the context's mode.
int PathGroupsSection(SettingsFileContext& file);
int ModelSearchSection(SettingsFileContext& file);

// Fills the folder settings with the folders under the program folder ("data/",
// "documents/", "library/"; Picture is the Data folder): all of them when
// forced, else only the empty ones; when forced or without any path set, one
// set "OV11" of the settings and LookInSubfolders on; forced also empties the
// user groups.
void SetDefaultPaths(bool force);

// Appends a path set unless one whose title begins with baseTitle (ignoring
// case) holds exactly these lists; the title is baseTitle, else baseTitle with
// the first free number. Returns whether a set was added.
bool AddPathSetUnique(std::string_view baseTitle, std::string_view data, std::string_view library,
                      std::string_view picture, std::string_view document);

}  // namespace orvx
