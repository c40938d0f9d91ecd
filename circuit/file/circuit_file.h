// The circuit file: opening (classification by the first line, the [Main]
// header, every section through the section table), the section handlers of
// the schematic (components, attributes, wires, graphic objects, grid texts,
// sections, pages, text areas, circuit settings) and saving (fixed section
// order by target version, a numbered temporary file swapped in with a backup).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/section_file_context.h"
#include "core/version/program_version.h"

namespace orvx {

struct AnalysisSettings;
struct PlotPage;
struct ResultWindow;

// ---- Option bits of an open (`OpenFlags`)
inline constexpr std::uint32_t kOpenKeepPositions = 0x2;
inline constexpr std::uint32_t kOpenRefuseProtected = 0x4;
inline constexpr std::uint32_t kOpenNoObjects = 0x8;
inline constexpr std::uint32_t kOpenSkipDefinitions = 0x10;
inline constexpr std::uint32_t kOpenRefuseVersion4 = 0x20;
inline constexpr std::uint32_t kOpenRestorePlacement = 0x40;
inline constexpr std::uint32_t kOpenQuiet = 0x80;
inline constexpr std::uint32_t kOpenPlainRenumber = 0x100;
inline constexpr std::uint32_t kCircuitOpenNoRecent = 0x200;
inline constexpr std::uint32_t kOpenRestorePlacementFresh = 0x400;
inline constexpr std::uint32_t kOpenNoRecent2 = 0x800;
inline constexpr std::uint32_t kOpenHidden = 0x2000;
inline constexpr std::uint32_t kOpenNoAnalysisWindows = 0x4000;
inline constexpr std::uint32_t kOpenNoMacroConversion = 0x8000;
inline constexpr std::uint32_t kOpenNoRefresh = 0x20000;
inline constexpr std::uint32_t kOpenNoTextReopen = 0x40000;
// The file's definitions are not taken into the import libraries (a read
// that only looks at the file, such as a search of files on disk).
inline constexpr std::uint32_t kOpenNoImport = 0x100000;
// The set used to read a macro's circuit for its parameter list.
inline constexpr std::uint32_t kOpenMacroParameters = 0xE1A2;
// Missing components are listed only when none of these is set.
inline constexpr std::uint32_t kOpenNoMissingList = 0x2 | 0x20 | 0x80 | 0x100 | 0x2000 | 0x4000 | 0x8000;

// ---- Result codes and message ids
inline constexpr int kErrNotCircuitFile = 15009;
inline constexpr int kErrUnknownVersion = 15021;
inline constexpr int kErrUnknownFileKind = 15022;
inline constexpr int kErrPasswordRefused = 13509;
inline constexpr int kMsgConvertingVersion4 = 13503;
inline constexpr int kMsgVersion4Refused = 13505;
inline constexpr int kMsgShapeLookedUpAgain = 13507;
inline constexpr int kMsgNewerMajorVersion = 13512;
inline constexpr int kMsgTextAfterText = 13513;
inline constexpr int kMsgPositionsMoved = 15026;
inline constexpr int kMsgComponentsNotFound = 15080;
inline constexpr int kMsgLoadingCircuit = 17888;

// ---- Versions
inline constexpr std::uint32_t kCircuitVersionCurrent = 0xB0001;         // 11.01
inline constexpr std::uint32_t kCircuitVersionFirstSectioned = 0x50014;  // 5.20
inline constexpr const char* kProgramVersionText = kProgramVersion;

// ---- Positions
inline constexpr std::int32_t kLargestCoordinate = 256000;  // 0x3E800
inline constexpr std::int32_t kRepairedCoordinate = 80;

// Sanity limits of counts read from files: far above anything a real circuit
// holds, low enough that a damaged number never forces a huge allocation.
inline constexpr int kMaxFileSections = 10000;
inline constexpr int kMaxFilePages = 10000;
inline constexpr int kMaxAutoMacroPins = 10000;
inline constexpr std::int64_t kMaxEmbeddedImageBytes = 256LL << 20;

// Library versions a circuit version implies (written for targets from 10.0,
// taken when a file lacks the keys).
struct LibraryVersions {
  std::uint32_t component;
  std::uint32_t shape;
};
LibraryVersions LibraryVersionsOf(std::uint32_t circuitVersion);

// The reading and writing context of one circuit file.
class CircuitFileContext : public SectionFileContext {
 public:
  CircuitFileContext();
  ~CircuitFileContext() override;
  // The document the file is read into or written from (also its circuit).
  void AttachDocument(CCirDoc* document);

