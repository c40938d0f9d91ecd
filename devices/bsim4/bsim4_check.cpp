/*
 * Tests the model values, binned values and derived sizes of one BSIM4 device against their ranges
 * and gathers the failures into one text, sent as a single report at the end. Testing goes on
 * after a fatal line, so one run can list several faults, and only a fatal line makes the result
 * an error. Some tests also mend the value in place, so later code sees the mended number. The
 * first group of tests does not depend on PARAMCHK; the longer second group needs it to be 1. The
 * device's derived values, such as leff, weff, phi and u0temp, must be set before the call.
 */
#include <cmath>

#include "catalog/bsim4_rows.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "devices/bsim4/bsim4.h"
#include "devices/common/family_load.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// The messages of one check: a text that grows by one line per failed test
// (a failed growth drops that line only) and whether any test was fatal.
class CheckText {
 public:
  // The object owns the text and frees it here, so keep it as one local object and do not copy it.
  ~CheckText() { str_free(&text_); }
  template <class... A>
  void Fatal(const char* format, A... values) {
    // The flag is kept apart from the text, so a fatal result survives even when its line could
    // not be appended.
    fatal_ = true;
    Warn(format, values...);
  }
  template <class... A>
  void Warn(const char* format, A... values) {
    str_append_format(&text_, format, values...);
  }
  // With no values to print, overload resolution prefers this plain function to the template. The
  // text then passes through "%s", so a percent sign in it is printed and not read as a format.
  void Warn(const char* text) { str_append_format(&text_, "%s", text); }
  void Fatal(const char* text) {
    fatal_ = true;
    Warn(text);
  }
  bool fatal() const { return fatal_; }
  // The pointer is null until the first line is appended; the empty string lets the caller test
  // the first character without a null check.
  const char* text() const { return text_ ? text_ : ""; }

 private:
  char* text_ = nullptr;
  bool fatal_ = false;
};

}  // namespace

