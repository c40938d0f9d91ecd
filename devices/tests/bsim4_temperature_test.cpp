// The BSIM4 temperature update: model values at temperature, effective
// sizes and binning, the instance corrections and their messages, and the
// walk's failures. Reference numbers are hand-derived from the model
// equations or taken from ngspice (level 14, version 4.7) decks noted at
// each test.
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "catalog/bsim4_rows.h"
#include "core/errors/fp_guard.h"
#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"

namespace orvx::testing {
namespace {

using namespace b4row;
constexpr int kBsim4N = 39, kBsim4P = 40;

class Bsim4Temperature : public DeviceTest {
 protected:
  void TearDown() override {
    t.FreeDevices(0);
    DeviceTest::TearDown();
  }
  ModelRecord* Card(std::initializer_list<std::pair<int, double>> params, int type = kBsim4N) {
    ModelRecord* m = Model(type);
    m->scopedName = "NCH";
    for (auto [row, value] : params) Give(m, row, value);
    return m;
  }
  CBSim4Device* Device(ModelRecord* m, const char* name,
                       std::initializer_list<std::pair<int, double>> line = {{kB4L, 1e-6}, {kB4W, 1e-5}}) {
    auto* d = Add(kFamBsim4, new CBSim4Device);
    d->serial = d->header->count;
    d->model = m;
    d->part = Part(name);
    for (auto [index, value] : line) {
      d->values[index] = value;
      d->given |= std::uint64_t{1} << index;
    }
    EXPECT_EQ(PrepareNewBsim4Device(t, d), 0);
    return d;
  }
  // The model check's defaults, then the update at the circuit temperature;
  // the messages of the update alone are kept.
  int Update(double celsius = 27) {
    EXPECT_EQ(BSIM4defaultsAll(t), 0);
    host.dialogs.clear();
    t.temperature = celsius + 273.15;
    return BSIM4temp(t, celsius);
  }
  std::string Messages() const {
    std::string all;
    for (const auto& d : host.dialogs) all += d.text;
    return all;
  }
  int Count(const std::string& text) const {
    const std::string all = Messages();
    int n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  static double& V(ModelRecord* m, std::size_t slot) { return m->ModelValues[slot]; }
};

// Default N-channel card, L = 1 um, W = 10 um, NF = 2 at 27 C. The junction
// capacitances at zero bias are those ngspice reports for the same deck
// ("show m1 : capbs capbd": 1e-14 and 5e-15), as is the default CGDO.
TEST_F(Bsim4Temperature, DefaultCardAtTheReferenceTemperature) {
  ModelRecord* m = Card({});
  CBSim4Device* d = Device(m, "M1", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4NF, 2}});
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Messages(), "");
  EXPECT_NEAR(V(m, kB4ModelVtm0), 0.0258641866, 1e-10);
  EXPECT_NEAR(V(m, kB4ModelEg0), 1.11508774, 1e-8);
  EXPECT_NEAR(V(m, kB4ModelCoxe), 0.0115104793, 1e-10);
  EXPECT_NEAR(V(m, kB4ModelVcrit), 0.730268, 1e-6);
  EXPECT_DOUBLE_EQ(V(m, kB4ModelVtm), V(m, kB4ModelVtm0));
  EXPECT_DOUBLE_EQ(V(m, kB4ModelDeviceCelsius), 27.0);
  EXPECT_DOUBLE_EQ(V(m, kB4ModelCoxp), 3.9 * 8.854214871e-12 / 3e-9);
  EXPECT_NEAR(V(m, kB4ModelFactor1), std::sqrt(1.03594e-10 / (3.9 * 8.854214871e-12) * 3e-9), 1e-15);
  // The intrinsic density, recovered from the surface potential.
  const double ndep = d->Binned(NDEP);
  const double ni = ndep / std::exp((d->phi - 0.4 - d->Binned(PHIN)) / V(m, kB4ModelVtm0));
  EXPECT_NEAR(ni / 1.45e10, 1.0, 1e-6);
  // Equal temperatures: densities as given, capacitances unchanged.
  EXPECT_DOUBLE_EQ(V(m, kB4ModelJss), V(m, JSS));
  EXPECT_DOUBLE_EQ(V(m, kB4ModelCjs), V(m, CJS));
  EXPECT_NEAR(V(m, CGDO), 1.03594e-9, 1e-14);

