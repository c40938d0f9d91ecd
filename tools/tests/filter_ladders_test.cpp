#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/filters/filter_design.h"
#include "tools/tests/filter_test_util.h"

namespace orvx {
namespace {

using testing::ScratchFolder;
using testing::RunNgspice;
constexpr double kPi = std::numbers::pi;

using testing::TestFilter;

TEST(FilterLadders, ButterworthThirdOrderAtOneKilohertz) {
  TestFilter f;
  f.ButterworthLadder(3, 50, 1000, 1000);
  const double w = 2 * kPi * 1000;
  EXPECT_DOUBLE_EQ(f.C[0][1], 1 / (50 * w));
  EXPECT_DOUBLE_EQ(f.L[0][1], 2 * 50 / w);
  EXPECT_DOUBLE_EQ(f.C[0][2], f.C[0][1]);
  EXPECT_EQ(f.L[0][2], 1);  // untouched
  TestFilter dual;
  dual.spec.ladderForm = 1;
  dual.ButterworthLadder(3, 50, 1000, 1000);
  EXPECT_DOUBLE_EQ(dual.L[0][1], 50 / w);
  EXPECT_DOUBLE_EQ(dual.L[0][2], 50 / w);
  EXPECT_DOUBLE_EQ(dual.C[0][1], 2 / (50 * w));
}

TEST(FilterLadders, ChebyshevRippleOfZeroIsOneMillionthDb) {
  TestFilter zero, tiny;
  zero.ChebyshevLadder(5, 0, 50, 1000, 1000);
  tiny.ChebyshevLadder(5, 1e-6, 50, 1000, 1000);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(zero.C[0][i], tiny.C[0][i]);
    EXPECT_EQ(zero.L[0][i], tiny.L[0][i]);
  }
  // A 0.5 dB fifth order has g = 1.7058, 1.2296, 2.5408, 1.2296, 1.7058.
  TestFilter half;
  half.ChebyshevLadder(5, 0.5, 1, 1 / (2 * kPi), 1 / (2 * kPi));
  EXPECT_NEAR(half.C[0][1], 1.7058, 1e-4);
  EXPECT_NEAR(half.L[0][1], 1.2296, 1e-4);
  EXPECT_NEAR(half.C[0][2], 2.5408, 1e-4);
}

// The ladder of the component groups as a SPICE deck between RS = RL = R.
std::string LadderDeck(const CFilter& f, int n, double r, const std::vector<double>& freqs) {
  std::ostringstream deck;
  deck.precision(17);
  deck << "ladder\nV1 in 0 AC 1\nRS in n0 " << r << '\n';
  int node = 0, part = 0;
  auto elem = [&](char kind, const std::string& a, const std::string& b, double v) {
    deck << kind << ++part << ' ' << a << ' ' << b << ' ' << v << '\n';
  };
  const int type = f.spec.filterType;
  for (int k = 1; k <= n; ++k) {
    const int i = (k + 1) / 2, pair = k % 2 == 1 ? 0 : 1;
    const bool series = f.spec.ladderForm == 0 ? k % 2 == 0 : k % 2 == 1;
    const std::string a = "n" + std::to_string(node);
    const std::string b = series ? "n" + std::to_string(node + 1) : "0";
    if (type == kLowPass || type == kHighPass) {
      const bool inductor = (type == kLowPass) == series;
      elem(inductor ? 'L' : 'C', a, b, inductor ? f.L[0][i] : f.C[0][i]);
    } else {
      const double c = f.C[pair][i], l = f.L[pair][i];
      // Band-pass: series arms are series LC, shunt arms parallel LC;
      // the notch the other way round.
      if ((type == kBandPass) == series) {
        const std::string mid = "m" + std::to_string(k);
        elem('L', a, mid, l);
        elem('C', mid, b, c);
      } else {
        elem('L', a, b, l);
        elem('C', a, b, c);
      }
    }
    if (series) ++node;
  }
  deck << "RL n" << node << " 0 " << r << "\n.control\nset numdgt=12\n";
  for (double fr : freqs)
    deck << "ac lin 1 " << fr << ' ' << fr << "\nlet g = 2*mag(v(n" << node << "))\nprint g\n";
  deck << ".endc\n.end\n";
  return deck.str();
}

TEST(FilterLadders, LaddersMatchNgspice) {
  REQUIRE_NGSPICE();
  struct Case {
    int response, type, form, n;
    double ripple;
  } cases[] = {
      {kButterworth, kLowPass, 0, 3, 0},  {kButterworth, kLowPass, 1, 4, 0},
      {kButterworth, kHighPass, 0, 5, 0}, {kButterworth, kHighPass, 1, 3, 0},
      {kButterworth, kBandPass, 0, 3, 0}, {kButterworth, kNotch, 1, 3, 0},
      {kChebyshev, kLowPass, 0, 5, 1},    {kChebyshev, kLowPass, 1, 3, 0.5},
      {kChebyshev, kHighPass, 0, 5, 0.1}, {kChebyshev, kBandPass, 1, 3, 1},
      {kChebyshev, kNotch, 0, 5, 0.5},
  };
  const double f0 = 1000, bw = 200, r = 50;
  const std::vector<double> freqs = {100, 500, 800, 905, 1000, 1105, 1250, 2000, 5000};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "response " << c.response << " type " << c.type << " form " << c.form << " n " << c.n);
    TestFilter f;
    f.spec.filterType = c.type;
    f.spec.ladderForm = c.form;
    const bool band = c.type == kBandPass || c.type == kNotch;
    if (c.response == kButterworth)
      f.ButterworthLadder(c.n, r, f0, band ? bw : f0);
    else
      f.ChebyshevLadder(c.n, c.ripple, r, f0, band ? bw : f0);
    const std::vector<double> gains = RunNgspice(LadderDeck(f, c.n, r, freqs));
    ASSERT_EQ(gains.size(), freqs.size());
    // The ladder's constant 17.37 stands for 40/ln 10 = 17.3718: the
    // ripple it realises is larger by that ratio (1.0001 dB for 1 dB).
    const double ripple = c.ripple * 40 / std::log(10.0) / 17.37;
    const double eps2 = std::pow(10.0, ripple / 10) - 1;
    for (std::size_t k = 0; k < freqs.size(); ++k) {
      const double fr = freqs[k];
      // The low-pass frequency each type maps fr to.
      double x = fr / f0;
      if (c.type == kHighPass) x = f0 / fr;
      if (c.type == kBandPass) x = (fr / f0 - f0 / fr) * f0 / bw;
      if (c.type == kNotch) x = 1 / ((fr / f0 - f0 / fr) * f0 / bw);
      x = std::fabs(x);
      double loss;
      if (c.response == kButterworth) {
        loss = 1 + std::pow(x, 2 * c.n);
      } else {
        const double t = x <= 1 ? std::cos(c.n * std::acos(x)) : std::cosh(c.n * std::acosh(x));
        loss = 1 + eps2 * t * t;
      }
      const double expected = 1 / std::sqrt(loss);
      EXPECT_NEAR(gains[k], expected, 1e-7 + 1e-6 * expected) << fr << " Hz";
    }
  }
}

