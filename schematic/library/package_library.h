// Package libraries (".pkg"): how a component sits on a printed circuit
// board. A package names the footprint each PCB program uses and maps every
// footprint pin to a pin of the component, an optional node of its
// subcircuit, or nothing ("NC#"). Multi-gate packages tag their pins with a
// gate letter ("*" for pins every gate shares). The loaded libraries are a
// program-wide list held by index; packages stay where they are while their
// library's list is not freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_library.h"

namespace orvx {

struct ComponentItem;
class CThread;
class SettingsFileContext;

inline constexpr std::uint32_t kPackageFileVersion = 0x20000;  // 2.00
inline constexpr std::uint32_t kPackageFileVersion1 = 0x10000;
// Node kind of packages in a library's list.
inline constexpr int kPackageNodeKind = 37;
// Footprint pins a package may have; a larger count in a file is refused.
inline constexpr std::int32_t kMaxPackagePins = 32767;
// A line of a package file is taken in pieces of this many characters.
inline constexpr std::size_t kPackageLinePiece = 399;
// The component pin of a footprint pin that connects to nothing.
inline constexpr std::int16_t kPackagePinNotConnected = -1;

// The footprint names in the order of the PCB formats' index.
enum PackageFormat { kPackageAccel = 0, kPackageOrcad = 1, kPackageProtel = 2, kPackagePads = 3 };

struct PackagePin {
  std::string PinName;  // the footprint pin designator; by default j + 1
  // 0 .. PinCnt-1 a component pin; PinCnt + k optional node k; -1 none.
  std::int16_t ComponentPinIndex = 0;
  char Gate = 0;  // 'A'..'Z', '*' shared by every gate, 0 not set
};

struct PackageDef {
  std::string Name;
  std::string FormatNames[4];  // Accel, OrCAD, Protel, PADS; empty: Name
  std::vector<std::string> OptionalNodes;
  const ComponentDef* Component = nullptr;
  std::string ComponentName;  // as read, kept while Component is null
  std::vector<PackagePin> Pins;
  std::int32_t UsesGates = 0;
  std::int32_t IsDefault = 0;

  std::int32_t PinCount() const { return static_cast<std::int32_t>(Pins.size()); }
  std::int32_t OptionalNodeCount() const { return static_cast<std::int32_t>(OptionalNodes.size()); }
  // The component's name, else ComponentName.
  const std::string& ComponentLabel() const;

  // Resizes Pins; kept entries keep their fields, new ones are zero. 0, or
  // 15002 (the package then has no pins).
  int SetPinCount(std::int32_t n);
  int AddOptionalNode(const std::string& name);
  void ClearOptionalNodes() { OptionalNodes.clear(); }
  // The optional nodes of the component's subcircuit (only for "Subckt"
  // components), read from the ".SUBCKT" line the library search finds.
  void ReadOptionalNodes(CThread* workingDocument);
  // 0 when equal, -1 when different (IsDefault and ComponentName ignored).
  int Compare(const PackageDef& other) const;
  // The PinName of the footprint pin the component pin lands on for that
  // item (its GATE for gate packages), or null. hasNc tells whether an
  // "NC#" pin was met before the match (or anywhere without one).
  const char* PackagePinForItem(const ComponentItem* item, int componentPin, bool* hasNc) const;
  // The same for a gate letter given directly.
  const char* PackagePinForGate(char gate, int componentPin, bool* hasNc) const;
};

struct PackageLibrary {
  std::vector<std::unique_ptr<PackageDef>> packages;
  LibraryFileHeader header;

  int Count() const { return static_cast<int>(packages.size()); }
  // Appends an empty package; null when out of memory.
  PackageDef* AddPackage();
  bool Holds(const PackageDef* package) const;
  // Writes the library to its file through a temporary file and a swap that
  // keeps a backup. 0 also when the file is read-only or the user declined
  // to overwrite a file changed on disk.
  int Save();
};

// ---- Package records
// Copies a package into a fresh record (see the .cpp for the order); with a
// working document the optional nodes are read from the component's
// subcircuit, else the source's are appended.
void CopyPackage(PackageDef& destination, const PackageDef& source, CThread* workingDocument);
// The names of the "name=default" entries after "OPTIONAL:" of a .SUBCKT
// line (upper case), up to "PARAMS:" or "TEXT:".
std::vector<std::string> ParseOptionalNodeNames(std::string_view subcktLine);
// "%s %s": the component's name and the package's ("No name" when empty).
void FormatPackageLabel(const PackageDef& package, char* buffer, std::size_t size);
std::string PackageLabel(const PackageDef& package);

// ---- The text format
// The whole library as the file layout.
int WritePackageLibraryTo(const PackageLibrary& library, std::string* text);
// Reads package file text into the library (its packages replaced). Never
// fails: unknown keys and lines out of place are skipped.
void ReadPackageLibraryText(PackageLibrary& library, std::string_view text);
// Reads the library's file: 0, or 15055 after a message naming the file.
int LoadPackageFile(PackageLibrary& library);

// ---- The library list
int PackageLibraryCount();
PackageLibrary* GetPackageLibrary(int index);
int AddPackageLibrary(const char* path);
int FindPackageLibrary(const char* path);
int FindPackageLibraryOfPackage(const PackageDef* package);
int ReloadPackageLibrary(int index);
int LoadAllPackageLibraries();
void RemovePackageLibrary(int index);
void FreeAllPackages();
void FreePackageLibraries();
// The index the Package Editor shows, and the one kept when it closed.
int& CurrentPackageLibrary();
int& LastPackageLibrary();
// "name" with the extension "pkg", a bare name placed in the program folder.
std::string PackageFileName(const char* name);

// ---- Lookups
// The package of a schematic part: by its PACKAGE, MODEL, NAME attribute,
// then by the component's own name; null when none matches.
PackageDef* FindPackageForItem(const ComponentItem* item);

// ---- Settings file
// The "Package Files" section: one "PACKAGE_FILE" line per library.
int PackageFilesSection(SettingsFileContext& file);
// Registers it with the settings file.
void RegisterPackageSettingsSection();

}  // namespace orvx