  const double capbs =
      d->aseff * V(m, kB4ModelCjs) + d->pseff * V(m, kB4ModelCjsws) + d->weffCJ * 2 * V(m, kB4ModelCjswgs);
  const double capbd =
      d->adeff * V(m, kB4ModelCjd) + d->pdeff * V(m, kB4ModelCjswd) + d->weffCJ * 2 * V(m, kB4ModelCjswgd);
  EXPECT_NEAR(capbs, 1e-14, 1e-20);
  EXPECT_NEAR(capbd, 5e-15, 1e-20);
  EXPECT_NEAR(Bsim4Theta(40.0), 1.7139084e-15, 1e-22);
  EXPECT_DOUBLE_EQ(Bsim4GuardedExp(40.0), 5.834617425e14 * 7.0);
}

// The threshold the evaluation forms at zero bias from the values the
// update leaves (published equations at Vds = Vbs = 0), against what
// ngspice reports for the same decks ("show m1 : vth" at Vgs = Vds = 0,
// L = 1 um, W = 10 um). They agree to 1.9e-6 V or better, all of it from the
// reference's rounder vacuum permittivity (8.85418e-12 against
// 8.854214871e-12 here): with that value the default deck agrees to the
// six digits printed.
TEST_F(Bsim4Temperature, ZeroBiasThresholdMatchesTheReference) {
  const struct {
    std::initializer_list<std::pair<int, double>> card;
    std::initializer_list<std::pair<int, double>> line;
    double celsius, vth;
    int type = kBsim4N;
  } cases[] = {
      {{}, {{kB4NF, 2}}, 27, 0.221843},
      {{}, {{kB4NF, 2}}, 77, 0.203519},
      {{}, {{kB4NF, 2}}, 27, 0.221843, kBsim4P},
      {{{KVTH0, 1e-8}, {STK2, 1e-8}, {KU0, 1e-7}, {LODK2, 1}}, {{kB4SA, 2e-6}, {kB4SB, 3e-6}}, 27, 0.204858},
      {{{KVTH0, 1e-8}, {STK2, 1e-8}, {KU0, 1e-7}, {LODK2, 1}},
       {{kB4NF, 2}, {kB4SA, 2e-6}, {kB4SB, 3e-6}, {kB4SD, 1e-6}},
       27,
       0.213958},
      {{{LVTH0, 0.01}, {WVTH0, 0.02}, {PVTH0, 0.001}, {VTH0, 0.5}}, {{kB4NF, 2}}, 27, 0.569343},
      {{}, {{kB4NF, 2}, {kB4DELVTO, 0.05}}, 27, 0.271843},
      {{{WPEMOD, 1}, {KVTH0WE, 1e-3}, {K2WE, 1e-4}}, {{kB4NF, 2}, {kB4SC, 1e-6}}, 27, 0.22201},
      {{{VTH0, 0.5}, {K1, 0.4}, {K2, 0.01}}, {{kB4NF, 2}}, 27, 0.55654},
  };
  int n = 0;
  for (const auto& c : cases) {
    ModelRecord* m = Card(c.card, c.type);
    CBSim4Device* d = Device(m, ("M" + std::to_string(++n)).c_str(), {{kB4L, 1e-6}, {kB4W, 1e-5}});
    for (auto [index, value] : c.line) {
      d->values[index] = value;
      d->given |= std::uint64_t{1} << index;
    }
    ASSERT_EQ(Update(c.celsius), 0) << n << Messages();
    const auto b = [&](int row) { return d->Binned(row); };
    const Bsim4SizeValues& s = d->size;
    double t0 = 0.0 - d->vbsc - 0.001;
    double vbseff = d->vbsc + 0.5 * (t0 + std::sqrt(t0 * t0 - 0.004 * d->vbsc));
    const double t9 = 0.95 * d->phi;
    t0 = t9 - vbseff - 0.001;
    vbseff = t9 - 0.5 * (t0 + std::sqrt(t0 * t0 + 0.004 * t9));
    const double sqrtPhis = std::sqrt(d->phi - vbseff);
    const double xdep = s.xdep0 * sqrtPhis / s.sqrtPhi;
    const double factor1 = V(m, kB4ModelFactor1);
    const double lt1 = factor1 * std::sqrt(xdep) * (1 + b(DVT2) * vbseff);
    const double ltw = factor1 * std::sqrt(xdep) * (1 + b(DVT2W) * vbseff);
    const double v0 = s.vbi - d->phi;
    const double shortChannel = b(DVT0) * Bsim4Theta(b(DVT1) * d->leff / lt1) * v0;
    const double narrow = b(DVT0W) * Bsim4Theta(b(DVT1W) * d->weff * d->leff / ltw) * v0;
    const double tempRatio = (c.celsius + 273.15) / 300.15 - 1;
    const double lpe = s.k1ox * (std::sqrt(1 + b(LPE0) / d->leff) - 1) * s.sqrtPhi +
                       (b(KT1) + b(KT1L) / d->leff + b(KT2) * vbseff) * tempRatio;
    const double narrowWidth = 3e-9 * d->phi / (d->weff + b(W0));
    const double type = c.type == kBsim4N ? 1 : -1;
    const double vth =
        type * d->vth0 + (s.k1ox * sqrtPhis - b(K1) * s.sqrtPhi) * std::sqrt(1 + b(LPEB) / d->leff) -
        d->k2ox * vbseff - shortChannel - narrow + (b(K3) + b(K3B) * vbseff) * narrowWidth + lpe;
    EXPECT_NEAR(vth, c.vth, 3e-6) << n;
    t.FreeDevices(0);
  }
}

