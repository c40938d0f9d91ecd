/*
 * Carries settings, libraries, macros and model files of an older installation into the current
 * data root. Search walks the chosen places for settings files, newest version first;
 * ReadOlderSettings parses the one picked, and BuildItems turns what it names into a flat list of
 * lines, where kinds 0 to 7 are headers, kind + 8 is the work under a header and -1 is a plain
 * note. CarryOver then runs the checked lines in list order and writes errors, notes and logs back
 * into them, and FinishedLines and ReportText read the outcome from there. The calls must come in
 * that order, because they share `items`, `oldSettings_` and `oldSettingsPath_`. `rule` decides
 * what happens to shapes and components whose name is already taken.
 */
#include "schematic/library/migration.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/file_search.h"
#include "core/files/path_groups.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/page_header.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/library_install.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "shell/services/paths/path_settings.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// A line whose files could not be carried over: its note says so.
void MarkCopyFailed(MigrationItem& item) {
  // DescribeItem puts the note in brackets at the end, and the error turns the line into its
  // failed form: "Error can't copy a to b (Error)" instead of "Copied a to b".
  item.note = "Error";
  item.error = kMigrateCopyFailed;
}

namespace fs = std::filesystem;

int g_migrationRunning = 0;
// Null selects the built-in source in GetInstallationSource.
InstallationSource* g_source = nullptr;
MigrationWizardRunner g_runner = nullptr;

// Subfolders are followed at most this deep (a tree of real folders is far
// shallower; links are never followed, so a loop cannot form anyway).
constexpr int kMaxScanDepth = 32;
// The component type of the "Short" entry, never a second candidate of a name.
constexpr int kShortRow = 14;

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which bytes above 127 can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && str_equal_nocase(text.substr(0, prefix.size()), prefix);
}
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && str_equal_nocase(text.substr(text.size() - suffix.size()), suffix);
}
std::string Trim(std::string_view text) {
  // Line ends are stripped at the back only, so " a b\r\n" gives "a b"; a text of blanks alone
  // gives "".
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r' || text[b - 1] == '\n')) --b;
  return std::string(text.substr(a, b - a));
}
bool Exists(const std::string& path) {
  // With the error code overload a path that cannot be examined counts as absent instead of
  // throwing.
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}
// The folder of a path, without its trailing separator.
std::string FolderOf(const std::string& path) {
  // The loop stops at one character so that the root folder "/" survives.
  std::string folder = GetFolder(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
// The path below `folder` ("" when it does not lie there), compared without
// regard to case as the older installation's folders are.
std::string RelativeTo(const std::string& path, const std::string& folder) {
  // The separator test keeps "/opt/OV10" from counting as a child of "/opt/OV1". The folder itself
  // also gives "", and `folder` must come without a trailing separator, or the character tested
  // would be the first of the child's name.
  if (folder.empty() || !StartsWithNoCase(path, folder) || path.size() <= folder.size() ||
      path[folder.size()] != '/')
    return {};
  return path.substr(folder.size() + 1);
}
std::string DataRoot() {
  // Trailing separators go because InDataRoot adds one of its own and InstallationList compares
  // its paths, stripped the same way, with this one.
  std::string root = RootFolder();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}
std::string InDataRoot(const std::string& name) { return DataRoot() + "/" + name; }
std::string Format(const char* format, const std::string& a) {
  // A result longer than the buffer is cut at 2047 characters and still terminated. The number of
  // %s in the format must match the number of string arguments of the overload.
  char buffer[2048];
  std::snprintf(buffer, sizeof buffer, format, a.c_str());
  return buffer;
}
std::string Format(const char* format, const std::string& a, const std::string& b) {
  char buffer[2048];
  std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
  return buffer;
}
std::string Format(const char* format, const std::string& a, const std::string& b, const std::string& c) {
  char buffer[3072];
  std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str(), c.c_str());
  return buffer;
}
std::string Counts(const char* format, int a, int b) {
  // The format must hold exactly two %d, taken in the order a, b.
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}
// The version of an orvx.dat: the leading integer of [Main]'s Version, 0
// when the file does not start with [Main] or has no Version.
int SettingsFileVersion(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  bool inMain = false;
  while (std::getline(in, line)) {
    const std::string text = Trim(line);
    // Blank lines and comment lines are passed over even before [Main], so a file may open with
    // them.
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (!inMain) {
      if (!str_equal_nocase(text, "[Main]")) return 0;
      inMain = true;
      continue;
    }
    // A second section ends the search, so a Version key further down is never taken for the one
    // of [Main].
    if (text[0] == '[') return 0;
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || !str_equal_nocase(Trim(text.substr(0, eq)), "Version")) continue;
    const std::string value = Trim(text.substr(eq + 1));
    int version = 0;
    // Only leading digits count: "9.5" gives 9 and "abc" gives 0. Stopping above 1000 keeps a long
    // digit run from overflowing; such a value matches none of the versions Search offers.
    for (char c : value) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      version = version * 10 + (c - '0');
      if (version > 1000) break;
    }
    return version;
  }
  return 0;
}
// Copies source over destination through a temporary file and one rename;
// an existing destination is kept as its "bak_" backup.
int CopyThroughTemporary(const std::string& source, const std::string& destination) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return kFileErrorBase + ENOENT;
  // The source is read to its end before the destination is touched, so a read error leaves the
  // existing file as it was.
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return kFileErrorBase + EIO;
  const std::string bytes = text.str();
  std::string backup = destination;
  const std::string extension = GetExtension(destination);
  // The old extension is kept inside the new one: the backup of a ".lib" file gets the extension
  // "bak_lib".
  SetFileExtension(backup, "bak_" + (extension.empty() ? std::string() : extension.substr(1)));
  CTextFile file;
  return ReplaceFileWith(
      destination, file,
      [&] { return file.WriteRaw(bytes.c_str()) < 0 ? kFileErrorBase + EIO : 0; }, "wbc+",
      Exists(destination) ? &backup : nullptr);
}

}  // namespace

const char* DuplicateRuleText(DuplicateRule rule) {
  switch (rule) {
    case DuplicateRule::Overwrite: return "Overwrite";
    case DuplicateRule::AddRenamed: return "Add renamed";
    default: return "Keep existing";
  }
}

bool MigrationRunning() { return g_migrationRunning != 0; }
void SetMigrationRunning(bool on) { g_migrationRunning = on ? 1 : 0; }

// ---- Installations ------------------------------------------------------------------

