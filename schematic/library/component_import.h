// Components from a SPICE library file: the suffix rewrite of its
// subcircuit names and the scan that turns its top-level subcircuits and
// models into component definitions, each drawn with an existing
// component's shape and pins (its template) or as a generic part with the
// placeholder shape. The scan reads the file only; nothing in it is run.
//
// A scan runs twice: the display pass asks for templates (through the
// chooser) and writes one log line per entry; the final pass adds the parts,
// reading the choices back from that log, then installs the file.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class ComponentLibrary;
struct ComponentDef;

inline constexpr int kMsgNoImportPath = 13018;
inline constexpr int kMsgUnreadableSpiceLine = 10931;
// The chooser's Quit button: the import stops.
inline constexpr int kCmdQuitImport = 18465;
// The memo that keeps a component from serving as a template: kCheckShapeMemo
// (component_editor_session.h).

// The settings the import wizard keeps for the life of the process.
struct ImportSettings {
  std::string libraryPath;  // "ImportLibraryPath"
  std::string suffix;       // "ImportSuffix"
  std::string memo;         // "ImportMemo"
};
ImportSettings& ProcessImportSettings();

// The library path resolved as a Library file (full path, the preferred
// folder, then the Library search folders); false when no such file exists.
bool ResolveImportLibrary(std::string& path);

// Appends the suffix to the names of the file's top-level subcircuits and to
// the subcircuit names its X lines call, through a temporary file beside it
// (its extension followed by the first free number) that then takes the
// file's name. Log lines go to `log`. 0, or the code of the failure.
int AppendSuffixToLibrary(const std::string& path, const std::string& suffix, std::vector<std::string>& log);

// The names of the subcircuits the file calls by X lines (duplicates stay).
std::vector<std::string> CollectCalledSubckts(const std::string& path);

// The chooser's row to select: the one whose name shares the longest
// case-insensitive prefix (at least one character) with the entry's name,
// the later row on equal length; 0 when none shares the first character.
int PreselectTemplateRow(const std::vector<std::string>& names, const std::string& entryName);

// Asks the user for a template among several candidates.
class ITemplateChooser {
 public:
  virtual ~ITemplateChooser() = default;
  // candidates[0] stands for "Unknown" (the built-in entry); `preselected`
  // is the row of the first match. The result: 1 OK, 2 Cancel (both use
  // *chosen, null for none) or kCmdQuitImport.
  virtual int Choose(const ComponentDef& entry, const std::vector<ComponentDef*>& candidates, int preselected,
                     ComponentDef** chosen) = 0;
};

struct ImportScanCounts {
  int subckts = 0, models = 0, added = 0, already = 0, skipped = 0;
};

class ImportScan {
 public:
  ImportScan(ComponentLibrary* target, int groupId) : target_(target), groupId_(groupId) {}

  bool importAll = false;   // also the subcircuits the file itself calls
  bool copyFile = true;     // install: copy into the Library folder
  std::string libraryPath;  // the SPICE library
  std::string memo;         // given to every added part
  ITemplateChooser* chooser = nullptr;
  std::vector<std::string> log;
  bool anythingAdded = false;
  ImportScanCounts counts;

  // add 0 the display pass (the log is cleared and rewritten), 1 the final
  // pass (parts added from the display pass's log, then the file installed).
  void Scan(int add);

 private:
  // 1 added, 2 skipped, kCmdQuitImport when the user quit.
  int AddUsingTemplate(ComponentDef& entry, ComponentDef* firstMatch);
  void AddGeneric(const ComponentDef& entry);
  ComponentDef* ChooseTemplate(const ComponentDef& entry, ComponentDef* firstMatch, int& result);
  void HandleEntry(ComponentDef& entry, bool subckt);

  ComponentLibrary* target_;
  int groupId_;
  int add_ = 0;
  bool quit_ = false;
};

}  // namespace orvx
