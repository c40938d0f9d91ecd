// Default part names (a designator prefix and a number counted per section),
// bus names, the default attributes of each component type, package and gate
// attributes, and the two steps of placing a new part in the editor. The
// operations are members of CCirThread (part_names.cpp); this header holds
// what they ask of the component selector, the libraries and the editor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"

namespace orvx {

// Flags of a component definition read here.
inline constexpr std::uint32_t kDefShowModelValue = 0x40;
inline constexpr std::uint32_t kDefNameIsModel = 0x80;
inline constexpr std::uint32_t kDefShowFirstValue = 0x800;
inline constexpr std::uint32_t kDefShowPartValue = 0x1000;
inline constexpr std::uint32_t kDefShowPackagePins = 0x2000;
inline constexpr std::uint32_t kDefShowPinNames = 0x4000;

// Placement grid range; a point outside it fails with 15055.
inline constexpr int kPlacementGridMin = 1;
inline constexpr int kPlacementGridMax = 31999;

// One entry of the package library.
struct PackageLibraryEntry {
  std::string name;
  bool valid = true;
  const ComponentDef* definition = nullptr;
  std::int32_t type = 0, pinCount = 0, data1 = 0, data2 = 0;
  bool assignsGates = false;
  std::vector<std::string> gateLetters;  // per pin; "*" for pins of no gate
};

// Headless defaults: no current definition, no packages, the
// attribute dialog closed with OK, nothing drawn.
struct PartPlacementServices {
  std::function<const ComponentDef*()> currentDefinition;
  std::function<void(const ComponentDef*)> markDefinitionUsed;
  std::function<void(const ComponentDef*)> addRecentComponent;
  std::vector<PackageLibraryEntry> packages;
  // The program option that opens the attribute dialog for each placed part.
  bool editPlacedParts = false;
  // The attribute dialog; false when cancelled.
  std::function<bool(CCirThread&, ComponentItem*)> attributeDialog;
  std::function<void(CCirThread&, ComponentItem*)> tidyWiresAround;
  std::function<void(CCirThread&, ComponentItem*)> eraseFromView;
  std::function<void(CCirThread&, ComponentItem*)> redraw;

  static PartPlacementServices& Get();
  static void Reset();
};

// The package-library entry of a component that has a PACKAGE attribute (its
// name is written into that attribute); null when none matches.
const PackageLibraryEntry* FindPartPackage(ComponentItem* item);

// The number at the end of a part name; -1 when it has none or it is too
// large to count with.
std::int64_t TrailingPartNumber(const char* name);

}  // namespace orvx
