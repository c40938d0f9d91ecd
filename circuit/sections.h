// Sections and pages of a circuit. The first section is the Main section
// (the circuit itself); further ones are Macro sections holding macro
// definitions. Every page is a schematic, Text or Info page; Text and Info
// pages own one text-page editor each. The records live in plain arrays that
// grow by reallocation, so they hold plain fields only and hand their owned
// pointers over when moved.
#pragma once

#include <cstdint>

#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"

namespace orvx {

class CCirThread;
class CDoc;

inline constexpr int kPaneCount = 4;

enum SectionType : std::int32_t { kSectionMain = 0, kSectionMacro = 1, kSectionPlaceholder = 2 };
enum PageType : std::int32_t { kPageSchematic = 0, kPageText = 1, kPageInfo = 2 };

inline bool IsTextPageType(std::int32_t type) { return type == kPageText || type == kPageInfo; }

// Print-out kinds that keep print-preview settings.
inline constexpr int kPrintPreviewKinds = 6;

struct PrintPreviewSettings {
  std::int32_t values[8];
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
  Rect firstRect;
  Rect secondRect;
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

  // A free-standing page: all zero, then ResetState.
  void Construct();
  // Type 0, no window, scales 1.0, Print 1, Enable 1, empty name.
  void ResetState();
  void InitDisplaySettings();
  // Sets Type and (when given) the name, applies the defaults of the type
  // and document kind, and gives a Text or Info page an editor object.
  // 0 or kOutOfMemory.
  int SetType(int documentKind, int type, const char* name);
  int CopySettings(const CircuitPage& source);
  int CopyWithText(const CircuitPage& source);
  int MoveFrom(CircuitPage& source);
  void Free();
  const char* GetName() const;
};

// One entry of a section's node table (node numbering fills it).
struct SchematicNode {
  std::int32_t number;
  std::uint16_t flags;  // bit 0 selected
  std::uint16_t reserved;
};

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
  std::int32_t nodeDataCount;
  std::int32_t nodeDataWords[3];
  std::int32_t* nodeData;
  CircuitPage* pages;
  std::int32_t pageCount;
  std::int32_t Type;

  void Zero();
  void ClearNodeData();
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
};

}  // namespace orvx
