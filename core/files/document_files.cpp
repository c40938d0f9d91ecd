/*
 * Decides from one table of extensions what kind a document is, which folders are searched for it
 * and which extension a saved file gets. FindDocumentFile joins these steps: it asks the open
 * documents first, then completes or corrects the name, takes the kind from the table and searches
 * the folders. Another group of functions takes apart filter strings of the form text|pattern| and
 * checks or adapts typed names against them. The last part is state shared by the whole program,
 * from which GetFileTypeDirectory works out where a dialog starts.
 */
#include "core/files/document_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"

namespace orvx {

// Row order matters: completing a bare name stops at the first file found, so CIR wins over MAC,
// and the save rule is settled by the first rows of a kind. The spelling matters too, since these
// strings are put on names and returned to callers.
const std::array<KnownExtension, 12> KnownExtensions = {{
    {"CIR", kDocKindCircuit, 2, kFileTypeData, 1},
    {"MAC", kDocKindCircuit, 2, kFileTypeLibrary, 1},
    {"LBR", kDocKindModelLibrary, 1, kFileTypeLibrary, 0},
    {"CKT", kDocKindText, 0, kFileTypeData, 1},
    {"LIB", kDocKindText, 0, kFileTypeLibrary, 0},
    {"STM", kDocKindText, 0, kFileTypeData, 0},
    {"IBS", kDocKindText, 0, kFileTypeLibrary, 1},
    {"MDL", kDocKindModelProgram, 1, kFileTypeLibrary, 1},
    {"RES", kDocKindText, 0, kFileTypeLibrary, 0},
    {"CAP", kDocKindText, 0, kFileTypeLibrary, 0},
    {"IND", kDocKindText, 0, kFileTypeLibrary, 0},
    {"BAT", kDocKindText, 0, kFileTypeNone, 0},
}};

namespace {

// The extension without its dot ("" when none).
std::string ExtensionOf(std::string_view path) {
  const std::string dotted = GetExtension(path);
  return dotted.empty() ? std::string() : dotted.substr(1);
}

int RowOfExtension(std::string_view extension) {
  if (extension.empty()) return -1;
  for (std::size_t i = 0; i < KnownExtensions.size(); ++i)
    if (str_equal_nocase(extension, KnownExtensions[i].extension)) return static_cast<int>(i);
  return -1;
}

// -1 and -2 both stand for no restriction and match every row.
bool KindMatches(int rowKind, int kind) { return kind == -1 || kind == -2 || rowKind == kind; }

std::string ResText(int id) {
  char buffer[512];
  LoadResText(buffer, sizeof buffer, id);
  return buffer;
}

// A folder search of a name; the found path replaces it.
bool SearchInFolders(std::string& path, int folderType) {
  // The search works on a copy, so a miss leaves the caller's path as it was.
  std::string candidate = path;
  if (FindFileInPaths(candidate, folderType) != 0) return false;
  path = candidate;
  return true;
}

// The n-th (from 1) "|"-separated pattern of a filter ("text|pattern|...").
std::string FilterPattern(std::string_view filter, int n) {
  // Walks the filter in pairs of text and pattern: for "Circuits|*.CIR|Macros|*.MAC|" and n = 2
  // the result is "*.MAC". The last pattern may lack its closing bar; an n past the end gives an
  // empty string.
  if (n <= 0) return {};
  std::size_t pos = 0;
  for (int i = 1;; ++i) {
    const std::size_t textEnd = filter.find('|', pos);
    if (textEnd == std::string_view::npos) return {};
    const std::size_t patternEnd = filter.find('|', textEnd + 1);
    const std::string_view pattern =
        filter.substr(textEnd + 1, patternEnd == std::string_view::npos ? std::string_view::npos
                                                                        : patternEnd - textEnd - 1);
    if (i == n) return std::string(pattern);
    if (patternEnd == std::string_view::npos) return {};
    pos = patternEnd + 1;
  }
}

int initialPathOption = kInitialPathDefined;
int rememberedFilterIndex = 1;
// The last slot also serves type numbers that have no slot of their own.
std::string rememberedFolders[4];  // Data, Library, Picture, Document
// May hold no function; it is tested before it is called.
std::function<std::string()> activeDocumentFolder;
DialogRect fileDialogPlacement;
int fileDialogView = 0;

constexpr std::pair<const char*, int> kViewNames[] = {{"Thumbnails", kViewThumbnails},
                                                      {"Tiles", kViewTiles},
                                                      {"Icons", kViewIcons},
                                                      {"List", kViewList},
                                                      {"Details", kViewDetails}};

}  // namespace

int KnownExtensionIndex(std::string_view path) { return RowOfExtension(ExtensionOf(path)); }

int DocumentKindOfFile(std::string_view path) {
  const int row = KnownExtensionIndex(path);
  return row < 0 ? -1 : KnownExtensions[row].kind;
}

// Like DocumentKindOfFile, gives -1 for an unknown extension, whereas FindDocumentFile turns that
// case into the text kind.
int DocumentKindOfPath(std::string_view path) { return DocumentKindOfFile(path); }

void FilterTextOfKind(std::string& out, int kind) {
  out.clear();
  if (kind == -2) {
    // A string that is no filter entry (10109 is also the list of plain-text
    // extensions of the text pages) would shift every later pattern.
    for (int id : {10121, 10120, 10119, 10122, 10132, 10123, 10124, 10143, 10109, 10115, 10125}) {
      const std::string text = ResText(id);
      if (text.find('|') != std::string::npos) out += text;
    }
  } else if (kind == 1) {
    out = ResText(10133);
  } else {
    // Kind 2 gives 10122 and kind 4 gives 10124; kind 1 does not follow this pattern and is
    // handled above.
    out = ResText(10120 + kind);
  }
}

std::string TouchstoneFilterText(int ports) {
  const std::string n = std::to_string(ports);
  // One and two ports get seven parameter letters, other counts three: 3 ports give
  // *.s3p;*.z3p;*.y3p.
  const char* letters = ports == 1 || ports == 2 ? "szyghta" : "szy";
  std::string patterns;
  for (const char* c = letters; *c; ++c) {
    if (!patterns.empty()) patterns += ';';
    patterns += std::string("*.") + *c + n + "p";
  }
  std::string text = "Touchstone File (" + patterns + ")|" + patterns + "|";
  if (text.size() > 200) text.resize(200);
  return text;
}

int ComponentFileFilter(int componentType, bool hasModelType, int ports, std::string& filter) {
  struct Row {
    int type, filterId, folder;
  };
  static constexpr Row kRows[] = {{2, 10139, 1},  {3, 10140, 1},  {4, 10138, 1},   {16, 10141, 0},
                                  {22, 10120, 1}, {49, 10147, 1}, {124, 10108, 0}, {154, 10099, 0}};
  // Handled before the rest because its filter is built from the port count, not loaded from the
  // catalogue.
  if (componentType == 136) {
    filter = TouchstoneFilterText(ports);
    return kFileTypeData;
  }
  int filterId = hasModelType ? 10114 : 10125;
  int folder = hasModelType ? kFileTypeLibrary : kFileTypeData;
  if (componentType >= 101 && componentType <= 112) filterId = 10149, folder = kFileTypeData;
  // Runs last so that a row overrides the defaults: type 16 gets filter 10141 and folder 0 even
  // when hasModelType is true.
  for (const Row& row : kRows)
    if (row.type == componentType) filterId = row.filterId, folder = row.folder;
  filter = ResText(filterId);
  return folder;
}

// Scans the whole filter, descriptions included, so "Circuits (*.cir)|*.cir;*.mac|" finds cir
// twice and returns cir and mac. Duplicates are dropped because the list is also shown in the
// message of CheckNameExtension.
std::vector<std::string> ExtensionListFromFilter(std::string_view filter) {
  std::vector<std::string> list;
  std::size_t pos = 0;
  while (list.size() < 40) {
    pos = filter.find("*.", pos);
    if (pos == std::string_view::npos) break;
    pos += 2;
    std::string entry;
    if (pos < filter.size() && filter[pos] == '*') {
      entry = "*";
    } else {
      // The first three characters are taken as they stand, which keeps the digit in s2p; a fourth
      // and fifth are added only if they are letters, so a semicolon, bar or bracket ends the
      // entry.
      entry = std::string(filter.substr(pos, 3));
      // Fewer than three characters are left, so the filter is at its end; the next search finds
      // nothing and ends the loop.
      if (entry.size() < 3) continue;
      auto isLetter = [&](std::size_t i) {
        return i < filter.size() && std::isalpha(static_cast<unsigned char>(filter[i]));
      };
      if (isLetter(pos + 3)) {
        entry += filter[pos + 3];
        if (isLetter(pos + 4)) entry += filter[pos + 4];
      }
    }
    const bool seen = std::any_of(list.begin(), list.end(),
                                  [&](const std::string& e) { return str_equal_nocase(e, entry); });
    if (!seen) list.push_back(std::move(entry));
  }
  return list;
}

bool CheckNameExtension(std::string_view name, const std::vector<std::string>& list, std::string* message) {
  // A name with wildcards is not a file to check, and an empty list sets no rule. A name without
  // an extension passes as well.
  if (list.empty() || name.empty() || name.find_first_of("?*") != std::string_view::npos) return true;
  const std::string extension = ExtensionOf(name);
  if (extension.empty()) return true;
  for (const std::string& entry : list)
    if (entry == "*" || str_equal_nocase(entry, extension)) return true;
  if (message) {
    std::vector<std::string> shown;
    for (const std::string& entry : list)
      if (entry != "*") shown.push_back("'" + entry + "'");
    std::string joined;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Only the last entry is joined with "or": three entries read 'cir', 'mac' or 'ckt'.
      if (i > 0) joined += i + 1 == shown.size() ? " or " : ", ";
      joined += shown[i];
    }
    *message = "File name must have an " + joined + " extension.";
  }
  return false;
}