// The elliptic ladder of the groups as a SPICE deck: per section a shunt
// and a series arm (form 0), or a series and a shunt arm (form 1).
std::string EllipticDeck(const CFilter& f, int sections, double r, const std::vector<double>& freqs) {
  std::ostringstream deck;
  deck.precision(17);
  deck << "elliptic ladder\nV1 in 0 AC 1\nRS in n0 " << r << '\n';
  int node = 0, part = 0, mid = 0;
  auto elem = [&](char kind, const std::string& a, const std::string& b, double v) {
    if (v > 0) deck << kind << ++part << ' ' << a << ' ' << b << ' ' << v << '\n';
  };
  auto seriesLC = [&](double l, double c, const std::string& a, const std::string& b) {
    const std::string m = "m" + std::to_string(++mid);
    elem('L', a, m, l);
    elem('C', m, b, c);
  };
  const int type = f.spec.filterType;
  const bool form1 = f.spec.ladderForm == 1;
  for (int i = 1; i <= sections; ++i) {
    const bool last = i == sections;
    const std::string a = "n" + std::to_string(node), b = "n" + std::to_string(node + 1);
    const double c1 = f.C[0][i], c2 = f.C[1][i], c3 = f.C[2][i], l1 = f.L[0][i], l2 = f.L[1][i],
                 l3 = f.L[2][i];
    if (type == kLowPass && !form1) {
      elem('C', a, "0", c1);
      if (!last) {
        elem('L', a, b, l1);
        elem('C', a, b, c2);
      }
    } else if (type == kLowPass) {
      elem('L', a, b, l1);
      if (!last) seriesLC(l2, c1, b, "0");
    } else if (type == kHighPass && !form1) {
      elem('L', a, "0", l1);
      if (!last) {
        elem('C', a, b, c1);
        elem('L', a, b, l2);
      }
    } else if (type == kHighPass) {
      elem('C', a, b, c1);
      if (!last) seriesLC(l1, c2, b, "0");
    } else if (!form1) {
      if (type == kBandPass) {
        elem('C', a, "0", c1);
        elem('L', a, "0", l1);
      } else {
        seriesLC(l1, c1, a, "0");
      }
      if (!last) {
        const std::string m = "t" + std::to_string(i);
        elem('L', a, m, l2);
        elem('C', a, m, c2);
        elem('L', m, b, l3);
        elem('C', m, b, c3);
      }
    } else {
      if (type == kBandPass) {
        seriesLC(l1, c1, a, b);
      } else {
        elem('L', a, b, l1);
        elem('C', a, b, c1);
      }
      if (!last) {
        seriesLC(l2, c2, b, "0");
        seriesLC(l3, c3, b, "0");
      }
    }
    if (!last || form1) ++node;
  }
  deck << "RL n" << node << " 0 " << r << "\n.control\nset numdgt=12\n";
  for (double fr : freqs)
    deck << "ac lin 1 " << fr << ' ' << fr << "\nlet g = 2*mag(v(n" << node << "))\nprint g\n";
  deck << ".endc\n.end\n";
  return deck.str();
}

