#include "schematic/library/package_editor_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "circuit/component_def.h"
#include "core/errors/error_texts.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/str/str.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

PackageEditorRunner& Runner() {
  static PackageEditorRunner runner = nullptr;
  return runner;
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool SameComponent(const PackageDef& a, const PackageDef& b) {
  if (a.Component && b.Component) return a.Component == b.Component;
  return str_equal_nocase(a.ComponentLabel(), b.ComponentLabel());
}

bool HasDefault(const PackageLibrary& library, const ComponentDef* component) {
  for (const auto& p : library.packages)
    if (p->Component == component && p->IsDefault) return true;
  return false;
}

}  // namespace

PackageEditorModel::PackageEditorModel() : working_(ConstructTextThread()) {}
PackageEditorModel::~PackageEditorModel() = default;

void PackageEditorModel::Open() {
  if (PackageLibraryCount() == 0) {
    const std::string path = LibraryFilePath("Standard.pkg", "pkg");
    const int index = AddPackageLibrary(path.c_str());
    if (index >= 0 && LoadPackageFile(*GetPackageLibrary(index)) != 0) RemovePackageLibrary(index);
    if (PackageLibraryCount() == 0) NewLibraryFile(path);
  }
  for (int i = 0; i < PackageLibraryCount(); ++i) {
    PackageLibrary* library = GetPackageLibrary(i);
    library->header.secondFileName = library->header.fileName;
  }
  CurrentPackageLibrary() = std::clamp(LastPackageLibrary(), 0, std::max(0, PackageLibraryCount() - 1));
  changed = false;
}

int PackageEditorModel::Current() const {
  int& current = CurrentPackageLibrary();
  current = std::clamp(current, 0, std::max(0, PackageLibraryCount() - 1));
  return current;
}

PackageLibrary* PackageEditorModel::Library() const { return GetPackageLibrary(Current()); }

bool PackageEditorModel::Writable() const {
  const PackageLibrary* library = Library();
  return library && library->header.writable;
}

// ---- Tabs and the list ---------------------------------------------------------

int PackageEditorModel::FilterOfLabel(const std::string& label) {
  return !label.empty() && IsLetter(label[0]) ? Upper(label[0]) : kOtherTab;
}

std::vector<PackageTab> PackageEditorModel::Tabs() const {
  std::vector<PackageTab> tabs;
  const PackageLibrary* library = Library();
  if (!library) return tabs;
  auto any = [&](auto test) {
    for (const auto& p : library->packages)
      if (test(p->ComponentLabel())) return true;
    return false;
  };
  for (char c = '0'; c <= '9'; ++c)
    if (any([c](const std::string& name) { return !name.empty() && name[0] == c; }))
      tabs.push_back({c, std::string(1, c)});
  for (char c = 'A'; c <= 'Z'; ++c)
    if (any([c](const std::string& name) { return !name.empty() && Upper(name[0]) == c; }))
      tabs.push_back({c, std::string(1, c)});
  if (any([](const std::string& name) { return name.empty() || !IsLetter(name[0]); }))
    tabs.push_back({kOtherTab, "other"});
  return tabs;
}

std::vector<PackageDef*> PackageEditorModel::Listed() const {
  std::vector<PackageDef*> listed;
  const PackageLibrary* library = Library();
  if (!library) return listed;
  for (const auto& p : library->packages) {
    const std::string label = PackageLabel(*p);
    const bool letter = !label.empty() && IsLetter(label[0]);
    if (tabFilter == kOtherTab ? !letter : (!label.empty() && Upper(label[0]) == tabFilter))
      listed.push_back(p.get());
  }
  return listed;
}

void PackageEditorModel::Refresh(const ComponentDef* currentComponent) {
  tabFilter = 0;
  package = nullptr;
  scroll = 0;
  const std::vector<PackageTab> tabs = Tabs();
  if (!tabs.empty()) tabFilter = tabs.front().filter;
  PackageLibrary* library = Library();
  if (!library) return;
  if (currentComponent)
    for (const auto& p : library->packages)
      if (p->Component == currentComponent) {
        Select(p.get());
        return;
      }
  const std::vector<PackageDef*> listed = Listed();
  if (!listed.empty()) package = listed.front();
}

bool PackageEditorModel::Select(PackageDef* p) {
  package = p;
  if (!p) return false;
  const int filter = FilterOfLabel(PackageLabel(*p));
  for (const PackageTab& tab : Tabs())
    if (tab.filter == filter) {
      tabFilter = filter;
      scroll = 0;
      return true;
    }
  return false;
}

