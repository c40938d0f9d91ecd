// The device plot's families as a user reaches them: the output families
// of transistors against hand-worked values, parts plotted from their
// test circuit page, and the documents the plot frame keeps per analysis
// kind, its set-up and what closing it gives back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/user_path/attribute_dialog_fixture.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/spice/model_statement.h"
#include "desktop/gui/painter_dc.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/device_plot_dlg.h"
#include "shell/documents/schematic_run.h"

namespace orvx::testing {
namespace {

// The collector current of an IGBT of the default model (AREA 1e-5, WB
// 9e-5, KP 0.38, VT 4.7, THETA 0.02, KF 1, NB 2e14, MUN 1500, MUP 450, TAU
// 7.1e-6, JSNE 6.5e-13, BVF 1, BVN 4) at 27 C in DC, worked from its
// static equations: the channel current into the base, the base charge
// from the emitter-edge hole density, the conductivity-modulated base
// resistance, and the two nodes inside the device (the base B and the
// emitter's inner side EI) found by bisection so that the current through
// the base resistance equals the PNP's collector and base currents, and
// the base current equals the channel and multiplication currents.
double IgbtHandCollectorCurrent(double vge, double vce) {
  const double q = 1.6021918e-19, esi = 1.0359431399069999e-12, T = 300.15;
  const double vt = T * 1.3806226e-23 / q;
  const double Eg = 1.16 - 7.02e-4 * T * T / (T + 1108);
  const double ni = 1.45e10 * std::exp(21.5565981 - Eg / (2 * 8.617087e-5 * T));
  const double A = 1e-5 * 1e4, WB = 9e-5 * 100, KP = 0.38, VT = 4.7, THETA = 0.02, KF = 1, NB = 2e14;
  const double MUN = 1500, MUP = 450, TAU = 7.1e-6, JSNE = 6.5e-13, BVN = 4;
  const double b = MUN / MUP, L = std::sqrt(2 * MUN * MUP / (MUN + MUP) * vt * TAU);
  const double g = 2 * MUP / (MUP + MUN), BV = 5.34e13 * std::pow(NB, -0.75);
  struct Currents {
    double imos, icss, ibss, it, imult;
  };
  auto currents = [&](double vds, double veb, double vae) {
    Currents c{};
    const double vgst = vge - VT;
    if (vgst >= 0) {
      const double f = 1 / (1 + THETA * vgst);
      c.imos = std::abs(vds) > vgst / KF ? KP * vgst * vgst / 2 * f * (vds < 0 ? -1 : 1)
                                         : KP * KF * f * (vgst * vds - KF * vds * std::abs(vds) / 2);
    }
    double W = vds > -0.6 ? WB - std::sqrt(2 * esi * (vds + 0.6) / (q * NB)) : WB;
    W = std::max(W, 0.05 * WB);
    const double Qbi = q * A * NB * W;
    if (veb > 0) {
      // (NB + P0)^(1-g) (P0 / ni0^2 + 1 / NB) = e^(veb/vt) / NB^g, with the
      // model's fixed ni0^2, by bisection on log P0.
      const double target = std::exp(veb / vt) / std::pow(NB, g), ni2 = 2.1025e20;
      double lo = std::log(1e-30), hi = std::log(1e25);
      for (int k = 0; k < 64; ++k) {
        const double mid = (lo + hi) / 2, p = std::exp(mid);
        (std::pow(NB + p, 1 - g) * (p / ni2 + 1 / NB) > target ? hi : lo) = mid;
      }
      double p0 = std::exp((lo + hi) / 2);
      const double th = std::tanh(W / (2 * L));
      double Q = q * A * L * th * p0;
      const double qdep = A * std::sqrt(2 * esi * q * NB * 0.6) - A * std::sqrt(2 * esi * q * NB * (0.6 - veb));
      if (veb < 0.6 && qdep > Q) {
        Q = qdep;
        p0 = Q / (q * A * L * th);
      }
      const double edge = p0 / std::sinh(W / L), root = std::hypot(edge, NB);
      const double neff = root * W / (2 * L) / std::atanh(root / (edge + NB / th));
      const double Rb = W / (q * A * (MUN + MUP * Q / (Q + Qbi)) * neff);
      c.it = vae / Rb;
      c.icss = 4 * b * vt * MUP / (1 + b) * Q / (W * W) + c.it / (1 + b);
      const double injected = 2 * NB * Q / Qbi;
      c.ibss = Q / TAU + injected * injected * A * JSNE / (ni * ni);
    } else {
      c.it = vae / (W / (q * A * MUN * NB));
    }
    const double igen = vds > 0 ? std::sqrt(2 * vds / NB) * std::sqrt(esi * q) * A * ni / TAU : 0;
    const double M = vds >= 0 ? 1 / (1 - std::pow(vds / BV, BVN)) : 1;
    c.imult = (M - 1) * (c.imos + c.icss) + M * igen;
    return c;
  };
  // For a base voltage, the inner emitter voltage that balances EI; then
  // the base voltage that balances B.
  auto atBase = [&](double vB, double* ic) {
    double lo = vB, hi = vce;
    for (int k = 0; k < 64; ++k) {
      const double vEI = (lo + hi) / 2;
      const Currents c = currents(vB, vEI - vB, vce - vEI);
      (c.it - c.icss - c.ibss > 0 ? lo : hi) = vEI;
    }
    const double vEI = (lo + hi) / 2;
    const Currents c = currents(vB, vEI - vB, vce - vEI);
    *ic = c.it;
    return c.ibss - c.imos - c.imult;
  };
  double lo = -0.59, hi = vce, ic = 0;
  for (int k = 0; k < 64; ++k) {
    const double vB = (lo + hi) / 2;
    (atBase(vB, &ic) > 0 ? lo : hi) = vB;
  }
  atBase((lo + hi) / 2, &ic);
  return ic;
}

// The transistors' output families plotted from their dialogs, where the
// second sweep's values run in copies of the test circuit: an NPN Q9 drawn
// with model QS (IS 1f, BF 100, VAF 50) gives a branch per base current
// (0 to 5 mA by 0.5 mA) from 0 to 5 V, at 5 V BF IB (1 + VCB / VAF); the
// inverter's MN (W/L 10u/2u, level 1 NCH: KP 60u, VTO 0.8, LAMBDA 0.02)
// a branch per gate voltage (0 to 8 V) from 0 to 20 V, in saturation
// KP W / (2 L) (VGS - VTO)^2 (1 + LAMBDA VDS); a GaAsFET B1 (level 1 GF:
// VTO -2.5, BETA 0.01, LAMBDA 0.05, ALPHA 2) a branch per gate voltage (0
// to -2 V) from 0 to 10 V, BETA (VGS - VTO)^2 (1 + LAMBDA VDS) tanh(ALPHA
// VDS); an IGBT Z1 of the default model a branch per gate voltage (4 to
// 20 V) from 0 to 25 V, its collector current at 2 V and at 25 V the one
// its static equations give by hand (IgbtHandCollectorCurrent).
TEST_F(AttributeDialogPath, PlotShowsTheTransistorsOutputFamilies) {
  const std::string npn = LowPassWith("with_npn", "NPN", 400, {{"PART", "Q9"}, {"MODEL", "QS"}},
                                      {".MODEL QS NPN (IS=1e-15 BF=100 VAF=50)"});
  const std::string gaasfet =
      LowPassWith("with_gaasfet", "GaAsFET", 400, {{"PART", "B1"}, {"MODEL", "GF"}},
                  {".MODEL GF GASFET (LEVEL=1 VTO=-2.5 BETA=0.01 LAMBDA=0.05 ALPHA=2)"});
  const std::string igbt =
      LowPassWith("with_igbt", "IGBT", 400, {{"PART", "Z1"}, {"MODEL", "ZM"}}, {".MODEL ZM NIGBT ()"});
  ASSERT_FALSE(npn.empty() || gaasfet.empty() || igbt.empty());
  struct Case {
    std::string file;
    const char *window, *part, *title, *kind;
    std::size_t branches;
    double lastX;
    std::function<double(std::size_t branch, double x)> current;
    bool byChannel = false;  // taken by the upper part of its body
    const char* shownTitle = nullptr;  // the plot's title, its macros expanded
    double kneeX = 0;  // a point of the low-voltage region checked too (0: none)
  };
  const double vt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;
  const Case cases[] = {
      {npn, "with_npn", "Q9", "NPN", "Ic vs. Vce", 11, 5,
       [vt](std::size_t b, double vce) {
         const double ib = 0.5e-3 * static_cast<double>(b);
         const double vbe = vt * std::log1p(ib * 100 / 1e-15);
         return 100 * ib * (1 + (vce - vbe) / 50);
       },
       false, "Ic vs. Vce Temperature=27 IB=0...0.005"},
      {Example("cmos_inverter_schematic.cir"), "cmos_inverter_schematic", "MN", "NMOS", "Vds vs. Id", 9, 20,
       [](std::size_t b, double vds) {
         const double over = static_cast<double>(b) - 0.8;
         return over <= 0 ? 0.0 : 60e-6 * 10 / 2 / 2 * over * over * (1 + 0.02 * vds);
       },
       true, "Vds vs. Id"},
      {gaasfet, "with_gaasfet", "B1", "GaAsFET", "Vds vs. Id", 5, 10,
       [](std::size_t b, double vds) {
         const double over = 2.5 - 0.5 * static_cast<double>(b);
         return 0.01 * over * over * (1 + 0.05 * vds) * std::tanh(2 * vds);
       }},
      {igbt, "with_igbt", "Z1", "IGBT", "Ic vs. Vce", 9, 25,
       [](std::size_t b, double vce) { return IgbtHandCollectorCurrent(4 + 2 * static_cast<double>(b), vce); },
       false, "Ic vs. Vce", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    QStringList kinds;
    std::vector<DevicePlotCurve> curves;
    std::vector<std::string> messages;
    std::string plotTitle;
    const int status = UserPath::Run(Arguments(c.file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, c.window, c.part, &view, &at));
      // The wire into MN's gate runs through the middle of its body: it is
      // taken by the upper part of its channel.
      for (CNode* n = view->Document()->circuit.items.head; c.byChannel && n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != c.part) continue;
        const Rect box = ComputeBoundingRect(item);
        at.ry() -= (box.bottom - box.top) / 4;
      }
      ASSERT_TRUE(InDialogOf(user, view, at, c.title, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("3021");
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (list)
          for (int i = 0; i < list->count(); ++i) kinds << list->itemText(i);
        if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
          curves = HostedCurves(frame);
          plotTitle = frame->PlotTitle();
        }
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      }));
      messages = user.MessagesSeen();
    });
    // No error (a model not found) was shown.
    for (const std::string& m : messages) EXPECT_EQ(m.find("not found"), std::string::npos) << m;
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.front().toStdString(), c.kind);
    if (c.shownTitle) {
      EXPECT_EQ(plotTitle, c.shownTitle);
    }
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].branches.size(), c.branches);
    double previous = 0;
    for (std::size_t b = 1; b < c.branches; ++b) {
      const auto& points = curves[0].branches[b];
      ASSERT_FALSE(points.empty()) << "branch " << b;
      const auto& [x, y] = points.back();
      EXPECT_NEAR(x, c.lastX, 1e-9) << "branch " << b;
      if (c.current) {
        const double want = c.current(b, x);
        EXPECT_NEAR(y, want, 2e-3 * want) << "branch " << b;
        if (c.kneeX > 0) {
          const auto knee = std::min_element(points.begin(), points.end(), [&c](const auto& p, const auto& q) {
            return std::abs(p.first - c.kneeX) < std::abs(q.first - c.kneeX);
          });
          const double atKnee = c.current(b, knee->first);
          EXPECT_NEAR(knee->second, atKnee, 2e-3 * atKnee) << "branch " << b << " at " << knee->first;
        }
      } else {
        EXPECT_GT(y, previous) << "branch " << b;
      }
      previous = y;
    }
  }
}

