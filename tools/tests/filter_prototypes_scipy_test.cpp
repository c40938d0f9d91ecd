// The prototypes against scipy.signal's analog prototypes (skipped when no
// python3 with scipy is at hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/file_test_util.h"
#include "tools/filters/filter_design.h"
#include "tools/tests/filter_test_util.h"

namespace orvx {
namespace {

using testing::ScratchFolder;
using Roots = std::vector<std::complex<double>>;

using testing::TestFilter;

// Reads "tag kind n a b" lines; prints "tag p|z re im" for every pole and
// zero. The elliptic case gets the stop-band attenuation that the order,
// the ripple and the steepness give (the nome of the discrimination is the
// n-th power of the nome of the selectivity), so the edge lands on the
// steepness.
constexpr const char* kScript = R"(import sys
try:
    import numpy as np
    from scipy import signal, special
except ImportError:
    sys.exit(77)
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    tag, kind, n, a, b = f[0], f[1], int(f[2]), float(f[3]), float(f[4])
    if kind == 'butter':
        z, p, k = signal.buttap(n)
    elif kind == 'cheby1':
        z, p, k = signal.cheb1ap(n, a)
    elif kind == 'cheby2':
        z, p, k = signal.cheb2ap(n, a)
    elif kind == 'bessel':
        z, p, k = signal.besselap(n, norm='delay')
    else:
        m = 1 / b ** 2
        q = np.exp(-np.pi * special.ellipkm1(m) / special.ellipk(m))
        q1 = q ** n
        th2 = 2 * sum(q1 ** ((i + 0.5) ** 2) for i in range(60))
        th3 = 1 + 2 * sum(q1 ** (i * i) for i in range(1, 60))
        k1 = (th2 / th3) ** 2
        rs = 10 * np.log10(1 + (10 ** (a / 10) - 1) / k1 ** 2)
        z, p, k = signal.ellipap(n, a, rs)
    for x in p:
        print(tag, 'p', repr(x.real), repr(x.imag))
    for x in z:
        print(tag, 'z', repr(x.real), repr(x.imag))
)";

// Upper-half-plane roots, sorted by imaginary then real part.
Roots Upper(Roots r) {
  std::erase_if(r, [](const std::complex<double>& x) { return x.imag() < -1e-9; });
  for (auto& x : r)
    if (std::fabs(x.imag()) < 1e-9) x = {x.real(), 0};
  std::sort(r.begin(), r.end(),
            [](auto a, auto b) { return a.imag() != b.imag() ? a.imag() < b.imag() : a.real() < b.real(); });
  return r;
}

struct Case {
  const char* kind;
  int response, n;
  double a, b;  // ripple or As; steepness
};

TEST(FilterPrototypesScipy, PolesAndZerosMatchTheReference) {
  std::vector<Case> cases;
  for (int n = 1; n <= 12; ++n) {
    cases.push_back({"butter", kButterworth, n, 0, 0});
    cases.push_back({"cheby1", kChebyshev, n, 0.5, 0});
    cases.push_back({"cheby2", kInverseChebyshev, n, 40, 0});
  }
  for (int n = 1; n <= 10; ++n) cases.push_back({"bessel", kBessel, n, 0, 0});
  for (int n = 2; n <= 9; ++n) {
    cases.push_back({"ellip", kElliptic, n, 1, 1.5});
    cases.push_back({"ellip", kElliptic, n, 0.1, 1.1});
    cases.push_back({"ellip", kElliptic, n, 1, 2});
  }
  ScratchFolder dir;
  std::ostringstream input;
  for (std::size_t i = 0; i < cases.size(); ++i)
    input << i << ' ' << cases[i].kind << ' ' << cases[i].n << ' ' << cases[i].a << ' ' << cases[i].b << '\n';
  const std::string script = dir.Write("ref.py", kScript), in = dir.Write("in.txt", input.str());
  const std::string out = dir.Path("out.txt");
  int rc = 77;
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    rc =
        std::system((std::string(python) + " " + script + " < " + in + " > " + out + " 2>/dev/null").c_str());
    rc = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    if (rc != 77 && rc != 127) break;
  }
  if (rc == 77 || rc == 127) GTEST_SKIP() << "no python3 with scipy";
  ASSERT_EQ(rc, 0);
  std::map<int, Roots> refPoles, refZeros;
  std::ifstream results(out);
  int tag;
  std::string what;
  double re, im;
  while (results >> tag >> what >> re >> im) (what == "p" ? refPoles : refZeros)[tag].push_back({re, im});

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.kind) + " n=" + std::to_string(c.n));
    TestFilter f;
    ASSERT_EQ(f.PrototypePoles(c.response, c.n, c.a, c.b, c.a), 0);
    Roots poles, zeros;
    const bool perFactor = c.response == kBessel || c.response == kElliptic;
    const int slots = perFactor ? c.n / 2 + c.n % 2 : c.n;
    for (int j = 0; j < slots; ++j) {
      // Bessel's first-order factor s + p keeps p as its pole.
      poles.push_back({-f.T5[j], std::fabs(f.T6[j])});
      const bool realPole = c.n % 2 == 1 && j == c.n / 2;
      if (ResponseHasZeros(c.response) && !realPole) zeros.push_back({0, std::sqrt(f.T7[j])});
    }
    if (!perFactor) {
      // One slot per pole: slot k - 1 and slot n - k hold the same pair.
      poles.resize((c.n + 1) / 2);
      if (ResponseHasZeros(c.response)) zeros.resize(c.n / 2);
    }
    const Roots ours = Upper(poles), ref = Upper(refPoles[static_cast<int>(i)]);
    const Roots ourZeros = Upper(zeros), refZ = Upper(refZeros[static_cast<int>(i)]);
    // The Bessel factors are tabled to six figures.
    const double tolerance = c.response == kBessel ? 2e-5 : 1e-9;
    ASSERT_EQ(ours.size(), ref.size());
    for (std::size_t k = 0; k < ours.size(); ++k)
      EXPECT_LT(std::abs(ours[k] - ref[k]), tolerance * std::abs(ref[k])) << ours[k] << " vs " << ref[k];
    ASSERT_EQ(ourZeros.size(), refZ.size());
    for (std::size_t k = 0; k < ourZeros.size(); ++k)
      EXPECT_LT(std::abs(ourZeros[k] - refZ[k]), tolerance * std::abs(refZ[k]))
          << ourZeros[k] << " vs " << refZ[k];
  }
}

}  // namespace
}  // namespace orvx
