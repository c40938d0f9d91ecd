// The 156 component-type rows. The row index is the definition index stored
// in component libraries and older binary files: rows are never reordered or
// reused, new kinds are appended. The table is constant-initialised, so it is
// complete before any start-up code runs.
#include "catalog/component_type_rows.h"

namespace orvx::detail {
namespace {

using G = GenerateOp;

// One set of up to nine attribute slots, which a row names by number instead of spelling it out.
// keys[n] and helpIds[n] describe the same slot, so the two lists must be edited together. Shorter
// lists are zero-filled to nine by aggregate initialisation; set 31 fills all nine. An edit to a
// set reaches every row that names it: set 6, for example, serves NPN, PNP and their 4, T and 4T
// forms.
struct AttributeSet {
  // The position is the slot number, and 0 is not an end mark: set 11 has key 0 in slot 0 and
  // MODEL, key 3, in slot 1. A loop that stopped at the first zero would miss MODEL; BuildTable
  // copies all nine slots.
  int64_t keys[9];
  // An id belongs to a slot of one set, not to the key: key 2 has 19041 in set 5 and 19042 in set
  // 6, so sets with equal keys cannot be merged. A zero can also stand beside a real key, as it
  // does for key 94 in set 49. Ids must not exceed 32767; a larger constant in the braces is a
  // narrowing error and does not compile.
  int16_t helpIds[9];
};

// Source form of one table row, kept short because the attributes are only a set number that
// BuildTable expands. Rows are filled by position and many neighbouring fields are int32_t, so
// swapping two of them here, or two values in a row, still compiles and puts numbers in the wrong
// field. A field added at the end reads as zero in rows that give no value for it, and it reaches
// g_componentTypeRows only if BuildTable assigns it.
struct RowSpec {
  // Not a unique key: rows 113, 114 and 126 all have an empty name, so a search by name cannot
  // tell them apart. The row index is the identity.
  const char* name;
  // Shared between rows, as V is by Battery, Pulse source and VSpice, so it does not identify a
  // type. It can be longer than one letter, as in SW and Timer. Rows such as Ground and Jumper
  // hold a single space, so a test for an empty string does not find them.
  const char* prefix;
  // Takes the values 0, 1 and 2. The rows with 1 all have kNone in generate, while rows with 2,
  // such as Macro and DIGITAL LED, can name a generator.
  int32_t digitalKind;
  // Zero in exactly the rows where digitalKind is zero, but otherwise not derivable from it: AND
  // has digitalKind 1 and pinClass 1, ADC has 1 and 2, Macro has 2 and 2, DIGITAL LED has 2 and 1.
  int32_t pinClass;
  // Often 6000 plus the row index, but it must not be computed that way: row 136 has 6144 while
  // row 146 has 6143. Related rows share an id, as rows 58 to 77 do with 6058, and rows 0, 14 and
  // 126 have 0.
  int32_t helpId;
  // Several rows may share one value: IofV, IofI, VofV and VofI all use kControlledSource4 and
  // differ in their prefixes G, F, E and H. kNone also occurs where digitalKind is 0, as for
  // Ground and Jumper, so it is no test for a digital part.
  GenerateOp generate;
  // Has two readings. In most rows it is a small number, at most 36. In the sixteen rows with bit
  // 0x10000000 in flags it equals the row index of the part with the same name less its final A:
  // BUFA, row 66, has 58, the row of BUF, and NXOR3A, row 93, has 85, the row of NXOR3. Moving a
  // row would therefore also break references inside this table.
  int32_t pinScheme;
  // Row number in kModelTypeRowData, or -1 for none. Resistor has 14, the RES row, whose
  // DefinitionIndex 2 leads back to Resistor. The way back does not always end at the same row:
  // PNP4, row 38, names the LPNP model row, whose DefinitionIndex is 7, the PNP row. Zero is a
  // real model row, the one for Opamp, so "no model" has to be tested as -1 and not as zero.
  int32_t modelType;
  // A bit mask, so one row can belong to several classes: Battery's 0x28000 is 0x20000 | 0x8000,
  // and NFI's 0xc000 is 0x8000 | 0x4000. Its bits are unrelated to those of flags: 0x10000000 is
  // set here for DIGITAL LED and in flags for BUFA.
  uint32_t deviceClasses;
  // Holds -1 where the row fixes no count, as for Macro, Subckt and AND, so the sign must be
  // checked before the value sizes an array or bounds a loop. XOR is fixed at 3 and XOR3 at 4.
  // Zero is in use as well: BUFA holds 0, although BUF, the row its pinScheme names, has 2.
  int32_t pinCount;
  // Given separately for each row because it does not follow from pinCount: NPN has 3 pins and 4
  // here, Switch has 4 pins and 2, Loop Gain Probe has 2 pins and 0.
  int32_t labelSlots;
  // A bit mask of its own. Rows 78 to 85 carry the flags of rows 58 to 65 plus 0x80000: BUF has
  // 0x111000 and BUF3 0x191000, AND has 0x142001 and AND3 0x1c2001. A change to one row of such a
  // pair usually concerns the other too.
  uint32_t flags;
  // Index into kSets, 0 to 56. BuildTable copies the contents of the set, not this number. An
  // index outside the array makes the constant evaluation fail and stops the build, but a wrong
  // index within the range goes unnoticed. Set 0 yields nine zero slots.
  int32_t attributeSet;
};

// Attribute sets shared by rows: slot keys and description ids, slot order.
constexpr AttributeSet kSets[57] = {
    {},                                                             // 0: no attributes
    {{2}, {19067}},                                                 // 1: VALUE
    {{101, 25, 3, 113}, {19040, 19305, 19002, 19110}},              // 2: RESISTANCE, FREQ, MODEL, FSV
    {{102, 100, 25, 3, 113}, {19064, 19079, 19306, 19002, 19110}},  // 3: INDUCTANCE, FLUX, FREQ, MODEL, FSV
    {{103, 99, 25, 3, 113}, {19062, 19078, 19307, 19002, 19110}},  // 4: CAPACITANCE, CHARGE, FREQ, MODEL, FSV
    {{2, 3}, {19041, 19001}},                                      // 5: VALUE, MODEL
    {{2, 3}, {19042, 19001}},                                      // 6: VALUE, MODEL
    {{2, 3}, {19005, 19001}},                                      // 7: VALUE, MODEL
    {{2}, {19003}},                                                // 8: VALUE
    {{2}, {19050}},                                                // 9: VALUE
    {{2}, {19046}},                                                // 10: VALUE
    {{0, 3}, {0, 19001}},                                          // 11: MODEL
    {{2, 3}, {19047, 19002}},                                      // 12: VALUE, MODEL
    {{4, 28, 88, 97}, {19065, 19059, 19075, 19076}},  // 13: FILE, EXPRESSION, REPEAT, ENABLE_EXPR
    {{2}, {19068}},                                   // 14: VALUE
    {{4}, {19013}},                                   // 15: FILE
    {{2, 3}, {19043, 19001}},                         // 16: VALUE, MODEL
    {{2}, {19063}},                                   // 17: VALUE
    {{24, 105, 106}, {19018, 19080, 19081}},  // 18: LAPLACE, NUMBER_OF_DATAPOINTS, TMAX_FOR_CONVOLUTION
    {{2, 25, 58, 86, 130, 131},
     {19015, 19045, 19056, 19074, 19588,
      19589}},  // 19: VALUE, FREQ, NOISE_EXPRESSION, DERIVATIVE, SMOOTHING, FRACTION
    {{2, 25, 86, 130, 131},
     {19014, 19045, 19074, 19588, 19589}},    // 20: VALUE, FREQ, DERIVATIVE, SMOOTHING, FRACTION
    {{23, 130, 131}, {19016, 19588, 19589}},  // 21: TABLE, SMOOTHING, FRACTION
    {{25, 34, 105, 106},
     {19017, 19066, 19080, 19081}},  // 22: FREQ, KEYWORD, NUMBER_OF_DATAPOINTS, TMAX_FOR_CONVOLUTION
    {{19}, {19037}},                 // 23: TEXT
    {{5, 4, 29, 108, 31}, {19008, 19009, 19010, 19241, 19011}},  // 24: NAME, FILE, PARAMS:, OPTIONAL:, TEXT:
    {{2}, {19019}},                                              // 25: VALUE
    {{2}, {19020}},                                              // 26: VALUE
    {{0, 3, 7, 35}, {0, 19001, 19022, 19039}},                   // 27: MODEL, I/O MODEL, IS
    {{0, 3, 7}, {0, 19001, 19022}},                              // 28: MODEL, I/O MODEL
    {{0, 6, 7, 8, 9, 10, 11},
     {0, 19021, 19022, 19023, 19024, 19025,
      19026}},  // 29: TIMING MODEL, I/O MODEL, MNTYMXDLY, IO_LEVEL, POWER NODE, GROUND NODE
    {{0, 7, 9, 10, 11}, {0, 19022, 19024, 19025, 19026}},  // 30: I/O MODEL, IO_LEVEL, POWER NODE, GROUND NODE
    {{0, 6, 7, 4, 18, 8, 9, 10, 11},
     {0, 19021, 19022, 19012, 19034, 19023, 19024, 19025,
      19026}},  // 31: TIMING MODEL, I/O MODEL, FILE, DATA, MNTYMXDLY, IO_LEVEL, POWER NODE, GROUND NODE
    {{18, 6, 7, 4, 8, 10, 11},
     {19033, 19021, 19022, 19012, 19023, 19025,
      19026}},                  // 32: DATA, TIMING MODEL, I/O MODEL, FILE, MNTYMXDLY, POWER NODE, GROUND NODE
    {{27, 3}, {19035, 19001}},  // 33: REF, MODEL
    {{12, 13, 7, 14, 9, 10, 11, 87},
     {19027, 19028, 19022, 19029, 19024, 19025, 19026,
      19228}},  // 34: FORMAT, COMMAND, I/O MODEL, TIMESTEP, IO_LEVEL, POWER NODE, GROUND NODE, SEED
    {{15, 6, 7, 8, 9, 10, 11},
     {19030, 19021, 19022, 19023, 19024, 19025,
      19026}},  // 35: LOGIC, TIMING MODEL, I/O MODEL, MNTYMXDLY, IO_LEVEL, POWER NODE, GROUND NODE
    {{16, 7, 8, 9, 10, 11},
     {19031, 19022, 19023, 19024, 19025,
      19026}},  // 36: PINDELAY, I/O MODEL, MNTYMXDLY, IO_LEVEL, POWER NODE, GROUND NODE
    {{17, 7, 9, 10, 11},
     {19032, 19022, 19024, 19025, 19026}},  // 37: CONSTRAINT, I/O MODEL, IO_LEVEL, POWER NODE, GROUND NODE
    {{21, 22, 3}, {19006, 19007, 19002}},   // 38: INDUCTORS, COUPLING, MODEL
    {{7, 4, 88, 9, 30, 10, 11},
     {19022, 19012, 19075, 19024, 19036, 19025,
      19026}},  // 39: I/O MODEL, FILE, REPEAT, IO_LEVEL, SIGNAMES, POWER NODE, GROUND NODE
    {{0, 7, 9, 10, 11, 63},
     {0, 19022, 19024, 19025, 19026, 19191}},  // 40: I/O MODEL, IO_LEVEL, POWER NODE, GROUND NODE, ON STATE
    {{0, 7, 9, 10, 11, 61, 90},
     {0, 19022, 19024, 19025, 19026, 19199,
      19232}},       // 41: I/O MODEL, IO_LEVEL, POWER NODE, GROUND NODE, STATE, GROUP
    {{2}, {19044}},  // 42: VALUE
    {{2, 7, 9, 10, 11},
     {19070, 19022, 19024, 19025, 19026}},  // 43: VALUE, I/O MODEL, IO_LEVEL, POWER NODE, GROUND NODE
    {{37, 36, 105, 106},
     {19049, 19048, 19080, 19081}},  // 44: ZEXP, CLOCK FREQUENCY, NUMBER_OF_DATAPOINTS, TMAX_FOR_CONVOLUTION
    {{38, 39, 40, 104}, {19051, 19185, 19052, 19057}},       // 45: INPUT EXPR, SAMPLE EXPR, PERIOD, PRECISION
    {{4, 105}, {19580, 19080}},                              // 46: FILE, NUMBER_OF_DATAPOINTS
    {{0, 61, 69, 70, 90}, {0, 19199, 19230, 19231, 19232}},  // 47: STATE, RON, ROFF, GROUP
    {{0, 62}, {0, 19218}},                                   // 48: TURN-ON VOLTAGES
    {{0, 76, 94}, {0, 19219, 0}},                            // 49: COLOR, COLOR_REF
    {{0, 65, 64, 74, 75, 73, 72, 89},
     {0, 19220, 19221, 19222, 19223, 19224, 19225,
      19229}},  // 50: LOW, HIGH, SCALE, AUTOSCALE, ANALOG OR DIGITAL, AMPS OR VOLTS, INPUT_RESISTANCE
    {{0, 65, 64}, {0, 19226, 19227}},  // 51: LOW, HIGH
    {{0, 66, 91, 67, 68, 69, 70, 92},
     {0, 19213, 19233, 19214, 19215, 19216, 19217,
      19234}},                                    // 52: LIN, RIN, ION, IOFF, RON, ROFF, BIDIRECTIONAL
    {{0, 71, 78, 79}, {0, 19210, 19211, 19212}},  // 53: RPSPV, RMOTOR, LMOTOR
    {{0, 80, 81, 82, 83, 84, 85},
     {0, 19192, 19193, 19195, 19196, 19197,
      19198}},                 // 54: INPUTEXPR, ELAPSED_SCALE, INCREMENT, INITIAL, MIN, MAX
    {{2, 3}, {19133, 19001}},  // 55: VALUE, MODEL
    {{4, 107, 74, 88, 97},
     {19236, 19237, 19240, 19238, 19239}},  // 56: FILE, CHANNEL, SCALE, REPEAT, ENABLE_EXPR
};

// name, prefix, digitalKind, pinClass, helpId, generate, pinScheme, modelType,
// deviceClasses, pinCount, labelSlots, flags, attribute set
constexpr RowSpec kRows[kComponentTypeCount] = {
    {"NULL", " ", 0, 0, 0, G::kNone, 2, -1, 0, 0, 0, 0, 0},                                  // 0
    {"Battery", "V", 0, 0, 6001, G::kBattery, 8, -1, 0x28000, 2, 2, 0, 1},                   // 1
    {"Resistor", "R", 0, 0, 6002, G::kResistor, 8, 14, 0x8001, 2, 2, 0x1000000, 2},          // 2
    {"Inductor", "L", 0, 0, 6003, G::kInductor, 8, 13, 0x8004, 2, 2, 0x1000000, 3},          // 3
    {"Capacitor", "C", 0, 0, 6004, G::kCapacitor, 8, 12, 0x8002, 2, 2, 0x1000000, 4},        // 4
    {"Diode", "D", 0, 0, 6005, G::kDiode, 9, 1, 0x8008, 2, 2, 0, 5},                         // 5
    {"NPN", "Q", 0, 0, 6006, G::kBipolar, 4, 2, 0x10, 3, 4, 0, 6},                           // 6
    {"PNP", "Q", 0, 0, 6007, G::kBipolar, 4, 15, 0x10, 3, 4, 0, 6},                          // 7
    {"PMOS", "M", 0, 0, 6008, G::kMosfet, 5, 16, 0x20, 4, 5, 0, 7},                          // 8
    {"NMOS", "M", 0, 0, 6009, G::kMosfet, 5, 3, 0x20, 4, 5, 0, 7},                           // 9
    {"Transformer", "K", 0, 0, 6010, G::kTransformer, 10, -1, 0, 4, 5, 0, 8},                // 10
    {"ISpice", "I", 0, 0, 6011, G::kSpiceSource, 8, -1, 0x8800, 2, 2, 0, 9},                 // 11
    {"Switch", "SW", 0, 0, 6012, G::kSwitch, 10, -1, 0, 4, 2, 0, 10},                        // 12
    {"Pulse source", "V", 0, 0, 6013, G::kPulseSource, 8, 5, 0x8100, 2, 2, 0, 11},           // 13
    {"Short", " ", 0, 0, 0, G::kNone, 1, -1, 0, 2, 0, 0, 0},                                 // 14
    {"Tline", "T", 0, 0, 6015, G::kTline, 22, 7, 0x2000, 4, 3, 0x1000000, 12},               // 15
    {"User source", "U", 0, 0, 6016, G::kUserSource, 8, -1, 0x9000, 2, 2, 0, 13},            // 16
    {"Sine source", "V", 0, 0, 6017, G::kSineSource, 8, 6, 0x8400, 2, 2, 0, 11},             // 17
    {"Ground", " ", 0, 0, 6018, G::kNone, 1, -1, 0, 1, 0, 0, 0},                             // 18
    {"Opamp", "X", 0, 0, 6019, G::kOpamp, 7, 0, 0x200, 5, 2, 0, 11},                         // 19
    {"Jumper", " ", 0, 0, 6020, G::kNone, 1, -1, 0, 2, 0, 0, 0},                             // 20
    {"Isource", "I", 0, 0, 6021, G::kIsource, 8, -1, 0, 2, 2, 0, 14},                        // 21
    {"Macro", "X", 2, 2, 6022, G::kMacroOrSubckt, 12, -1, 0, -1, 0, 0, 15},                  // 22
    {"Tie", "T", 0, 0, 6023, G::kNone, 1, -1, 0, 1, 0, 0, 0},                                // 23
    {"PJFET", "J", 0, 0, 6024, G::kJfet, 6, 17, 0x80, 3, 4, 0, 16},                          // 24
    {"NJFET", "J", 0, 0, 6025, G::kJfet, 6, 4, 0x80, 3, 4, 0, 16},                           // 25
    {"IofV", "G", 0, 0, 6026, G::kControlledSource4, 10, -1, 0x4000, 4, 2, 0, 17},           // 26
    {"IofI", "F", 0, 0, 6027, G::kControlledSource4, 10, -1, 0x4000, 4, 2, 0, 17},           // 27
    {"VofV", "E", 0, 0, 6028, G::kControlledSource4, 10, -1, 0x4000, 4, 2, 0, 17},           // 28
    {"VofI", "H", 0, 0, 6029, G::kControlledSource4, 10, -1, 0x4000, 4, 2, 0, 17},           // 29
    {"VSpice", "V", 0, 0, 6030, G::kSpiceSource, 8, -1, 0x8800, 2, 2, 0, 9},                 // 30
    {"LFIofV", "G", 0, 0, 6031, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 18},             // 31
    {"LFIofI", "F", 0, 0, 6032, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 18},             // 32
    {"LFVofV", "E", 0, 0, 6033, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 18},             // 33
    {"LFVofI", "H", 0, 0, 6034, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 18},             // 34
    {"NFI", "G", 0, 0, 6035, G::kFunctionSource, 8, -1, 0xc000, 2, 2, 0, 19},                // 35
    {"NPN4", "Q", 0, 0, 6006, G::kBipolar, 11, 2, 0x10, 4, 5, 0, 6},                         // 36
    {"NFV", "E", 0, 0, 6037, G::kFunctionSource, 8, -1, 0xc000, 2, 2, 0, 20},                // 37
    {"PNP4", "Q", 0, 0, 6007, G::kBipolar, 11, 38, 0x10, 4, 5, 0, 6},                        // 38
    {"NTIofV", "G", 0, 0, 6039, G::kTableSource, 10, -1, 0x4000, 4, 2, 0, 21},               // 39
    {"NTIofI", "F", 0, 0, 6040, G::kTableSource, 10, -1, 0x4000, 4, 2, 0, 21},               // 40
    {"NTVofV", "E", 0, 0, 6041, G::kTableSource, 10, -1, 0x4000, 4, 2, 0, 21},               // 41
    {"NTVofI", "H", 0, 0, 6042, G::kTableSource, 10, -1, 0x4000, 4, 2, 0, 21},               // 42
    {"LTIofV", "G", 0, 0, 6043, G::kLaplaceTableSource, 10, -1, 0x4000, 4, 2, 0, 22},        // 43
    {"LTIofI", "F", 0, 0, 6044, G::kLaplaceTableSource, 10, -1, 0x4000, 4, 2, 0, 22},        // 44
    {"LTVofV", "E", 0, 0, 6045, G::kLaplaceTableSource, 10, -1, 0x4000, 4, 2, 0, 22},        // 45
    {"LTVofI", "H", 0, 0, 6046, G::kLaplaceTableSource, 10, -1, 0x4000, 4, 2, 0, 22},        // 46
    {"Blank", " ", 0, 0, 6047, G::kNone, 2, -1, 0, 0, 0, 0, 23},                             // 47
    {"GaAsFET", "B", 0, 0, 6048, G::kGaAsFet, 6, 9, 0x40, 3, 4, 0, 16},                      // 48
    {"Subckt", "X", 2, 2, 6049, G::kMacroOrSubckt, 12, -1, 0, -1, 0, 0, 24},                 // 49
    {"GIofV", "G", 0, 0, 6050, G::kControlledSource2, 8, -1, 0xc000, 2, 2, 0, 25},           // 50
    {"FIofI", "F", 0, 0, 6051, G::kControlledSource2, 8, -1, 0xc000, 2, 2, 0, 26},           // 51
    {"EVofV", "E", 0, 0, 6052, G::kControlledSource2, 8, -1, 0xc000, 2, 2, 0, 25},           // 52
    {"HVofI", "H", 0, 0, 6053, G::kControlledSource2, 8, -1, 0xc000, 2, 2, 0, 26},           // 53
    {"N", "N", 1, 2, 6054, G::kNone, 20, 19, 0, 4, 0, 0x1000, 27},                           // 54
    {"O", "O", 1, 2, 6055, G::kNone, 19, 18, 0, 3, 0, 0x1000, 28},                           // 55
    {"ADC", "U", 1, 2, 6056, G::kNone, 17, 20, 0, -1, 0, 0x2020, 29},                        // 56
    {"DAC", "U", 1, 2, 6057, G::kNone, 18, 21, 0, -1, 0, 0x2020, 29},                        // 57
    {"BUF", "U", 1, 1, 6058, G::kNone, 3, 22, 0, 2, 0, 0x111000, 29},                        // 58
    {"INV", "U", 1, 1, 6058, G::kNone, 3, 22, 0, 2, 0, 0x111000, 29},                        // 59
    {"AND", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x142001, 29},                       // 60
    {"NAND", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x142001, 29},                      // 61
    {"OR", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x142001, 29},                        // 62
    {"NOR", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x142001, 29},                       // 63
    {"XOR", "U", 1, 1, 6058, G::kNone, 3, 22, 0, 3, 0, 0x121000, 29},                        // 64
    {"NXOR", "U", 1, 1, 6058, G::kNone, 3, 22, 0, 3, 0, 0x121000, 29},                       // 65
    {"BUFA", "U", 1, 1, 6058, G::kNone, 58, 0, 0, 0, 0, 0x10002100, 29},                     // 66
    {"INVA", "U", 1, 1, 6058, G::kNone, 59, 0, 0, 0, 0, 0x10002100, 29},                     // 67
    {"ANDA", "U", 1, 1, 6058, G::kNone, 60, 0, 0, 0, 0, 0x10004100, 29},                     // 68
    {"NANDA", "U", 1, 1, 6058, G::kNone, 61, 0, 0, 0, 0, 0x10004100, 29},                    // 69
    {"ORA", "U", 1, 1, 6058, G::kNone, 62, 0, 0, 0, 0, 0x10004100, 29},                      // 70
    {"NORA", "U", 1, 1, 6058, G::kNone, 63, 0, 0, 0, 0, 0x10004100, 29},                     // 71
    {"XORA", "U", 1, 1, 6058, G::kNone, 64, 0, 0, 0, 0, 0x10002100, 29},                     // 72
    {"NXORA", "U", 1, 1, 6058, G::kNone, 65, 0, 0, 0, 0, 0x10002100, 29},                    // 73
    {"AO", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x144101, 29},                        // 74
    {"OA", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x144101, 29},                        // 75
    {"AOI", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x144101, 29},                       // 76
    {"OAI", "U", 1, 1, 6058, G::kNone, 3, 22, 0, -1, 0, 0x144101, 29},                       // 77
    {"BUF3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, 3, 0, 0x191000, 29},                       // 78
    {"INV3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, 3, 0, 0x191000, 29},                       // 79
    {"AND3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, -1, 0, 0x1c2001, 29},                      // 80
    {"NAND3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, -1, 0, 0x1c2001, 29},                     // 81
    {"OR3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, -1, 0, 0x1c2001, 29},                       // 82
    {"NOR3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, -1, 0, 0x1c2001, 29},                      // 83
    {"XOR3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, 4, 0, 0x1a1000, 29},                       // 84
    {"NXOR3", "U", 1, 1, 6078, G::kNone, 3, 23, 0, 4, 0, 0x1a1000, 29},                      // 85
    {"BUF3A", "U", 1, 1, 6078, G::kNone, 78, 0, 0, 0, 0, 0x10002100, 0},                     // 86
    {"INV3A", "U", 1, 1, 6078, G::kNone, 79, 0, 0, 0, 0, 0x10002100, 0},                     // 87
    {"AND3A", "U", 1, 1, 6078, G::kNone, 80, 0, 0, 0, 0, 0x10004100, 0},                     // 88
    {"NAND3A", "U", 1, 1, 6078, G::kNone, 81, 0, 0, 0, 0, 0x10004100, 0},                    // 89
    {"OR3A", "U", 1, 1, 6078, G::kNone, 82, 0, 0, 0, 0, 0x10004100, 0},                      // 90
    {"NOR3A", "U", 1, 1, 6078, G::kNone, 83, 0, 0, 0, 0, 0x10004100, 0},                     // 91
    {"XOR3A", "U", 1, 1, 6078, G::kNone, 84, 0, 0, 0, 0, 0x10002100, 0},                     // 92
    {"NXOR3A", "U", 1, 1, 6078, G::kNone, 85, 0, 0, 0, 0, 0x10002100, 0},                    // 93
    {"JKFF", "U", 1, 1, 6094, G::kNone, 13, 24, 0, 7, 0, 0x2100, 29},                        // 94
    {"DFF", "U", 1, 1, 6094, G::kNone, 14, 24, 0, 6, 0, 0x2100, 29},                         // 95
    {"SRFF", "U", 1, 1, 6096, G::kNone, 15, 25, 0, 7, 0, 0x2100, 29},                        // 96
    {"DLTCH", "U", 1, 1, 6096, G::kNone, 16, 25, 0, 6, 0, 0x2100, 29},                       // 97
    {"PULLUP", "U", 1, 1, 6098, G::kNone, 24, -1, 0, 1, 0, 0x102100, 30},                    // 98
    {"PULLDN", "U", 1, 1, 6098, G::kNone, 24, -1, 0, 1, 0, 0x102100, 30},                    // 99
    {"DLYLINE", "U", 1, 1, 6100, G::kNone, 3, 26, 0, 2, 0, 0x111000, 29},                    // 100
    {"PLAND", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                     // 101
    {"PLOR", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                      // 102
    {"PLXOR", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                     // 103
    {"PLNAND", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                    // 104
    {"PLNOR", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                     // 105
    {"PLNXOR", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                    // 106
    {"PLANDC", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                    // 107
    {"PLORC", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                     // 108
    {"PLXORC", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                    // 109
    {"PLNANDC", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                   // 110
    {"PLNORC", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                    // 111
    {"PLNXORC", "U", 1, 1, 6101, G::kNone, 3, 27, 0, -1, 0, 0x244003, 31},                   // 112
    {"", "U", 1, 1, 6113, G::kNone, 35, 28, 0, -1, 0, 0x2c400c, 32},                         // 113
    {"", "U", 1, 1, 6114, G::kNone, 36, 29, 0, -1, 0, 0x2c400c, 32},                         // 114
    {"S", "S", 0, 0, 6115, G::kSSwitch, 21, 10, 0x1004000, 4, 2, 0, 11},                     // 115
    {"W", "W", 0, 0, 6116, G::kWSwitch, 23, 11, 0x1004000, 2, 2, 0, 33},                     // 116
    {"STIM", "U", 1, 1, 6117, G::kNone, 3, -1, 0, -1, 0, 0x204010, 34},                      // 117
    {"NBTG", "U", 1, 1, 6118, G::kNone, 26, 30, 0, 3, 0, 0, 29},                             // 118
    {"PBTG", "U", 1, 1, 6119, G::kNone, 26, 30, 0, 3, 0, 0, 29},                             // 119
    {"LOGICEXP", "U", 1, 1, 6120, G::kNone, 12, 22, 0, -1, 0, 0x244003, 35},                 // 120
    {"PINDLY", "U", 1, 1, 6121, G::kNone, 12, -1, 0, -1, 0, 0x248003, 36},                   // 121
    {"CONSTRAINT", "U", 1, 1, 6122, G::kNone, 12, -1, 0, -1, 0, 0x42001, 37},                // 122
    {"K", "K", 0, 0, 6123, G::kCore, 0, 8, 0, 0, 1, 0x1000000, 38},                          // 123
    {"FSTIM", "U", 1, 1, 6124, G::kNone, 3, -1, 0, -1, 0, 0x202002, 39},                     // 124
    {"DIGITAL LED", "U", 2, 1, 6125, G::kDigitalLed, 3, -1, 0x10000000, 1, 1, 0x10000, 30},  // 125
    {"", "U", 2, 1, 0, G::kNone, 0, -1, 0, 0, 0, 0, 0},                                      // 126
    {"SEVEN SEGMENT", "U", 2, 1, 6127, G::kSevenSegment, 25, -1, 0x10000000, 7, 1, 0, 40},   // 127
    {"DIGITAL SWITCH", "U", 1, 1, 6128, G::kNone, 3, -1, 0x10000000, 1, 2, 0x100000, 41},    // 128
    {"ANALOG STATE", "V", 0, 0, 6129, G::kAnalogState, 3, -1, 0, 1, 2, 0x100000, 42},        // 129
    {"DIGITAL STATE", "U", 1, 1, 6130, G::kNone, 3, -1, 0, 1, 0, 0x100000, 43},              // 130
    {"ZLFIofV", "G", 0, 0, 6131, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 44},            // 131
    {"ZLFIofI", "F", 0, 0, 6131, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 44},            // 132
    {"ZLFVofV", "E", 0, 0, 6131, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 44},            // 133
    {"ZLFVofI", "H", 0, 0, 6131, G::kLaplaceSource, 10, -1, 0x4000, 4, 2, 0, 44},            // 134
    {"SAMPLE_AND_HOLD", "S", 0, 0, 6132, G::kSampleAndHold, 8, -1, 0xc000, 2, 2, 0, 45},     // 135
    {"N_PORT", "X", 0, 0, 6144, G::kNPort, 30, -1, 0, -1, 1, 0, 46},                         // 136
    {"ANIMATED SPST SWITCH", "Switch", 0, 0, 6134, G::kAnimatedSpstSwitch, 25, -1, 0x10048000, 2, 2, 0,
     47},  // 137
    {"ANIMATED SPDT SWITCH", "Switch", 0, 0, 6135, G::kAnimatedSpdtSwitch, 25, -1, 0x10400000, 3, 4, 0,
     47},  // 138
    {"ANIMATED DPST SWITCH", "Switch", 0, 0, 6136, G::kAnimatedDpstSwitch, 25, -1, 0x10800000, 4, 3, 0,
     47},  // 139
    {"ANIMATED TRAFFIC LIGHT", "Light", 0, 0, 6137, G::kAnimatedTrafficLight, 27, -1, 0x10080000, 3, 4, 0,
     48},                                                                                               // 140
    {"ANIMATED ANALOG LED", "Led", 0, 0, 6138, G::kAnimatedAnalogLed, 9, -1, 0x10048000, 2, 2, 0, 49},  // 141
    {"ANIMATED METER", "Meter", 0, 0, 6139, G::kAnimatedMeter, 8, -1, 0x10048000, 2, 2, 0, 50},         // 142
    {"ANIMATED ANALOG BAR", "Bar", 0, 0, 6140, G::kAnimatedAnalogBar, 8, -1, 0x10048000, 2, 2, 0, 51},  // 143
    {"ANIMATED RELAY", "Relay", 0, 0, 6141, G::kAnimatedRelay, 10, -1, 0x10100000, 4, 3, 0, 52},        // 144
    {"ANIMATED DC MOTOR", "Motor", 0, 0, 6142, G::kAnimatedDcMotor, 28, -1, 0x10248000, 3, 2, 0, 53},   // 145
    {"Timer", "Timer", 0, 0, 6143, G::kTimer, 29, -1, 0, 4, 1, 0, 54},                                  // 146
    {"IGBT", "Z", 0, 0, 6145, G::kIgbt, 31, 43, 0x2000000, 3, 4, 0, 55},                                // 147
    {"NPNT", "Q", 0, 0, 6006, G::kBipolar, 32, 2, 0x10, 4, 4, 0, 6},                                    // 148
    {"NPN4T", "Q", 0, 0, 6006, G::kBipolar, 33, 2, 0x10, 5, 5, 0, 6},                                   // 149
    {"PNPT", "Q", 0, 0, 6007, G::kBipolar, 32, 15, 0x10, 4, 4, 0, 6},                                   // 150
    {"PNP4T", "Q", 0, 0, 6007, G::kBipolar, 33, 15, 0x10, 5, 5, 0, 6},                                  // 151
    {"NMOST", "M", 0, 0, 6009, G::kMosfet, 34, 3, 0x20, 5, 5, 0, 7},                                    // 152
    {"PMOST", "M", 0, 0, 6008, G::kMosfet, 34, 16, 0x20, 5, 5, 0, 7},                                   // 153
    {"WAV File Source", "V", 0, 0, 6146, G::kWavFileSource, 8, -1, 0x8008000, 2, 2, 0, 56},             // 154
    {"Loop Gain Probe", "Probe", 0, 0, 6147, G::kLoopGainProbe, 8, -1, 0x8000, 2, 0, 0, 0},             // 155
};

// Joins kRows and kSets into full entries, row i becoming entry i, so the definition index carries
// over unchanged. consteval forces the call to be evaluated by the compiler, which turns an
// out-of-range array read into a build error instead of a bad table. In return, everything used
// here, including ComponentTypeEntry, has to stay usable in constant expressions.
consteval std::array<ComponentTypeEntry, kComponentTypeCount> BuildTable() {
  // The empty braces value-initialise the entries, so a member of ComponentTypeEntry that gets no
  // assignment below has a defined starting value instead of an indeterminate one.
  std::array<ComponentTypeEntry, kComponentTypeCount> table{};
  // kComponentTypeCount sizes both kRows and the result. If it is raised without a new line at the
  // end of kRows, the build still succeeds and the last entry is made from a zeroed RowSpec: null
  // name and prefix, modelType 0, which is Opamp's number, and set 0. Too many lines do not
  // compile. The count and the rows must change together.
  for (int i = 0; i < kComponentTypeCount; ++i) {
    const RowSpec& s = kRows[i];
    ComponentTypeEntry& e = table[i];
    // Fields are assigned by name, so the member order of ComponentTypeEntry need not match
    // RowSpec. The name and prefix pointers lead to string literals, which last for the whole run,
    // so nothing has to free them.
    e.prefix = s.prefix;
    e.digitalKind = s.digitalKind;
    e.pinClass = s.pinClass;
    e.helpId = s.helpId;
    e.generate = s.generate;
    e.pinScheme = s.pinScheme;
    e.modelType = s.modelType;
    e.deviceClasses = s.deviceClasses;
    e.pinCount = s.pinCount;
    e.name = s.name;
    e.labelSlots = s.labelSlots;
    e.flags = s.flags;
    // No column of kRows supplies this value: it is a running count and not a property of the
    // type, so each type starts with zero parts.
    e.partCount = 0;
    // Nine is the array length in AttributeSet, and the slot arrays of ComponentTypeEntry must
    // hold as many. A smaller bound would silently drop the tail of the longest set: with 8,
    // PLAND, which uses set 31, would lose key 11 in slot 8.
    for (int slot = 0; slot < 9; ++slot) {
      // Unused slots are copied as zeros. For Resistor, set 2 gives slots 0 to 3 the keys 101, 25,
      // 3 and 113, and slots 4 to 8 the key 0.
      e.defaultAttributes[slot] = kSets[s.attributeSet].keys[slot];
      // Read with the same slot number as the key, which keeps the two paired: Resistor gets key 3
      // with id 19002 in slot 2, while Diode, through set 5, gets key 3 with id 19001 in slot 1.
      e.attributeHelpIds[slot] = kSets[s.attributeSet].helpIds[slot];
    }
  }
  return table;
}

}  // namespace

// constinit and not constexpr: the starting value must be a compile-time constant, yet the object
// stays writable, which the part counters need. Start-up code in other source files can read the
// rows whatever the order of dynamic initialisation. Changes made here at run time do not touch
// kRows or kSets, which serve only to build this starting value.
constinit std::array<ComponentTypeEntry, kComponentTypeCount> g_componentTypeRows = BuildTable();

}  // namespace orvx::detail
