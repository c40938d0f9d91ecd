/*
 * Loads and saves the program's settings as named sections, each passed to a registered owner
 * whose one handler serves both directions by the context's mode. A load first sets the defaults
 * and then lets SettingsFile lay the file's values over them; a save runs the same dispatch into a
 * replacement file. Sections without an owner are kept as text and written back, so they survive a
 * load and a save. Owners have to be registered before a dispatch or a defaults pass, which is why
 * both begin with RegisterOwnSections. Settings() holds the shared state, and an emptied path in
 * it blocks saving.
 */
#include "shell/settings/settings_file.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "catalog/component_type.h"
#include "circuit/info_page.h"
#include "catalog/program_globals.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/profile/palette.h"
#include "core/profile/value_encodings.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/version/program_version.h"
#include "expr/ui/calculator.h"
#include "shell/bars/error_lines.h"
#include "shell/bars/side_panels.h"
#include "shell/bars/toolbar_sections.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/generated_files.h"
#include "shell/prefs/preferences_section.h"
#include "shell/prefs/rainbow_colors.h"
#include "shell/prefs/shortcuts.h"
#include "shell/prefs/text_styles.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/main_window/global_settings.h"
#include "shell/main_window/tip_file.h"

namespace orvx {
namespace {

// The position of a name matters. Reading uses kSettingsSectionsRead rows but writing only the
// first kSettingsSectionsWritten, and SetDefaultSettings resets the owners in this order. An owner
// registered under a name that is not listed here is neither dispatched nor reset.
constexpr std::array<const char*, kSettingsSectionsRead> kSectionNames = {
    "Main",
    "Windows Pos",
    "Global Settings",
    "Preferences",
    "Panels",
    "Tabs",
    "ErrorBar",
    "Optimizer Settings",
    "Palettes",
    "Rainbow",
    "Printer",
    "Tool Windows",
    "Component Palette",
    "Main Toolbar",
    "Cir Default ToolBar",
    "Txt Default ToolBar",
    "LBR Default ToolBar",
    "G2D Default ToolBar",
    "G3D Default ToolBar",
    "PFM Default ToolBar",
    "MCL Default ToolBar",
    "Tool Bitmaps",
    "Shortcuts",
    "User Bitmaps",
    "Last Loaded Files",
    "Current Files",
    "Last Used Components",
    "Last Used Calculator Expressions",
    "Last Used Schematic Search Text",
    "Last Used Schematic Replace Text",
    "Search Text",
    "Last Used Text Area Search Text",
    "Last Used Text Area Replace Text",
    "Component Files",
    "Shape Files",
    "Title Block Files",
    "Package Files",
    "Probe",
    "Tip",
    "AttSettings",
    "AttStimSettings",
    "FindInFile",
    "Analog LED Types",
    "Master Style",
    "IBIS",
    "Path Groups",
    "Combinations",
    "ToSpice",
    "CirAttChange",
    "Cleanup",
    "CirInfoPage",
    "TxtrInfoPage",
    "ModelSearch",
    "ComponentSearch",
    "SHOW",
    "MDL Settings",
    "MDL Defaults",
};

// Either member may be empty: without a handler the section goes to KeepSection, without defaults
// a reset passes it over.
struct SectionOwner {
  SettingsSectionHandler handler;
  std::function<void()> defaults;
};

// Makes section names match in any letter case, so "[SHOW]" and "[Show]" share one owner and one
// kept body.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

// Built on first use, so an owner may register during static initialisation, whatever the order in
// which the files are initialised.
std::map<std::string, SectionOwner, NoCase>& Owners() {
  static std::map<std::string, SectionOwner, NoCase> owners;
  return owners;
}

// Sections without an owner, as read, by section name.
std::map<std::string, std::vector<std::string>, NoCase>& Kept() {
  static std::map<std::string, std::vector<std::string>, NoCase> kept;
  return kept;
}

// Stands in for a missing owner: reading stores the lines under the section's name, and writing
// prints them back unchanged.
int KeepSection(SettingsFileContext& file, const char* name) {
  if (file.mode == 1) {
    // The line goes through "%s", so a percent sign in a kept text is not taken as a format.
    if (const std::vector<std::string>* lines = KeptSettingsSection(name))
      for (const std::string& line : *lines) file.Printf("%s\n", line.c_str());
    return file.status;
  }
  // Another installation's sections are not ours to keep.
  if (file.importMode) return file.SkipSection();
  // A section that occurs twice keeps both bodies.
  std::vector<std::string>& lines = Kept()[name];
  while (file.NextEntry()) lines.emplace_back(file.Line());
  return file.status;
}

// Current screen size and monitor count; zeros when the geometry is unknown.
struct ScreenInfo {
  int width = 0, height = 0, monitors = 0;
};
// The size is that of the first monitor listed. A monitor reaching from -1280 to 0 gives a width
// of 1280, so its position does not matter.
ScreenInfo CurrentScreen() {
  const std::vector<MonitorArea> monitors = Services::Monitors().Monitors();
  ScreenInfo info;
  info.monitors = static_cast<int>(monitors.size());
  if (!monitors.empty()) {
    info.width = monitors.front().bounds.right - monitors.front().bounds.left;
    info.height = monitors.front().bounds.bottom - monitors.front().bounds.top;
  }
  return info;
}

// The ANSI code page and language ids the file records; the program's texts
// are Windows-1252 and its language English (United States).
constexpr unsigned kCodePage = 1252;
constexpr unsigned kLanguageId = 0x409;

// Any other value, such as "1" or "yes", counts as false.
bool IsTrue(const char* value) { return strcasecmp(value, "True") == 0; }

// The order must match kFolderKeys in MainSection: the same slot number picks the key, the kind
// and the element of importFolders.
constexpr int kFolderKinds[4] = {kPathData, kPathLibrary, kPathPicture, kPathDocument};

// Writes or reads [Main]. Keys are written in mixed case but compared in upper case, so the
// reading half depends on SplitCurrentLine delivering upper-case keys. In import mode the folders
// and the two folder switches go into the context instead of the running program. SettingsFile
// reaches this through the dispatch, ReadMainSettingsEarly calls it directly.
int MainSection(SettingsFileContext& file) {
  SettingsState& s = Settings();
  ProgramGlobals& g = GetProgramGlobals();
  if (file.mode == 1) {
    file.screenChanged = false;
    const ScreenInfo screen = CurrentScreen();
    file.WriteHeader(kSettingsFileType, kSettingsFileVersion);
    file.WriteValue("ORVXVersion", kProgramVersion);
    file.WriteValue("exe", sizeof(void*) == 8 ? "64" : "32");
    file.WriteValue("Language", g.language.c_str());
    file.WriteValue("ORVXDATA", PathSetting(kPathData).c_str());
    file.WriteValue("ModelLibPath", PathSetting(kPathLibrary).c_str());
    file.WriteValue("PicturePath", PathSetting(kPathPicture).c_str());
    file.WriteValue("DocumentPath", PathSetting(kPathDocument).c_str());
    file.WriteBool("LookInSubfolders", LookInSubfolders() != 0);
    file.WriteBool("AllowNonExistingPaths", s.allowNonExistingPaths);
    file.WriteIntPair("Screen", screen.width, screen.height);
    file.WriteInt("Monitors", screen.monitors);
    file.WriteUInt("Code page", kCodePage);
    char id[20];
    std::snprintf(id, sizeof id, "0x%x", kLanguageId);
    file.WriteValue("User LID", id);
    return file.WriteValue("System LID", id);
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key) continue;
    if (std::strcmp(key, "FILETYPE") == 0) {
      // Nothing else sets this flag to true, so a [Main] without a FILETYPE line ends in
      // kForeignSettingsFile just like one with a wrong type.
      file.validFileType = strcasecmp(value, kSettingsFileType) == 0 || strcasecmp(value, "OV5.DAT") == 0;
    } else if (std::strcmp(key, "VERSION") == 0) {
      file.version = ParseVersion(value);
      // The major number sits above the low 16 bits: 5.30 is 0x5001e, as 0x1e is 30. Values above
      // 0x8ffff therefore mean 9.0 or later and values below 0xa0000 mean before 10.0; for 9.0,
      // 0x90000, both flags are true.
      file.newerThan8 = file.version > 0x8ffff;
      file.olderThan10 = file.version < 0xa0000;
    } else if (std::strcmp(key, "LANGUAGE") == 0) {
      g.language = value;
    } else if (std::strcmp(key, "LOOKINSUBFOLDERS") == 0) {
      if (file.importMode)
        file.importLookInSubfolders = IsTrue(value);
      else
        SetLookInSubfolders(IsTrue(value));
    } else if (std::strcmp(key, "ALLOWNONEXISTINGPATHS") == 0 ||
               std::strcmp(key, "IGNORENONEXISTINGPATHS") == 0) {
      if (file.importMode)
        file.importAllowNonExisting = IsTrue(value);
      else
        s.allowNonExistingPaths = IsTrue(value);
    } else if (std::strcmp(key, "SCREEN") == 0) {
      // Only the size is compared. A stored 1920,1080 on a screen of 2560 by 1440 sets the flag,
      // which SettingsFile acts on after the last section; the stored monitor count is not looked
      // at.
      const ScreenInfo screen = CurrentScreen();
      std::int32_t stored[2] = {0, 0};
      ParseIntPair(value, stored);
      // Unknown geometry (a headless run) changes nothing.
      if (screen.monitors > 0 && (stored[0] != screen.width || stored[1] != screen.height))
        file.screenChanged = true;
    } else {
      constexpr const char* kFolderKeys[4] = {"ORVXDATA", "MODELLIBPATH", "PICTUREPATH", "DOCUMENTPATH"};
      // "OV5DATA" is accepted as a second name for the Data folder. Slot 0 is then already set and
      // the loop below does not run.
      int slot = std::strcmp(key, "OV5DATA") == 0 ? 0 : -1;
      for (int i = 0; i < 4 && slot < 0; ++i)
        if (std::strcmp(key, kFolderKeys[i]) == 0) slot = i;
      if (slot < 0) continue;
      if (file.importMode)
        file.importFolders[static_cast<std::size_t>(slot)] = value;
      else
        SetPathSetting(kFolderKinds[slot], value);
    }
  }
  return file.validFileType ? file.status : kForeignSettingsFile;
}

int WindowsPosSection(SettingsFileContext& file) {
  // The open dialogs hand over their places before the positions are written; otherwise the file
  // would get the earlier ones.
  if (file.mode == 1 && Settings().storeOpenDialogPlaces) Settings().storeOpenDialogPlaces();
  return GetProgramGlobals().ExchangeWindowPositions(file);
}

// Index after prefix in key ("FILE_12" -> 12); -1 when the rest is no index
// or the index is too large for any document list.
int IndexAfter(const char* key, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(key, prefix, n) != 0) return -1;
  char* end = nullptr;
  const long index = std::strtol(key + n, &end, 10);
  // Refuses "FILE_" (no digits), "FILE_3x" (text after them) and "FILE_-1". The upper bound
  // matters because CurrentFilesSection grows its list to the index it gets, so a damaged number
  // must not reach it; strtol clamps an overflowing number, which then fails the same test.
  if (end == key + n || *end || index < 0 || index >= kMaxCurrentFiles) return -1;
  return static_cast<int>(index);
}