void PackageEditorModel::ChooseTab(int filter) {
  tabFilter = filter;
  const std::vector<PackageDef*> listed = Listed();
  package = listed.empty() ? nullptr : listed.front();
  scroll = 0;
}

// ---- Packages ------------------------------------------------------------------

void PackageEditorModel::FillDefaultPins(PackageDef& p, int first, int last) {
  if (!p.Component || p.Component->PinCount() < 1) return;
  const int n = p.Component->PinCount();
  for (int i = std::max(first, 0); i <= last && i < p.PinCount(); ++i) {
    PackagePin& pin = p.Pins[static_cast<std::size_t>(i)];
    // More gates than letters share the last one.
    if (p.UsesGates && pin.Gate == 0) pin.Gate = static_cast<char>('A' + std::min(i / n, 25));
    if (pin.ComponentPinIndex == 0) pin.ComponentPinIndex = static_cast<std::int16_t>(i % n);
    if (pin.PinName.empty()) pin.PinName = std::to_string(i + 1);
  }
}

PackageDef* PackageEditorModel::NewPackage(const ComponentDef* component, bool gates) {
  PackageLibrary* library = Library();
  if (!library || !component || component->PinCount() < 1) return nullptr;
  componentSearch = component->name;
  changed = true;
  const bool firstDefault = !HasDefault(*library, component);
  PackageDef* p = library->AddPackage();
  if (!p) return nullptr;
  p->Component = component;
  p->ComponentName = component->name;
  p->UsesGates = gates ? 1 : 0;
  p->IsDefault = firstDefault ? 1 : 0;
  if (!gates && p->SetPinCount(component->PinCount()) == 0) FillDefaultPins(*p, 0, p->PinCount() - 1);
  p->ReadOptionalNodes(working_.get());
  Select(p);
  return p;
}

std::vector<PackageDef*> PackageEditorModel::CopyToComponents(const std::vector<const ComponentDef*>& components) {
  std::vector<PackageDef*> made;
  PackageLibrary* library = Library();
  if (!library || !package) return made;
  const PackageDef* source = package;
  for (const ComponentDef* component : components) {
    if (!component || component->PinCount() < 1) continue;
    componentSearch = component->name;
    changed = true;
    const bool firstDefault = !HasDefault(*library, component);
    PackageDef* p = library->AddPackage();
    if (!p) break;
    p->Component = component;
    p->ComponentName = component->name;
    CopyPackage(*p, *source, working_.get());
    p->IsDefault = firstDefault ? 1 : 0;
    made.push_back(p);
  }
  if (!made.empty()) Select(made.back());
  return made;
}

void PackageEditorModel::SetPinCount(std::int32_t count) {
  if (!package || count == package->PinCount() || count < 0 || count > kMaxPackagePins) return;
  const int old = package->PinCount();
  if (package->SetPinCount(count) != 0) return;
  FillDefaultPins(*package, old, count - 1);
  scroll = std::clamp(scroll, 0, std::max(0, count - 1));
  changed = true;
}

std::vector<std::string> PackageEditorModel::ComponentPinItems() const {
  std::vector<std::string> items;
  if (!package || !package->Component) return items;
  for (int i = 0; i < package->Component->PinCount(); ++i) items.push_back(package->Component->GetPinName(i).substr(0, 40));
  for (const std::string& node : package->OptionalNodes) items.push_back(node);
  items.push_back(kNotConnectedItem);
  return items;
}

int PackageEditorModel::ComponentPinItem(int pin) const {
  if (!package || !package->Component || pin < 0 || pin >= package->PinCount()) return -1;
  const int index = package->Pins[static_cast<std::size_t>(pin)].ComponentPinIndex;
  const int nc = package->Component->PinCount() + package->OptionalNodeCount();
  if (index == kPackagePinNotConnected) return nc;
  // An index a file gave that names no pin selects nothing.
  return index >= 0 && index < nc ? index : -1;
}

void PackageEditorModel::SetComponentPin(int pin, int item) {
  if (!package || pin < 0 || pin >= package->PinCount() || item < 0) return;
  const std::vector<std::string> items = ComponentPinItems();
  if (item >= static_cast<int>(items.size())) return;
  int index = item;
  if (package->Component && item >= package->Component->PinCount() && items[static_cast<std::size_t>(item)] == kNotConnectedItem)
    index = kPackagePinNotConnected;
  PackagePin& p = package->Pins[static_cast<std::size_t>(pin)];
  if (p.ComponentPinIndex == index) return;
  p.ComponentPinIndex = static_cast<std::int16_t>(index);
  changed = true;
  if (package->UsesGates && index == kPackagePinNotConnected) p.Gate = '*';
}

