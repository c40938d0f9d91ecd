// The 131 standard attribute names, by index. Stored files and component-type
// rows hold these indexes: never reorder or reuse an entry.
#include "catalog/attribute_names.h"

namespace orvx {
namespace {

const char* const kNames[kStandardAttributeCount + 1] = {
    nullptr,                 // 0: no attribute
    "PART",                  // 1
    "VALUE",                 // 2
    "MODEL",                 // 3
    "FILE",                  // 4
    "NAME",                  // 5
    "TIMING MODEL",          // 6
    "I/O MODEL",             // 7
    "MNTYMXDLY",             // 8
    "IO_LEVEL",              // 9
    "POWER NODE",            // 10
    "GROUND NODE",           // 11
    "FORMAT",                // 12
    "COMMAND",               // 13
    "TIMESTEP",              // 14
    "LOGIC",                 // 15
    "PINDELAY",              // 16
    "CONSTRAINT",            // 17
    "DATA",                  // 18
    "TEXT",                  // 19
    "FORMULA",               // 20
    "INDUCTORS",             // 21
    "COUPLING",              // 22
    "TABLE",                 // 23
    "LAPLACE",               // 24
    "FREQ",                  // 25
    "CHEBYSHEV",             // 26
    "REF",                   // 27
    "EXPRESSION",            // 28
    "PARAMS:",               // 29
    "SIGNAMES",              // 30
    "TEXT:",                 // 31
    " ISDTOA ",              // 32
    " SPICENAME ",           // 33
    "KEYWORD",               // 34
    "IS",                    // 35
    "CLOCK FREQUENCY",       // 36
    "ZEXP",                  // 37
    "INPUT EXPR",            // 38
    "SAMPLE EXPR",           // 39
    "PERIOD",                // 40
    " TEMPPART",             // 41
    "PACKAGE",               // 42
    "GATE",                  // 43
    "COMPNAME",              // 44
    " SLIDER_ORG ",          // 45
    " COMPTEMPNAME",         // 46
    " CURRENT",              // 47
    " CURRENT_GATE",         // 48
    " CURRENT_DRAIN",        // 49
    " CURRENT_SOURCE",       // 50
    " CURRENT_BULK",         // 51
    " CURRENT_BASE",         // 52
    " CURRENT_COLL",         // 53
    " CURRENT_EMIT",         // 54
    " CURRENT_SUBS",         // 55
    " CURRENT_IN",           // 56
    " CURRENT_OUT",          // 57
    "NOISE_EXPRESSION",      // 58
    "POWER",                 // 59
    "COST",                  // 60
    "STATE",                 // 61
    "TURN-ON VOLTAGES",      // 62
    "ON STATE",              // 63
    "HIGH",                  // 64
    "LOW",                   // 65
    "LIN",                   // 66
    "ION",                   // 67
    "IOFF",                  // 68
    "RON",                   // 69
    "ROFF",                  // 70
    "RPSPV",                 // 71
    "AMPS OR VOLTS",         // 72
    "ANALOG OR DIGITAL",     // 73
    "SCALE",                 // 74
    "AUTOSCALE",             // 75
    "COLOR",                 // 76
    "COLOR_INDEX",           // 77
    "RMOTOR",                // 78
    "LMOTOR",                // 79
    "INPUTEXPR",             // 80
    "ELAPSED_SCALE",         // 81
    "INCREMENT",             // 82
    "INITIAL",               // 83
    "MIN",                   // 84
    "MAX",                   // 85
    "DERIVATIVE",            // 86
    "SEED",                  // 87
    "REPEAT",                // 88
    "INPUT_RESISTANCE",      // 89
    "GROUP",                 // 90
    "RIN",                   // 91
    "BIDIRECTIONAL",         // 92
    "SLIDERVALUEFORMAT",     // 93
    "COLOR_REF",             // 94
    "SHAPEGROUP",            // 95
    "COMBINATION",           // 96
    "ENABLE_EXPR",           // 97
    "LABEL",                 // 98
    "CHARGE",                // 99
    "FLUX",                  // 100
    "RESISTANCE",            // 101
    "INDUCTANCE",            // 102
    "CAPACITANCE",           // 103
    "PRECISION",             // 104
    "NUMBER_OF_DATAPOINTS",  // 105
    "TMAX_FOR_CONVOLUTION",  // 106
    "CHANNEL",               // 107
    "OPTIONAL:",             // 108
    " R_VALUE",              // 109
    " L_VALUE",              // 110
    " C_VALUE",              // 111
    " G_VALUE",              // 112
    "FSV",                   // 113
    "#TITLE",                // 114
    "#DESCRIPTION",          // 115
    "#DESIGNED",             // 116
    "#COMPANY",              // 117
    "#CHECKED",              // 118
    "#APPROVED",             // 119
    "#DOC_N",                // 120
    "#DATE",                 // 121
    "#MAXSHEET",             // 122
    "#SHEET",                // 123
    "#MAXPAGE",              // 124
    "#PAGE",                 // 125
    "#SECTION",              // 126
    " SLIDERORGFORMAT",      // 127
    " WARNING",              // 128
    " WHOADDEDME",           // 129
    "SMOOTHING",             // 130
    "FRACTION",              // 131
};

}  // namespace

const char* StandardAttributeName(int64_t index) {
  if (index < 1 || index > kStandardAttributeCount) return nullptr;
  return kNames[index];
}

}  // namespace orvx