// Returns 0 when no test was fatal, even if warnings were reported, and kErrAlreadyReported
// otherwise. Model and device are taken by non-const reference because several tests write a
// corrected value back.
int BSIM4check(LoadContext& context, ModelRecord& model, CBSim4Device& d) {
  // Both helpers return references, so an assignment through them is a lasting change: m writes
  // the model's own array, which its devices share, and b writes what the device's Binned gives.
  auto m = [&](int row) -> double& { return model.ModelValues[static_cast<std::size_t>(row)]; };
  auto b = [&](int row) -> double& { return d.Binned(row); };
  CheckText out;
  using namespace b4row;

  if ((d.rgateMod == 2 || d.rgateMod == 3) && (d.trnqsMod == 1 || d.acnqsMod == 1))
    out.Warn("Warning: You've selected both Rg and charge deficit NQS; select one only.\n");

  // ThresholdVoltage and Mobility use the oxide thickness as a factor and a divisor. TOXE and EOT
  // are both tested whatever MTRLMOD is, although ModeAndMaterial picks only one of them.
  if (m(TOXE) <= 0.0) out.Fatal("Fatal: Toxe = %g is not positive.\n", m(TOXE));
  if (m(TOXP) <= 0.0) out.Fatal("Fatal: Toxp = %g is not positive.\n", m(TOXP));
  if (m(EOT) <= 0.0) out.Fatal("Fatal: EOT = %g is not positive.\n", m(EOT));
  if (m(EPSRGATE) < 0.0) out.Fatal("Fatal: Epsrgate = %g is not positive.\n", m(EPSRGATE));
  if (m(EPSRSUB) < 0.0) out.Fatal("Fatal: Epsrsub = %g is not positive.\n", m(EPSRSUB));
  if (m(EASUB) < 0.0) out.Fatal("Fatal: Easub = %g is not positive.\n", m(EASUB));
  if (m(NI0SUB) <= 0.0) out.Fatal("Fatal: Ni0sub = %g is not positive.\n", m(NI0SUB));
  if (m(TOXM) <= 0.0) out.Fatal("Fatal: Toxm = %g is not positive.\n", m(TOXM));
  if (m(TOXREF) <= 0.0) out.Fatal("Fatal: Toxref = %g is not positive.\n", m(TOXREF));
  // The DC evaluation takes the root of 1 + LPE0 / Leff. With Leff = 1e-7 and LPE0 = -2e-7 that is
  // 1 - 2 = -1, which has no real root; LPE0 equal to -Leff gives 0 and passes. LPEB below follows
  // the same rule.
  if (b(LPE0) < -d.leff) out.Fatal("Fatal: Lpe0 = %g is less than -Leff.\n", b(LPE0));
  // The limit is half of Leff because the length is reduced at both ends: 1e-7 less twice 6e-8
  // would be -2e-8.
  if (m(LINTNOI) > 0.5 * d.leff)
    out.Fatal("Fatal: Lintnoi = %g is too large - Leff for noise is negative.\n", m(LINTNOI));
  if (b(LPEB) < -d.leff) out.Fatal("Fatal: Lpeb = %g is less than -Leff.\n", b(LPEB));
  if (b(NDEP) <= 0.0) out.Fatal("Fatal: Ndep = %g is not positive.\n", b(NDEP));
  if (d.phi <= 0.0) {
    out.Fatal("Fatal: Phi = %g is not positive. Please check Phin and Ndep\n", d.phi);
    // This is a continuation of the line above, so it goes through Warn; the flag is already set.
    out.Warn("\t   Phin = %g  Ndep = %g \n", b(PHIN), b(NDEP));
  }
  if (b(NSUB) <= 0.0) out.Fatal("Fatal: Nsub = %g is not positive.\n", b(NSUB));
  if (b(NGATE) < 0.0) out.Fatal("Fatal: Ngate = %g is not positive.\n", b(NGATE));
  if (b(NGATE) > 1.0e35) out.Fatal("Fatal: Ngate = %g is too high.\n", b(NGATE));
  if (b(XJ) <= 0.0) out.Fatal("Fatal: Xj = %g is not positive.\n", b(XJ));
  if (b(DVT1) < 0.0) out.Fatal("Fatal: Dvt1 = %g is negative.\n", b(DVT1));
  if (b(DVT1W) < 0.0) out.Fatal("Fatal: Dvt1w = %g is negative.\n", b(DVT1W));
  // Only the exact zero of the sum is fatal, since ThresholdVoltage divides by weff + W0. A sum
  // that is merely tiny gets a warning further down. B1 is treated the same way for
  // BulkChargeFactor.
  if (b(W0) == -d.weff) out.Fatal("Fatal: (W0 + Weff) = 0 causing divided-by-zero.\n");
  if (b(DSUB) < 0.0) out.Fatal("Fatal: Dsub = %g is negative.\n", b(DSUB));
  if (b(B1) == -d.weff) out.Fatal("Fatal: (B1 + Weff) = 0 causing divided-by-zero.\n");
  if (d.u0temp <= 0.0) out.Fatal("Fatal: u0 at current temperature = %g is not positive.\n", d.u0temp);
  if (b(DELTA) < 0.0) out.Fatal("Fatal: Delta = %g is less than zero.\n", b(DELTA));
  if (d.vsattemp <= 0.0) out.Fatal("Fatal: Vsat at current temperature = %g is not positive.\n", d.vsattemp);
  if (b(PCLM) <= 0.0) out.Fatal("Fatal: Pclm = %g is not positive.\n", b(PCLM));
  if (b(DROUT) < 0.0) out.Fatal("Fatal: Drout = %g is negative.\n", b(DROUT));
  const double nf = d.values[kB4NF];
  if (nf < 1.0) out.Fatal("Fatal: Number of finger = %g is smaller than one.\n", nf);
  // The layout-stress references matter only where the stress model applies.
  const bool stress =
      d.values[kB4SA] > 0.0 && d.values[kB4SB] > 0.0 && (nf == 1.0 || (nf > 1.0 && d.values[kB4SD] > 0.0));
  // The flag needs positive SA and SB and, with more than one finger, a positive SD as well. With
  // nf = 2 and SD = 0 it is false, and the two references may then hold any value.
  if (stress) {
    if (m(SAREF) <= 0.0) out.Fatal("Fatal: SAref = %g is not positive.\n", m(SAREF));
    if (m(SBREF) <= 0.0) out.Fatal("Fatal: SBref = %g is not positive.\n", m(SBREF));
  }
  if (d.values[kB4L] + m(XL) <= m(XGL))
    out.Fatal("Fatal: The parameter xgl must be smaller than Ldrawn+XL.\n");
  // A reference, so the reset below changes the instance's stored value and not a local copy.
  double& ngcon = d.values[kB4NGCON];
  // This test must come before the reset, which would hide a value below one. With 0 both lines
  // appear and the result stays fatal; with 3 only the warning appears and the value becomes 1.
  if (ngcon < 1.0) out.Fatal("Fatal: The parameter ngcon cannot be smaller than one.\n");
  if (ngcon != 1.0 && ngcon != 2.0) {
    ngcon = 1.0;
    out.Warn("Warning: Ngcon must be equal to one or two; reset to 1.0.\n");
  }
  if (m(GBMIN) < 1.0e-20) out.Warn("Warning: Gbmin = %g is too small.\n", m(GBMIN));
  if (b(FPROUT) < 0.0) out.Fatal("Fatal: fprout = %g is negative.\n", b(FPROUT));
  if (b(PDITS) < 0.0) out.Fatal("Fatal: pdits = %g is negative.\n", b(PDITS));
  if (m(PDITSL) < 0.0) out.Fatal("Fatal: pditsl = %g is negative.\n", m(PDITSL));
  // The tunnelling parameters are tested only when their current is switched on, so a model that
  // leaves it off is not rejected for unused values.
  if (m(IGBMOD) != 0.0) {
    if (b(NIGBINV) <= 0.0) out.Fatal("Fatal: nigbinv = %g is non-positive.\n", b(NIGBINV));
    if (b(NIGBACC) <= 0.0) out.Fatal("Fatal: nigbacc = %g is non-positive.\n", b(NIGBACC));
  }
  if (m(IGCMOD) != 0.0) {
    if (b(NIGC) <= 0.0) out.Fatal("Fatal: nigc = %g is non-positive.\n", b(NIGC));
    if (b(POXEDGE) <= 0.0) out.Fatal("Fatal: poxedge = %g is non-positive.\n", b(POXEDGE));
    if (b(PIGCD) <= 0.0) out.Fatal("Fatal: pigcd = %g is non-positive.\n", b(PIGCD));
  }
  if (b(CLC) < 0.0) out.Fatal("Fatal: Clc = %g is negative.\n", b(CLC));
  if (b(CKAPPAS) < 0.02) {
    // The message is formatted before the store, otherwise it would show 0.02 in place of the
    // offending value. The same order holds for the other mends below. These two clamps apply
    // whatever PARAMCHK is.
    out.Warn("Warning: ckappas = %g is too small. Set to 0.02\n", b(CKAPPAS));
    b(CKAPPAS) = 0.02;
  }
  if (b(CKAPPAD) < 0.02) {
    out.Warn("Warning: ckappad = %g is too small. Set to 0.02\n", b(CKAPPAD));
    b(CKAPPAD) = 0.02;
  }
  // Each message holds exactly one %g, filled with the value of its row, so a new entry must keep
  // that form. Zero passes; only negative values are fatal.
  const struct {
    int row;
    const char* message;
  } tunnelling[] = {
      {VTSS, "Fatal: Vtss = %g is negative.\n"},       {VTSD, "Fatal: Vtsd = %g is negative.\n"},
      {VTSSWS, "Fatal: Vtssws = %g is negative.\n"},   {VTSSWD, "Fatal: Vtsswd = %g is negative.\n"},
      {VTSSWGS, "Fatal: Vtsswgs = %g is negative.\n"}, {VTSSWGD, "Fatal: Vtsswgd = %g is negative.\n"}};
  for (const auto& t : tunnelling)
    if (m(t.row) < 0.0) out.Fatal(t.message, m(t.row));

  // With PARAMCHK other than 1 the whole block is skipped, and that includes its mends: an A2 of
  // 1.2 or a negative Rdsw then stays as given.
  if (m(PARAMCHK) == 1.0) {
    if (d.leff <= 1.0e-9) out.Warn("Warning: Leff = %g <= 1.0e-9. Recommended Leff >= 1e-8 \n", d.leff);
    if (d.leffCV <= 1.0e-9)
      out.Warn("Warning: Leff for CV = %g <= 1.0e-9. Recommended LeffCV >=1e-8 \n", d.leffCV);
    if (d.weff <= 1.0e-9) out.Warn("Warning: Weff = %g <= 1.0e-9. Recommended Weff >=1e-7 \n", d.weff);
    if (d.weffCV <= 1.0e-9)
      out.Warn("Warning: Weff for CV = %g <= 1.0e-9. Recommended WeffCV >= 1e-7 \n", d.weffCV);
    if (m(TOXE) < 1.0e-10) out.Warn("Warning: Toxe = %g is less than 1A. Recommended Toxe >= 5A\n", m(TOXE));
    if (m(TOXP) < 1.0e-10) out.Warn("Warning: Toxp = %g is less than 1A. Recommended Toxp >= 5A\n", m(TOXP));
    if (m(TOXM) < 1.0e-10) out.Warn("Warning: Toxm = %g is less than 1A. Recommended Toxm >= 5A\n", m(TOXM));
    if (b(NDEP) <= 1.0e12)
      out.Warn("Warning: Ndep = %g may be too small.\n", b(NDEP));
    else if (b(NDEP) >= 1.0e21)
      out.Warn("Warning: Ndep = %g may be too large.\n", b(NDEP));
    if (b(NSUB) <= 1.0e14)
      out.Warn("Warning: Nsub = %g may be too small.\n", b(NSUB));
    else if (b(NSUB) >= 1.0e21)
      out.Warn("Warning: Nsub = %g may be too large.\n", b(NSUB));
    // Zero is left out on purpose of the range, so it draws no warning here, and a negative value
    // has already been made fatal above.
    if (b(NGATE) > 0.0 && b(NGATE) <= 1.0e18)
      out.Warn("Warning: Ngate = %g is less than 1.E18cm^-3.\n", b(NGATE));
    if (b(DVT0) < 0.0) out.Warn("Warning: Dvt0 = %g is negative.\n", b(DVT0));
    // The quotient exceeds 10 when the sum is closer to zero than 1e-9: a sum of 5e-10 gives 20
    // and warns, while 1e-8 gives 1 and passes.
    if (std::fabs(1.0e-8 / (b(W0) + d.weff)) > 10.0) out.Warn("Warning: (W0 + Weff) may be too small.\n");
    if (b(NFACTOR) < 0.0) out.Warn("Warning: Nfactor = %g is negative.\n", b(NFACTOR));
    if (b(CDSC) < 0.0) out.Warn("Warning: Cdsc = %g is negative.\n", b(CDSC));
    if (b(CDSCD) < 0.0) out.Warn("Warning: Cdscd = %g is negative.\n", b(CDSCD));
    if (d.eta0 < 0.0) out.Warn("Warning: Eta0 = %g is negative.\n", d.eta0);
    if (std::fabs(1.0e-8 / (b(B1) + d.weff)) > 10.0) out.Warn("Warning: (B1 + Weff) may be too small.\n");
    if (b(A2) < 0.01) {
      out.Warn("Warning: A2 = %g is too small. Set to 0.01.\n", b(A2));
      b(A2) = 0.01;
    } else if (b(A2) > 1.0) {
      out.Warn("Warning: A2 = %g is larger than 1. A2 is set to 1 and A1 is set to 0.\n", b(A2));
      b(A2) = 1.0;
      // A1 is cleared with A2 at 1, so SaturationVoltage takes its branch for a zero A1 and uses
      // Lambda = 1. Its branch for a positive A1 takes a root containing 1 - A2, which must not be
      // negative.
      b(A1) = 0.0;
    }
    if (b(PRWG) < 0.0) {
      out.Warn("Warning: Prwg = %g is negative. Set to zero.\n", b(PRWG));
      b(PRWG) = 0.0;
    }
    if (b(RDSW) < 0.0) {
      out.Warn("Warning: Rdsw = %g is negative. Set to zero.\n", b(RDSW));
      b(RDSW) = 0.0;
      // The temperature-adjusted resistance is cleared along with Rdsw, so the test below finds 0
      // and adds no second warning. That test still catches an rds that is negative although Rdsw
      // is not.
      d.rds = 0.0;
    }
    if (d.rds < 0.0) {
      out.Warn("Warning: Rds at current temperature = %g is negative. Set to zero.\n", d.rds);
      d.rds = 0.0;
    }
    if (d.rdswmin < 0.0) {
      out.Warn("Warning: Rdswmin at current temperature = %g is negative. Set to zero.\n", d.rdswmin);
      d.rdswmin = 0.0;
    }
    if (b(PSCBE2) <= 0.0) out.Warn("Warning: Pscbe2 = %g is not positive.\n", b(PSCBE2));
    if (d.binnedVsatTemp < 1.0e3)
      out.Warn("Warning: Vsat at current temperature = %g may be too small.\n", d.binnedVsatTemp);
    if (model.Given(LAMBDA) && b(LAMBDA) > 1.0e-9)
      out.Warn("Warning: Lambda = %g may be too large.\n", b(LAMBDA));
    // These limits matter only where the velocity limit is in use, which DrainCurrent decides by
    // the same condition of a given and positive VTL.
    if (model.Given(VTL) && b(VTL) > 0.0) {
      if (b(VTL) < 6.0e4) out.Warn("Warning: Thermal velocity vtl = %g may be too small.\n", b(VTL));
      if (b(XN) < 3.0) {
        out.Warn("Warning: back scattering coeff xn = %g is too small.\n", b(XN));
        b(XN) = 3.0;
      }
      if (m(LC) < 0.0) {
        out.Warn("Warning: back scattering coeff lc = %g is too small.\n", m(LC));
        // Only the device's own copy is changed. The model keeps its negative LC, so another
        // device of this model gets the warning again.
        d.lc = 0.0;
      }
    }
    if (b(PDIBLC1) < 0.0) out.Warn("Warning: Pdibl1 = %g is negative.\n", b(PDIBLC1));
    if (b(PDIBLC2) < 0.0) out.Warn("Warning: Pdibl2 = %g is negative.\n", b(PDIBLC2));
    if (stress) {
      if (m(LODK2) <= 0.0) out.Warn("Warning: LODK2 = %g is not positive.\n", m(LODK2));
      if (m(LODETA0) <= 0.0) out.Warn("Warning: LODETA0 = %g is not positive.\n", m(LODETA0));
    }
    const double rshg = m(RSHG);
    if (d.rgateMod == 1 && rshg <= 0.0) out.Warn("Warning: rshg should be positive for rgateMod = 1.\n");
    if (d.rgateMod == 2) {
      // The resistance is tested first and xrcrg1 only when it is positive, so a device gets at
      // most one of the two lines.
      if (rshg <= 0.0)
        out.Warn("Warning: rshg <= 0.0 for rgateMod = 2.\n");
      else if (b(XRCRG1) <= 0.0)
        out.Warn("Warning: xrcrg1 <= 0.0 for rgateMod = 2.\n");
    }
    if (d.rgateMod == 3) {
      if (rshg <= 0.0)
        out.Warn("Warning: rshg should be positive for rgateMod = 3.\n");
      else if (b(XRCRG1) <= 0.0)
        out.Warn("Warning: xrcrg1 should be positive for rgateMod = 3.\n");
    }
    if (b(NOFF) < 0.1) out.Warn("Warning: Noff = %g is too small.\n", b(NOFF));
    if (b(VOFFCV) < -0.5) out.Warn("Warning: Voffcv = %g is too small.\n", b(VOFFCV));
    if (b(MOIN) < 5.0) out.Warn("Warning: Moin = %g is too small.\n", b(MOIN));
    if (b(MOIN) > 25.0) out.Warn("Warning: Moin = %g is too large.\n", b(MOIN));
    if (m(CAPMOD) == 2.0) {
      if (b(ACDE) < 0.1) out.Warn("Warning:  Acde = %g is too small.\n", b(ACDE));
      if (b(ACDE) > 1.6) out.Warn("Warning:  Acde = %g is too large.\n", b(ACDE));
    }
    // Model values reset here stay reset for the generated circuit: a second
    // device of the model finds them mended.
    const struct {
      int row;
      const char* message;
    } negativeToZero[] = {{CGDO, "Warning: cgdo = %g is negative. Set to zero.\n"},
                          {CGSO, "Warning: cgso = %g is negative. Set to zero.\n"},
                          {CGBO, "Warning: cgbo = %g is negative. Set to zero.\n"}};
    for (const auto& r : negativeToZero)
      if (m(r.row) < 0.0) {
        out.Warn(r.message, m(r.row));
        m(r.row) = 0.0;
      }
    const double tnoiMod = m(TNOIMOD);
    // The applies flag ties each row to the noise mode: the first four are tested for modes 1 and
    // 2, the last two for mode 2 only. For mode 0 the loop does nothing, and negative values stay
    // as they are.
    const struct {
      int row;
      const char* message;
      bool applies;
    } noise[] = {{TNOIA, "Warning: tnoia = %g is negative. Set to zero.\n", tnoiMod == 1.0 || tnoiMod == 2.0},
                 {TNOIB, "Warning: tnoib = %g is negative. Set to zero.\n", tnoiMod == 1.0 || tnoiMod == 2.0},
                 {RNOIA, "Warning: rnoia = %g is negative. Set to zero.\n", tnoiMod == 1.0 || tnoiMod == 2.0},
                 {RNOIB, "Warning: rnoib = %g is negative. Set to zero.\n", tnoiMod == 1.0 || tnoiMod == 2.0},
                 {TNOIC, "Warning: tnoic = %g is negative. Set to zero.\n", tnoiMod == 2.0},
                 {RNOIC, "Warning: rnoic = %g is negative. Set to zero.\n", tnoiMod == 2.0}};
    for (const auto& r : noise)
      if (r.applies && m(r.row) < 0.0) {
        out.Warn(r.message, m(r.row));
        m(r.row) = 0.0;
      }
    // There are two limits: 0.05 is reported and raised to 0.1, while 0.5 is only reported. The
    // else keeps a value just raised to 0.1 from drawing the second warning.
    if (m(NJS) < 0.1) {
      out.Warn("Warning: Njs = %g is less than 0.1. Setting Njs to 0.1.\n", m(NJS));
      m(NJS) = 0.1;
    } else if (m(NJS) < 0.7) {
      out.Warn("Warning: Njs = %g is less than 0.7.\n", m(NJS));
    }
    if (m(NJD) < 0.1) {
      out.Warn("Warning: Njd = %g is less than 0.1. Setting Njd to 0.1.\n", m(NJD));
      m(NJD) = 0.1;
    } else if (m(NJD) < 0.7) {
      out.Warn("Warning: Njd = %g is less than 0.7.\n", m(NJD));
    }
    const double kelvin = context.temperature;
    // The slot indexes the model's array directly, at a temperature-adjusted value, while row
    // names the parameter that must have been given.
    const struct {
      std::size_t slot;
      int row;  // -1: always checked; else only when the model gives it
      const char* message;
    } emission[] = {
        {kB4ModelNjtsT, -1, "Warning: Njts = %g is negative at temperature = %g.\n"},
        {kB4ModelNjtsswT, -1, "Warning: Njtssw = %g is negative at temperature = %g.\n"},
        {kB4ModelNjtsswgT, -1, "Warning: Njtsswg = %g is negative at temperature = %g.\n"},
        {kB4ModelNjtsdT, NJTSD, "Warning: Njtsd = %g is negative at temperature = %g.\n"},
        {kB4ModelNjtsswdT, NJTSSWD, "Warning: Njtsswd = %g is negative at temperature = %g.\n"},
        {kB4ModelNjtsswgdT, NJTSSWGD, "Warning: Njtsswgd = %g is negative at temperature = %g.\n"}};
    for (const auto& e : emission) {
      const double value = model.ModelValues[e.slot];
      // The sign test comes first so that -1 is not passed to Given. These values are only
      // reported, not mended.
      if ((e.row < 0 || model.Given(e.row)) && value < 0.0) out.Warn(e.message, value, kelvin);
    }
    if (m(NTNOI) < 0.0) {
      out.Warn("Warning: ntnoi = %g is negative. Set to zero.\n", m(NTNOI));
      m(NTNOI) = 0.0;
    }
    const struct {
      int row;
      const char* message;
    } grading[] = {{MJS, "Warning: MJS = %g is too big. Set to 0.99.\n"},
                   {MJSWS, "Warning: MJSWS = %g is too big. Set to 0.99.\n"},
                   {MJSWGS, "Warning: MJSWGS = %g is too big. Set to 0.99.\n"},
                   {MJD, "Warning: MJD = %g is too big. Set to 0.99.\n"},
                   {MJSWD, "Warning: MJSWD = %g is too big. Set to 0.99.\n"},
                   {MJSWGD, "Warning: MJSWGD = %g is too big. Set to 0.99.\n"}};
    // The test includes 0.99 itself, so a value already at the limit is reported and stored again.
    // Staying below 1 matters because junction charge formulas divide by one minus the grading
    // coefficient.
    for (const auto& g : grading)
      if (m(g.row) >= 0.99) {
        out.Warn(g.message, m(g.row));
        m(g.row) = 0.99;
      }
    if (m(WPEMOD) == 1.0 && m(SCREF) <= 0.0) {
      out.Warn("Warning: SCREF = %g is not positive. Set to 1e-6.\n", m(SCREF));
      m(SCREF) = 1.0e-6;
    }
  }

  // Nothing is sent when the text is empty; otherwise warnings and fatal lines go out together in
  // the order of the tests.
  if (*out.text())
    ReportPartText(context.owner, 0, d.part, "Warning(s) detected for %s in model %s\n\n%s",
                   DevicePartName(&d), model.scopedName.c_str(), out.text());
  return out.fatal() ? kErrAlreadyReported : 0;
}

}  // namespace orvx