// Everything after the last separator counts as the name. Where HasDrive accepts the path,
// "C:/a<b/x:y.cir" becomes "C:/ab/xy.cir": the drive colon stays, the colon in the name goes.
std::string CleanInvalidNameChars(std::string_view path) {
  static constexpr std::string_view kInvalid = "\"*/:<>?\\|";
  const std::size_t nameStart = path.find_last_of("/\\");
  std::string out;
  // The folder part keeps its separators (and a drive's colon).
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const bool inName = nameStart == std::string_view::npos || i > nameStart;
    const bool separator = c == '/' || c == '\\';
    const bool drive = i == 1 && c == ':' && HasDrive(path);
    if (kInvalid.find(c) != std::string_view::npos && (inName || (!separator && !drive))) continue;
    out += c;
  }
  return out;
}

// Moves the space from before the extension to the end, so "amp. cir" becomes "amp.cir " with the
// same length. Other extensions are left alone.
void FixSpacedExtension(std::string& name) {
  const std::size_t n = name.size();
  if (n < 5 || name[n - 5] != '.' || name[n - 4] != ' ') return;
  const std::string_view tail(name.data() + n - 3, 3);
  if (!str_equal_nocase(tail, "cir") && !str_equal_nocase(tail, "mac")) return;
  // tail points into name itself; the new text is built completely before it is assigned, so the
  // characters are still there when copied.
  name = name.substr(0, n - 4) + std::string(tail) + " ";
}

