// The program-wide objects that exist before the settings file is read: the
// registries and lists the subsystems share, the window-placement registry
// with its settings section, the side panels and command builders, the fixed
// lists of the plot dialogs, the lists of last used texts, and the constants
// computed once. Window-system objects (brushes, pens, bitmaps, menus,
// dialogs) are made by their own subsystems.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/program_globals_records.h"
#include "core/files/bin_file.h"
#include "core/files/string_lists.h"
#include "core/files/text_file.h"
#include "core/lists/doc_list.h"
#include "core/profile/profile_file.h"
#include "core/profile/value_records.h"
#include "core/source_names/source_names.h"
#include "core/utilities/small_dialogs.h"

namespace orvx {

class CWnd;

// ---- Window placements

// Kind of a placement: a position (left, top) or a rectangle (left, top,
// right, bottom), in screen pixels; -1 values mean "not placed yet".
inline constexpr std::int32_t kPlacementPosition = 2;
inline constexpr std::int32_t kPlacementRectangle = 4;
inline constexpr int kWindowPlacementCount = 96;
inline constexpr const char* kWindowsPosSection = "Windows Pos";

// Profile value type a placement of the kind is stored with: PV_RECT for a
// rectangle, PV_INT_PAIR for a position.
std::int32_t PlacementValueType(std::int32_t kind);

struct WindowPlacementEntry {
  std::int32_t* placement = nullptr;  // two or four values, as the kind says
  std::int32_t kind = 0;
  const char* name = nullptr;  // the settings key; null in the end record
};

// A stored rectangle no larger than this (width, height) cannot be a window
// the user left there; nor can a corner closer than kMinVisibleMargin to the
// right or bottom edge of the work area, since nothing could be grabbed.
inline constexpr std::int32_t kMinPlacementWidth = 100;
inline constexpr std::int32_t kMinPlacementHeight = 50;
inline constexpr std::int32_t kMinVisibleMargin = 10;

// ---- Main window side panels and command-builder dialogs

struct SidePanelEntry {
  std::int32_t windowId;
  const char* name;
  std::int32_t panelBit;
  const char* panelClass;  // the window class the view layer makes for it
  CWnd* panel;             // null until the panel is made
};

struct CommandBuilderEntry {
  std::int32_t dialogId;
  const char* dialogClass;
  std::int32_t typeCode;  // item data of the builder's command-type list
};

// ---- Lists of last used texts

inline constexpr int kRecentListMaximum = 50;
inline constexpr const char* kRecentCountKeyFormat = "%sMax";  // key prefix
inline constexpr const char* kRecentEntryKeyFormat = "%s%d";   // key prefix, slot + 1

// Where a list is kept. Lists that share a key prefix are stored in different
// sections, so neither overwrites the other.
struct RecentListDefinition {
  const char* keyPrefix;
  const char* companionPrefix;  // null: no companion
  std::int32_t capacity;        // size at start
  const char* section;          // settings section that stores it
  bool prefixedCountKey;        // count under "%sMax" (sections holding several lists), else "Max"
};

// The stored lists in start-up order: text-area search and replace, last
// used components, schematic replace and search, find-in-files paths, texts
// and types, recent files.
enum RecentListIndex : int {
  kRecentTextAreaSearch,
  kRecentTextAreaReplace,
  kRecentComponents,
  kRecentSchematicReplace,
  kRecentSchematicSearch,
  kRecentFindInFilesPaths,
  kRecentFindInFilesTexts,
  kRecentFindInFilesTypes,
  kRecentFiles,
  kRecentListCount
};
extern const RecentListDefinition kRecentListDefinitions[kRecentListCount];

inline constexpr const char* kExpressionHistoryPrefix = "EXPRESSION_";
inline constexpr int kExpressionHistoryCapacity = 10;

// ---- Fixed texts

inline constexpr const char* kQueuedCommandWarning =
    "Warning...All dialog boxes must be exited and the analysis must be finished "
    "before the command '%s' can be executed";
inline constexpr const char* kSanityReportFileName = "Sanity.doc";

// Scale factors and units offered by the axis dialogs of the 2D plot, and the
// scale factors of the attribute plots. Texts are the program's bytes
// (Windows-1252: 0xB0, octal 260, is the degree sign).
inline constexpr std::array<const char*, 11> kPlotScaleFactors = {"Auto", "None", "T", "G", "Meg", "K",
                                                                  "m",    "u",    "n", "p", "f"};
inline constexpr std::array<const char*, 37> kPlotUnits = {
    "Auto",     "None",       "%",      "\260C", "\260F",   "A",       "Amps",   "Amps/Meter",
    "Coulombs", "D",          "dB",     "dBV",   "dBW",     "Degrees", "F",      "Farads",
    "Gauss",    "H",          "Henrys", "Hertz", "Hz",      "J",       "Joules", "Mhos",
    "O",        "Oersteds",   "Ohms",   "R",     "Radians", "Seconds", "Secs",   "Tesla",
    "V",        "V/Sqrt(Hz)", "Volts",  "W",     "Watts"};
inline constexpr std::array<const char*, 10> kAttributeScaleFactors = {"None", "T", "G", "Meg", "K",
                                                                       "m",    "u", "n", "p",   "f"};

// Defaults of the performance-function sheet.
struct PerformanceFunctionDefaults {
  std::int32_t count = 3;
  void* list = nullptr;
  std::array<char, 50> text{'1'};
  double number = 1.0;
  std::array<double, 2> pair{1.0, 1.0};
  double secondNumber = 2.0;
  std::array<std::string, 3> texts;
};

// ---- Constants computed once

struct ProgramConstants {
  double sqrt2;                // square root of 2
  double e;                    // e to the power 1
  double siliconPermittivity;  // F/cm
  double steppingStep;         // (15 - 5) x 0.001
  double halfPowerDecibels;    // |20 log10(0.5) / 2|, the 3 dB point
};
const ProgramConstants& GetProgramConstants();

// ---- The globals

class ProgramGlobals {
 public:
  ProgramGlobals();
  ProgramGlobals(const ProgramGlobals&) = delete;
  ProgramGlobals& operator=(const ProgramGlobals&) = delete;