// The stop-band attenuation of an elliptic response of order n, ripple
// (dB) and steepness: the discrimination's nome is the n-th power of the
// selectivity's (the integrals from the standard library, not the
// designer's own means).
double EllipticStopAttenuation(int n, double ripple, double steepness) {
  const double k = 1 / steepness, kc = std::sqrt(1 - k * k);
  const double q1 = std::pow(std::exp(-kPi * std::comp_ellint_1(kc) / std::comp_ellint_1(k)), n);
  double theta2 = 0, theta3 = 1;
  for (int i = 0; i < 40; ++i) {
    theta2 += 2 * std::pow(q1, (i + 0.5) * (i + 0.5));
    if (i > 0) theta3 += 2 * std::pow(q1, i * i);
  }
  const double k1 = theta2 * theta2 / (theta3 * theta3);
  return 10 * std::log10(1 + (std::pow(10.0, ripple / 10) - 1) / (k1 * k1));
}

TEST(FilterLadders, EllipticLaddersMeetRippleAndStopBandInNgspice) {
  REQUIRE_NGSPICE();
  struct Case {
    int type, form, n;
    double ripple, steepness;
  } cases[] = {{kLowPass, 0, 3, 1, 1.5},    {kLowPass, 1, 5, 0.5, 1.3}, {kLowPass, 0, 7, 0.1, 1.2},
               {kLowPass, 0, 9, 1, 2},      {kHighPass, 0, 3, 1, 1.5},  {kHighPass, 1, 5, 0.5, 1.3},
               {kHighPass, 0, 7, 0.1, 2},   {kHighPass, 1, 9, 1, 1.6},  {kBandPass, 0, 3, 1, 2},
               {kBandPass, 1, 5, 0.5, 1.5}, {kNotch, 0, 3, 1, 2},       {kNotch, 1, 5, 0.5, 1.5}};
  const double f0 = 1000, bw = 200, r = 50;
  // Points of the low-pass prototype's axis: the pass band, its edge (1),
  // the stop edge (the steepness, appended) and beyond.
  const std::vector<double> passBand = {0.05, 0.3, 0.6, 0.8, 0.9, 0.95, 1};
  const std::vector<double> stopBand = {1, 1.02, 1.1, 1.5, 2, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " form " << c.form << " n " << c.n);
    TestFilter f;
    f.spec.filterType = c.type;
    f.spec.ladderForm = c.form;
    const bool band = c.type == kBandPass || c.type == kNotch;
    const double stopEdge = c.type == kHighPass ? f0 / c.steepness : f0 * c.steepness;
    ASSERT_EQ(f.EllipticLadder(c.n, c.ripple, r, f0, band ? bw : f0, stopEdge, 0), 0);
    std::vector<double> xs = passBand;
    for (double x : stopBand) xs.push_back(x * c.steepness);
    // The frequency each type maps to the prototype's x (band-pass and
    // notch on the upper side of the centre).
    std::vector<double> freqs;
    for (double x : xs) {
      double fr = f0 * x;
      if (c.type == kHighPass) fr = f0 / x;
      const double y = c.type == kBandPass ? x * bw / f0 : bw / (f0 * x);
      if (band) fr = f0 * (y + std::sqrt(y * y + 4)) / 2;
      freqs.push_back(fr);
    }
    const std::vector<double> gains = RunNgspice(EllipticDeck(f, c.n / 2 + 1, r, freqs));
    ASSERT_EQ(gains.size(), freqs.size());
    TestFilter proto;
    ASSERT_EQ(proto.PrototypePoles(kElliptic, c.n, c.ripple, c.steepness, 0), 0);
    auto response = [&](double x) {
      std::complex<double> s(0, x), h = proto.T5[c.n / 2] / (s + proto.T5[c.n / 2]);
      for (int j = 0; j < c.n / 2; ++j)
        h *= (s * s + proto.T7[j]) / (s * s + proto.T2[j] * s + proto.T1[j]) * proto.T1[j] / proto.T7[j];
      return std::abs(h);
    };
    const double passLevel = std::pow(10.0, -c.ripple / 20);
    const double stopLevel = std::pow(10.0, -EllipticStopAttenuation(c.n, c.ripple, c.steepness) / 20);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const double x = xs[k], g = gains[k];
      // The poles come from a factoring stopped at steps of 1e-11; the
      // ladder follows that response to 5e-6 of the pass-band level.
      EXPECT_NEAR(g, response(x), 1e-5) << freqs[k] << " Hz";
      if (x < 1) {
        EXPECT_GE(g, passLevel - 1e-6) << freqs[k] << " Hz";
        EXPECT_LE(g, 1 + 1e-6) << freqs[k] << " Hz";
      } else if (x == 1) {
        EXPECT_NEAR(g, passLevel, 1e-6) << "pass-band edge";
      } else {
        EXPECT_LE(g, stopLevel * (1 + 1e-4)) << freqs[k] << " Hz";
      }
    }
  }
}