// ngspice, same card with TCJ 1e-3, TCJSW 2e-3, TCJSWG 3e-3, CJS 1e-3,
// CJSWS 2e-10, CJSWGS 4e-10, AS 2e-12, PS 6e-6, at 77 C: capbs 6.7e-15,
// capbd 4.6e-15. PS minus the gate-edge width is negative (PERMOD 1).
TEST_F(Bsim4Temperature, JunctionValuesAtAnotherTemperatureMatchTheReference) {
  ModelRecord* m =
      Card({{TCJ, 1e-3}, {TCJSW, 2e-3}, {TCJSWG, 3e-3}, {CJS, 1e-3}, {CJSWS, 2e-10}, {CJSWGS, 4e-10}});
  CBSim4Device* d = Device(m, "M1", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4NF, 2}, {kB4AS, 2e-12}, {kB4PS, 6e-6}});
  ASSERT_EQ(Update(77), 0);
  EXPECT_EQ(Count("Warning: Pseff is negative, it is set to zero.\n"), 1);
  const double capbs =
      d->aseff * V(m, kB4ModelCjs) + d->pseff * V(m, kB4ModelCjsws) + d->weffCJ * 2 * V(m, kB4ModelCjswgs);
  const double capbd =
      d->adeff * V(m, kB4ModelCjd) + d->pdeff * V(m, kB4ModelCjswd) + d->weffCJ * 2 * V(m, kB4ModelCjswgd);
  EXPECT_NEAR(capbs, 6.7e-15, 1e-21);
  EXPECT_NEAR(capbd, 4.6e-15, 1e-21);
  t.FreeDevices(0);
  // With contact distances the layout gives areas and perimeters: ngspice
  // reports 1.14e-14 and 5.7e-15 (RSH 5, DMCG = DMCI = 0.1 um, 27 C).
  ModelRecord* layout = Card({{RSH, 5}, {DMCG, 1e-7}, {DMCI, 1e-7}});
  CBSim4Device* e = Device(layout, "M2", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4NF, 2}});
  ASSERT_EQ(Update(27), 0);
  EXPECT_NEAR(e->aseff * V(layout, kB4ModelCjs) + e->pseff * V(layout, kB4ModelCjsws) +
                  e->weffCJ * 2 * V(layout, kB4ModelCjswgs),
              1.14e-14, 1e-20);
  EXPECT_NEAR(e->adeff * V(layout, kB4ModelCjd) + e->pdeff * V(layout, kB4ModelCjswd) +
                  e->weffCJ * 2 * V(layout, kB4ModelCjswgd),
              5.7e-15, 1e-20);
  // The saturation densities follow the band gap at the new temperature.
  const double tnom = 300.15, temp = 350.15;
  const double eg = [](double k) { return 1.16 - 7.02e-4 * k * k / (k + 1108.0); }(temp);
  const double f = V(m, kB4ModelEg0) / (8.617087e-5 * tnom) - eg / (8.617087e-5 * temp);
  EXPECT_NEAR(V(m, kB4ModelJss) / V(m, JSS), std::exp((V(m, XTIS) * std::log(temp / tnom) + f) / V(m, NJS)),
              1e-9);
}