int VersionFromPathDigits(std::string_view path) {
  // Returns the first digit group with a value of at most 11 and skips larger ones, such as years:
  // "OV2010_9" passes over 2010 and gives 9. 0 means that no group fitted.
  for (std::size_t i = 0; i < path.size();) {
    if (!std::isdigit(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    long value = 0;
    std::size_t j = i;
    // The value stops growing once it is above 1000, which prevents overflow, while j still runs
    // to the end of the group so that its tail is not read as a number of its own.
    for (; j < path.size() && std::isdigit(static_cast<unsigned char>(path[j])); ++j)
      if (value <= 1000) value = value * 10 + (path[j] - '0');
    if (value <= 11) return static_cast<int>(value);
    i = j;
  }
  return 0;
}

int RegisteredProgramVersion(std::string_view name) {
  constexpr std::string_view kProduct = "Orvane";
  // -1 tells the caller to pass the program over; 0 means the right product with no readable
  // version.
  if (Lower(name).find("evaluation") != std::string::npos) return -1;
  // These two names must be tested before the prefix: the first does not begin with the product
  // name, and the second has no digits after it and would end as 0.
  if (name == "ov51" || name == "Orvane V") return 5;
  if (name.substr(0, std::min(name.size(), kProduct.size())) != kProduct) return -1;
  if (name == kProduct) return 6;
  // The digits after the product name and any blanks are the major version: " 9.2" gives 9. The
  // bare name was already settled as 6.
  std::size_t i = kProduct.size();
  while (i < name.size() && name[i] == ' ') ++i;
  int version = 0;
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && version < 1000; ++i)
    version = version * 10 + (name[i] - '0');
  return version;
}

// Returns the index of the entry, new or already held, or -1 for the current data root, which must
// never be offered as its own source. The first entry of a path wins: a later Add of it changes
// neither its version nor its subfolder flag.
int InstallationList::Add(std::string path, int searchSubfolders, int version) {
  if (path.size() > 259) path.resize(259);
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  if (!dataRoot_.empty() && str_equal_nocase(path, dataRoot_)) return -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (str_equal_nocase(entries_[i].path, path)) return static_cast<int>(i);
  // Only the folder's own name: the folders above it (a user's or a mount's
  // name) say nothing of the installation's version.
  if (version == 0) version = VersionFromPathDigits(GetFileName(path));
  // The path is moved here, so the version has to be worked out from it beforehand.
  entries_.push_back({std::move(path), searchSubfolders, version});
  return static_cast<int>(entries_.size()) - 1;
}

std::vector<InstallationPlace> InstallationSource::Places() {
  std::vector<InstallationPlace> places;
  // A home of "/" is left out as well, since searching it would mean searching the whole file
  // system.
  if (const char* home = std::getenv("HOME"); home && *home && std::strcmp(home, "/") != 0)
    places.push_back({"Home folder (" + std::string(home) + ")", home});
  places.push_back({"Programs (/opt)", "/opt"});
  return places;
}

void SetInstallationSource(InstallationSource* source) { g_source = source; }
InstallationSource& GetInstallationSource() {
  static InstallationSource fallback;
  return g_source ? *g_source : fallback;
}

// ---- The engine ---------------------------------------------------------------------

MigrationEngine::MigrationEngine()
    : installations_(DataRoot()), oldSettings_(std::make_unique<SettingsFileContext>()) {}
MigrationEngine::~MigrationEngine() = default;

// Takes registered programs whose folder is one of the selected places or lies below one. A
// version of 0 is let through, because Add then tries the digits in the folder's name.
void MigrationEngine::FindRegisteredInstallations() {
  for (const auto& [program, display] : GetInstallationSource().RegisteredPrograms()) {
    const int version = RegisteredProgramVersion(display);
    if (version < 0) continue;
    const std::string folder = FolderOf(program);
    bool selected = false;
    for (const std::string& place : selectedPlaces)
      selected = selected || (!place.empty() && (str_equal_nocase(folder, place) || !RelativeTo(folder, place).empty()));
    // With 0 for the subfolder flag only the program's own folder is scanned later, not the tree
    // below it.
    if (selected) installations_.Add(folder, 0, version);
  }
}

void MigrationEngine::FindInstallationsInPlaces() {
  for (std::string place : selectedPlaces) {
    while (place.size() > 1 && place.back() == '/') place.pop_back();
    if (hooks.status) hooks.status(Format("Searching %s", place));
    // Added without a test for existence: scanning a missing folder finds nothing and does no
    // harm.
    installations_.Add(place + "/Quorbel", 1, 0);
    // Two lists, because directory order is unspecified: each is sorted, and the folders starting
    // with "OV" are entered before the others whatever order the disk returns.
    std::vector<std::string> matches[2];
    std::error_code error;
    for (fs::directory_iterator it(place, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      std::error_code kind;
      // is_directory follows links and is true for a link to a folder, so links need a test of
      // their own.
      if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
      if (StartsWithNoCase(name, "OV")) matches[0].push_back(it->path().string());
      else if (StartsWithNoCase(name, "Orvane")) matches[1].push_back(it->path().string());
    }
    for (auto& list : matches) {
      std::sort(list.begin(), list.end());
      for (const std::string& path : list) installations_.Add(path, 1, 0);
    }
  }
}

void MigrationEngine::ScanFolder(std::vector<InstallationEntry>& found, const InstallationEntry& entry) {
  // The files found so far pass through an InstallationList so that a file reached from two
  // entries is kept once, with the version it was first found under.
  InstallationList list(DataRoot());
  for (const InstallationEntry& e : found) list.Add(e.path, e.searchSubfolders, e.version);
  ScanFolderAt(list, entry.path, entry.searchSubfolders, entry.version, 0);
  found = list.Entries();
}

void MigrationEngine::ScanFolderAt(InstallationList& found, const std::string& path, int sub, int version,
                                   int depth) {
  // The depth starts at 0 and grows by one per folder level. A path that begins with a blank is
  // ignored, as SplitFolders does with its items.
  if (path.empty() || path[0] == ' ' || depth > kMaxScanDepth) return;
  std::error_code error;
  std::vector<fs::directory_entry> names;
  for (fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error))
    names.push_back(*it);
  // Sorted so that the offers come in the same order on each run.
  std::sort(names.begin(), names.end());
  for (const fs::directory_entry& entry : names) {
    const std::string name = entry.path().filename().string();
    std::error_code kind;
    // A link is never followed: a link back up the tree would loop.
    if (entry.is_symlink(kind)) continue;
    if (entry.is_regular_file(kind)) {
      const bool current = str_equal_nocase(name, kSettingsFileName);
      if (!current && !str_equal_nocase(name, "ov5.dat")) continue;
      int fileVersion = version;
      // A version known from the registration or the folder name outranks the file's own. Only an
      // unknown one is looked up: read from a current-style settings file, or 5 for the older file
      // name.
      if (fileVersion == 0) fileVersion = current ? SettingsFileVersion(entry.path().string()) : 5;
      found.Add(entry.path().string(), 0, fileVersion);
    } else if (entry.is_directory(kind) && sub == 1) {
      const std::string child = entry.path().string();
      if (EndsWithNoCase(child, "/library") || EndsWithNoCase(child, "/Data")) continue;
      ScanFolderAt(found, child, sub, version, depth + 1);
    }
  }
}

std::vector<std::string> MigrationEngine::Search() {
  installations_.Clear();
  // Registered programs go first because the first entry of a path wins, so their registered
  // version is kept over one guessed from the folder's name.
  FindRegisteredInstallations();
  FindInstallationsInPlaces();
  std::vector<InstallationEntry> found;
  for (const InstallationEntry& entry : installations_.Entries()) {
    // Folders of unknown version (0) are still scanned. A known version outside 5 to 10 is not: a
    // folder named "OV11" yields 11 and is passed over.
    if (entry.version != 0 && (entry.version < 5 || entry.version > 10)) continue;
    if (hooks.status) hooks.status(Format("Searching %s", entry.path));
    ScanFolder(found, entry);
  }
  std::vector<std::string> offers;
  auto offer = [&](int version) {
    for (const InstallationEntry& file : found) {
      if (file.version != version) continue;
      // Guards against offering one path twice, compared without regard to case.
      bool held = false;
      for (const std::string& o : offers) held = held || str_equal_nocase(o, file.path);
      if (!held) offers.push_back(file.path);
    }
  };
  // Newest first, with files of unknown version last. A file whose own Version is, say, 12 is
  // picked up by neither call and so is not offered.
  for (int version = 10; version >= 5; --version) offer(version);
  offer(0);
  if (hooks.status) hooks.status("");
  return offers;
}

int MigrationEngine::ReadOlderSettings(const std::string& chosen) {
  std::string path = chosen.size() > 259 ? chosen.substr(0, 259) : chosen;
  // A fresh context for each choice, so that nothing listed by a file chosen earlier leaks into
  // this one.
  oldSettings_ = std::make_unique<SettingsFileContext>();
  SettingsFileContext& file = *oldSettings_;
  file.importMode = true;
  if (Trim(GetFileName(path)).empty()) {
    ReportErrorCode(kMsgEnterFileName);
    return kMsgEnterFileName;
  }
  std::error_code error;
  // Made absolute because the later steps take the older root from this path and compare full
  // paths with it; a relative path would match none of them.
  const fs::path absolute = fs::absolute(path, error);
  if (!error) path = absolute.lexically_normal().string();
  // The folder of this path is the older root from here on: the buffer file and the tolerance file
  // are looked for in it, and macro and model files are placed relative to it.
  oldSettingsPath_ = path;
  if (int rc = file.OpenInput(path.c_str(), "r")) {
    ReportErrorCode(rc, path);
    return kErrAlreadyReported;
  }
  if (int rc = SettingsFile(file)) {
    // A text that ends before the parser is satisfied is reported as a foreign file, not as a
    // plain end of data.
    ReportErrorCode(rc == kEndOfData ? kForeignSettingsFile : rc, path);
    LoadSettings(nullptr);
    return kErrAlreadyReported;
  }
  const std::string folder = FolderOf(path);
  // Guesses a library from its standard name beside the settings file, but only when the settings
  // listed none of that sort and the file exists.
  auto fallback = [&](std::vector<std::string>& list, const char* name) {
    const std::string candidate = folder + "/" + name;
    if (list.empty() && Exists(candidate)) list.push_back(candidate);
  };
  // The major version stands in the upper 16 bits: 0x60000 is version 6 and 0xA0000 is version 10.
  // Package files are guessed from version 6 on, the two others only for the version 5 values
  // below.
  if (file.version >= 0x60000) fallback(file.importPackageFiles, "Standard.pkg");
  if (file.version == 0x5001E || file.version == 0x50028) {
    fallback(file.importComponentFiles, "comp.ov5");
    fallback(file.importShapeFiles, "shape.ov5");
  }
  LoadSettings(nullptr);
  return 0;
}

// ---- Items --------------------------------------------------------------------------

const char* MigrationHeaderText(int kind) {
  // The index is the header's kind, and the lines under it have that kind plus 8: shapes are
  // header 1 with lines of kind 9. Other kinds, such as the -1 of notes, give "".
  static const char* const kHeaders[8] = {
      "---User Settings---", "---Shapes---", "---Components---", "---Packages---",
      "---Libraries---",     "---Macros---", "---Waveform Buffer File---", "---Tolerance Sets---"};
  return kind >= 0 && kind < 8 ? kHeaders[kind] : "";
}

// Returns an index and not a reference, because a later push_back may move the items. The Merge
// methods hold a reference to their item while they work, so they must not add lines.
int MigrationEngine::AddItem(int kind, int copy, std::string source, std::string destination) {
  MigrationItem item;
  item.kind = kind;
  item.copy = copy;
  item.source = std::move(source);
  item.destination = std::move(destination);
  items.push_back(std::move(item));
  return static_cast<int>(items.size()) - 1;
}

// Gives the same line in three forms: "Copy a to b" before the run, "Copied a to b" when `done`,
// and "Error can't copy a to b" after an error, which keeps the present form. `index` must be
// valid.
std::string MigrationEngine::DescribeItem(int index, bool done) const {
  const MigrationItem& item = items[static_cast<std::size_t>(index)];
  std::string text;
  // Notes are left out because their own first part already carries the wording.
  if (item.error && item.kind != -1) text = "Error can't ";
  const bool ok = done && !item.error;
  const std::string verb = ok ? "copied" : "copy";
  const std::string merged = ok ? "merged" : "merge";
  const std::string add = ok ? "Added" : "Add";
  switch (item.kind) {
    case 9:
    case 10:
    case 11:
      // For the three library kinds `copy` only chooses the words; CarryOver merges them by the
      // same route either way.
      text += item.copy ? Format("%s %s to %s", verb, item.source, item.destination)
                        : Format("%s %s into %s", merged, item.source, item.destination);
      break;
    case 8:
    case 15: text += Format("%s %s into %s", merged, item.source, item.destination); break;
    case 12:
      if (item.error)
        text += Format("%s %s to Nom.lib", add, item.source);
      else if (!str_equal_nocase(item.source, item.destination)) {
        const std::string how = item.destinationExisted ? (done ? "overwrote" : "overwrite") : verb;
        char buffer[3072];
        std::snprintf(buffer, sizeof buffer, "%s %s to Nom.lib and %s %s", add.c_str(), item.source.c_str(),
                      how.c_str(), item.destination.c_str());
        text += buffer;
      } else
        text += Format("%s %s to Nom.lib without copying", add, item.source);
      break;
    case 13:
    case 14: text += Format("%s %s to %s", verb, item.source, item.destination); break;
    case -1: text = Format("%s %s", item.source, item.destination); break;
    default: text += item.source; break;
  }
  // The verbs are stored in mixed case, so the first letter is raised once the whole line is put
  // together.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (!item.note.empty()) text += Format(" (%s)", item.note);
  return text;
}

void MigrationEngine::AddLibraryItems(int header, int kind, const std::vector<std::string>& files) {
  bool headerAdded = false;
  for (const std::string& file : files) {
    // A library that is already loaded in this session gets no line, since its content is at hand
    // anyway.
    const bool loaded = kind == 9    ? FindShapeLibrary(ShapeLibraries(), file.c_str()) >= 0
                        : kind == 10 ? FindLibraryByFileName(file.c_str()) >= 0
                                     : FindPackageLibrary(file.c_str()) >= 0;
    if (loaded) continue;
    std::string name = GetFileName(file);
    // The version 5 names are changed to names with the current extensions: "comp.ov5" is carried
    // to "comp_ov5.cmp" in the data root.
    if (str_equal_nocase(name, "shape.ov5")) name = "shape_ov5.shp";
    else if (str_equal_nocase(name, "comp.ov5")) name = "comp_ov5.cmp";
    const std::string destination = InDataRoot(name);
    // The header is added with the first line that needs it, so a group with nothing to carry
    // shows no header at all.
    if (!headerAdded) AddItem(header, 0, MigrationHeaderText(header), {});
    headerAdded = true;
    AddItem(kind, Exists(destination) ? 0 : 1, file, destination);
  }
}

void MigrationEngine::AddWaveformBufferItem() {
  const std::string older = FolderOf(oldSettingsPath_) + "/WFB.BIN";
  // Without the older file neither the header nor the line appears.
  if (!Exists(older)) return;
  AddItem(6, 0, MigrationHeaderText(6), {});
  AddItem(14, 1, older, ProgramFolderPath("WFB.BIN"));
}

void MigrationEngine::AddToleranceItem() {
  const std::string older = FolderOf(oldSettingsPath_) + "/Tolerance.dat";
  if (!Exists(older)) return;
  AddItem(7, 0, MigrationHeaderText(7), {});
  // `copy` stays 0 because tolerances are merged into the present file by a hook and never copied
  // over it.
  AddItem(15, 0, older, InDataRoot("Tolerance.dat"));
}

namespace {
// The folders of a ";"-separated list; quoted items may hold ";". An item
// that begins with a blank is passed over, the others lose their blanks.
std::vector<std::string> SplitFolders(const std::string& list) {
  std::vector<std::string> folders;
  std::string current;
  bool quoted = false;
  auto flush = [&] {
    // An item must pass the blank test before trimming, or a leading blank could no longer be
    // seen. The list "/a;b";/c/ ; /d with the first item quoted gives "/a;b" and "/c"; the last
    // item starts with a blank and is dropped.
    if (!current.empty() && current[0] != ' ') {
      std::string folder = Trim(current);
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      if (!folder.empty()) folders.push_back(folder);
    }
    current.clear();
  };
  for (char c : list) {
    // The quotes are not kept. After an unclosed one the rest of the list is a single item, since
    // its separators no longer count.
    if (c == '"') quoted = !quoted;
    else if (c == ';' && !quoted) flush();
    else current += c;
  }
  flush();
  return folders;
}
}  // namespace

void MigrationEngine::AddMacroItems() {
  const std::string olderRoot = FolderOf(oldSettingsPath_);
  bool headerAdded = false;
  // The extension is the outer loop, so the .mac files of all folders are listed ahead of the .cir
  // files.
  for (const char* extension : {".mac", ".cir"}) {
    for (const std::string& folder : SplitFolders(oldSettings_->importFolders[1])) {
      std::error_code error;
      std::vector<std::string> files;
      for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
           !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && str_equal_nocase(it->path().extension().string(), extension))
          files.push_back(it->path().string());
      }
      std::sort(files.begin(), files.end());
      for (const std::string& file : files) {
        // The place below the older root is repeated below the data root: library/a.mac there
        // becomes library/a.mac here. A file outside that root has no such place and is skipped.
        const std::string relative = RelativeTo(file, olderRoot);
        if (relative.empty()) continue;
        const std::string destination = InDataRoot(relative);
        // A file that is already present is not offered, so these lines do not replace an existing
        // macro.
        if (Exists(destination)) continue;
        if (!headerAdded) AddItem(5, 0, MigrationHeaderText(5), {});
        headerAdded = true;
        AddItem(13, 1, file, destination);
      }
    }
  }
}

