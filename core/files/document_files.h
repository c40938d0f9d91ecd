// The known document extensions and the lookup that decides what kind of
// window a file opens in (completing or correcting its extension), the file
// filters of the document kinds, the checks a file dialog makes on a chosen
// name, and the program-wide memory of the file dialogs (last filter, last
// folder of each file type, list view mode). Headless: the dialogs of the
// window layer call these.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// Document kinds of file documents.
inline constexpr int kDocKindCircuit = 1;
inline constexpr int kDocKindText = 2;
inline constexpr int kDocKindModelLibrary = 3;
inline constexpr int kDocKindModelProgram = 4;

// File (folder) types of the dialogs.
inline constexpr int kFileTypeData = 0;
inline constexpr int kFileTypeLibrary = 1;
inline constexpr int kFileTypePicture = 2;
inline constexpr int kFileTypeNone = 3;
inline constexpr int kFileTypeDocument = 5;

// Modes of FindDocumentFile.
inline constexpr int kLookupOpen = 1;
inline constexpr int kLookupSave = 2;

struct KnownExtension {
  const char* extension;
  int kind;
  int saveRule;    // 2 one of several accepted, 1 the kind's only one (forced), 0 none
  int folderType;  // the file type whose folders are searched
  int primary;     // tried when only primary extensions may be added
};
// In search order.
extern const std::array<KnownExtension, 12> KnownExtensions;

// Row of the path's extension (ignoring case), or -1 (also without one).
int KnownExtensionIndex(std::string_view path);
int DocumentKindOfFile(std::string_view path);
int DocumentKindOfPath(std::string_view path);

// The filter text of a document kind (-2: all kinds) from the string catalogue.
void FilterTextOfKind(std::string& out, int kind);
// Touchstone filter of an n-port component file (at most 200 characters).
std::string TouchstoneFilterText(int ports);

// The filter of the component-file browser for a component type (the
// Touchstone filter of ports for N_PORT), hasModelType for types without
// their own row; the folder kind searched (1 Library, 0 Data).
int ComponentFileFilter(int componentType, bool hasModelType, int ports, std::string& filter);

// The extensions of a filter's "*." patterns, in order, without duplicates
// (ignoring case), at most 40 of 3 to 5 characters ("*" for "*.*").
std::vector<std::string> ExtensionListFromFilter(std::string_view filter);
// Whether a name chosen in a single-file dialog passes the list; when not,
// message receives "File name must have an 'A', 'B' or 'C' extension.".
bool CheckNameExtension(std::string_view name, const std::vector<std::string>& list, std::string* message);
// Removes " * / : < > ? \ | from the name part and from the folder part
// after a drive (an invalid-name answer of the system dialog).
std::string CleanInvalidNameChars(std::string_view path);
// A chosen name ending ". cir" or ". mac" is read as ".cir " / ".mac ".
void FixSpacedExtension(std::string& name);

// Decides the kind of a file and completes its extension (Open: tries the
// known extensions of the kind on a bare name in their folders; Save: forces
// or checks the kind's extension). The kind, 2 for an unknown extension.
int FindDocumentFile(std::string& path, int mode, int kind, int primaryOnly);
// The extension rule of Save for a kind, without searching: a forced
// extension is put on the name, a name without one of the accepted
// extensions gets "CIR".
void ApplySaveExtension(std::string& path, int kind);
// Save-name validation of the typed Save As dialog: the name with the
// kind's extension rule applied; refused (false, message set) when the rule
// had to change an extension the user typed.
bool ValidateSaveName(std::string& name, int kind, std::string* message);

// The filter's n-th (from 1) pattern's extension when it is a known one
// (spelled as in the table), else "".
std::string FilterExtension(std::string_view filter, int n);
// The folder type of that extension; Touchstone patterns ("*.S*P") give 0; -1 otherwise.
int FilterFileType(std::string_view filter, int n);
// The typed name after a filter change: the new extension takes the letter
// case of the old one position by position and replaces it when the old one
// is in the list, else is appended.
std::string NameForNewFilter(std::string_view name, std::string_view newExtension,
                             const std::vector<std::string>& list);

// The name-box search: the first item that begins with the text (ignoring
// case), the text shortened from its end until one does; -1 when none.
int NamePrefixMatch(std::string_view text, const std::vector<std::string>& items);

// --- program-wide dialog memory
inline constexpr int kInitialPathDefined = 11115;
inline constexpr int kInitialPathLast = 11116;
inline constexpr int kInitialPathCurrent = 11117;
int InitialPathOption();
void SetInitialPathOption(int option);
int RememberedFilterIndex();
void SetRememberedFilterIndex(int index);
void ResetFilterIndex();
// Null for type 3; types other than 0 to 3 give the Document folder.
std::string* GetRememberedFolder(int type);
// The folder of the active document for the "Current" option ("" when none).
void SetActiveDocumentFolderSource(std::function<std::string()> source);
// The initial folder of a type into out (with a trailing separator).
void GetFileTypeDirectory(std::string& out, int type);

struct DialogRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
DialogRect& GetFileDialogPlacement();
inline constexpr int kViewIcons = 28713;
inline constexpr int kViewList = 28715;
inline constexpr int kViewDetails = 28716;
inline constexpr int kViewThumbnails = 28717;
inline constexpr int kViewTiles = 28718;
int& FileDialogView();
int FileDialogViewFromName(std::string_view name);  // 0 for an unknown name
const char* FileDialogViewName(int view);           // "" for none

}  // namespace orvx