TEST_F(Bsim4Temperature, DeviceTemperatureRule) {
  const struct {
    std::initializer_list<std::pair<int, double>> card;
    double celsius;
  } cases[] = {{{}, 27}, {{{T_ABS, 50}}, 50}, {{{T_REL_GLOBAL, 10}}, 37}, {{{T_MEASURED, 50}}, 27}};
  for (const auto& c : cases) {
    ModelRecord* m = Card(c.card);
    Device(m, "M1");
    ASSERT_EQ(Update(27), 0);
    EXPECT_EQ(V(m, kB4ModelDeviceCelsius), c.celsius);
    EXPECT_DOUBLE_EQ(V(m, kB4ModelVtm), 8.617087e-5 * (c.celsius + 273.15));
    EXPECT_DOUBLE_EQ(V(m, kB4ModelVtm0), 8.617087e-5 * (V(m, T_MEASURED) + 273.15));
    t.FreeDevices(0);
  }
}

TEST_F(Bsim4Temperature, BinningUnitsReferenceSizesAndMatching) {
  const struct {
    std::initializer_list<std::pair<int, double>> card;
    double cdsc, vth0;  // binned CDSC and VTH0 above their base values
  } cases[] = {
      {{{LCDSC, 1e-10}, {VTH0, 0.5}}, 1e-10, 0},
      {{{LCDSC, 1e-10}, {BINUNIT, 0}, {VTH0, 0.5}}, 1e-10 * 1e6, 0},
      {{{LCDSC, 1e-10}, {BINFLAG, 1}, {LREF, 1e-6}, {WREF, 1e-6}, {VTH0, 0.5}}, 0, 0},
      {{{LCDSC, 1e-10}, {BINFLAG, 0.9}, {LREF, 1e-6}, {WREF, 1e-6}, {VTH0, 0.5}}, 1e-10, 0},
      {{{LCDSC, 1e-10}, {BINFLAG, 1}, {LREF, 1e-6}, {VTH0, 0.5}}, 1e-10, 0},
      {{{VTH0M, 5e-9}, {VTH0, 0.5}}, 0, 5e-3},
  };
  int n = 0;
  for (const auto& c : cases) {
    ModelRecord* m = Card(c.card);
    CBSim4Device* d = Device(m, ("M" + std::to_string(++n)).c_str(), {{kB4L, 1e-6}, {kB4W, 1e-6}});
    ASSERT_EQ(Update(), 0) << n;
    EXPECT_NEAR(d->Binned(CDSC) - V(m, CDSC), c.cdsc, 1e-16) << n;
    EXPECT_NEAR(d->Binned(VTH0), 0.5 + c.vth0, 1e-12) << n;
    t.FreeDevices(0);
  }
  // A computed threshold takes no matching term.
  CBSim4Device* plain = Device(Card({}), "P");
  CBSim4Device* matched = Device(Card({{VTH0M, 5e-9}}), "Q");
  ASSERT_EQ(Update(), 0);
  EXPECT_DOUBLE_EQ(matched->Binned(VTH0), plain->Binned(VTH0));
  EXPECT_DOUBLE_EQ(plain->Binned(VTH0),
                   plain->Binned(VFB) + plain->phi + plain->Binned(K1) * plain->size.sqrtPhi);
}

TEST_F(Bsim4Temperature, OxideThicknessesAndTheirMismatch) {
  const char* warning = "Warning: toxe, toxp and dtox all given and toxe != toxp + dtox; dtox ignored.\n";
  ModelRecord* exact = Card({{TOXE, 3e-9}, {TOXP, 2e-9}, {DTOX, 1e-9}});
  Device(exact, "M1");
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Count(warning), 0);
  EXPECT_EQ(V(exact, TOXP), 2e-9);
  t.FreeDevices(0);
  ModelRecord* off = Card({{TOXE, 3e-9 * (1 + 1e-14)}, {TOXP, 2e-9}, {DTOX, 1e-9}});
  Device(off, "M1");
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Count(warning), 1);
  t.FreeDevices(0);
  // TOXP alone sets TOXE and TOXM.
  ModelRecord* fromP = Card({{TOXP, 2e-9}, {DTOX, 1e-9}});
  Device(fromP, "M1");
  ASSERT_EQ(Update(), 0);
  EXPECT_DOUBLE_EQ(V(fromP, TOXE), 3e-9);
  EXPECT_DOUBLE_EQ(V(fromP, TOXM), 3e-9);
}

