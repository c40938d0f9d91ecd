// Device preparation of BSIM1, BSIM2 and BSIM3 MOSFETs: geometry failures,
// computed slots, the BSIM2 mobility limits and threshold, the BSIM3 version
// default, binning, threshold-parameter defaults, junction values at the
// device temperature, derived values and the parameter check. Expected
// numbers are worked by hand from the published formulas.
#include "devices/bsim/bsim.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/param_arrays.h"
#include "devices/bsim3/bsim3.h"
#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"

namespace orvx::testing {
namespace {

// The p-channel type follows its n-channel type directly, which is why the BSIM3 p model below is
// made with kBsim3N + 1.
constexpr int kBsim1N = 32, kBsim1P = 33, kBsim2N = 34, kBsim3N = 36;

// Turns a parameter name into its slot, since a row's position in the table is also its index in
// ModelValues. An unknown name marks the test as failed and yields slot 0, so the test runs on
// with a wrong slot but cannot pass.
int B3(const char* name) {
  for (int i = 0; i < 421; ++i)
    if (std::strcmp(g_bsim3Params[i].Name, name) == 0) return i;
  ADD_FAILURE() << name;
  return 0;
}

class Bsim : public DeviceTest {
 protected:
  void TearDown() override {
    t.FreeDevices(0);
    DeviceTest::TearDown();
  }
  // Sizes are in metres. Unlike the BSIM4 fixture this runs no preparation, so a test can still
  // set areas, perimeters or given bits before it calls one.
  CMosfetRecord* Device(int family, ModelRecord* m, double l, double w) {
    auto* q = Add(family, new CMosfetRecord);
    q->model = m;
    q->part = Part("M1");
    q->l = l;
    q->w = w;
    return q;
  }
  // A BSIM3 model with the values every check passes.
  ModelRecord* Bsim3Model() {
    ModelRecord* m = Model(kBsim3N);
    // The named parameters fill slots 0 to 420, and this one behind them holds the polarity: 1
    // here, -1 for the p-channel model in the defaults test.
    m->ModelValues[421] = 1;
    return m;
  }
};

TEST_F(Bsim, Bsim1LengthOfTwiceTheDiffusionIsRefused) {
  ModelRecord* m = Model(kBsim1N);
  Give(m, 32, 1);     // DL in micrometres
  Give(m, 34, 2e-8);  // TOX
  // The effective length is L - 2 * DL, so 2 um less 2 um leaves 0 and is refused, while the 4 um
  // device keeps 2 um.
  Device(kFamBsim1, m, 2e-6, 10e-6);
  CMosfetRecord* good = Device(kFamBsim1, m, 4e-6, 10e-6);
  // The failure code is returned only after the walk has gone on to the second device, whose
  // values are checked below.
  EXPECT_EQ(PrepareBsim1Devices(t, 27), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgLeffNotPositive));
  // The other device is prepared: at the measured temperature the junction
  // keeps the model's saturation current and potential.
  EXPECT_NEAR(good->leff, 2e-6, 1e-18);
  EXPECT_NEAR(good->drainSatCur, m->ModelValues[9], 1e-20);
  EXPECT_NEAR(good->bulkPot, m->ModelValues[13], 1e-12);
}

TEST_F(Bsim, Bsim1ComputedSlotsHoldPolarityAndTemperature) {
  for (int type : {kBsim1N, kBsim1P}) {
    ModelRecord* m = Model(type);
    Give(m, 34, 2e-8);  // TOX
    Device(kFamBsim1, m, 2e-6, 10e-6);
    ASSERT_EQ(PrepareBsim1Devices(t, 77), 0);
    EXPECT_EQ(m->ModelValues[98], type == kBsim1N ? 1 : -1);
    // 77 degrees Celsius plus 273.15.
    EXPECT_NEAR(m->ModelValues[99], 350.15, 1e-12);
    // The device is removed so that the p-channel round does not prepare the n-channel one again.
    t.FreeDevices(0);
  }
}

TEST_F(Bsim, Bsim2MobilityLimitsScalingAndThreshold) {
  ModelRecord* m = Model(kBsim2N);
  const std::pair<int, double> values[] = {
      {32, 0},   {33, 0}, {34, 2e-8}, {35, -0.5}, {38, 0.7},  {41, 0.5}, {44, 0.1}, {53, 400}, {54, 0},
      {57, 100}, {60, 1}, {63, 1.5},  {75, 0.2},  {84, 0.01}, {111, -1}, {147, 5},  {148, 5},  {149, -5}};
  for (auto [slot, value] : values) Give(m, slot, value);
  // A size-dependent parameter is followed by its two size terms, as slot 35 is by 36 and 37. With
  // these at 0 the results do not depend on how the terms are scaled, and the expected numbers
  // follow from the values above alone.
  for (int slot : {36, 37, 39, 40, 42, 43, 45, 46, 55, 56, 58, 59, 61, 62, 64, 65, 76, 77, 85, 86, 112, 113})
    Give(m, slot, 0);  // no size dependence
  CMosfetRecord* q = Device(kFamBsim2, m, 2e-6, 10e-6);
  ASSERT_EQ(PrepareBsim2Devices(t, 27), 0);
  // Computed slots: 2*VDD, 2*VGG, 2*VBB, the thermal voltage, Td.
  EXPECT_EQ(m->ModelValues[154], 10);
  EXPECT_EQ(m->ModelValues[155], 10);
  EXPECT_EQ(m->ModelValues[156], -10);
  // The thermal voltage at 300.15 K, with k/q taken as 8.625e-5 V/K.
  EXPECT_NEAR(m->ModelValues[157], 0.0258879375, 1e-12);
  EXPECT_NEAR(m->ModelValues[158], 300.15, 1e-12);
  // Cox*W/L = 0.86325: MUS0 raised to 1.01*MU0 = 404, MUSB limited to 0.8,
  // both scaled; MU20 is not scaled; a negative N0 becomes 0.
  EXPECT_NEAR(q->sizeParams[57], 348.753, 1e-9);
  // 0.8 * 0.86325 = 0.6906, just as 404 * 0.86325 = 348.753 in the line before.
  EXPECT_NEAR(q->sizeParams[60], 0.6906, 1e-12);
  EXPECT_EQ(q->sizeParams[63], 1.5);
  EXPECT_EQ(q->sizeParams[111], 0);
  // Stops the test before a short array is indexed.
  ASSERT_EQ(q->derived.size(), static_cast<std::size_t>(kB2DerivedCount));
  EXPECT_NEAR(q->derived[kB2Arg], 0.0431625, 1e-12);
  // Flat band, surface potential and body terms at zero bias: -0.5 + 0.7 + 0.5 * sqrt(0.7) - 0.1 *
  // 0.7 = 0.54833.
  EXPECT_NEAR(q->threshold, 0.5483300132670378, 1e-12);
}

TEST_F(Bsim, Bsim3JunctionValuesAtTheDeviceTemperature) {
  ModelRecord* m = Bsim3Model();
  const std::pair<const char*, double> values[] = {
      {"JS", 1e-4}, {"JSW", 1e-10}, {"NJ", 1},      {"XTI", 3},      {"CJ", 5e-4},    {"TCJ", 1e-3},
      {"PB", 1},    {"TPB", 1e-3},  {"PBSW", 0.05}, {"TPBSW", 0.01}, {"CJSW", 1e-10}, {"TCJSW", -0.03}};
  for (auto [name, value] : values) Give(m, B3(name), value);
  CMosfetRecord* first = Device(kFamBsim3, m, 2e-6, 10e-6);
  // The source gets an area and a perimeter and the drain neither, so one device shows both ways
  // to a saturation current.
  first->as = 1e-12;
  first->ps = 4e-6;
  CMosfetRecord* second = Device(kFamBsim3, m, 2e-6, 10e-6);
  ASSERT_EQ(PrepareBsim3Devices(t, 77), 0);  // 50 K above the measured temperature
  // Both devices share the model and must get the same values. If the first one wrote its
  // temperature-adjusted PB back, the second would start from 0.95 and be adjusted twice.
  for (CMosfetRecord* q : {first, second}) {
    ASSERT_EQ(q->derived.size(), static_cast<std::size_t>(kB3DerivedCount));
    EXPECT_NEAR(q->derived[kB3JsT], 0.11955856777367706, 1e-12);
    // 5e-4 * (1 + 1e-3 * 50) = 5.25e-4. The sidewall factor is 1 - 0.03 * 50 = -0.5, which is held
    // at 0.
    EXPECT_NEAR(q->derived[kB3CjT], 5.25e-4, 1e-15);
    EXPECT_EQ(q->derived[kB3CjswT], 0);  // factor below 0
    EXPECT_NEAR(q->derived[kB3PhiB], 0.95, 1e-12);
    // 0.1 - 0.01 * 50 = -0.4, so the lower limit applies.
    EXPECT_EQ(q->derived[kB3PhiBsw], 0.01);  // PBSW raised to 0.1, then at least 0.01
    EXPECT_NEAR(q->bulkPot, 0.95, 1e-12);
  }
  // The model's PB stays as given, while the CJSW held at 0 is also written to the model.
  EXPECT_EQ(m->ModelValues[static_cast<std::size_t>(B3("PB"))], 1);
  EXPECT_EQ(m->ModelValues[static_cast<std::size_t>(B3("CJSW"))], 0);
  // Area and perimeter parts add up: 1e-12 * 0.11956 + 4e-6 * 1.19559e-7 = 5.978e-13. JSW grows by
  // the same temperature factor as JS.
  EXPECT_NEAR(first->sourceSatCur, 5.977928388683852e-13, 1e-24);
  EXPECT_EQ(first->drainSatCur, 1e-14);  // no area, no perimeter
}

TEST_F(Bsim, Bsim3DerivedValues) {
  ModelRecord* m = Bsim3Model();
  // LINT at 0 makes the effective length the drawn 2 um.
  const std::pair<const char*, double> values[] = {{"LINT", 0},   {"TOX", 1.5e-8}, {"DSUB", 0.56},
                                                   {"VTH0", 0.7}, {"K1", 0.6},     {"NGATE", 5e25},
                                                   {"U0", 670},   {"UTE", -1.5}};
  for (auto [name, value] : values) Give(m, B3(name), value);
  CMosfetRecord* q = Device(kFamBsim3, m, 2e-6, 10e-6);
  ASSERT_EQ(PrepareBsim3Devices(t, 27), 0);
  const double* e = q->derived.data();
  EXPECT_NEAR(e[kB3Phi], 0.8419910180470143, 1e-12);
  EXPECT_NEAR(e[kB3Vbi], 1.006930220095097, 1e-12);
  // VTH0 - Phi - K1 * sqrt(Phi) = 0.7 - 0.84199 - 0.6 * 0.91760 = -0.69255.
  EXPECT_NEAR(e[kB3Vfb], -0.6925514293525541, 1e-12);  // from the given VTH0
  EXPECT_EQ(e[kB3Vth0], 0.7);
  EXPECT_NEAR(e[kB3Theta0vb0], 8.859792693012758e-05, 1e-15);
  EXPECT_EQ(e[kB3Vbsc], -30);               // K2 = -0.0186 puts it beyond the floor
  EXPECT_NEAR(e[kB3U0Temp], 0.067, 1e-15);  // given in cm^2/Vs
  // 5e25 is taken as per cubic metre and divided by 1e6. Neighbouring doubles near 5e19 are 8192
  // apart, so the wide-looking tolerance allows just a few rounding steps.
  EXPECT_NEAR(q->sizeParams[static_cast<std::size_t>(B3("NGATE"))], 5e19, 1e5);  // per cm^3
}

TEST_F(Bsim, Bsim3VersionBinningAndDefaults) {
  ModelRecord* m = Bsim3Model();
  Give(m, B3("K1"), 0.6);
  Give(m, B3("BINFLAG"), 1);
  Give(m, B3("LREF"), 1e-6);  // no WREF: the plain terms
  Give(m, B3("LVTH0"), 0.1);
  CMosfetRecord* q = Device(kFamBsim3, m, 2e-6, 10e-6);  // BINUNIT 1: terms per micrometre
  ASSERT_EQ(PrepareBsim3Devices(t, 27), 0);
  EXPECT_EQ(m->ModelValues[static_cast<std::size_t>(B3("VERSION"))], 3.3);
  const double leff = 2e-6 - 2 * m->ModelValues[static_cast<std::size_t>(B3("LINT"))];
  // With lengths counted in micrometres the term is 0.1 / (leff / 1e-6). LREF without WREF takes
  // no reference size off, which would change this sum.
  EXPECT_NEAR(q->sizeParams[static_cast<std::size_t>(B3("VTH0"))], 0.7 + 0.1 * 1e-6 / leff, 1e-12);
  // K1 was given and K2 was not, so K2 keeps its default.
  EXPECT_EQ(q->sizeParams[static_cast<std::size_t>(B3("K2"))], -0.0186);
  EXPECT_TRUE(Reported(13681));
  EXPECT_FALSE(Reported(13680));
}

// ---- model-check defaults

TEST_F(Bsim, Bsim1And2DefaultsAndTheConductancesOfTheCard) {
  t.options.RMIN = 1e-3;
  // The slot is looked up through the model's own type, because BSIM1 and BSIM2 have different
  // parameter tables.
  const auto slot = [](const ModelRecord* m, const char* name) {
    return static_cast<std::size_t>(ModelParamIndex(m->modelType, name));
  };
  ModelRecord* b1 = Model(kBsim1N);
  Give(b1, static_cast<int>(slot(b1, "TOX")), 0);
  Give(b1, static_cast<int>(slot(b1, "IS")), -1);
  Give(b1, static_cast<int>(slot(b1, "RD")), 100);
  Give(b1, static_cast<int>(slot(b1, "RS")), 1e-6);
  Give(b1, static_cast<int>(slot(b1, "RG")), 0);
  // Copied after the last Give for this model, so the snapshot holds the card's values before any
  // default or conversion, with RD still 100 ohms.
  b1->ModelSnapshot = std::make_shared<std::vector<double>>(b1->ModelValues);
  CMosfetRecord* q = Device(kFamBsim1, b1, 2e-6, 10e-6);
  // Not-a-number stands for a value that was never set and has to become 0; the 2 on the next line
  // must survive.
  q->nrg = std::nan("");
  q->nrb = 2;
  ModelRecord* b2 = Model(kBsim2N);
  Device(kFamBsim2, b2, 2e-6, 10e-6);
  BSIM1defaults(t);
  BSIM2defaults(t);
  const auto v = [&](const ModelRecord* m, const char* name) { return m->ModelValues[slot(m, name)]; };
  EXPECT_EQ(v(b1, "TOX"), 0.03);
  EXPECT_EQ(v(b2, "TOX"), 0.03);  // the BSIM2 table's default
  EXPECT_EQ(v(b1, "IS"), 1e-15);
  EXPECT_EQ(v(b1, "JS"), 1e-4);
  // Resistances become conductances: 1 / 100 = 0.01. RS would give 1e6 and is limited to 1 / 1e-3
  // = 1000.
  EXPECT_DOUBLE_EQ(v(b1, "RD"), 0.01);
  EXPECT_DOUBLE_EQ(v(b1, "RS"), 1000);  // never above 1/RMIN
  EXPECT_EQ(v(b1, "RG"), 0);            // no resistance stays none
  EXPECT_EQ(q->nrg, 0);
  EXPECT_EQ(q->nrb, 2);

  // While the netlist is generated again for a further case the working
  // values stay as they are.
  Give(b1, static_cast<int>(slot(b1, "RD")), 100);
  // Without this flag RD would be turned into 0.01 again, so a value still at 100 shows that the
  // defaults were skipped.
  t.reGenerating = 1;
  BSIM1defaults(t);
  t.reGenerating = 0;
  EXPECT_EQ(v(b1, "RD"), 100);
}

TEST_F(Bsim, Bsim3ModelCheckDefaults) {
  const auto v = [](const ModelRecord* m, const char* name) {
    return m->ModelValues[static_cast<std::size_t>(B3(name))];
  };
  ModelRecord* n = Bsim3Model();
  // The out-of-range selectors do not fall back alike: NQSMOD 3 becomes 1, while ACNQSMOD 2
  // becomes 0.
  Give(n, B3("NQSMOD"), 3);
  Give(n, B3("ACNQSMOD"), 2);
  Give(n, B3("DLC"), 0);
  Give(n, B3("XJ"), 2e-7);
  Give(n, B3("CGSL"), 1);  // no effect: DLC is not above 0
  ModelRecord* p = Model(kBsim3N + 1);
  p->ModelValues[421] = -1;
  Give(p, B3("MOBMOD"), 3);
  Give(p, B3("DLC"), 1e-8);
  Give(p, B3("CGDL"), 1);  // far above DLC·cox
  Give(p, B3("CGSL"), 1e-12);
  Give(p, B3("TOX"), 0);
  Give(p, B3("JS"), -1);
  Give(p, B3("LINT"), 2e-8);
  Give(p, B3("WINT"), 3e-8);
  Give(p, B3("PBSW"), 0.8);
  CMosfetRecord* a = Device(kFamBsim3, n, 2e-6, 10e-6);
  CMosfetRecord* b = Device(kFamBsim3, p, 2e-6, 10e-6);
  BSIM3defaults(t);
  const double cox = 3.453133e-11 / 1.5e-8;
  EXPECT_NEAR(cox, 2.302089e-3, 1e-9);
  const double cf = 2 * 3.45314379969e-11 / std::acos(-1.0) * std::log(1 + 4e-7 / 1.5e-8);
  EXPECT_NEAR(cf, 7.29899e-11, 1e-16);
  // The n model has DLC = 0, so its overlap capacitances come from 0.6 * XJ * cox. The p model
  // uses DLC * cox less the given CGDL or CGSL: CGSO is 2.302e-11 - 1e-12, and CGDO would be
  // negative and is held at 0. MOBMOD 3 selects the other scale of UC and UC1, and DWC takes WINT.
  const struct {
    const ModelRecord* m;
    const char* name;
    double expected;
  } cases[] = {
      {n, "NQSMOD", 1},
      {n, "ACNQSMOD", 0},
      {n, "TOX", 1.5e-8},
      {n, "TOXM", 1.5e-8},
      {n, "CF", cf},
      {n, "U0", 0.067},
      {n, "UC", -4.65e-11},
      {n, "UC1", -5.6e-11},
      {n, "CGDO", 0.6 * 2e-7 * cox},
      {n, "CGSO", 0.6 * 2e-7 * cox},
      {n, "CGBO", 0},
      {n, "NOIA", 1e20},
      {n, "NOIB", 5e4},
      {n, "NOIC", -1.4e-12},
      {n, "NGATE", 0},
      {n, "T_MEASURED", 27},
      {p, "TOX", 1.5e-8},
      {p, "JS", 1e-4},
      {p, "U0", 0.025},
      {p, "UC", -0.0465},
      {p, "UC1", -0.056},
      {p, "DWC", 3e-8},
      {p, "CGDO", 0},
      {p, "CGSO", 1e-8 * cox - 1e-12},
      {p, "CGBO", 2 * 3e-8 * cox},
      {p, "PBSWG", 0.8},
      {p, "NOIA", 9.9e18},
      {p, "NOIB", 2400},
      {p, "NOIC", 1.4e-12},
      {p, "DSUB", v(p, "DROUT")},
  };
  // The tolerance is relative, so an expected 0 must be met exactly.
  for (const auto& c : cases) EXPECT_NEAR(v(c.m, c.name), c.expected, std::fabs(c.expected) * 1e-9) << c.name;
  EXPECT_NEAR(n->ModelValues[kB3ModelCox], cox, 1e-15);
  // The device takes the corrected selector, not the 3 on the card.
  EXPECT_EQ(a->nqsMode, 1);
  EXPECT_EQ(b->acNqsMode, 0);
}

// A width or length the line leaves, or gives as 0, takes the model's when
// the model sets one, else the option; the not-given marker never becomes
// a size.
TEST_F(Bsim, Bsim3DeviceSizes) {
  t.options.DEFW = 100e-6;
  t.options.DEFL = 50e-6;
  // A 0 from the line with no usable model size leads to the option, 100 um. When neither the line
  // nor the model sets a size the result is 5 um instead, even though the option is set.
  const struct {
    double modelW;
    bool modelGiven, lineGiven;
    double lineW, expected;
  } cases[] = {
      {2e-6, true, true, 0, 2e-6},  {0, true, true, 0, 100e-6},         {kNotGiven, false, true, 0, 100e-6},
      {2e-6, true, false, 0, 2e-6}, {kNotGiven, false, false, 0, 5e-6}, {2e-6, true, true, 3e-6, 3e-6},
  };
  for (const auto& c : cases) {
    ModelRecord* m = Bsim3Model();
    // Written directly so that the slot can hold the not-given marker while the model does not
    // count as setting the size; Give is called below just for the other rows.
    m->ModelValues[static_cast<std::size_t>(B3("W"))] = c.modelW;
    m->ModelValues[static_cast<std::size_t>(B3("L"))] = c.modelW;
    if (c.modelGiven) {
      Give(m, B3("W"), c.modelW);
      Give(m, B3("L"), c.modelW);
    }
    CMosfetRecord* q = Device(kFamBsim3, m, c.lineW, c.lineW);
    // Both low bits are set, so width and length count as given together.
    q->given = c.lineGiven ? 3 : 0;
    BSIM3defaults(t);
    EXPECT_EQ(q->w, c.expected) << c.modelW << " " << c.lineGiven << " " << c.lineW;
    // Width and length differ only where the options supply them, as DEFL is 50 um and DEFW 100
    // um.
    EXPECT_EQ(q->l, c.expected == 100e-6 ? 50e-6 : c.expected);
    t.FreeDevices(0);
  }
}

TEST_F(Bsim, Bsim3NoffIsFatalAboveFourAndAWarningBelowATenth) {
  for (double noff : {5.0, 0.05}) {
    host.errorWindow.clear();
    // The device with NOFF = 5 has to go before the second round, as its fatal check would fail
    // that round too. The messages are cleared for the same reason.
    t.FreeDevices(0);
    ModelRecord* m = Bsim3Model();
    Give(m, B3("NOFF"), noff);
    Device(kFamBsim3, m, 2e-6, 10e-6);
    const int code = PrepareBsim3Devices(t, 27);
    if (noff > 4) {
      EXPECT_EQ(code, kErrAlreadyReported);
      EXPECT_TRUE(Reported(14554));
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(Reported(14553));
    }
  }
}

}  // namespace
}  // namespace orvx::testing
