// The expression symbol table: every name the expression language knows
// (circuit quantities, analysis variables, options, constants, functions and
// operators) as one record of a single global table, read-only after
// start-up. Queries over it are in symbol_index.h, name resolution in
// symbol_resolver.h and the menu models in symbol_menus.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvx {

inline constexpr int kExprSymbolCount = 627;
// Opcodes run from 0 to 658.
inline constexpr int kOpcodeCount = 659;

// Device families a capacitance source list designates; each stands for one
// family header of the simulation context.
enum class DeviceFamily : int32_t {
  kBipolar,
  kMextram,
  kModella,
  kMos11,
  kMos20,
  kMos31,
  kMos40,
  kMosfetPsp,
  kMosfetPspNqs,
  kMosfet,
  kBsim1,
  kBsim2,
  kBsim3,
  kBsim4,
  kEkv,
  kGaAsFet,
  kJfet,
  kIgbt,
  // Families no capacitance list names, which expressions still tell apart.
  kDiode,
  kJuncap4,
  kJuncap200,
  kOther,
};

// The family name text of the simulation context's family header ("Bipolar",
// "MOS 11", "Mosfet PSP NQS", ...).
std::string_view DeviceFamilyName(DeviceFamily family);

// Device-class bit that a family contributes to a capacitance record
// (0 for a family that contributes none).
uint32_t DeviceFamilyClass(DeviceFamily family);

// One entry of a capacitance variable's source list.
struct CapacitanceSource {
  int64_t kind;         // 0: stored by the family's device record; 1: kit quantity
  const char* source;   // kind 1: the kit quantity name ("QEB", "Q(BD_D)DB"); kind 0: null
  DeviceFamily family;  // the family the entry applies to
};

// The variables that stored-variable records read. Which object holds each
// one is given by the home bits of the record's flags (simulation context,
// analysis plot document or program global); the owning layer maps an
// enumerator to its field. Cursor records (home 3) keep the cursor number
// 1 to 4 in `storage` instead.
enum class StoredVariable : int64_t {
  kNone = 0,
  // simulation context
  kCase,
  kDcInput1,
  kTStart,
  kTMax,
  kIter,
  kTimeStep,
  kThermalVoltage,
  kTemperature,
  kTimePoint,
  kFrequencyPoint,
  kLoopGainVOl,
  kLoopGainIVinj,
  kMiddlebrook,
  kGeneratedTotal,
  kDissipatedTotal,
  kStoredTotal,
  // simulation context: option values
  kGmin,
  kAbstol,
  kChgtol,
  kDefad,
  kDefas,
  kDefl,
  kDefw,
  kDigdrvf,
  kDigdrvz,
  kDigerrdefault,
  kDigerrlimit,
  kDigfreq,
  kDiginitstate,
  kDigiolvl,
  kDigmntymx,
  kDigmntyscale,
  kDigovrdrv,
  kDigtymxscale,
  kItl1,
  kItl2,
  kItl4,
  kPivrel,
  kPivtol,
  kReltol,
  kSd,
  kTnom,
  kTrtol,
  kVntol,
  kPerformM,
  kRmin,
  kRNodeGnd,
  // analysis plot document of the run
  kFMin,
  kFMax,
  // program globals
  kAnalysisType,
  kDcMin,
  kDcMax,
};

// Bits of ExprSymbol::flags that code outside the table reads by name.
enum SymbolFlag : uint32_t {
  kSymbolNodeArguments = 0x100,     // arguments may be node names
  kSymbolPartArgument = 0x400,      // first argument names a part (device classes)
  kSymbolValueFunction = 0x800,     // function of argument values
  kSymbolCircuitQuantity = 0x1000,  // arguments are circuit names
  kSymbolOperator = 0x400000,
  kSymbolConstant = 0x800000,
  kSymbolComputed = 0x1000000,
  kSymbolStoredDouble = 0x2000000,
  kSymbolStoredComplex = 0x4000000,
  kSymbolStoredInt = 0x8000000,
};

// Home of a stored variable: flags bits 28 to 30 read as a number.
enum class StorageHome : int {
  kNone = 0,
  kSimulationContext = 1,
  kAnalysisDocument = 2,
  kPlotCursor = 3,
  kGlobal = 4,
};
inline StorageHome StorageHomeOf(uint32_t flags) { return static_cast<StorageHome>((flags >> 28) & 7); }

// Analysis-mask bits: bit n for analysis type n (0 to 7), and these.
inline constexpr int32_t kAnalysisNone = 0x100;          // no analysis running (type -1)
inline constexpr int32_t kAnalysisPlottedCurve = 0x400;  // plotted curve expressions
inline constexpr int32_t kAnalysisNeverByName = 0x1000;

// Operators of equal binding group left to right, except the prefix
// operators of binding 12 (~ NOT !), which group right to left.
inline constexpr bool BindingGroupsRightToLeft(int binding) { return binding == 12; }

// Bit of an analysis type in an analysis mask; -1 (none) maps to bit 8.
inline constexpr int32_t AnalysisBit(int analysisType) {
  if (analysisType == -1) return kAnalysisNone;
  return (analysisType >= 0 && analysisType < 31) ? (1 << analysisType) : 0;
}

struct ExprSymbol {
  const char* name;  // upper case; operators are their spelling; "" for internal rows
  int16_t minArgs;
  int16_t maxArgs;
  int16_t binding;    // 1-13 operator precedence, 14 function, 15 value
  int16_t menuGroup;  // 0-14 function menu, 15 options menu, -1 none
  int32_t opcode;     // 0 for stored variables and constants
  int32_t analyses;   // analysis mask
  uint32_t flags;
  uint32_t classes;        // expression classes that admit the name
  uint64_t kinds;          // unit and value-kind marks
  uint32_t deviceClasses;  // for circuit quantities (DeviceClass bits)
  int64_t storage;         // StoredVariable, or a cursor number for home 3
  double value;            // value of a constant
  int32_t sourceCount;
  const CapacitanceSource* sources;
  const char* help;
};

// The whole table, numbered 0 to 626. Reading it completes the start-up
// derivations first (InitSymbolIndexes), so the device classes of the
// capacitance records are always filled in.
std::span<const ExprSymbol> ExprSymbols();
// A record number outside the table gives an empty record (name "", opcode
// 0, no flags).
const ExprSymbol& ExprSymbolAt(int record);

}  // namespace orvx
