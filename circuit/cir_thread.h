// The schematic facet of a simulation context: the circuit's drawing items
// and grid texts, its sections and pages with the current section and page of
// each pane, its macro instances and the per-section generation records.
// Everything here runs in the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/bom_settings.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/info_page.h"
#include "circuit/node_names.h"
#include "circuit/node_numbering.h"
#include "circuit/sections.h"
#include "circuit/warning_groups.h"
#include "circuit/worst_case_settings.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/profile/number_format.h"
#include "core/profile/value_records.h"
#include "core/source_names/source_names.h"

namespace orvx {

class CCirView;
class RunTextChange;
class CCirDoc;
struct AnalysisSettings;
struct ResultWindows;

// Document kinds of the context.
inline constexpr int kDocSchematic = 1;
inline constexpr int kDocSpiceText = 2;

// {page record, pane, section, page index} of the current pane.
struct PageRef {
  CircuitPage* page;
  int pane;
  int section;
  int pageIndex;
};

// One entry of the label-rename list of a paste or step.
struct RenameRecord {
  char* oldText;
  char* newText;
  std::int32_t start;
  std::int32_t end;
};

class CCirThread {
 public:
  CCirThread();
  virtual ~CCirThread();
  CCirThread(const CCirThread&) = delete;
  CCirThread& operator=(const CCirThread&) = delete;

  // ---- Context fields --------------------------------------------------
  int documentKind = kDocSchematic;
  CCirDoc* document = nullptr;
  CCirView* view = nullptr;  // the document's active view; null without one
  int contextIndex = 0;      // secondary contexts (above 0) borrow text windows
  int fileNameIndex = -1;    // source-name index stamped on new objects

  CNodeList items;      // DrawingItem, creation order
  CNodeList gridTexts;  // GridTextItem
  // The layouts of the warning texts, one group per warning name.
  std::vector<WarningGroup> warningGroups;

  std::int32_t sectionCount = 0;
  CircuitSection* sections = nullptr;
  std::int32_t currentSection[kPaneCount] = {};
  std::int32_t firstSectionTab[kPaneCount] = {};
  std::int32_t paneCount = 1;
  std::int32_t activeSection = -1;
  std::int32_t renumberFlag = 0;
  // Wires need clean-up: 1, or 3 for the walking mode that connects crossings.
  std::int32_t wireCleanUpRequest = 0;
  void RequestWireCleanUp() { wireCleanUpRequest = 1; }

  MacroInstance* instances = nullptr;
  std::int32_t instanceCount = 0;

  // Per-section generation arrays, one entry per section.
  DefinitionTable* definitionTables = nullptr;
  ModelBinding* modelBindings = nullptr;
  void** sectionPointers = nullptr;
  std::int32_t* sectionWords = nullptr;
  std::int32_t helperCount = 0;

  RenameRecord* renameList = nullptr;
  std::int32_t renameCapacity = 0;
  std::int32_t renameCount = 0;

  // A grid-text formula that fails shows "Error" with the reason.
  bool showFormulaErrors = true;
  // The reason the last formula evaluation failed; empty when none is known.
  std::string lastErrorMessage;
  // A formula box was met on the page last shown.
  bool formulaBoxesPresent = false;

  // ---- Context operations (virtual in the simulation context) ----------
  // A grid text / an item of a kind, made the way the document kind wants.
  virtual GridTextItem* CreateGridText();
  virtual DrawingItem* CreateItem(int kind);

  // ---- Drawing items -------------------------------------------------------
  DrawingItem* NewItem(int kind);
  ComponentItem* NewComponent();
  WireItem* NewWire();
  GraphicObjectItem* NewGraphicObject();
  BusItem* NewBus();
  DrawingItem* NewItemByTable(int kind);
  DrawingItem* NewItemInInstance(int kind, int instance);
  GridTextItem* NewGridTextInInstance(int instance);
  // Unlinks and frees one item / every item and grid text.
  void DeleteItem(DrawingItem* item);
  void FreeAllObjects();