TEST_F(Bsim4Temperature, FloorsClampsAndDiodeLimitResets) {
  // Two devices of one card: a floor changes the model, so it fires once.
  ModelRecord* m =
      Card({{PBS, 0.05}, {TCJ, -0.1}, {CJD, 0}, {TPB, 0.05}, {IJTHDFWD, -1}, {DIOMOD, 2}, {XJBVS, 0}});
  CBSim4Device* first = Device(m, "M1");
  Device(m, "M2");
  V(m, kB4ModelCjd) = 5;  // a stale value must not survive
  ASSERT_EQ(Update(47), 0);
  EXPECT_EQ(Count("Given pbs is less than 0.1. Pbs is set to 0.1.\n"), 1);
  EXPECT_EQ(V(m, PBS), 0.1);
  EXPECT_EQ(Count("Temperature effect has caused cjs to be negative. Cjs is clamped to zero.\n"), 2);
  EXPECT_EQ(Count("Temperature effect has caused cjd to be negative."), 0);
  EXPECT_EQ(V(m, kB4ModelCjs), 0);
  EXPECT_EQ(V(m, kB4ModelCjd), 0);
  EXPECT_EQ(Count("Temperature effect has caused pbs to be less than 0.01. Pbs is clamped to 0.01.\n"), 2);
  EXPECT_EQ(V(m, kB4ModelPhiBS), 0.01);
  EXPECT_EQ(Count("Ijthdfwd reset to 0.\n"), 2);
  EXPECT_EQ(Count("Xjbvs reset to 0.\n"), 2);
  // Without a breakdown factor the source has no reverse limiting point,
  // and nothing is infinite.
  EXPECT_EQ(first->sourceLimits.vjmRev, 0);
  EXPECT_TRUE(std::isfinite(first->sourceLimits.vjmFwd));
  EXPECT_TRUE(std::isfinite(first->drainLimits.vjmRev));
}

TEST_F(Bsim4Temperature, K1AndK2GivenAloneOrWithTheDopingParameters) {
  const struct {
    std::initializer_list<std::pair<int, double>> card;
    const char* text;
    double k1, k2;
  } cases[] = {
      {{{K2, 0.01}}, "Warning: k1 should be specified with k2.\n", 0.53, 0.01},
      {{{K1, 0.4}}, "Warning: k2 should be specified with k1.\n", 0.4, -0.0186},
      {{{K1, 0.4}, {K2, 0.01}, {GAMMA2, 0.3}, {VBX, -1}, {NSUB, 6e16}, {GAMMA1, 0.4}, {XT, 1e-7}},
       "Warning: nsub is ignored because k1 or k2 is given.\n"
       "Warning: xt is ignored because k1 or k2 is given.\n"
       "Warning: vbx is ignored because k1 or k2 is given.\n"
       "Warning: gamma1 is ignored because k1 or k2 is given.\n"
       "Warning: gamma2 is ignored because k1 or k2 is given.\n",
       0.4,
       0.01},
  };
  int n = 0;
  for (const auto& c : cases) {
    CBSim4Device* d = Device(Card(c.card), ("M" + std::to_string(++n)).c_str());
    ASSERT_EQ(Update(), 0) << n;
    // One report a line, in the listed order.
    const std::string all = Messages(), text = c.text;
    std::size_t previous = 0;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = text.substr(at, end - at + 1);
      EXPECT_EQ(Count(line), 1) << n << line;
      EXPECT_GE(all.find(line), previous) << n << line;
      previous = all.find(line);
    }
    EXPECT_DOUBLE_EQ(d->Binned(K1), c.k1) << n;
    EXPECT_DOUBLE_EQ(d->Binned(K2), c.k2) << n;
    t.FreeDevices(0);
  }
}

