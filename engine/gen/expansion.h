// What every component expansion callback shares: binding a device record to
// its part, internal nodes and their names, the small auxiliary devices
// (series and shunt resistors, inductors, zero-volt sources), attribute
// evaluation with its reports, the generation notes and the node
// connectivity table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvx {

class CThread;
class CDevice;
class CNewError;
struct DrawingItem;
struct ModelRecord;
struct PartBinding;

inline constexpr int kMsgPartWithoutName = 10841;
inline constexpr int kMsgInstanceTemp = 10869;
// Component type numbers (row + 1) the framework itself tells apart.
inline constexpr int kTypeDiode = 5;
// Source kinds of auxiliary sources.
inline constexpr int kSourceKindVoltage = 30;
inline constexpr int kSourceKindCurrent = 11;
// Standard attribute POWER.
inline constexpr std::uint64_t kAttrIdPower = 59;

const PartBinding* FindPartBinding(const CThread& context, const DrawingItem* part);

// Links device and part, checks and registers the part's name and reads the
// POWER attribute (empty: 1.0 for a diode, 0.1 otherwise). Without a device
// (macros, subcircuits) only the name is checked and registered. 0, 15002
// or 15055 after a report.
int BindDevice(CThread& context, CDevice* device, int typeNumber, ModelRecord* model, void* owner,
               DrawingItem* part);

// Names node `node` by the part's PART attribute and the suffix in the
// part's scope; a taken name gets "_1", "_2" ... The entry's index in the
// node-name table goes to index. 0 or 15002.
int MakeNodeName(CThread& context, DrawingItem* part, std::string_view suffix, int node, int* index);
// Raises the node counter and returns the new number; when code is still
// 0, names the node (MakeNodeName's result goes to code).
int NewInternalNode(CThread& context, DrawingItem* part, std::string_view suffix, int* code);

// Auxiliary devices owned by another device, shown as its sub-device
// `name`. Null with 15002 in code when memory runs out.
CDevice* AddAuxResistor(CThread& context, double resistance, int node1, int node2, int* code, CDevice* owner,
                        const char* name, int option = 0);
CDevice* AddAuxInductor(CThread& context, double inductance, int node1, int node2, int* code, CDevice* owner,
                        const char* name);
CDevice* AddAuxCapacitor(CThread& context, double capacitance, int node1, int node2, int* code,
                         CDevice* owner, const char* name);
// sourceKind 30 voltage, 11 current.
CDevice* AddAuxSource(CThread& context, int sourceKind, double value, int node1, int node2, int* code,
                      CDevice* owner, const char* name);

// The attribute's text through the definitions, evaluated. Nothing when code
// is already non-zero; an evaluation error is reported ("Attribute:") and
// code becomes 15055.
double EvaluatePartAttribute(CThread& context, DrawingItem* part, std::uint64_t attribute, int* code);

// The generation notes: lines "PART: text" each ended by CR LF.
std::string& GenerationNotes();
// Appends message `id` (its "%W" mark removed, line feeds as blanks) for the
// part, unless the context is a secondary run context.
void AddWarningLine(CThread& context, DrawingItem* part, int id);
// TEMP= given on a part: message 10869 once a generation (when enabled),
// a generation-notes line every time.
void WarnInstanceTemp(CThread& context, DrawingItem* part);
// Clears the once-per-generation TEMP flag (generation start).
void ResetInstanceTempWarning();
// The "SPICE3 TEMP" warning preference; on by default.
void SetInstanceTempWarningEnabled(bool on);

// 0 and 15002 pass through; any other code is reported (naming the
// attribute when one is known) and gives 15055.
int ReportExpansionError(CThread& context, int code, DrawingItem* part, const char* attribute);
int ReportExpansionException(CThread& context, const CNewError& error, DrawingItem* part, int attribute);

// Registers the expansion callbacks built so far with the component-type
// table and the circuit's function-name test with the field scanner.
void InstallExpansionHandlers();

// Node connectivity: pass 0 counts a link for both nodes, pass 1 enters
// each in the other's list once. PrepareNodeLinks sizes the lists between
// the passes; NodeNeighbours gives a node's list (ended by -1).
void AddNodeLink(CThread& context, int pass, int nodeA, int nodeB);
void PrepareNodeLinks(CThread& context);
const std::int32_t* NodeNeighbours(const CThread& context, int node);

}  // namespace orvx
