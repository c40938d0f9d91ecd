#include "core/math/network_params.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <map>

#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"

using namespace orvx;

namespace {

using Std = std::complex<double>;
using M2 = std::array<Std, 4>;  // p11 p12 p21 p22

M2 Inverse(const M2& m) {
  Std d = m[0] * m[3] - m[1] * m[2];
  return {m[3] / d, -m[1] / d, -m[2] / d, m[0] / d};
}

M2 Product(const M2& a, const M2& b) {
  return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
          a[2] * b[1] + a[3] * b[3]};
}

NetworkParamPoint PointOf(const M2& m, double frequency) {
  NetworkParamPoint p;
  p.frequency = frequency;
  for (const Std& c : m) p.matrix.push_back({c.real(), c.imag()});
  return p;
}

// Two-port parameters of one network, from the textbook definitions in terms
// of its impedance matrix.
std::map<char, M2> TextbookKinds(const M2& z, double r) {
  Std z11 = z[0], z12 = z[1], z21 = z[2], z22 = z[3];
  Std dz = z11 * z22 - z12 * z21;
  M2 plus{z11 + r, z12, z21, z22 + r}, minus{z11 - r, z12, z21, z22 - r};
  return {
      {'Z', z},
      {'Y', Inverse(z)},
      {'S', Product(minus, Inverse(plus))},
      {'H', {dz / z22, z12 / z22, -z21 / z22, 1.0 / z22}},
      {'G', {1.0 / z11, -z12 / z11, z21 / z11, dz / z11}},
      {'A', {z11 / z21, dz / z21, 1.0 / z21, z22 / z21}},
      {'T', {z22 / z12, dz / z12, 1.0 / z12, z11 / z12}},
  };
}

void ExpectCells(const NetworkParamPoint& got, const std::vector<Std>& want, double tolerance,
                 const std::string& what) {
  ASSERT_EQ(got.matrix.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    double scale = std::max(1.0, std::abs(want[i]));
    EXPECT_NEAR(got.matrix[i].re, want[i].real(), tolerance * scale) << what << " cell " << i;
    EXPECT_NEAR(got.matrix[i].im, want[i].imag(), tolerance * scale) << what << " cell " << i;
  }
}

class NetworkParams : public ::testing::Test {
 protected:
  NPortDevice TwoPort(double r = 50) { return {2, r}; }
};

}  // namespace

TEST_F(NetworkParams, AllTwoPortRoutesAgreeWithTextbookFormulas) {
  const M2 z{Std(50, 10), Std(20, -5), Std(30, 7), Std(40, 15)};
  const double r = 75;
  std::map<char, M2> kinds = TextbookKinds(z, r);
  const char letters[] = "SYZHGAT";
  for (char from : std::string(letters))
    for (char to : std::string(letters)) {
      if (from == to) continue;
      NetworkParamPoint target;
      int rc = netparam_convert(TwoPort(r), NetworkParamKind(from), NetworkParamKind(to), target,
                                PointOf(kinds[from], 1.5e9));
      ASSERT_EQ(rc, 0) << from << " to " << to;
      EXPECT_EQ(target.frequency, 1.5e9);
      const M2& want = kinds[to];
      ExpectCells(target, {want.begin(), want.end()}, 1e-12, std::string(1, from) + " to " + to);
    }
}

