// The component-type table: one row for every kind of part that can be placed
// and every digital primitive that netlist text can name. A row's index is the
// definition index that component definitions and files store, so rows are
// never reordered or reused; new kinds are appended.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;        // simulation context (netlist generation)
class ComponentItem;  // a placed part (circuit data model)

inline constexpr int kComponentTypeCount = 156;

// Operation that turns one placed part of a row into engine devices. The
// table stores the id; the owning layer registers the handler at start-up, so
// the catalog never links against netlist generation or the SPICE reader.
// Rows that share an operation share the id.
enum class GenerateOp : int32_t {
  kNone = 0,
  kBattery,
  kResistor,
  kInductor,
  kCapacitor,
  kDiode,
  kBipolar,  // NPN, PNP and their 4-pin and thermal variants
  kMosfet,   // NMOS, PMOS and their thermal variants
  kTransformer,
  kSpiceSource,  // ISpice, VSpice
  kSwitch,
  kPulseSource,
  kTline,
  kUserSource,
  kSineSource,
  kOpamp,  // registered by the SPICE reader
  kIsource,
  kMacroOrSubckt,
  kJfet,
  kControlledSource4,   // four-pin G, F, E, H
  kLaplaceSource,       // LF..., ZLF...
  kFunctionSource,      // NFI, NFV
  kTableSource,         // NT...
  kLaplaceTableSource,  // LT...
  kGaAsFet,
  kControlledSource2,  // two-pin G, F, E, H; registered by the SPICE reader
  kSSwitch,
  kWSwitch,
  kCore,
  kDigitalLed,
  kSevenSegment,
  kAnalogState,
  kSampleAndHold,
  kNPort,  // registered by the SPICE reader
  kAnimatedSpstSwitch,
  kAnimatedSpdtSwitch,
  kAnimatedDpstSwitch,
  kAnimatedTrafficLight,
  kAnimatedAnalogLed,
  kAnimatedMeter,
  kAnimatedAnalogBar,
  kAnimatedRelay,
  kAnimatedDcMotor,
  kTimer,
  kIgbt,
  kWavFileSource,
  kLoopGainProbe,
  kCount
};

// Device-class bits: a circuit quantity of the expression language applies to
// a part when the two masks share a bit.
enum DeviceClass : uint32_t {
  kClassResistor = 0x1,
  kClassCapacitor = 0x2,
  kClassInductor = 0x4,
  kClassDiode = 0x8,
  kClassBipolar = 0x10,
  kClassMosfet = 0x20,
  kClassGaAsFet = 0x40,
  kClassJfet = 0x80,
  kClassPulseSource = 0x100,
  kClassOpamp = 0x200,
  kClassSineSource = 0x400,
  kClassSpiceSource = 0x800,
  kClassUserSource = 0x1000,
  kClassTline = 0x2000,
  kClassControlledSource = 0x4000,
  kClassBranch = 0x8000,
  kClassDigital = 0x10000,
  kClassBattery = 0x20000,
  kClassAnimatedBranch = 0x40000,
  kClassTrafficLight = 0x80000,
  kClassRelay = 0x100000,
  kClassDcMotor = 0x200000,
  kClassSpdtSwitch = 0x400000,
  kClassDpstSwitch = 0x800000,
  kClassSwSwitch = 0x1000000,
  kClassIgbt = 0x2000000,
  kClassCore = 0x4000000,
  kClassWavSource = 0x8000000,
  kClassAnimated = 0x10000000,  // redraw the schematic during the run
};

