// A value carried with its partial derivatives by N controlling voltages:
// the models that build their currents through many intermediate
// quantities stamp the exact slopes of what they compute, through every
// branch of the model, without writing each derivative by hand.
#pragma once

#include <cmath>

#include "core/math/guarded_math.h"

namespace orvx {

template <int N>
struct Slopes {
  double v = 0;
  double d[N] = {};
  Slopes() = default;
  Slopes(double x) : v(x) {}  // NOLINT: constants mix freely with values
  // The controlling voltage k itself.
  static Slopes Variable(double x, int k) {
    Slopes r(x);
    r.d[k] = 1;
    return r;
  }
  // f(v) with the slope s of f: the chain rule.
  Slopes Apply(double f, double s) const {
    Slopes r(f);
    for (int i = 0; i < N; ++i) r.d[i] = s * d[i];
    return r;
  }
};

template <int N>
Slopes<N> operator+(const Slopes<N>& a, const Slopes<N>& b) {
  Slopes<N> r(a.v + b.v);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] + b.d[i];
  return r;
}
template <int N>
Slopes<N> operator-(const Slopes<N>& a, const Slopes<N>& b) {
  Slopes<N> r(a.v - b.v);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] - b.d[i];
  return r;
}
template <int N>
Slopes<N> operator-(const Slopes<N>& a) {
  return a.Apply(-a.v, -1);
}
template <int N>
Slopes<N> operator*(const Slopes<N>& a, const Slopes<N>& b) {
  Slopes<N> r(a.v * b.v);
  for (int i = 0; i < N; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
  return r;
}
template <int N>
Slopes<N> operator/(const Slopes<N>& a, const Slopes<N>& b) {
  Slopes<N> r(a.v / b.v);
  for (int i = 0; i < N; ++i) r.d[i] = (a.d[i] - r.v * b.d[i]) / b.v;
  return r;
}
// Mixed with plain numbers (the template arguments are not deduced through
// the converting constructor).
template <int N>
Slopes<N> operator+(const Slopes<N>& a, double b) { return a + Slopes<N>(b); }
template <int N>
Slopes<N> operator+(double a, const Slopes<N>& b) { return Slopes<N>(a) + b; }
template <int N>
Slopes<N> operator-(const Slopes<N>& a, double b) { return a - Slopes<N>(b); }
template <int N>
Slopes<N> operator-(double a, const Slopes<N>& b) { return Slopes<N>(a) - b; }
template <int N>
Slopes<N> operator*(const Slopes<N>& a, double b) { return a * Slopes<N>(b); }
template <int N>
Slopes<N> operator*(double a, const Slopes<N>& b) { return Slopes<N>(a) * b; }
template <int N>
Slopes<N> operator/(const Slopes<N>& a, double b) { return a / Slopes<N>(b); }
template <int N>
Slopes<N> operator/(double a, const Slopes<N>& b) { return Slopes<N>(a) / b; }

template <int N>
Slopes<N> Sqrt(const Slopes<N>& a) {
  const double s = std::sqrt(a.v);
  return a.Apply(s, s > 0 ? 0.5 / s : 0);
}
template <int N>
Slopes<N> Log(const Slopes<N>& a) {
  return a.Apply(std::log(a.v), 1 / a.v);
}
template <int N>
Slopes<N> Exp(const Slopes<N>& a) {
  const double e = limited_exp(a.v);
  // limited_exp goes on linearly above 300 with the slope it has there.
  return a.Apply(e, a.v > 300 ? limited_exp(300) : e);
}
template <int N>
Slopes<N> Abs(const Slopes<N>& a) {
  return a.v < 0 ? -a : a;
}
template <int N>
Slopes<N> Tanh(const Slopes<N>& a) {
  const double t = std::tanh(a.v);
  return a.Apply(t, 1 - t * t);
}
template <int N>
Slopes<N> Sinh(const Slopes<N>& a) {
  return a.Apply(std::sinh(a.v), std::cosh(a.v));
}
template <int N>
Slopes<N> Atanh(const Slopes<N>& a) {
  return a.Apply(std::atanh(a.v), 1 / (1 - a.v * a.v));
}

}  // namespace orvx