namespace {
// The library names of the ".LIB"/".LIBRARY" lines of a SPICE text ("+"
// lines continue the one before).
std::vector<std::string> LibraryLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The "+" itself becomes a blank, so a name split from its keyword still has a separator. A
    // "+" line at the very start has nothing to continue and stays a line of its own, which
    // matches no keyword.
    if (!line.empty() && line[0] == '+' && !lines.empty()) lines.back() += " " + line.substr(1);
    else lines.push_back(line);
  }
  std::vector<std::string> names;
  for (const std::string& text : lines) {
    std::size_t skip = 0;
    // The longer keyword must come first: ".LIBRARY" also begins with ".LIB", and after skipping 4
    // characters the blank test below would reject it.
    if (StartsWithNoCase(text, ".LIBRARY")) skip = 8;
    else if (StartsWithNoCase(text, ".LIB")) skip = 4;
    else continue;
    // Demands a blank after the keyword, so that ".LIBX a" is not read as a library line.
    if (text.size() <= skip || (text[skip] != ' ' && text[skip] != '\t')) continue;
    std::string rest = text.substr(skip);
    const std::size_t open = rest.find('"');
    // With quotes only the text between them counts, blanks included; if the closing one is
    // missing, the rest of the line is taken. Without quotes the whole trimmed rest is the name.
    if (open != std::string::npos) {
      const std::size_t close = rest.find('"', open + 1);
      rest = rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    rest = Trim(rest);
    if (!rest.empty()) names.push_back(rest);
  }
  return names;
}
}  // namespace