int CurrentFilesSection(SettingsFileContext& file) {
  SettingsState& s = Settings();
  if (file.mode == 1) {
    // With reopening switched off, or with nobody to supply the list, no entries are written and
    // the next load finds no files to reopen.
    if (!s.reopenFiles || !s.openDocuments) return file.status;
    CurrentFilesList list = s.openDocuments();
    // A limit of 0 or less means no limit. With 12 documents and a limit of 8, File_0 to File_7
    // are written.
    if (s.documentLimit > 0 && static_cast<int>(list.files.size()) > s.documentLimit)
      list.files.resize(static_cast<std::size_t>(s.documentLimit));
    char key[40];
    for (std::size_t i = 0; i < list.files.size(); ++i) {
      std::snprintf(key, sizeof key, "File_%zu", i);
      file.WriteValue(key, list.files[i].path.c_str());
      std::snprintf(key, sizeof key, "WP_%zu", i);
      file.WriteWindowPlacement(key, list.files[i].placement);
    }
    if (!list.front.empty()) file.WriteValue("Front", list.front.c_str());
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    // Without a list to fill, the lines are still read through to the section's end, so the reader
    // is left at the next section.
    if (!key || !file.currentFiles) continue;
    std::vector<CurrentFileEntry>& files = file.currentFiles->files;
    if (std::strcmp(key, "FRONT") == 0) {
      file.currentFiles->front = value;
      continue;
    }
    int index = IndexAfter(key, "FILE_");
    const bool isPath = index >= 0;
    // A path line and a placement line with the same number belong to one entry, so both prefixes
    // lead to the same index.
    if (!isPath) index = IndexAfter(key, "WP_");
    if (index < 0) continue;
    // Lines may come in any order. "WP_2" arriving first creates entries 0 to 2, and the others
    // stay empty until their own lines come. The reference below is taken after the resize, which
    // may move the elements.
    if (files.size() <= static_cast<std::size_t>(index)) files.resize(static_cast<std::size_t>(index) + 1);
    CurrentFileEntry& entry = files[static_cast<std::size_t>(index)];
    if (isPath) {
      entry.path = value;
    } else {
      ParseWindowPlacement(value, &entry.placement);
      // An entry whose parsed length is not the expected one counts as having no placement, and
      // ReopenCurrentFiles then leaves its frame where it opened.
      entry.hasPlacement = entry.placement.length == kWindowPlacementLength;
    }
  }
  return file.status;
}

