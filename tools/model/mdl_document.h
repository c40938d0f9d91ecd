// The model program document: parts (one device of one part type with its
// model parameter values), each with the graphs of its data-sheet curves
// (points, measurement conditions, fit settings and the last fit results),
// the fixed catalogue of graphs per part type, the mapping of part types to
// model types, and the binary .mdl file that stores it all. Headless: the
// window shows a document but owns none of this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"
#include "engine/context/plot_states.h"
#include "tools/optimizer/methods/optimizer_settings.h"

namespace orvx {

struct ComponentDef;

class CBinFile;
struct ParameterNameTable;

// Part types.
enum MdlPartType : std::int32_t {
  kMdlDiode = 0,
  kMdlBipolar = 1,
  kMdlMosfet = 2,
  kMdlJfet = 3,
  kMdlOpamp = 4,
  kMdlCore = 5,
  kMdlUser = 6,
};
inline constexpr int kMdlPartTypes = 7;
inline constexpr int kMdlStandardTypes = 6;
inline constexpr int kMdlMaxGraphs = 10;
inline constexpr int kMdlMaxSlots = 20;
inline constexpr int kMdlMaxPoints = 1001;
inline constexpr int kMdlIdleMethod = 4;
inline constexpr std::int32_t kMdlFileVersion = 0xa0004;
inline constexpr int kMdlDocumentKind = 4;
// A file whose version or contents this reader does not accept.
inline constexpr int kErrFormatNotAccepted = 15009;

// Commands that create a part of a type.
// The part-type commands in menu order.
inline constexpr int kMdlPartTypeCommands[] = {kCmdMdlDiode, kCmdMdlNpn,   kCmdMdlPnp,    kCmdMdlNmos, kCmdMdlPmos,
                                               kCmdMdlNjfet, kCmdMdlPjfet, kCmdMdlOpamp, kCmdMdlCore};

// ParamRef flags the model program reads.
inline constexpr std::uint32_t kRefFitted = 0x10;
inline constexpr std::uint32_t kRefLiteral = 0x40;
inline constexpr std::uint32_t kRefFixed = 0x200;

inline constexpr const char* kNoGraphNameText = "<double click to supply graph name>";
inline constexpr const char* kDoubleClickText = "<double click>";

// A graph's parameter: the index into the part's values (standard parts: the
// model type's parameter array; user parts: the shared value array), a fixed
// text that holds it out of the fit, the name and (user graphs) the circuit
// parameter it sets.
struct MdlSlot {
  std::int32_t index = 0;
  bool hasFixedText = false;
  std::string fixedText;
  std::string name;
  ParamRef ref;
};

struct MethodResult {
  std::int32_t method = 0;
  double error = 0;
  double extra = 0;
};

// One catalogue entry: the leading block every standard graph copies.
struct MdlGraphTemplate {
  const char* name;
  std::int32_t logFlags;  // bit 0 y logarithmic, bit 1 x logarithmic
  std::int32_t xFromY;
  std::int32_t style;       // 0 curve, 1 table, 2 two points, 3 single value
  std::int32_t columnKind;  // 0 none, 1 one value, 2 x and y, 3 x, y and z
  std::int32_t fittedCount;
  const char* conditionNames[3];
  std::int32_t signs[4];  // x, y for polarity 1, then for polarity 2
  double ranges[4];       // x min, y min, x max, y max
  const char* xText;
  const char* yText;
  const char* zText;
  const char* slots[kMdlMaxSlots];  // parameter names, null-terminated list
};

// Catalogue of a standard part type (0 to 5); null for others.
const MdlGraphTemplate* GraphCatalogue(int partType, int* count);
int CatalogueGraphCount(int partType);
// Default first two condition values of graph i of part type t.
double DefaultConditionValue(int partType, int graph, int which);

struct MdlGraph {
  MdlGraph();

  std::string name;
  std::int32_t logFlags = 0;
  std::int32_t xFromY = 0;
  std::int32_t style = 0;
  std::int32_t columnKind = 0;
  std::int32_t fittedCount = 0;
  std::string conditionNames[3];
  std::int32_t signs[4] = {1, 1, 1, 1};
  double defaultRanges[4] = {};
  std::string xText, yText, zText;
  std::int32_t paramCount = 0;
  std::vector<MdlSlot> slots;
  std::int32_t curveCount = 0;
  std::int32_t shown = 1;
  std::int32_t manualScale = 0;
  std::int32_t pointCount = 0;
  std::vector<double> x, y, z;
  double conditions[3] = {};
  std::string rangeTexts[4];  // x min, x max, y min, y max; at most 19 characters
  std::int32_t localSettings = 1;
  std::int32_t logError = 0;
  OptimizerSettings settings{1};
  std::vector<MethodResult> results;
  std::int32_t runningMethod = kMdlIdleMethod;
  std::int32_t startTick = 0;
  std::int32_t evaluationCount = 0;
  std::int32_t plotFlag = 1;
  std::string circuitFile;
  std::int32_t analysisIndex = -1;
  ParamRef conditionRefs[3];
  double curveExtents[4] = {};
  double axisTransform[8] = {};

