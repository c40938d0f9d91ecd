// The element-letter and dot-statement tables of SPICE text. Both are
// constant: which reader a statement reaches is data, the readers themselves
// are registered by the layers that own them.
#include <array>

#include "catalog/spice_dispatch.h"

namespace orvx {
namespace {

using E = ElementReader;
using D = DotReader;

// One row per letter A to Z: reader, component types, node count and the
// dialect's replacement type.
constexpr std::array<ElementLetterEntry, 26> kElementLetters = {{
    {E::kReject, {{0, 0, 0, 0, 0}, 0}, 0},                 // A
    {E::kBLine, {{0, 0, 0, 0, 0}, 0}, 0},                  // B
    {E::kPassive, {{4, 0, 0, 0, 0}, 0}, 0},                // C
    {E::kDevice, {{5, 0, 0, 0, 0}, 2}, 0},                 // D
    {E::kControlledSource, {{52, 37, 41, 33, 45}, 0}, 0},  // E
    {E::kControlledSource, {{51, 35, 51, 51, 51}, 0}, 0},  // F
    {E::kControlledSource, {{50, 35, 39, 31, 43}, 0}, 0},  // G
    {E::kControlledSource, {{53, 37, 53, 53, 53}, 0}, 0},  // H
    {E::kDevice, {{11, 0, 0, 0, 0}, 2}, 0},                // I
    {E::kDevice, {{25, 0, 0, 0, 0}, 3}, 0},                // J
    {E::kKLine, {{0, 0, 0, 0, 0}, 0}, 0},                  // K
    {E::kPassive, {{3, 0, 0, 0, 0}, 0}, 0},                // L
    {E::kDevice, {{9, 0, 0, 0, 0}, 4}, 0},                 // M
    {E::kNLine, {{0, 0, 0, 0, 0}, 0}, 0},                  // N
    {E::kOLine, {{0, 0, 0, 0, 0}, 0}, 0},                  // O
    {E::kNone, {{0, 0, 0, 0, 0}, 0}, 0},                   // P
    {E::kDevice, {{6, 0, 0, 0, 0}, 3}, 0},                 // Q
    {E::kPassive, {{2, 0, 0, 0, 0}, 0}, 0},                // R
    {E::kDevice, {{115, 0, 0, 0, 0}, 4}, 0},               // S
    {E::kTLine, {{0, 0, 0, 0, 0}, 0}, 0},                  // T
    {E::kULine, {{0, 0, 0, 0, 0}, 0}, 0},                  // U
    {E::kDevice, {{30, 0, 0, 0, 0}, 2}, 0},                // V
    {E::kWLine, {{0, 0, 0, 0, 0}, 0}, 0},                  // W
    {E::kXLine, {{0, 0, 0, 0, 0}, 0}, 0},                  // X
    {E::kNone, {{0, 0, 0, 0, 0}, 0}, 0},                   // Y
    {E::kDevice, {{48, 0, 0, 0, 0}, 3}, 147},              // Z: GaAsFET, IGBT in PSPICE-like text
}};

// Aliases are separate rows with the same reader; the order is the search order.
constexpr std::array<DotStatementEntry, kDotStatementCount> kDotStatements = {{
    {"MODEL", 7000, 15, D::kModel},
    {"DC", 7001, 18, D::kDC},
    {"OP", 7002, 18, D::kOP},
    {"TF", 7023, 18, D::kTF},
    {"NODESET", 7003, 15, D::kNodeset},
    {"SENS", 7027, 18, D::kSens},
    {"WCASE", 7045, 18, D::kWcase},
    {"PROBE", 0, 2, D::kAccept},
    {"INC", 7016, 7, D::kInclude},
    {"INCLUDE", 7016, 7, D::kInclude},
    {"LIB", 7015, 11, D::kLib},
    {"LIBRARY", 7015, 11, D::kLib},
    {"AC", 7004, 18, D::kAC},
    {"NOISE", 7005, 18, D::kNoise},
    {"DISTO", 0, 2, D::kAccept},
    {"TRAN", 7006, 18, D::kTran},
    {"PSS", 7041, 19, D::kPSS},
    {"MC", 7019, 18, D::kMC},
    {"IC", 7007, 15, D::kNodeset},
    {"FOUR", 0, 2, D::kAccept},
    {"PRINT", 7008, 18, D::kPrint},
    {"WIDTH", 0, 2, D::kAccept},
    {"PLOT", 7014, 18, D::kPrint},
    {"OPT", 7009, 15, D::kOptions},
    {"OPTI", 7009, 15, D::kOptions},
    {"OPTION", 7009, 15, D::kOptions},
    {"OPTIONS", 7009, 15, D::kOptions},
    {"MEAS", 7042, 15, D::kMeasure},
    {"MEASURE", 7042, 15, D::kMeasure},
    {"BEGIN_MEASURE", 7043, 15, D::kBeginMeasure},
    {"END_MEASURE", 7044, 15, D::kEndMeasure},
    {"SKIP_L_LOOP", 7046, 9, D::kAccept},
    {"TEMP", 7013, 18, D::kTemp},
    {"END", 7010, 2, D::kAccept},
    {"SUBCKT", 7011, 3, D::kNone},
    {"ENDS", 7012, 3, D::kNone},
    {"MACRO", 7017, 1, D::kNone},
    {"DEFINE", 7020, 15, D::kDefine},
    {"PARAMETERS", 7021, 1, D::kNone},
    {"PARAM", 7018, 15, D::kParam},
    {"FUNC", 7029, 15, D::kFunc},
    {"LOADOP", 7022, 11, D::kLoadOP},
    {"TR", 7028, 3, D::kTR},
    {"RELTOL", 7047, 1, D::kReltol},
    {"TIE", 7024, 1, D::kNone},
    {"HELP", 7025, 1, D::kNone},
    {"STEP", 7030, 2, D::kStep},
    {"WATCH", 7031, 2, D::kWatch},
    {"PATH", 7032, 11, D::kPath},
    {"WARNING", 7033, 1, D::kNone},
    {"ARRAY", 7034, 9, D::kNone},
    {"IF", 7035, 3, D::kNone},
    {"ELIF", 7036, 3, D::kNone},
    {"ELSE", 7037, 3, D::kNone},
    {"ENDIF", 7038, 3, D::kNone},
    {"SPICE", 7039, 7, D::kSpice},
    {"ENDSPICE", 7040, 1, D::kNone},
}};

}  // namespace

const ElementLetterEntry* ElementLetterRow(char letter) {
  if (letter < 'A' || letter > 'Z') return nullptr;
  return &kElementLetters[static_cast<size_t>(letter - 'A')];
}

std::span<const DotStatementEntry, kDotStatementCount> DotStatementTable() { return kDotStatements; }

}  // namespace orvx
