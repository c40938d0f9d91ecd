// BSIM4 devices before evaluation: the set-up of a new device, the model
// check's collected text for small model cards, the walk that stops at the
// first failing device, and the poly-gate depletion.
#include "devices/bsim4/bsim4.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "catalog/bsim4_rows.h"
#include "core/mem/mem.h"
#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"

namespace orvx::testing {
namespace {

constexpr int kBsim4N = 39;
// The text must stay in step with Card, which names the model NCH, and with ReportedFor, which
// puts the device's part name in place of %s before comparing.
constexpr const char* kHeader = "Warning(s) detected for %s in model NCH\n\n";

// Card builds a model and Device attaches a prepared device to it. Checked then runs the model
// completion, the size values and the check in that order, because each step reads what the one
// before it left in the model or the device.
class Bsim4 : public DeviceTest {
 protected:
  void TearDown() override {
    t.FreeDevices(0);
    DeviceTest::TearDown();
  }
  // Each pair is a row of the model's parameter table and its value. Give is used rather than a
  // plain write to ModelValues so that the row also counts as given.
  ModelRecord* Card(std::initializer_list<std::pair<int, double>> params) {
    ModelRecord* m = Model(kBsim4N);
    m->scopedName = "NCH";
    for (auto [row, value] : params) Give(m, row, value);
    return m;
  }
  // A device as generation leaves it: line values given, then the set-up.
  CBSim4Device* Device(ModelRecord* m, const char* name,
                       std::initializer_list<std::pair<int, double>> line = {}) {
    auto* d = Add(kFamBsim4, new CBSim4Device);
    // The count is read after Add has entered the device, so the first device gets serial 1 and
    // the next 2.
    d->serial = d->header->count;
    d->model = m;
    d->part = Part(name);
    for (auto [index, value] : line) {
      d->values[index] = value;
      // One bit per line value in a 64-bit mask, so an index has to stay below 64. The bits must
      // be set before the set-up runs, since it tells a given value from one to default by them.
      d->given |= std::uint64_t{1} << index;
    }
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(PrepareNewBsim4Device(t, d), 0);
    return d;
  }
  // The text one check reported for the device ("" for none) and its code.
  std::string Checked(CBSim4Device* d, int* code, double kelvin = 300.15) {
    // Messages from earlier steps are dropped here, since ReportedFor accepts exactly one dialog
    // and takes it for the check's report.
    host.dialogs.clear();
    CompleteBsim4Model(*d->model);
    EXPECT_EQ(ComputeBsim4SizeValues(t, *d->model, *d, kelvin), 0);
    *code = BSIM4check(t, *d->model, *d);
    return ReportedFor(d);
  }
  std::string ReportedFor(CBSim4Device* d) {
    if (host.dialogs.empty()) return "";
    EXPECT_EQ(host.dialogs.size(), 1u);
    const std::string text = host.dialogs.front().text;
    std::string header = kHeader;
    header.replace(header.find("%s"), 2, DevicePartName(d));
    // Searching backwards from position 0 can match at the very start or not at all, so this is a
    // prefix test.
    EXPECT_EQ(text.rfind(header, 0), 0u) << text;
    // The message box ends the report with a line feed of its own.
    EXPECT_EQ(text.back(), '\n');
    // The body lies between the header and the closing line feed, hence the length less the header
    // and one more. The minimum keeps the start inside the text when the header did not match,
    // where substr would otherwise throw.
    return text.substr(std::min(header.size(), text.size()), text.size() - header.size() - 1);
  }
  // Reads the model's own value. Binned reads the device's copy, and the reset tests depend on
  // telling the two apart.
  static double V(const ModelRecord* m, int row) { return m->ModelValues[static_cast<std::size_t>(row)]; }
  static const char* DevicePartName(const CDevice* d) { return GetAttributeText(d->part, kAttrIdPart); }
};

TEST_F(Bsim4, DefaultCardPassesSilently) {
  // Starting from -1 shows that the 0 was really returned by the check.
  int code = -1;
  EXPECT_EQ(Checked(Device(Card({}), "M1"), &code), "");
  EXPECT_EQ(code, 0);
}

// Cards that fail or warn, with the exact collected text.
TEST_F(Bsim4, ModelChecksCollectTheirMessages) {
  using namespace b4row;
  // The code is 15055 for rows whose text holds a Fatal line and 0 for rows with warnings alone.
  // Several rows come in pairs around a limit: Ngate passes at 1e35 and fails at 2e35, and Mjs
  // passes at 0.98 and warns at 0.99. Acde = 4 with Ndep = 3.2e17 is reported as 2, since (3.2e17
  // / 2e16)^-0.25 = 0.5.
  const struct {
    std::initializer_list<std::pair<int, double>> card;
    std::initializer_list<std::pair<int, double>> line;
    const char* text;
    int code;
  } cases[] = {
      {{{TOXE, 0}, {TOXP, 3e-9}, {TOXM, 3e-9}},
       {},
       "Fatal: Toxe = 0 is not positive.\nWarning: Toxe = 0 is less than 1A. Recommended Toxe >= 5A\n",
       15055},
      {{{EPSRGATE, 0}, {EPSRSUB, 0}, {EASUB, 0}}, {}, "", 0},
      {{{NGATE, 1e35}}, {}, "", 0},
      {{{NGATE, 2e35}}, {}, "Fatal: Ngate = 2e+35 is too high.\n", 15055},
      {{{NGATE, 1e17}}, {}, "Warning: Ngate = 1e+17 is less than 1.E18cm^-3.\n", 0},
      {{}, {{kB4NGCON, 1.5}}, "Warning: Ngcon must be equal to one or two; reset to 1.0.\n", 0},
      {{{RGATEMOD, 3}, {ACNQSMOD, 1}},
       {},
       "Warning: You've selected both Rg and charge deficit NQS; select one only.\n",
       0},
      {{{NDEP, 1e10}, {PHIN, -1}},
       {},
       "Fatal: Phi = -0.60961 is not positive. Please check Phin and Ndep\n\t   Phin = -1  Ndep = 1e+10 \n"
       "Warning: Ndep = 1e+10 may be too small.\n"
       // ACDE is scaled by the doping before the check reads it.
       "Warning:  Acde = 37.606 is too large.\n",
       15055},
      {{{NJS, 0.05}, {NJD, 1}}, {}, "Warning: Njs = 0.05 is less than 0.1. Setting Njs to 0.1.\n", 0},
      {{{NJS, 0.5}, {NJD, 1}}, {}, "Warning: Njs = 0.5 is less than 0.7.\n", 0},
      {{{MJS, 0.98}}, {}, "", 0},
      {{{MJS, 0.99}, {MJD, 0.5}}, {}, "Warning: MJS = 0.99 is too big. Set to 0.99.\n", 0},
      {{{CAPMOD, 2}, {ACDE, 4}, {NDEP, 3.2e17}}, {}, "Warning:  Acde = 2 is too large.\n", 0},
      {{{VTSSWGD, -1}}, {}, "Fatal: Vtsswgd = -1 is negative.\n", 15055},
      {{{NJTS, -1}}, {}, "Warning: Njts = -1 is negative at temperature = 300.15.\n", 0},
      {{{TNOIMOD, 2}, {RNOIC, -1}}, {}, "Warning: rnoic = -1 is negative. Set to zero.\n", 0},
      {{{TNOIMOD, 1}, {RNOIC, -1}}, {}, "", 0},
      {{{SAREF, 0}, {LODK2, 0}},
       {{kB4SA, 1e-6}, {kB4SB, 1e-6}},
       "Fatal: SAref = 0 is not positive.\nWarning: LODK2 = 0 is not positive.\n",
       15055},
      {{{SAREF, 0}}, {{kB4SA, 1e-6}}, "", 0},
      {{{VTL, 1e4}, {XN, 2}, {LC, -1}},
       {},
       "Warning: Thermal velocity vtl = 10000 may be too small.\n"
       "Warning: back scattering coeff xn = 2 is too small.\n"
       "Warning: back scattering coeff lc = -1 is too small.\n",
       0},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each row has its own card and device, so a reset made for one row cannot reach the next. The
    // number in the name gives the row's position when an expectation fails.
    const std::string name = "M" + std::to_string(++n);
    ModelRecord* m = Card(c.card);
    int code = -1;
    EXPECT_EQ(Checked(Device(m, name.c_str(), c.line), &code), c.text) << name;
    EXPECT_EQ(code, c.code) << name;
  }
}

TEST_F(Bsim4, ResetsOfTheWarningsAndWhatParamchkZeroLeaves) {
  using namespace b4row;
  int code = -1;
  ModelRecord* m = Card({{A2, 2}, {A1, 0.5}, {MJS, 0.99}, {MJD, 0.5}});
  CBSim4Device* d = Device(m, "M1");
  EXPECT_EQ(Checked(d, &code),
            "Warning: A2 = 2 is larger than 1. A2 is set to 1 and A1 is set to 0.\n"
            "Warning: MJS = 0.99 is too big. Set to 0.99.\n");
  // The A1 and A2 resets land in the device's binned values: A2 goes from 2 to 1 and A1 from 0.5
  // to 0.
  EXPECT_EQ(d->Binned(A2), 1.0);
  EXPECT_EQ(d->Binned(A1), 0.0);

  // Without PARAMCHK the warnings and their resets are left out; the NGCON
  // and CKAPPAS resets stay.
  ModelRecord* quiet = Card({{PARAMCHK, 0}, {A2, 2}, {MJS, 1.5}, {CKAPPAS, 0.01}, {CKAPPAD, 0.5}});
  // An Ngcon of 3 is neither one nor two and is reset to 1. CKAPPAD at 0.5 draws no message, so
  // the report has a line for CKAPPAS alone.
  CBSim4Device* q = Device(quiet, "M2", {{kB4NGCON, 3}});
  EXPECT_EQ(Checked(q, &code),
            "Warning: Ngcon must be equal to one or two; reset to 1.0.\n"
            "Warning: ckappas = 0.01 is too small. Set to 0.02\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(q->values[kB4NGCON], 1.0);
  EXPECT_EQ(q->Binned(CKAPPAS), 0.02);
  // A2 = 2 and MJS = 1.5 would both be reset with PARAMCHK on. Here they have to come through
  // unchanged.
  EXPECT_EQ(q->Binned(A2), 2.0);
  EXPECT_EQ(V(quiet, MJS), 1.5);
}

// A model value mended for the first device stays mended: the second device
// of the model reports nothing about it.
TEST_F(Bsim4, ModelResetsAreReportedOnceAndAFailedWalkStopsAtItsDevice) {
  using namespace b4row;
  ModelRecord* m = Card({{CGDO, -1e-10}});
  CBSim4Device* first = Device(m, "M1");
  Device(m, "M2");
  host.dialogs.clear();
  // The walk visits M1 and M2 at 27 degrees Celsius. M1's check writes 0 over the negative CGDO in
  // the shared model, so M2 finds nothing to report and a single dialog remains.
  EXPECT_EQ(BSIM4temp(t, 27), 0);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(ReportedFor(first), "Warning: cgdo = -1e-10 is negative. Set to zero.\n");
  EXPECT_EQ(V(m, CGDO), 0.0);

  // The first two devices are removed so that the second walk meets M3 and M4 alone.
  t.FreeDevices(0);
  ModelRecord* bad = Card({{TOXREF, -1}});
  CBSim4Device* a = Device(bad, "M3");
  Device(bad, "M4");
  host.dialogs.clear();
  // A fatal value is not mended, so M4 would report the same Toxref. One dialog, headed with M3's
  // name, therefore shows that the walk ended there.
  EXPECT_EQ(BSIM4temp(t, 27), 15055);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(ReportedFor(a), "Fatal: Toxref = -1 is not positive.\n");
}

// A line the text cannot grow for is dropped; the fatal result stays.
TEST_F(Bsim4, ALineThatCannotBeKeptIsDroppedButStillFails) {
  using namespace b4row;
  // Two fatal values are needed, one whose line is lost and one whose line survives. PARAMCHK 0
  // leaves out the further warning about a small Toxe.
  CBSim4Device* d = Device(Card({{TOXE, 0}, {TOXP, 3e-9}, {TOXM, 3e-9}, {TOXREF, -1}, {PARAMCHK, 0}}), "M1");
  CompleteBsim4Model(*d->model);
  ASSERT_EQ(ComputeBsim4SizeValues(t, *d->model, *d, 300.15), 0);
  host.dialogs.clear();
  // The Toxe line comes first and uses up both failures; the Toxref line after it finds memory
  // again.
  FailNextHeapCalls(2);  // the request and its retry
  EXPECT_EQ(BSIM4check(t, *d->model, *d), 15055);
  FailNextHeapCalls(0);
  // The texts are joined because a failed request may add a dialog of its own, which ReportedFor
  // would reject.
  std::string said;
  for (const auto& m : host.dialogs) said += m.text;
  // Toxref following the header directly shows that no part of the dropped line was kept.
  EXPECT_NE(said.find("in model NCH\n\nFatal: Toxref = -1 is not positive.\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("Toxe"), std::string::npos) << said;
}

TEST_F(Bsim4, NewDeviceDefaultsAndSelectors) {
  using namespace b4row;
  // These options differ from the built-in defaults, so the plain device shows which of its values
  // come from them.
  t.options.DEFAD = 1e-12;
  t.options.DEFPS = 2e-6;
  t.options.DEFNRS = 3;
  ModelRecord* m = Card({{DMCG, 1e-7}, {RGATEMOD, 1}, {RBDB, 20}, {NGCON, 2}, {GEOMOD, 4}});
  CBSim4Device* plain = Device(m, "M1");
  EXPECT_EQ(plain->serial, 1);
  EXPECT_EQ(plain->values[kB4L], 5e-6);
  EXPECT_EQ(plain->values[kB4W], 5e-6);
  EXPECT_EQ(plain->values[kB4NF], 1.0);
  // SD defaults to twice DMCG: 2 * 1e-7 = 2e-7.
  EXPECT_EQ(plain->values[kB4SD], 2e-7);
  EXPECT_EQ(plain->values[kB4AD], 1e-12);
  EXPECT_EQ(plain->values[kB4PS], 2e-6);
  EXPECT_EQ(plain->values[kB4NRS], 3.0);
  EXPECT_EQ(plain->values[kB4RBDB], 20.0);
  EXPECT_EQ(plain->values[kB4NGCON], 2.0);
  EXPECT_EQ(plain->rgateMod, 1);
  EXPECT_EQ(plain->geoMod, 4);
  // The selectors came from the model, so no bit is set; a valid one on the line sets its bit, as
  // M2 shows.
  EXPECT_EQ(plain->selectorGiven, 0u);
  EXPECT_STREQ(m->Text(VERSION), "4.7.0");
  EXPECT_TRUE(host.dialogs.empty());

  CBSim4Device* zeroLength = Device(m, "M2", {{kB4L, 0}, {kB4W, 1e-6}, {kB4RGATEMOD, 3}, {kB4MIN, 1.7}});
  EXPECT_EQ(zeroLength->serial, 2);
  EXPECT_EQ(zeroLength->values[kB4L], 5e-6);
  // A length of 0 counts as not given: it takes the default and its bit is cleared. The shift
  // binds tighter than the mask here.
  EXPECT_EQ(zeroLength->given >> kB4L & 1, 0u);
  EXPECT_EQ(zeroLength->values[kB4W], 1e-6);
  EXPECT_EQ(zeroLength->rgateMod, 3);
  // The fraction is cut off, so 1.7 becomes 1.
  EXPECT_EQ(zeroLength->min, 1);
  EXPECT_EQ(zeroLength->selectorGiven, 1u << 3);
  EXPECT_TRUE(host.dialogs.empty());

  CBSim4Device* out =
      Device(m, "M3", {{kB4RGATEMOD, 4}, {kB4TRNQSMOD, 2}, {kB4RBODYMOD, -1}, {kB4ACNQSMOD, 1}});
  EXPECT_EQ(out->serial, 3);
  // An out-of-range selector falls back to the model's value: RGATEMOD 4 becomes 1, TRNQSMOD 2 and
  // RBODYMOD -1 become 0. ACNQSMOD 1 is in range and is kept.
  EXPECT_EQ(out->rgateMod, 1);
  EXPECT_EQ(out->trnqsMod, 0);
  EXPECT_EQ(out->rbodyMod, 0);
  EXPECT_EQ(out->acnqsMod, 1);
  // The build pass keeps its warnings to itself; the model check reports
  // them.
  EXPECT_TRUE(host.dialogs.empty());
  ASSERT_EQ(BSIM4defaults(t, *out, false), 0);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(ReportedFor(out),
            "Warning: rbodyMod has been set to its global value 0.\n"
            "Warning: rgateMod has been set to its global value 1.\n"
            "Warning: trnqsMod has been set to its global value 0.\n");
}

TEST_F(Bsim4, PolyGateDepletion) {
  // The oxide is 3 nm thick, which gives about 0.0115 F/m^2.
  const double coxe = 3.9 * 8.854214871e-12 / 3e-9, eps = 1.03594e-10;
  double v = 0, dv = 0;
  EXPECT_EQ(PolyGateDepletion(0, 1e20, eps, coxe, 1.0, &v, &dv), 0);
  EXPECT_NEAR(v, 0.964619, 1e-6);
  EXPECT_NEAR(dv, 0.931861, 1e-6);
  PolyGateDepletion(0, 1e19, eps, coxe, 1.0, &v, &dv);
  // A lighter gate doping depletes more: at 1 V the loss is 0.035 V for 1e20 and 0.222 V for 1e19.
  EXPECT_NEAR(v, 0.778228, 1e-6);
  EXPECT_NEAR(dv, 0.645217, 1e-6);
  const struct {
    double vbound, ngate, epsgate, vgs;
  } untouched[] = {{0, 1e18, eps, 1.0}, {0, 1e35, eps, 1.0}, {0.5, 1e20, eps, 0.5}, {0, 1e20, 0, 1.0}};
  for (const auto& c : untouched) {
    PolyGateDepletion(c.vbound, c.ngate, c.epsgate, coxe, c.vgs, &v, &dv);
    EXPECT_EQ(v, c.vgs);
    EXPECT_EQ(dv, 1.0);
  }
  // The correction is small just above the bound and stays below 1.12 V.
  PolyGateDepletion(0, 1e20, eps, coxe, 1e-6, &v, &dv);
  // At the bound itself the voltage is untouched, so a loss this small and a slope near 1 show
  // that the two branches meet without a step.
  EXPECT_LT(1e-6 - v, 1e-9);
  EXPECT_GT(dv, 0.999);
  PolyGateDepletion(0, 1e19, eps, coxe, 1e3, &v, &dv);
  EXPECT_LT(1e3 - v, 1.12);
  EXPECT_GT(1e3 - v, 1.0);
}

}  // namespace
}  // namespace orvx::testing