// Bits of ComponentTypeEntry::flags. Data1 and Data2 are the two data values
// of a component definition.
enum ComponentFlag : uint32_t {
  kFlagData1Inputs = 0x1,
  kFlagData2Outputs = 0x2,
  kFlagData1Bits = 0x4,
  kFlagData2OutputsMemory = 0x8,
  kFlagData2Width = 0x10,
  kFlagData1Address = 0x20,
  kFlagElementCount = 0x100,  // last SPICE parameter counts the elements
  kFlagMarked = 0x1000,       // carried by a few rows; changes nothing
  kFlagOneParam = 0x2000,
  kFlagTwoParams = 0x4000,
  kFlagThreeParams = 0x8000,
  kFlagOneInput = 0x10000,
  kFlagTwoInputs = 0x20000,
  kFlagNInputs = 0x40000,
  kFlagEnable = 0x80000,
  kFlagOneOutput = 0x100000,
  kFlagMOutputs = 0x200000,
  kFlagModelOptional = 0x1000000,
  kFlagArrayForm = 0x10000000,  // pinScheme holds the single-gate row
};

// Pin schemes with a meaning beyond their names.
enum PinScheme : int32_t {
  kPinsNone = 0,
  kPinsConnector = 1,  // "PinA", "PinB"...: joins nodes, not a device
  kPinsNothing = 2,    // rows 0 and 47
  kPinsGate = 3,       // generated from the flags
  kPinsAdc = 17,
  kPinsDac = 18,
  kPinsStored = 12,  // listed one by one in the component definition
  kPinsNPort = 30,
};

// Rows that other layers name by number.
enum ComponentRow : int32_t {
  kRowNull = 0,
  kRowResistor = 2,
  kRowInductor = 3,
  kRowCapacitor = 4,
  kRowGround = 18,
  kRowJumper = 20,
  kRowMacro = 22,
  kRowBlank = 47,
  kRowSubckt = 49,
  kRowDigitalInput = 54,
  kRowDigitalOutput = 55,
  kRowAdc = 56,
  kRowDac = 57,
  kRowStim = 117,
  kRowCouplingCore = 123,
  kRowFstim = 124,
  kRowNPort = 136,
};

// Model-type row that every "I/O MODEL" attribute refers to ("UIO").
inline constexpr int32_t kIoModelType = 31;

struct ComponentTypeEntry {
  const char* prefix;            // designator prefix; " " for parts named "Part" and a number
  int32_t digitalKind;           // 0 analog, 1 digital primitive, 2 has digital pins
  int32_t pinClass;              // 0 analog pins, 1 digital pins, 2 decided per pin
  int32_t helpId;                // help topic, 0 for none
  GenerateOp generate;           // kNone for kinds that generate nothing themselves
  int32_t pinScheme;             // for array-form rows: the single-gate row
  int32_t modelType;             // model-type row, -1 for none
  uint32_t deviceClasses;        // DeviceClass bits
  int32_t pinCount;              // -1: from the definition (DefinitionPinCount)
  const char* name;              // "" for the three rows no list shows
  int32_t labelSlots;            // run-result label slots on the schematic
  uint32_t flags;                // ComponentFlag bits
  int32_t partCount;             // scratch counter (ResetPartCounts, CountPart)
  int64_t defaultAttributes[9];  // standard attribute indexes; 0 empty
  int16_t attributeHelpIds[9];   // description string per slot; 0 none
};

// The rows are constant-initialised, so they are complete before any start-up
// code runs; this only returns the scratch counters to their initial 0.
void InitComponentTypeTable();

// All rows in index order, for walking the table.
std::span<const ComponentTypeEntry, kComponentTypeCount> ComponentTypeTable();

// True for a definition index that names a row (0 to 155).
bool IsDefinitionIndex(int64_t index);

// Checked access for indexes that come from outside (files, libraries):
// an index outside 0-155 gives row 0 ("NULL"), which stands for no type.
const ComponentTypeEntry& ComponentTypeRow(int64_t index);

// --- Finding a row ----------------------------------------------------------

// Row indexes sorted by name without regard to case; built once, before any
// file is read (later calls return the same index).
std::span<const int32_t, kComponentTypeCount> BuildDefinitionNameIndex();