void ApplySaveExtension(std::string& path, int kind) {
  // Without a kind there is no rule to apply (the first check of a dialog
  // runs before the kind is known).
  if (kind == -1 || kind == -2) return;
  const std::string extension = ExtensionOf(path);
  // Rows with rule 2 are gathered, not acted on at once, because any of them may match: for a
  // circuit, MAC is kept as well as CIR, and only a name that matches neither gets CIR.
  bool acceptedSeen = false, matched = false;
  for (const KnownExtension& row : KnownExtensions) {
    if (row.kind != kind) continue;
    if (row.saveRule == 2) {
      acceptedSeen = true;
      if (str_equal_nocase(extension, row.extension)) matched = true;
      continue;
    }
    // The first row of the kind without rule 2 decides. Kind 3 is forced to LBR; for text the CKT
    // row has rule 0, so the name stays unchanged.
    if (row.saveRule == 1) SetFileExtension(path, row.extension);
    break;
  }
  if (acceptedSeen && !matched) SetFileExtension(path, "CIR");
}

int FindDocumentFile(std::string& path, int mode, int kind, int primaryOnly) {
  // A document that is already open answers at once with its own kind, before any extension rule
  // or folder search can change the path.
  if (CDoc* open = FindOpenDocByPath(path.c_str())) return open->kind;
  if (mode == kLookupOpen && ExtensionOf(path).empty()) {
    const std::string bare = path;
    bool found = false;
    for (const KnownExtension& row : KnownExtensions) {
      // For a text document with primaryOnly set, just CKT and IBS are tried; without it, all the
      // text rows are, in table order.
      if (!KindMatches(row.kind, kind) || (primaryOnly && !row.primary)) continue;
      std::string candidate = bare + "." + row.extension;
      if (SearchInFolders(candidate, row.folderType)) {
        path = candidate;
        found = true;
        break;
      }
    }
    // Nothing was found under any tried extension: the name goes back as typed and counts as text.
    if (!found) {
      path = bare;
      return kDocKindText;
    }
  }
  // Has to come before the table lookup, since the corrected extension decides both the kind
  // returned and the folders searched.
  if (mode == kLookupSave) ApplySaveExtension(path, kind);
  const int row = KnownExtensionIndex(path);
  const int found = row < 0 ? -1 : KnownExtensions[row].kind;
  // An unknown extension is searched for in the Data folders.
  const int folderType = row < 0 ? kFileTypeData : KnownExtensions[row].folderType;
  if (mode == kLookupSave) {
    const std::size_t first = path.find_first_not_of(' ');
    const std::size_t last = path.find_last_not_of(' ');
    path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
  }
  // Any other mode only classifies the name. A file that is not found is no error here: the path
  // stays and the kind is still returned.
  if (mode == kLookupSave || mode == kLookupOpen) SearchInFolders(path, folderType);
  return found < 0 ? kDocKindText : found;
}

