#include "schematic/library/package_library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/profile/profile_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/spice_line_reader.h"
#include "schematic/library/library_file_io.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

std::vector<PackageLibrary>& Libraries() {
  static std::vector<PackageLibrary> libraries;
  return libraries;
}

std::string Trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
  return std::string(text.substr(a, b - a));
}

// A decimal value that stops at the first non-digit; nullopt without digits
// or beyond the 32-bit range.
std::optional<long long> DecimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    value = value * 10 + (text[i] - '0');
    if (value > 0x7fffffffLL) return std::nullopt;
  }
  if (!any) return std::nullopt;
  return negative ? -value : value;
}

// The comma fields of a pin value: trimmed, cut at each comma.
std::vector<std::string> CommaFields(std::string_view value) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    fields.push_back(Trimmed(value.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                 : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

// The "P<j>" value of a footprint pin.
std::string PinValue(const PackageDef& package, int j) {
  const PackagePin& pin = package.Pins[static_cast<std::size_t>(j)];
  std::string value =
      pin.ComponentPinIndex == kPackagePinNotConnected ? "NC#" : std::to_string(pin.ComponentPinIndex);
  if (package.UsesGates) {
    value += ',';
    if (pin.Gate) value += pin.Gate;
  }
  // The default name is the decimal j + 1 exactly: "01" is written, so it
  // reads back as itself.
  const bool isDefault = pin.PinName == std::to_string(j + 1);
  if (!pin.PinName.empty() && !isDefault) value += "," + pin.PinName;
  return value;
}

int WritePackageBody(CProfileFile& file, const PackageLibrary& library) {
  file.WriteSectionHeader("Main");
  file.WriteHeader("PKG", kPackageFileVersion);
  file.WriteInt("Count", library.Count());
  file.WriteSectionHeader("Data");
  static const char* const kFormatKeys[4] = {"Accel", "OrCad", "Protel", "PADS"};
  for (const auto& package : library.packages) {
    file.WriteValue("M", package->Name.c_str());
    for (int f = 0; f < 4; ++f)
      if (!package->FormatNames[f].empty()) file.WriteValue(kFormatKeys[f], package->FormatNames[f].c_str());
    if (package->UsesGates) file.WriteYesNo("C", true);
    if (package->IsDefault) file.WriteYesNo("DEFAULT", true);
    for (const std::string& node : package->OptionalNodes) file.WriteValue("O", node.c_str());
    file.WriteInt("PinCnt", package->PinCount());
    file.WriteValue("Comp", package->ComponentLabel().c_str());
    for (int j = 0; j < package->PinCount(); ++j) {
      const std::string key = "P" + std::to_string(j);
      file.WriteValue(key.c_str(), PinValue(*package, j).c_str());
    }
    file.Printf("\n");
    if (file.status) return file.status;
  }
  return file.status;
}

// One key line of the package text, as the reader takes it: the value is
// the whole trimmed rest of the line, so names with blanks survive.
// False when a package could not be made (reading ends there).
bool ReadPackageLine(PackageLibrary& library, std::string_view line, std::uint32_t& version,
                     PackageDef*& current, const ComponentDef*& lastComponent, std::string& lastName) {
  const std::size_t eq = line.find('=');
  std::string key = Trimmed(line.substr(0, eq));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string value = eq == std::string_view::npos ? std::string() : Trimmed(line.substr(eq + 1));
  if (key == "M" || key == "MASTER") {
    current = library.AddPackage();
    if (!current) {
      ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
      return false;
    }
    current->Name = value;
    return true;
  }
  if (!current) {
    if (key == "VERSION") version = ParseVersion(value.c_str());
    return true;
  }
  PackageDef& p = *current;
  if (key == "ACCEL") {
    p.FormatNames[kPackageAccel] = value;
  } else if (key == "ORCAD") {
    p.FormatNames[kPackageOrcad] = value;
  } else if (key == "PROTEL") {
    p.FormatNames[kPackageProtel] = value;
  } else if (key == "PADS") {
    p.FormatNames[kPackagePads] = value;
  } else if (key == "C") {
    p.UsesGates = str_equal_nocase(value, "YES") ? 1 : 0;
  } else if (key == "DEFAULT") {
    p.IsDefault = str_equal_nocase(value, "YES") ? 1 : 0;
  } else if (key == "O") {
    p.AddOptionalNode(value);
  } else if (key == "PINCNT") {
    // A count beyond what a pin index can address is damage: the line is
    // refused and the package keeps the pins it has.
    const auto n = DecimalValue(value);
    const long long count = n ? *n : 0;
    if (count >= 0 && count <= kMaxPackagePins) p.SetPinCount(static_cast<std::int32_t>(count));
  } else if (key == "COMP") {
    const ComponentDef* def = nullptr;
    if (lastComponent && str_equal_nocase(value, lastName))
      def = lastComponent;
    else
      def = FindComponentDefIndexed(value.c_str());
    p.Component = def;
    if (def) {
      p.ComponentName.clear();
      lastComponent = def;
      lastName = def->name;
    } else {
      p.ComponentName = value;
    }
  } else if (key.size() > 1 && key[0] == 'P' && key[1] >= '0' && key[1] <= '9') {
    const auto j = DecimalValue(std::string_view(key).substr(1));
    if (!j || *j < 0 || *j >= p.PinCount()) return true;
    const std::vector<std::string> fields = CommaFields(value);
    if (fields[0].empty()) return true;
    PackagePin& pin = p.Pins[static_cast<std::size_t>(*j)];
    if (str_equal_nocase(fields[0], "NC#")) {
      pin.ComponentPinIndex = kPackagePinNotConnected;
    } else {
      const auto index = DecimalValue(fields[0]);
      const long long v = index ? *index : 0;
      pin.ComponentPinIndex = static_cast<std::int16_t>(std::clamp<long long>(v, -1, kMaxPackagePins));
    }
    std::size_t nameField = 1;
    if (p.UsesGates) {
      if (fields.size() > 1 && !fields[1].empty()) pin.Gate = fields[1][0];
      nameField = 2;
    }
    if (fields.size() > nameField && !fields[nameField].empty())
      pin.PinName = fields[nameField];
    else
      pin.PinName = std::to_string(*j + 1);
  }
  return true;
}

}  // namespace

// ---- PackageDef ---------------------------------------------------------------

const std::string& PackageDef::ComponentLabel() const { return Component ? Component->name : ComponentName; }

int PackageDef::SetPinCount(std::int32_t n) {
  if (n <= 0) {
    Pins.clear();
    Pins.shrink_to_fit();
    return 0;
  }
  try {
    Pins.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    Pins.clear();
    return kErrOutOfMemory;
  }
  return 0;
}

int PackageDef::AddOptionalNode(const std::string& name) {
  try {
    OptionalNodes.push_back(name);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

void PackageDef::ReadOptionalNodes(CThread* workingDocument) {
  if (!Component || Component->type != kRowSubckt) return;
  ClearOptionalNodes();
  if (!workingDocument) return;
  // The library indexes keep subcircuit names in upper case.
  std::string name = ComponentLabel();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const LibraryHit hit = ContextLibraries(*workingDocument).FindSubckt(name);
  if (!hit.record || hit.fileKind != 2) return;
  CTextFile whole;
  whole.Init();
  if (whole.LoadWholeFile(hit.file.c_str()) != 0 || !whole.Buffer()) {
    whole.Close();
    return;
  }
  const std::string_view text(whole.Buffer(), static_cast<std::size_t>(whole.bufferLength));
  const auto start = static_cast<std::size_t>(std::max<std::int32_t>(hit.record->position, 0));
  CTextFile source;
  source.Init();
  std::optional<std::string> line;
  if (start < text.size() && source.OpenMemoryText(text.substr(start)) == 0 &&
      ReadSpiceLine(source, line, kReadStatement, nullptr) == 0 && line && IsSubcktLine(*line)) {
    for (const std::string& name : ParseOptionalNodeNames(*line)) {
      if (AddOptionalNode(name) != 0) break;
    }
  }
  source.Close();
  whole.Close();
}

std::vector<std::string> ParseOptionalNodeNames(std::string_view subcktLine) {
  std::string line(subcktLine);
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::string> names;
  std::size_t at = line.find("OPTIONAL:");
  if (at == std::string::npos) return names;
  for (const char* cut : {"PARAMS:", "TEXT:"}) {
    const std::size_t c = line.find(cut);
    if (c != std::string::npos) line.resize(c);
  }
  if (at >= line.size()) return names;
  std::size_t i = at + 9;
  auto blank = [&](std::size_t k) { return k < line.size() && (line[k] == ' ' || line[k] == '\t'); };
  while (blank(i)) ++i;
  while (i < line.size()) {
    const std::size_t eq = line.find('=', i);
    if (eq == std::string::npos) break;
    const std::string name = line.substr(i, eq - i);
    if (name.empty() || name.size() >= 50) break;
    names.push_back(name);
    i = eq + 1;
    while (blank(i)) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    while (blank(i)) ++i;
  }
  return names;
}

int PackageDef::Compare(const PackageDef& other) const {
  if (Component != other.Component || !str_equal_nocase(Name, other.Name) || UsesGates != other.UsesGates ||
      PinCount() != other.PinCount())
    return -1;
  for (std::size_t j = 0; j < Pins.size(); ++j) {
    const PackagePin &a = Pins[j], &b = other.Pins[j];
    if ((UsesGates && a.Gate != b.Gate) || a.ComponentPinIndex != b.ComponentPinIndex || a.PinName != b.PinName)
      return -1;
  }
  if (OptionalNodes.size() != other.OptionalNodes.size()) return -1;
  for (std::size_t k = 0; k < OptionalNodes.size(); ++k)
    if (!str_equal_nocase(OptionalNodes[k], other.OptionalNodes[k])) return -1;
  for (int f = 0; f < 4; ++f)
    if (FormatNames[f] != other.FormatNames[f]) return -1;
  return 0;
}

const char* PackageDef::PackagePinForGate(char gate, int componentPin, bool* hasNc) const {
  bool nc = false;
  const char* found = nullptr;
  for (const PackagePin& pin : Pins) {
    if (pin.ComponentPinIndex == kPackagePinNotConnected) nc = true;
    if (UsesGates && pin.Gate != gate && pin.Gate != '*') continue;
    if (pin.ComponentPinIndex == componentPin) {
      found = pin.PinName.c_str();
      break;
    }
  }
  if (hasNc) *hasNc = nc;
  return found;
}

const char* PackageDef::PackagePinForItem(const ComponentItem* item, int componentPin, bool* hasNc) const {
  const char gate = UsesGates && item ? GetAttributeText(item, LookupAttributeIndex("GATE"))[0] : 0;
  return PackagePinForGate(gate, componentPin, hasNc);
}

void CopyPackage(PackageDef& d, const PackageDef& s, CThread* workingDocument) {
  d.UsesGates = s.UsesGates;
  if (!s.Name.empty()) d.Name = s.Name;
  d.IsDefault = s.IsDefault;
  for (int f = 0; f < 4; ++f)
    if (!s.FormatNames[f].empty()) d.FormatNames[f] = s.FormatNames[f];
  if (d.SetPinCount(s.PinCount()) == 0) {
    for (std::size_t j = 0; j < s.Pins.size(); ++j) {
      if (s.UsesGates) d.Pins[j].Gate = s.Pins[j].Gate;
      d.Pins[j].ComponentPinIndex = s.Pins[j].ComponentPinIndex;
      if (!s.Pins[j].PinName.empty()) d.Pins[j].PinName = s.Pins[j].PinName;
    }
  }
  if (workingDocument) {
    d.ReadOptionalNodes(workingDocument);
  } else {
    d.Component = s.Component;
    for (const std::string& node : s.OptionalNodes) d.AddOptionalNode(node);
  }
  if (d.Component) {
    const int limit = d.Component->PinCount() + d.OptionalNodeCount();
    for (PackagePin& pin : d.Pins)
      if (pin.ComponentPinIndex >= limit) pin.ComponentPinIndex = 0;
  }
}

void FormatPackageLabel(const PackageDef& package, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "%s %s", package.ComponentLabel().c_str(),
                package.Name.empty() ? "No name" : package.Name.c_str());
}

std::string PackageLabel(const PackageDef& package) {
  return package.ComponentLabel() + " " + (package.Name.empty() ? std::string("No name") : package.Name);
}

// ---- PackageLibrary -------------------------------------------------------------

PackageDef* PackageLibrary::AddPackage() {
  try {
    packages.push_back(std::make_unique<PackageDef>());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return packages.back().get();
}

bool PackageLibrary::Holds(const PackageDef* package) const {
  for (const auto& p : packages)
    if (p.get() == package) return true;
  return false;
}

int PackageLibrary::Save() {
  if (!header.writable) return 0;
  if (ConfirmSaveIfChangedOnDisk(header)) return 0;
  const std::string path = header.fileName;
  CProfileFile file;
  const int rc = WriteWithBackup(path, file, [&] { return WritePackageBody(file, *this); });
  if (rc == 0) header.modTime = FileModTime(path.c_str());
  return rc;
}

int WritePackageLibraryTo(const PackageLibrary& library, std::string* text) {
  CProfileFile file;
  file.OpenStringSink(text);
  const int rc = WritePackageBody(file, library);
  file.Close();
  return rc;
}

void ReadPackageLibraryText(PackageLibrary& library, std::string_view text) {
  library.packages.clear();
  std::uint32_t version = 0;
  PackageDef* current = nullptr;
  const ComponentDef* lastComponent = nullptr;
  std::string lastName;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // A long line is taken in pieces, each read as a line of its own.
    for (std::size_t piece = pos; piece < end; piece += kPackageLinePiece) {
      std::string_view line = text.substr(piece, std::min(kPackageLinePiece, end - piece));
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.remove_suffix(1);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      if (line.empty() || line[0] == ';') continue;
      if (!ReadPackageLine(library, line, version, current, lastComponent, lastName)) return;
    }
    pos = end + 1;
  }
  if (version == kPackageFileVersion1) {
    ClearCandidateMarks();
    std::vector<const ComponentDef*> marked;
    for (auto& package : library.packages) {
      if (!package->Component) continue;
      const bool first = std::find(marked.begin(), marked.end(), package->Component) == marked.end();
      package->IsDefault = first ? 1 : 0;
      if (first) marked.push_back(package->Component);
    }
  }
}

int LoadPackageFile(PackageLibrary& library) {
  const std::string path = library.header.fileName;
  UpdateWritableFlag(library.header, path.c_str());
  library.header.modTime = FileModTime(path.c_str());
  library.packages.clear();
  CTextFile file;
  file.Init();
  int rc = file.LoadWholeFile(path.c_str());
  if (rc == 0 && !file.Buffer()) rc = kEndOfData;
  if (rc != 0) {
    file.Close();
    ReportMessage(nullptr, 0, "E", rc, path.c_str());
    return kErrAlreadyReported;
  }
  ReadPackageLibraryText(library, std::string_view(file.Buffer(), static_cast<std::size_t>(file.bufferLength)));
  file.Close();
  return 0;
}

// ---- The list ------------------------------------------------------------------

int PackageLibraryCount() { return static_cast<int>(Libraries().size()); }

PackageLibrary* GetPackageLibrary(int index) {
  if (index < 0 || index >= PackageLibraryCount()) return nullptr;
  return &Libraries()[static_cast<std::size_t>(index)];
}

int FindPackageLibrary(const char* path) {
  if (!path) return -1;
  for (int i = 0; i < PackageLibraryCount(); ++i)
    if (str_equal_nocase(Libraries()[static_cast<std::size_t>(i)].header.fileName, path)) return i;
  return -1;
}

int AddPackageLibrary(const char* path) {
  const int found = FindPackageLibrary(path);
  if (found >= 0) return found;
  std::string name = path ? path : "";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  FixPathCase(buffer.data());
  try {
    Libraries().emplace_back();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  PackageLibrary& library = Libraries().back();
  InitLibraryFileHeader(library.header);
  library.header.fileName = buffer.data();
  return PackageLibraryCount() - 1;
}

int FindPackageLibraryOfPackage(const PackageDef* package) {
  for (int i = 0; i < PackageLibraryCount(); ++i)
    if (Libraries()[static_cast<std::size_t>(i)].Holds(package)) return i;
  return -1;
}

int ReloadPackageLibrary(int index) {
  PackageLibrary* library = GetPackageLibrary(index);
  if (!library) return kErrAlreadyReported;
  VerboseLog("Load Package File %s.\n", library->header.fileName.c_str());
  const int rc = LoadPackageFile(*library);
  if (rc != 0) RemovePackageLibrary(index);
  return rc;
}

int LoadAllPackageLibraries() {
  for (int i = 0; i < PackageLibraryCount();) {
    if (ReloadPackageLibrary(i) == 0) ++i;
  }
  if (PackageLibraryCount() > 0) return 0;
  const std::string path = PackageFileName("Standard.pkg");
  if (AddPackageLibrary(path.c_str()) < 0) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return 0;
  }
  return ReloadPackageLibrary(0);
}

void RemovePackageLibrary(int index) {
  if (index < 0 || index >= PackageLibraryCount()) return;
  Libraries().erase(Libraries().begin() + index);
  int& current = CurrentPackageLibrary();
  if (current >= PackageLibraryCount()) current = PackageLibraryCount() - 1;
}

void FreeAllPackages() {
  for (PackageLibrary& library : Libraries()) library.packages.clear();
}

void FreePackageLibraries() {
  Libraries().clear();
  Libraries().shrink_to_fit();
  CurrentPackageLibrary() = 0;
  LastPackageLibrary() = 0;
}

int& CurrentPackageLibrary() {
  static int index = 0;
  return index;
}

int& LastPackageLibrary() {
  static int index = 0;
  return index;
}

std::string PackageFileName(const char* name) {
  std::string path = Trimmed(name ? name : "");
  SetFileExtension(path, "pkg");
  return PlaceInProgramFolder(std::move(path));
}

// ---- Lookups -------------------------------------------------------------------

PackageDef* FindPackageForItem(const ComponentItem* item) {
  if (!item || !item->definition) return nullptr;
  const ComponentDef* d = item->definition;
  auto search = [](auto&& matches) -> PackageDef* {
    for (PackageLibrary& library : Libraries())
      for (auto& package : library.packages)
        if (matches(*package)) return package.get();
    return nullptr;
  };
  auto byName = [&](const char* text) {
    return search([&](const PackageDef& p) { return p.Component == d && str_equal_nocase(p.Name, text); });
  };
  const char* package = GetAttributeText(item, LookupAttributeIndex("PACKAGE"));
  if (*package)
    if (PackageDef* p = byName(package)) return p;
  const char* model = GetAttributeText(item, kAttrIdModel);
  if (*model) {
    PackageDef* p = search([&](const PackageDef& k) {
      const ComponentDef* c = k.Component;
      return c && c->type == d->type && c->PinCount() == d->PinCount() && c->data1 == d->data1 &&
             c->data2 == d->data2 && str_equal_nocase(c->name, model);
    });
    if (p) return p;
  }
  const char* name = GetAttributeText(item, LookupAttributeIndex("NAME"));
  if (*name)
    if (PackageDef* p = byName(name)) return p;
  if (!d->name.empty())
    if (PackageDef* p = byName(d->name.c_str())) return p;
  return nullptr;
}

// ---- Settings ------------------------------------------------------------------

int PackageFilesSection(SettingsFileContext& file) {
  if (file.mode == 1) {
    for (const PackageLibrary& library : Libraries())
      if (int rc = file.WriteValue("PACKAGE_FILE", library.header.fileName.c_str())) return rc;
    return file.status;
  }
  while (file.NextEntry()) {
    char *key, *value;
    file.SplitCurrentLine(&key, &value);
    if (!key || std::strcmp(key, "PACKAGE_FILE") != 0 || !value || !*value) continue;
    const std::string path = PackageFileName(value);
    if (file.importMode)
      file.importPackageFiles.push_back(path);
    else
      AddPackageLibrary(path.c_str());
  }
  return 0;
}

void RegisterPackageSettingsSection() { RegisterSettingsSection("Package Files", PackageFilesSection); }

}  // namespace orvx