int ShowSection(SettingsFileContext& file) {
  SettingsState& s = Settings();
  if (file.mode == 1) {
    // The installer flag itself is not written back, so a file saved here loads with it off, and
    // the save after that leaves this section empty.
    if (!s.calledFromInstaller) return file.status;
    if (s.showReadme) file.WriteValue("README", "True");
    if (s.showWelcome) file.WriteValue("WELCOME", "True");
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    // Lines can only switch a flag on. LoadSettingsFile clears all three before reading, so a flag
    // left from earlier cannot pass for one from the file.
    if (!key || !IsTrue(value)) continue;
    if (std::strcmp(key, "WELCOME") == 0) s.showWelcome = true;
    if (std::strcmp(key, "README") == 0) s.showReadme = true;
    if (std::strcmp(key, "CALLEDFROMINSTALLER") == 0) s.calledFromInstaller = true;
  }
  return file.status;
}

// A section of one list of last used texts, under the plain count key.
int RecentListSection(SettingsFileContext& file, int list) {
  // Imported and document files must not replace the user's own recent texts, so their lines are
  // skipped. Reading goes through the Write call below as well.
  if (file.mode != 1 && (file.importMode || file.documentContext)) return file.SkipSection();
  return GetProgramGlobals().RecentList(list).Write(file, false);
}