  int ContainsObject(const void* pointer) const;
  DrawingItem* GetTopLevelOwner(DrawingItem* item) const;
  // Whether the item takes part in the circuit; section -1 accepts all.
  bool IsComponentEnabled(const DrawingItem* item, int section) const;
  bool IsItemActiveInMacro(const DrawingItem* item, int section) const {
    return IsComponentEnabled(item, section);
  }
  bool IsGridTextEnabled(const GridTextItem* text, int section) const;
  ComponentItem* FindComponentAt(int section, const char* part, GridPoint position,
                                 const ComponentDef* def) const;
  GraphicObjectItem* FindFormulaObjectAt(int section, const char* text, GridPoint position) const;
  // The first component of the macro instance (1 the top level, -1 any)
  // whose part name is name, ignoring case; null when none.
  const ComponentItem* FindPartByName(const char* name, int instance) const;
  int GetEffectiveType(const ComponentItem* item) const;
  // Interns the path as a source name and stamps its index on the circuit
  // and all its objects.
  void SetFileNameIndex(const char* path);

  // Counts selected objects (1 items, 2 grid texts, 8 attribute texts).
  int CountSelected(int flags, void** last) const;
  // Selects (select true) or deselects; 1 when any bit changed.
  int SetSelection(int section, int page, int flags, bool select);
  GridPoint GetSelectionOrigin() const;
  void ApplyShapeGroup(ComponentItem* item, const std::vector<std::string>& groups);
  void ApplyShapeGroups(const std::vector<std::string>& groups);

  // ---- Attributes ----------------------------------------------------------
  AttributeNode* AddAttribute(DrawingItem* item);
  AttributeNode* SetAttribute(DrawingItem* item, AttributeId identity, const char* text, bool takePageFont);
  void ApplyPageFont(DrawingItem* item, AttributeNode* node);
  void RemoveWarnings();
  void RemoveAllTransientAttributes();

  // ---- Grid texts --------------------------------------------------------
  GridTextItem* NewGridText();
  GridTextItem* NewGridTextOnPage();
  void DeleteGridText(GridTextItem* text);
  GridTextItem* FindGridTextByName(const char* name) const;
  int GridTextNameExists(int section, const char* name) const;
  GridTextItem* FindGridTextAt(int section, const char* text, GridPoint position) const;
  int HasDuplicateGridText(const GridTextItem* text) const;
  int NewRenameList();
  void FreeRenameList();
  // Renumbers a label made by a paste or step; 0 or kErrOutOfMemory (text kept).
  int RenumberPastedLabel(GridTextItem* text);
  // Renames a node label through the rename list: a name renamed before
  // takes the same new name, any other the next free number of its stem
  // (recorded for the labels after it). 0 or kErrOutOfMemory (text kept).
  int ApplyNodeRename(GridTextItem* text);
  void RenameClashingDefines();
  int RenameDefineIfClashing(int section, const char* statement);

  // ---- Sections and pages as seen by the active view -------------------
  CircuitSection* GetSections(int* count) const;
  CircuitSection* GetSectionsOf(int instance, int* count) const;
  CircuitSection* GetSection(int section) const;
  CircuitPage* GetSectionPages(int section, int* count) const;
  CircuitPage* GetSectionPagesOf(int instance, int section, int* count) const;
  CircuitPage* GetPage(int section, int page) const;
  int GetSectionCount() const;
  int GetPageCount(int section) const;
  const char* GetSectionName(int section) const;
  int IsSectionEnabled(int section) const;
  int CountSchematicPages(int section) const;
  int CountTextPages(int section) const;
  // Level of the macro instance the active view shows (1 the circuit).
  int ShownInstance() const;
  bool ShowsMacroInstance() const;
  // Whether the instance, or an instance enclosing it, is password protected
  // (its own mark, or the file it comes from was read as a protected file);
  // with ownOnly the instance alone is tested. Scopes 0 and 1 never are.
  bool IsMacroChainFlagged(int instance, bool ownOnly = false) const;
  // The outermost password-protected instance of the chain from instance
  // up to the circuit (what an output may name of anything inside it), or
  // 0 when none of them is protected.
  int OutermostProtectedInstance(int instance) const;