void MigrationEngine::AddModelLibraryItems() {
  const std::string current = PathSetting(kPathLibrary);
  const std::string olderFolders = oldSettings_->importFolders[1];
  const std::string olderRoot = FolderOf(oldSettingsPath_);
  // The search works on the global library path setting, so that setting is switched to the older
  // folders and back. The path cache is reset with each switch, so that lookups do not mix the two
  // sets of folders.
  auto useOlder = [&] {
    SetPathSetting(kPathLibrary, olderFolders);
    ResetPathCache();
  };
  auto useCurrent = [&] {
    SetPathSetting(kPathLibrary, current);
    ResetPathCache();
  };
  // Only what lies along the older folders counts: the search's last resort,
  // the current folder, belongs to neither installation.
  const std::vector<std::string> folders = SplitFolders(olderFolders);
  // On success `name` has been rewritten to the path found. An absolute name skips the folder test
  // and only has to exist.
  auto findAlongOlder = [&](std::string& name) {
    if (!name.empty() && name[0] == '/') return Exists(name);
    if (FindFileInPaths(name, kPathLibrary) != 0 || !Exists(name)) return false;
    for (const std::string& folder : folders)
      if (!RelativeTo(name, folder).empty()) return true;
    return false;
  };
  // The older folders are in force at the top of each pass of the loop below. Both `break`s come
  // after useCurrent and the `continue` comes before it, so the state holds, and the last
  // useCurrent restores the setting in the end.
  useOlder();
  std::string nomLib = kMasterLibraryName;
  // Without older folders nothing can lie along them, so the list of names stays empty and the
  // loop does not run.
  const bool haveNomLib = !folders.empty() && findAlongOlder(nomLib);
  std::vector<std::string> names;
  if (haveNomLib) names = LibraryLines(nomLib);
  bool headerAdded = false;
  auto header = [&] {
    if (!headerAdded) AddItem(4, 0, MigrationHeaderText(4), {});
    headerAdded = true;
  };
  for (const std::string& name : names) {
    std::string found = name;
    if (!findAlongOlder(found)) {
      header();
      const int index = AddItem(12, 0, name, {});
      // The error makes CarryOver skip the line even when it is checked; it reads "Error can't add
      // x to Nom.lib (File not found.)".
      items[static_cast<std::size_t>(index)].error = 1;
      items[static_cast<std::size_t>(index)].note = "File not found.";
      continue;
    }
    std::string shortName = found;
    // Shortened while the older folders are still set, since the name must be relative to them;
    // after useCurrent it would be measured against the wrong folders.
    MakeRelativePath(shortName, kPathLibrary);
    useCurrent();
    int error = 0;
    // Only asks whether the current list already has the library; nothing is written while the
    // lines are being built.
    int listed = AddPathToNomLib(shortName, &error, kNomLibCheck);
    if (error) {
      header();
      // A list that cannot be searched gives no answer for the names that follow either, so one
      // note is added and the loop ends.
      AddNote("Error Searching nom.lib for", name, "", 0);
      break;
    }
    static const char* const kRenamed[][2] = {{"Diode.lbr", "Diode.lib"}, {"JDIODE.lbr", "JDIODE.lib"},
                                              {"JFET.lbr", "JFET.lib"},   {"PCORE.lbr", "PCORE.lib"},
                                              {"TCORE.lbr", "TCORE.lib"}};
    // Libraries known under an older .lbr name count as listed when the .lib of the same name is,
    // so "JFET.lbr" needs no line if "JFET.lib" is there.
    for (const auto& pair : kRenamed)
      if (!listed && str_equal_nocase(shortName, pair[0])) {
        listed = AddPathToNomLib(pair[1], &error, kNomLibCheck);
        if (error) break;
      }
    if (error) {
      header();
      AddNote("Error Searching nom.lib for", name, "", 0);
      break;
    }
    if (!listed) {
      const std::string relative = RelativeTo(found, olderRoot);
      header();
      // A library below the older root is copied to the same relative place in the data root. One
      // outside it gets equal source and destination and is listed where it lies, without a copy.
      if (!relative.empty()) {
        const std::string destination = InDataRoot(relative);
        const int index = AddItem(12, 1, found, destination);
        // Recorded already here so that the line can say "overwrite" before anything has been
        // done.
        items[static_cast<std::size_t>(index)].destinationExisted = Exists(destination) ? 1 : 0;
      } else {
        AddItem(12, 0, found, found);
      }
    }
    useOlder();
  }
  useCurrent();
}

// Notes have kind -1: CheckAll leaves them unchecked and CarryOver does nothing for them. They
// reach the finished list and the report only if the caller also sets `selected`.
void MigrationEngine::AddNote(const std::string& first, const std::string& second, const std::string& note,
                              int error) {
  const int index = AddItem(-1, 0, first, second);
  items[static_cast<std::size_t>(index)].note = note;
  items[static_cast<std::size_t>(index)].error = error;
}