TEST_F(Bsim4Temperature, TemperatureModesOfMobilityAndTheFlatBandFactor) {
  const auto mobility = [&](double tempMod, double celsius, double* vfbzbfactor) {
    CBSim4Device* d = Device(Card({{TEMPMOD, tempMod},
                                   {AT, 0},
                                   {UA, 1e-9},
                                   {UA1, 2e-3},
                                   {UD, 1e-15},
                                   {UD1, 1e-3},
                                   {KT1, -0.1},
                                   {KT1L, 1e-9}}),
                             "M1");
    EXPECT_EQ(Update(celsius), 0) << Messages();
    const double ua = d->Binned(UA), ud = d->Binned(UD);
    *vfbzbfactor = d->size.vfbzbfactor;
    t.FreeDevices(0);
    return std::pair{ua, ud};
  };
  double unused = 0;
  for (double mode : {0.0, 1.0, 2.0, 3.0}) {
    EXPECT_DOUBLE_EQ(mobility(mode, 27, &unused).first, 1e-9) << mode;
    EXPECT_DOUBLE_EQ(mobility(mode, 27, &unused).second, 1e-15) << mode;
  }
  const double ratio = 400.15 / 300.15;
  double f0 = 0, f1 = 0, f2 = 0, f3 = 0;
  EXPECT_NEAR(mobility(0, 127, &f0).first, 1e-9 + 2e-3 * (ratio - 1), 1e-18);
  EXPECT_NEAR(mobility(1, 127, &f1).first, 1e-9 * (1 + 2e-3 * 100), 1e-21);
  EXPECT_NEAR(mobility(2, 127, &f2).second, 1e-15 * (1 + 1e-3 * 100), 1e-27);
  EXPECT_NEAR(mobility(3, 127, &f3).first, 1e-9 * std::pow(ratio, 2e-3), 1e-21);
  // Modes 0 and 1 take KT1 + KT1L / Leff, modes 2 and 3 -KT1 alone.
  EXPECT_NEAR(f0, f1, 1e-12);
  EXPECT_NEAR(f2 - f0, (0.1 - (-0.1 + 1e-9 / 1e-6)) * (ratio - 1), 1e-12);
  EXPECT_NEAR(f3, f2, 1e-12);
}

TEST_F(Bsim4Temperature, ANonPositiveEffectiveSizeStopsTheWalkAtItsDevice) {
  const struct {
    int row;
    double value;
    const char* what;
  } cases[] = {{LINT, 6e-7, "length"},
               {WINT, 6e-6, "width"},
               {DLC, 6e-7, "length for C-V"},
               {DWC, 6e-6, "width for C-V"},
               {DWJ, 6e-6, "width for S/D junctions"}};
  for (const auto& c : cases) {
    ModelRecord* good = Card({});
    ModelRecord* bad = Card({{c.row, c.value}});
    bad->scopedName = "BAD";
    CBSim4Device* devices[5] = {Device(good, "M1"), Device(good, "M2"), Device(bad, "M3"), Device(good, "M4"),
                                Device(good, "M5")};
    EXPECT_EQ(Update(), 15055) << c.what;
    EXPECT_EQ(Messages(), std::string("BSIM4: mosfet M3, model BAD: Effective channel ") + c.what + " <= 0\n")
        << c.what;
    EXPECT_GT(devices[0]->u0temp, 0) << c.what;
    EXPECT_GT(devices[1]->u0temp, 0) << c.what;
    EXPECT_EQ(devices[3]->leff, 0) << c.what;
    t.FreeDevices(0);
  }
}

// Values that divide are refused before they are used, with the check's
// own texts, rather than ending in a floating-point fault.
TEST_F(Bsim4Temperature, DividingValuesAreRefusedFirst) {
  const struct {
    std::initializer_list<std::pair<int, double>> card;
    std::initializer_list<std::pair<int, double>> line;
    const char* text;
  } cases[] = {
      {{}, {{kB4NF, 0.5}}, "Fatal: Number of finger = 0.5 is smaller than one.\n"},
      {{}, {{kB4NGCON, 0}}, "Fatal: The parameter ngcon cannot be smaller than one.\n"},
      {{{XGL, 6e-6}}, {}, "Fatal: The parameter xgl must be smaller than Ldrawn+XL.\n"},
      {{{NJS, 0}}, {}, "Fatal: Njs = 0 is not positive.\n"},
      {{{NJD, -1}}, {}, "Fatal: Njd = -1 is not positive.\n"},
  };
  for (const auto& c : cases) {
    Device(Card(c.card), "M1", c.line);
    MathGuardScope guard;
    EXPECT_EQ(Update(100), 15055) << c.text;
    EXPECT_EQ(Count(c.text), 1) << Messages();
    t.FreeDevices(0);
  }
}

