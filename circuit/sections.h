// Sections and pages of a circuit. The first section is the Main section
// (the circuit itself); further ones are Macro sections holding macro
// definitions. Every page is a schematic, Text or Info page; Text and Info
// pages own one text-page editor each. The records live in plain arrays that
// grow by reallocation, so they hold plain fields only and hand their owned
// pointers over when moved.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"

namespace orvx {

class CCirThread;
class CDoc;
class INodeValueSource;

inline constexpr int kPaneCount = 4;

enum SectionType : std::int32_t { kSectionMain = 0, kSectionMacro = 1, kSectionPlaceholder = 2 };
enum PageType : std::int32_t { kPageSchematic = 0, kPageText = 1, kPageInfo = 2 };

inline bool IsTextPageType(std::int32_t type) { return type == kPageText || type == kPageInfo; }
// The text page a standard-value fit leaves its report in.
inline constexpr const char* kStandardValuesPage = "Standard Values";

// Print-out kinds that keep print-preview settings.
inline constexpr int kPrintPreviewKinds = 6;

// An on/off flag and four reals (margins or scale and offsets).
struct PrintPreviewSettings {
  std::int32_t on;
  double values[4];
};

struct CircuitPage {
  CircuitDisplaySettings display;
  std::int32_t Type;
  CTxtEdit* textWindow;  // owned; Text and Info pages only
  std::int32_t scrollX[kPaneCount];
  std::int32_t scrollY[kPaneCount];
  double Scale[kPaneCount];
  double secondScale[kPaneCount];
  std::int32_t workingValue;
  std::int32_t gridOriginX, gridOriginY;
  // The page's extent as last measured: in grid units, and in drawing units.
  Rect extentGrid;
  Rect extentRect;
  std::int32_t Print;
  double PrinterScale;
  double workingScale;
  std::int64_t workingValue64;
  char* Name;  // owned or the shared empty string
  std::int64_t copiedValues[3];
  PrintPreviewSettings printPreview[kPrintPreviewKinds];
  std::int32_t subRecord[4];
  std::int32_t Enable;
  char* savedText;  // a text page's text while held outside a window
  std::int32_t savedFirstLine;
  std::int64_t savedSelStart, savedSelEnd;
  std::int32_t copiedValue;
  char* pageData;  // text taken over from a macro circuit
  std::int32_t ownsData;
  CircuitObject* attached;  // owned
  // One printed sheet in drawing units at the page's print scale, as the
  // page borders show it; 0 until worked out from the printer again.
  std::int32_t sheetWidth, sheetHeight;

  // A free-standing page: all zero, then ResetState.
  void Construct();
  // Type 0, no window, scales 1.0, Print 1, Enable 1, empty name.
  void ResetState();
  void InitDisplaySettings();
  // Sets Type and (when given) the name, applies the defaults of the type
  // and document kind, and gives a Text or Info page an editor object.
  // 0 or kErrOutOfMemory.
  int SetType(int documentKind, int type, const char* name);
  int CopySettings(const CircuitPage& source);
  int CopyWithText(const CircuitPage& source);
  int MoveFrom(CircuitPage& source);
  void Free();
  const char* GetName() const;
};

// Node-table entry kinds and flags.
inline constexpr std::int32_t kNodeAnalog = 0;
inline constexpr std::int32_t kNodeDigital = 1;
inline constexpr std::int32_t kNodeNotMade = 86;
inline constexpr std::uint16_t kNodeLabelled = 0x800;
inline constexpr std::uint8_t kInterfaceAtoD = 1;
inline constexpr std::uint8_t kInterfaceDtoA = 2;

// One entry of a section's node table, indexed by node number (entry 0
// stands for ground and is never made). Node numbering fills it.
struct SchematicNode {
  double value[2];                      // last value shown (real, imaginary)
  std::int32_t referenceX, referenceY;  // drawing position of the first pin met
  std::int32_t kind;                    // 0 analog, 1 digital, kNodeNotMade
  std::int32_t sequence;                // order made (1, 2 ...): index of the node's run value
  std::int32_t number;                  // an interface entry: the analog node it is tied to
  std::int32_t page;                    // -1 when the reference part has style flag 0x10
  std::int32_t offsetX, offsetY;        // user offset of the drawn number
  std::uint16_t flags;                  // bit 0 selected, 0x800 a node label names the node
  std::uint8_t interfaceKind;           // 0 none, 1 analog-to-digital, 2 digital-to-analog
  std::uint8_t labelAbove;              // the drawn label sits above its point, not centred on it
  std::uint8_t roundBox;                // the label's box has rounded corners
  Rect labelRect;                       // where the label was last drawn