// Needs a successful ReadOlderSettings before it. The order of calls is the order shown, and a
// header must stand directly before its lines, because ReportText assigns lines to the nearest
// header above them.
void MigrationEngine::BuildItems() {
  ClearItems();
  items[static_cast<std::size_t>(AddItem(0, 0, MigrationHeaderText(0), {}))].selected = 1;
  items[static_cast<std::size_t>(AddItem(8, 0, oldSettingsPath_, InDataRoot(kSettingsFileName)))].selected = 1;
  AddLibraryItems(1, 9, oldSettings_->importShapeFiles);
  AddLibraryItems(2, 10, oldSettings_->importComponentFiles);
  AddLibraryItems(3, 11, oldSettings_->importPackageFiles);
  AddWaveformBufferItem();
  AddToleranceItem();
  AddMacroItems();
  AddModelLibraryItems();
}

void MigrationEngine::CheckChanged(std::vector<bool>& checks, int line) const {
  const int kind = items[static_cast<std::size_t>(line)].kind;
  const bool c = checks[static_cast<std::size_t>(line)];
  // A header passes its check to the lines below it: header 5 sets the lines of kind 13.
  if (kind >= 0 && kind <= 7) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].kind == kind + 8) checks[i] = c;
    return;
  }
  if (kind < 8) return;
  // A line changes its header only when its siblings now agree with it. With three macros checked,
  // unchecking one leaves the header checked; it follows when the last of them is unchecked.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == kind && checks[i] != c) return;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == kind - 8) checks[i] = c;
}

void MigrationEngine::CheckAll(std::vector<bool>& checks) const {
  for (std::size_t i = 0; i < items.size(); ++i) checks[i] = items[i].kind != -1;
}

void MigrationEngine::UncheckAll(std::vector<bool>& checks) { std::fill(checks.begin(), checks.end(), false); }

// ---- Carrying over ------------------------------------------------------------------

void MigrationEngine::Refresh(int line) {
  if (hooks.refreshLine) hooks.refreshLine(line);
}

// Returns 1 when the destination's folder was missing, so that CarryOver can list it as a created
// path; a failed copy is told through the item alone.
int MigrationEngine::CopyItemFile(MigrationItem& item) {
  int created = 0;
  const std::string folder = FolderOf(item.destination);
  std::error_code error;
  if (!folder.empty() && !fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    created = 1;
  }
  // Has to be read before the copy, because afterwards the file is there in either case and the
  // line could not tell "copied" from "overwrote".
  item.destinationExisted = Exists(item.destination) ? 1 : 0;
  if (CopyThroughTemporary(item.source, item.destination) != 0) {
    MarkCopyFailed(item);
  }
  return created;
}

void MigrationEngine::MigrateUserSettings(MigrationItem& item) {
  // Reads the file anew in a context of its own, in import mode, and does not use what
  // ReadOlderSettings kept.
  SettingsFileContext file;
  file.importMode = true;
  if (int rc = file.OpenInput(item.source.c_str(), "r")) {
    ReportErrorCode(rc, item.source);
    return;
  }
  if (int rc = SettingsFile(file)) {
    ReportErrorCode(rc == kEndOfData ? kForeignSettingsFile : rc, item.source);
    return;
  }
  // The engine's own hook takes precedence over the refresh function registered for the program.
  // With neither set the step is left out.
  if (hooks.rebuildMainWindow) hooks.rebuildMainWindow();
  else if (MigrationMainWindowRefresh()) MigrationMainWindowRefresh()();
  for (const PathSet& set : file.importPathSets)
    AddPathSetUnique(set.title, set.data, set.library, set.picture, set.document);
  const std::uint32_t v = file.version;
  // The older folders become a path set named after the version: 0x70000 gives "ov7", and a value
  // not listed gives the last name.
  const char* name = v == 0x5001E || v == 0x50028 ? "ov5"
                     : v == 0x60000               ? "ov6"
                     : v == 0x70000               ? "ov7"
                     : v == 0x80000               ? "ov8"
                     : v == 0x90000               ? "ov9"
                     : v == 0xA0000               ? "ov10"
                                                  : "orvx";
  const auto& f = file.importFolders;
  // When the older settings had no library folder, the data folder stands in for it.
  AddPathSetUnique(name, f[0], f[1].empty() ? f[0] : f[1], f[2], f[3]);
}

void MigrationEngine::MergeToleranceFile(MigrationItem& item) {
  // Merging depends on the hook; without one the tolerance file is left alone.
  if (!hooks.mergeTolerances) return;
  hooks.mergeTolerances(item.source, &item.log);
}

void MigrationEngine::CarryOver(const std::vector<bool>& checks) {
  // Names to be listed are collected during the loop and appended after it, when the file copies
  // are finished.
  std::vector<std::string> forNomLib;
  std::vector<std::string> createdFolders;
  const std::size_t count = items.size();
  for (std::size_t i = 0; i < count && i < checks.size(); ++i) {
    // Set before the error test, so that a checked line which already carries an error is skipped
    // here but still shown among the finished lines.
    items[i].selected = checks[i] ? 1 : 0;
    if (!checks[i] || items[i].error) continue;
    const int line = static_cast<int>(i);
    auto copy = [&] {
      if (CopyItemFile(items[i])) createdFolders.push_back(FolderOf(items[i].destination));
    };
    switch (items[i].kind) {
      case 8:
        MigrateUserSettings(items[i]);
        Refresh(line);
        break;
      case 9: MergeShapeItem(line); break;
      case 10: MergeComponentItem(line); break;
      case 11: MergePackageItem(line); break;
      case 12: {
        if (items[i].copy) copy();
        // A library whose copy failed must not be listed, as the entry would lead to a missing or
        // outdated file.
        if (items[i].error) {
          Refresh(line);
          break;
        }
        std::string name = items[i].destination;
        MakeRelativePath(name, kPathLibrary);
        int error = 0;
        // A name that is already listed is not queued, so running the migration again does not add
        // it twice.
        if (!AddPathToNomLib(name, &error, kNomLibCheck)) forNomLib.push_back(name);
        Refresh(line);
        break;
      }
      case 13:
      case 14:
        copy();
        Refresh(line);
        break;
      case 15:
        MergeToleranceFile(items[i]);
        Refresh(line);
        break;
      default: break;
    }
  }
  for (const std::string& folder : createdFolders) {
    // Added only now, after the loop, because it appends to `items`, and a growing vector would
    // invalidate references held while lines are worked on.
    AddNote("Created Path", folder, "", 0);
    items.back().selected = 1;
  }
  Services::Windows().RefreshPanels(0x13);
  for (const std::string& name : forNomLib) {
    int error = 0;
    AddPathToNomLib(name, &error, kNomLibAppend);
    // The append reports nothing itself: a line that did not reach the file
    // leaves the library unreachable.
    if (!error && !AddPathToNomLib(name, &error, kNomLibCheck)) error = kMigrateCopyFailed;
    if (error) {
      AddNote("Error can't write", kMasterLibraryName, "Error writing file", kMigrateCopyFailed);
      items.back().selected = 1;
    }
  }
  // Merging frees the name index of the libraries it changes, so the indexes are built again once
  // the merging is over.
  for (int i = 0; i < ComponentLibraryCount(); ++i) GetComponentLibrary(i)->RebuildIndex();
}

// ---- Shapes ---------------------------------------------------------------------------

