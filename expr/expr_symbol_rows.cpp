// The expression symbol table: one row per name the expression language
// knows. Rows are numbered by position; compiled expressions and the
// derived indexes refer to them by number, so the order is fixed.
// Columns: name, minArgs, maxArgs, binding, menuGroup, opcode, analyses,
// flags, classes, kinds, deviceClasses, storage, value, sourceCount,
// sources, help.
#include "expr/expr_symbol_rows.h"

namespace orvx {
namespace {

// clang-format off

constexpr int64_t Stored(StoredVariable v) { return static_cast<int64_t>(v); }

// The constant E is e; expressions take constants from this table.
constexpr double kEulerNumber = 2.718281828459045;

using F = DeviceFamily;

// Capacitance source lists: kind 0 reads the capacitance that the family's
// device record stores for the terminal pair; kind 1 reads the named
// operating-point quantity of the compact-model kit.
constexpr CapacitanceSource kBipolarStored[] = {{0, nullptr, F::kBipolar}};
constexpr CapacitanceSource kCebSources[] = {{1, "QEB", F::kModella}, {0, nullptr, F::kBipolar}, {0, nullptr, F::kIgbt}};
constexpr CapacitanceSource kCcbSources[] = {{1, "QCB", F::kModella}, {0, nullptr, F::kBipolar}};
constexpr CapacitanceSource kCgsSources[] = {{0, nullptr, F::kEkv}, {0, nullptr, F::kIgbt}, {0, nullptr, F::kJfet}, {0, nullptr, F::kGaAsFet}, {0, nullptr, F::kMosfet}, {0, nullptr, F::kBsim1}, {0, nullptr, F::kBsim2}, {0, nullptr, F::kBsim3}};
constexpr CapacitanceSource kCsgSources[] = {{0, nullptr, F::kEkv}, {0, nullptr, F::kJfet}, {0, nullptr, F::kGaAsFet}, {0, nullptr, F::kMosfet}, {0, nullptr, F::kBsim1}, {0, nullptr, F::kBsim2}, {0, nullptr, F::kBsim3}};
constexpr CapacitanceSource kCdgSources[] = {{0, nullptr, F::kEkv}, {0, nullptr, F::kJfet}, {0, nullptr, F::kIgbt}, {0, nullptr, F::kGaAsFet}, {0, nullptr, F::kMosfet}, {0, nullptr, F::kBsim1}, {0, nullptr, F::kBsim2}, {0, nullptr, F::kBsim3}};
constexpr CapacitanceSource kMosStored[] = {{0, nullptr, F::kEkv}, {0, nullptr, F::kMosfet}, {0, nullptr, F::kBsim1}, {0, nullptr, F::kBsim2}, {0, nullptr, F::kBsim3}};
constexpr CapacitanceSource kCsbSources[] = {{0, nullptr, F::kEkv}, {0, nullptr, F::kMosfet}, {0, nullptr, F::kBsim1}, {0, nullptr, F::kBsim2}, {0, nullptr, F::kBsim3}, {1, "QSB", F::kModella}};
constexpr CapacitanceSource kBsim34Stored[] = {{0, nullptr, F::kBsim3}, {0, nullptr, F::kBsim4}};
constexpr CapacitanceSource kBsim4Stored[] = {{0, nullptr, F::kBsim4}};
constexpr CapacitanceSource kIgbtStored[] = {{0, nullptr, F::kIgbt}};
constexpr CapacitanceSource kCdDsSources[] = {{1, "QDDS", F::kMos11}, {1, "QDDS", F::kMos20}};
constexpr CapacitanceSource kCdGsSources[] = {{1, "QDGS", F::kMos11}, {1, "QDGS", F::kMos20}};
constexpr CapacitanceSource kCdSbSources[] = {{1, "QDSB", F::kMos11}, {1, "QDSB", F::kMos20}};
constexpr CapacitanceSource kCgDsSources[] = {{1, "QGDS", F::kMos11}, {1, "QGDS", F::kMos20}};
constexpr CapacitanceSource kCgGsSources[] = {{1, "QGGS", F::kMos11}, {1, "QGGS", F::kMos20}};
constexpr CapacitanceSource kCgSbSources[] = {{1, "QGSB", F::kMos11}, {1, "QGSB", F::kMos20}};
constexpr CapacitanceSource kCsDsSources[] = {{1, "QSDS", F::kMos11}, {1, "QSDS", F::kMos20}};
constexpr CapacitanceSource kCsGsSources[] = {{1, "QSGS", F::kMos11}, {1, "QSGS", F::kMos20}};
constexpr CapacitanceSource kCsSbSources[] = {{1, "QSSB", F::kMos11}, {1, "QSSB", F::kMos20}};
constexpr CapacitanceSource kCbDsSources[] = {{1, "QBDS", F::kMos11}, {1, "QBDS", F::kMos20}};
constexpr CapacitanceSource kCbGsSources[] = {{1, "QBGS", F::kMos11}, {1, "QBGS", F::kMos20}};
constexpr CapacitanceSource kCbSbSources[] = {{1, "QBSB", F::kMos11}, {1, "QBSB", F::kMos20}};
constexpr CapacitanceSource kCdDtSources[] = {{1, "QDDT", F::kMos20}};
constexpr CapacitanceSource kCgDtSources[] = {{1, "QGDT", F::kMos20}};
constexpr CapacitanceSource kCsDtSources[] = {{1, "QSDT", F::kMos20}};
constexpr CapacitanceSource kCbDtSources[] = {{1, "QBDT", F::kMos20}};
constexpr CapacitanceSource kCgDdtSources[] = {{1, "CGDDT", F::kMos31}, {1, "CGDDT", F::kMos40}};
constexpr CapacitanceSource kCgSdtSources[] = {{1, "CGSDT", F::kMos31}, {1, "CGSDT", F::kMos40}};
constexpr CapacitanceSource kCdSdtSources[] = {{1, "CDSDT", F::kMos31}, {1, "CDSDT", F::kMos40}};
constexpr CapacitanceSource kCbSdtSources[] = {{1, "CBSDT", F::kMos31}, {1, "CBSDT", F::kMos40}};
constexpr CapacitanceSource kCbDdtSources[] = {{1, "CBDDT", F::kMos31}, {1, "CBDDT", F::kMos40}};
constexpr CapacitanceSource kCdsDsSources[] = {{1, "CDSDS", F::kMos31}, {1, "CDSDS", F::kMos40}};
constexpr CapacitanceSource kCdsGsSources[] = {{1, "CDSGS", F::kMos31}, {1, "CDSGS", F::kMos40}};
constexpr CapacitanceSource kCdsSbSources[] = {{1, "CDSSB", F::kMos31}, {1, "CDSSB", F::kMos40}};
constexpr CapacitanceSource kCgsDsSources[] = {{1, "CGSDS", F::kMos31}, {1, "CGSDS", F::kMos40}};
constexpr CapacitanceSource kCgsGsSources[] = {{1, "CGSGS", F::kMos31}, {1, "CGSGS", F::kMos40}};
constexpr CapacitanceSource kCgsSbSources[] = {{1, "CGSSB", F::kMos31}, {1, "CGSSB", F::kMos40}};
constexpr CapacitanceSource kCgdDsSources[] = {{1, "CGDDS", F::kMos31}, {1, "CGDDS", F::kMos40}};
constexpr CapacitanceSource kCgdGsSources[] = {{1, "CGDGS", F::kMos31}, {1, "CGDGS", F::kMos40}};
constexpr CapacitanceSource kCgdSbSources[] = {{1, "CGDSB", F::kMos31}, {1, "CGDSB", F::kMos40}};
constexpr CapacitanceSource kCbsDsSources[] = {{1, "CBSDS", F::kMos31}, {1, "CBSDS", F::kMos40}};
constexpr CapacitanceSource kCbsGsSources[] = {{1, "CBSGS", F::kMos31}, {1, "CBSGS", F::kMos40}};
constexpr CapacitanceSource kCbsSbSources[] = {{1, "CBSSB", F::kMos31}, {1, "CBSSB", F::kMos40}};
constexpr CapacitanceSource kCbdDsSources[] = {{1, "CBDDS", F::kMos31}, {1, "CBDDS", F::kMos40}};
constexpr CapacitanceSource kCbdGsSources[] = {{1, "CBDGS", F::kMos31}, {1, "CBDGS", F::kMos40}};
constexpr CapacitanceSource kCbdSbSources[] = {{1, "CBDSB", F::kMos31}, {1, "CBDSB", F::kMos40}};
constexpr CapacitanceSource kCthSources[] = {{1, "CTH", F::kMos11}, {1, "CTH", F::kMos20}, {1, "CTH", F::kMos31}, {1, "CTH", F::kMos40}, {1, "CTH", F::kMextram}, {1, "CTH", F::kModella}};
constexpr CapacitanceSource kCbdDDbSources[] = {{1, "Q(BD_D)DB", F::kMosfetPsp}, {1, "Q(BD_D)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbdDDsSources[] = {{1, "Q(BD_D)DS", F::kMosfetPsp}, {1, "Q(BD_D)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbdDGsSources[] = {{1, "Q(BD_D)GS", F::kMosfetPsp}, {1, "Q(BD_D)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbdDSbSources[] = {{1, "Q(BD_D)SB", F::kMosfetPsp}, {1, "Q(BD_D)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbdDiDbSources[] = {{1, "Q(BD_DI)DB", F::kMosfetPsp}, {1, "Q(BD_DI)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbdDiDsSources[] = {{1, "Q(BD_DI)DS", F::kMosfetPsp}, {1, "Q(BD_DI)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbdDiGsSources[] = {{1, "Q(BD_DI)GS", F::kMosfetPsp}, {1, "Q(BD_DI)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbdDiSbSources[] = {{1, "Q(BD_DI)SB", F::kMosfetPsp}, {1, "Q(BD_DI)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSDbSources[] = {{1, "Q(BP_S)DB", F::kMosfetPsp}, {1, "Q(BP_S)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSDsSources[] = {{1, "Q(BP_S)DS", F::kMosfetPsp}, {1, "Q(BP_S)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSGsSources[] = {{1, "Q(BP_S)GS", F::kMosfetPsp}, {1, "Q(BP_S)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSSbSources[] = {{1, "Q(BP_S)SB", F::kMosfetPsp}, {1, "Q(BP_S)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSiDbSources[] = {{1, "Q(BP_SI)DB", F::kMosfetPsp}, {1, "Q(BP_SI)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSiDsSources[] = {{1, "Q(BP_SI)DS", F::kMosfetPsp}, {1, "Q(BP_SI)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSiGsSources[] = {{1, "Q(BP_SI)GS", F::kMosfetPsp}, {1, "Q(BP_SI)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbpSiSbSources[] = {{1, "Q(BP_SI)SB", F::kMosfetPsp}, {1, "Q(BP_SI)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSDbSources[] = {{1, "Q(BS_S)DB", F::kMosfetPsp}, {1, "Q(BS_S)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSDsSources[] = {{1, "Q(BS_S)DS", F::kMosfetPsp}, {1, "Q(BS_S)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSGsSources[] = {{1, "Q(BS_S)GS", F::kMosfetPsp}, {1, "Q(BS_S)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSSbSources[] = {{1, "Q(BS_S)SB", F::kMosfetPsp}, {1, "Q(BS_S)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSiDbSources[] = {{1, "Q(BS_SI)DB", F::kMosfetPsp}, {1, "Q(BS_SI)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSiDsSources[] = {{1, "Q(BS_SI)DS", F::kMosfetPsp}, {1, "Q(BS_SI)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSiGsSources[] = {{1, "Q(BS_SI)GS", F::kMosfetPsp}, {1, "Q(BS_SI)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCbsSiSbSources[] = {{1, "Q(BS_SI)SB", F::kMosfetPsp}, {1, "Q(BS_SI)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdSDbSources[] = {{1, "Q(D_S)DB", F::kMosfetPsp}, {1, "Q(D_S)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdSDsSources[] = {{1, "Q(D_S)DS", F::kMosfetPsp}, {1, "Q(D_S)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdSGsSources[] = {{1, "Q(D_S)GS", F::kMosfetPsp}, {1, "Q(D_S)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdSSbSources[] = {{1, "Q(D_S)SB", F::kMosfetPsp}, {1, "Q(D_S)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdiSiDbSources[] = {{1, "Q(DI_SI)DB", F::kMosfetPsp}, {1, "Q(DI_SI)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdiSiDsSources[] = {{1, "Q(DI_SI)DS", F::kMosfetPsp}, {1, "Q(DI_SI)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdiSiGsSources[] = {{1, "Q(DI_SI)GS", F::kMosfetPsp}, {1, "Q(DI_SI)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCdiSiSbSources[] = {{1, "Q(DI_SI)SB", F::kMosfetPsp}, {1, "Q(DI_SI)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpBpDbSources[] = {{1, "Q(GP_BP)DB", F::kMosfetPsp}, {1, "Q(GP_BP)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpBpDsSources[] = {{1, "Q(GP_BP)DS", F::kMosfetPsp}, {1, "Q(GP_BP)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpBpGsSources[] = {{1, "Q(GP_BP)GS", F::kMosfetPsp}, {1, "Q(GP_BP)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpBpSbSources[] = {{1, "Q(GP_BP)SB", F::kMosfetPsp}, {1, "Q(GP_BP)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDDbSources[] = {{1, "Q(GP_D)DB", F::kMosfetPsp}, {1, "Q(GP_D)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDDsSources[] = {{1, "Q(GP_D)DS", F::kMosfetPsp}, {1, "Q(GP_D)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDGsSources[] = {{1, "Q(GP_D)GS", F::kMosfetPsp}, {1, "Q(GP_D)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDSbSources[] = {{1, "Q(GP_D)SB", F::kMosfetPsp}, {1, "Q(GP_D)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDiDbSources[] = {{1, "Q(GP_DI)DB", F::kMosfetPsp}, {1, "Q(GP_DI)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDiDsSources[] = {{1, "Q(GP_DI)DS", F::kMosfetPsp}, {1, "Q(GP_DI)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDiGsSources[] = {{1, "Q(GP_DI)GS", F::kMosfetPsp}, {1, "Q(GP_DI)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpDiSbSources[] = {{1, "Q(GP_DI)SB", F::kMosfetPsp}, {1, "Q(GP_DI)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSDbSources[] = {{1, "Q(GP_S)DB", F::kMosfetPsp}, {1, "Q(GP_S)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSDsSources[] = {{1, "Q(GP_S)DS", F::kMosfetPsp}, {1, "Q(GP_S)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSGsSources[] = {{1, "Q(GP_S)GS", F::kMosfetPsp}, {1, "Q(GP_S)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSSbSources[] = {{1, "Q(GP_S)SB", F::kMosfetPsp}, {1, "Q(GP_S)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSiDbSources[] = {{1, "Q(GP_SI)DB", F::kMosfetPsp}, {1, "Q(GP_SI)DB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSiDsSources[] = {{1, "Q(GP_SI)DS", F::kMosfetPsp}, {1, "Q(GP_SI)DS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSiGsSources[] = {{1, "Q(GP_SI)GS", F::kMosfetPsp}, {1, "Q(GP_SI)GS", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCgpSiSbSources[] = {{1, "Q(GP_SI)SB", F::kMosfetPsp}, {1, "Q(GP_SI)SB", F::kMosfetPspNqs}};
constexpr CapacitanceSource kCrlE1bSources[] = {{1, "QRLE1B", F::kModella}};
constexpr CapacitanceSource kCrlC1bSources[] = {{1, "QRLC1B", F::kModella}};
constexpr CapacitanceSource kCflE1bSources[] = {{1, "QFLE1B", F::kModella}};
constexpr CapacitanceSource kCflC1bSources[] = {{1, "QFLC1B", F::kModella}};
constexpr CapacitanceSource kCbcB2c1Sources[] = {{1, "QBCB2C1", F::kMextram}};
constexpr CapacitanceSource kCbcB2c2Sources[] = {{1, "QBCB2C2", F::kMextram}};
constexpr CapacitanceSource kCbcB2e1Sources[] = {{1, "QBCB2E1", F::kMextram}};
constexpr CapacitanceSource kCbeB2c1Sources[] = {{1, "QBEB2C1", F::kMextram}};
constexpr CapacitanceSource kCbeB2c2Sources[] = {{1, "QBEB2C2", F::kMextram}};
constexpr CapacitanceSource kCbeB2e1Sources[] = {{1, "QBEB2E1", F::kMextram}};
constexpr CapacitanceSource kCb1b2B1b2Sources[] = {{1, "QB1B2B1B2", F::kMextram}};
constexpr CapacitanceSource kCb1b2B2c1Sources[] = {{1, "QB1B2B2C1", F::kMextram}};
constexpr CapacitanceSource kCb1b2B2c2Sources[] = {{1, "QB1B2B2C2", F::kMextram}};
constexpr CapacitanceSource kCb1b2B2e1Sources[] = {{1, "QB1B2B2E1", F::kMextram}};
constexpr CapacitanceSource kCsqteSources[] = {{1, "SQTEB1E1", F::kMextram}};
constexpr CapacitanceSource kCxSources[] = {{1, "QX", F::kMextram}};
constexpr CapacitanceSource kCxqxSources[] = {{1, "XQX", F::kMextram}};
constexpr CapacitanceSource kCtsSources[] = {{1, "QTS", F::kMextram}};
constexpr CapacitanceSource kCbcoSources[] = {{1, "QBCO", F::kMextram}};
constexpr CapacitanceSource kCbeoSources[] = {{1, "QBEO", F::kMextram}};

}  // namespace

ExprSymbol g_exprSymbolRows[kExprSymbolCount] = {
    // circuit quantities: voltages
    {"V", 1, 2, 14, -1, 15, 0x3f, 0x1500, 0x800, 0x1, 0xc000, 0, 0, 0, nullptr, "Voltage"},  // 0
    {"VA", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000, 0, 0, 0, nullptr, "Voltage"},  // 1
    {"VB", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2030, 0, 0, 0, nullptr, "Voltage"},  // 2
    {"VBC", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2400010, 0, 0, 0, nullptr, "Voltage"},  // 3
    {"VBE", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 4
    {"VBS", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x30, 0, 0, 0, nullptr, "Voltage"},  // 5
    {"VBG", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20, 0, 0, 0, nullptr, "Voltage"},  // 6
    {"VBD", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20, 0, 0, 0, nullptr, "Voltage"},  // 7
    {"VC", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000010, 0, 0, 0, nullptr, "Voltage"},  // 8
    {"VCB", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 9
    {"VCE", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000010, 0, 0, 0, nullptr, "Voltage"},  // 10
    {"VCS", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 11
    {"VE", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000010, 0, 0, 0, nullptr, "Voltage"},  // 12
    {"VEB", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000010, 0, 0, 0, nullptr, "Voltage"},  // 13
    {"VEC", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000010, 0, 0, 0, nullptr, "Voltage"},  // 14
    {"VES", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000010, 0, 0, 0, nullptr, "Voltage"},  // 15
    {"VS", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0xf0, 0, 0, 0, nullptr, "Voltage"},  // 16
    {"VSB", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x30, 0, 0, 0, nullptr, "Voltage"},  // 17
    {"VSC", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 18
    {"VSE", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 19
    {"VSG", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0xe0, 0, 0, 0, nullptr, "Voltage"},  // 20
    {"VSD", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0xe0, 0, 0, 0, nullptr, "Voltage"},  // 21
    {"VG", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20800e0, 0, 0, 0, nullptr, "Voltage"},  // 22
    {"VGD", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0xe0, 0, 0, 0, nullptr, "Voltage"},  // 23
    {"VGS", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20000e0, 0, 0, 0, nullptr, "Voltage"},  // 24
    {"VGB", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20, 0, 0, 0, nullptr, "Voltage"},  // 25
    {"VD", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0xe0, 0, 0, 0, nullptr, "Voltage"},  // 26
    {"VDG", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20000e0, 0, 0, 0, nullptr, "Voltage"},  // 27
    {"VDS", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20000e0, 0, 0, 0, nullptr, "Voltage"},  // 28
    {"VDB", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x20, 0, 0, 0, nullptr, "Voltage"},  // 29
    {"VEE", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x200, 0, 0, 0, nullptr, "Voltage at pin VEE"},  // 30
    {"VCC", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x200, 0, 0, 0, nullptr, "Voltage at pin VCC"},  // 31
    {"VP", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x200, 0, 0, 0, nullptr, "Voltage at pin VP"},  // 32
    {"VM", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x200, 0, 0, 0, nullptr, "Voltage at pin VM"},  // 33
    {"VPM", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x200, 0, 0, 0, nullptr, "Voltage across the inputs"},  // 34
    {"VOUT", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x100200, 0, 0, 0, nullptr, "Voltage at pin VOUT"},  // 35
    {"VAP", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000, 0, 0, 0, nullptr, "Voltage"},  // 36
    {"VAM", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000, 0, 0, 0, nullptr, "Voltage"},  // 37
    {"VBP", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000, 0, 0, 0, nullptr, "Voltage"},  // 38
    {"VBM", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000, 0, 0, 0, nullptr, "Voltage"},  // 39
    {"VB1", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 40
    {"VB2", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 41
    {"VE1", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 42
    {"VC1", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 43
    {"VC2", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x10, 0, 0, 0, nullptr, "Voltage"},  // 44
    {"VTH", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x30, 0, 0, 0, nullptr, "Voltage"},  // 45
    // currents
    {"I", 1, 2, 14, -1, 16, 0x3f, 0x1500, 0x800, 0x2, 0x8045d0f, 0, 0, 0, nullptr, "Current"},  // 46
    {"IA", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x402000, 0, 0, 0, nullptr, "Current"},  // 47
    {"IB", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x402030, 0, 0, 0, nullptr, "Current"},  // 48
    {"IC", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2400010, 0, 0, 0, nullptr, "Current"},  // 49
    {"IE", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000010, 0, 0, 0, nullptr, "Current"},  // 50
    {"IS", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0xf0, 0, 0, 0, nullptr, "Current"},  // 51
    {"IG", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x20800e0, 0, 0, 0, nullptr, "Current"},  // 52
    {"ID", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0xe0, 0, 0, 0, nullptr, "Current"},  // 53
    // charges
    {"Q", 1, 2, 14, -1, 19, 0x3f, 0x1500, 0x800, 0x4, 0xa, 0, 0, 0, nullptr, "Charge"},  // 54
    {"QGATE", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 55
    {"QDRN", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 56
    {"QBULK", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 57
    {"QDEF", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 58
    {"QINV", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 59
    {"QSRC", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 60
    {"QBE", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 61
    {"QEB", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x2000010, 0, 0, 0, nullptr, "Charge"},  // 62
    {"QBC", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 63
    {"QCB", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 64
    {"QCS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 65
    {"QSC", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 66
    {"QGS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20000e0, 0, 0, 0, nullptr, "Charge"},  // 67
    {"QSG", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0xe0, 0, 0, 0, nullptr, "Charge"},  // 68
    {"QGD", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0xe0, 0, 0, 0, nullptr, "Charge"},  // 69
    {"QDG", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20000e0, 0, 0, 0, nullptr, "Charge"},  // 70
    {"QGB", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 71
    {"QBG", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 72
    {"QBD", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 73
    {"QDB", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 74
    {"QBS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 75
    {"QSB", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x30, 0, 0, 0, nullptr, "Charge"},  // 76
    {"QD", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 77
    {"QG", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 78
    {"QS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 79
    {"QB", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 80
    {"QRL", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 81
    {"QFL", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 82
    {"QB1B2", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 83
    {"QSQTE", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 84
    {"QX", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 85
    {"QXQX", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 86
    {"QTS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 87
    {"QBCO", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 88
    {"QBEO", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x10, 0, 0, 0, nullptr, "Charge"},  // 89
    {"QDS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x2000020, 0, 0, 0, nullptr, "Charge"},  // 90
    {"QBPS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 91
    {"QBDD", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 92
    {"QBSS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 93
    {"QGPBP", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 94
    {"QGPD", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 95
    {"QGPS", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x20, 0, 0, 0, nullptr, "Charge"},  // 96
    {"QCER", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x2000000, 0, 0, 0, nullptr, "Charge"},  // 97
    {"QMULT", 1, 1, 14, -1, 19, 0x3f, 0x1400, 0x800, 0x4, 0x2000000, 0, 0, 0, nullptr, "Charge"},  // 98
    // capacitances
    {"C", 1, 2, 14, -1, 20, 0x3f, 0x1500, 0x800, 0x8, 0xa, 0, 0, 0, nullptr, "Capacitance"},  // 99
    {"CBE", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBipolarStored, "Capacitance"},  // 100
    {"CBC", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBipolarStored, "Capacitance"},  // 101
    {"CCS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBipolarStored, "Capacitance"},  // 102
    {"CSC", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBipolarStored, "Capacitance"},  // 103
    {"CEB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 3, kCebSources, "Capacitance"},  // 104
    {"CCB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCcbSources, "Capacitance"},  // 105
    {"CGS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 8, kCgsSources, "Capacitance"},  // 106
    {"CSG", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 7, kCsgSources, "Capacitance"},  // 107
    {"CGD", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 7, kCsgSources, "Capacitance"},  // 108
    {"CDG", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 8, kCdgSources, "Capacitance"},  // 109
    {"CGB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 5, kMosStored, "Capacitance"},  // 110
    {"CBG", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 5, kMosStored, "Capacitance"},  // 111
    {"CBD", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 5, kMosStored, "Capacitance"},  // 112
    {"CDB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 5, kMosStored, "Capacitance"},  // 113
    {"CBS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 5, kMosStored, "Capacitance"},  // 114
    {"CSB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 6, kCsbSources, "Capacitance"},  // 115
    {"CGGB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 116
    {"CGDB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 117
    {"CGSB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 118
    {"CBGB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 119
    {"CBDB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 120
    {"CBSB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 121
    {"CDGB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 122
    {"CDDB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 123
    {"CDSB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 124
    {"CQGB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 125
    {"CQDB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 126
    {"CQSB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 127
    {"CQBB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kBsim34Stored, "Capacitance"},  // 128
    {"CSGB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 129
    {"CSDB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 130
    {"CSSB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 131
    {"CGBB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 132
    {"CDBB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 133
    {"CSBB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 134
    {"CBBB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 135
    {"CAPBD", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 136
    {"CAPBS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kBsim4Stored, "Capacitance"},  // 137
    {"CD_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdDsSources, "Capacitance"},  // 138
    {"CD_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdGsSources, "Capacitance"},  // 139
    {"CD_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdSbSources, "Capacitance"},  // 140
    {"CG_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgDsSources, "Capacitance"},  // 141
    {"CG_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgGsSources, "Capacitance"},  // 142
    {"CG_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgSbSources, "Capacitance"},  // 143
    {"CS_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCsDsSources, "Capacitance"},  // 144
    {"CS_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCsGsSources, "Capacitance"},  // 145
    {"CS_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCsSbSources, "Capacitance"},  // 146
    {"CB_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbDsSources, "Capacitance"},  // 147
    {"CB_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbGsSources, "Capacitance"},  // 148
    {"CB_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbSbSources, "Capacitance"},  // 149
    {"CD_DT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCdDtSources, "Capacitance"},  // 150
    {"CG_DT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCgDtSources, "Capacitance"},  // 151
    {"CS_DT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCsDtSources, "Capacitance"},  // 152
    {"CB_DT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbDtSources, "Capacitance"},  // 153
    {"CG_DDT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgDdtSources, "Capacitance"},  // 154
    {"CG_SDT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgSdtSources, "Capacitance"},  // 155
    {"CD_SDT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdSdtSources, "Capacitance"},  // 156
    {"CB_SDT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbSdtSources, "Capacitance"},  // 157
    {"CB_DDT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbDdtSources, "Capacitance"},  // 158
    {"CDS_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdsDsSources, "Capacitance"},  // 159
    {"CDS_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdsGsSources, "Capacitance"},  // 160
    {"CDS_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdsSbSources, "Capacitance"},  // 161
    {"CGS_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgsDsSources, "Capacitance"},  // 162
    {"CGS_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgsGsSources, "Capacitance"},  // 163
    {"CGS_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgsSbSources, "Capacitance"},  // 164
    {"CGD_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgdDsSources, "Capacitance"},  // 165
    {"CGD_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgdGsSources, "Capacitance"},  // 166
    {"CGD_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgdSbSources, "Capacitance"},  // 167
    {"CBS_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsDsSources, "Capacitance"},  // 168
    {"CBS_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsGsSources, "Capacitance"},  // 169
    {"CBS_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSbSources, "Capacitance"},  // 170
    {"CBD_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDsSources, "Capacitance"},  // 171
    {"CBD_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdGsSources, "Capacitance"},  // 172
    {"CBD_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdSbSources, "Capacitance"},  // 173
    {"CTH", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 6, kCthSources, "Capacitance"},  // 174
    {"CBD_D_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDDbSources, "Capacitance"},  // 175
    {"CBD_D_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDDsSources, "Capacitance"},  // 176
    {"CBD_D_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDGsSources, "Capacitance"},  // 177
    {"CBD_D_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDSbSources, "Capacitance"},  // 178
    {"CBD_DI_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDiDbSources, "Capacitance"},  // 179
    {"CBD_DI_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDiDsSources, "Capacitance"},  // 180
    {"CBD_DI_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDiGsSources, "Capacitance"},  // 181
    {"CBD_DI_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbdDiSbSources, "Capacitance"},  // 182
    {"CBP_S_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSDbSources, "Capacitance"},  // 183
    {"CBP_S_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSDsSources, "Capacitance"},  // 184
    {"CBP_S_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSGsSources, "Capacitance"},  // 185
    {"CBP_S_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSSbSources, "Capacitance"},  // 186
    {"CBP_SI_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSiDbSources, "Capacitance"},  // 187
    {"CBP_SI_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSiDsSources, "Capacitance"},  // 188
    {"CBP_SI_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSiGsSources, "Capacitance"},  // 189
    {"CBP_SI_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbpSiSbSources, "Capacitance"},  // 190
    {"CBS_S_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSDbSources, "Capacitance"},  // 191
    {"CBS_S_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSDsSources, "Capacitance"},  // 192
    {"CBS_S_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSGsSources, "Capacitance"},  // 193
    {"CBS_S_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSSbSources, "Capacitance"},  // 194
    {"CBS_SI_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSiDbSources, "Capacitance"},  // 195
    {"CBS_SI_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSiDsSources, "Capacitance"},  // 196
    {"CBS_SI_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSiGsSources, "Capacitance"},  // 197
    {"CBS_SI_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCbsSiSbSources, "Capacitance"},  // 198
    {"CD_S_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdSDbSources, "Capacitance"},  // 199
    {"CD_S_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdSDsSources, "Capacitance"},  // 200
    {"CD_S_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdSGsSources, "Capacitance"},  // 201
    {"CD_S_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdSSbSources, "Capacitance"},  // 202
    {"CDI_SI_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdiSiDbSources, "Capacitance"},  // 203
    {"CDI_SI_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdiSiDsSources, "Capacitance"},  // 204
    {"CDI_SI_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdiSiGsSources, "Capacitance"},  // 205
    {"CDI_SI_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCdiSiSbSources, "Capacitance"},  // 206
    {"CGP_BP_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpBpDbSources, "Capacitance"},  // 207
    {"CGP_BP_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpBpDsSources, "Capacitance"},  // 208
    {"CGP_BP_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpBpGsSources, "Capacitance"},  // 209
    {"CGP_BP_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpBpSbSources, "Capacitance"},  // 210
    {"CGP_D_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDDbSources, "Capacitance"},  // 211
    {"CGP_D_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDDsSources, "Capacitance"},  // 212
    {"CGP_D_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDGsSources, "Capacitance"},  // 213
    {"CGP_D_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDSbSources, "Capacitance"},  // 214
    {"CGP_DI_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDiDbSources, "Capacitance"},  // 215
    {"CGP_DI_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDiDsSources, "Capacitance"},  // 216
    {"CGP_DI_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDiGsSources, "Capacitance"},  // 217
    {"CGP_DI_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpDiSbSources, "Capacitance"},  // 218
    {"CGP_S_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSDbSources, "Capacitance"},  // 219
    {"CGP_S_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSDsSources, "Capacitance"},  // 220
    {"CGP_S_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSGsSources, "Capacitance"},  // 221
    {"CGP_S_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSSbSources, "Capacitance"},  // 222
    {"CGP_SI_DB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSiDbSources, "Capacitance"},  // 223
    {"CGP_SI_DS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSiDsSources, "Capacitance"},  // 224
    {"CGP_SI_GS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSiGsSources, "Capacitance"},  // 225
    {"CGP_SI_SB", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 2, kCgpSiSbSources, "Capacitance"},  // 226
    {"CRL_E1B", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCrlE1bSources, "Capacitance"},  // 227
    {"CRL_C1B", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCrlC1bSources, "Capacitance"},  // 228
    {"CFL_E1B", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCflE1bSources, "Capacitance"},  // 229
    {"CFL_C1B", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCflC1bSources, "Capacitance"},  // 230
    {"CBC_B2C1", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbcB2c1Sources, "Capacitance"},  // 231
    {"CBC_B2C2", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbcB2c2Sources, "Capacitance"},  // 232
    {"CBC_B2E1", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbcB2e1Sources, "Capacitance"},  // 233
    {"CBE_B2C1", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbeB2c1Sources, "Capacitance"},  // 234
    {"CBE_B2C2", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbeB2c2Sources, "Capacitance"},  // 235
    {"CBE_B2E1", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbeB2e1Sources, "Capacitance"},  // 236
    {"CB1B2_B1B2", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCb1b2B1b2Sources, "Capacitance"},  // 237
    {"CB1B2_B2C1", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCb1b2B2c1Sources, "Capacitance"},  // 238
    {"CB1B2_B2C2", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCb1b2B2c2Sources, "Capacitance"},  // 239
    {"CB1B2_B2E1", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCb1b2B2e1Sources, "Capacitance"},  // 240
    {"CSQTE", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCsqteSources, "Capacitance"},  // 241
    {"CX", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCxSources, "Capacitance"},  // 242
    {"CXQX", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCxqxSources, "Capacitance"},  // 243
    {"CTS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCtsSources, "Capacitance"},  // 244
    {"CBCO", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbcoSources, "Capacitance"},  // 245
    {"CBEO", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kCbeoSources, "Capacitance"},  // 246
    // conductance
    {"G", 1, 1, 14, -1, 30, 0x22, 0x1400, 0x800, 0x40000000000, 0x8000, 0, 0, 0, nullptr, "Conductance"},  // 247
    // IGBT capacitances
    {"CDS", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kIgbtStored, "Capacitance"},  // 248
    {"CCER", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kIgbtStored, "Capacitance"},  // 249
    {"CMULT", 1, 1, 14, -1, 20, 0x3f, 0x1400, 0x800, 0x8, 0, 0, 0, 1, kIgbtStored, "Capacitance"},  // 250
    // IGBT currents
    {"IQGS", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 251
    {"IQDS", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 252
    {"IQDG", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 253
    {"IQEB", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 254
    {"IQCER", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 255
    {"IQMULT", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 256
    {"IBSS", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 257
    {"ICSS", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 258
    {"IMULT", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 259
    {"IMOS", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 260
    {"IT", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x2000000, 0, 0, 0, nullptr, "Current"},  // 261
    // IGBT voltages
    {"VCG", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000000, 0, 0, 0, nullptr, "Voltage"},  // 262
    {"VGC", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000000, 0, 0, 0, nullptr, "Voltage"},  // 263
    {"VEG", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000000, 0, 0, 0, nullptr, "Voltage"},  // 264
    {"VGE", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000000, 0, 0, 0, nullptr, "Voltage"},  // 265
    {"VAE", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x2000000, 0, 0, 0, nullptr, "Voltage"},  // 266
    // impedance, flux, inductance, resistance, core fields and magnetisation
    {"Z", 1, 1, 14, -1, 26, 0x3f, 0x1400, 0x800, 0x3, 0x8000, 0, 0, 0, nullptr, "Impedance"},  // 267
    {"X", 1, 2, 14, -1, 21, 0x3f, 0x1500, 0x800, 0x10, 0x4, 0, 0, 0, nullptr, "Flux (in Webers)"},  // 268
    {"L", 1, 2, 14, -1, 22, 0x3f, 0x1500, 0x800, 0x20, 0x4, 0, 0, 0, nullptr, "Inductance"},  // 269
    {"R", 1, 2, 14, -1, 23, 0x3f, 0x1500, 0x800, 0x40, 0x1000001, 0, 0, 0, nullptr, "Resistance"},  // 270
    {"B", 1, 2, 14, -1, 17, 0x3f, 0x1500, 0x800, 0x200, 0x4000004, 0, 0, 0, nullptr, "B(L1) B field (in Gauss) of the core material of inductor L1"},  // 271
    {"H", 1, 2, 14, -1, 18, 0x3f, 0x1500, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "H(L1) H field (in Oersteds) of the core material of inductor L1"},  // 272
    {"BSI", 1, 2, 14, -1, 190, 0x3f, 0x1500, 0x800, 0x1000000000, 0x4000004, 0, 0, 0, nullptr, "BSI(L1) B field (in Tesla) of the core material of inductor L1"},  // 273
    {"HSI", 1, 2, 14, -1, 191, 0x3f, 0x1500, 0x800, 0x2000000000, 0x4000004, 0, 0, 0, nullptr, "HSI(L1) H field (in Amps/Meter) of the core material of inductor L1"},  // 274
    {"M", 1, 1, 14, -1, 560, 0x3f, 0x1400, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "M(L1)"},  // 275
    {"MANL", 1, 1, 14, -1, 561, 0x3f, 0x1400, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "MANL(L1)"},  // 276
    {"MAN", 1, 1, 14, -1, 562, 0x3f, 0x1400, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "MAN(L1)"},  // 277
    {"ML", 1, 1, 14, -1, 563, 0x3f, 0x1400, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "ML(L1)"},  // 278
    {"HL", 1, 1, 14, -1, 564, 0x3f, 0x1400, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "HL(L1)"},  // 279
    {"DMDH", 1, 1, 14, -1, 565, 0x3f, 0x1400, 0x800, 0, 0x4000004, 0, 0, 0, nullptr, "DMDH(L1)"},  // 280
    {"HI", 1, 1, 14, -1, 566, 0x3f, 0x1400, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "HI(L1)"},  // 281
    {"HIL", 1, 1, 14, -1, 567, 0x3f, 0x1400, 0x800, 0x400, 0x4000004, 0, 0, 0, nullptr, "HIL(L1)"},  // 282
    // energy
    {"EGT", 0, 0, 14, -1, 25, 0x19, 0x14000000, 0x800, 0x10000, 0, Stored(StoredVariable::kGeneratedTotal), 0, 0, nullptr, "Total energy generated by sources in the circuit"},  // 283
    {"EDT", 0, 0, 14, -1, 25, 0x19, 0x14000000, 0x800, 0x10000, 0, Stored(StoredVariable::kDissipatedTotal), 0, 0, nullptr, "Total energy dissipated in the circuit"},  // 284
    {"EST", 0, 0, 14, -1, 25, 0x19, 0x14000000, 0x800, 0x10000, 0, Stored(StoredVariable::kStoredTotal), 0, 0, nullptr, "Total energy stored in the circuit"},  // 285
    {"ES", 1, 1, 14, -1, 25, 0x19, 0x1400, 0x800, 0x10000, 0x20020ff, 0, 0, 0, nullptr, "Energy stored"},  // 286
    {"ED", 1, 1, 14, -1, 25, 0x19, 0x1400, 0x800, 0x10000, 0x20000ff, 0, 0, 0, nullptr, "Energy dissipated"},  // 287
    {"EG", 1, 1, 14, -1, 25, 0x19, 0x1400, 0x800, 0x10000, 0x8025d00, 0, 0, 0, nullptr, "Energy generated"},  // 288
    // power
    {"PGT", 0, 0, 14, -1, 24, 0x3f, 0x14000000, 0x800, 0x20000, 0, Stored(StoredVariable::kGeneratedTotal), 0, 0, nullptr, "Total power generated in the circuit"},  // 289
    {"PDT", 0, 0, 14, -1, 24, 0x3f, 0x14000000, 0x800, 0x20000, 0, Stored(StoredVariable::kDissipatedTotal), 0, 0, nullptr, "Total power dissipated in the circuit"},  // 290
    {"PST", 0, 0, 14, -1, 24, 0x3b, 0x14000000, 0x800, 0x20000, 0, Stored(StoredVariable::kStoredTotal), 0, 0, nullptr, "Total power stored in the circuit"},  // 291
    {"PS", 1, 1, 14, -1, 24, 0x3b, 0x1400, 0x800, 0x20000, 0x20000ff, 0, 0, 0, nullptr, "Power capacitively or inductively stored"},  // 292
    {"PD", 1, 1, 14, -1, 24, 0x3f, 0x1400, 0x800, 0x20000, 0x20000ff, 0, 0, 0, nullptr, "Power dissipated"},  // 293
    {"PG", 1, 1, 14, -1, 24, 0x3f, 0x1400, 0x800, 0x20000, 0x8025d00, 0, 0, 0, nullptr, "Power generated"},  // 294
    // pins of animated parts
    {"VR", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x80000, 0, 0, 0, nullptr, "Voltage Red"},  // 295
    {"VY", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x80000, 0, 0, 0, nullptr, "Voltage Yellow"},  // 296
    {"IR", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x80000, 0, 0, 0, nullptr, "Current Red"},  // 297
    {"IY", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x80000, 0, 0, 0, nullptr, "Current Yellow"},  // 298
    {"VIN", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x100000, 0, 0, 0, nullptr, "VIN"},  // 299
    {"IIN", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x100000, 0, 0, 0, nullptr, "IIN"},  // 300
    {"IOUT", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x100000, 0, 0, 0, nullptr, "IOUT"},  // 301
    {"RPS", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x200000, 0, 0, 0, nullptr, "RPS"},  // 302
    {"VAB", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x800000, 0, 0, 0, nullptr, "Voltage between Pin A and Pin B"},  // 303
    {"VCD", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x800000, 0, 0, 0, nullptr, "Voltage between Pin C and Pin D"},  // 304
    {"IAB", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x800000, 0, 0, 0, nullptr, "IAB"},  // 305
    {"ICD", 1, 1, 14, -1, 16, 0x3f, 0x1400, 0x800, 0x2, 0x800000, 0, 0, 0, nullptr, "ICD"},  // 306
    {"VAC", 1, 1, 14, -1, 15, 0x3f, 0x1400, 0x800, 0x1, 0x400000, 0, 0, 0, nullptr, "VAC"},  // 307
    // analysis variables
    {"CASE", 0, 0, 15, -1, 0, 0x3f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kCase), 0, 0, nullptr, "CASE"},  // 308
    {"ANALYSIS", 0, 0, 15, -1, 0, 0x13f, 0x42000000, 0x800, 0, 0, Stored(StoredVariable::kAnalysisType), 0, 0, nullptr, "ANALYSIS"},  // 309
    {"DCINPUT1", 0, 0, 15, -1, 0, 0x404, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDcInput1), 0, 0, nullptr, "Value of Variable 1 in DC analysis"},  // 310
    {"TSTART", 0, 0, 15, -1, 0, 0x13f, 0x12000000, 0x800, 0x800, 0, Stored(StoredVariable::kTStart), 0, 0, nullptr, "Starting transient analysis time"},  // 311
    {"TMAX", 0, 0, 15, -1, 0, 0x13f, 0x12000000, 0x800, 0x800, 0, Stored(StoredVariable::kTMax), 0, 0, nullptr, "Ending transient analysis time"},  // 312
    {"FMIN", 0, 0, 15, -1, 0, 0x13f, 0x22000000, 0x800, 0x2000, 0, Stored(StoredVariable::kFMin), 0, 0, nullptr, "Starting AC analysis frequency"},  // 313
    {"FMAX", 0, 0, 15, -1, 0, 0x13f, 0x22000000, 0x800, 0x2000, 0, Stored(StoredVariable::kFMax), 0, 0, nullptr, "Ending AC analysis frequency"},  // 314
    {"DCMIN", 0, 0, 15, -1, 0, 0x104, 0x42000000, 0x800, 0x2000, 0, Stored(StoredVariable::kDcMin), 0, 0, nullptr, "DCMIN ????"},  // 315
    {"DCMAX", 0, 0, 15, -1, 0, 0x104, 0x42000000, 0x800, 0x2000, 0, Stored(StoredVariable::kDcMax), 0, 0, nullptr, "DCMAX ????"},  // 316
    // options (ITER at 343 is not one)
    {"GMIN", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0x200000000, 0, Stored(StoredVariable::kGmin), 0, 0, nullptr, "Minimum conductance specified in Global settings."},  // 317
    {"ABSTOL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kAbstol), 0, 0, nullptr, "ABSTOL"},  // 318
    {"CHGTOL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kChgtol), 0, 0, nullptr, "CHGTOL"},  // 319
    {"DEFAD", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDefad), 0, 0, nullptr, "DEFAD"},  // 320
    {"DEFAS", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDefas), 0, 0, nullptr, "DEFAS"},  // 321
    {"DEFL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDefl), 0, 0, nullptr, "DEFL"},  // 322
    {"DEFW", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDefw), 0, 0, nullptr, "DEFW"},  // 323
    {"DIGDRVF", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDigdrvf), 0, 0, nullptr, "DIGDRVF"},  // 324
    {"DIGDRVZ", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDigdrvz), 0, 0, nullptr, "DIGDRVZ"},  // 325
    {"DIGERRDEFAULT", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kDigerrdefault), 0, 0, nullptr, "DIGERRDEFAULT"},  // 326
    {"DIGERRLIMIT", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kDigerrlimit), 0, 0, nullptr, "DIGERRLIMIT"},  // 327
    {"DIGFREQ", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDigfreq), 0, 0, nullptr, "DIGFREQ"},  // 328
    {"DIGINITSTATE", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kDiginitstate), 0, 0, nullptr, "DIGINITSTATE"},  // 329
    {"DIGIOLVL", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kDigiolvl), 0, 0, nullptr, "DIGIOLVL"},  // 330
    {"DIGMNTYMX", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kDigmntymx), 0, 0, nullptr, "DIGMNTYMX"},  // 331
    {"DIGMNTYSCALE", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDigmntyscale), 0, 0, nullptr, "DIGMNTYSCALE"},  // 332
    {"DIGOVRDRV", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDigovrdrv), 0, 0, nullptr, "DIGOVRDRV"},  // 333
    {"DIGTYMXSCALE", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kDigtymxscale), 0, 0, nullptr, "DIGTYMXSCALE"},  // 334
    {"ITL1", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kItl1), 0, 0, nullptr, "ITL1"},  // 335
    {"ITL2", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kItl2), 0, 0, nullptr, "ITL2"},  // 336
    {"ITL4", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kItl4), 0, 0, nullptr, "ITL4"},  // 337
    {"PIVREL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kPivrel), 0, 0, nullptr, "PIVREL"},  // 338
    {"PIVTOL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kPivtol), 0, 0, nullptr, "PIVTOL"},  // 339
    {"RELTOL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kReltol), 0, 0, nullptr, "RELTOL"},  // 340
    {"SD", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kSd), 0, 0, nullptr, "SD"},  // 341
    {"TNOM", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kTnom), 0, 0, nullptr, "TNOM"},  // 342
    {"ITER", 0, 0, 15, -1, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kIter), 0, 0, nullptr, "ITER"},  // 343
    {"TRTOL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kTrtol), 0, 0, nullptr, "TRTOL"},  // 344
    {"VNTOL", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kVntol), 0, 0, nullptr, "VNTOL"},  // 345
    {"PERFORM_M", 0, 0, 15, 15, 0, 0x13f, 0x18000000, 0x800, 0, 0, Stored(StoredVariable::kPerformM), 0, 0, nullptr, "PERFORM_M"},  // 346
    {"RMIN", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kRmin), 0, 0, nullptr, "RMIN"},  // 347
    {"R_NODE_GND", 0, 0, 15, 15, 0, 0x13f, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kRNodeGnd), 0, 0, nullptr, "R_NODE_GND"},  // 348
    // analysis variables, stability results, cursors
    {"DT", 0, 0, 15, -1, 0, 0x19, 0x12000000, 0x800, 0, 0, Stored(StoredVariable::kTimeStep), 0, 0, nullptr, "DT"},  // 349
    {"VT", 0, 0, 15, -1, 0, 0xbf, 0x12000000, 0x800, 0x2000000000001, 0, Stored(StoredVariable::kThermalVoltage), 0, 0, nullptr, "VT"},  // 350
    {"TEMP", 0, 0, 15, -1, 0, 0xbf, 0x12000000, 0x800, 0x40000, 0, Stored(StoredVariable::kTemperature), 0, 0, nullptr, "Analysis temperature and default device temperature in degrees Celsius"},  // 351
    {"TEMPER", 0, 0, 15, -1, 0, 0xbf, 0x12000000, 0x800, 0x40000, 0, Stored(StoredVariable::kTemperature), 0, 0, nullptr, "Analysis temperature and default device temperature in degrees Celsius"},  // 352
    {"T", 0, 0, 15, -1, 0, 0x3f, 0x12000000, 0x800, 0x800, 0, Stored(StoredVariable::kTimePoint), 0, 0, nullptr, "Time in seconds"},  // 353
    {"TIME", 0, 0, 15, -1, 0, 0x3f, 0x12000000, 0x800, 0x800, 0, Stored(StoredVariable::kTimePoint), 0, 0, nullptr, "Time in seconds"},  // 354
    {"S", 0, 0, 15, -1, 29, 0x3f, 0x1000000, 0x800, 0x1000, 0, 0, 0, 0, nullptr, "Complex frequency = 2*PI*i"},  // 355
    {"F", 0, 0, 15, -1, 0, 0x3f, 0x12000000, 0x800, 0x2000, 0, Stored(StoredVariable::kFrequencyPoint), 0, 0, nullptr, "Frequency in Hz"},  // 356
    {"FREQUENCY", 0, 0, 15, -1, 0, 0x3f, 0x12000000, 0x800, 0x2000, 0, Stored(StoredVariable::kFrequencyPoint), 0, 0, nullptr, "Frequency in Hz"},  // 357
    {"HERTZ", 0, 0, 15, -1, 0, 0x3f, 0x12000000, 0x800, 0x2000, 0, Stored(StoredVariable::kFrequencyPoint), 0, 0, nullptr, "Frequency in Hz"},  // 358
    {"LOOPGAIN", 0, 0, 15, -1, 0, 0x20, 0x4000000, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 359
    {"LOOPGAIN_V_OL", 0, 0, 15, -1, 0, 0x20, 0x14000000, 0x800, 0, 0, Stored(StoredVariable::kLoopGainVOl), 0, 0, nullptr, ""},  // 360
    {"LOOPGAIN_I_VINJ", 0, 0, 15, -1, 0, 0x20, 0x14000000, 0x800, 0, 0, Stored(StoredVariable::kLoopGainIVinj), 0, 0, nullptr, ""},  // 361
    {"MIDDLEBROOK", 0, 0, 15, -1, 0, 0x20, 0x14000000, 0x800, 0, 0, Stored(StoredVariable::kMiddlebrook), 0, 0, nullptr, ""},  // 362
    {"PM_RE", 0, 0, 15, -1, 640, 0x20, 0x1000000, 0x800, 0x10000000000000, 0, 0, 0, 0, nullptr, ""},  // 363
    {"PM_IM", 0, 0, 15, -1, 641, 0x20, 0x1000000, 0x800, 0x10000000000000, 0, 0, 0, 0, nullptr, ""},  // 364
    {"GM_RE", 0, 0, 15, -1, 642, 0x20, 0x1000000, 0x800, 0x10000000000000, 0, 0, 0, 0, nullptr, ""},  // 365
    {"STABILITY_GM", 0, 0, 15, -1, 643, 0x20, 0x1000000, 0x800, 0x10000000000000, 0, 0, 0, 0, nullptr, ""},  // 366
    {"STABILITY_PH", 0, 0, 15, -1, 644, 0x20, 0x1000000, 0x800, 0x10000000000000, 0, 0, 0, 0, nullptr, ""},  // 367
    {"STABILITY_FG", 0, 0, 15, -1, 645, 0x20, 0x1000000, 0x800, 0x10000000000000, 0, 0, 0, 0, nullptr, ""},  // 368
    {"STABILITY_FP", 0, 0, 15, -1, 646, 0x20, 0x1000000, 0x800, 0x10000000000000, 0, 0, 0, 0, nullptr, ""},  // 369
    {"CURSORLX", 0, 0, 15, -1, 0, 0x13f, 0x32000000, 0x800, 0x1000000000000, 0, 1, 0, 0, nullptr, "Cursor Left X"},  // 370
    {"CURSORRX", 0, 0, 15, -1, 0, 0x13f, 0x32000000, 0x800, 0x1000000000000, 0, 2, 0, 0, nullptr, ""},  // 371
    {"CURSORLY", 0, 0, 15, -1, 0, 0x13f, 0x32000000, 0x800, 0x1000000000000, 0, 3, 0, 0, nullptr, ""},  // 372
    {"CURSORRY", 0, 0, 15, -1, 0, 0x13f, 0x32000000, 0x800, 0x1000000000000, 0, 4, 0, 0, nullptr, "Cursor Right Y"},  // 373
    // complex parts
    {"RE", 1, 1, 14, 0, 35, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "RE(S) Real part of spectrum S produced by FFT"},  // 374
    {"REAL", 1, 1, 14, -1, 35, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "REAL(S) Real part of spectrum S produced by FFT"},  // 375
    {"IM", 1, 1, 14, 0, 36, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "IM(S) Imaginary part of spectrum S produced by FFT"},  // 376
    {"IMG", 1, 1, 14, -1, 36, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "IMG(S) Imaginary part of spectrum S produced by FFT"},  // 377
    {"IMAG", 1, 1, 14, -1, 36, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "IMAG(S) Imaginary part of spectrum S produced by FFT"},  // 378
    {"MAG", 1, 1, 14, 0, 37, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "MAG(S) Magnitude of spectrum S produced by FFT"},  // 379
    {"M", 1, 1, 14, -1, 37, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "M(S) Magnitude of spectrum S produced by FFT"},  // 380
    {"HYPOT", 2, 2, 14, 0, 28, 0x13f, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, ""},  // 381
    {"PH", 1, 1, 14, -1, 38, 0x47f, 0x800, 0x800, 0x200080, 0, 0, 0, 0, nullptr, "PH(S) Phase of spectrum S produced by FFT"},  // 382
    {"PHASE", 1, 1, 14, -1, 38, 0x47f, 0x800, 0x800, 0x200080, 0, 0, 0, 0, nullptr, "PHASE(S) Phase of spectrum S produced by FFT"},  // 383
    {"P", 1, 1, 14, 0, 38, 0x47f, 0x800, 0x800, 0x200080, 0, 0, 0, 0, nullptr, "P(S) Phase of spectrum S produced by FFT"},  // 384
    {"GD", 1, 1, 14, 0, 39, 0x47f, 0x800, 0x800, 0x200000, 0, 0, 0, 0, nullptr, "GD"},  // 385
    // noise outputs
    {"INOISE", 0, 0, 15, -1, 40, 0x422, 0x1000000, 0x800, 0x8000, 0, 0, 0, 0, nullptr, "Noise voltage referred to the input node (ONOISE/gain)"},  // 386
    {"ONOISE", 0, 0, 15, -1, 41, 0x422, 0x1000000, 0x800, 0x8000, 0, 0, 0, 0, nullptr, "Noise voltage at the output node"},  // 387
    // Fourier functions
    {"FFT", 1, 1, 14, 1, 48, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "FFT(u) Forward Fourier transform of waveform u"},  // 388
    {"FFTS", 1, 2, 14, 1, 49, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "FFTS(expr[,bandwidth])????"},  // 389
    {"FS", 1, 3, 14, 1, 50, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "FS(expr[,h1[,h2]])"},  // 390
    {"HARM", 1, 2, 14, 1, 47, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "HARM(u[,bandwidth]) Harmonics of waveform u"},  // 391
    {"HARMN", 1, 2, 14, 1, 77, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "HARMN(u) Harmonics of waveform u"},  // 392
    {"IFT", 1, 1, 14, 1, 51, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "IFT(S) Inverse Fourier transform of spectrum S"},  // 393
    {"IFTS", 1, 1, 14, 1, 52, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "IFTS(expr)"},  // 394
    {"CONJ", 1, 1, 14, 1, 53, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "CONJ(S) Conjugate of spectrum S"},  // 395
    {"RES", 1, 3, 14, 1, 54, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "RES(expr[,h1[,h2]])"},  // 396
    {"CMUL", 2, 2, 14, -1, 55, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "CMUL(expr)"},  // 397
    {"HA", 1, 3, 14, 1, 74, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "HA(expr[,n1[,n2]])"},  // 398
    {"HE", 1, 3, 14, 1, 75, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "HE(expr[,n1[,n2]])"},  // 399
    {"HO", 1, 3, 14, 1, 76, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "HO(expr[,n1[,n2]])"},  // 400
    // running calculus
    {"DEL", 1, 1, 14, 2, 44, 0x43f, 0x800, 0x800, 0x100280000, 0, 0, 0, 0, nullptr, "DEL(y) Change in y from the prior data point to the current point."},  // 401
    {"SUM", 2, 3, 14, 2, 43, 0x3f, 0x800, 0x800, 0x100000280000, 0, 0, 0, 0, nullptr, "SUM(y,x[,start]) Running integral of y with respect to x, with optional start parameter."},  // 402
    {"AVG", 1, 2, 14, 2, 46, 0x43f, 0x800, 0x800, 0x100280000, 0, 0, 0, 0, nullptr, "AVG(y,[start]) Running average of y with respect to T in transient, F in AC or DCINPUT1 in DC, with an optional start parameter."},  // 403
    {"DD", 1, 1, 14, 2, 578, 0x43f, 0x800, 0x800, 0x200000, 0, 0, 0, 0, nullptr, "DD(y) Numerical derivative of y with respect to T in transient, F in AC, or DCINPUT1 in DC."},  // 404
    {"SD", 1, 2, 14, 2, 579, 0x43f, 0x800, 0x800, 0x200000, 0, 0, 0, 0, nullptr, "SD(y[,start]) Running integral of y with respect to T in transient, F in AC, or DCINPUT1 in DC, with an optional start parameter."},  // 405
    {"DER", 2, 2, 14, 2, 178, 0x13f, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "DER(u,x) Calculates the derivative of u with respect to x."},  // 406
    {"RMS", 1, 2, 14, 2, 45, 0x43f, 0x800, 0x800, 0x280000, 0, 0, 0, 0, nullptr, "RMS(y[,start]) Running root-mean-square of y with respect to T in transient, F in AC, or DCINPUT1 in DC, with an optional start parameter."},  // 407
    {"SDT", 1, 2, 14, 2, 168, 0x419, 0x800, 0x800, 0x200000, 0, 0, 0, 0, nullptr, "SDT(y) Running integral of y with respect to T (Time).  Integral begins at T=tmin."},  // 408
    {"DDT", 1, 1, 14, 2, 167, 0x419, 0x800, 0x800, 0x200000, 0, 0, 0, 0, nullptr, "DDT(y) Numerical derivative of y with respect to T (Time)."},  // 409
    // distortion and spectra
    {"THD", 1, 2, 14, 1, 69, 0x43b, 0x800, 0x800, 0x84000, 0, 0, 0, 0, nullptr, "THD(S[,F]) Total harmonic distortion of the spectrum S as a percentage of the reference frequency F"},  // 410
    {"THDN", 1, 1, 14, 1, 78, 0x418, 0x800, 0x800, 0x84000, 0, 0, 0, 0, nullptr, ""},  // 411
    {"IHD", 1, 2, 14, 1, 70, 0x43b, 0x800, 0x800, 0x84000, 0, 0, 0, 0, nullptr, "IHD(S,[F)) Individual harmonic distortion of spectrum S as a percent of the value at F"},  // 412
    {"CS", 2, 2, 14, 1, 56, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "CS(u,v) Cross spectrum of waveforms u and v, CONJ(FFT(v))*FFT(u)*dt*dt"},  // 413
    {"CC", 2, 2, 14, 1, 57, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "CC(u,v) Cross correlation of waveforms u and v, IFT(CONJ(FFT(v))*FFT(u))*dt"},  // 414
    {"AS", 1, 1, 14, 1, 58, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "AS(u) Auto spectrum of waveform u, CS(u,u)"},  // 415
    {"AC", 1, 1, 14, 1, 59, 0x43b, 0x800, 0x800, 0x80000, 0, 0, 0, 0, nullptr, "AC(u) Autocorrelation of u, IFT(CONJ(FFT(u))*FFT(u))*dt"},  // 416
    {"COH", 2, 2, 14, 1, 60, 0x43b, 0x800, 0x800, 0x180000, 0, 0, 0, 0, nullptr, "COH(u,v) Coherence of u and v, CC(u,v)/sqrt(AC(u(0))*AC(v(0)))"},  // 417
    // Fourier windows
    {"BAR", 1, 1, 14, 14, 200, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 418
    {"BLK", 1, 1, 14, 14, 201, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 419
    {"BHA", 1, 1, 14, 14, 202, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 420
    {"BN", 1, 1, 14, 14, 203, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 421
    {"CO", 1, 1, 14, 14, 204, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 422
    {"FT", 1, 1, 14, 14, 205, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 423
    {"GAU", 1, 1, 14, 14, 206, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 424
    {"HAM", 1, 1, 14, 14, 207, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 425
    {"HAN", 1, 1, 14, 14, 208, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 426
    {"KAI", 1, 1, 14, 14, 209, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 427
    {"LAN", 1, 1, 14, 14, 210, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 428
    {"NUT", 1, 1, 14, 14, 211, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 429
    {"TRI", 1, 1, 14, 14, 212, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 430
    {"TUK", 1, 1, 14, 14, 213, 0x401, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 431
    // normalisation
    {"NORM", 2, 2, 14, -1, 71, 0x43f, 0x800, 0x800, 0x4000000000, 0, 0, 0, 0, nullptr, "NORMX()"},  // 432
    {"NORMMIN", 1, 1, 14, -1, 72, 0x43f, 0x800, 0x800, 0x4000000000, 0, 0, 0, 0, nullptr, "NORMMIN()"},  // 433
    {"NORMMAX", 1, 1, 14, -1, 73, 0x43f, 0x800, 0x800, 0x4000000000, 0, 0, 0, 0, nullptr, "NORMMAX()"},  // 434
    // logarithmic and exponential
    {"LN", 1, 1, 14, 9, 91, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "LN(z) Natural Log"},  // 435
    {"LOG", 1, 1, 14, 9, 95, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "LOG(z) Common log"},  // 436
    {"LOG10", 1, 1, 14, -1, 95, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "LOG10(z) Common log"},  // 437
    {"EXP", 1, 1, 14, 9, 92, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "EXP(z)Exponential"},  // 438
    {"EXPL", 2, 2, 14, 9, 192, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "EXPL(x,XMAX) Exponential-linear"},  // 439
    {"EXPLP", 2, 2, 14, 9, 193, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "EXPLP(x,XMAX) EXPL derivative w.r.t. x"},  // 440
    {"PWRS", 2, 2, 14, 9, 170, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "PWRS"},  // 441
    {"PWR", 2, 2, 14, 9, 169, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "PWR"},  // 442
    {"POW", 2, 2, 14, 9, 88, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "POW"},  // 443
    {"SQRT", 1, 1, 14, 9, 97, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "SQRT"},  // 444
    // trigonometric
    {"SIN", 1, 1, 14, 7, 580, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "SIN(z) Sine function, z in radians"},  // 445
    {"COS", 1, 1, 14, 7, 581, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "COS(z) Cosine function, z in radians"},  // 446
    {"TAN", 1, 1, 14, 7, 582, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "TAN(z) Tangent function, z in radians"},  // 447
    {"COT", 1, 1, 14, 7, 583, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "COT(z) Cotangent function, z in radians"},  // 448
    {"SEC", 1, 1, 14, 7, 584, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "SEC(z) Secant function, z in radians"},  // 449
    {"CSC", 1, 1, 14, 7, 585, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "CSC(z) Cosecant function, z in radians"},  // 450
    {"ASIN", 1, 1, 14, 7, 586, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ASIN(z) Inverse sine function"},  // 451
    {"ACOS", 1, 1, 14, 7, 587, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ACOS(z) Inverse cosine function"},  // 452
    {"ATN", 1, 1, 14, -1, 588, 0x1bf, 0x800, 0x800, 0x100, 0, 0, 0, 0, nullptr, "ATN(z) Inverse tangent function"},  // 453
    {"ARCTAN", 1, 1, 14, -1, 588, 0x1bf, 0x800, 0x800, 0x100, 0, 0, 0, 0, nullptr, "ARCTAN(z) Inverse tangent function"},  // 454
    {"ATAN2", 2, 2, 14, 7, 162, 0x1bf, 0x800, 0x800, 0x100, 0, 0, 0, 0, nullptr, "ATAN2(y,x) Inverse tangent function = ATN(y/x)"},  // 455
    {"ATAN", 1, 1, 14, 7, 588, 0x1bf, 0x800, 0x800, 0x100, 0, 0, 0, 0, nullptr, "ATAN(z) Inverse tangent function"},  // 456
    {"ACOT", 1, 1, 14, 7, 589, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ACOT(z) Inverse cotangent function"},  // 457
    {"ASEC", 1, 1, 14, 7, 590, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ASEC(z) Inverse secant function"},  // 458
    {"ACSC", 1, 1, 14, 7, 591, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ACSC(z) Inverse cosecant function"},  // 459
    // hyperbolic
    {"SINH", 1, 1, 14, 8, 592, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "SINH(z) Hyperbolic sine"},  // 460
    {"COSH", 1, 1, 14, 8, 593, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "COSH(z) Hyperbolic cosine"},  // 461
    {"TANH", 1, 1, 14, 8, 594, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "TANH(z) Hyperbolic tangent"},  // 462
    {"COTH", 1, 1, 14, 8, 595, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "COTH(z) Hyperbolic cotangent"},  // 463
    {"SECH", 1, 1, 14, 8, 596, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "SECH(z) Hyperbolic secant"},  // 464
    {"CSCH", 1, 1, 14, 8, 597, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "CSCH(z) Hyperbolic cosecant"},  // 465
    {"ASINH", 1, 1, 14, 8, 598, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ASINH(z) Inverse hyperbolic sine"},  // 466
    {"ACOSH", 1, 1, 14, 8, 599, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ACOSH(z) Inverse hyperbolic cosine"},  // 467
    {"ATANH", 1, 1, 14, 8, 600, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ATANH(z) Inverse hyperbolic tangent"},  // 468
    {"ACOTH", 1, 1, 14, 8, 601, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ACOTH(z) Inverse hyperbolic cotangent"},  // 469
    {"ASECH", 1, 1, 14, 8, 602, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ASECH(z) Inverse hyperbolic secant"},  // 470
    {"ACSCH", 1, 1, 14, 8, 603, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "ACSCH(z) Inverse hyperbolic cosecant"},  // 471
    // Boolean
    {"MIN", 2, 2, 14, 6, 163, 0x1bf, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "MIN(z1,z2) Minimum of real and imaginary parts of z1 and z2"},  // 472
    {"MAX", 2, 2, 14, 6, 164, 0x1bf, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "MAX(z1,z2) Maximum of real and imaginary parts of z1 and z2"},  // 473
    {"MINR", 1, 1, 14, 6, 605, 0x1bf, 0x800, 0x800, 0x8000200000, 0, 0, 0, 0, nullptr, "MIN2(expr)"},  // 474
    {"MAXR", 1, 1, 14, 6, 606, 0x1bf, 0x800, 0x800, 0x8000200000, 0, 0, 0, 0, nullptr, "MAX2(expr)"},  // 475
    {"IF", 3, 3, 14, 6, 165, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "IF(b,z1,z2) If b is true, the function returns z1, otherwise it returns z2"},  // 476
    {"LIMIT", 3, 3, 14, 6, 166, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "LIMIT"},  // 477
    {"TABLE", 3, 1001, 14, 6, 172, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "TABLE"},  // 478
    // Bessel
    {"J0", 1, 1, 14, 3, 568, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "J0"},  // 479
    {"J1", 1, 1, 14, 3, 569, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "J1"},  // 480
    {"JN", 2, 3, 14, 3, 570, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "JN"},  // 481
    {"Y0", 1, 1, 14, 3, 571, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "Y0"},  // 482
    {"Y1", 1, 1, 14, 3, 572, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "Y1"},  // 483
    {"YN", 2, 3, 14, 3, 573, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "YN"},  // 484
    // series
    {"FACT", 1, 1, 14, 4, 575, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "FACT"},  // 485
    {"SERIES", 4, 4, 14, 4, 574, 0x13f, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "SERIES(n,start,end,expr)"},  // 486
    {"PROD", 4, 4, 14, 4, 577, 0x13f, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "PROD(n,start,end,expr)"},  // 487
    // polynomial, Lambert
    {"PN", 2, 2, 14, 10, 613, 0x13f, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "PN(n,expr)"},  // 488
    {"W", 1, 1, 14, 11, 614, 0x13f, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 489
    // performance functions
    {"RISE_TIME", 5, 5, 14, -1, 520, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 490
    {"FALL_TIME", 5, 5, 14, -1, 521, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 491
    {"PEAK", 3, 3, 14, -1, 523, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 492
    {"PEAK_X", 3, 3, 14, -1, 522, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 493
    {"PEAK_Y", 3, 3, 14, -1, 523, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 494
    {"SLOPE", 4, 4, 14, -1, 540, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 495
    {"VALLEY", 3, 3, 14, -1, 525, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 496
    {"VALLEY_X", 3, 3, 14, -1, 524, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 497
    {"VALLEY_Y", 3, 3, 14, -1, 525, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 498
    {"HIGH", 2, 2, 14, -1, 531, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 499
    {"HIGH_X", 2, 2, 14, -1, 530, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 500
    {"HIGH_Y", 2, 2, 14, -1, 531, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 501
    {"LOW", 2, 2, 14, -1, 533, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 502
    {"LOW_X", 2, 2, 14, -1, 532, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 503
    {"LOW_Y", 2, 2, 14, -1, 533, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 504
    {"PEAK_VALLEY", 3, 3, 14, -1, 526, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 505
    {"PERIOD", 3, 3, 14, -1, 527, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 506
    {"FREQUENCY", 3, 3, 14, -1, 528, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 507
    {"WIDTH", 4, 4, 14, -1, 529, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 508
    {"X_LEVEL", 4, 4, 14, -1, 534, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 509
    {"Y_LEVEL", 4, 4, 14, -1, 535, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 510
    {"X_DELTA", 5, 5, 14, -1, 536, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 511
    {"Y_DELTA", 5, 5, 14, -1, 537, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 512
    {"X_RANGE", 5, 5, 14, -1, 538, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 513
    {"Y_RANGE", 5, 5, 14, -1, 539, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 514
    {"PHASE_MARGIN", 1, 1, 14, -1, 541, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 515
    {"RMS", 4, 4, 14, -1, 542, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 516
    {"AVERAGE", 4, 4, 14, -1, 543, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 517
    {"GAIN_MARGIN", 1, 1, 14, -1, 544, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 518
    {"INTEGRAL", 4, 4, 14, -1, 545, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 519
    {"PP", 4, 4, 14, -1, 546, 0x47f, 0x80000, 0x800, 0x80000000, 0, 0, 0, 0, nullptr, ""},  // 520
    // miscellaneous
    {"U", 1, 1, 14, 5, 657, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "U"},  // 521
    {"URAMP", 1, 1, 14, 5, 658, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "URAMP"},  // 522
    {"ABS", 1, 1, 14, 5, 93, 0x1bf, 0x800, 0x800, 0x100000000, 0, 0, 0, 0, nullptr, "ABS"},  // 523
    {"DB", 1, 1, 14, 0, 96, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "DB"},  // 524
    {"DBM", 1, 1, 14, 0, 627, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "DBM"},  // 525
    {"SGN", 1, 1, 14, 5, 98, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "SGN"},  // 526
    // random values
    {"RND", 0, 0, 15, -1, 99, 0x1bf, 0x1000000, 0x800, 0x800000000, 0, 0, 0, 0, nullptr, "RND"},  // 527
    {"RNDI", 1, 1, 14, -1, 181, 0x3f, 0x200000, 0x800, 0x400000000, 0, 0, 0, 0, nullptr, "RNDI"},  // 528
    {"RNDR", 0, 0, 15, -1, 179, 0xbf, 0x1000000, 0x800, 0x200000000000, 0, 0, 0, 0, nullptr, "RNDR"},  // 529
    {"RNDC", 0, 0, 15, -1, 180, 0xbf, 0x1000000, 0x800, 0x400000000, 0, 0, 0, 0, nullptr, "RNDC"},  // 530
    // miscellaneous
    {"STP", 1, 1, 14, 5, 160, 0x3f, 0x1000000, 0x800, 0x20000000, 0, 0, 0, 0, nullptr, "STP"},  // 531
    {"IMPULSE", 1, 1, 14, -1, 161, 0x3f, 0x1000000, 0x800, 0x40000000, 0, 0, 0, 0, nullptr, "IMPULSE"},  // 532
    {"LAST", 2, 2, 14, -1, 185, 0x3f, 0x800, 0x800, 0x100000200000, 0, 0, 0, 0, nullptr, "LAST"},  // 533
    {"DELAY", 2, 2, 14, 5, 607, 0xbf, 0x800, 0x800, 0x110000200000, 0, 0, 0, 0, nullptr, "DELAY(EXPR,DELAY)"},  // 534
    {"ADD", 5, 5, 14, 5, 656, 0x402, 0x800, 0x800, 0x20000000000000, 0, 0, 0, 0, nullptr, "ADD"},  // 535
    // statistical
    {"UNIF", 2, 2, 14, 13, 617, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "UNIF"},  // 536
    {"AUNIF", 2, 2, 14, 13, 624, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "AUNIF"},  // 537
    {"GAUSS", 3, 3, 14, 13, 625, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "GAUSS"},  // 538
    {"AGAUSS", 3, 3, 14, 13, 626, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "AGAUSS"},  // 539
    // waveform-import names
    {"CURVEX", 0, 0, 15, -1, 551, 0x43f, 0x2000000, 0x800, 0x4000000, 0, 0, 0, 0, nullptr, "CURVEX"},  // 540
    {"CURVEY", 0, 0, 15, -1, 552, 0x43f, 0x2000000, 0x800, 0x4000000, 0, 0, 0, 0, nullptr, "CURVEY"},  // 541
    {"WAVEFORMX", 0, 0, 15, -1, 551, 0x43f, 0x2000000, 0x800, 0x4000000, 0, 0, 0, 0, nullptr, "WAVEFORMX old way"},  // 542
    {"WAVEFORMY", 0, 0, 15, -1, 552, 0x43f, 0x2000000, 0x800, 0x4000000, 0, 0, 0, 0, nullptr, "WAVEFORMY old way"},  // 543
    {"BUFFER", 0, 0, 15, -1, 127, 0x43f, 0x2000000, 0x800, 0x4000000, 0, 0, 0, 0, nullptr, "BUFFER"},  // 544
    {"IMPORT", 0, 0, 15, -1, 42, 0x43f, 0x2000000, 0x800, 0x4000000, 0, 0, 0, 0, nullptr, "IMPORT"},  // 545
    {"IMP", 0, 0, 15, -1, 42, 0x43f, 0x2000000, 0x800, 0x4000000, 0, 0, 0, 0, nullptr, "IMP"},  // 546
    // digital functions
    {"DIFA", 2, 3, 14, -1, 132, 0x43f, 0x800, 0x40000, 0x8000000, 0, 0, 0, 0, nullptr, ""},  // 547
    {"D", 1, 1, 14, -1, 130, 0x1d, 0x1100, 0x40, 0x400000, 0x10000, 0, 0, 0, nullptr, ""},  // 548
    {"DIFD", 2, 3, 14, -1, 137, 0x43f, 0x840, 0x40000, 0x8400000, 0x10000, 0, 0, 0, nullptr, ""},  // 549
    {"BIN", 1, 32, 14, 12, 131, 0x1d, 0x100, 0x4000, 0x2400000, 0x10000, 0, 0, 0, nullptr, ""},  // 550
    {"BINARY", 1, 32, 14, -1, 131, 0x1d, 0x100, 0x4000, 0x2400000, 0x10000, 0, 0, 0, nullptr, ""},  // 551
    {"OCT", 1, 32, 14, 12, 131, 0x1d, 0x100, 0x8000, 0x1400000, 0x10000, 0, 0, 0, nullptr, ""},  // 552
    {"DEC", 1, 32, 14, 12, 131, 0x1d, 0x100, 0x10000, 0x10400000, 0x10000, 0, 0, 0, nullptr, ""},  // 553
    {"HEX", 1, 32, 14, 12, 131, 0x1d, 0x100, 0x20000, 0xc00000, 0x10000, 0, 0, 0, nullptr, ""},  // 554
    {"CASE", 1, 200, 14, -1, 133, 0x3f, 0x2e8, 0x80, 0, 0x10000, 0, 0, 0, nullptr, ""},  // 555
    {"DELAY", 3, 3, 14, -1, 512, 0x3f, 0x804, 0x80, 0, 0x10000, 0, 0, 0, nullptr, ""},  // 556
    {"CHANGED", 2, 2, 14, -1, 513, 0x3f, 0x805, 0x20, 0, 0x10000, 0, 0, 0, nullptr, ""},  // 557
    {"CHANGED_LH", 2, 2, 14, -1, 514, 0x3f, 0x805, 0x20, 0, 0x10000, 0, 0, 0, nullptr, ""},  // 558
    {"CHANGED_HL", 2, 2, 14, -1, 515, 0x3f, 0x805, 0x20, 0, 0x10000, 0, 0, 0, nullptr, ""},  // 559
    // transition conditions
    {"TRN_LH", 0, 0, 15, -1, 274, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_LH"},  // 560
    {"TRN_LZ", 0, 0, 15, -1, 276, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_LZ"},  // 561
    {"TRN_L$", 0, 0, 15, -1, 280, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_L$"},  // 562
    {"TRN_HL", 0, 0, 15, -1, 289, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_HL"},  // 563
    {"TRN_HZ", 0, 0, 15, -1, 292, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_HZ"},  // 564
    {"TRN_H$", 0, 0, 15, -1, 296, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_H$"},  // 565
    {"TRN_ZL", 0, 0, 15, -1, 321, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_ZL"},  // 566
    {"TRN_ZH", 0, 0, 15, -1, 322, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_ZH"},  // 567
    {"TRN_Z$", 0, 0, 15, -1, 328, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_Z$"},  // 568
    {"TRN_$L", 0, 0, 15, -1, 385, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_$L"},  // 569
    {"TRN_$H", 0, 0, 15, -1, 386, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_$H"},  // 570
    {"TRN_$Z", 0, 0, 15, -1, 388, 0x3f, 0x1000000, 0x200, 0, 0x10000, 0, 0, 0, nullptr, "TRN_$Z"},  // 571
    // operators
    {"<", 0, 0, 9, -1, 103, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "< Less than operator"},  // 572
    {">", 0, 0, 9, -1, 104, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "> Greater than operator"},  // 573
    {">=", 0, 0, 9, -1, 105, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, ">= Greater than or equal to operator"},  // 574
    {"<=", 0, 0, 9, -1, 106, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "<= Less than or equal to operator"},  // 575
    {"!=", 0, 0, 8, -1, 107, 0x1bf, 0x400000, 0x820, 0, 0, 0, 0, 0, nullptr, "!= Not equal to operator"},  // 576
    {"<>", 0, 0, 8, -1, 107, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "<> Not equal to operator"},  // 577
    {"==", 0, 0, 8, -1, 108, 0x1bf, 0x400000, 0x820, 0, 0, 0, 0, 0, nullptr, "== Equal to operator"},  // 578
    {"=", 0, 0, 8, -1, 108, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "= Equal to operator"},  // 579
    // second comparison set: reached by opcode only
    {"<", 0, 0, 9, -1, 608, 0x1000, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 580
    {">", 0, 0, 9, -1, 609, 0x1000, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 581
    {">=", 0, 0, 9, -1, 610, 0x1000, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 582
    {"<=", 0, 0, 9, -1, 611, 0x1000, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 583
    // operators
    {"**", 0, 0, 13, -1, 88, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "**"},  // 584
    {"?", 0, 0, 1, -1, 176, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "?"},  // 585
    {":", 0, 0, 1, -1, 177, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, ":"},  // 586
    {"*", 0, 0, 11, -1, 110, 0x1bf, 0x400000, 0x810, 0, 0, 0, 0, 0, nullptr, "*"},  // 587
    {"/", 0, 0, 11, -1, 111, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "/"},  // 588
    {"+", 0, 0, 10, -1, 112, 0x1bf, 0x400000, 0x3c810, 0, 0, 0, 0, 0, nullptr, "+"},  // 589
    {"-", 0, 0, 10, -1, 113, 0x1bf, 0x400000, 0x3c800, 0, 0, 0, 0, 0, nullptr, "-"},  // 590
    {"~", 0, 0, 12, -1, 114, 0x1bf, 0x400000, 0x3c860, 0, 0, 0, 0, 0, nullptr, "~"},  // 591
    {"&", 0, 0, 7, -1, 115, 0x1bf, 0x400000, 0x3c860, 0, 0, 0, 0, 0, nullptr, "&"},  // 592
    {"^", 0, 0, 6, -1, 116, 0x1bf, 0x400000, 0x3c860, 0, 0, 0, 0, 0, nullptr, "^"},  // 593
    {"|", 0, 0, 5, -1, 117, 0x1bf, 0x400000, 0x3c860, 0, 0, 0, 0, 0, nullptr, "|"},  // 594
    {"AND", 0, 0, 4, -1, 100, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "AND"},  // 595
    {"NAND", 0, 0, 4, -1, 125, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "NAND"},  // 596
    {"OR", 0, 0, 2, -1, 101, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "OR"},  // 597
    {"NOR", 0, 0, 2, -1, 126, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "NOR"},  // 598
    {"XOR", 0, 0, 3, -1, 102, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "XOR"},  // 599
    {"NOT", 0, 0, 12, -1, 94, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "NOT"},  // 600
    {"!", 0, 0, 12, -1, 94, 0x1bf, 0x400000, 0x800, 0, 0, 0, 0, 0, nullptr, "!"},  // 601
    {"DIV", 0, 0, 11, -1, 90, 0x1bf, 0x400000, 0x3c800, 0, 0, 0, 0, 0, nullptr, "DIV"},  // 602
    {"MOD", 0, 0, 11, -1, 89, 0x1bf, 0x400000, 0x3c800, 0, 0, 0, 0, 0, nullptr, "MOD"},  // 603
    // rounding
    {"INT", 1, 1, 14, 5, 615, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "INT"},  // 604
    {"NINT", 1, 1, 14, 5, 616, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "NINT"},  // 605
    {"CEIL", 1, 1, 14, 5, 647, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "CEIL"},  // 606
    {"FLOOR", 1, 1, 14, 5, 648, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, "FLOOR"},  // 607
    // constants
    {"E", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, kEulerNumber, 0, nullptr, "E"},  // 608
    {"J", 0, 0, 15, -1, 171, 0x1bf, 0x1000000, 0x800, 0, 0, 0, 0, 0, nullptr, "Imaginary unit value used in complex numbers. For example 1+J, or 10+23*i"},  // 609
    {"I", 0, 0, 15, -1, 171, 0x1bf, 0x1000000, 0x800, 0, 0, 0, 0, 0, nullptr, "Imaginary unit value used in complex numbers. For example 1+J, or 10+23*i"},  // 610
    {"_TRANSIENT", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 0, 0, nullptr, "_TRANSIENT"},  // 611
    {"_AC", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 1, 0, nullptr, "_AC"},  // 612
    {"_DC", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 2, 0, nullptr, "_DC"},  // 613
    {"_HM_DISTORTION", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 3, 0, nullptr, "_HM_DISTORTION"},  // 614
    {"_IM_DISTORTION", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 4, 0, nullptr, "_IM_DISTORTION"},  // 615
    {"_DYNAMICAC", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 6, 0, nullptr, "_DYNAMICAC"},  // 616
    {"_DYNAMICDC", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 7, 0, nullptr, "_DYNAMICDC"},  // 617
    {"_TF", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 8, 0, nullptr, "_TF"},  // 618
    {"_SENS", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 9, 0, nullptr, "_SENS"},  // 619
    {"_DCOP_WC", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 9, 0, nullptr, "_DCOP_WC"},  // 620
    {"PI", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x800, 0, 0, 0, 3.141592653589793, 0, nullptr, "PI"},  // 621
    {"TRUE", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x820, 0, 0x10000, 0, 1, 0, nullptr, "TRUE"},  // 622
    {"FALSE", 0, 0, 15, -1, 0, 0x1bf, 0x800000, 0x820, 0, 0x10000, 0, 0, 0, nullptr, "FALSE"},  // 623
    // internal: user-function call, user definition as a value, circuit name alone
    {"", 1, 1, 14, -1, 604, 0x1bf, 0x800, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 624
    {"", 0, 0, 15, -1, 630, 0x1bf, 0, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 625
    {"", 0, 0, 15, -1, 400, 0x1bf, 0, 0x800, 0, 0, 0, 0, 0, nullptr, ""},  // 626
};
// clang-format on

}  // namespace orvx
