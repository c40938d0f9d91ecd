// What the component information window shows for a definition, without
// the window: for a macro with its own file, the file's parameters line and
// pin texts; for a model, its statement with its library file and memo; for
// a macro or subcircuit in a library file, the lines around its definition.
// Where the texts come from (macro files, the model-library search) is a
// seam the program fills with the circuit files and the SPICE libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/component_def.h"

namespace orvx {

inline constexpr int kInfoDialogTemplate = 12401;
inline constexpr int kInfoEdit = 12402;
inline constexpr int kInfoClose = 23;
inline constexpr const char* kInfoPositionStore = "CompEditInfo";
inline constexpr int kStrEmptyModelText = 15082;
inline constexpr int kInfoTextWindow = 10000;
inline constexpr const char* kInfoSearchDocumentName = "Component Info";

// Search kinds of the model-library search.
inline constexpr int kInfoSearchModel = 1;
inline constexpr int kInfoSearchMacro = 15;
inline constexpr int kInfoSearchSubckt = 16;

// The texts of a macro's circuit file.
struct MacroFileTexts {
  std::vector<std::string> textPages;  // in page order
  struct GridText {
    std::string text;
    bool visible = true;
    bool pinText = false;
  };
  std::vector<GridText> gridTexts;  // in list order
};

// What the library search found.
struct LibraryFind {
  bool isModel = false;
  // A model: its statement and where it came from.
  bool protectedSource = false;
  std::string statement;
  std::string memo;
  // The file (for a macro or subcircuit, with the definition's byte offset).
  std::string fileName;
  std::int64_t offset = 0;
};

struct ComponentInfoSources {
  // The definition's name completed to an existing ".MAC" or ".CIR" file;
  // "" when there is none.
  std::function<std::string(const std::string& name)> findMacroFile;
  // False when the file cannot be opened as a circuit document.
  std::function<bool(const std::string& path, MacroFileTexts& out)> readMacroFile;
  // Searches the libraries for the upper-cased name; false when not found
  // (or no search document could be made).
  std::function<bool(const std::string& name, int kind, int modelType, LibraryFind& out)> search;
};
// The program's sources (circuit files and the SPICE libraries); tests set
// their own. Empty functions count as finding nothing.
void SetComponentInfoSources(ComponentInfoSources sources);
const ComponentInfoSources& GetComponentInfoSources();
// The sources over the circuit-file reader and the model-library search.
ComponentInfoSources DefaultComponentInfoSources();

struct ComponentInfo {
  std::string caption = "Info";
  bool textSet = false;  // false: the window keeps the text it has
  std::string text;
  // The definition's line in a library text: its bytes and the line shown
  // first (-1 none).
  int selectStart = -1;
  int selectEnd = -1;
  int topLine = 0;
};

ComponentInfo ComputeComponentInfo(const ComponentDef* def);

// The information window (made on first use and kept), shown and filled for
// the definition: installed by the library windows; without it nothing opens.
using ComponentInfoWindowRunner = void (*)(const ComponentDef* def);
void SetComponentInfoWindowRunner(ComponentInfoWindowRunner runner);
void ShowComponentInfoWindow(const ComponentDef* def);

// The text window of a library file around byte offset `position` (clamped
// to the file): at most 10000 bytes with the definition kept near the
// middle, the partial first line dropped, the definition's line selected.
// False when the file cannot be read.
bool ReadLibraryTextWindow(const std::string& path, std::int64_t position, ComponentInfo& info);
// The same over the file's bytes.
void LibraryTextWindow(const std::string& bytes, std::int64_t position, ComponentInfo& info);

}  // namespace orvx