  // Registries shared with the core (program-wide there).
  SourceNameTable& sourceNames;
  DocList& openDocuments;  // walk under sys::GlobalLock::DocumentList
  std::vector<CWnd*> openDialogs;

  // Commands that arrived while a dialog was open or an analysis ran; idle
  // time runs the first (kQueuedCommandWarning tells the user).
  std::vector<std::string> queuedCommands;
  // Models already warned about in a temperature warning.
  CachedStringList modelWarnings;

  // ---- Window placements
  // 96 records in table order, then the end record (null name).
  const std::array<WindowPlacementEntry, kWindowPlacementCount + 1>& Placements() const {
    return placements_;
  }
  // Values of a named placement (ignoring case), null when none.
  std::int32_t* FindPlacement(const char* name);
  // Factory settings: every placement "not placed yet", the main window's too.
  void ApplyFactoryPlacements();
  // Resets to -1 every rectangle no wider than 100 or no higher than 50, and
  // every placement whose left-top corner lies on no monitor or less than 10
  // pixels inside the right or bottom edge of that monitor's work area.
  void ValidatePlacements();
  // Writes or reads the section body (the caller handles the section line,
  // as a section-handler table does); after reading, ValidatePlacements.
  int ExchangeWindowPositions(CProfileFile& file);
  // The main window's own place (left, top, right, bottom), kept by the
  // window layer outside the table; -1 values: not placed yet.
  std::array<std::int32_t, 4> mainWindowPlacement{-1, -1, -1, -1};

  // ---- Fixed tables
  std::array<SidePanelEntry, 4> sidePanels;
  std::array<CommandBuilderEntry, 5> commandBuilders;

  // ---- Settings with start values
  std::string language = "AUTO";  // "AUTO": the system's language decides
  std::string componentEditorGroup = "Main";
  PerformanceFunctionDefaults performanceDefaults;
  bool titleBlockShapes;    // false: the title-block extension is not the shape extension
  bool shapeLibraryShapes;  // true

  // ---- Lists of last used texts (kRecentListDefinitions order)
  // index: a RecentListIndex.
  CRecentList& RecentList(int index) { return *recentLists_[static_cast<std::size_t>(index)]; }
  CExprHistory expressionHistory{kExpressionHistoryCapacity, kExpressionHistoryPrefix, kRecentListMaximum};

  // ---- Files, closed and empty
  CTextFile sanityReport;
  CTextFile batchOutput;
  CProfileFile batchCommands;
  CTextFile clipboardListFile;
  CBinFile simulationState;

  // ---- Lists
  CachedStringList pageSectionNames;
  std::array<CachedStringList, 10> batchLists;
  CachedStringList steppingCaseNames;
  std::vector<std::string> batchTexts;
  // The program clipboard's item lists; their owners install the free callbacks.
  std::array<CNodeList, 3> clipboardLists;

  // ---- Records made with their owners' constructors
  FontDesc defaultFont;
  TextStyle defaultTextStyle;
  std::array<PerformanceFunctionRecord, 2> performanceRecords;
  CompEditorState componentEditor;
  std::array<PlotPropertyDefaults, 3> plotProperties;
  // The performance plots' (0) and FFT windows' (1) defaults: the ten
  // curve styles new rows take by index; as constructed until the
  // preferences publish theirs.
  std::array<PrefPlotDefaults, 2> prefPlotDefaults;
  FFTParameters prefPlotFft{13};
  PrefAnalysisDefaults prefAnalysisDefaults;
  // By kNumOut2D, kNumOutPerformance, kNumOutFft; zero until the
  // preferences set their factory values and read the settings file.
  std::array<NumericOutputOptions, 3> numericOutputDefaults{};
  LEDColorTable ledColors4{4};
  LEDColorTable ledColors3{3};
  LEDColorTable ledColors2{2};
  OptimizerState optimizer{1};
  SpiceExportSettings spiceExport;
  std::array<CurveStyle, 8> attributeCurveStyles;
  CurveStyle limitCurveStyle;

 private:
  void InitPlacements();

  std::array<std::array<std::int32_t, 4>, kWindowPlacementCount> placementValues_;
  std::array<WindowPlacementEntry, kWindowPlacementCount + 1> placements_;
  std::vector<std::unique_ptr<CRecentList>> recentLists_;
};

// The one instance, made on first use (before start-up reads the settings).
ProgramGlobals& GetProgramGlobals();

}  // namespace orvx