void PackageEditorModel::SetGate(int pin, char gate) {
  if (!package || pin < 0 || pin >= package->PinCount()) return;
  PackagePin& p = package->Pins[static_cast<std::size_t>(pin)];
  if (p.Gate == gate) return;
  p.Gate = gate;
  changed = true;
}

void PackageEditorModel::SetPinName(int pin, const std::string& name) {
  if (!package || pin < 0 || pin >= package->PinCount()) return;
  PackagePin& p = package->Pins[static_cast<std::size_t>(pin)];
  const std::string text = name.substr(0, 100);
  if (str_equal_nocase(p.PinName, text)) return;
  p.PinName = text;
  changed = true;
}

bool PackageEditorModel::Rename(const std::string& name) {
  if (!package) return false;
  const std::string text = name.substr(0, 100);
  if (str_equal_nocase(package->Name, text)) return false;
  package->Name = text;
  changed = true;
  Select(package);
  return true;
}

void PackageEditorModel::SetFormatName(int format, const std::string& name) {
  if (!package || format < 0 || format > 3) return;
  const std::string text = name.substr(0, 100);
  if (str_equal_nocase(package->FormatNames[format], text)) return;
  package->FormatNames[format] = text;
  changed = true;
}

bool PackageEditorModel::SetDefault(PackageDef* p, bool on) {
  PackageLibrary* library = Library();
  if (!p || !library || !library->header.writable) return false;
  changed = true;
  for (const auto& other : library->packages)
    if (SameComponent(*other, *p)) other->IsDefault = 0;
  p->IsDefault = on ? 1 : 0;
  return true;
}

void PackageEditorModel::DeleteCurrent() {
  PackageLibrary* library = Library();
  if (!library || !package || !library->Holds(package)) return;
  std::vector<PackageDef*> listed = Listed();
  const auto at = std::find(listed.begin(), listed.end(), package);
  PackageDef* next = nullptr;
  if (listed.size() >= 2 && at != listed.end()) next = at + 1 != listed.end() ? *(at + 1) : *(at - 1);
  const PackageDef* gone = package;
  library->packages.erase(std::find_if(library->packages.begin(), library->packages.end(),
                                       [gone](const auto& p) { return p.get() == gone; }));
  changed = true;
  package = nullptr;
  if (!next && !library->packages.empty()) next = library->packages.front().get();
  if (next) {
    Select(next);
  } else {
    const std::vector<PackageTab> tabs = Tabs();
    tabFilter = tabs.empty() ? 0 : tabs.front().filter;
  }
}

int PackageEditorModel::VisibleRows(int fit) const {
  const int pins = package ? package->PinCount() : 0;
  return std::clamp(std::min(fit, pins), 1, kPackageEditorRows);
}

void PackageEditorModel::ScrollTo(int position, int visibleRows) {
  const int pins = package ? package->PinCount() : 0;
  scroll = std::clamp(position, 0, std::max(0, pins - visibleRows));
}

// ---- Library files -------------------------------------------------------------

bool PackageEditorModel::NeedsSaveQuestion(int library) const {
  const PackageLibrary* l = GetPackageLibrary(library);
  return changed && l && l->header.writable;
}

bool PackageEditorModel::AnswerSaveQuestion(int library, int answer) {
  if (!NeedsSaveQuestion(library)) return true;
  if (answer == 2) return false;
  PackageLibrary* l = GetPackageLibrary(library);
  package = nullptr;
  if (answer == 6) {
    l->Save();
  } else if (!l->header.secondFileName.empty()) {
    l->header.fileName = l->header.secondFileName;
    ReloadPackageLibrary(library);
  } else {
    RemovePackageLibrary(library);
    CurrentPackageLibrary() = 0;
  }
  changed = false;
  return true;
}

int PackageEditorModel::NewLibraryFile(const std::string& path) {
  std::string full = LibraryFilePath(path, "pkg");
  if (FindPackageLibrary(full.c_str()) >= 0) {
    for (int n = 1;; ++n) {
      full = LibraryFilePath("New" + std::to_string(n), "pkg");
      if (FindPackageLibrary(full.c_str()) < 0) break;
    }
  }
  const int index = AddPackageLibrary(full.c_str());
  if (index < 0) return -1;
  PackageLibrary* library = GetPackageLibrary(index);
  library->header.secondFileName.clear();
  UpdateWritableFlag(library->header, library->header.fileName.c_str());
  CurrentPackageLibrary() = index;
  package = nullptr;
  return index;
}