  // A new user graph: texts, column kind by the analysis, 20 empty slots.
  void InitSlots(bool user);
  // The catalogue's leading block, with the slots resolved in modelType.
  void CopyTemplate(const MdlGraphTemplate& t, int modelType);
  // The settings in force: the graph's own or the program's global ones.
  const OptimizerSettings& EffectiveSettings() const;
  void ResetMethodResults();
  // Arrays of the point count (at least one element), z for three columns.
  int AllocateData();
  int ResizePoints(int oldCount);
  int CountConditions() const;
  bool MethodApplies(int method, int partType, int graphIndex) const;
  // The recorded error of list entry `index` with `format`, or `text` when
  // that method does not apply to the graph.
  std::string FormatMethodResult(const char* format, const char* text, int index, int partType,
                                 int graphIndex) const;
};

struct MdlPart {
  std::int32_t type = 0;
  std::int32_t polarity = 1;
  std::int32_t coreUnits = 0;  // nonzero: SI units
  std::string name, source, memo, author;
  std::vector<double> values;
  std::int32_t valueCount = 0;  // user parts
  std::int32_t graphCount = 0;
  std::vector<MdlGraph> graphs;
  // Set while a user part is written into a library: the component of the
  // macro written for it (or none) and the model type written (-1 none).
  const ComponentDef* macroDef = nullptr;
  std::int32_t writtenModelType = -1;

  bool IsUser() const { return type == kMdlUser; }
  MdlGraph* GetGraph(int index);
  const MdlGraph* GetGraph(int index) const;
  int CreateGraphs();
  int AllocateGraphData();
  int GetParameterCount() const;
  void AllocateValues();
  void SetDefaultConditions();
  void ClearPointCounts();
  // Equal-named parameters of graphs with the same test circuit share one
  // value; slot indices are renumbered and the value array resized, values
  // kept by name.
  void BuildSharedParameterIndex();
  bool IsSlotActive(int graph, int slot) const;
  // Copies the graph's parameters between the work vector and the part's
  // value array (toPart true: vector to part), after zeroing the tiny
  // series resistances the graph fits.
  void TransferParameters(int graph, bool toPart, double* vector, double* partValues) const;
  std::string GetParameterName(int graph, int slot) const;
};

// Appearance record: colour and font.
struct MdlAppearance {
  ColorValue colour = 0;
  FontDesc font;
};

struct MdlToolButton {
  std::string command;
  std::int32_t value = 0;
};

class CMDLDoc {
 public:
  CMDLDoc();
  CMDLDoc(const CMDLDoc&) = delete;
  CMDLDoc& operator=(const CMDLDoc&) = delete;

  MdlPart* AddPart();
  int IndexOfPart(const MdlPart* part) const;
  int PartCount() const { return static_cast<int>(parts.size()); }
  MdlPart* Part(int i) {
    return i >= 0 && i < PartCount() ? parts[static_cast<std::size_t>(i)].get() : nullptr;
  }
  void FreeParts();
  // Back to the state of a new document before a load.
  void ResetForLoad();

  bool SelectFirstShownGraph();
  void ShowOnlyCurrentGraph();
  bool IsSingleRowGraph(int graph) const;
  void ForceSingleRow(int graph);

  // Reads the whole file: 0 or a result code; on a code the document holds
  // no parts. The status prompt shows "Converting file %s" for old files.
  int ReadFile(const std::string& path);
  // Writes version 10.4 through a temporary file and one rename: 0, 15055
  // after a reported open failure, or the write's code (the old file kept).
  int WriteFile(const std::string& path);
  // The document's load: reset, read, the first part current when the file
  // named none. A failure is reported with the path and the document left
  // empty; 0 or the code.
  int LoadFile(const std::string& path);
  int SaveFile(const std::string& path) { return WriteFile(path); }

  std::vector<std::unique_ptr<MdlPart>> parts;
  MdlPart* currentPart = nullptr;
  std::int32_t currentGraph[kMdlPartTypes] = {};
  std::int32_t shownFlags[kMdlPartTypes][kMdlMaxGraphs] = {};
  double workValues[kMdlMaxSlots] = {};
  std::int32_t fieldCount = 0;
  double percentError[kMdlMaxGraphs] = {};
  std::int32_t oneAtATime = 0;
  std::int32_t visibleRows = 0;
  std::int32_t layoutFlag = 1;
  MdlAppearance appearance[6];  // background, curve, points, grid, graph background, scale
  FormatSpec xFormat, yFormat, valueFormat;
  std::int32_t fileVersion = kMdlFileVersion;
  std::int32_t exportTarget = 1;
  char exportSeparator = ' ';
  std::string exportFile;
  std::int32_t toolbarSetting = 0;
  std::vector<MdlToolButton> toolbarButtons;
  bool modified = false;

 private:
  friend class MdlFileReader;
};

// Part type of a creating command, with the polarity; -1 for other ids.
int PartTypeOfCommand(int command, int* polarity);
// Model-type row of a part type and polarity; -1 for user parts.
int ModelTypeOfPart(int type, int polarity);
// Where a graph's shown flag lives: in the document per part type, or in
// the graph for user parts; null for a bad index.
std::int32_t* ShownFlagOf(CMDLDoc& doc, MdlPart& part, int graph);
std::string GetColumnHeading(const MdlPart& part, const MdlGraph& graph, int column);
std::string GetGraphMenuName(const MdlPart& part, const MdlGraph& graph);
// Copies a part into an empty one (another document's).
int CopyPart(MdlPart& target, const MdlPart& source);

// Shell sort of a graph's rows by key, the other columns and marks moving
// along; with coreFlag, rows whose third value is 2 sort descending. Returns
// the last gap; with a null key only the first gap.
int SortGraphPoints(int n, double* key, double* second, double* third, unsigned char* marks, bool coreFlag);

// The rows of a curve graph in order: by x, or for three columns by the
// third value and then by x within each run of equal third values (a core's
// descending branch, region 2, by falling H). Tables are left as typed.
void SortGraphData(const MdlPart& part, MdlGraph& graph);

// The model program's global optimizer settings (stored in the limits file).
OptimizerSettings& GlobalMdlSettings();

}  // namespace orvx