TEST_F(Bsim4Temperature, StressAndWellProximity) {
  // KVSAT outside [-1, 1] is clamped for this device only, on every update.
  ModelRecord* m = Card({{KVSAT, 2}, {WLOD, -1e-6}, {KU0, 1e-7}, {KVTH0, 1e-8}});
  CBSim4Device* stressed = Device(m, "M1", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4SA, 1e-6}, {kB4SB, 1e-6}});
  CBSim4Device* fingers =
      Device(m, "M2", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4NF, 2}, {kB4SA, 1e-6}, {kB4SB, 1e-6}, {kB4SD, 0}});
  for (int update = 0; update < 2; ++update) {
    ASSERT_EQ(Update(), 0);
    EXPECT_EQ(Count("Warning: KVSAT = 2 is too big; 1.0 is used.\n"), 1);
    EXPECT_EQ(Count("Warning: WLOD = -1e-006 is less than 0. 0.0 is used\n"), 2) << Messages();
    EXPECT_EQ(V(m, KVSAT), 2);
  }
  // SA = SB = SAREF = SBREF: the device sits at the reference, so only
  // the velocity changes no value; with two fingers and no SD the block
  // values are taken unchanged.
  EXPECT_NEAR(stressed->u0temp, stressed->size.u0temp, 1e-15);
  EXPECT_NEAR(stressed->vth0, stressed->Binned(VTH0), 1e-15);
  EXPECT_EQ(fingers->u0temp, fingers->size.u0temp);
  EXPECT_EQ(fingers->vth0, fingers->Binned(VTH0));
  t.FreeDevices(0);

  // Well proximity from SC: SCA = SCREF^2 / (SC (SC + W / NF)).
  ModelRecord* w = Card({{WPEMOD, 1}, {KVTH0WE, 1e-3}});
  CBSim4Device* withSc = Device(w, "M1", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4SC, 1e-6}});
  CBSim4Device* zeroSc = Device(w, "M2", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4SC, 0}, {kB4SCA, 0}});
  CBSim4Device* noSc = Device(w, "M3", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4SC, 0}});
  ASSERT_EQ(Update(), 0);
  const double sca = 1e-12 / (1e-6 * 11e-6);
  EXPECT_NEAR(withSc->values[kB4SCA], sca, 1e-12);
  const double s = 11e-6;
  const double scb =
      ((0.1e-6 + 0.01e-6) * std::exp(-10.0) - (0.1 * s + 0.01e-6) * std::exp(-10.0 * s / 1e-6)) / 1e-5;
  EXPECT_NEAR(withSc->values[kB4SCB], scb, 1e-15);
  const double sceff =
      withSc->values[kB4SCA] + V(w, WEB) * withSc->values[kB4SCB] + V(w, WEC) * withSc->values[kB4SCC];
  EXPECT_NEAR(withSc->vth0 - withSc->Binned(VTH0), 1e-3 * sceff, 1e-15);
  EXPECT_EQ(zeroSc->values[kB4SCA], 0);
  EXPECT_EQ(Count("Warning: No WPE as none of SCA, SCB, SCC, SC is given and/or SC not positive.\n"), 1);
  EXPECT_EQ(noSc->vth0, noSc->Binned(VTH0));
}

TEST_F(Bsim4Temperature, GateBodyAndSeriesConductancesAndPerimeters) {
  ModelRecord* m = Card({{RBPS0, 50}, {RBPD0, 60}, {RBODYMOD, 2}, {RGATEMOD, 1}, {RSHG, 0}});
  CBSim4Device* d = Device(m, "M1", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4PS, 0}, {kB4PD, -1e-6}});
  d->sNode() = 2;
  d->sNodePrime = 3;
  ASSERT_EQ(Update(), 0);
  // No sheet resistance of the gate: the reset, with its warning.
  EXPECT_EQ(d->gateConductance, 1e3);
  EXPECT_EQ(Count("Warning: The gate conductance reset to 1.0e3 mho.\n"), 1);
  // Body mode 3: body-to-bulk conductances are GBMIN, RBPS from RBPS0.
  EXPECT_EQ(d->grbsb, V(m, GBMIN));
  EXPECT_EQ(d->grbdb, V(m, GBMIN));
  EXPECT_NEAR(d->values[kB4RBPS],
              50 * std::pow(d->leff * 1e6, V(m, RBPSL)) * std::pow(d->weff * 1e6, V(m, RBPSW)), 1e-9);
  EXPECT_NEAR(d->grbps, V(m, GBMIN) + 1 / d->values[kB4RBPS], 1e-12);
  // PS given as 0 is silent, a negative PD warns; both give 0.
  EXPECT_EQ(d->pseff, 0);
  EXPECT_EQ(d->pdeff, 0);
  EXPECT_EQ(Count("Source Perimeter"), 0);
  EXPECT_EQ(Count("Warning: Drain Perimeter is specified as negative, it is set to zero.\n"), 1);
  // RGEOMOD 0 without NRS on distinct source nodes: 1e3, no message.
  EXPECT_EQ(d->sourceConductance, 1e3);
  EXPECT_EQ(Count("Source conductance"), 0);
  EXPECT_EQ(d->drainConductance, 0);
}