int PackageEditorModel::LoadLibraryFile(const std::string& path) {
  const int previous = Current();
  int index = FindPackageLibrary(path.c_str());
  if (index < 0) {
    index = AddPackageLibrary(path.c_str());
    if (index < 0) return -1;
    if (LoadPackageFile(*GetPackageLibrary(index)) != 0) {
      RemovePackageLibrary(index);
      CurrentPackageLibrary() = std::min(previous, std::max(0, PackageLibraryCount() - 1));
      return -1;
    }
    GetPackageLibrary(index)->header.secondFileName.clear();
  }
  PackageLibrary* library = GetPackageLibrary(index);
  UpdateWritableFlag(library->header, library->header.fileName.c_str());
  CurrentPackageLibrary() = index;
  package = nullptr;
  return index;
}

int PackageEditorModel::MergeLibraryFile(const std::string& path) {
  PackageLibrary* library = Library();
  if (!library) return 0;
  PackageLibrary from;
  InitLibraryFileHeader(from.header);
  from.header.fileName = path;
  if (LoadPackageFile(from) != 0) return 0;
  int added = 0;
  for (const auto& s : from.packages) {
    const bool held = std::any_of(library->packages.begin(), library->packages.end(), [&](const auto& p) {
      return SameComponent(*p, *s) && str_equal_nocase(p->Name, s->Name);
    });
    if (held) continue;
    PackageDef* d = library->AddPackage();
    if (!d) break;
    d->Component = s->Component;
    d->ComponentName = s->ComponentName;
    CopyPackage(*d, *s, working_.get());
    changed = true;
    ++added;
  }
  return added;
}

void PackageEditorModel::RemoveCurrentLibrary() {
  if (PackageLibraryCount() == 0) return;
  changed = false;
  RemovePackageLibrary(Current());
  CurrentPackageLibrary() = 0;
  package = nullptr;
}

int PackageEditorModel::SaveLibrary(int library) {
  PackageLibrary* l = GetPackageLibrary(library);
  if (!l || !l->header.writable || l->header.fileName.empty()) return 0;
  return l->Save();
}

bool PackageEditorModel::SaveLibraryAs(int library, const std::string& path) {
  PackageLibrary* l = GetPackageLibrary(library);
  if (!l || path.empty()) return false;
  const int other = FindPackageLibrary(path.c_str());
  if (other >= 0 && other != library) return false;
  if (CheckWritablePath(nullptr, path) != 0) return false;
  const std::string old = l->header.fileName;
  l->header.fileName = path;
  UpdateWritableFlag(l->header, path.c_str());
  if (l->Save() != 0) l->header.fileName = old;
  UpdateWritableFlag(l->header, l->header.fileName.c_str());
  return true;
}

void PackageEditorModel::SwitchLibrary(int library) {
  if (library < 0 || library >= PackageLibraryCount()) return;
  CurrentPackageLibrary() = library;
  package = nullptr;
}

std::string PackageEditorModel::CloseWarnings() const {
  const PackageLibrary* library = Library();
  if (!library) return "";
  std::string text;
  int count = 0;
  for (const auto& p : library->packages) {
    if (p->Component) continue;
    ++count;
    if (count == 11) text += "\n<more.....>";
    if (count <= 10) {
      char line[600];
      std::snprintf(line, sizeof line, "Warning a Package %s uses Component %s which does not exist.",
                    PackageLabel(*p).c_str(), p->ComponentName.c_str());
      if (!text.empty()) text += "\n";
      text += line;
    }
  }
  if (count > 1) text += "\n\nTotal warnings " + std::to_string(count);
  return text;
}

void PackageEditorModel::Close() {
  LastPackageLibrary() = std::clamp(CurrentPackageLibrary(), 0, std::max(0, PackageLibraryCount() - 1));
}

std::vector<PackageDef*> FindPackages(const std::string& pattern) {
  std::vector<PackageDef*> found;
  for (int i = 0; i < PackageLibraryCount(); ++i)
    for (const auto& p : GetPackageLibrary(i)->packages)
      if (WildcardCompare(pattern.c_str(), PackageLabel(*p).c_str()) == 0) found.push_back(p.get());
  return found;
}

void SetPackageEditorRunner(PackageEditorRunner runner) { Runner() = runner; }
bool HasPackageEditorRunner() { return Runner() != nullptr; }
void RunPackageEditor() {
  if (Runner()) Runner()();
}

}  // namespace orvx