  int GetCurrentPane() const;
  int GetCurrentSectionOfView(int pane) const;
  int GetCurrentSection() const { return GetCurrentSectionOfView(GetCurrentPane()); }
  CircuitSection* GetCurrentSectionRecordOfView(int pane) const;
  CircuitSection* GetCurrentSectionRecord() const { return GetCurrentSectionRecordOfView(GetCurrentPane()); }
  int GetCurrentPageIndexOfView(int pane) const;
  int GetCurrentPageIndex() const { return GetCurrentPageIndexOfView(GetCurrentPane()); }
  CircuitPage* GetCurrentPageOfView(int pane) const;
  CircuitPage* GetCurrentPage() const { return GetCurrentPageOfView(GetCurrentPane()); }
  int GetCurrentPageTypeOfView(int pane) const;
  int GetSectionPageIndex(int section, int pane) const;
  void SetSectionPageIndex(int pane, int section, int page);
  int SetCurrentSectionOfView(int pane, int section);
  void GetPageRef(PageRef* ref) const;
  bool HasMultipleSections() const;
  int IsSectionInView(int section) const;
  int GetActiveSectionIndex() const;
  CircuitSection* GetActiveSectionRecord() const;
  int GetActiveSectionIndexOf(int instance) const;
  CircuitSection* GetActiveSectionOf(int instance) const;
  int GetCurrentSchematicPage(int section) const;
  int GetCurrentTextPage(int section) const;
  void RememberPage(int section, int page);
  void RememberCurrentPage(int section);
  void RepairRememberedPage(int section, std::int32_t* slot, int wantedKind);
  void ReleaseTextPage(int section, int page);
  CTxtEdit* GetShownTextWindow() const;

  int FindFirstSchematicPage(int section) const;
  int FindTextPageIndex(int section) const;
  int FindInfoPage(int instance, int section) const;
  int FindTextPageByName(int section, const char* name) const;
  int FindTextPage(int section) const;
  int FindModelsPage(int section) const;
  int FindSubcktPage(int section) const;
  CTxtEdit* GetTextPageWindow(int section) const;
  int FindSectionByName(const char* name, int all) const;
  bool SectionNameExists(const char* name) const;
  int FindFirstMainSection() const;
  // The first section not marked hidden, -1 when none.
  int FindFirstVisibleSection() const;
  int FindFirstMainSectionOfView() const;

  // ---- Structure changes -------------------------------------------------
  int SetSectionCount(int n);
  int ResizeSectionHelpers(int newCount, int oldCount);
  int SetPageCount(int section, int n);
  // Index of the new section / page; -1 when the array could not grow
  // (nothing changed).
  int AppendMacroSection(const char* name);
  // A macro section marked hidden: there for the macro parts that call it.
  int AddHiddenSection(const char* name);
  int AddPage(int section, int type, const char* name, bool open);
  // Index of the inserted page, or -1 (nothing changed).
  int InsertPage(int section, int position, int type, const char* name, bool command);
  int FindOrAddPage(int section, int type, const char* name);
  // A Macro section at position (its pages Main, Text and Models), named
  // name or "Macro n"; with command an undo step and the section made
  // current in the focus pane. Its index, or -1 (nothing changed).
  int InsertMacroSection(int position, const char* name, bool command);
  // Deletes a page or a section with what lies on it, after asking when
  // anything does; 1 deleted, 0 not (declined or not valid).
  int DeletePage(int section, int page);
  int DeleteSection(int section);
  // Moves a page of a section, or a top-level section, from its index to
  // the gap before target (count: after the last) as one undo step, with
  // everything that refers to it; 1 moved.
  int MovePage(int section, int from, int target);
  int MoveSection(int from, int target);
  void OpenTextPageWindow(int section, int page);
  // Virtual: the simulation context also empties its definition table.
  virtual void ClearSectionDefinitions(int section);
  void DeleteSectionItems(int section);
  void RepairPageIndexes();
  // Gives the first Main section (as seen by the active view) the title of
  // the document's file, or of the macro's file; 1 when it changed.
  int SyncMainSectionName();
  // 0, kErrOutOfMemory, or -1 when the instance or section index is not valid
  // (nothing changed).
  int BuildMacroInstanceSections(int instance, int section);
  int SwapSnapshotSections();
  CTxtEdit* TakeSnapshotTextWindow();
  void InvalidateTabBars();
  // Creates the windows of every Text and Info page (scroll bars hidden)
  // when a view is attached.
  void OpenAllTextPageWindows();
  void FreeSections();
  // Makes a new macro-instance slot (the instance array starts with the
  // unused slot 0 and the top-level slot 1); its index, or -1.
  int AddMacroInstance(int kind, const char* name, CCirThread* macroCircuit);

