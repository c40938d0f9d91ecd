/*
 * Fills in the values that a BSIM4 model card and device line leave open, and creates the device's
 * internal nodes. Defaults does the work for one device: it settles the channel type, then the
 * model's selectors, its parameters and last the device's own values, an order that matters
 * because later stages read what earlier ones left. Defaults are written without marking them as
 * given, so it stays visible what the card set. A build run for a new device goes on to make the
 * nodes; a check run normalises the card first and reports the warnings gathered on the way.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "catalog/bsim4_rows.h"
#include "catalog/model_parameter.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "devices/bsim4/bsim4.h"
#include "devices/common/family_load.h"
#include "devices/common/temperature_functions.h"
#include "engine/analysis/quiet_warnings.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

using namespace b4row;

// The N-channel BSIM4 model type (its P-channel twin follows it).
constexpr int kBsim4NType = 39;
constexpr double kEpsilon0 = 8.854214871e-12;

struct RowValue {
  int row;
  double value;
};
struct RowPair {
  int row, from;
};

// ---- model selectors, in the order they are checked
struct ModelSelector {
  int row;
  // Used both for a missing selector and in place of a refused one.
  double fallback;
  int highest;  // allowed values 0..highest; -1 any value
  const char* warning;
};
// These are settled before the parameter defaults, some of which depend on them: MOBMOD picks
// those of UA, UC and UC1.
constexpr ModelSelector kModelSelectors[] = {
    {MOBMOD, 0, 3, "Warning: mobMod has been set to its default value: 0.\n"},
    {BINUNIT, 1, -1, nullptr},
    {PARAMCHK, 1, -1, nullptr},
    {DIOMOD, 1, 2, "Warning: dioMod has been set to its default value: 1.\n"},
    {CVCHARGEMOD, 0, -1, nullptr},
    {CAPMOD, 2, 2, "Warning: capMod has been set to its default value: 2.\n"},
    {RDSMOD, 0, 1, "Warning: rdsMod has been set to its default value: 0.\n"},
    {RBODYMOD, 0, 2, "Warning: rbodyMod has been set to its default value: 0.\n"},
    {RGATEMOD, 0, 3, "Warning: rgateMod has been set to its default value: 0.\n"},
    {PERMOD, 1, 1, "Warning: perMod has been set to its default value: 1.\n"},
    {GEOMOD, 0, -1, nullptr},
    {FNOIMOD, 1, 1, "Warning: fnoiMod has been set to its default value: 1.\n"},
    {TNOIMOD, 0, 2, "Warning: tnoiMod has been set to its default value: 0.\n"},
    {TRNQSMOD, 0, 1, "Warning: trnqsMod has been set to its default value: 0.\n"},
    {ACNQSMOD, 0, 1, "Warning: acnqsMod has been set to its default value: 0.\n"},
    {MTRLMOD, 0, 1, "Warning: mtrlMod has been set to its default value: 0.\n"},
    {MTRLCOMPATMOD, 0, 1, "Warning: mtrlCompatMod has been set to its default value: 0.\n"},
    {IGCMOD, 0, 2, "Warning: igcMod has been set to its default value: 0.\n"},
    {IGBMOD, 0, 1, "Warning: igbMod has been set to its default value: 0.\n"},
    {TEMPMOD, 0, 3, "Warning: tempMod has been set to its default value: 0.\n"},
};
constexpr ModelSelector kWpemod{WPEMOD, 0, 1, "Warning: wpemod has been set to its default value: 0.\n"};

// ---- parameter defaults
struct TypedValue {
  int row;
  // n is for an N-channel model, p for a P-channel one.
  double n, p;
};
constexpr TypedValue kChannelDefaults[] = {
    {VDDEOT, 1.5, -1.5},       {VTH0, 0.7, -0.7},        {EU, 1.67, 1.0},          {UCS, 1.67, 1.0},
    {U0, 0.067, 0.025},        {AIGC, 0.0136, 0.0098},   {BIGC, 0.00171, 7.59e-4}, {CIGC, 0.075, 0.03},
    {NOIA, 6.25e41, 6.188e40}, {NOIB, 3.125e26, 1.5e25},
};

// The gate-tunnelling coefficients given for source and drain together
// (AIGSD) or each side alone (AIGS, AIGD), with the channel-type values.
struct SplitCoefficient {
  int combined, source, drain;
  double n, p;
};
constexpr SplitCoefficient kSplitCoefficients[] = {
    {AIGSD, AIGS, AIGD, 0.0136, 0.0098},
    {BIGSD, BIGS, BIGD, 0.00171, 7.59e-4},
    {CIGSD, CIGS, CIGD, 0.075, 0.03},
};

// Defaults of their own.
// clang-format off
constexpr RowValue kFixedDefaults[] = {
    {TOXREF, 3e-9}, {EOT, 1.5e-9}, {TEMPEOT, 300.15}, {LEFFEOT, 1}, {WEFFEOT, 10}, {ADOS, 1},
    {BDOS, 1}, {TOXE, 3e-9}, {EPSROX, 3.9}, {CDSC, 2.4e-4}, {NFACTOR, 1}, {XJ, 1.5e-7},
    {VSAT, 8e4}, {AT, 3.3e4}, {A0, 1}, {A2, 1}, {KETA, -0.047}, {NSUB, 6e16},
    {PHIG, 4.05}, {EPSRGATE, 11.7}, {EASUB, 4.05}, {EPSRSUB, 11.7}, {NI0SUB, 1.45e10}, {BG0SUB, 1.16},
    {TBGASUB, 7.02e-4}, {TBGBSUB, 1108}, {NDEP, 1.7e17}, {NSD, 1e20}, {VBM, -3}, {XT, 1.55e-7},
    {KT1, -0.11}, {KT2, 0.022}, {K3, 80}, {W0, 2.5e-6}, {LPE0, 1.74e-7}, {DVT0, 2.2},
    {DVT1, 0.53}, {DVT2, -0.032}, {DVT1W, 5.3e6}, {DVT2W, -0.032}, {DROUT, 0.56}, {VFB, -1},
    {UA1, 1e-9}, {UB, 1e-19}, {UB1, -1e-18}, {LP, 1e-8}, {UTE, -1.5}, {UCSTE, -0.004775},
    {VOFF, -0.08}, {DELTA, 0.01}, {RDSW, 200}, {RDW, 100}, {RSW, 100}, {PRWG, 1},
    {ETA0, 0.08}, {ETAB, -0.07}, {PCLM, 1.3}, {PDIBLC1, 0.39}, {PDIBLC2, 0.0086}, {PSCBE1, 4.24e8},
    {PSCBE2, 1e-5}, {WR, 1}, {BGIDL, 2.3e9}, {CGIDL, 0.5}, {EGIDL, 0.8}, {RGIDL, 1},
    {AIGBACC, 0.0136}, {BIGBACC, 0.00171}, {CIGBACC, 0.075}, {AIGBINV, 0.0111}, {BIGBINV, 9.49e-4}, {CIGBINV, 0.006},
    {NIGC, 1}, {NIGBINV, 3}, {NIGBACC, 1}, {NTOX, 1}, {EIGBINV, 1.1}, {PIGCD, 1},
    {POXEDGE, 1}, {XRCRG1, 12}, {XRCRG2, 1}, {IJTHSFWD, 0.1}, {IJTHSREV, 0.1}, {TNOIA, 1.5},
    {TNOIB, 3.5}, {RNOIA, 0.577}, {RNOIB, 0.5164}, {RNOIC, 0.395}, {NTNOI, 1}, {VTL, 2e5},
    {XN, 3}, {LC, 5e-9}, {XJBVS, 1}, {BVS, 10}, {GBMIN, 1e-12}, {RBDB, 50},
    {RBPB, 50}, {RBSB, 50}, {RBPS, 50}, {RBPD, 50}, {RBPS0, 50}, {RBPD0, 50},
    {RBPBX0, 100}, {RBPBY0, 100}, {RBSBX0, 100}, {RBSBY0, 100}, {RBDBX0, 100}, {RBDBY0, 100},
    {CKAPPAS, 0.6}, {CLC, 1e-7}, {CLE, 0.6}, {VFBCV, -1}, {ACDE, 1}, {MOIN, 15},
    {NOFF, 1}, {RSHG, 0.1}, {NGCON, 1}, {LLN, 1}, {LWN, 1}, {LMAX, 1},
    {WLN, 1}, {WWN, 1}, {WMAX, 1}, {CJS, 5e-4}, {CJSWS, 5e-10}, {JSS, 1e-4},
    {PBS, 1}, {PBSWS, 1}, {MJS, 0.5}, {MJSWS, 0.33}, {NJS, 1}, {XTIS, 3},
    {NJTS, 20}, {NJTSSW, 20}, {NJTSSWG, 20}, {XTSS, 0.02}, {XTSSWS, 0.02}, {XTSSWGS, 0.02},
    {VTSS, 10}, {VTSSWS, 10}, {VTSSWGS, 10}, {NOIC, 8.75e9}, {EM, 4.1e7}, {EF, 1},
    {AF, 1}, {SAREF, 1e-6}, {SBREF, 1e-6}, {LODK2, 1}, {LODETA0, 1}, {SCREF, 1e-6},
};
// clang-format on
// Parameters that are 0 unless given.
constexpr int kZeroDefaults[] = {
    DTOX,      CDSCB,  CDSCD,   CIT,       AGS,        A1,       PHIN,       NGATE,     GAMMA1,
    GAMMA2,    VBX,    KT1L,    K3B,       DVTP0,      DVTP1,    DVTP2,      DVTP3,     DVTP4,
    DVTP5,     LPEB,   DVT0W,   MINV,      MINVCV,     VOFFL,    VOFFCVL,    RDSWMIN,   RDWMIN,
    RSWMIN,    PRWB,   PRT,     PDIBLCB,   FPROUT,     PDITS,    PDITSD,     PDITSL,    PVAG,
    DWG,       DWB,    B0,      B1,        ALPHA0,     ALPHA1,   BETA0,      AGIDL,     KGIDL,
    FGIDL,     CGSL,   CGDL,    XW,        XL,         VOFFCV,   TCJ,        TCJSW,     TCJSWG,
    TPB,       TPBSW,  TPBSWG,  DMCG,      DMDG,       DMCGT,    XGW,        XGL,       XPART,
    KF,        RSH,    JSWS,    JSWGS,     LINT,       LL,       LW,         LWL,       LMIN,
    WINT,      WL,     WW,      WWL,       WMIN,       LINTNOI,  LAMBDA,     LLAMBDA,   WLAMBDA,
    PLAMBDA,   LVTL,   WVTL,    PVTL,      LXN,        WXN,      PXN,        WLOD,      KU0,
    TKU0,      LKU0,   WKU0,    PKU0,      KVSAT,      LLODKU0,  WLODKU0,    KVTH0,     LKVTH0,
    WKVTH0,    PKVTH0, LLODVTH, WLODVTH,   STK2,       STETA0,   VFBSDOFF,   LVFBSDOFF, WVFBSDOFF,
    PVFBSDOFF, JTSS,   JTSSWS,  JTSSWGS,   JTWEFF,     TNJTS,    TNJTSSW,    TNJTSSWG,  UD,
    UD1,       UP,     TVOFF,   TVFBSDOFF, LUD,        LUD1,     LUP,        LLP,       WUD,
    WUD1,      WUP,    WLP,     WEB,       WEC,        KVTH0WE,  K2WE,       KU0WE,     PUD,
    PUD1,      PUP,    PLP,     LTVOFF,    LTVFBSDOFF, WTVOFF,   WTVFBSDOFF, PTVOFF,    PTVFBSDOFF,
    LKVTH0WE,  LK2WE,  LKU0WE,  WKVTH0WE,  WK2WE,      WKU0WE,   PKVTH0WE,   PK2WE,     PKU0WE,
    RBPSL,     RBPSW,  RBPSNF,  RBPDL,     RBPDW,      RBPDNF,   RBPBXL,     RBPBXW,    RBPBXNF,
    RBPBYL,    RBPBYW, RBPBYNF, RBSDBXL,   RBSDBXW,    RBSDBXNF, RBSDBYL,    RBSDBYW,   RBSDBYNF,
    TNFACTOR,  TETA0,  TVOFFCV, TNOIC,
};

// Copies of another parameter's value (itself possibly defaulted), in an
// order where every source is settled before it is copied.
constexpr RowPair kCopies[] = {
    {TOXP, TOXE},       {TOXM, TOXE},       {DSUB, DROUT},        {RGISL, RGIDL},
    {KGISL, KGIDL},     {FGISL, FGIDL},     {IJTHDFWD, IJTHSFWD}, {IJTHDREV, IJTHSREV},
    {XJBVD, XJBVS},     {BVD, BVS},         {CKAPPAD, CKAPPAS},   {DMCI, DMCG},
    {LLC, LL},          {LWC, LW},          {LWLC, LWL},          {WLC, WL},
    {WWC, WW},          {WWLC, WWL},        {DWC, WINT},          {DLC, LINT},
    {DLCIG, LINT},      {DWJ, DWC},         {CJD, CJS},           {CJSWD, CJSWS},
    {CJSWGS, CJSWS},    {CJSWGD, CJSWGS},   {JSD, JSS},           {JSWD, JSWS},
    {JSWGD, JSWGS},     {PBD, PBS},         {PBSWD, PBSWS},       {PBSWGS, PBSWS},
    {PBSWGD, PBSWGS},   {MJD, MJS},         {MJSWD, MJSWS},       {MJSWGS, MJSWS},
    {MJSWGD, MJSWGS},   {NJD, NJS},         {XTID, XTIS},         {JTSD, JTSS},
    {JTSSWD, JTSSWS},   {JTSSWGD, JTSSWGS}, {XTSD, XTSS},         {XTSSWD, XTSSWS},
    {XTSSWGD, XTSSWGS}, {VTSD, VTSS},       {VTSSWD, VTSSWS},     {VTSSWGD, VTSSWGS},
};

// Copies of a parameter the card gave, else a value of their own.
struct CopyOrValue {
  // Unlike in a RowPair, the source's given flag decides: a source that was only defaulted is not
  // copied, and value is used instead.
  int row, from;
  double value;
};
constexpr CopyOrValue kCopiesIfGiven[] = {
    {AGISL, AGIDL, 0},      {BGISL, BGIDL, 2.3e9},    {CGISL, CGIDL, 0.5},     {EGISL, EGIDL, 0.8},
    {NJTSD, NJTS, 20},      {NJTSSWD, NJTSSW, 20},    {NJTSSWGD, NJTSSWG, 20}, {TNJTSD, TNJTS, 0},
    {TNJTSSWD, TNJTSSW, 0}, {TNJTSSWGD, TNJTSSWG, 0},
};
// The source-side GIDL parameters whose length, width and product forms
// follow the drain side's; the first four fall back to 0, the last three
// keep their own value.
constexpr RowPair kGislForms[] = {{AGISL, AGIDL}, {BGISL, BGIDL}, {CGISL, CGIDL}, {EGISL, EGIDL},
                                  {RGISL, RGIDL}, {KGISL, KGIDL}, {FGISL, FGIDL}};

// Binnable parameters whose length, width and product forms have rules of
// their own, or keep the card's value (K1, K2).
constexpr int kOwnFormRules[] = {AGISL, BGISL, CGISL, EGISL, RGISL, KGISL, FGISL, AIGSD, BIGSD,
                                 CIGSD, AIGS,  BIGS,  CIGS,  AIGD,  BIGD,  CIGD,  K1,    K2};

// Rows listed in kOwnFormRules are left out of the loop that sets length, width and product forms
// to 0, so a rule for them has to stand elsewhere; K1 and K2 have none and keep what the record
// holds.
bool HasOwnFormRule(int base) {
  for (int row : kOwnFormRules)
    if (row == base) return true;
  return false;
}

// Linear search by the plain parameter's row, null when it has no entry. The callers here
// dereference the result at once, so a row added to kSplitCoefficients or kGislForms must also be
// in kBsim4BinTerms.
const Bsim4BinTerms* TermsOf(int base) {
  for (const Bsim4BinTerms& t : kBsim4BinTerms)
    if (t.base == base) return &t;
  return nullptr;
}

// The model's value array and given flags, read and written by row.
class Card {
 public:
  // Holds a reference, so the record must outlive the Card. Writes go straight into the model,
  // which several devices may share.
  explicit Card(ModelRecord& model) : model_(model) {}
  bool Given(int row) const { return model_.Given(row); }
  double& operator[](int row) { return model_.ModelValues[static_cast<std::size_t>(row)]; }
  // Writes the value when the card did not give the parameter.
  void Default(int row, double value) {
    // The given flag stays clear after the write. Later Given tests therefore still speak of the
    // card, and another run works the default out afresh.
    if (!Given(row)) (*this)[row] = value;
  }
  // A selector: its default when not given, and when given outside
  // 0..highest (compared as a number) with the warning appended.
  void Select(const ModelSelector& s, char** warnings) {
    if (!Given(s.row)) {
      (*this)[s.row] = s.fallback;
      return;
    }
    if (s.highest < 0) return;
    const double v = (*this)[s.row];
    // Comparing as numbers also refuses fractions: MOBMOD 2.5 equals none of 0, 1, 2 and 3, so it
    // becomes 0 with a warning, while 3 is kept.
    for (int allowed = 0; allowed <= s.highest; ++allowed)
      if (v == allowed) return;
    (*this)[s.row] = s.fallback;
    str_append_format(warnings, "%s", s.warning);
  }

 private:
  ModelRecord& model_;
};

// GIDLMOD gets a default only; its range is not checked and no warning can come from it.
void ModelSelectors(Card& m, char** warnings) {
  for (const ModelSelector& s : kModelSelectors) m.Select(s, warnings);
  m.Default(GIDLMOD, 0);
}

// Settles the three edge coefficients for source and drain. A combined value wins over both sides;
// without one, each side keeps its own value or takes the one of the channel type.
void GateTunnellingDefaults(Card& m, bool nChannel) {
  for (const SplitCoefficient& c : kSplitCoefficients) {
    const double typed = nChannel ? c.n : c.p;
    const bool combinedGiven = m.Given(c.combined);
    if (combinedGiven) {
      // Assigned without a Given test, so the combined value replaces even a side the card set:
      // AIGSD 0.012 with AIGS 0.015 gives 0.012 on both sides.
      m[c.source] = m[c.combined];
      m[c.drain] = m[c.combined];
    } else {
      m[c.combined] = typed;
      m.Default(c.source, typed);
      m.Default(c.drain, typed);
    }
    // The length, width and product forms follow the plain parameters'
    // flags: the combined form for both sides unless a side was given
    // alone.
    const bool fromCombined = combinedGiven || (!m.Given(c.source) && !m.Given(c.drain));
    const Bsim4BinTerms* combined = TermsOf(c.combined);
    const Bsim4BinTerms* source = TermsOf(c.source);
    const Bsim4BinTerms* drain = TermsOf(c.drain);
    const int Bsim4BinTerms::*forms[] = {&Bsim4BinTerms::length, &Bsim4BinTerms::width,
                                         &Bsim4BinTerms::product};
    for (auto form : forms) {
      m.Default(combined->*form, 0);
      // Copies from the combined form overwrite what the sides held. With AIGS given alone and no
      // AIGSD, the AIGSD forms are passed over for both sides, and a missing form of AIGD becomes
      // 0 too.
      if (fromCombined) {
        m[source->*form] = m[combined->*form];
        m[drain->*form] = m[combined->*form];
      } else {
        m.Default(source->*form, 0);
        m.Default(drain->*form, 0);
      }
    }
  }
}

// Needs the selectors settled. It goes from values that depend on nothing to those derived from
// others: the copies read the fixed and zero defaults, and CF reads EPSROX and TOXE.
void ParameterDefaults(Card& m, bool nChannel, char** warnings) {
  for (const TypedValue& t : kChannelDefaults) m.Default(t.row, nChannel ? t.n : t.p);
  const double mobmod = m[MOBMOD];
  // MOBMOD 2 changes only the default of UA, and MOBMOD 1 only those of UC and UC1; 0 and 3 take
  // the general values.
  m.Default(UA, mobmod == 2 ? 1e-15 : 1e-9);
  m.Default(UC, mobmod == 1 ? -0.0465 : -4.65e-11);
  m.Default(UC1, mobmod == 1 ? -0.056 : -5.6e-11);
  for (const RowValue& f : kFixedDefaults) m.Default(f.row, f.value);
  m.Select(kWpemod, warnings);
  for (int row : kZeroDefaults) m.Default(row, 0);
  // Every other length, width and product form of a binnable parameter.
  for (const Bsim4BinTerms& t : kBsim4BinTerms) {
    // K1, K2 and the last three of kGislForms would lose the form values the record holds if they
    // were set to 0 here.
    if (HasOwnFormRule(t.base)) continue;
    for (int row : {t.length, t.width, t.product}) m.Default(row, 0);
  }

  // Table order carries values down a chain: a card with only CJSWS set gives it to CJSWD and
  // CJSWGS, and CJSWGS then passes it to CJSWGD. DWJ likewise follows DWC, which follows WINT.
  for (const RowPair& c : kCopies) m.Default(c.row, m[c.from]);
  m.Default(DLCIGD, m.Given(DLCIG) ? m[DLCIG] : m[LINT]);
  for (const CopyOrValue& c : kCopiesIfGiven) m.Default(c.row, m.Given(c.from) ? m[c.from] : c.value);
  for (std::size_t i = 0; i < std::size(kGislForms); ++i) {
    const Bsim4BinTerms* source = TermsOf(kGislForms[i].row);
    const Bsim4BinTerms* drain = TermsOf(kGislForms[i].from);
    for (auto form : {&Bsim4BinTerms::length, &Bsim4BinTerms::width, &Bsim4BinTerms::product}) {
      const int row = source->*form, from = drain->*form;
      if (m.Given(from))
        m.Default(row, m[from]);
      else if (i < 4)
        m.Default(row, 0);
    }
  }
  GateTunnellingDefaults(m, nChannel);
  // EPSROX and TOXE must have their defaults by now. With 3.9 and 3e-9 the logarithm is ln(134.3)
  // = 4.90 and CF about 1.08e-10 farads per metre.
  m.Default(CF, 2.0 * m[EPSROX] * kEpsilon0 / std::numbers::pi * std::log(1.0 + 4e-7 / m[TOXE]));
}

// A selector of the device line as a whole number; a value no 32-bit
// integer holds (or not a number) reads as -1, outside every range.
std::int32_t WholeSelector(double v) {
  // The range test has to guard the cast, which is undefined for a value the type cannot hold; a
  // NaN fails the test too. The cast drops the fraction, so 1.9 reads as 1.
  return std::fabs(v) < 2147483648.0 ? static_cast<std::int32_t>(v) : -1;
}

struct InstanceSelector {
  int index;         // the template value
  int row;           // the model's selector
  unsigned highest;  // the largest value the device may take
  const char* warning;
  std::int32_t CBSim4Device::*field;
  // Position in selectorGiven. Bits 4 and 5 are taken by GEOMOD and RGEOMOD, which
  // InstanceDefaults handles without a table entry.
  unsigned bit;  // its given bit
};
constexpr InstanceSelector kBodyGate[] = {
    {kB4RBODYMOD, RBODYMOD, 2, "Warning: rbodyMod has been set to its global value %d.\n",
     &CBSim4Device::rbodyMod, 2},
    {kB4RGATEMOD, RGATEMOD, 3, "Warning: rgateMod has been set to its global value %d.\n",
     &CBSim4Device::rgateMod, 3},
};
constexpr InstanceSelector kNqs[] = {
    {kB4TRNQSMOD, TRNQSMOD, 1, "Warning: trnqsMod has been set to its global value %d.\n",
     &CBSim4Device::trnqsMod, 0},
    {kB4ACNQSMOD, ACNQSMOD, 1, "Warning: acnqsMod has been set to its global value %d.\n",
     &CBSim4Device::acnqsMod, 1},
};

// The model must be complete first, since the body resistances, XGW, NGCON, SD and the selectors
// fall back to it. As with the card, writing a default does not set the given bit.
void InstanceDefaults(CThread& context, CBSim4Device& d, Card& m, char** warnings) {
  auto given = [&](int index) { return (d.given >> index & 1) != 0; };
  auto fallback = [&](int index, double value) {
    if (!given(index)) d.values[index] = value;
  };
  // A length or width of 0 counts as not given.
  for (int index : {kB4L, kB4W}) {
    // Clearing the bit keeps the default written next from being taken for a value of the device
    // line later on.
    if (given(index) && d.values[index] == 0.0) d.given &= ~(std::uint64_t{1} << index);
    fallback(index, index == kB4L ? kB4DefaultLength : kB4DefaultWidth);
  }
  fallback(kB4NF, 1.0);
  d.min = given(kB4MIN) ? WholeSelector(d.values[kB4MIN]) : 0;
  for (int i = 0; i < 3; ++i)
    if (!(d.initialGiven >> i & 1)) d.initial[i] = 0.0;
  const SimulatorOptions& o = LoadContextOf(context).options;
  for (auto [index, value] : {std::pair{kB4AD, o.DEFAD},
                              {kB4AS, o.DEFAS},
                              {kB4NRD, o.DEFNRD},
                              {kB4NRS, o.DEFNRS},
                              {kB4PD, o.DEFPD},
                              {kB4PS, o.DEFPS}})
    fallback(index, value);
  for (auto [index, row] :
       {std::pair{kB4RBDB, RBDB}, {kB4RBSB, RBSB}, {kB4RBPB, RBPB}, {kB4RBPS, RBPS}, {kB4RBPD, RBPD}})
    fallback(index, m[row]);
  fallback(kB4DELVTO, 0.0);
  fallback(kB4XGW, m[XGW]);
  fallback(kB4NGCON, m[NGCON]);

  d.selectorGiven = 0;
  const auto select = [&](const InstanceSelector& s) {
    // The model's selector has already passed its own check against the same limit, so it can
    // stand in for a refused device value.
    const std::int32_t global = WholeSelector(m[s.row]);
    if (!given(s.index)) {
      d.*s.field = global;
      return;
    }
    // Set before the range check, so the bit says that the line named the selector, not that its
    // value was used.
    d.selectorGiven |= 1u << s.bit;
    const std::int32_t own = WholeSelector(d.values[s.index]);
    // Compared as unsigned, -1 becomes 4294967295 and fails the same test as a value that is too
    // large. RGATEMOD 4 exceeds 3 and gives way to the model's value with a warning.
    if (static_cast<std::uint32_t>(own) > s.highest) {
      d.*s.field = global;
      str_append_format(warnings, s.warning, global);
    } else {
      d.*s.field = own;
    }
  };
  for (const InstanceSelector& s : kBodyGate) select(s);
  // GEOMOD and RGEOMOD have no upper limit here, so the device's whole number is taken as it is.
  // RGEOMOD has no model value behind it and falls back to 0.
  if (given(kB4GEOMOD)) {
    d.selectorGiven |= 1u << 4;
    d.geoMod = WholeSelector(d.values[kB4GEOMOD]);
  } else {
    d.geoMod = WholeSelector(m[GEOMOD]);
  }
  if (given(kB4RGEOMOD)) {
    d.selectorGiven |= 1u << 5;
    d.rgeoMod = WholeSelector(d.values[kB4RGEOMOD]);
  } else {
    d.rgeoMod = 0;
  }
  for (const InstanceSelector& s : kNqs) select(s);

  for (int index : {kB4SA, kB4SB}) fallback(index, 0.0);
  fallback(kB4SD, 2.0 * m[DMCG]);
  for (int index : {kB4SCA, kB4SCB, kB4SCC, kB4SC}) fallback(index, 0.0);
}

// Whether one side's series resistance needs a node of its own.
bool NeedsSeriesNode(CThread& context, CBSim4Device& d, Card& m, int squaresIndex, int side) {
  if (m[RDSMOD] != 0) return true;
  // This holds only in a noise analysis, so the answer depends on the analysis in progress as well
  // as on the card.
  if (m[TNOIMOD] == 1 && SmallSignalContextOf(context).ac.noise) return true;
  if (!(m[RSH] > 0)) return false;
  // Squares given on the device line decide alone, even at 0. A count that only came from the
  // simulator options is not looked at; the geometry decides then.
  if (d.given >> squaresIndex & 1) return d.values[squaresIndex] > 0;
  if (d.rgeoMod == 0) return false;
  double r = 0;
  // The resistance follows from finger count, width and contact spacings, so InstanceDefaults must
  // have run. side is 0 for the drain and 1 for the source.
  RdseffGeo(LoadContextOf(context), &d, d.values[kB4NF], d.geoMod, d.rgeoMod, d.min, d.values[kB4W], m[RSH],
            m[DMCG] - m[DMCGT], m[DMCI], m[DMDG] - m[DMCGT], side, &r);
  return r > 0;
}

void InternalNodes(CThread& context, CBSim4Device& d, Card& m, int* code) {
  DrawingItem* part = d.part;
  // A node that is not needed collapses onto the external one. A field that is already nonzero is
  // kept when a node is needed, so a repeated build does not add a second one.
  auto node = [&](std::int32_t& field, bool needed, const char* suffix, std::int32_t external) {
    if (!needed)
      field = external;
    else if (field == 0)
      field = BSIM4NewNode(context, part, suffix, code);
  };
  node(d.dNodePrime, NeedsSeriesNode(context, d, m, kB4NRD, 0), "_DRAIN_INT", d.dNode());
  node(d.sNodePrime, NeedsSeriesNode(context, d, m, kB4NRS, 1), "_SOURCE_INT", d.sNode());
  node(d.gNodePrime, d.rgateMod > 0, "_GATE_INT", d.gNodeExt());
  node(d.gNodeMid, d.rgateMod == 3, "_MIDGATE_INT", d.gNodeExt());
  // Any other value, -1 included, ties the three body nodes to the external one.
  const bool body = d.rbodyMod == 1 || d.rbodyMod == 2;
  node(d.dbNode, body, "_DBODY_INT", d.bNode());
  node(d.bNodePrime, body, "_BODY_INT", d.bNode());
  node(d.sbNode, body, "_SBODY_INT", d.bNode());
  node(d.qNode, d.trnqsMod != 0, "_QNODE_INT", 0);
}

}  // namespace

void CompleteBsim4Model(ModelRecord& model) {
  // The drain side follows the source side and the oxide thicknesses
  // follow the electrical one where the defaults have not run yet.
  for (const RowPair& c : kCopies) {
    double& v = model.ModelValues[static_cast<std::size_t>(c.row)];
    if (IsNotGiven(v)) v = model.ModelValues[static_cast<std::size_t>(c.from)];
  }
  // The source is copied whatever its state and the table's own value is not used, so a source
  // still marked as not given passes that mark on.
  for (const CopyOrValue& c : kCopiesIfGiven) {
    double& v = model.ModelValues[static_cast<std::size_t>(c.row)];
    if (IsNotGiven(v)) v = model.ModelValues[static_cast<std::size_t>(c.from)];
  }
}

// *result holds the first failure in a run of calls. Once it is set, further calls return 0
// without creating anything, so a caller need test it only at the end.
int BSIM4NewNode(CThread& context, DrawingItem* part, const char* suffix, int* result) {
  if (*result) return 0;
  return NewInternalNode(context, part, suffix, result);
}

// Has to run before the defaults, because the channel type set here chooses between the N-channel
// and P-channel values. It rewrites the card in place.
void BSIM4NormaliseModel(CThread& context, CBSim4Device& d, ModelRecord& model) {
  Card m(model);
  // Dopings given per cubic centimetre are taken per cubic metre.
  const auto perCubicMetre = [&](int row, double limit) {
    // For NDEP the limit is 1e20: a given 1.7e23 becomes 1.7e17, the size of the default, while
    // 1.7e17 is left alone. Values the card did not give are not scaled.
    if (m.Given(row) && m[row] > limit) m[row] *= 1e-6;
  };
  for (int row : {NDEP, LNDEP, WNDEP, PNDEP}) perCubicMetre(row, 1e20);
  // The limit is higher for these dopings, as their ordinary values can be: NSD defaults to 1e20,
  // NDEP to 1.7e17.
  for (int row : {NSD, NGATE, LNSD, LNGATE, WNSD, WNGATE, PNSD, PNGATE}) perCubicMetre(row, 1e23);
  ResolveReferenceTemperature(LoadContextOf(context), model, TNOM, T_MEASURED, d.part);
  // The arrays may be too short to hold the channel type, hence the size tests. Marking the type
  // as given keeps Defaults from replacing it with the N-channel value.
  if (model.ModelValues.size() > kB4ModelChannelType) {
    model.ModelValues[kB4ModelChannelType] = model.modelType == kBsim4NType ? 1.0 : -1.0;
    if (model.ModelGiven.size() > kB4ModelChannelType) model.ModelGiven[kB4ModelChannelType] = 1;
  }
}

namespace {

int Defaults(CThread& context, CBSim4Device& d, bool build, bool normalise) {
  ModelRecord& model = *d.model;
  Card m(model);
  if (normalise) BSIM4NormaliseModel(context, d, model);
  // A channel type never set is N-channel: the build pass's type-dependent
  // defaults are the N-channel ones until the model check corrects them.
  bool nChannel = true;
  if (model.ModelValues.size() > kB4ModelChannelType) {
    const bool typeGiven =
        model.ModelGiven.size() > kB4ModelChannelType && model.ModelGiven[kB4ModelChannelType] != 0;
    // Only the value is set; the flag stays clear, so a later run still sees the type as not
    // settled.
    if (!typeGiven) model.ModelValues[kB4ModelChannelType] = 1.0;
    nChannel = model.ModelValues[kB4ModelChannelType] > 0;
  }

  char* warnings = nullptr;
  ModelSelectors(m, &warnings);
  if (!model.Given(VERSION)) model.SetText(VERSION, kB4RunVersion);
  ParameterDefaults(m, nChannel, &warnings);
  InstanceDefaults(context, d, m, &warnings);
  // Dropped before the report, so a quiet run says nothing but still corrects the values.
  if (QuietWarnings()) str_free(&warnings);

  int code = 0;
  // Nodes come after the defaults, since the choice between them reads the selectors and RSH. A
  // build run frees its warnings here, so only a check run reaches the report.
  if (build) {
    InternalNodes(context, d, m, &code);
    str_free(&warnings);
  }
  if (warnings && *warnings)
    ReportPartText(&context, 0, d.part, "Warning(s) detected for %s in model %s\n\n%s", DevicePartName(&d),
                   model.scopedName.c_str(), warnings);
  str_free(&warnings);
  return code;
}

}  // namespace

// A build run leaves the card's dopings unscaled. Scaling in both the build and the check would
// take an NDEP of 1e27 to 1e21 and then, still above the limit, to 1e15.
int BSIM4defaults(CThread& context, CBSim4Device& d, bool build) {
  return Defaults(context, d, build, !build);
}

int BSIM4defaultsAll(CThread& context) {
  // A card shared by several devices is normalised once per check: a
  // second pass would take a doping far above its limit for per cubic
  // centimetre again.
  std::vector<const ModelRecord*> normalised;
  for (CDevice* device = LoadContextOf(context).families[kFamBsim4].First(); device;
       device = CDeviceHeader::Next(device)) {
    auto* d = static_cast<CBSim4Device*>(device);
    if (!d->model) continue;
    // Compared by address, as devices on the same card point to one ModelRecord. Only the
    // normalising is limited to the first of them; the defaults run for each device that has a
    // model.
    const bool first = std::find(normalised.begin(), normalised.end(), d->model) == normalised.end();
    if (first) normalised.push_back(d->model);
    // A nonzero code ends the walk and leaves the devices after this one untouched.
    if (const int code = Defaults(context, *d, false, first)) return code;
  }
  return 0;
}

int PrepareNewBsim4Device(CThread& context, CDevice* device) {
  auto* d = static_cast<CBSim4Device*>(device);
  // A device without a model is left as it is, and the result is 0.
  return d->model ? BSIM4defaults(context, *d, true) : 0;
}

}  // namespace orvx