// In the order of the dialog's kinds 1802 to 1807; the section turns a kind into a row by
// subtracting 1802.
constexpr const char* kFindInFilesFields[] = {"Text", "Shape", "Definition", "Component", "Attribute", "All"};
// Definition kinds past this row are not named in the file.
constexpr int kLastStoredDefinition = 156;

}  // namespace

// One shared record: the section reads and writes this same object, so a change made through the
// reference is what the next save stores.
FindInFilesMemory& FindInFilesSettings() {
  static FindInFilesMemory memory;
  return memory;
}

namespace {

// [FindInFile] holds the dialog's choices and three lists, each counted under its own "%sMax" key,
// which the lists' reader does not know: the section reads those itself
// and offers every other line to the lists in turn.
int FindInFileSection(SettingsFileContext& file) {
  ProgramGlobals& g = GetProgramGlobals();
  // Order is types, texts, paths; the size keys below use these indexes. It is also the order in
  // which an unrecognised line is offered, and the first list that accepts it ends the search.
  CRecentList* const lists[] = {&g.RecentList(kRecentFindInFilesTypes),
                                &g.RecentList(kRecentFindInFilesTexts),
                                &g.RecentList(kRecentFindInFilesPaths)};
  FindInFilesMemory& memory = FindInFilesSettings();
  if (file.mode == 1) {
    int rc = 0;
    // The index is tested before the row is looked up. The name is stored instead of the number,
    // and reading finds the row again by that name.
    if (IsDefinitionIndex(memory.definition) && memory.definition <= kLastStoredDefinition)
      file.WriteValue("Definition", ComponentTypeRow(memory.definition).name);
    // Kind 1804 gives row 2, "Definition". A kind outside the range writes no Field line, so the
    // next load keeps the value it has.
    if (memory.kind >= 1802 && memory.kind <= 1807)
      file.WriteValue("Field", kFindInFilesFields[memory.kind - 1802]);
    file.WriteBool("LookInSubfolders", memory.subfolders);
    for (int list : {kRecentFindInFilesPaths, kRecentFindInFilesTexts, kRecentFindInFilesTypes})
      rc = g.RecentList(list).Write(file, true);
    return rc;
  }
  if (file.importMode || file.documentContext) return file.SkipSection();
  char line[kRecentReadLineSize], key[kRecentReadKeySize], value[kRecentReadValueSize];
  while (file.ReadEntryLine(line, sizeof line)) {
    SplitKeyValue(line, key, sizeof key, value, sizeof value);
    // Converted for every line although only the three size keys use it; a value without a leading
    // number simply gives 0.
    const int n = static_cast<int>(std::strtol(value, nullptr, 10));
    if (std::strcmp(key, "DEFINITION") == 0) {
      memory.definition = FindDefinitionByName(value);
    } else if (std::strcmp(key, "FIELD") == 0) {
      // A name that matches none of the six leaves the kind unchanged.
      for (int i = 0; i < 6; ++i)
        if (strcasecmp(value, kFindInFilesFields[i]) == 0) memory.kind = 1802 + i;
    } else if (std::strcmp(key, "LOOKINSUBFOLDERS") == 0) {
      memory.subfolders = IsTrue(value);
    } else if (std::strcmp(key, "TYPES_MAX") == 0)
      lists[0]->SetSize(n);
    else if (std::strcmp(key, "TEXT_MAX") == 0)
      lists[1]->SetSize(n);
    else if (std::strcmp(key, "PATHS_MAX") == 0)
      lists[2]->SetSize(n);
    else
      for (CRecentList* list : lists)
        if (list->ReadEntry(key, value)) break;
  }
  return file.status;
}

}  // namespace

int SettingsLastLoadedFilesSection(SettingsFileContext& file) {
  return RecentListSection(file, kRecentFiles);
}