void MigrationEngine::PruneShapes(ShapeLibrary& scratch) {
  // Clears the clash bit so that only matches found in this run count.
  for (auto& shape : scratch.shapes) shape->nameClash &= ~1;
  // A shape is examined only while no other shape of the scratch library refers to it, and
  // removing one can release another. If B refers to A and both are known, the first pass drops B
  // and A goes after that. The loop ends with a pass that removes nothing.
  for (bool removed = true; removed;) {
    removed = false;
    for (std::size_t i = 0; i < scratch.shapes.size();) {
      ShapeDef* shape = scratch.shapes[i].get();
      bool remove = false;
      if (!IsShapeReferenced(scratch, shape)) {
        for (const auto& library : ShapeLibraries().libraries) {
          for (const auto& loaded : library->shapes) {
            if (!str_equal_nocase(loaded->name, shape->name)) continue;
            // Under this rule an equal name is enough to drop the older shape. Under the others it
            // is dropped only when the content is equal too; otherwise the clash is marked and the
            // shape stays for merging.
            if (rule == DuplicateRule::KeepExisting) {
              remove = true;
              break;
            }
            shape->nameClash = 1;
            if (ShapesDiffer(*shape, *loaded) == 0) {
              remove = true;
              break;
            }
          }
          if (remove) break;
        }
      }
      if (remove) {
        scratch.shapes.erase(scratch.shapes.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      } else {
        ++i;
      }
    }
  }
}

// Applies the test of PruneShapes to a single library. It also sets `nameClash` on the shape
// passed in, which MergeShapeItem reads right afterwards.
bool MigrationEngine::ShapeExists(const ShapeLibrary& library, ShapeDef& shape) const {
  for (const auto& loaded : library.shapes) {
    if (!str_equal_nocase(loaded->name, shape.name)) continue;
    if (rule == DuplicateRule::KeepExisting) return true;
    shape.nameClash = 1;
    if (ShapesDiffer(shape, *loaded) == 0) return true;
  }
  return false;
}

void MigrationEngine::MergeShapeItem(int index) {
  MigrationItem& item = items[static_cast<std::size_t>(index)];
  auto scratch = std::make_unique<ShapeLibrary>();
  if (LoadShapeLibrary(*scratch, item.source, true) != 0) return;
  // Counted before pruning, so the notes compare with what the source file held: "Merged 3 out of
  // 10 shapes".
  const int n = scratch->Count();
  const std::string destination = item.destination;
  scratch->header.fileName = destination;
  UpdateWritableFlag(scratch->header, destination.c_str());
  PruneShapes(*scratch);
  if (scratch->shapes.empty()) {
    item.note = "Found no unique Shapes.";
    Refresh(index);
    return;
  }
  ShapeLibraryList& list = ShapeLibraries();
  // Three cases follow: the destination is already loaded; it exists on disk and is loaded now
  // (`fresh`); or it does not exist, and the scratch library itself becomes the new one.
  int target = FindShapeLibrary(list, destination.c_str());
  bool fresh = false;
  if (target < 0 && Exists(destination)) {
    target = AddShapeLibrary(list, destination.c_str());
    if (target >= 0 && LoadShapeLibrary(*list.At(target), destination, true) != 0) {
      // A destination that cannot be read is never written over.
      RemoveShapeLibrary(list, target);
      MarkCopyFailed(item);
      Refresh(index);
      return;
    }
    fresh = true;
  }
  if (target < 0) {
    scratch->owner = &list;
    scratch->rootGroup.text = destination;
    if (!scratch->header.writable) {
      MarkCopyFailed(item);
      Refresh(index);
      return;
    }
    // The raw pointer stays valid after the move, since only ownership passes to the list, and
    // `scratch` is empty from then on.
    ShapeLibrary* added = scratch.get();
    try {
      list.libraries.push_back(std::move(scratch));
    } catch (const std::bad_alloc&) {
      return;
    }
    if (added->SaveInVersion(kShapeLibraryCurrentVersion) != 0) return;
    item.note = Counts("Migrated %d out of %d shapes", added->Count(), n);
    Refresh(index);
    return;
  }
  ShapeLibrary& into = *list.At(target);
  int taken = 0;
  for (auto& shapePtr : scratch->shapes) {
    ShapeDef& shape = *shapePtr;
    // Two sorts of shapes have not been checked against this library: those of a destination
    // loaded only after pruning, and those PruneShapes passed over because another shape refers to
    // them.
    if ((fresh || IsShapeReferenced(*scratch, &shape)) && ShapeExists(into, shape)) continue;
    ++taken;
    std::string line;
    std::string newName;
    ShapeDef* targetShape = nullptr;
    // Looked up in the destination only. A clash with a shape of another library leaves this null,
    // and the shape is then added under its own name when the rule is Overwrite.
    ShapeDef* existing = shape.nameClash ? FindShapeDefInLibrary(into, shape.name.c_str()) : nullptr;
    if (shape.nameClash && rule == DuplicateRule::KeepExisting) continue;
    if (shape.nameClash && rule == DuplicateRule::Overwrite && existing) {
      // The existing object is emptied and filled again, not replaced, so pointers to it stay
      // good.
      existing->objects.clear();
      line = Format("Overwrote Shape '%s'", shape.name);
      targetShape = existing;
    } else if (shape.nameClash && rule == DuplicateRule::AddRenamed) {
      newName = MakeUniqueShapeName(into, shape.name.c_str());
      line = Format("Added Shape '%s' as '%s'", shape.name, newName);
    } else {
      // Also a clash only with another library's shape: an addition.
      line = Format("Added Shape '%s'", shape.name);
    }
    if (!targetShape) {
      targetShape = into.AddShape(nullptr);
      if (!targetShape) {
        item.note = "Out of memory.";
        item.error = kErrOutOfMemory;
        break;
      }
    }
    CopyShapeContent(targetShape, &shape);
    // Set after the content copy, so the new name is the one that stays.
    if (!newName.empty()) targetShape->name = newName;
    targetShape->boundsDirty = true;
    item.log.push_back(line);
  }
  // Built after the loop because shapes were added and possibly renamed in it.
  into.BuildNameIndex();
  into.header.changed = 1;
  // An "Out of memory." note is kept, and what was merged up to then is still saved. If saving
  // fails, its own error replaces the note.
  if (item.error == 0) item.note = Counts("Merged %d out of %d shapes", taken, n);
  if (!into.header.writable || into.SaveInVersion(kShapeLibraryCurrentVersion) != 0) {
    MarkCopyFailed(item);
  }
  Refresh(index);
}

// ---- Components ---------------------------------------------------------------------

bool MergeShapeAliasesInto(ComponentDef& existing, const ComponentDef& older) {
  // The older component's shapes as pairs of group and shape name, with its own shape first under
  // "Main". Returns whether an alias was set.
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::string ownShape = older.shape ? older.shape->name : older.shapeName;
  if (!ownShape.empty()) pairs.push_back({"Main", ownShape});
  for (const ShapeAlias& alias : older.aliases) pairs.push_back({alias.group, alias.shapeName});
  bool changed = false;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const auto& [name, shape] = pairs[p];
    bool present = false;
    // The main shape counts as present when the existing component has the same main shape or, if
    // the older one has no aliases, when any alias names that shape. The other pairs must match in
    // both group and shape.
    if (p == 0 && !ownShape.empty()) {
      const std::string theirs = existing.shape ? existing.shape->name : existing.shapeName;
      present = str_equal_nocase(theirs, shape);
      if (older.aliases.empty())
        for (const ShapeAlias& a : existing.aliases) present = present || str_equal_nocase(a.shapeName, shape);
    } else {
      for (const ShapeAlias& a : existing.aliases)
        present = present || (str_equal_nocase(a.group, name) && str_equal_nocase(a.shapeName, shape));
    }
    if (present) continue;
    std::string aliasName = name;
    // "Main" is never used as an alias group, and a taken group is not overwritten: both get the
    // first numbered form that is free or already holds this very shape.
    if (str_equal_nocase(name, "Main") || existing.FindAliasByGroup(name.c_str()) >= 0) {
      for (int k = 1; k < 10000; ++k) {
        const std::string candidate = FormatNameNumber(name.c_str(), k);
        const int at = existing.FindAliasByGroup(candidate.c_str());
        if (at < 0 || str_equal_nocase(existing.aliases[static_cast<std::size_t>(at)].shapeName, shape)) {
          aliasName = candidate;
          break;
        }
      }
    }
    if (SetAlias(existing, aliasName.c_str(), shape.c_str()) >= 0) changed = true;
  }
  return changed;
}

