// The Package Editor without its window: the current package library and
// package, the letter tabs and the list they filter, the pin table's rows,
// the edits of a package (pins, gates, names, the default flag), the
// library file commands and the close warnings. Every edit acts on the
// program's package libraries at once; only saving writes a file. The
// window (the library windows layer) shows this and asks the questions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "schematic/library/package_library.h"

namespace orvx {

class CThread;

inline constexpr int kPackageEditorRows = 32;
inline constexpr int kPackageFileFilter = 10142;
inline constexpr int kMsgSavePackageChanges = 20436;
inline constexpr int kMsgRemovePackageFile = 20444;
inline constexpr int kPackageCountText = 20443;
// The tab of the packages whose label does not start with a letter.
inline constexpr int kOtherTab = -1;
inline constexpr const char* kNotConnectedItem = "NC#";
inline constexpr const char* kNoItemsFound = "No items found.";

// One letter tab: its character ('0'..'9', 'A'..'Z') or kOtherTab.
struct PackageTab {
  int filter = 0;
  std::string text;
};

class PackageEditorModel {
 public:
  PackageEditorModel();
  ~PackageEditorModel();
  PackageEditorModel(const PackageEditorModel&) = delete;
  PackageEditorModel& operator=(const PackageEditorModel&) = delete;

  // As the editor opens: a library exists ("Standard.pkg" read, else made
  // empty), each library's opening file name is kept as its second name,
  // the library shown at the last close is current.
  void Open();
  // The index of the library shown, kept in range.
  int Current() const;
  PackageLibrary* Library() const;
  bool Writable() const;
  PackageDef* package = nullptr;
  int tabFilter = 0;
  bool changed = false;
  int scroll = 0;  // the package pin in row 0
  std::string componentSearch;
  CThread* WorkingDocument() const { return working_.get(); }

  // Tab filter 0, no package; then the program's current component's first
  // package of the library, else the first listed.
  void Refresh(const ComponentDef* currentComponent);
  std::vector<PackageTab> Tabs() const;
  // The packages of the library the tab filter lets through, in order.
  std::vector<PackageDef*> Listed() const;
  // The tab filter a label belongs to.
  static int FilterOfLabel(const std::string& label);
  // Makes the package current with its tab's filter; false without a tab.
  bool Select(PackageDef* p);
  void ChooseTab(int filter);

  // The pins from first to last get the default gates, component pins and
  // names; nothing for a package whose component has no pins.
  static void FillDefaultPins(PackageDef& p, int first, int last);
  // A new package for the component (null, or one without pins: null);
  // without gates it gets the component's pins.
  PackageDef* NewPackage(const ComponentDef* component, bool gates);
  // Copies the current package to each component with pins; the copies.
  std::vector<PackageDef*> CopyToComponents(const std::vector<const ComponentDef*>& components);
  void SetPinCount(std::int32_t count);
  // The entries of a row's component-pin list: the component's pin names,
  // the optional nodes, "NC#"; empty without a component.
  std::vector<std::string> ComponentPinItems() const;
  // The item a pin's index selects (the "NC#" item for -1, -1 for an index
  // out of range: no item).
  int ComponentPinItem(int pin) const;
  void SetComponentPin(int pin, int item);
  void SetGate(int pin, char gate);
  void SetPinName(int pin, const std::string& name);
  // The package's name; true when it changed (the list is to be rebuilt).
  bool Rename(const std::string& name);
  void SetFormatName(int format, const std::string& name);
  // The default check of a listed package; false when set back (library
  // read-only).
  bool SetDefault(PackageDef* p, bool on);
  void DeleteCurrent();
  // The visible rows for a room of `fit` rows.
  int VisibleRows(int fit) const;
  void ScrollTo(int position, int visibleRows);

  // The library files. The save question comes first where the caller asks
  // it (NeedsSaveQuestion), the answer goes to AnswerSaveQuestion.
  bool NeedsSaveQuestion(int library) const;
  // 6 save, 7 discard (a library made in this run of the editor is
  // dropped, another read again), 2 cancel: false, nothing done.
  bool AnswerSaveQuestion(int library, int answer);
  // A new library of the path (complete with "pkg"), or the first free
  // "New<n>.pkg" of the program folder when that name is loaded; current.
  int NewLibraryFile(const std::string& path);
  // Loads a library (read when it was not loaded) and makes it current;
  // -1 when reading failed (the previous one stays current).
  int LoadLibraryFile(const std::string& path);
  // Adds copies of the file's packages the library does not have (same
  // component, same name); the number added.
  int MergeLibraryFile(const std::string& path);
  void RemoveCurrentLibrary();
  int SaveLibrary(int library);
  // False when another loaded library has the name (nothing done).
  bool SaveLibraryAs(int library, const std::string& path);
  void SwitchLibrary(int library);
  // The warnings of the close: packages of the library whose component
  // does not exist; "" when none.
  std::string CloseWarnings() const;
  // Keeps the library index for the next opening.
  void Close();

 private:
  std::unique_ptr<CThread> working_;
};

// Packages of every library whose label matches the pattern from the
// start ("?" one character, "*" the rest, case ignored); "" all.
std::vector<PackageDef*> FindPackages(const std::string& pattern);

// The main window's command: the installed window runs modally; without
// one nothing opens.
using PackageEditorRunner = void (*)();
void SetPackageEditorRunner(PackageEditorRunner runner);
bool HasPackageEditorRunner();
void RunPackageEditor();

}  // namespace orvx
