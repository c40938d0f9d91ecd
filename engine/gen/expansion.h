// What every component expansion callback shares: binding a device record to
// its part, internal nodes and their names, the small auxiliary devices
// (series and shunt resistors, inductors, zero-volt sources), attribute
// evaluation with its reports, the generation notes and the node
// connectivity table.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/devices/source_kinds.h"

namespace orvx {

class CThread;
class CDevice;
class CNewError;
struct DrawingItem;
struct GivenValue;
struct ModelRecord;
struct PartBinding;
struct SourcePos;
struct TextParameter;

inline constexpr int kMsgPartWithoutName = 10841;
inline constexpr int kMsgInstanceTemp = 10869;
// Component type numbers (row + 1) the framework itself tells apart.
inline constexpr int kTypeDiode = 5;
// Standard attributes the framework reads.
inline constexpr std::uint64_t kAttrIdPower = 59;
inline constexpr std::uint64_t kAttrIdIoModel = 7;
inline constexpr std::uint64_t kAttrIdDataPoints = 105;
// Model type of digital I/O models.
inline constexpr int kModelTypeIo = 31;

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

// The part's MODEL (attribute 7: its I/O MODEL) through the definitions of
// the section (-1: the current one), looked up with that section current as a model of the
// type's default model type (type 31 for attribute 7) in the section's
// models, then in the model libraries. The model's entry index, or -1: a
// name that names no model is no error here (code stays 0); a definition
// error is reported and gives 15055.
int BindModelByName(CThread& context, int section, DrawingItem* part, std::uint64_t attribute, int* code);
// The same for a name the part's MODEL is to hold, looked up as if it held
// it: the attribute is left as it is.
int BindModelNamed(CThread& context, int section, DrawingItem* part, const std::string& name, int* code);

// Stores a copy of the text as a text-valued parameter. 0, or 15002.
int SetTextParameter(CThread& context, std::string_view text, TextParameter& parameter);
// A non-empty attribute's text through the definitions into the parameter;
// an empty result is dropped. 0 or the definitions' code.
int ReadOptionalText(CThread& context, DrawingItem* part, TextParameter& parameter, std::uint64_t attribute);
// The evaluated NUMBER_OF_DATAPOINTS, truncated, in the fields given (left as
// they are when the attribute is empty). 0 or 15055 after a report.
int ReadDataPointCount(CThread& context, std::int32_t* first, std::int32_t* second, DrawingItem* part);

// Where a reported error lies, for the document to show it: kind 0
// nothing, 1 a drawing item, 2 a line of text, 3 a place without an item.
struct ErrorLocation {
  int kind = 0;
  const void* object = nullptr;  // the drawing item or the text line
  void* document = nullptr;      // the document that shows it
  int section = 0, page = 0, pageKind = 0;
  int line = 0, column = 0, sourceIndex = -1;
  bool suppressed = false;  // locating is off for this record
};
// The record used by reports that pass none; the first located report of a
// generation wins.
ErrorLocation& GlobalErrorLocation();
// Locates a drawing item (a part) or a text place in the record (the global
// one when none). Nothing for a null object, nor outside an analysis
// (no analysis kind) unless forced.
void SetErrorLocation(CThread& context, const DrawingItem* item, ErrorLocation* record = nullptr,
                      bool force = false);
void SetErrorLocation(CThread& context, const SourcePos* place, ErrorLocation* record = nullptr,
                      bool force = false);

// Services of the stepping, tolerance and document layers that expansion
// calls. The headless defaults: nothing is stepped, no document keeps a
// tolerance list, items and text places are located as they stand.
struct ExpansionHooks {
  // Stepped and Monte Carlo values of the part's parameters applied to a
  // new device of the type; 0 or a result code.
  std::function<int(CThread&, DrawingItem* part, CDevice* device, int typeNumber)> applySteppedValues;
  // The current values of a stepped "value.l" and "value.w" of the part:
  // bit 1 when L was set, bit 2 when W was.
  std::function<int(CThread&, DrawingItem* part, double* length, double* width)> steppedGeometry;
  // A row of the circuit document's tolerance list for a parameter of the
  // part (its "value"): the tolerance as written.
  std::function<void(CThread&, DrawingItem* part, std::string_view parameter, std::string_view text)>
      addPartTolerance;
  // The document side of the locators: map a part of an expanded macro or
  // a copied text back to what the user sees, open the file that shows it,
  // and fill the record. False leaves the record to the default.
  std::function<bool(CThread&, const DrawingItem* item, ErrorLocation& record)> locateItem;
  std::function<bool(CThread&, const SourcePos& place, ErrorLocation& record)> locateText;
  // The program runs a batch output file (nothing is located then).
  std::function<bool()> batchOutput;
  // The program's SPICE dialect preference.
  std::function<int()> spiceDialect;
};
ExpansionHooks SetExpansionHooks(ExpansionHooks hooks);
ExpansionHooks GetExpansionHooks();

// Reads instance parameters by template (ScanByTemplate); after an error
// the part becomes the error location.
int ScanPartTemplate(CThread& context, DrawingItem* part, const std::string& text, const char* pattern,
                     std::span<void* const> outputs);
inline int ScanPartTemplate(CThread& context, DrawingItem* part, const std::string& text, const char* pattern,
                            std::initializer_list<void*> outputs) {
  return ScanPartTemplate(context, part, text, pattern,
                          std::span<void* const>(outputs.begin(), outputs.size()));
}
// A model of the compact-model kit without a registered creator: the
// build has no kit, so the part is refused with a clear message (15055).
int ReportMissingKit(CThread& context, DrawingItem* part, int modelType);
// Initial values read by a template ("IC=%t[,%t...]"): the values into
// out, a bit per given one into givenBits.
void KeepInitialValues(const GivenValue* values, int count, double* out, std::int32_t* givenBits);
// The stepping hook: stepped and Monte Carlo values applied to a new device.
int ApplySteppedValues(CThread& context, DrawingItem* part, CDevice* device, int typeNumber);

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