void MigrationEngine::ApplyComponentUpdates(MigrationItem& item, ComponentDef& older, ComponentDef& existing,
                                            int* bits) {
  // `bits` says what differs. Bit 1 is a difference that cannot be settled in place, so nothing is
  // changed then. Bits 2, 8 and 4 are the shape list, the shape and the memo, each cleared once
  // handled: 6 updates list and memo and ends as 0, while 5 leaves the component as it was.
  if (*bits & 1) return;
  bool logged = false;
  if (*bits & 2) {
    if (MergeShapeAliasesInto(existing, older)) {
      item.log.push_back(Format("Updated shape list for %s", older.name));
      logged = true;
    }
    *bits &= ~2;
  }
  if (*bits & 8) {
    const std::string from = existing.shape ? existing.shape->name : existing.shapeName;
    const std::string to = older.shape ? older.shape->name : older.shapeName;
    item.log.push_back(Format("Updated shape for '%s' from '%s' to '%s'", older.name, from, to));
    logged = true;
    if (older.shape) existing.SetShape(older.shape);
    *bits &= ~8;
  }
  if (*bits & 4) {
    existing.SetMemo(older.memo.c_str());
    item.log.push_back(Format("Updated memo list for '%s' to '%s'", older.name, older.memo));
    logged = true;
    *bits &= ~4;
  }
  // Counts components, not changes: a new shape and a new memo for one component add 1.
  if (logged) ++updatedInPlace_;
}

// Returns 1 when the older component needs nothing more, because it is kept out by the rule, is
// equal, or has been updated in place. 0 means it must still be added or replace something. It may
// therefore change definitions of loaded libraries.
int MigrationEngine::TryUpdateExisting(MigrationItem& item, ComponentLibrary& library, ComponentDef& older) {
  ComponentDef* first = library.FindDef(older.name.c_str(), nullptr, false, library.HasIndex());
  if (!first) return 0;
  if (rule == DuplicateRule::KeepExisting) return 1;
  const int action = static_cast<int>(rule);
  int bits = older.CompareIgnoringCase(*first, action);
  ApplyComponentUpdates(item, older, *first, &bits);
  if (bits == 0) return 1;
  // Left set when no definition matches; MergeComponentItem reads it to choose between replacing,
  // renaming and a plain addition.
  older.clashMark = true;
  // Several definitions may share a name. If there is none after the first, the search through the
  // library is spared.
  if (!library.FindDef(older.name.c_str(), first, false, library.HasIndex())) return 0;
  for (auto& candidate : library.definitions) {
    if (candidate.get() == first || candidate->name != older.name) continue;
    if (candidate->type == kShortRow) continue;
    older.clashMark = false;
    bits = older.CompareIgnoringCase(*candidate, action);
    ApplyComponentUpdates(item, older, *candidate, &bits);
    if (bits == 0) return 1;
    older.clashMark = true;
  }
  return 0;
}

