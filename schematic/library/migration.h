// Carrying a user's own data over from an older installation: the search for
// older installations and their settings files, the reading of the chosen
// file, the list of what can be carried over (settings, shape, component and
// package libraries, model libraries of nom.lib, macro and circuit files, the
// waveform buffer and the tolerance sets), the transfer of the checked lines
// with the merge of libraries whose names clash, and the report. Everything
// here is headless; the wizard's pages (desktop/library_windows) only show
// it. Files of the older installation are read, never moved or changed; a
// file written here goes through a temporary file and one rename.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors/result_codes.h"

namespace orvx {

class SettingsFileContext;
struct ShapeLibrary;
struct ShapeDef;
class ComponentLibrary;
struct ComponentDef;
struct PackageLibrary;
struct PackageDef;
struct ComponentGroup;

// Dialog templates of the four pages and their controls.
inline constexpr int kMigrateDevicePage = 2001;
inline constexpr int kMigrateFileNamePage = 2003;
inline constexpr int kMigrateFileListPage = 2006;
inline constexpr int kMigrateFinishedPage = 2013;
inline constexpr int kMigrateList = 115;
inline constexpr int kMigrateFileCombo = 2004;
inline constexpr int kMigrateStatus = 2005;
inline constexpr int kMigrateSearch = 1025;
inline constexpr int kMigrateBrowse = 1363;
inline constexpr int kMigrateCheckAll = 2007;
inline constexpr int kMigrateUncheckAll = 2008;
inline constexpr int kMigrateRuleLabel = 2009;
inline constexpr int kMigrateReport = 2014;
inline constexpr int kMsgEnterFileName = 264;
inline constexpr int kSettingsFileFilter = 10148;
inline constexpr int kMigrateCopyFailed = 15055;
inline constexpr const char* kMigrateReportName = "migrate.txt";

// What happens to a part, shape or package whose name the current program has
// already (the radio buttons of page 3; the value is also the comparison's action).
enum class DuplicateRule { Overwrite = 2010, KeepExisting = 2011, AddRenamed = 2012 };
const char* DuplicateRuleText(DuplicateRule rule);

// Set exactly while the wizard is open; the older binary component reader
// then takes loaded shapes of the same name without asking.
bool MigrationRunning();
void SetMigrationRunning(bool on);

// ---- Page 1 and 2: where older installations are --------------------------------

struct InstallationEntry {
  std::string path;  // no trailing separators
  int searchSubfolders = 0;
  int version = 0;  // 5 to 10, 0 unknown
};

class InstallationList {
 public:
  explicit InstallationList(std::string dataRoot = {}) : dataRoot_(std::move(dataRoot)) {}
  // The entry's index (an existing one of the same path, case ignored), or -1
  // when the path is the current data root. Version 0 is taken from the
  // first run of digits worth at most 11 in the path's last name.
  int Add(std::string path, int searchSubfolders, int version);
  const std::vector<InstallationEntry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::string dataRoot_;
  std::vector<InstallationEntry> entries_;
};
int VersionFromPathDigits(std::string_view path);
// The version of a program the desktop recorded by its display name: 5, 6,
// the number after the product name, 0 unknown, or -1 when it is no older
// installation of this program (another name, an evaluation copy).
int RegisteredProgramVersion(std::string_view displayName);

// The places this system has for older installations. There are no drive
// letters and no registry here: page 1 offers folders (the user's home
// folder and /opt by default), and the desktop records no programs.
struct InstallationPlace {
  std::string name;    // shown on page 1
  std::string folder;  // searched when checked
};
class InstallationSource {
 public:
  virtual ~InstallationSource() = default;
  virtual std::vector<InstallationPlace> Places();
  // (program file path, display name) of programs the desktop recorded as run.
  virtual std::vector<std::pair<std::string, std::string>> RegisteredPrograms() { return {}; }
};
void SetInstallationSource(InstallationSource* source);  // null: the default
InstallationSource& GetInstallationSource();

// ---- Page 3: the items ------------------------------------------------------------

struct MigrationItem {
  int copy = 0;
  int destinationExisted = 0;
  int selected = 0;
  int error = 0;  // 0, 1 file not found, 15002 out of memory, 15055 copy or write failed
  int kind = -1;  // 0-7 headers, 8-15 files, -1 a note
  std::string source;
  std::string destination;
  std::string note;
  std::vector<std::string> log;
};
const char* MigrationHeaderText(int kind);  // kinds 0 to 7

// Every display refresh the carrying over asks for (empty in tests).
struct MigrationHooks {
  // A line was carried over: the page shows its done text, checked.
  std::function<void(int line)> refreshLine;
  // The older settings changed tool bars and layout of the main window.
  std::function<void()> rebuildMainWindow;
  // Merges another tolerance file into the program's: its messages, 0 or a code.
  std::function<int(const std::string& older, std::vector<std::string>* log)> mergeTolerances;
  // Status line of page 2 while searching.
  std::function<void(const std::string&)> status;
};

class MigrationEngine {
 public:
  MigrationEngine();
  ~MigrationEngine();
  MigrationEngine(const MigrationEngine&) = delete;
  MigrationEngine& operator=(const MigrationEngine&) = delete;