  // Text of a Text or Info page: its window's text, else its saved text.
  static std::string GetPageText(const CircuitPage& page);
  static int SetPageText(CircuitPage& page, const std::string& text);

  // 25 vertical scroll-bar widths: a new section's page tab area.
  static int DefaultTabSize();

  // ---- Node numbering ------------------------------------------------------
  NodeNumberingState numbering;
  // Renumbers when needed; 0 or a reported error (15055).
  int UpDateTheNodes(bool force, bool rereadDefinitions, int instance, int section);
  // Numbers numbering.currentSection of numbering.currentInstance.
  int NumberSectionNodes();
  // Builds the section's node table from the pins' numbers (start null), or
  // appends entries for start and the items after it to a table of
  // entryCount entries. 0 or kErrOutOfMemory.
  int FixUpNodes(NodeGrid* grid, int section, int instance, DrawingItem* start, int entryCount);
  void NumberBuses();
  void NumberBusesOfActiveSection();
  void CopyNodeOffsets(int section, int instance, const SchematicNode* oldTable, int oldCount);
  // A node label of the current section and instance with this text.
  GridTextItem* FindNodeLabel(const char* name) const;
  // Makes room for entry `index` and 9 more (new entries not made); 0 or
  // kErrOutOfMemory.
  int GrowNodeTable(CircuitSection* section, int index);

  // ---- Node names ----------------------------------------------------------
  NodeNameTable nodeNames;
  int FindNodeNameEntry(int number, int instance, int nodeClass) const;
  const char* GetNodeFullName(int number, int instance, int nodeClass) const;
  const char* GetNodeNameAtPoint(int number, int instance, int nodeClass, bool strip) const;
  const char* GetNodeNameByNumber(int number, int instance, int nodeClass, bool strip) const;
  // GetNodeNameByNumber of every number from 0 to count - 1 in one walk of
  // the table (a listing of every node would walk it once per node).
  std::vector<const char*> NodeNamesByNumber(int count, int instance, int nodeClass, bool strip) const;
  // The table entry behind each of those names (null where there is none).
  std::vector<const NodeNameEntry*> NodeEntriesByNumber(int count, int instance, int nodeClass) const;
  const char* StripNodeNamePrefix(const char* name, int instance, bool strip) const;
  int FindNodeNameIndex(const char* name, int scope, int nodeClass) const;
  int FindNodeNumber(const char* name, int scope, int nodeClass) const;

  // ---- Part names and default attributes ---------------------------------
  // Writes the next default part name of the section for a component type
  // and advances its counter; the length written.
  int MakePartName(int section, char* buffer, int size, int type);
  int MakeBusName(int section, char* buffer, int size);
  void NotePartNumber(DrawingItem* item);
  void ResetPartCounters(int section);
  void ClearPartCounters(int section);
  AttributeNode* AddPartName(DrawingItem* item);
  void AddDefaultAttributes(ComponentItem* item, const char* powerNode, const char* groundNode,
                            const char* firstText, const char* modelText, const char* ioModelText,
                            const ComponentDef* library, int flags, bool forced);
  void AddMissingDefaultAttributes(ComponentItem* item, int flags);
  void AddAllDefaultAttributes(ComponentItem* item);
  void AssignPackage(ComponentItem* item, bool fromLikeParts);
  ComponentItem* PlaceComponent(GridPoint point);
  void CompleteNewComponent(ComponentItem* item);