TEST_F(NetworkParams, SimpleNetworks) {
  NetworkParamPoint target;
  // S = 0 at R = 50 gives Y = I/50.
  ASSERT_EQ(netparam_s_to_y(TwoPort(), target, PointOf({}, 1e6)), 0);
  ExpectCells(target, {0.02, 0, 0, 0.02}, 1e-15, "S=0 to Y");
  EXPECT_EQ(target.frequency, 1e6);
  // Z = R I gives S = 0; Y = 0 gives S = I.
  ASSERT_EQ(netparam_z_to_s(TwoPort(), target, PointOf({50, 0, 0, 50}, 1)), 0);
  ExpectCells(target, {0, 0, 0, 0}, 1e-15, "Z=RI to S");
  ASSERT_EQ(netparam_y_to_s(TwoPort(), target, PointOf({}, 1)), 0);
  ExpectCells(target, {1, 0, 0, 1}, 1e-15, "Y=0 to S");

  // One port: H to Y is 1/h, Y to H is 1/y.
  NPortDevice one{1, 50};
  NetworkParamPoint h{3, {{4, 0}}};
  ASSERT_EQ(netparam_convert(one, NetworkParamKind::H, NetworkParamKind::Y, target, h), 0);
  ExpectCells(target, {0.25}, 1e-15, "H to Y");
  ASSERT_EQ(
      netparam_convert(one, NetworkParamKind::Y, NetworkParamKind::H, target, NetworkParamPoint{3, {{0, 2}}}),
      0);
  ExpectCells(target, {Std(0, -0.5)}, 1e-15, "Y to H");
}

TEST_F(NetworkParams, SToZToSReturnsTheStart) {
  for (int n = 1; n <= 4; ++n) {
    NPortDevice device{n, 50};
    NetworkParamPoint s{2e9, {}};
    std::vector<Std> start;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        Std c(0.1 * (i + 1) - 0.05 * j, 0.03 * (i - j) + 0.01 * i * j);
        start.push_back(c);
        s.matrix.push_back({c.real(), c.imag()});
      }
    NetworkParamPoint z, back;
    ASSERT_EQ(netparam_convert(device, NetworkParamKind::S, NetworkParamKind::Z, z, s), 0);
    ASSERT_EQ(netparam_convert(device, NetworkParamKind::Z, NetworkParamKind::S, back, z), 0);
    ExpectCells(back, start, 1e-13, "n=" + std::to_string(n));
    EXPECT_EQ(back.frequency, 2e9);
  }
}

TEST_F(NetworkParams, RefusedAndFailedConversionsLeaveTheTargetAlone) {
  NetworkParamPoint untouched{7, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}};
  struct Case {
    NPortDevice device;
    NetworkParamKind from, to;
    NetworkParamPoint source;
    int code;
    const char* what;
  } cases[] = {
      {{2, 50}, NetworkParamKind::Y, NetworkParamKind::Z, PointOf({}, 1), kErrSingularMatrix, "singular Y"},
      {{2, 50},
       NetworkParamKind::S,
       NetworkParamKind::Y,
       PointOf({Std(-1), 0, 0, 0}, 1),
       kErrSingularMatrix,
       "S with eigenvalue -1"},
      {{2, 0}, NetworkParamKind::S, NetworkParamKind::Y, PointOf({}, 1), kErrInvalidArgument, "R = 0"},
      {{2, -50},
       NetworkParamKind::Z,
       NetworkParamKind::S,
       PointOf({1, 0, 0, 1}, 1),
       kErrInvalidArgument,
       "R < 0"},
      {{3, 50},
       NetworkParamKind::A,
       NetworkParamKind::Y,
       NetworkParamPoint{1, std::vector<ComplexValue>(9)},
       kErrInvalidArgument,
       "A with 3 ports"},
      {{1, 50},
       NetworkParamKind::Y,
       NetworkParamKind::T,
       NetworkParamPoint{1, {{1, 0}}},
       kErrInvalidArgument,
       "T with 1 port"},
      {{3, 50},
       NetworkParamKind::Z,
       NetworkParamKind::H,
       NetworkParamPoint{1, std::vector<ComplexValue>(9)},
       kErrInvalidArgument,
       "H with 3 ports"},
      {{2, 50},
       NetworkParamKind::Z,
       NetworkParamKind::Y,
       NetworkParamPoint{1, std::vector<ComplexValue>(3)},
       kErrInvalidArgument,
       "matrix of the wrong size"},
  };
  for (const Case& c : cases) {
    NetworkParamPoint target = untouched;
    EXPECT_EQ(netparam_convert(c.device, c.from, c.to, target, c.source), c.code) << c.what;
    EXPECT_EQ(target.frequency, 7) << c.what;
    EXPECT_EQ(target.matrix[3].im, 4) << c.what;
  }
  // A two-port formula with a zero divisor gives the guarded values.
  NetworkParamPoint target;
  ASSERT_EQ(netparam_y_to_a(TwoPort(), target, PointOf({1, 0, 0, 1}, 1)), 0);
  EXPECT_EQ(target.matrix[1].re, -1e50);
}