  MigrationHooks hooks;

  // Page 1: the folders of the checked places, in list order.
  std::vector<std::string> selectedPlaces;

  // Page 2: the settings files found, by version (10 down to 5, then unknown).
  std::vector<std::string> Search();
  // Reads the chosen file in collect mode (then the program's own settings
  // are read again): 0, or the code already reported (264 for no name).
  int ReadOlderSettings(const std::string& chosen);
  const std::string& OldSettingsPath() const { return oldSettingsPath_; }
  SettingsFileContext& OldSettings() { return *oldSettings_; }
  const InstallationList& Installations() const { return installations_; }

  // Page 3.
  std::vector<MigrationItem> items;
  DuplicateRule rule = DuplicateRule::KeepExisting;
  int AddItem(int kind, int copy, std::string source, std::string destination);
  void ClearItems() { items.clear(); }
  std::string DescribeItem(int index, bool done) const;
  void BuildItems();
  // The checks of the lines (one per item) after the user changed line's check.
  void CheckChanged(std::vector<bool>& checks, int line) const;
  void CheckAll(std::vector<bool>& checks) const;
  static void UncheckAll(std::vector<bool>& checks);
  // Next on page 3: the checked lines are carried over.
  void CarryOver(const std::vector<bool>& checks);

  // Page 4: the done texts of the selected items that are not headers.
  std::vector<std::string> FinishedLines() const;
  // "migrate.txt" in the data root: 0, or the code already reported. The
  // file is then opened in a text window.
  int WriteReport(const void* owner);
  std::string ReportText() const;

  // Parts of the carrying over, open for tests.
  void ScanFolder(std::vector<InstallationEntry>& found, const InstallationEntry& entry);
  void MergeShapeItem(int index);
  void MergeComponentItem(int index);
  void MergePackageItem(int index);

 private:
  void FindRegisteredInstallations();
  void FindInstallationsInPlaces();
  void ScanFolderAt(InstallationList& found, const std::string& path, int sub, int version, int depth);
  void AddLibraryItems(int header, int kind, const std::vector<std::string>& files);
  void AddWaveformBufferItem();
  void AddToleranceItem();
  void AddMacroItems();
  void AddModelLibraryItems();
  int CopyItemFile(MigrationItem& item);
  void MigrateUserSettings(MigrationItem& item);
  void MergeToleranceFile(MigrationItem& item);
  void Refresh(int line);
  void AddNote(const std::string& first, const std::string& second, const std::string& note, int error);

  // Components.
  int TryUpdateExisting(MigrationItem& item, ComponentLibrary& library, ComponentDef& older);
  void ApplyComponentUpdates(MigrationItem& item, ComponentDef& older, ComponentDef& existing, int* bits);
  void PruneComponents(MigrationItem& item, ComponentLibrary& scratch);
  // Shapes.
  bool ShapeExists(const ShapeLibrary& library, ShapeDef& shape) const;
  void PruneShapes(ShapeLibrary& scratch);

  InstallationList installations_;
  std::unique_ptr<SettingsFileContext> oldSettings_;
  std::string oldSettingsPath_;
  int updatedInPlace_ = 0;
};

// The shape list of the older part added to the existing one's aliases:
// whether something was added.
bool MergeShapeAliasesInto(ComponentDef& existing, const ComponentDef& older);
// Removes the groups below `group` (and the group itself when it is not the
// root) that hold no part of the library: whether one was removed.
bool PruneEmptyGroups(ComponentGroup* group, ComponentLibrary& scratch);
void PrunePackages(PackageLibrary& scratch);
bool PackageExistsIn(const PackageLibrary& library, const PackageDef& package);

// The main window's command: the installed wizard runs modally (true when
// it ended with Finish); without one nothing opens.
using MigrationWizardRunner = bool (*)();
void SetMigrationWizardRunner(MigrationWizardRunner runner);
bool HasMigrationWizardRunner();
bool RunMigrationWizard();
// What rebuilds the main window's bars and layout after older settings took
// effect (the main window sets it; the engine's own hook goes first).
std::function<void()>& MigrationMainWindowRefresh();

}  // namespace orvx