// Parts with no netlist line of their own plot from a test circuit page
// built around their own component: an op-amp U5 (level 2: A 1e5, GBW
// 1 MHz, PM 90 degrees) has a pole at GBW / A = 10 Hz and a second one at
// GBW A, so below 100 MHz |V(out)| is A / sqrt(1 + (f / 10)^2); a Laplace
// source E5 of 1 / (1 + s / 1e4) is down 3 dB at 1e4 / 2 pi Hz, and its
// step response (1 / (1 + s / 1e7), tau 100 ns) follows tau y' + y = x of
// the pulse it is driven by; a function source E6 of "2*sin(2*PI*1e6*T)"
// gives that voltage across it over the 3 us the plot runs.
TEST_F(AttributeDialogPath, PlotsPartsFromTheirTestCircuitPage) {
  const std::string opamp = LowPassWith("with_opamp2", "Opamp", 400, {{"PART", "U5"}, {"MODEL", "OA2"}},
                                        {".MODEL OA2 OPA (LEVEL=2 A=1e5 GBW=1e6 PM=90)"});
  // A Boyle op-amp whose offset times its gain would drive it into its
  // supplies: the plot's statement has no offset, so its gain is flat.
  const std::string boyle = LowPassWith("with_opamp3", "Opamp", 400, {{"PART", "U6"}, {"MODEL", "OA3"}},
                                        {".MODEL OA3 OPA (LEVEL=3 A=1e5 VOFF=10m)"});
  const std::string laplace =
      LowPassWith("with_laplace", "LFVofV", 400, {{"PART", "E5"}, {"LAPLACE", "1/(1+s/1e4)"}});
  const std::string fast =
      LowPassWith("with_fast_laplace", "LFVofV", 400, {{"PART", "E5"}, {"LAPLACE", "1/(1+s/1e7)"}});
  const std::string function =
      LowPassWith("with_function", "NFV", 400, {{"PART", "E6"}, {"VALUE", "2*sin(2*PI*1e6*T)"}});
  // A user file of three points over 4 ms (its waveform has the label a
  // source without EXPRESSION plays), and a WAV file of 8 samples at 1 kHz:
  // the plots span what the files hold.
  dir_.Write("ramp.USR",
             "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\nWaveformMenu=a\n\n[Waveform]\n"
             "Label=Label vs T\nMainX=T\nLabelX=T\nLabelY=RAMP\nFormat=Simple\nData Point Count=3\n"
             "0,0,0\n2m,2m,1\n4m,4m,0\n");
  {
    auto put = [](std::string& out, std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string data;
    for (int i = 0; i < 8; ++i) put(data, static_cast<std::uint32_t>(i * 4096), 2);
    std::string body = "WAVEfmt ";
    put(body, 16, 4), put(body, 1, 2), put(body, 1, 2), put(body, 1000, 4), put(body, 2000, 4);
    put(body, 2, 2), put(body, 16, 2);
    body += "data";
    put(body, static_cast<std::uint32_t>(data.size()), 4);
    std::string file = "RIFF";
    put(file, static_cast<std::uint32_t>(body.size() + data.size()), 4);
    dir_.Write("steps.wav", file + body + data);
  }
  const std::string user = LowPassWith("with_user", "User source", 400,
                                       {{"PART", "U7"}, {"FILE", dir_.Path("ramp.USR")}});
  const std::string wav = LowPassWith("with_wav", "WAV File Source", 400,
                                      {{"PART", "V7"}, {"FILE", dir_.Path("steps.wav")}});
  // A core K1 of 1 cm^2 and 1 cm path (saturation 400000 A/m, the shape
  // and pinning constants 25 A/m): its winding of one turn swings the
  // field to about 5 Oe, far beyond the shape constant. And the stimulus
  // U2 whose COMMAND CLK3 names the grid text's ".define CLK3 0ns 1 5ns 0".
  const std::string core = LowPassWith("with_core", "K", 400,
                                       {{"PART", "K1"}, {"INDUCTORS", "L9"}, {"COUPLING", "1"}, {"MODEL", "KC"}},
                                       {".MODEL KC CORE (AREA=1 PATH=1 MS=400000)"});
  const std::string digital = WithGridDefine();
  const std::string symbolic = WithGridDefine("with_stim_symbol", true);
  const std::string gridSymbolic = WithGridDefine("with_stim_grid_symbol", true, true);
  ASSERT_FALSE(symbolic.empty() || gridSymbolic.empty());
  ASSERT_FALSE(opamp.empty() || boyle.empty() || laplace.empty() || fast.empty() || function.empty() || user.empty() ||
               wav.empty() || core.empty() || digital.empty());
  using Check = std::function<void(const std::vector<DevicePlotCurve>&)>;
  // D(1) carries the node's word: level 1 until 5 ns, then 0, over the
  // edited circuit's own transient range (the example's 5 ms, step 0).
  const Check switchesAt5ns = [](const std::vector<DevicePlotCurve>& curves) {
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].yExpr, "D(1)");
    const auto& d = curves[0].branches.at(0);
    ASSERT_GE(d.size(), 50u);
    EXPECT_NEAR(d.back().first, 5e-3, 1e-15);
    int high = 0;
    for (const auto& [t, word] : d) {
      if (std::abs(t - 5e-9) < 1e-12) continue;
      ASSERT_EQ(static_cast<int>(word) & 7, t < 5e-9 ? 3 : 0) << "at " << t;
      high += t < 5e-9;
    }
    EXPECT_GT(high, 0);
  };
  auto spans = [](double end, std::function<double(double)> wave = {}) -> Check {
    return [end, wave](const std::vector<DevicePlotCurve>& curves) {
      ASSERT_GE(curves.size(), 1u);
      const auto& v = curves[0].branches.at(0);
      ASSERT_GE(v.size(), 100u);
      EXPECT_NEAR(v.back().first, end, end * 1e-9);
      if (wave) {
        for (const auto& [t, value] : v) ASSERT_NEAR(value, wave(t), 1e-3) << t;
      }
    };
  };
  auto bode = [](std::function<double(double)> gain) -> Check {
    return [gain](const std::vector<DevicePlotCurve>& curves) {
      ASSERT_GE(curves.size(), 1u);
      ASSERT_EQ(curves[0].branches.size(), 1u);
      const auto& points = curves[0].branches[0];
      ASSERT_GE(points.size(), 50u);
      for (const auto& [f, db] : points)
        if (f < 1e8) {
          ASSERT_NEAR(db, gain(f), 0.01) << "at " << f;
        }
    };
  };
  struct Case {
    std::string file;
    const char *window, *part, *title, *kind;
    int entry;
    Check check;
  };
  const Case cases[] = {
      {opamp, "with_opamp2", "U5", "Opamp", "Bode Plot", 0,
       bode([](double f) { return 20 * std::log10(1e5 / std::hypot(1.0, f / 10)); })},
      {boyle, "with_opamp3", "U6", "Opamp", "Bode Plot", 0,
       [](const std::vector<DevicePlotCurve>& curves) {
         ASSERT_GE(curves.size(), 1u);
         const auto& points = curves[0].branches.at(0);
         ASSERT_GE(points.size(), 50u);
         EXPECT_NEAR(points.front().second, 100, 0.5) << "at " << points.front().first;
       }},
      {laplace, "with_laplace", "E5", "LFVofV", "Bode", 0,
       bode([](double f) { return -10 * std::log10(1 + std::pow(2 * M_PI * f / 1e4, 2)); })},
      {fast, "with_fast_laplace", "E5", "LFVofV", "Bode", 1,
       [](const std::vector<DevicePlotCurve>& curves) {
         // Input and output over the same times.
         ASSERT_EQ(curves.size(), 2u);
         const auto& in = curves[0].branches.at(0);
         const auto& out = curves[1].branches.at(0);
         ASSERT_EQ(in.size(), out.size());
         ASSERT_GE(in.size(), 100u);
         const double tau = 1e-7;
         double y = 0, high = 0;
         for (std::size_t i = 1; i < in.size(); ++i) {
           // tau y' + y = x, x linear over the step: exact for that x.
           const double h = in[i].first - in[i - 1].first, a = std::exp(-h / tau);
           const double x0 = in[i - 1].second, slope = h > 0 ? (in[i].second - x0) / h : 0;
           y = x0 + slope * (h - tau) + (y - x0 + slope * tau) * a;
           ASSERT_NEAR(out[i].second, y, 2e-3) << "at " << in[i].first;
           high = std::max(high, out[i].second);
         }
         EXPECT_GT(high, 0.9);  // the output reached the pulse's top
       }},
      {function, "with_function", "E6", "NFV", "Plot", 0,
       [](const std::vector<DevicePlotCurve>& curves) {
         ASSERT_GE(curves.size(), 1u);
         const auto& v = curves[0].branches.at(0);
         ASSERT_GE(v.size(), 100u);
         // The edited circuit's own transient range: the example's 5 ms.
         EXPECT_NEAR(v.back().first, 5e-3, 1e-12);
         for (const auto& [t, value] : v) ASSERT_NEAR(value, 2 * std::sin(2 * M_PI * 1e6 * t), 1e-3) << t;
       }},
      {user, "with_user", "U7", "User source", "Voltage vs. Time", 0,
       spans(4e-3, [](double t) { return t < 2e-3 ? t / 2e-3 : (4e-3 - t) / 2e-3; })},
      {wav, "with_wav", "V7", "WAV File Source", "Voltage vs. Time", 0, spans(7e-3)},
      {core, "with_core", "K1", "K", "BH", 0,
       [](const std::vector<DevicePlotCurve>& curves) {
         // B in gauss is H in oersted plus 4 pi 1e-3 M (M in A/m), and
         // |M| stays below the saturation MS.
         ASSERT_GE(curves.size(), 1u);
         const auto& bh = curves[0].branches.at(0);
         ASSERT_GE(bh.size(), 500u);
         const double ms = 400000, a = 25, gaussPerAm = 4 * M_PI * 1e-3, amPerOe = 1000 / (4 * M_PI);
         std::size_t peak = 0;
         for (std::size_t i = 0; i < bh.size(); ++i) {
           ASSERT_LE(std::abs(bh[i].second - bh[i].first), gaussPerAm * ms * (1 + 1e-9)) << i;
           if (std::abs(bh[i].first) > std::abs(bh[peak].first)) peak = i;
         }
         // At the field's peak the magnetisation is near its anhysteretic
         // value MS H / (|H| + A).
         const double h = bh[peak].first * amPerOe;
         EXPECT_GT(std::abs(h), 10 * a);
         EXPECT_NEAR(bh[peak].second, bh[peak].first + gaussPerAm * ms * h / (std::abs(h) + a),
                     0.02 * gaussPerAm * ms);
         // A loop, not a curve: where the falling field crosses 0 the core
         // keeps a positive remanence, where the rising one does a negative.
         bool falling = false, rising = false;
         for (std::size_t i = peak + 1; i < bh.size(); ++i) {
           if (bh[i - 1].first > 0 && bh[i].first <= 0 && !falling) {
             falling = true;
             EXPECT_GT(bh[i].second, 0.2 * gaussPerAm * ms) << i;
           } else if (falling && bh[i - 1].first < 0 && bh[i].first >= 0 && !rising) {
             rising = true;
             EXPECT_LT(bh[i].second, -0.2 * gaussPerAm * ms) << i;
           }
         }
         EXPECT_TRUE(falling && rising);
       }},
      {digital, "with_grid_define", "U2", "STIM", "State vs. Time", 0, switchesAt5ns},
      // The stimulus' TSW is the circuit's own definition: the same word.
      {symbolic, "with_stim_symbol", "U2", "STIM", "State vs. Time", 0, switchesAt5ns},
      {gridSymbolic, "with_stim_grid_symbol", "U2", "STIM", "State vs. Time", 0, switchesAt5ns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QStringList kinds;
    bool enabled = false;
    std::vector<DevicePlotCurve> curves;
    std::vector<std::string> messages;
    const int status = UserPath::Run(Arguments(c.file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, c.window, c.part, &view, &at));
      ASSERT_TRUE(InDialogOf(user, view, at, c.title, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("3021");
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (list) {
          for (int i = 0; i < list->count(); ++i) kinds << list->itemText(i);
          list->setCurrentIndex(c.entry);
        }
        enabled = button && button->isVisible() && button->isEnabled();
        if (enabled) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) curves = HostedCurves(frame);
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      }));
      messages = user.MessagesSeen();
    });
    for (const std::string& m : messages) ADD_FAILURE() << m;
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.front().toStdString(), c.kind);
    EXPECT_TRUE(enabled);
    c.check(curves);
  }
}

}  // namespace