TEST_F(Bsim4Temperature, ReverseLimitOfASmallIjthsrev) {
  ModelRecord* m = Card({{DIOMOD, 2}, {IJTHSREV, 1e-30}});
  CBSim4Device* d = Device(m, "M1", {{kB4L, 1e-6}, {kB4W, 1e-5}, {kB4AS, 1e-11}});
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Count("Warning: ijthsrev too small and set to 10 times IsbSat.\n"), 1);
  const double n = V(m, kB4ModelVtm) * V(m, NJS);
  const double isat =
      d->aseff * V(m, kB4ModelJss) + d->pseff * V(m, kB4ModelJsws) + d->weffCJ * V(m, kB4ModelJswgs);
  EXPECT_NEAR(d->sourceLimits.vjmRev, -V(m, BVS) - n * std::log(9.0 / V(m, XJBVS)), 1e-12);
  const double tail = V(m, XJBVS) * std::exp(-(V(m, BVS) + d->sourceLimits.vjmRev) / n);
  EXPECT_NEAR(d->sourceLimits.ivjmRev, isat * (1 + tail), 1e-12 * isat);
}

// Mobility model 1 with the materials model and no compatibility: TOXP
// comes from the EOT iteration and entry 915 follows it.
TEST_F(Bsim4Temperature, PhysicalOxideFromEot) {
  ModelRecord* m = Card({{MTRLMOD, 1}, {EOT, 1.5e-9}, {TOXP, 3e-9}});
  CBSim4Device* d = Device(m, "M1");
  ASSERT_EQ(Update(), 0);
  const double toxp = V(m, TOXP);
  EXPECT_LT(toxp, 1.5e-9);
  EXPECT_GT(toxp, 0);
  EXPECT_DOUBLE_EQ(V(m, kB4ModelCoxp), 3.9 * 8.854214871e-12 / toxp);
  EXPECT_GT(d->nstar, 0);
  // Every model has the flicker-noise constant.
  CBSim4Device* plain = Device(Card({}), "M2");
  ASSERT_EQ(Update(), 0);
  EXPECT_GT(plain->nstar, 0);
}

TEST_F(Bsim4Temperature, TunnellingConstantsFollowTheChannelType) {
  CBSim4Device* n = Device(Card({}), "M1");
  CBSim4Device* p = Device(Card({}, kBsim4P), "M2");
  ASSERT_EQ(Update(), 0);
  const double toxe = 3e-9;
  EXPECT_NEAR(n->size.bechvb, -7.45669e11 * toxe, 1e-6);
  EXPECT_NEAR(p->size.bechvb, -1.16645e12 * toxe, 1e-6);
  EXPECT_NEAR(n->size.aechvb / p->size.aechvb, 4.97232e-7 / 3.42537e-7, 1e-12);
}

TEST_F(Bsim4Temperature, AFloatingPointFaultIsReportedForTheDevice) {
  Device(Card({{TOXE, 0}, {TOXP, 3e-9}, {TOXM, 3e-9}}), "M1");
  EXPECT_EQ(BSIM4defaultsAll(t), 0);
  MathGuardScope guard;
  EXPECT_EQ(BSIM4temp(t, 27), 15060);
  EXPECT_FALSE(t.ErrorText.empty());
}

// A failure that is not a program exception (here thrown by the message
// window while the first device reports its PBS floor) ends the update with
// 15111 and no message of its own; the devices after it are not processed.
TEST_F(Bsim4Temperature, AnyOtherFailureEndsTheUpdateWithItsOwnCode) {
  struct FailingHost : doubles::RecordingReportHost {
    int RunMessageDialog(const MessageRecord&, CWnd*, bool*) override { throw 7; }
  } failing;
  failing.mainWindow = true;
  Device(Card({{PBS, 0.05}}), "M1");
  CBSim4Device* second = Device(Card({}), "M2");
  EXPECT_EQ(BSIM4defaultsAll(t), 0);
  Services::SetReportHost(&failing);
  t.temperature = 300.15;
  const int code = BSIM4temp(t, 27);
  Services::SetReportHost(&host);
  EXPECT_EQ(code, 15111);
  EXPECT_TRUE(t.ErrorText.empty());
  EXPECT_TRUE(failing.errorWindow.empty());
  EXPECT_EQ(second->size.bechvb, 0.0);
}

}  // namespace
}  // namespace orvx::testing
