// What the find-component dialog and the component preview decide without
// a window: the lines of the result list and the file they are written to,
// the fit of a definition into the preview, the shape group an alias gives,
// and the last-used components with the menu entries they make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_def.h"

namespace orvx {

struct ComponentDef;
struct MenuModel;

inline constexpr int kFindComponentTemplate = 12411;
inline constexpr int kFindText = 12412;
inline constexpr int kFindShapes = 12413;
inline constexpr int kFindDefinition = 12414;
inline constexpr int kFindMemo = 12415;
inline constexpr int kFindList = 12421;
inline constexpr int kFindBeginning = 12422;
inline constexpr int kFindWrite = 12423;
inline constexpr int kFindLibraryFile = 120;
inline constexpr const char* kFindResultsFile = "Find.txt";

// The list line of a definition: its name, or the name, a tab and the memo
// in square brackets.
std::string FindResultLine(const ComponentDef& def);
// The tab stop in dialog units for the widest name in pixels.
int FindTabStop(int widestNamePixels, int baseUnitX);
// The definition kind's keyword ("" for none).
std::string DefinitionKeyword(const ComponentDef& def);
// "Find.txt" of the data root.
std::string FindResultsPath();
// Writes one line per definition ("name memo") to the file: 0, or the
// file's error code (nothing else is written then).
int WriteFindResults(const std::string& path, const std::vector<const ComponentDef*>& defs);

// The fit of a drawing box into a preview rectangle: drawing units per
// pixel, never below 1 (a shape is never enlarged), with 10 pixels of
// margin; the pixel where the box's corner goes, centred.
struct PreviewFit {
  double divisor = 1;
  std::int32_t x = 0, y = 0;
};
PreviewFit FitPreview(const Rect& box, const Rect& area);
// An auto-macro block of no width or no height is made 6 units out.
Rect PreviewAutoRect(Rect r);
// The alias of the definition that uses the shape: its group name;
// "Default" when no shape is given or no alias uses it.
std::string PreviewShapeGroup(const ComponentDef& def, const char* shapeName);
// The colour of the preview's first colour field for the definition.
std::uint32_t PreviewFirstColour(const ComponentDef& def, std::uint32_t defaultColour);
inline constexpr std::uint32_t kAnimatedMeterColour = 0xE4E4E4;
inline constexpr int kAnimatedMeterType = 142;
inline constexpr int kPreviewBackgroundEntry = 72;

// ---- Last-used components
inline constexpr int kRecentComponentFirst = 17700;
inline constexpr int kRecentComponentSeparator = 17699;
// (Adding a placed part is the circuit layer's: AddRecentComponent in
// circuit/component_search.h.)
// The part to place at start-up: the first last-used one (not "Short"),
// else "RESISTOR", else the first definition of the first library.
ComponentDef* SelectInitialComponent();
// The definition of the entry (17700 + i) and its label; null for an
// empty entry or an unknown part.
ComponentDef* GetRecentComponent(int commandId, std::string* label);
// Rebuilds the entries at the end of the menu: the ones the last build
// added are removed, then a separator and "&n name" per filled entry.
struct RecentMenuState {
  int count = 0;
  bool separator = false;
};
void BuildRecentComponentsMenu(MenuModel& menu, RecentMenuState& state);
RecentMenuState& RecentComponentsMenuState();

// The main window's Find Component command: the installed dialog runs;
// without one nothing opens.
using FindComponentRunner = void (*)();
void SetFindComponentRunner(FindComponentRunner runner);
bool HasFindComponentRunner();
void RunFindComponent();

// The part under a highlighted menu item shown in the component preview
// window (null hides it); without an installed preview nothing shows.
using MenuComponentPreviewer = void (*)(const ComponentDef* def);
void SetMenuComponentPreviewer(MenuComponentPreviewer previewer);
void ShowMenuComponentPreview(const ComponentDef* def);

}  // namespace orvx