// The plot frame keeps a plot document per analysis kind for its life.
// Q9's "Ic vs. Vce" (DC): a forward range typed in its limits dialog
// ("3v,0,1") and Apply run the plot again over it, into the same document.
// Stepping the list to "Beta vs. Frequency" (through the other DC kinds)
// plots AC into a document of its own; stepping back shows the DC
// document again, run anew over the defaults (0 to 5 V by base current).
TEST_F(AttributeDialogPath, PlotKeepsADocumentPerAnalysisKind) {
  const std::string npn = LowPassWith("with_npn", "NPN", 400, {{"PART", "Q9"}, {"MODEL", "QS"}},
                                      {".MODEL QS NPN (IS=1e-15 BF=100 VAF=50)"});
  ASSERT_FALSE(npn.empty());
  struct Shown {
    const CAPDoc* document = nullptr;
    std::string title;
    std::size_t branches = 0;
    double lastX = 0;
  };
  std::vector<Shown> shown;
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(npn), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_npn", "Q9", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "NPN", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      CDevicePlotDlg* frame = PressPlot(dialog);
      auto* area = frame ? frame->findChild<QWidget*>("789") : nullptr;
      if (!list || !area) {
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        return;
      }
      auto seen = [&] {
        Shown s;
        s.document = frame->Document();
        s.title = frame->windowTitle().toStdString();
        const std::vector<DevicePlotCurve> curves = HostedCurves(frame);
        if (!curves.empty()) {
          s.branches = curves[0].branches.size();
          for (const auto& branch : curves[0].branches)
            if (!branch.empty()) s.lastX = branch.back().first;
        }
        shown.push_back(s);
      };
      seen();
      WhenShown limitsShown("DC Limits", [&](QWidget* limits) {
        if (auto* edit = limits->findChild<QLineEdit*>("17131")) {
          QTest::mouseClick(edit, Qt::LeftButton);
          edit->selectAll();
          QTest::keyClicks(edit, "3v,0,1");
          QTest::mouseClick(Named<QPushButton>(limits, "Apply"), Qt::LeftButton);
          seen();
        }
        QTest::mouseClick(Named<QPushButton>(limits, "Close"), Qt::LeftButton);
      });
      area->setFocus();
      QTest::keyClick(area, Qt::Key_F9);
      list->setFocus();
      for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Down);
      seen();
      for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Up);
      seen();
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    messages = user.MessagesSeen();
  });
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(status, 0);
  ASSERT_EQ(shown.size(), 4u);
  const Shown& dc = shown[0];
  ASSERT_NE(dc.document, nullptr);
  EXPECT_EQ(dc.title, "Plot:DC Analysis");
  EXPECT_EQ(dc.branches, 11u);
  EXPECT_NEAR(dc.lastX, 5, 1e-9);
  // Apply: the same document, over the typed range.
  EXPECT_EQ(shown[1].document, dc.document);
  EXPECT_EQ(shown[1].branches, 11u);
  EXPECT_NEAR(shown[1].lastX, 3, 1e-9);
  // AC: a document of its own.
  EXPECT_NE(shown[2].document, nullptr);
  EXPECT_NE(shown[2].document, dc.document);
  EXPECT_EQ(shown[2].title, "Plot:AC Analysis");
  EXPECT_GE(shown[2].branches, 1u);
  // Back to "Ic vs. Vce": the DC document again, with its defaults.
  EXPECT_EQ(shown[3].document, dc.document);
  EXPECT_EQ(shown[3].title, "Plot:DC Analysis");
  EXPECT_EQ(shown[3].branches, 11u);
  EXPECT_NEAR(shown[3].lastX, 5, 1e-9);
}