 private:
  void FreeSectionHelpers();
  int NewSectionPageName(int section, int type, std::string* name) const;
};

// Undo record of a circuit document: a labelled snapshot of its sections
// and of every top-level drawing item and grid text (kind 12), or the copy
// of one object (kind 7), with the window's split and pane state.
struct CircuitUndoRecord : UndoRecord {
  CircuitSection* sections;
  std::int32_t sectionCount;
  std::int32_t activeSection;
  std::int64_t selStart, selEnd;
  CNodeList itemSnapshot;   // DrawingItem copies
  CNodeList textSnapshot;   // GridTextItem copies
  DrawingItem* objectCopy;  // kind 7 of an item (owned)
  GridTextItem* textCopy;   // kind 7 of a grid text (owned)
  std::int32_t splitterX, splitterY;
  std::int32_t paneSections[4];
  std::int32_t panePages[4];
  // The analyses' texts a rename rewrote with the step (owned; null none).
  RunTextChange* runTexts;
};
// Free callback of the record: the label, the section copies, the object
// snapshots and copies, the analyses' texts.
void FreeCircuitUndoRecord(CNode* node);
// Sets up the record's two snapshot lists: record sizes of items and grid
// texts, appended at the back, their free routines, the circuit's stamp.
void InitUndoSnapshotLists(CircuitUndoRecord* record, std::int32_t stamp);
// Copies every section of the circuit (pages and their texts included) and
// the current section into the record; 0 or kErrOutOfMemory (then the
// record holds whatever was made, freed with it).
int SnapshotSections(const CCirThread& circuit, CircuitUndoRecord* record);
// Exchanges the circuit's sections with the record's copies: the live page
// editors move to the restored Text and Info pages (text, first line and
// selection from the pages), and the pages that go into the record keep
// their texts without editors.
void ExchangeSections(CCirThread& circuit, CircuitUndoRecord* record);

// Tool bar of a window: its side (0 Left, 1 Top, 2 Right, 3 Bottom) and the
// state of each tool the window has.
struct ToolEntry {
  std::int32_t commandId = -1;
  std::int32_t state = 0;
};
struct ToolState {
  std::int32_t position = 0;
  std::vector<ToolEntry> entries;
};

// The tool a new circuit window starts with: placing components.

// Grid types of the circuit window.

// How the circuit window looks, kept in [Schematic], [Tools] and [Printer].
struct CircuitWindowLayout {
  std::int32_t firstSectionTab[kPaneCount] = {};
  std::int32_t splitterX = 0;
  std::int32_t splitterY = 0;
  std::int32_t gridType = kCmdGridNone;
  std::int32_t gridUser = 10;  // 1 to 500
  // Graph-paper step, even, 2 to 500; not stored with the file.
  std::int32_t graphPaper = 6;
  std::int32_t calcRMS = 0;
  std::int32_t calcAVG = 0;
  std::int32_t calcPeak = 0;
  std::int32_t calcVoltage = 0;
  std::int32_t displayMeasure = 0;  // 0 Last, 1 RMS, 2 Average, 3 Peak
  std::int32_t shareScales = 1;
  ToolState tools;
  // Print flags per analysis kind (files before 8.0).
  std::int32_t autoTile[6] = {};
  std::int32_t blackBorder[6] = {};
};

// The transfer-function settings of a circuit: whether results exist, the
// output expressions, the input source, and the result text (placed or
// not, its position in drawing units; 0,0 not placed).
inline constexpr int kTransferFunctionOutputs = 10;
struct TransferFunctionSettings {
  std::int32_t resultPresent = 0;
  std::string outputs[kTransferFunctionOutputs];
  std::string inputSource;
  std::int32_t placeText = 0;
  std::int32_t textPosition[2] = {0, 0};
};

// Document-wide settings the circuit file keeps in [Circuit] (and, in files
// before 6.0, [FontAndColor] and [Window Placement]).
inline constexpr int kAnalysisWindowKinds = 6;
inline constexpr int kDisplaySwitchCount = 10;
struct CircuitFileSettings {
  WindowPlacement circuitPlacement{};
  std::int32_t windowId = 0;
  GraphicStyle defaultObjectPen{0, 0xF000000, 1, 0, 10};
  FontDesc defaultObjectFont{};
  std::int32_t applyBorderToText = 0;
  std::int32_t applyFillToText = 0;
  // NodeVoltageFormat, PathDelayFormat, WarningFormat, GridTextFormulaFormat.
  FormatSpec numberFormats[4]{};
  WindowPlacement analysisPlacements[kAnalysisWindowKinds]{};
  WindowPlacement probePlacements[kAnalysisWindowKinds]{};
  std::int32_t spiceType = 19605;
  std::int32_t titleBlockBorder = 0;  // 0 none, 1 "Mult", 2 "One"
  std::int32_t titleBlock = 0;
  // Show Nodes, Voltages, Current, Power, Condition, Pin Connections,
  // Connection Warnings, Cross, Attribute Text, Grid Text.
  std::int32_t show[kDisplaySwitchCount] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
  CircuitWindowLayout layout;
  TransferFunctionSettings transferFunction;  // [TF]
  // [WorstCase]: the operating-point target's block (the simulation
  // context's) and those of the transient, AC and DC documents, by
  // WorstCaseTarget; [WCTolerance]: the circuit's tolerance table.
  WorstCaseSettings worstCase[kWorstCaseTargets];
  ToleranceTable tolerances;
};

// Most undo steps a circuit of that many top-level items keeps: each step
// copies the whole circuit, so about 100,000 item copies at most, between 10
// and 200 steps.
int UndoStepLimit(int itemCount);

// The headless half of a circuit or SPICE text document.
class CCirDoc : public CDoc {
 public:
  explicit CCirDoc(int documentKind);
  ~CCirDoc() override;