  CCirDoc* cirDoc = nullptr;
  std::string path;
  // Filled by [Main].
  bool fileTypeAccepted = false;
  bool largerScreen = false;
  // [Main]'s NLCnt and TXCnt: the drawing items and grid texts the file
  // holds (-1: not given); what was read short of them was lost.
  std::int32_t announcedItems = -1;
  std::int32_t announcedTexts = -1;
  std::uint32_t componentVersion = 0;
  std::uint32_t shapeVersion = 0;
  // Notes of the load.
  bool positionsMoved = false;
  bool textAreaWarned = false;
  std::vector<std::string> missingComponents;
  // Pairs (image id of this file, row of the image table).
  std::vector<std::pair<std::int32_t, std::int32_t>> imageIdMap;
  // Read from this text instead of the file (a copy of an open document).
  const std::string* memoryText = nullptr;
  // The section written for targets before 9.0.
  int writeSection = 0;
  // The tool bar that a [Tools] section belongs to: the window whose
  // section came last (null: the section is skipped and not written).
  ToolState* currentTools = nullptr;
  // The result window whose sub-sections ([Tools], [APage], [AObject], its
  // curves) come next, with its kind; null after any other section.
  ResultWindow* currentWindow = nullptr;
  int currentWindowKind = 0;
  // The analysis window read last, whose [APage] and [AObject] sections
  // follow it (its kind is analysisKind); null after any other section.
  AnalysisSettings* currentAnalysis = nullptr;
  // Set when [Schematic] gave the circuit window's scale: the per-pane
  // scales of the pages read after it then leave the window's scale alone.
  bool schematicScaleRead = false;
  // The line of the file the last key came from (for messages).
  int LineNumber() const { return lineNumber; }