// A Laplace source's "Bode" plot asks for its data points: the AC document
// shows them. "Step Response" plots into the transient document, which
// keeps its own switches: no data points.
TEST_F(AttributeDialogPath, PlotSetUpSwitchesItsDocumentsOptions) {
  const std::string laplace =
      LowPassWith("with_laplace", "LFVofV", 400, {{"PART", "E5"}, {"LAPLACE", "1/(1+s/1e4)"}});
  ASSERT_FALSE(laplace.empty());
  struct Shown {
    std::string title;
    int dataPoints = -1;
  };
  std::vector<Shown> shown;
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(laplace), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_laplace", "E5", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "LFVofV", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      CDevicePlotDlg* frame = PressPlot(dialog);
      auto seen = [&] {
        Shown s;
        s.title = frame->windowTitle().toStdString();
        if (const auto* doc = dynamic_cast<const CAnalysisLimitsDoc*>(frame->Document()))
          s.dataPoints = doc->displayOptions.dataPoints;
        shown.push_back(s);
      };
      if (list && frame) {
        seen();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        seen();
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    messages = user.MessagesSeen();
  });
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(status, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Plot:AC Analysis");
  EXPECT_EQ(shown[0].dataPoints, 1);
  EXPECT_EQ(shown[1].title, "Plot:Transient Analysis");
  EXPECT_EQ(shown[1].dataPoints, 0);
}