namespace {

// The sections this module and the path settings own themselves.
void RegisterOwnSections() {
  // SettingsFile and SetDefaultSettings both call this. Since registering replaces an existing
  // owner, a second pass would push out an owner that had been registered or removed in the
  // meantime.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterSettingsSection("Main", MainSection);
  RegisterSettingsSection("Windows Pos", WindowsPosSection);
  RegisterSettingsSection("Last Loaded Files", SettingsLastLoadedFilesSection,
                          [] { GetProgramGlobals().RecentList(kRecentFiles).Clear(); });
  // The other lists of last used texts, each in the section of its table row.
  for (int list = 0; list < kRecentListCount; ++list) {
    const RecentListDefinition& d = kRecentListDefinitions[list];
    // The recent files were registered above. Rows with a prefixed count key are left out because
    // RecentListSection handles the plain key only. The lambdas below copy the row number, as they
    // outlive the loop.
    if (list == kRecentFiles || d.prefixedCountKey) continue;
    RegisterSettingsSection(
        d.section, [list](SettingsFileContext& file) { return RecentListSection(file, list); },
        [list] { GetProgramGlobals().RecentList(list).Clear(); });
  }
  RegisterSettingsSection("FindInFile", FindInFileSection, [] {
    for (int list : {kRecentFindInFilesPaths, kRecentFindInFilesTexts, kRecentFindInFilesTypes})
      GetProgramGlobals().RecentList(list).Clear();
  });
  RegisterSettingsSection("Current Files", CurrentFilesSection);
  RegisterSettingsSection(
      kCalcRecentSection, [](SettingsFileContext& file) { return CalcRecentList().ReadWrite(file); },
      [] { CalcRecentList().Clear(); });
  // Has no defaults function: SetDefaultSettings resets the path sets itself through
  // SetDefaultPaths, and only when forced.
  RegisterSettingsSection("Path Groups", PathGroupsSection);
  RegisterSettingsSection("ModelSearch", ModelSearchSection);
  RegisterSettingsSection("SHOW", ShowSection);
  RegisterSettingsSection(
      "Palettes", [](SettingsFileContext& file) { return PalettesSectionHandler(file); },
      [] {
        CreateProgramPalette();
        InitColors();
      });
  RegisterSettingsSection(
      "Master Style", [](SettingsFileContext& file) { return MasterStyleSectionHandler(file); },
      ResetTextStyles);
  RegisterSettingsSection("Preferences", SettingsPreferencesSection, SetDefaultPreferences);
  // The Info-page switches new circuits and new text documents start with.
  RegisterSettingsSection(
      "CirInfoPage",
      [](SettingsFileContext& file) { return ExchangeInfoPageKeys(file, CircuitInfoPageDefaults(), file.mode == 1); },
      [] { InitInfoPageFlags(CircuitInfoPageDefaults()); });
  RegisterSettingsSection(
      "TxtrInfoPage",
      [](SettingsFileContext& file) { return ExchangeInfoPageKeys(file, TextInfoPageDefaults(), file.mode == 1); },
      [] { InitInfoPageFlags(TextInfoPageDefaults()); });
  RegisterSettingsSection(
      "Shortcuts", [](SettingsFileContext& file) { return SettingsShortcutsSection(file); },
      ResetShortcutsToDefaults);
  RegisterSettingsSection("User Bitmaps",
                          [](SettingsFileContext& file) { return SettingsUserBitmapsSection(file); });
  RegisterSettingsSection(
      "Rainbow", [](SettingsFileContext& file) { return RainbowSectionHandler(file); }, ResetRainbowColors);
  RegisterToolBarSettings();
  RegisterErrorBarSettings();
  RegisterPanelSettings();
  RegisterCleanupSettings();
  RegisterTipSettings();
  RegisterGlobalSettings();
}

// The old "5.3" format: comma- or line-separated fields in a fixed order.
constexpr int kCommaField = 1;
constexpr int kWholeLine = 0;
// The fields have no names, only positions, so each one has to be read even when its value is not
// used; leaving one out would shift all that follow. An error from the first field or the global
// block ends the read at once.
int ReadOldSettings(SettingsFileContext& file) {
  SettingsState& s = Settings();
  char data[261] = {};
  if (int rc = file.ReadLine(data, sizeof data, kCommaField)) return rc;
  if (file.importMode)
    file.importFolders[0] = data;
  else
    SetPathSetting(kPathData, data);
  // The rest follows the global-settings block, whose length only its owner
  // knows; without it the remaining fields cannot be found.
  if (!s.readOldGlobalSettings) return 0;
  if (int rc = s.readOldGlobalSettings(file)) return rc;
  std::int32_t count = 0;
  file.ExchangeInt(&count);
  // Steps over records of one short, three bytes and one text. Testing the status in each round
  // ends the loop at the end of the file, however large the count is.
  for (std::int32_t i = 0; i < count && file.status == 0; ++i) {
    std::int16_t number = 0;
    std::uint8_t byte = 0;
    char text[71];
    file.ExchangeShort(&number);
    for (int k = 0; k < 3; ++k) file.ExchangeByte(&byte);
    file.ReadLine(text, sizeof text, kCommaField);
  }
  std::int32_t properties = 0;
  file.ExchangeInt(&properties);
  if (s.applyOldDefaultProperties) s.applyOldDefaultProperties(properties);
  s.oldDefaultsApplied = true;
  file.ExchangeInt(&count);
  char line[1000];
  for (std::int32_t i = 0; i < count && file.status == 0; ++i) file.ReadLine(line, sizeof line, kWholeLine);
  // These records are longer than the ones before: two numbers and a line each, read only to reach
  // the fields behind them.
  file.ExchangeInt(&count);
  for (std::int32_t i = 0; i < count && file.status == 0; ++i) {
    std::int32_t a = 0, b = 0;
    file.ExchangeInt(&a);
    file.ExchangeInt(&b);
    file.ReadLine(line, sizeof line, kWholeLine);
  }
  std::int32_t shown = 1;
  file.ExchangeInt(&shown);
  s.statusBarShown = shown != 0;
  // The recent files follow from here on, and an import leaves the user's own list as it is.
  if (file.importMode) return 0;
  CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  recent.SetSize(30);
  file.ExchangeInt(&count);
  for (std::int32_t i = 0; i < count && file.status == 0; ++i) {
    file.ReadLine(line, sizeof line, kWholeLine);
    // Names beyond the list's room are read but not stored: of 40 names with room for 30, the last
    // 10 are dropped.
    if (i < recent.size) str_pcpy(&recent.entries[static_cast<std::size_t>(i)], line);
  }
  // Running out of data is accepted, so a file that ends early keeps what was read up to there.
  return file.status == kEndOfData ? 0 : file.status;
}

// A copy of a settings file that cannot be used, before anything overwrites
// it: "orvx.dat0", "orvx.dat1", ... Returns the copy's path, "" on failure.
std::string PreserveFile(const std::string& path) {
  // copy_file is called without an overwrite option, so it fails if the target exists and cannot
  // replace an earlier copy. With the error argument a failure gives an empty path instead of an
  // exception.
  const std::string copy = MakeNumberedCopyName(path);
  std::error_code error;
  return std::filesystem::copy_file(path, copy, error) ? copy : std::string();
}

std::string UserProfilePath() { return RootFolderPath("ov11.INI"); }

constexpr std::size_t kMaxUserText = 256;

}  // namespace

