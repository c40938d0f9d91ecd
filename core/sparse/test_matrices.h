// Matrices of the shapes circuits produce, as lists of device stamps, for the
// sparse solver's tests and benchmarks. Header only: the library never builds
// or ships it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvx::test_matrices {

struct Stamp {
  int row;
  int col;
  double re;
  double im;
};

struct Problem {
  std::string name;
  int n = 0;  // unknowns: external indices 1..n
  bool complex = false;
  std::vector<Stamp> stamps;  // may name ground (0), as device stamps do
  std::vector<double> rhs;    // by external index; pairs in complex mode (filled by the user)
};

// A running 64-bit hash of bytes, to tell bit for bit whether a solver
// change left its results as they were.
struct Fingerprint {
  std::uint64_t hash = 1469598103934665603ull;
  void Add(const void* data, std::size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  }
  void Add(std::int64_t v) { Add(&v, sizeof v); }
  void Add(double v) { Add(&v, sizeof v); }
};

// Conductance stamp between two nodes (0 is ground).
inline void Conductance(Problem& p, int a, int b, double g, double b_imag = 0) {
  p.stamps.push_back({a, a, g, b_imag});
  p.stamps.push_back({b, b, g, b_imag});
  p.stamps.push_back({a, b, -g, -b_imag});
  p.stamps.push_back({b, a, -g, -b_imag});
}

// Ideal voltage source from node to ground, with its branch equation.
inline void VoltageSource(Problem& p, int node, int branch) {
  p.stamps.push_back({node, branch, 1, 0});
  p.stamps.push_back({branch, node, 1, 0});
}

// RC ladder: series resistors, a capacitor (its companion conductance) at
// every node, driven by a source at node 1.
inline Problem Ladder(int unknowns) {
  Problem p;
  p.name = "rc_ladder/" + std::to_string(unknowns);
  const int nodes = unknowns - 1;
  p.n = unknowns;
  for (int i = 1; i < nodes; ++i) Conductance(p, i, i + 1, 1e-3);
  for (int i = 1; i <= nodes; ++i) Conductance(p, i, 0, 2e-3);
  VoltageSource(p, 1, unknowns);
  return p;
}

// The RC ladder at one frequency, as an AC sweep loads it: 10 ohms in
// series, jwC = 6.3e-4 (1 pF at 100 MHz) at every node.
inline Problem LadderAc(int unknowns) {
  Problem p;
  p.complex = true;
  p.name = "rc_ladder_ac/" + std::to_string(unknowns);
  const int nodes = unknowns - 1;
  p.n = unknowns;
  for (int i = 1; i < nodes; ++i) Conductance(p, i, i + 1, 0.1);
  for (int i = 1; i <= nodes; ++i) Conductance(p, i, 0, 0, 6.3e-4);
  VoltageSource(p, 1, unknowns);
  return p;
}

// 2-D RC mesh of k x k nodes; complex form at one frequency (jwC to ground).
inline Problem Mesh(int k, bool complex) {
  Problem p;
  p.complex = complex;
  p.name = std::string(complex ? "rc_mesh_ac/" : "rc_mesh/") + std::to_string(k * k + 1);
  p.n = k * k + 1;
  auto node = [k](int r, int c) { return r * k + c + 1; };
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      if (c + 1 < k) Conductance(p, node(r, c), node(r, c + 1), 1e-3);
      if (r + 1 < k) Conductance(p, node(r, c), node(r + 1, c), 1e-3);
      Conductance(p, node(r, c), 0, complex ? 1e-9 : 2e-3, complex ? 6.3e-4 : 0);
    }
  VoltageSource(p, 1, p.n);
  return p;
}

}  // namespace orvx::test_matrices