// The attribute dialog of a part of the circuit whose transient is shown:
// when the dialog closes and no circuit's output is current (as a part's
// plot in the dialog leaves it), the circuit takes the analysis back; when
// another circuit's output has become current meanwhile, it stays with
// that circuit.
TEST_F(AttributeDialogPath, ClosingGivesTheAnalysisBackOnlyWhenNoOtherOutputIsCurrent) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string other =
      dir_.Write("other_lowpass.cir", ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir"));
  std::vector<std::string> arguments = Arguments(file);
  arguments.push_back(other);
  const int status = UserPath::Run(arguments, [&](UserPath& user) {
    CCirWindowView* otherView = nullptr;
    QPoint otherAt;
    ASSERT_TRUE(FindPartOnScreen(user, "other_lowpass", "R1", &otherView, &otherAt));
    CSchematicRunDoc* otherRun = SchematicRunDocumentOf(*otherView->Document());
    ASSERT_NE(otherRun, nullptr);
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          return CurrentAnalysis().plotDocument && CurrentAnalysis().plotDocument->finishedRuns >= 1 &&
                 !RunFlags().runActive.load();
        },
        30000));
    CCTDoc* run = CurrentAnalysis().circuitDocument;
    ASSERT_NE(run, nullptr);
    // The circuit window brought back in front of the plot, where R1 is now.
    std::string item;
    for (const char* n : {"1 ", "2 ", "3 ", "4 "})
      if (user.FindMenuItem("Windows", n + file).enabled) item = n + file;
    ASSERT_TRUE(user.ChooseMenu("Windows", item)) << item;
    user.Pump(300);
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    // The analysis target let go while the dialog is open: it comes back.
    ASSERT_TRUE(InDialogOf(user, view, at, "Resistor", [&](QWidget* window) {
      CurrentAnalysis().circuitDocument = nullptr;
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(CurrentAnalysis().circuitDocument, run);
    EXPECT_EQ(CurrentAnalysis().currentKind, 0);
    // Another circuit's output current at the close: it keeps it.
    ASSERT_TRUE(InDialogOf(user, view, at, "Resistor", [&](QWidget* window) {
      CurrentAnalysis().circuitDocument = otherRun;
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(CurrentAnalysis().circuitDocument, otherRun);
    EXPECT_EQ(CurrentAnalysis().currentKind, 0);
    CurrentAnalysis().circuitDocument = run;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace orvx::testing