const std::array<const char*, kSettingsSectionsRead>& SettingsSectionNames() { return kSectionNames; }

void RegisterSettingsSection(const char* name, SettingsSectionHandler handler,
                             std::function<void()> defaults) {
  // Registering a name again replaces both its handler and its defaults.
  Owners()[name] = SectionOwner{std::move(handler), std::move(defaults)};
}

// From here on the section falls to KeepSection, which keeps its lines as text at the next load.
void UnregisterSettingsSection(const char* name) { Owners().erase(name); }

// Gives null when no such section was kept. The lines stay owned by the store, so the pointer must
// not be held across a load or a reset to defaults, which both empty it.
const std::vector<std::string>* KeptSettingsSection(const char* name) {
  auto it = Kept().find(name);
  return it == Kept().end() ? nullptr : &it->second;
}

SettingsState& Settings() {
  static SettingsState state;
  return state;
}

// Runs the whole file in the direction of the context's mode, where 2 is reading. The caller opens
// the context, and every way out of here closes it. Returns 0 or the first error; when reading, a
// file that is not a settings file gives kForeignSettingsFile.
int SettingsFile(SettingsFileContext& file) {
  RegisterOwnSections();
  // A file without a VERSION line is taken as the current version, with both age flags off.
  file.version = kSettingsFileVersion;
  file.newerThan8 = file.olderThan10 = false;
  file.validFileType = false;
  // The import fields are cleared for each run, so nothing stays from an earlier file. A file
  // without the two switches imports subfolders as on and missing paths as not allowed.
  if (file.importMode) {
    file.importFolders = {};
    file.importPathSets.clear();
    file.importLookInSubfolders = 1;
    file.importAllowNonExisting = 0;
  }
  const bool reading = file.mode == 2;
  if (reading) {
    // An import leaves the kept sections alone, because they belong to the user's own file and
    // have to be there for the next save.
    if (!file.importMode) Kept().clear();
    char first[1000];
    if (int rc = file.ReadNonCommentLine(first, sizeof first, true)) {
      file.Close();
      return rc;
    }
    // The old format starts with its bare version number instead of a section name, so the first
    // line is enough to tell the two apart.
    if (std::strcmp(first, "5.3") == 0 || std::strcmp(first, "5.30") == 0) {
      file.version = 0x5001e;
      const int rc = ReadOldSettings(file);
      file.Close();
      return rc;
    }
    if (first[0] != '[') {
      file.Close();
      return kForeignSettingsFile;
    }
    // The first section's line has already been read, so it is handed to the dispatcher here;
    // without this the first section would be lost.
    str_ncpy(file.sectionLine, sizeof file.sectionLine, first);
  }
  std::vector<ProfileSectionHandler> table;
  bool ownSection = false;
  for (const char* name : kSectionNames) {
    auto owner = Owners().find(name);
    SettingsSectionHandler handler =
        owner != Owners().end() && owner->second.handler ? owner->second.handler : nullptr;
    // Each row notes that one of the program's sections was met before passing it on, and this
    // holds for kept sections too. The handler is copied into the row, so a change of owners
    // during the dispatch does not affect it.
    table.push_back({name, [&file, &ownSection, handler, name] {
                       ownSection = true;
                       return handler ? handler(file) : KeepSection(file, name);
                     }});
  }
  int rc = file.DispatchSections(table.data(), reading ? kSettingsSectionsRead : kSettingsSectionsWritten);
  // A [Main] without a valid file type has refused the file already. A
  // readable file that lacks sections or keys keeps their defaults; one
  // that holds none of the settings' sections is another program's file,
  // kept and not written over.
  if (reading && rc == 0 && !ownSection) rc = kForeignSettingsFile;
  // Done after the dispatch because [Windows Pos] is listed behind [Main]: a reset made while
  // [Main] is read would be overwritten by the stored positions.
  if (reading && rc == 0 && file.screenChanged) ResetWindowPositions();
  const int closed = file.Close();
  // A failed close matters only when writing, since buffered text may not have reached the disk.
  // An error from the sections takes precedence over it.
  return rc ? rc : (reading ? 0 : closed);
}