// The name is changed even when it is refused: "amp.txt" for a circuit returns false and already
// carries CIR. A bare "amp" also gets CIR but passes, because no typed extension was overruled.
bool ValidateSaveName(std::string& name, int kind, std::string* message) {
  const std::string typed = ExtensionOf(name);
  ApplySaveExtension(name, kind);
  const std::string now = ExtensionOf(name);
  if (typed.empty() || str_equal_nocase(typed, now)) return true;
  if (message)
    *message = kind == kDocKindCircuit ? "File name must have an 'CIR' or 'MAC' extension."
                                       : "File name must have an '" + now + "' extension.";
  return false;
}

std::string FilterExtension(std::string_view filter, int n) {
  const std::string pattern = FilterPattern(filter, n);
  // Searching from the end picks the last of several patterns: "*.cir;*.mac" gives MAC.
  const std::size_t dot = pattern.rfind('.');
  if (dot == std::string::npos) return {};
  const int row = RowOfExtension(std::string_view(pattern).substr(dot + 1));
  return row < 0 ? std::string() : KnownExtensions[row].extension;
}

int FilterFileType(std::string_view filter, int n) {
  const std::string extension = FilterExtension(filter, n);
  // The extension came out of the table, so its row exists and the index cannot be -1.
  if (!extension.empty()) return KnownExtensions[RowOfExtension(extension)].folderType;
  const std::string pattern = FilterPattern(filter, n);
  // Touchstone extensions have no row in the table, so a pattern such as "*.s2p;*.z2p" is
  // recognised by its first characters.
  if (pattern.size() >= 5 && str_equal_nocase(std::string_view(pattern).substr(0, 3), "*.s") &&
      pattern[3] != ';' && (pattern.size() > 4 && (pattern[4] == 'p' || pattern[4] == 'P')))
    return kFileTypeData;
  return -1;
}

