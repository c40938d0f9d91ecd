// The settings file orvx.dat in the data root: almost every user setting, one
// section per owner, in a fixed section order. This module owns the file as a
// whole (path, section table, [Main], [Windows Pos], [Current Files], [SHOW],
// factory defaults, when it is read and written). Owners of the other sections
// register their handlers; a section whose owner is not in this program (a
// window of the GUI in a headless run) is kept as read and written back
// unchanged, so no setting is lost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/profile/profile_file.h"
#include "core/profile/value_records.h"
#include "shell/services/paths/path_settings.h"

namespace orvx {

inline constexpr const char* kSettingsFileName = "orvx.dat";
inline constexpr const char* kSettingsFileType = "ORVX.DAT";
inline constexpr std::uint32_t kSettingsFileVersion = 0xB0000;  // 11.00
inline constexpr int kSettingsSectionsRead = 57;
inline constexpr int kSettingsSectionsWritten = 55;
inline constexpr int kForeignSettingsFile = 15009;
// [Current Files] indexes from here up are refused (no document list is this long).
inline constexpr int kMaxCurrentFiles = 1000;

// A document to reopen at start-up, from [Current Files].
struct CurrentFileEntry {
  std::string path;
  WindowPlacement placement;
  bool hasPlacement = false;
};
struct CurrentFilesList {
  std::vector<CurrentFileEntry> files;
  std::string front;  // the document whose window was on top
};

// The reader and writer handed to every section handler. mode (1 write, 2
// read) and version come from the profile file.
class SettingsFileContext : public CProfileFile {
 public:
  // Reading another installation's settings: the folders, flags and path
  // sets go here instead of into the program's settings.
  bool importMode = false;
  std::array<std::string, 4> importFolders;  // Data, Library, Picture, Document
  int importLookInSubfolders = 1;
  int importAllowNonExisting = 0;
  std::vector<PathSet> importPathSets;
  // The library lists of that installation (full paths), in file order.
  std::vector<std::string> importComponentFiles;
  std::vector<std::string> importShapeFiles;
  std::vector<std::string> importTitleBlockFiles;
  std::vector<std::string> importPackageFiles;

  // The section is met in a file read on behalf of a document: the
  // program-wide sections inside it are not the program's and are skipped.
  bool documentContext = false;
  bool screenChanged = false;
  bool validFileType = false;  // [Main] held "ORVX.DAT" (or the older "OV5.DAT")
  bool newerThan8 = false;     // version above 8.x
  bool olderThan10 = false;    // version below 10.0
  // Receives [Current Files] when reading; null when the caller wants none.
  CurrentFilesList* currentFiles = nullptr;
};

using SettingsSectionHandler = std::function<int(SettingsFileContext&)>;

// The 57 section names in file order (the last two are read, never written).
const std::array<const char*, kSettingsSectionsRead>& SettingsSectionNames();

// Owners register their section's handler (name as in the table, any case)
// and the routine that sets its factory defaults (may be empty). Registering
// again replaces. Handlers must read their section to its end.
void RegisterSettingsSection(const char* name, SettingsSectionHandler handler,
                             std::function<void()> defaults = {});
void UnregisterSettingsSection(const char* name);
// [Last Loaded Files]: the recent-files list under the count key "Max";
// skipped when another installation's or a document's file is read.
int SettingsLastLoadedFilesSection(SettingsFileContext& file);
// The find-in-files dialog's choices kept in [FindInFile] with its three
// recent lists: the search kind (its option button, 1802 Text to 1807
// All), the definition kind of a Definition search (-1 none) and whether
// sub-folders are searched.
struct FindInFilesMemory {
  int kind = 1802;
  int definition = -1;
  bool subfolders = false;
};
FindInFilesMemory& FindInFilesSettings();

// Lines of a section kept as read because no owner is registered.
const std::vector<std::string>* KeptSettingsSection(const char* name);

// Program-wide settings state this module keeps.
struct SettingsState {
  std::string path;  // orvx.dat in the root folder; empty: never saved
  std::string userName, companyName;
  bool allowNonExistingPaths = true;
  bool englishShortcutKeys = false;
  // [SHOW]: what the start-up shows once.
  bool showWelcome = false, showReadme = false, calledFromInstaller = false;
  // Save conditions.
  bool firstInstance = true;      // a second instance never writes the file
  bool openingDocuments = false;  // start-up is opening documents
  bool fatalExit = false;         // ending after a fatal start-up error
  // While the desktop starts no message box may come up (the main window is
  // not there yet and no event loop runs): what the load has to tell is kept
  // here, composed, and shown once the program is up.
  bool holdLoadMessages = false;
  std::vector<std::string> heldLoadMessages;
  // Main window: reopen the documents of the last session, at most this many
  // (0 all). The General preferences "Auto Load Last Files" and its size set them.
  std::int32_t reopenFiles = 0;
  std::int32_t documentLimit = 0;
  bool statusBarShown = true;
  bool oldDefaultsApplied = false;  // an old-format file set the default properties
  std::array<std::string, 9> paletteNames;
  // Printing.
  std::string printHeader, printFooter;
  int pageOrientation = 2;  // 2 landscape
  int printerPaperSize = 0;
  bool forceBlackAndWhite = false;

  // Window layer hooks (empty in headless runs): the open documents to
  // reopen next time (visible frames of circuit, text, model-library and
  // model-program documents with a path, in list order, and the top one); the
  // routine storing the places of open modeless dialogs before they are saved.
  std::function<CurrentFilesList()> openDocuments;
  std::function<void()> storeOpenDialogPlaces;
  // Readers of the old "5.3" file's blocks owned elsewhere: the global
  // settings block (result code) and the default properties number.
  std::function<int(SettingsFileContext&)> readOldGlobalSettings;
  std::function<void(int)> applyOldDefaultProperties;
};
SettingsState& Settings();

// Reads or writes every section of an opened context, closes the file and
// returns the first handler result (15009 for a file that is not a settings
// file), or 0.
int SettingsFile(SettingsFileContext& file);
// The full load at start-up: defaults, user profile, then the file (a missing
// file is a first start; a foreign or damaged file is kept under a numbered
// name, reported once, and the defaults stay). Sets Settings().path.
int LoadSettings(CurrentFilesList* currentFiles);
// Reads only [Main] (before the language is chosen). With a command line the
// program and root folders are set from it first ("/ROOT:" is taken out).
void ReadMainSettingsEarly(std::string* commandLine = nullptr);
// Writes the whole file unless a skip condition holds; a failure is reported
// with its code and the path, and the settings stay in memory. Returns 0, -1
// when skipped, or the code.
int SaveSettings();
void SetDefaultSettings(bool force);
void ResetWindowPositions();
// UserName and CompanyName of the program's own profile "ov11.INI" in the
// root folder, section [Orvane].
void ReadUserProfile();
int WriteUserProfile();

}  // namespace orvx