bool PruneEmptyGroups(ComponentGroup* group, ComponentLibrary& scratch) {
  // Goes depth first, so a group whose last child has just been removed is itself found empty in
  // the same pass. A group stays while it has children or a definition carries its id.
  bool removed = false;
  for (std::size_t i = 0; i < group->children.size();) {
    ComponentGroup* child = group->children[i].get();
    if (PruneEmptyGroups(child, scratch)) removed = true;
    bool used = !child->children.empty();
    for (const auto& def : scratch.definitions) used = used || def->group == child->id;
    if (!used) {
      group->children.erase(group->children.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}

void MigrationEngine::PruneComponents(MigrationItem& item, ComponentLibrary& scratch) {
  for (auto& def : scratch.definitions) def->clashMark = false;
  for (std::size_t i = 0; i < scratch.definitions.size();) {
    ComponentDef& older = *scratch.definitions[i];
    bool known = false;
    // The first library that settles the component ends the search, so later libraries are neither
    // compared nor updated.
    for (int l = 0; l < ComponentLibraryCount() && !known; ++l)
      known = TryUpdateExisting(item, *GetComponentLibrary(l), older) == 1;
    if (known) {
      // The index is dropped before the erase, as it would otherwise go on referring to a
      // definition that is gone.
      scratch.FreeNameIndex();
      scratch.definitions.erase(scratch.definitions.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  while (PruneEmptyGroups(&scratch.root, scratch)) {
  }
}

// Runs like MergeShapeItem but can also change definitions that are already loaded, through
// PruneComponents, and counts those in `updatedInPlace_`. It differs for a missing destination
// too: an empty library is added and filled by the same loop as an existing one.
void MigrationEngine::MergeComponentItem(int index) {
  MigrationItem& item = items[static_cast<std::size_t>(index)];
  ComponentLibrary scratch;
  updatedInPlace_ = 0;
  if (LoadComponentLibrary(scratch, item.source, true, nullptr, true) != 0) return;
  const int n = scratch.Count();
  const std::string destination = item.destination;
  scratch.header.fileName = destination;
  UpdateWritableFlag(scratch.header, destination.c_str());
  PruneComponents(item, scratch);
  if (scratch.definitions.empty()) {
    // Nothing is left to add, yet components may have been updated in place, and the note tells
    // the two apart.
    item.note = updatedInPlace_ ? Counts("Merged %d out of %d components", updatedInPlace_, n)
                                : "Found no unique Components.";
    Refresh(index);
    return;
  }
  int target = FindLibraryByFileName(destination.c_str());
  bool fresh = false;
  bool created = false;
  if (target < 0 && Exists(destination)) {
    target = AddComponentLibrary(destination.c_str());
    if (target >= 0 && LoadComponentLibrary(*GetComponentLibrary(target), destination, true, nullptr, true) != 0) {
      RemoveLibrary(target);
      MarkCopyFailed(item);
      Refresh(index);
      return;
    }
    fresh = true;
  }
  if (target < 0) {
    if (!scratch.header.writable) {
      MarkCopyFailed(item);
      Refresh(index);
      return;
    }
    target = AddComponentLibrary(destination.c_str());
    if (target < 0) return;
    created = true;
  }
  ComponentLibrary& into = *GetComponentLibrary(target);
  int taken = 0;
  for (auto& olderPtr : scratch.definitions) {
    ComponentDef& older = *olderPtr;
    // Only a library loaded after pruning still has to be compared; the others were seen by
    // PruneComponents.
    if (fresh && TryUpdateExisting(item, into, older) == 1) continue;
    ++taken;
    std::string line;
    std::string newName;
    ComponentDef* made = nullptr;
    if (older.clashMark && rule == DuplicateRule::KeepExisting) continue;
    ComponentDef* existing =
        older.clashMark && rule == DuplicateRule::Overwrite ? into.FindDef(older.name.c_str(), nullptr, true, false)
                                                            : nullptr;
    if (existing) {
      // Cleared and refilled in place, so that pointers to this definition stay good.
      existing->Clear();
      existing->CopyFrom(older);
      made = existing;
      line = Format("Replaced Component '%s'", older.name);
    } else if (older.clashMark && rule == DuplicateRule::AddRenamed) {
      // The underscore goes in before the search for a free name, so "R1" is tried on the basis of
      // "R1_".
      newName = MakeUniqueComponentName((older.name + "_").c_str());
      line = Format("Added Component '%s' as '%s'", older.name, newName);
    } else {
      line = Format("Added Component '%s'", older.name);
    }
    if (!made) {
      made = into.AddCopy(older);
      if (!made) {
        item.note = "Out of memory.";
        item.error = kErrOutOfMemory;
        break;
      }
    }
    const ComponentGroup* group = older.group >= 0 ? scratch.root.FindById(older.group) : nullptr;
    // A group id is valid only in its own tree, so the older group is looked up in the scratch
    // tree and mapped to one of the destination. Without a proper group, a component gets -1 in a
    // new library, while one newly added to an existing library is mapped from the scratch root.
    made->group = group && group != &scratch.root ? into.MapMergedGroup(group) : (created ? -1 : made->group);
    if (!group && !created && !existing) made->group = into.MapMergedGroup(&scratch.root);
    if (!newName.empty()) made->name = newName;
    // Names have changed, so the index is dropped; CarryOver builds it again at its end.
    into.FreeNameIndex();
    // A new library file is reported by its count alone, as for shapes.
    if (!created) item.log.push_back(line);
  }
  into.header.changed = 1;
  if (created) {
    if (ComponentLibraryFiles().Save(into, kComponentLibraryTextVersion) != 0) {
      MarkCopyFailed(item);
    } else if (item.error == 0) {
      item.note = Counts("Migrated %d out of %d components", into.Count(), n);
    }
    Refresh(index);
    return;
  }
  // Both ways of merging count. Of 10 read, with 4 settled in pruning, 2 of them by an update, and
  // 6 added, the note says "Merged 8 out of 10 components".
  if (item.error == 0) item.note = Counts("Merged %d out of %d components", taken + updatedInPlace_, n);
  if (!into.header.writable || ComponentLibraryFiles().Save(into, kComponentLibraryTextVersion) != 0) {
    MarkCopyFailed(item);
  }
  Refresh(index);
}

// ---- Packages -----------------------------------------------------------------------

bool PackageExistsIn(const PackageLibrary& library, const PackageDef& package) {
  for (const auto& p : library.packages)
    if (p->Compare(package) == 0) return true;
  return false;
}

void PrunePackages(PackageLibrary& scratch) {
  // Packages do not follow the duplicate rule: one is dropped only when Compare finds an equal one
  // in a loaded library. Packages that differ are added beside what is there.
  std::erase_if(scratch.packages, [](const std::unique_ptr<PackageDef>& package) {
    for (int l = 0; l < PackageLibraryCount(); ++l)
      if (PackageExistsIn(*GetPackageLibrary(l), *package)) return true;
    return false;
  });
}

void MigrationEngine::MergePackageItem(int index) {
  MigrationItem& item = items[static_cast<std::size_t>(index)];
  PackageLibrary scratch;
  // The loader takes its path from the header, so the source name must be set before loading, and
  // the destination name may replace it only afterwards.
  scratch.header.fileName = item.source;
  if (LoadPackageFile(scratch) != 0) return;
  const int n = scratch.Count();
  const std::string destination = item.destination;
  scratch.header.fileName = destination;
  UpdateWritableFlag(scratch.header, destination.c_str());
  PrunePackages(scratch);
  if (scratch.packages.empty()) {
    item.note = "Found no unique Packages.";
    Refresh(index);
    return;
  }
  int target = FindPackageLibrary(destination.c_str());
  bool fresh = false;
  if (target < 0 && Exists(destination)) {
    target = AddPackageLibrary(destination.c_str());
    if (target >= 0 && LoadPackageFile(*GetPackageLibrary(target)) != 0) {
      RemovePackageLibrary(target);
      MarkCopyFailed(item);
      Refresh(index);
      return;
    }
    fresh = true;
  }
  if (target < 0) {
    if (!scratch.header.writable) {
      MarkCopyFailed(item);
      Refresh(index);
      return;
    }
    target = AddPackageLibrary(destination.c_str());
    if (target < 0) return;
    PackageLibrary& into = *GetPackageLibrary(target);
    // The pruned packages are moved over in one piece, which leaves `scratch` empty; the count is
    // therefore taken from `into` below.
    into.packages = std::move(scratch.packages);
    into.header.writable = 1;
    if (into.Save() != 0) return;
    item.note = Counts("Migrated %d out of %d packages", into.Count(), n);
    Refresh(index);
    return;
  }
  PackageLibrary& into = *GetPackageLibrary(target);
  int taken = 0;
  for (auto& package : scratch.packages) {
    // The pruning did not see a library loaded only just now, so its packages are compared here.
    if (fresh && PackageExistsIn(into, *package)) continue;
    ++taken;
    PackageDef* added = into.AddPackage();
    if (!added) {
      item.note = "Out of memory.";
      item.error = kErrOutOfMemory;
      break;
    }
    CopyPackage(*added, *package, nullptr);
    item.log.push_back(Format("Added Package %s", added->Name));
  }
  into.header.changed = 1;
  if (item.error == 0) item.note = Counts("Merged %d out of %d packages", taken, n);
  if (!into.header.writable || into.Save() != 0) {
    MarkCopyFailed(item);
  }
  Refresh(index);
}

// ---- Page 4 and the report ----------------------------------------------------------

std::vector<std::string> MigrationEngine::FinishedLines() const {
  std::vector<std::string> lines;
  // Headers are left out, while notes marked as selected are kept. The lines come in list order,
  // in their finished form.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].selected && !(items[i].kind >= 0 && items[i].kind <= 7))
      lines.push_back(DescribeItem(static_cast<int>(i), true));
  return lines;
}

std::string MigrationEngine::ReportText() const {
  std::string text = PageHeaderText(PageHeader{"$OV\\n$user\\n$company\\nMigrate", "", ""}, nullptr, false, 80, true);
  std::string label;
  if (!LoadDialogItemText(label, kMigrateFileListPage, kMigrateRuleLabel)) label = "Duplicates";
  std::string choice;
  // The value of the rule serves as the number of its dialog item, so the enum and the dialog must
  // stay in step. If the text cannot be loaded, the built-in wording is used.
  if (!LoadDialogItemText(choice, kMigrateFileListPage, static_cast<int>(rule))) choice = DuplicateRuleText(rule);
  text += label + "=" + choice + "\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MigrationItem& item = items[i];
    bool write = item.selected != 0;
    // A header that was not checked itself is still written when a line between it and the next
    // header was, so that no line in the report stands without its heading.
    if (!write && item.kind >= 0 && item.kind <= 7)
      for (std::size_t j = i + 1; j < items.size() && !(items[j].kind >= 0 && items[j].kind <= 7); ++j)
        write = write || items[j].selected;
    if (!write) continue;
    text += DescribeItem(static_cast<int>(i), true) + "\n";
    for (const std::string& line : item.log) text += "\t" + line + "\n";
  }
  return text;
}

int MigrationEngine::WriteReport(const void* owner) {
  const std::string path = InDataRoot(kMigrateReportName);
  const std::string text = ReportText();
  CTextFile file;
  // The report replaces the one before it without a backup. It is opened only after it has been
  // written; on failure the error is reported and nothing is opened.
  if (int rc = ReplaceFileWith(path, file, [&] { return file.WriteRaw(text.c_str()) < 0 ? kFileErrorBase + EIO : 0; })) {
    ReportErrorCode(owner, rc, path);
    return kErrAlreadyReported;
  }
  Services::DocumentFiles().OpenDocumentByPath(path, 0);
  return 0;
}

// ---- The command --------------------------------------------------------------------

void SetMigrationWizardRunner(MigrationWizardRunner runner) { g_runner = runner; }
bool HasMigrationWizardRunner() { return g_runner != nullptr; }
// Without a runner the command does nothing and returns false.
bool RunMigrationWizard() { return g_runner ? g_runner() : false; }
std::function<void()>& MigrationMainWindowRefresh() {
  // Created on first use and returned by reference, so that callers can assign the function
  // through it. It starts out empty, which MigrateUserSettings tests before calling it.
  static std::function<void()> refresh;
  return refresh;
}

}  // namespace orvx
