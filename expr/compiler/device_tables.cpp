// The tables of device quantities the expression compiler resolves by
// family: named instance quantities (PART.NAME), charge state offsets and
// the family labels of its messages. Where each value lives in a device
// record is the engine's; these tables only say which names exist and in
// what order.
#include "expr/compiler/device_tables.h"

#include <algorithm>

namespace orvx {
namespace {

using F = ExprFamily;

// clang-format off
constexpr const char* kBsim3Names[] = {
    "IDTOT", "ADVAL", "ASVAL", "LENVAL", "WVAL", "NRDVAL", "NRSVAL", "PDVAL", "PSVAL", "NRGVAL", "MVAL",
    "ORGADVAL", "ORGASVAL", "ORGLENVAL", "ORGWVAL", "ORGNRDVAL", "ORGNRSVAL", "ORGPDVAL", "ORGPSVAL",
    "INITIALVDS", "INITIALVGS", "INITIALVBS", "NRBVAL", "GDPR", "GSPR", "GGPR", "GBPR", "VDSAT", "VON",
    "MODE", "VTO", "VBS", "VGS", "VDS", "VBD", "VGSLAST", "VBSLAST", "VDSLAST", "ID", "IBS", "IBD", "GM",
    "GDS", "GMBS", "GBD", "GBS", "CGB", "CGD", "CGS", "COVLGS", "COVLGD", "COVLGB", "CAPBD", "CAPBS",
    "VBSLAST2", "VGSLAST2", "VDSLAST2", "SOURCEVCRIT", "DRAINVCRIT", "CBD", "CBS", "VTN", "ISSAT", "IDSAT",
    "EFFECTIVELENGTH", "EFFECTIVEWIDTH", "CBDSW", "CBSSW", "CBDSWG", "CBSSWG", "DEVICEJUNCTIONTEMPERATURE",
    "DW", "DWC", "DL", "DLC", "VSAT", "AT", "NSUB", "NPEAK", "GAMMA1", "GAMMA2", "VBX", "VBM", "XT", "DROUT",
    "DSUB", "UA1", "PRT", "PDIBL1", "PDIBL2", "UB1", "UC1", "U0", "UTE", "RDSW", "WR", "CF", "CLC", "CLE",
    "CGBO", "CGDO", "CGSO", "QDEFLAST", "QDEFLAST2", "ISUB", "QGATE", "QDRN", "QBULK", "QDEF", "QINV", "QBS",
    "QBD", "VJSM", "VJDM", "K1OX", "K2OX", "ALPHA1", "NOFF", "VOFFCV", "ACDE", "LDEB", "VFBZB", "MOIN",
    "ISEVJSM", "ISEVJDM", "VBSC", "PHIS3", "XDEP0", "SQRTPHI", "LEFF", "DVT1", "DVT1W", "DVT2", "DVT2W",
    "DVT0", "VBI", "WEFF", "DVT0W", "NLX", "KT1", "KT1L", "THETAVTH", "KT2", "W0", "ETAB", "THETA0VB0",
    "VTH0", "K3", "K3B", "NFACTOR", "CDSC", "CDSCB", "CDSCD", "CIT", "NGATE", "VOFF", "CDEP0", "DWG", "DWB",
    "RDS0", "PRWB", "VSATTEMP", "KETA", "XJ", "A0", "B0", "AGS", "PRWG", "B1", "UA", "UB", "UC", "UEFF",
    "U0TEMP", "A1", "A2", "PCLM", "DELTA", "LITL", "THETAROUT", "PDIBLB", "PVAG", "PSCBE1", "PSCBE2",
    "ALPHA0", "GBBS", "GBGS", "GBDS", "GTAU", "WEFFCV", "LEFFCV", "RDS", "ABULKCVFACTOR", "NQSMOD",
    "ACNQSMOD", "TCONST", "ELM", "CKAPPA", "CGDL", "CGSL", "GTG", "GTD", "GTB", "GTS", "TAUNET", "CGGB",
    "CBGB", "CBSB", "CGDB", "CGSB", "CBDB", "CDGB", "CDDB", "CDSB", "CQDB", "CQSB", "CQBB", "CQGB", "VFB",
    "PHI", "K1", "K2", "ETA0", "BETA0", "VFBCV", "VDSEFF", "VGSTEFF", "ABULK", "ABOVVGST2VTM",
};
// A name's position in this array is the index FindNamedQuantity returns, so order is part of the
// contract: a name inserted in the middle moves the index of each name after it. The assert stops
// a build whose count has changed, but swapping two names keeps the count at 229 and passes.
static_assert(std::size(kBsim3Names) == 229);

// Searched before kBsim4SizeNames for a BSIM 4 device. Positions are private to each table: IDTOT
// is 1 here and 0 in kBsim3Names, so an index means nothing without the family it was looked up
// for.
constexpr const char* kBsim4Names[] = {
    "VTN", "IDTOT", "UEFF", "THETAVTH", "VON", "VDSAT", "CGDO", "QGDO", "CGSO", "QGSO", "GRBSB", "GRBDB",
    "GRBPB", "GRBPS", "GRBPD", "VJSMFWD", "VJSMREV", "VJDMFWD", "VJDMREV", "XEXPBVS", "XEXPBVD", "SSLPFWD",
    "SSLPREV", "DSLPFWD", "DSLPREV", "IVJSMFWD", "IVJSMREV", "IVJDMFWD", "IVJDMREV", "GRGELTD", "PSEFF",
    "PDEFF", "ASEFF", "ADEFF", "L", "W", "DRAINAREA", "SOURCEAREA", "DRAINSQUARES", "SOURCESQUARES",
    "DRAINPERIMETER", "SOURCEPERIMETER", "SOURCECONDUCTANCE", "DRAINCONDUCTANCE", "SA", "SB", "SD", "SCA",
    "SCB", "SCC", "SC", "RBDB", "RBSB", "RBPB", "RBPS", "RBPD", "DELVTO", "XGW", "NGCON", "U0TEMP",
    "VSATTEMP", "VTH0", "VFB", "VFBZB", "VTFBPHI1", "VTFBPHI2", "K2", "VBSC", "K2OX", "ETA0", "ICVDS",
    "ICVGS", "ICVBS", "NF", "VGSTEFF", "VGS_EFF", "VGD_EFF", "DVGS_EFF_DVG", "DVGD_EFF_DVG", "VDSEFF",
    "NSTAR", "ABULK", "ESATL", "ABOVVGST2VTM", "QINV", "CD", "CBS", "CBD", "CSUB", "IGIDL", "IGISL", "GM",
    "GDS", "GMBS", "GBD", "GBS", "GBBS", "GBGS", "GBDS", "GGIDLD", "GGIDLG", "GGIDLS", "GGIDLB", "GGISLD",
    "GGISLG", "GGISLS", "GGISLB", "IGCS", "GIGCSG", "GIGCSD", "GIGCSS", "GIGCSB", "IGCD", "GIGCDG", "GIGCDD",
    "GIGCDS", "GIGCDB", "IGS", "GIGSG", "GIGSS", "IGD", "GIGDG", "GIGDD", "IGB", "GIGBG", "GIGBD", "GIGBS",
    "GIGBB", "GRDSW", "IDOVVDS", "GCRG", "GCRGD", "GCRGG", "GCRGS", "GCRGB", "GSTOT", "GSTOTD", "GSTOTG",
    "GSTOTS", "GSTOTB", "GDTOT", "GDTOTD", "GDTOTG", "GDTOTS", "GDTOTB", "CGGB", "CGDB", "CGSB", "CBGB",
    "CBDB", "CBSB", "CDGB", "CDDB", "CDSB", "CSGB", "CSDB", "CSSB", "CGBB", "CDBB", "CSBB", "CBBB", "CAPBD",
    "CAPBS", "CQGB", "CQDB", "CQSB", "CQBB", "QGATE", "QBULK", "QDRN", "QSRC", "QDEF", "QCHQS", "TAUNET",
    "GTAU", "GTG", "GTD", "GTS", "GTB", "SJCTTEMPREVSATCUR", "DJCTTEMPREVSATCUR", "SSWTEMPREVSATCUR",
    "DSWTEMPREVSATCUR", "SSWGTEMPREVSATCUR", "DSWGTEMPREVSATCUR", "VBD", "VBS", "VGS", "VDS", "VDBS", "VDBD",
    "VSBS", "VGES", "VGMS", "VSES", "VDES", "QB", "QG", "QD", "QS", "VDSLAST", "VGSLAST", "VBSLAST",
    "VGESLAST", "VGMSLAST", "VDBSLAST", "VSBSLAST", "VSESLAST", "VDESLAST", "QDEFLAST", "VSBSLAST2",
    "QDEFLAST2", "VBSLAST2", "VDBSLAST2", "VDESLAST2", "VDSLAST2", "VGESLAST2", "VGMSLAST2", "VSESLAST2",
    "VGSLAST2",
};
// The count covers this array alone. The size-dependent names are numbered from 0 again in their
// own array, not from 220 on.
static_assert(std::size(kBsim4Names) == 220);

// Names tried when kBsim4Names has no match. WIDTH is index 0 here and VTN is index 0 there, so
// only the kind, kSizeParameter against kNamed, tells the two results apart.
constexpr const char* kBsim4SizeNames[] = {
    "WIDTH", "LENGTH", "NFINGER", "CDSC", "CDSCB", "CDSCD", "CIT", "NFACTOR", "XJ", "VSAT", "AT", "A0",
    "AGS", "A1", "A2", "KETA", "NSUB", "NDEP", "NSD", "PHIN", "NGATE", "GAMMA1", "GAMMA2", "VBX", "VBI",
    "VBM", "XT", "PHI", "LITL", "K1", "KT1", "KT1L", "KT2", "K3", "K3B", "W0", "DVTP0", "DVTP1", "LPE0",
    "LPEB", "DVT0", "DVT1", "DVT2", "DVT0W", "DVT1W", "DVT2W", "DROUT", "DSUB", "UA", "UA1", "UB", "UB1",
    "UC", "UC1", "UD", "UD1", "UP", "LP", "U0", "EU", "UCS", "UTE", "UCSTE", "VOFF", "TVOFF", "MINV",
    "MINVCV", "DELTA", "RDSW", "RDS0", "RS0", "RD0", "RSW", "RDW", "PRWG", "PRWB", "PRT", "ETAB", "PCLM",
    "PDIBL1", "PDIBL2", "PDIBLB", "FPROUT", "PDITS", "PDITSD", "PSCBE1", "PSCBE2", "PVAG", "WR", "DWG",
    "DWB", "B0", "B1", "ALPHA0", "ALPHA1", "BETA0", "AGIDL", "BGIDL", "CGIDL", "EGIDL", "AGISL", "BGISL",
    "CGISL", "EGISL", "AIGC", "BIGC", "CIGC", "AIGS", "BIGS", "CIGS", "AIGD", "BIGD", "CIGD", "AIGBACC",
    "BIGBACC", "CIGBACC", "AIGBINV", "BIGBINV", "CIGBINV", "NIGC", "NIGBACC", "NIGBINV", "NTOX", "EIGBINV",
    "PIGCD", "POXEDGE", "XRCRG1", "XRCRG2", "LAMBDA", "VTL", "XN", "LC", "TFACTOR", "VFBSDOFF", "TVFBSDOFF",
    "KU0", "KVTH0", "KU0TEMP", "RHO_REF", "INV_OD_REF", "KVTH0WE", "K2WE", "KU0WE", "CGSL", "CGDL",
    "CKAPPAS", "CKAPPAD", "CF", "CLC", "CLE", "VFBCV", "NOFF", "VOFFCV", "ACDE", "MOIN", "DW", "DL", "LEFF",
    "WEFF", "DWC", "DLC", "DWJ", "LEFFCV", "WEFFCV", "WEFFCJ", "ABULKCVFACTOR", "CGBO", "SQRTPHI", "PHIS3",
    "XDEP0", "SQRTXDEP0", "THETA0VB0", "THETAROUT", "MSTAR", "VGSTEFFVTH", "MSTARCV", "VOFFCBN", "VOFFCBNCV",
    "RDSWMIN", "RDWMIN", "RSWMIN", "VFBSD", "COF1", "COF2", "COF3", "COF4", "CDEP0", "TOXRATIO", "AECHVB",
    "BECHVB", "TOXRATIOEDGE", "AECHVBEDGES", "AECHVBEDGED", "BECHVBEDGE", "LDEB", "K1OX", "VFBZBFACTOR",
};
// Keep this count in step with any name added or removed above, and keep the order that whoever
// reads a kSizeParameter index relies on.
static_assert(std::size(kBsim4SizeNames) == 197);

// The first row with the device's family and the name wins.
constexpr NamedQuantityRow kOtherRows[] = {
    {F::kIgbt, "GIMGS", nullptr},
    {F::kIgbt, "GIMDS", nullptr},
    {F::kIgbt, "GIBEB", nullptr},
    {F::kIgbt, "GIBBC", nullptr},
    {F::kIgbt, "GICEB", nullptr},
    {F::kIgbt, "GICBC", nullptr},
    {F::kIgbt, "GICAE", nullptr},
    {F::kIgbt, "GIIGS", nullptr},
    {F::kIgbt, "GIIDS", nullptr},
    {F::kIgbt, "GIIAE", nullptr},
    {F::kIgbt, "GIIEB", nullptr},
    {F::kIgbt, "GITEB", nullptr},
    {F::kIgbt, "GITBC", nullptr},
    {F::kIgbt, "GITAE", nullptr},
    {F::kIgbt, "GCGS", nullptr},
    {F::kIgbt, "GCDS", nullptr},
    {F::kIgbt, "GCDG", nullptr},
    {F::kIgbt, "GCEB", nullptr},
    {F::kIgbt, "GCCEBC", nullptr},
    {F::kIgbt, "GCIBC", nullptr},
    {F::kBipolar, "GPI", "Base PI (BE) conductance"},
    {F::kBipolar, "GMU", "Base MU (BC) conductance"},
    {F::kBipolar, "GMO", "transconductance"},
    {F::kBipolar, "GMOUT", "Output conductance"},
    {F::kBipolar, "GB", "Base conductance term"},
    {F::kBipolar, "GEQCB", "CB capacitive conductance term"},
    {F::kBipolar, "GECCS", "CS capacitive conductance term"},
    {F::kBipolar, "GEQBX", "BX capacitive conductance term"},
    {F::kBipolar, "IBS", "BS current term"},
    {F::kBipolar, "QBS", "BS charge term"},
    {F::kBipolar, "GE", "Emitter resistive conductance"},
    {F::kBipolar, "GC", "Collector resistive conductance"},
    {F::kBipolar, "BETA_DC", "DC current gain"},
    {F::kBipolar, "BETA_AC", "AC current gain"},
    {F::kBipolar, "RPI", "Inverted GPI"},
    {F::kBipolar, "RX", "Inverted GB"},
    {F::kBipolar, "RO", "Inverted GOUT"},
    {F::kBipolar, "FT", "Cutoff frequency"},
    {F::kMosfet, "MODE", "Operating mode (1= Normal(Vds>0) -1=Inverse(Vds<0)"},
    {F::kMosfet, "VDSAT", "Saturation voltage"},
    {F::kMosfet, "VON", "Temperature adjusted threshold voltage"},
    {F::kMosfet, "VTO", "Temperature and bias adjusted threshold voltage"},
    {F::kMosfet, "ID1", "Drain current through the model current source"},
    {F::kMosfet, "IBS", "Current through the BS diode"},
    {F::kMosfet, "IBD", "Current through the BD diode"},
    {F::kMosfet, "GM", "Transconductance"},
    {F::kMosfet, "GDS", "DS conductance"},
    {F::kMosfet, "GMBS", "GMBS Transconductance"},
    {F::kMosfet, "GBD", "BD jumction conductance"},
    {F::kMosfet, "GBS", "BS jumction conductance"},
    {F::kDiode, "VD", "Diode internal voltage drop"},
    {F::kDiode, "GD", "Diode conductance"},
    {F::kGaAsFet, "VGD", nullptr},
    {F::kGaAsFet, "VGS", nullptr},
    {F::kGaAsFet, "ID", nullptr},
    {F::kGaAsFet, "IG", nullptr},
    {F::kGaAsFet, "IGS", nullptr},
    {F::kGaAsFet, "IGD", nullptr},
    {F::kGaAsFet, "GGD", nullptr},
    {F::kGaAsFet, "GGS", nullptr},
    {F::kGaAsFet, "GDS", nullptr},
    {F::kGaAsFet, "GM", nullptr},
    {F::kGaAsFet, "CGS", nullptr},
    {F::kGaAsFet, "CGD", nullptr},
    {F::kGaAsFet, "CDS", nullptr},
    {F::kJfet, "VGD", nullptr},
    {F::kJfet, "VGS", nullptr},
    {F::kJfet, "ID", nullptr},
    {F::kJfet, "IG", nullptr},
    {F::kJfet, "IGS", nullptr},
    {F::kJfet, "IGD", nullptr},
    {F::kJfet, "GGD", nullptr},
    {F::kJfet, "GGS", nullptr},
    {F::kJfet, "GDS", nullptr},
    {F::kJfet, "GM", nullptr},
    {F::kJfet, "CGS", nullptr},
    {F::kJfet, "CGD", nullptr},
    {F::kEkv, "VON", "Threshold"},
    {F::kEkv, "VDSAT", "Saturation voltage"},
    {F::kEkv, "BETA", "Device beta"},
    {F::kEkv, "CD", "Drain current"},
    {F::kEkv, "CBS", "BS junction current"},
    {F::kEkv, "CBD", "BD junction current"},
    {F::kEkv, "GMBS", "Gmbs"},
    {F::kEkv, "GM", "Gm Drain-gate transconductance"},
    {F::kEkv, "GMS", "GMBS Transconductance"},
    {F::kEkv, "GDS", "Drain-source conductance"},
    {F::kEkv, "GBD", "Bulk-drain junction conductance"},
    {F::kEkv, "GBS", "Bulk-source junction conductance"},
    {F::kEkv, "CAPBD", "Bulk-drain capacitance"},
    {F::kEkv, "CAPBS", "Bulk-source capacitance"},
    {F::kEkv, "CBD", "Bulk-drain junction capacitance"},
    {F::kEkv, "CBDSW", "Bulk-drain sidewall junction capacitance"},
    {F::kEkv, "CBS", "Bulk-source junction capacitance"},
    {F::kEkv, "CBSSW", "Bulk-source sidewall junction capacitance"},
};
// An index into this table counts rows of all its families, not rows within one family: the 20
// IGBT rows come first, so the bipolar GPI is 20 and the MOSFET MODE is 38. Adding a row to one
// family therefore shifts the families below it. EKV lists CBS at rows 81 and 93 and CBD at 82 and
// 91; lookups give 81 and 82, so the order of those rows matters.
static_assert(std::size(kOtherRows) == 95);
// clang-format on

int IndexOf(std::span<const char* const> names, std::string_view name) {
  // The comparison covers the whole name and its case, so "vth0" does not match "VTH0". If a table
  // held a name twice, the lower position would be returned.
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<int>(i);
  // The same value as the default of NamedQuantity::index, so callers test for a miss in one way
  // whichever table was searched.
  return -1;
}

}  // namespace

// The four accessors return views of constant arrays with static storage, so the spans stay valid
// for the whole run and nobody has to free them. For a kNamed result of a BSIM 3 device, the index
// is a position in this span.
std::span<const char* const> Bsim3QuantityNames() { return kBsim3Names; }
// Matches the index of a BSIM 4 result only when its kind is kNamed.
std::span<const char* const> Bsim4QuantityNames() { return kBsim4Names; }
// Matches the index of a BSIM 4 result whose kind is kSizeParameter.
std::span<const char* const> Bsim4SizeParameterNames() { return kBsim4SizeNames; }
// Rows of different families share this span, so a caller listing one family's quantities has to
// filter on the family field.
std::span<const NamedQuantityRow> OtherQuantityRows() { return kOtherRows; }

// Picks the table by family, then searches it by exact name. A caller must check index for -1
// first and then use kind to know which table the index belongs to; kind alone does not say that
// something was found.
NamedQuantity FindNamedQuantity(ExprFamily family, std::string_view name) {
  NamedQuantity found;
  // BSIM 3 has a single table, so a miss returns here with index -1 and does not go on to the
  // mixed rows.
  if (family == F::kBsim3) {
    found.index = IndexOf(kBsim3Names, name);
    found.kind = ExprValue::kNamed;
    return found;
  }
  if (family == F::kBsim4) {
    found.index = IndexOf(kBsim4Names, name);
    found.kind = ExprValue::kNamed;
    // The size table is consulted only after a miss, so a name present in both would resolve to
    // the instance quantity. WIDTH misses the first table and becomes index 0 with kSizeParameter.
    // A name in neither table leaves index -1 with kind kSizeParameter.
    if (found.index < 0) {
      found.index = IndexOf(kBsim4SizeNames, name);
      found.kind = ExprValue::kSizeParameter;
    }
    return found;
  }
  // The family has to match as well as the name because families reuse names: IBS is row 28 for a
  // bipolar and row 43 for a MOSFET.
  for (size_t i = 0; i < std::size(kOtherRows); ++i)
    if (kOtherRows[i].family == family && name == kOtherRows[i].name) {
      found.index = static_cast<int>(i);
      found.kind = ExprValue::kNamed;
      return found;
    }
  // Reached with the defaults, -1 and kNamed, for an unknown name and also for families that have
  // no rows at all, such as Mextram.
  return found;
}

namespace {

// One charge name and its distance from the device's first state. Several names may carry the same
// offset, which is how alternative spellings are accepted.
struct ChargeRow {
  const char* name;
  int offset;
};
// Both orders of a terminal pair lead to one state: QBE and QEB give 0. Offsets step by 1 here but
// by 4 in the other offset tables, so rows cannot be copied between them unchanged.
constexpr ChargeRow kBipolarCharges[] = {{"QBE", 0}, {"QEB", 0}, {"QBC", 1},
                                         {"QCB", 1}, {"QCS", 2}, {"QSC", 2}};
// Runs parallel to ExprDevice::mextramStates: the name at position i has its offset in
// mextramStates[i], so QB1B2 reads entry 2. Reordering the names without the device's array would
// return another charge's state.
constexpr const char* kMextramCharges[] = {"QBC",  "QBE", "QB1B2", "QSQTE", "QX",
                                           "QXQX", "QTS", "QBCO",  "QBEO"};
constexpr ChargeRow kModellaCharges[] = {{"QRL", 0}, {"QFL", 4}, {"QCB", 8}, {"QEB", 12}, {"QSB", 16}};
constexpr ChargeRow kEkvCharges[] = {{"QGS", 0}, {"QGD", 4}, {"QGB", 8}, {"QBD", 12}, {"QBS", 16}};
// Serves both kMos11 and kMos20, so a change here affects the two families.
constexpr ChargeRow kMos11Charges[] = {{"QD", 0}, {"QG", 4}, {"QS", 8}, {"QB", 12}};
// Serves both kMos31 and kMos40. QGS is at 4 here, while the generic MOS table has it at 0.
constexpr ChargeRow kMos31Charges[] = {{"QDS", 0}, {"QGS", 4}, {"QGD", 8}, {"QBS", 12}, {"QBD", 16}};
constexpr ChargeRow kPspCharges[] = {{"QBPS", 0},  {"QBDD", 4},  {"QBSS", 8}, {"QGPBP", 12},
                                     {"QGPD", 16}, {"QGPS", 20}, {"QDS", 24}};
// Same names as kPspCharges, but every row after QBPS lies 36 further on: QBDD moves from 4 to 40
// and QDS from 24 to 60.
constexpr ChargeRow kPspNqsCharges[] = {{"QBPS", 0},  {"QBDD", 40}, {"QBSS", 44}, {"QGPBP", 48},
                                        {"QGPD", 52}, {"QGPS", 56}, {"QDS", 60}};
// Reversed spellings such as QSG and QGS share an offset, and the slot does not record which one
// was asked for.
constexpr ChargeRow kGenericMosCharges[] = {{"QGS", 0}, {"QSG", 0},  {"QGD", 4},  {"QDG", 4},  {"QGB", 8},
                                            {"QBG", 8}, {"QBD", 12}, {"QDB", 12}, {"QBS", 16}, {"QSB", 16}};
// This list and the two after it only say which names exist. Their order is not returned, so it
// carries no meaning, unlike that of the quantity tables above.
constexpr const char* kBsim4ChargeNames[] = {"QGATE", "QBULK", "QDRN", "QSRC"};
constexpr const char* kBsim3ChargeNames[] = {"QGATE", "QDRN", "QBULK", "QDEF", "QINV", "QBD", "QBS"};
constexpr const char* kIgbtChargeNames[] = {"QGS", "QDS", "QDG", "QEB", "QCER", "QMULT"};

// A miss returns a default slot, whose offset is also 0. Only found separates it from a charge
// that really sits at offset 0.
ChargeSlot Offset(std::span<const ChargeRow> rows, std::string_view name) {
  for (const ChargeRow& row : rows)
    if (name == row.name) return {row.offset, false, true};
  return {};
}

// The offset of 0 is a filler here: with address set, the value has to be requested from the
// device record by the same name.
ChargeSlot Address(std::span<const char* const> names, std::string_view name) {
  for (const char* n : names)
    if (name == n) return {0, true, true};
  return {};
}

}  // namespace

// Dispatches on the family to one of three sources: a fixed offset table, a list of record values,
// or the device's own state numbers for Mextram. Callers should test found first, then address,
// and use offset only when address is false.
ChargeSlot FindChargeSlot(const ExprDevice& device, std::string_view name) {
  switch (device.family) {
    case F::kBipolar:
      return Offset(kBipolarCharges, name);
    case F::kMextram:
      // The offset comes from the device, not from a table. A negative entry means this device has
      // no such state, so a known name is then reported as not found: with mextramStates[7] at -1,
      // QBCO gives an empty slot.
      for (size_t i = 0; i < std::size(kMextramCharges); ++i)
        if (name == kMextramCharges[i] && device.mextramStates[i] >= 0)
          return {device.mextramStates[i], false, true};
      return {};
    case F::kModella:
      return Offset(kModellaCharges, name);
    case F::kEkv:
      return Offset(kEkvCharges, name);
    case F::kMos11:
    case F::kMos20:
      return Offset(kMos11Charges, name);
    case F::kMos31:
    case F::kMos40:
      return Offset(kMos31Charges, name);
    case F::kMosfetPsp:
      return Offset(kPspCharges, name);
    case F::kMosfetPspNqs:
      return Offset(kPspNqsCharges, name);
    case F::kBsim4:
      return Address(kBsim4ChargeNames, name);
    case F::kBsim3: {
      // The record values take precedence over the generic offsets. QBD is in both lists and
      // resolves to an address, whereas the spelling QDB is only in the generic one and resolves
      // to offset 12.
      ChargeSlot slot = Address(kBsim3ChargeNames, name);
      return slot.found ? slot : Offset(kGenericMosCharges, name);
    }
    case F::kMosfet:
    case F::kBsim1:
    case F::kBsim2:
      return Offset(kGenericMosCharges, name);
    case F::kJfet:
    case F::kGaAsFet:
      // QGD and QDG give 4 and any other name gives 0, with found true in each case, so found does
      // not filter names for these two families.
      return {(name == "QGD" || name == "QDG") ? 4 : 0, false, true};
    case F::kIgbt:
      return Address(kIgbtChargeNames, name);
    // Families without a case, such as kDiode, have no charge that can be asked for by name.
    default:
      return {};
  }
}

// The text depends only on the device's family, apart from the default branch, which takes the
// name from the device. BSIM 3 goes that way although BSIM 4 has a label of its own.
std::string FamilyLabel(const ExprDevice& device) {
  switch (device.family) {
    case F::kBipolar:
      return "Bipolar";
    case F::kMextram:
      return "Mextram";
    case F::kModella:
      return "Modella";
    case F::kEkv:
      return "EKV";
    case F::kMos11:
      return "Mosfet11";
    case F::kMos20:
      return "Mosfet20";
    case F::kMos31:
      return "Mosfet31";
    case F::kMos40:
      return "Mosfet40";
    case F::kMosfetPsp:
      return "Mosfet PSP";
    case F::kMosfetPspNqs:
      return "Mosfet PSP NQS";
    case F::kBsim4:
      return "BSIM4";
    default:
      return device.familyName;
  }
}

// Tests a part type, not an ExprFamily value, so the answer does not tell which model family the
// device uses. The types with a T suffix count as bipolar too.
bool IsBipolarPart(int type) {
  switch (type) {
    case kPartNpn:
    case kPartPnp:
    case kPartNpn4:
    case kPartPnp4:
    case kPartNpnT:
    case kPartNpn4T:
    case kPartPnpT:
    case kPartPnp4T:
      return true;
    default:
      return false;
  }
}

bool IsMosfetPart(int type) {
  return type == kPartPmos || type == kPartNmos || type == kPartNmosT || type == kPartPmosT;
}

// GaAsFET parts count as JFETs here, in line with FindChargeSlot, which handles the two families
// in one case.
bool IsJfetPart(int type) { return type == kPartPjfet || type == kPartNjfet || type == kPartGaAsFet; }

// Cuts across the other groups: each type listed here also satisfies IsBipolarPart or
// IsMosfetPart, so kPartNpnT is both bipolar and thermal. Code that branches on these tests must
// check the thermal one separately, and a new thermal type has to be added to its base group as
// well.
bool IsThermalPart(int type) {
  return type == kPartNpnT || type == kPartNpn4T || type == kPartPnpT || type == kPartPnp4T ||
         type == kPartNmosT || type == kPartPmosT;
}

}  // namespace orvx