  CCirThread circuit;
  std::vector<std::string> shapeGroups;  // ordered shape-group list
  int changeCount = 0;                   // edits told through OnCircuitChanged
  bool modified = false;                 // changed since the last save or load
  bool loading = false;
  bool hidden = false;
  CCirDoc* sourceDocument = nullptr;  // a hidden copy: the open document it copies
  // The password the document was opened or protected with (kept scrambled);
  // while it holds one, saves write the protected form.
  ScrambledText password;
  // Read from a protected file without an accepted password.
  bool locked = false;
  // Version of the file it was read from, or is written as (major << 16 | minor).
  std::uint32_t fileVersion = 0xb0001;
  std::uint32_t componentLibraryVersion = 0;
  std::uint32_t shapeLibraryVersion = 0;
  double zoom = 1.0;  // the current zoom of the panes
  // Every schematic page prints at one scale (the page print dialog's
  // same-scale box); not stored with the file.
  int printSameScale = 0;
  // While set, grid-text formulas keep what they show.
  bool formulaSuspended = false;
  // The schematic shows values of the last run: node values, device
  // voltages, and a third kind; cleared by the next edit.
  std::int32_t runValuesShown[3] = {0, 0, 0};
  // Anchors of the grid texts that carry the three marker flags, recorded
  // when they move; -1 until then.
  std::int64_t markerPositions[3] = {-1, -1, -1};
  CircuitFileSettings fileSettings;
  // What the Info page shows ([InfoPage]); new documents take the program
  // defaults of their kind.
  InfoPageFlags infoPageFlags{};
  // The layout of the circuit's bill of materials ([BOM]).
  BomSettings bom;
  // Settings of the analysis windows by analysis kind (0-7); null where the
  // circuit has no window of that kind.
  std::unique_ptr<AnalysisSettings> analyses[8];
  AnalysisSettings* Analysis(int kind) const {
    return kind >= 0 && kind < 8 ? analyses[kind].get() : nullptr;
  }
  AnalysisSettings* EnsureAnalysis(int kind);
  // The FFT, Monte Carlo, 3D and performance windows; null until one is made.
  std::unique_ptr<ResultWindows> resultWindows;
  // The document the circuit's analyses run on, with the limits and plot
  // rows its file keeps: made by a higher layer when first needed and ended
  // through the deleter given with it, before the circuit's items go.
  std::shared_ptr<void> runDocument;
  // The parameter sliders of the document's analyses (eight lists), made
  // by the layer that owns them when first needed.
  std::shared_ptr<void> sliders;