  std::uint32_t OpenFlags() const { return readOptions; }
  bool Has(std::uint32_t bits) const { return (readOptions & bits) != 0; }
};

// ---- Section table
inline constexpr int kCircuitSectionCount = 57;
// Name of entry i (0-based) of the table.
const char* CircuitSectionName(int index);
// Handler of the sections owned by other parts of the program (definitions,
// buses, analysis settings, result windows ...): registered by section index;
// an unregistered section is skipped when read and not written.
using CircuitSectionHandler = std::function<int(CircuitFileContext&)>;
void RegisterCircuitSectionHandler(int index, CircuitSectionHandler handler);
// Calls the handler of entry index for the context's direction.
int CallCircuitSection(CircuitFileContext& file, int index);
// Called once every section of a file is read into a document (before its
// modified flag is restored): a layer that keeps views of the plain records
// takes what sections read late (such as [Stepping]) into its documents.
using CircuitLoadedHandler = std::function<void(CircuitFileContext&)>;
void SetCircuitLoadedHandler(CircuitLoadedHandler handler);
// Called after the sections of a file are read into a document, whether or
// not the read succeeded: the layer that imports the file's definitions
// into the import libraries saves them there.
void SetCircuitImportHandler(CircuitLoadedHandler handler);
// Gives a bus read from a file its line names from its label (the schematic
// editor's name lists); without one buses keep the lines the file counted,
// unnamed.
using BusLabelReader = std::function<void(BusItem*)>;
void SetBusLabelReader(BusLabelReader reader);
// Called before the sections of a document are written (a file or its
// text): a layer that keeps the records' values in documents of its own
// (the plot documents the limits dialog edits) gives them back first, so
// what the user changed there is what the file keeps.
void SetCircuitSavingHandler(CircuitLoadedHandler handler);
// Dispatches every section of the file through the table.
int BuildCircuitSectionTable(CircuitFileContext& file);

// Section indexes used by the writer.
enum CircuitSectionIndex : int {
  kSecMain = 0,
  kSecCompDef,
  kSecShapeDef,
  kSecTitleBlockDef,
  kSecComp,
  kSecAttr,
  kSecWire,
  kSecBus,
  kSecNodeOffsets,
  kSecConditionOffsets,
  kSecGridText,
  kSecObject,
  kSecCircuit,
  kSecFontAndColor,
  kSecWindowPlacement,
  kSecFlag,
  kSecSection,
  kSecPage,
  kSecTextArea,
  kSecInfoPage,
  kSecWarning,
  kSecTransient,
  kSecAC,
  kSecDC,
  kSecDistortion,
  kSecHmDistortion,
  kSecImDistortion,
  kSecStability,
  kSecAnalysis,
  kSecMonteCarloOptions,
  kSecMonteCarlo,
  kSecGraph3D,
  kSecPerformance,
  kSecDistNumOut,
  kSecPerformanceWaveForm,
  kSecFFT,
  kSecFFTWaveForm,
  kSecPrinter,
  kSecAPage,
  kSecAObject,
  kSecLimits,
  kSecPane,
  kSecWaveForm,
  kSecSchematic,
  kSecStepping,
  kSecOptimize,
  kSecWatch,
  kSecBreakpoint,
  kSecDSP,
  kSecTF,
  kSecWCTolerance,
  kSecWorstCase,
  kSecTools,
  kSecBOM,
  kSecSlider,
  kSecOPMethods,
  kSecMeasurements,
};

// ---- Handlers of this layer
int ReadWriteMainSection(CircuitFileContext& file);
int ReadWriteCompSection(CircuitFileContext& file);
int ReadWriteAttrSection(CircuitFileContext& file);
int ReadWriteWireSection(CircuitFileContext& file);
int ReadWriteBusSection(CircuitFileContext& file);
int ReadWriteObjectSection(CircuitFileContext& file);
int ReadWriteGridTextSection(CircuitFileContext& file);
// "Warning": the layout of each warning name's schematic text.
int ReadWriteWarningSection(CircuitFileContext& file);
int ReadWriteCircuitSection(CircuitFileContext& file);
int ReadWriteFontAndColorSection(CircuitFileContext& file);
int ReadWriteWindowPlacementSection(CircuitFileContext& file);
int ReadWriteSectionSection(CircuitFileContext& file);
int ReadWritePageSection(CircuitFileContext& file);
int ReadWriteTextAreaSection(CircuitFileContext& file);
// Window layout: the circuit window ([Schematic], followed by the circuit's
// [Tools] when writing), the tool bar of the current window, and the print
// flags of files before 8.0.
int ReadWriteSchematicSection(CircuitFileContext& file);
int ReadWriteToolsSection(CircuitFileContext& file);
// "BOM": the circuit's bill-of-materials layout, written only when present;
// skipped when read from files before 8.0 or with kOpenNoAnalysisWindows.
int ExchangeBomSection(CircuitFileContext& file);
int ReadWritePrinterSection(CircuitFileContext& file);
// "InfoPage": the Info page's ten switches; not written before 11.0.
int ExchangeInfoPageSection(CircuitFileContext& file);
// The "View" word of files before 9.0: show options, title block and grid.
std::uint32_t MakeViewFlagsWord(const CCirDoc& doc);
// Applies the bits a file of that version carries in the word.
void ApplyViewFlagsWord(CCirDoc& doc, std::uint32_t word, std::uint32_t fileVersion);

// ---- Item conventions
// Unless kOpenKeepPositions: a coordinate outside 1..256000 becomes 80 and
// the load notes that positions were moved.
void ValidateItemPosition(CircuitFileContext& file, std::int32_t* x, std::int32_t* y);
bool IsRotationOutOfRange(long rotation, std::uint32_t openFlags);
void ClampAttributeOffset(AttributeNode* attribute);
// The first free value-text record of a part (flags 0), made when none is
// free while the part has fewer than kMaxConditionOffsets; *slot -1 when
// the part has no room. 0 or kErrOutOfMemory.
inline constexpr int kMaxConditionOffsets = 32;
int TakeFreeOffsetRecord(ComponentItem* part, int* slot);
// The "Condition Offsets" section of files before 9.0: one "Offset" line
// ("%s,%d,%d,%d,%d,%d": part name, flags, anchor x, anchor y, offset x,
// offset y) per value text the user moved. Later versions keep them with
// the component (COff), so nothing is written for them; any version reads.
int ReadWriteConditionOffsets(CircuitFileContext& file);
// "Component '%.50s' Not Found", cut to 49 characters, as the TEXT attribute.
void AddNotFoundText(CCirThread& circuit, ComponentItem* component, const char* name);
// Grid steps of a wire end: truncated (other items round, GridSteps).
std::int32_t GridTruncated(std::int32_t v);

// A stored zoom snapped to the zoom steps {16, 8, 4, 8/3, 2, 4/3, 1, 2/3,
// 0.5, 0.25} (by hundredths, truncated); 1.0 when it is none of them.
double SnapZoomScale(double value);

// ---- Object vocabulary
int ObjectTypeFromName(const char* name);  // 0 for an unknown name
const char* ObjectTypeName(int type);      // null for an unknown code
bool IsFillableObjectType(int type);
// Style words of a "Style" value into the style word, weight and pattern.
void ParseStyleWords(const char* text, std::uint16_t* style, std::uint8_t* weight, std::uint8_t* pattern);
std::uint16_t EndPointFromName(const char* name);    // 0 when unknown
std::uint16_t BeginPointFromName(const char* name);  // 0 when unknown
int PlacementFromName(const char* name);             // unknown: 3 ("BottomRight")
const char* PlacementName(int placement);
const char* FillPatternName(int pattern);   // null for "no pattern"
int FillPatternFromName(const char* name);  // -1 when unknown
// Pen keys of objects and grid texts; 1 when the key was taken.
int ReadObjectPenKey(CircuitFileContext& file, ItemStyle* style, const char* key, const char* value);

// ---- Embedded pictures
// The run-length hex text of bytes, and its decoder (appends to out, never
// past capacity).
std::vector<std::string> EncodeImageData(const unsigned char* bytes, std::size_t count);
void DecodeImageData(std::vector<unsigned char>& out, std::size_t capacity, const char* text);
void ClearImageIdMap(CircuitFileContext& file);

// ---- Reading
// Classification of the first line: 0 (the file is positioned for its
// reader), 15009, 15021, 13509, or a read error. *version gets the version.
int CheckCircuitFileFormat(CircuitFileContext& file, bool probe, int* passwordFile);
// Repairs an item's section and page indexes (see the file format notes).
void EnsureSectionAndPage(CCirThread& circuit, std::int32_t* section, std::int32_t* page);
// Reads the file into an open circuit document; result code (reported unless
// quiet). The document keeps nothing of a failed read.
int LoadCircuitDocument(CCirDoc* document, const char* path, std::uint32_t openFlags);
// The same over a text in memory (name stands for the file in messages).
int LoadCircuitDocumentFromText(CCirDoc* document, const char* name, const std::string& text,
                                std::uint32_t openFlags);
// A new circuit document read from path, or null (*result says why).
CCirDoc* OpenCircuitDocument(const char* path, std::uint32_t openFlags, int* result);

// A hidden copy of an open circuit document for macro use: its own sections,
// pages, items and texts (nothing shared, so either may close first),
// pointing back to the source. Null when it cannot be made (*result says why).
CCirDoc* CloneCircuitDocument(CCirDoc* source, std::uint32_t openFlags, int* result);

// True when an open document of that path is a circuit document, or the
// file is named as a circuit file (".cir") and its first line is not of an
// unknown version; a circuit-named file that cannot be read also counts.
// *passwordFile is set for a protected file.
bool IsCircuitFile(const char* path, int* passwordFile);

// The old token layout (4.0, 5.00 to 5.03) is read by its own reader
// (old_circuit_format.h); another may stand in for it, null restores it.
using OldCircuitReader = std::function<int(CircuitFileContext&)>;
void RegisterOldCircuitReader(OldCircuitReader reader);

// ---- Writing
int WriteCircuitFile(CCirDoc* document, const char* path, std::uint32_t targetVersion, unsigned flags);
int SaveCircuitFileCurrent(CCirDoc* document, const char* path, unsigned flags);
// The whole file of a target version into text (CR LF line ends).
int WriteCircuitText(CCirDoc* document, std::uint32_t targetVersion, std::string* text);
int SwapInSavedFile(const std::string& temporaryPath, const std::string& finalPath);
std::string BackupFileName(const std::string& path);
void WriteDrawingItems(CircuitFileContext& file);

}  // namespace orvx