std::string NameForNewFilter(std::string_view name, std::string_view newExtension,
                             const std::vector<std::string>& list) {
  std::string out(name);
  const std::size_t cut = out.find_last_of("/\\");
  // Only the part after the last separator is examined, so a dot in a folder name is not taken for
  // an extension.
  const std::string title = cut == std::string::npos ? out : out.substr(cut + 1);
  if (title.empty() || newExtension.empty()) return out;
  const std::string old = ExtensionOf(title);
  if (str_equal_nocase(old, newExtension)) return out;
  std::string cased(newExtension);
  for (std::size_t i = 0; i < cased.size(); ++i) {
    // With MAC as the new extension, an old Cir gives Mac. Positions beyond the old extension
    // become lower case, and so does the whole extension when there was none.
    const bool upper = i < old.size() && std::isupper(static_cast<unsigned char>(old[i]));
    cased[i] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(cased[i]))
                                       : std::tolower(static_cast<unsigned char>(cased[i])));
  }
  // An ending outside the list is treated as part of the name: "amp.v2" becomes "amp.v2.mac",
  // while a listed "amp.cir" becomes "amp.mac".
  const bool listed = !old.empty() && std::any_of(list.begin(), list.end(), [&](const std::string& e) {
    return str_equal_nocase(e, old);
  });
  if (listed)
    out = out.substr(0, out.size() - old.size()) + cased;
  else
    out += "." + cased;
  return out;
}

// The longest matching beginning wins over list order: "ampx" against "a1" and "amp.cir" returns
// 1, because "amp" is tried before "a". Empty text gives -1.
int NamePrefixMatch(std::string_view text, const std::vector<std::string>& items) {
  for (std::size_t length = text.size(); length > 0; --length) {
    const std::string_view prefix = text.substr(0, length);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].size() >= length && str_equal_nocase(std::string_view(items[i]).substr(0, length), prefix))
        return static_cast<int>(i);
  }
  return -1;
}

int InitialPathOption() { return initialPathOption; }
void SetInitialPathOption(int option) { initialPathOption = option; }
int RememberedFilterIndex() { return rememberedFilterIndex; }
void SetRememberedFilterIndex(int index) { rememberedFilterIndex = index; }
void ResetFilterIndex() { rememberedFilterIndex = 1; }

// Returns the stored string itself, so writing through the pointer changes the memory of all
// dialogs. Type -1, which FilterFileType gives for an unrecognised pattern, shares the Document
// slot.
std::string* GetRememberedFolder(int type) {
  if (type == kFileTypeNone) return nullptr;
  if (type >= 0 && type <= 2) return &rememberedFolders[type];
  return &rememberedFolders[3];
}

void SetActiveDocumentFolderSource(std::function<std::string()> source) {
  activeDocumentFolder = std::move(source);
}

void GetFileTypeDirectory(std::string& out, int type) {
  const int pathKind = type == kFileTypeNone ? kPathProgram : (type >= 0 && type <= 2 ? type : kPathDocument);
  const std::string defaultFolder = FirstExistingFolder(pathKind);
  std::string* remembered = GetRememberedFolder(type);
  // An empty memory is filled with the default folder whichever option is set, so a later switch
  // to the last-folder option already has a value.
  if (remembered && remembered->empty()) *remembered = defaultFolder;
  out.clear();
  if (initialPathOption == kInitialPathLast)
    out = remembered ? *remembered : defaultFolder;
  else if (initialPathOption == kInitialPathCurrent && activeDocumentFolder)
    out = activeDocumentFolder();
  // Catches the defined-folder option, which sets nothing above, and an active document that has
  // no folder.
  if (out.empty()) out = defaultFolder;
  // The separator is added only while the result stays within 259 characters; a longer folder is
  // returned without one.
  if (!out.empty() && out.back() != '/' && out.back() != '\\' && out.size() < 259) out += '/';
}

// This and FileDialogView return references to the shared values, so an assignment by the caller
// is kept for the next dialog.
DialogRect& GetFileDialogPlacement() { return fileDialogPlacement; }
int& FileDialogView() { return fileDialogView; }

// The comparison is exact, letter case included: "list" gives 0, "List" gives kViewList.
int FileDialogViewFromName(std::string_view name) {
  for (const auto& [text, value] : kViewNames)
    if (name == text) return value;
  return 0;
}

// The result is a string constant that the caller must not free. View 0, the starting value, has
// no name and gives an empty string.
const char* FileDialogViewName(int view) {
  for (const auto& [text, value] : kViewNames)
    if (view == value) return text;
  return "";
}

}  // namespace orvx