  // Texts drawn at the node: the number with its interface suffix, and the
  // value (trailing zeros trimmed) when the entry has a sequence number.
  void FormatName(std::string* numberText, std::string* valueText, bool showNumber, bool showValue,
                  INodeValueSource* values) const;
  // The value shown at the node: the run's value from the source when it
  // has one, else the stored value (a digital entry shows its state letter).
  // Not trimmed; false for an entry that shows no value (sequence below 0).
  bool GetValue(std::string* out, INodeValueSource* values) const;
};

// A used grid point of a numbered section (then one per attached node label).
// The records live in memory only; their coordinates have the grid's full
// range, so points far apart never fall together.
struct ConnectionPoint {
  std::int32_t x, y, page;
  std::uint8_t junction;   // 1 more than two ends meet; 3 a node label
  std::uint8_t open;       // 1 exactly one end
  std::int16_t reference;  // 1 a node's number is drawn from here
  std::uint8_t weight;     // largest wire weight at the point
};

// Highest part numbers used in a section: one counter per designator letter,
// one shared by longer and blank prefixes, one for bus names.
inline constexpr int kPartCounterShared = 26;
inline constexpr int kPartCounterBus = 27;
inline constexpr int kPartCounterCount = 28;

struct CircuitSection {
  char* Name;  // owned or the shared empty string
  std::int32_t Enable;
  std::int32_t textPage;       // remembered text page
  std::int32_t schematicPage;  // remembered schematic page
  std::int32_t FirstTab[kPaneCount];
  std::int32_t CurrentPage[kPaneCount];
  std::int32_t TabSize[kPaneCount];
  std::int32_t nodeCount;  // entries in use (the table has nodeCapacity)
  std::int32_t nodeCapacity;
  SchematicNode* nodeTable;
  std::int32_t analogNodeCount;    // of the last numbering
  std::int32_t nodesMade;          // entries made by the last numbering
  const char* unresolvedPinName;   // a special pin that found no label (not owned)
  DrawingItem* unresolvedPinPart;  // its component (not owned)
  ConnectionPoint* connectionPoints;
  std::int32_t connectionPointCount;
  std::int32_t partCounters[kPartCounterCount];
  CircuitPage* pages;
  std::int32_t pageCount;
  std::int32_t Type;
  // Held for the macro parts that call it, never shown as a tab of its own
  // (kept in memory only: read back it is a macro section like any other).
  std::int32_t Hidden;

  void Zero();
  // Connection points and the numbering's counts (the node table stays).
  void ClearNodeData();
  void FreeNodeTable();
  void FreeConnectionPoints();
  void FreePages();
  void Free();
  int CopyFrom(const CircuitSection& source);
  int CopyHeader(const CircuitSection& source, bool copyPages, bool clearNodeData);
  int FindPageByName(const char* name) const;
  const char* GetPageName(int page) const;
  bool ValidPage(int page) const { return page >= 0 && page < pageCount; }
};

// Frees every section of an array and the array itself.
void FreeSectionArray(CircuitSection** sections, std::int32_t* count);

// Per-section generation records (the definition table of the section's
// .DEFINE/.PARAM statements and its model bindings), kept in step with the
// section count.
struct DefinitionTable {
  CDoc* document;
  CCirThread* circuit;
  std::int32_t count;
  void Clear() { count = 0; }
};

struct ModelBinding {
  CCirThread* circuit;
  std::int32_t count;
  void Clear() { count = 0; }
};

// Macro-instance kinds with a meaning here.
inline constexpr int kInstanceInitialPage = 49;
inline constexpr int kInstanceCircuitTextDefaults = 22;

struct MacroInstance {
  std::int32_t kind;
  char* name;
  CCirThread* macroCircuit;  // null when the macro comes from SPICE text
  std::int32_t initialPage;
  std::int32_t shownSection;
  std::int32_t sectionCount;
  CircuitSection* sections;  // owned
  DrawingItem* owner;        // the component that instantiated it
  CNode* firstItem;
  CNode* firstGridText;
  std::int32_t sourceIndex;    // source-name index of the file the macro or subcircuit comes from
  std::int32_t protectedMark;  // the instance's text is password protected
  std::int32_t unlocked;       // the user gave the password of its file in this session
  CCirThread* textContext;     // context of the text document holding a subcircuit's text (not owned)
  std::int32_t firstLine;      // first line its Text page shows when opened
};

}  // namespace orvx