// Fills the user and company name from the profile file. Both are cleared first, so a missing file
// or key leaves an empty name.
void ReadUserProfile() {
  SettingsState& s = Settings();
  s.userName.clear();
  s.companyName.clear();
  std::ifstream in(UserProfilePath(), std::ios::binary);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inSection = strcasecmp(line.c_str(), "[Orvane]") == 0;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    // "UserName=Lab" has its '=' at 8, giving the key "UserName" and the value "Lab". Only the
    // first '=' divides, so others stay in the value, which is cut at 256 characters.
    const std::string value = line.substr(eq + 1, kMaxUserText);
    if (strcasecmp(key.c_str(), "UserName") == 0) s.userName = value;
    if (strcasecmp(key.c_str(), "CompanyName") == 0) s.companyName = value;
  }
}

int WriteUserProfile() {
  SettingsState& s = Settings();
  // With no name set there is nothing to store: the file is not touched and the call counts as a
  // success.
  if (s.userName.empty() && s.companyName.empty()) return 0;
  // Keys not set now keep what the file holds.
  const std::string user = s.userName, company = s.companyName;
  // This overwrites both names in the settings state, hence the copies above. With a user "Lab"
  // set and no company, the user stays "Lab" and the company comes from the file.
  ReadUserProfile();
  if (!user.empty()) s.userName = user;
  if (!company.empty()) s.companyName = company;
  CTextFile file;
  file.quietOutput = 1;
  return ReplaceFileWith(UserProfilePath(), file, [&] {
    file.Printf("[Orvane]\n");
    if (!s.userName.empty()) file.Printf("UserName=%s\n", s.userName.c_str());
    if (!s.companyName.empty()) file.Printf("CompanyName=%s\n", s.companyName.c_str());
    return file.status;
  });
}

void ResetWindowPositions() { GetProgramGlobals().ApplyFactoryPlacements(); }

// Puts the settings back to their defaults, running the owners' functions as well. Without force
// the folders and path sets stay as they are; everything else is reset either way.
void SetDefaultSettings(bool force) {
  // On the first call the owners are not registered yet, and the loop below would then find none
  // of this module's defaults.
  RegisterOwnSections();
  SettingsState& s = Settings();
  if (force) SetDefaultPaths(true);
  s.allowNonExistingPaths = true;
  static const char* const kPaletteNames[9] = {"Analog",      "Analog Models", "Digital",
                                               "Digital ICs", "Palette 5",     "Palette 6",
                                               "Palette 7",   "Palette 8",     "Palette 9"};
  // The size of the settings array sets the number of rounds, so the table above needs at least
  // that many names.
  for (std::size_t i = 0; i < s.paletteNames.size(); ++i) s.paletteNames[i] = kPaletteNames[i];
  // "\n" in the header is the two characters the page formatter expands.
  s.printHeader = "$<$user\\n$company";
  s.printFooter = "$|Page $Page";
  s.forceBlackAndWhite = false;
  s.pageOrientation = 2;
  s.statusBarShown = true;
  // Every other owner's defaults, in file order; sections kept for absent
  // owners are dropped with them.
  for (const char* name : kSectionNames) {
    auto owner = Owners().find(name);
    if (owner != Owners().end() && owner->second.defaults) owner->second.defaults();
  }
  Kept().clear();
  ResetWindowPositions();
}

// Reads [Main] ahead of the full load, so that its language is known early. When the file is
// missing or has no Language line, "AUTO" stands.
void ReadMainSettingsEarly(std::string* commandLine) {
  GetProgramGlobals().language = "AUTO";
  Settings().englishShortcutKeys = false;
  // Has to come before the file is opened, since RootFolderPath builds the name from the folders
  // set here.
  if (commandLine) SetProgramFolders(commandLine);
  SettingsFileContext file;
  if (file.OpenInput(RootFolderPath(kSettingsFileName).c_str(), "r") != 0) return;
  char first[1000];
  // Works only when [Main] is the first section. Its heading is consumed by this test, so
  // MainSection can start directly with the entries. The result is not used: LoadSettingsFile
  // reads the file again and decides whether it is usable.
  if (file.ReadNonCommentLine(first, sizeof first, true) == 0 && strcasecmp(first, "[Main]") == 0)
    MainSection(file);
  file.Close();
}