// Row of a component-definition name (any case); the old name "S_PORT" gives
// the N-port row. -1 when no row has the name (rows without a name are never
// found).
int FindDefinitionByName(std::string_view name);

// Row named by the type word of a SPICE digital-primitive statement: the first
// row with prefix "U" whose name equals the word exactly, -1 for none. An
// array-form row is returned as it is (ResolveArrayForm gives the part's row).
int FindPrimitiveByTypeWord(std::string_view word);

// For an array-form row, the single-gate row it replicates; any other row is
// returned unchanged.
int ResolveArrayForm(int row);

// First row whose prefix is exactly this letter (taken in upper case); -1
// for none.
int FindRowByDesignatorLetter(char letter);

// Rows that lists show (component editor, selector): non-empty name, no array
// form, in index order.
std::span<const int32_t> ListedDefinitions();

// --- Pins -------------------------------------------------------------------

// What a component definition contributes to its pins.
struct DefinitionPins {
  int definitionIndex = 0;
  int data1 = 0;
  int data2 = 0;
  // The definition's own pin list (pin scheme 12); names may be empty.
  std::span<const std::string> storedPinNames;
};

// Pin count of a definition: the row's fixed count, else computed from the
// flags, the pin scheme and the data values; -1 for data values out of range.
int DefinitionPinCount(const DefinitionPins& definition);

// Name of pin `pin` (from 0): stored names for pin scheme 12 ("????" when
// missing), otherwise generated from the row. Empty for a pin outside the
// definition's pins.
std::string DefinitionPinName(const DefinitionPins& definition, int pin);

// Fixed name of pin `pin` in pin schemes 4 to 34; empty where the scheme
// names no such pin.
std::string_view GetPinSchemeName(int scheme, int pin);

// Whether pin `pin` of a row is digital: 0 analog, 1 digital, 2 decided by
// the type character stored with the pin in the definition (macro, subckt).
int PinClassOf(int row, int pin);

// --- Attributes and models ----------------------------------------------------

// True when one of the row's nine default-attribute slots holds the key.
bool DefinitionHasAttribute(int definitionIndex, int64_t key);

// Keys of the attributes a new part of the row receives, in order: "PART"
// first (not for ground and blank text), then the filled slots in slot order.
// A jumper receives none.
std::vector<int64_t> NewPartAttributes(int definitionIndex);

// Attribute that holds the name of a part's model: "TIMING MODEL" for digital
// primitives, "MODEL" otherwise, "FILE" for macros, "NAME" for subcircuits;
// 0 for a row that takes no model.
int64_t ModelAttributeOf(int definitionIndex);

// True for rows whose parts are valid without a model.
bool IsModelOptional(int definitionIndex);

// True for connectors (short, ground, jumper, tie): they join nodes.
bool IsConnector(int definitionIndex);

// True for parts that count as components: no connector, not NULL, not
// blank text.
bool IsCountedComponent(int definitionIndex);

// --- Counting parts by kind (user-interface thread only) ----------------------

void ResetPartCounts();
// Adds one to the row's count; an index outside the table is ignored.
void CountPart(int definitionIndex);

// Component selector's preselection: counts the selected parts that are no
// connector, NULL or blank text, and returns the most common row (the lower
// row on a tie), -1 when nothing was counted.
int PreselectComponentType(std::span<const int> selectedDefinitionIndexes);

// The "Parts Count" block of the SPICE netlist export, from the current
// counts: a heading line, then one line per counted row (connectors and row 0
// left out) in row order.
std::string FormatPartsCount();

// --- Generation handlers --------------------------------------------------------

using ComponentGenerateHandler = int (*)(CThread& context, ComponentItem& part);

// Registered by netlist generation and the SPICE reader at start-up, before
// any run; null unregisters.
void RegisterGenerateHandler(GenerateOp op, ComponentGenerateHandler handler);
// Null for kNone and for an operation nobody registered.
ComponentGenerateHandler FindGenerateHandler(GenerateOp op);

}  // namespace orvx