TEST(RealGaussJordan, InversesByHand) {
  const double a[9] = {2, 0, 0, 0, 4, 0, 1, 0, 1};
  double inverse[9];
  ASSERT_EQ(rmatrix_gauss_jordan(a, 3, inverse), 0);
  const double expected[9] = {0.5, 0, 0, 0, 0.25, 0, -0.5, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(inverse[i], expected[i]) << i;

  const double swap[4] = {0, 1, 1, 0};  // needs row and column exchanges
  double swapped[4];
  ASSERT_EQ(rmatrix_gauss_jordan(swap, 2, swapped), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(swapped[i], swap[i]);

  const double singular[4] = {1, 2, 2, 4};
  double kept[4] = {9, 9, 9, 9};
  EXPECT_EQ(rmatrix_gauss_jordan(singular, 2, kept), kErrSingularMatrix);
  EXPECT_EQ(kept[0], 9);

  // Complex inversion through the real form: (1 + i)^-1 = (0.5, -0.5).
  ComplexValue c{1, 1}, ci;
  ASSERT_EQ(cmatrix_invert(&c, 1, &ci), 0);
  EXPECT_DOUBLE_EQ(ci.re, 0.5);
  EXPECT_DOUBLE_EQ(ci.im, -0.5);
}

TEST(RealGaussJordan, NearSingularIsSingularButScaledRowsInvert) {
  const struct {
    const char* name;
    std::array<double, 4> a;
    int code;
  } cases[] = {
      {"rows equal but for rounding", {1, 1, 1, 1 + 4e-16}, kErrSingularMatrix},
      {"rows equal but for rounding, scaled", {1e-9, 1e-9, 1e-9, 1e-9 * (1 + 4e-16)}, kErrSingularMatrix},
      {"widely scaled diagonal", {1, 0, 0, 1e-15}, 0},
      {"ill-conditioned but meaningful", {1, 1, 1, 1 + 1e-9}, 0},
  };
  for (const auto& c : cases) {
    double inverse[4] = {9, 9, 9, 9};
    EXPECT_EQ(rmatrix_gauss_jordan(c.a.data(), 2, inverse), c.code) << c.name;
    if (c.code) {
      EXPECT_EQ(inverse[0], 9) << c.name;
    }
  }
  // A near-singular Y has no Z: refused, not cells of 1e15.
  NetworkParamPoint y = PointOf({Std(1), Std(1), Std(1), Std(1 + 4e-16)}, 1);
  NetworkParamPoint target{7, {}};
  EXPECT_EQ(netparam_convert({2, 50}, NetworkParamKind::Y, NetworkParamKind::Z, target, y), kErrSingularMatrix);
  EXPECT_EQ(target.frequency, 7);
}

TEST(RealGaussJordan, ScratchShortageTakesTheHeapLayersPath) {
  SetMessageReporter(nullptr);
  const double a[4] = {2, 0, 0, 4};
  double inverse[4] = {9, 9, 9, 9};
  FailNextHeapCalls(100);
  const int code = rmatrix_gauss_jordan(a, 2, inverse);
  FailNextHeapCalls(0);
  EXPECT_EQ(code, kErrAlreadyReported);
  EXPECT_EQ(inverse[0], 9);
}