namespace {
// Declared separately to carry the format attribute, which lets the compiler check the arguments
// against the format.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring call uses up args, so the second call needs a copy of its own.
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  // For "error 12" the first call returns 8, without the closing null. The string has room for
  // that null behind its 8 characters, hence size() + 1. A failed or empty format gives "".
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// A problem of the load, told now or kept for the desktop to show once it is up.
void TellLoadProblem(const std::string& text) {
  SettingsState& s = Settings();
  // Messages are held only for an interactive start. In a batch they are reported at once, even
  // when holding is switched on.
  if (s.holdLoadMessages && AutoRunMode() == kAutoRunNone)
    s.heldLoadMessages.push_back(text);
  else
    ReportMessage(nullptr, 0, "F", "%s", text.c_str());
}

// Loads the settings file over the defaults. A missing file or one that cannot be opened gives 0
// with the defaults in force; a file that was opened but refused gives its error code. An emptied
// s.path is how the rest of the program learns that saving is off, since SaveSettings tests it.
int LoadSettingsFile(CurrentFilesList* currentFiles) {
  SettingsState& s = Settings();
  RegisterDocumentFilesService();
  // Comes before the read, so a section or key the file lacks keeps its default and no value from
  // an earlier load remains.
  SetDefaultSettings(true);
  ReadUserProfile();
  // What the start-up shows once comes from this file alone.
  s.showWelcome = s.showReadme = s.calledFromInstaller = false;
  s.path = RootFolderPath(kSettingsFileName);
  SettingsFileContext file;
  file.currentFiles = currentFiles;
  if (file.OpenInput(s.path.c_str(), "r") != 0) {
    if (FileAccessError(s.path) == 0) {
      // There but unreadable: never overwrite what cannot be kept.
      TellLoadProblem(FormatText("The settings file %s cannot be read; settings will not be saved.",
                                 s.path.c_str()));
      s.path.clear();
    } else {
      // No settings file exists yet, so the welcome text and the readme are both marked to be
      // shown. The path is kept, and a later save can create the file.
      s.showWelcome = s.showReadme = true;
    }
    // Nothing was read: the defaults set above stand.
    return 0;
  }
  const int rc = SettingsFile(file);
  if (rc == 0) {
    // Fills only the folders the file left empty and adds the standard path set if none was read.
    SetDefaultPaths(false);
    return 0;
  }
  // The failed read may have filled part of the list, and those documents must not be reopened.
  if (currentFiles) *currentFiles = CurrentFilesList();
  // The copy is made now because the path stays in force when it succeeds, and the next save would
  // replace the original.
  const std::string copy = PreserveFile(s.path);
  if (copy.empty()) {
    TellLoadProblem(
        FormatText("The settings file %s is damaged and could not be copied; settings will not be saved.",
                   s.path.c_str()));
    s.path.clear();
  } else {
    TellLoadProblem(FormatText("The settings file %s could not be used (error %d); it was kept as %s and the "
                               "default settings apply.",
                               s.path.c_str(), rc, copy.c_str()));
  }
  // Sections read before the error have already changed the settings; a second forced reset takes
  // those values back.
  SetDefaultSettings(true);
  return rc;
}
}  // namespace

// The shortcut and button steps come after the load whatever its outcome, because after a failure
// the defaults have to take effect too. The load's code is passed on unchanged.
int LoadSettings(CurrentFilesList* currentFiles) {
  const int rc = LoadSettingsFile(currentFiles);
  // Shortcuts and button images as read (or their defaults) take effect. A
  // batch has no window to take a shortcut, so its tables are not built.
  ValidateButtonImages();
  if (AutoRunMode() == kAutoRunNone) RebuildAccelerators();
  UpdateMenuShortcuts(nullptr);
  return rc;
}

int SaveSettings() {
  SettingsState& s = Settings();
  // Refused with -1 while documents are being opened, in a second instance, in a batch, after a
  // fatal exit or during a demo. The file is not touched, and no message is shown.
  if (s.openingDocuments || !s.firstInstance || AutoRunMode() != kAutoRunNone || s.fatalExit ||
      Services::ReportHost().DemoRunning())
    return -1;
  // LoadSettingsFile empties the path when the existing file could be neither read nor preserved;
  // writing now would destroy it.
  if (s.path.empty()) return -1;
  // The names live in a file of their own. Its result is not used, so a failure there does not
  // hold up the settings.
  WriteUserProfile();
  SettingsFileContext file;
  // SettingsFile runs here as the writer of the replacement, and a code other than 0 is reported
  // together with the path.
  const int rc = ReplaceFileWith(s.path, file, [&] { return SettingsFile(file); });
  if (rc) ReportMessage(nullptr, 0, "E", rc, s.path.c_str());
  return rc;
}

}  // namespace orvx