  // Undo steps are recorded only while this is set (a document without a
  // view records them too).
  std::int32_t undoEnabled = 1;
  // Split positions of the window (0: not split).
  std::int32_t splitterX = 0, splitterY = 0;
  // Part-name and text changes of copies made by the last operation that
  // recorded them (old, new).
  std::vector<std::pair<std::string, std::string>> renameMap;

  // A labelled snapshot (kind 12) of the sections, every top-level drawing
  // item and grid text, the split and pane state; 0, kErrOutOfMemory, or
  // the copy's code (15055, already reported). No record stays behind on
  // failure.
  int SaveUndo(const char* label) override;
  // Applies a kind-12 record by exchanging the circuit's objects, sections
  // and pane state with it: the same call undoes and redoes.
  void RestoreUndo(UndoRecord* record) override;
  // Kind 7: a copy of one drawing item or grid text of the circuit.
  void SaveObjectUndo(void* object, const char* label) override;
  // Puts the copy of the current kind-7 record in the object's place; the
  // record keeps the object that was there.
  void RestoreObjectUndo(void* object) override;
  // Copies the split positions and the pane sections and pages into the
  // current record.
  void SaveViewUndo();
  // The editing engine: copies, moves, turns or deletes objects between
  // the circuit, the internal clipboard, a named-clipboard entry and the
  // current undo record as the operation word says (object_operations.h).
  // Grid offsets count eight drawing units each. The objects taken; *result
  // 0, or 15055 after a reported copy failure.
  // The document base's form: the same engine without grid offsets or turns.
  int ApplyToObjects(int panel, int dx, int dy, int op, int mask, int* result) override;
  int ApplyToObjects(void* reserved, int gridDx, int gridDy, int dx, int dy, int turns, int op, int mask,
                     int* result);
  // Trims the list to the step limit, then appends as every document does.
  void AddUndoRecord(int recordKind, const char* label) override;
  // Frees the oldest records while the list holds more than the limit; a
  // freed current record leaves nothing current.
  void TrimUndoList();
  void OnCircuitChanged() { ++changeCount; }
  // After every edit: the document is modified and its nodes are to be
  // numbered again; values of the last run shown on the schematic go, and
  // when any run display is on the view is refreshed (16440 while a mouse
  // operation is under way, else 56), unless a right-button drag is.
  void DocumentChanged();
  // The document's selection operations (items 1, grid texts 2, attribute
  // texts 8), forwarded to its circuit.
  int CountSelected(int flags, void** last) const override { return circuit.CountSelected(flags, last); }
  // TOFRONT (mode 2) and TOBACK (mode 1) on the selected drawing items, then
  // the selected grid texts, of the circuit's current data.
  void BringSelectionToFront(int mode) override;
  int SetSelection(int section, int page, int flags, bool select) {
    return circuit.SetSelection(section, page, flags, select);
  }
  CircuitUndoRecord* CurrentUndoRecord() const { return static_cast<CircuitUndoRecord*>(currentUndo); }
  void ForgetViewObjects();
};

// New documents with their default sections and pages; null when memory ran
// out. A circuit: "Main" with Main (schematic), Text, Models (Text) and Info;
// a SPICE text document: "Main" with Text and Info.
CCirDoc* NewCircuitDocument();
CCirDoc* NewSpiceTextDocument();

// Selected objects of one category (1 items, 2 grid texts, 8 attribute
// texts); 0 for any other type. The last one met is stored in *last.
int CountSelectedItems(const CCirDoc* document, int type, void** last);

// The AutoRun batch command is enabled only when no analysis and no batch
// is running and the topmost circuit or text window holds a text document.
bool IsAutoRunEnabled(bool analysisRunning, bool batchRunning, const CDoc* topmost);

// 1 when a component of an open circuit document uses a definition of this
// name (case ignored).
int IsDefinitionUsed(const char* name);
// Shape groups of every open circuit document and the program's default list
// brought in line with the loaded libraries; then every component's shape.
void RefreshShapeGroupLists();
void RefreshAllComponentShapes();

}  // namespace orvx