TEST(FilterLadders, EllipticLadderRefusesWhatItCannotBuild) {
  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  std::vector<CFilter::LadderSection> sections;
  // Edges in the wrong order or equal (modulus 1: the means and series
  // never settle), or not numbers; no ripple.
  for (double stop : {1000.0, 900.0, 0.0, std::nan("")})
    EXPECT_EQ(CFilter::EllipticLadderPrototype(1000, stop, 5, 1, 50, 0, &sections), kFilterFailed) << stop;
  EXPECT_EQ(CFilter::EllipticLadderPrototype(1000, 1100, 5, 1, 50, 1, &sections), kFilterFailed);
  EXPECT_EQ(CFilter::EllipticLadderPrototype(1000, 2000, 5, 0, 50, 0, &sections), kFilterFailed);
  // 215 dB of stop band: more than the removals keep digits for (their
  // ladder would have 2.3 dB of ripple for 1).
  EXPECT_EQ(CFilter::EllipticLadderPrototype(1000, 5000, 9, 1, 50, 0, &sections), kFilterFailed);
  EXPECT_TRUE(sections.empty());
  ASSERT_EQ(messages.messages.size(), 7u);
  EXPECT_NE(messages.messages[0].text.find("steepness"), std::string::npos);
  EXPECT_NE(messages.messages[5].text.find("ladder"), std::string::npos);
  // An even order takes the next odd one: three sections for order 4.
  std::vector<CFilter::LadderSection> even, odd;
  ASSERT_EQ(CFilter::EllipticLadderPrototype(1000, 2000, 4, 1, 50, 0, &even), 0);
  ASSERT_EQ(CFilter::EllipticLadderPrototype(1000, 2000, 5, 1, 50, 0, &odd), 0);
  ASSERT_EQ(even.size(), 3u);
  for (std::size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(even[i].shunt, odd[i].shunt);
  EXPECT_EQ(odd[2].tankC, 0);
}

}  // namespace
}  // namespace orvx
