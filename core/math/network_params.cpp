/*
 * Converts a frequency point by looking up a route of up to three primitive steps and passing the
 * point from one to the next. The two-port formulas work cell by cell with Quotient and
 * Determinant. The S conversions and the general inverse work on whole matrices through
 * cmatrix_invert, which rewrites the complex matrix as a real one for rmatrix_gauss_jordan. A
 * conversion builds its cells in separate storage and calls Finish last, so a returned error
 * leaves the target alone and the target may be the source object itself.
 */
#include "core/math/network_params.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"

namespace orvx {
namespace {

using Cells = std::vector<ComplexValue>;

// The result cells; running out of memory is reported once and ends the call.
bool Allocate(std::vector<ComplexValue>& v, std::size_t count) {
  try {
    v.assign(count, ComplexValue{});
    return true;
  } catch (const std::bad_alloc&) {
    ReportErrorCode(kErrOutOfMemory);
    return false;
  }
}

// Zeroed scratch storage from the heap layer, so a shortage goes through
// its recovery (undo trimming, the reserve) before it is reported once and
// ends the call.
template <typename T>
class Scratch {
 public:
  // No constructors run: T must be a type for which zero bytes are a valid value. alloc1 also
  // gives null for a count of 0, which would be reported as a shortage, so callers need a count of
  // at least 1.
  explicit Scratch(std::size_t count) : data_(static_cast<T*>(alloc1(count, sizeof(T)))) {
    if (!data_) ReportErrorCode(kErrOutOfMemory);
  }
  ~Scratch() { std::free(data_); }
  // A copy would free the same block twice.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  explicit operator bool() const { return data_ != nullptr; }
  T* data() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }

 private:
  T* data_;
};

// Pivots smaller than this share of their row's largest original entry are
// rounding noise of a singular matrix: inverting them gives cells of 1e15
// and more that mean nothing.
constexpr double kSingularPivotShare = 64 * DBL_EPSILON;

// Widened before multiplying: as int, n * n would overflow from n = 46341 on.
std::size_t CellCount(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

// The request is one these formulas can answer.
int CheckPoint(const NPortDevice& device, const NetworkParamPoint& source) {
  // The port count is tested first because CellCount wraps for negative values: -2 would give 4
  // and so match a two-port's matrix.
  if (device.portCount < 1 || source.matrix.size() != CellCount(device.portCount)) return kErrInvalidArgument;
  return 0;
}

// A NaN fails the comparison with 0, and isfinite turns away infinity. Only the conversions to or
// from S call this; the others do not use the resistance.
int CheckReference(const NPortDevice& device) {
  return (device.referenceResistance > 0 && std::isfinite(device.referenceResistance)) ? 0
                                                                                       : kErrInvalidArgument;
}

// Stores the result of a successful conversion.
int Finish(NetworkParamPoint& target, const NetworkParamPoint& source, Cells&& cells) {
  // Nothing is written before this point, and the cells no longer depend on source, so target and
  // source may be one object.
  target.frequency = source.frequency;
  target.matrix = std::move(cells);
  return 0;
}

ComplexValue Quotient(const ComplexValue& num, const ComplexValue& den) {
  ComplexValue r;
  complex_quotient(r, num, den);
  return r;
}

ComplexValue Negated(const ComplexValue& z) { return {-z.re, -z.im}; }

// ad - bc of a two-port matrix.
ComplexValue Determinant(const ComplexValue* m) {
  // complex_mul and complex_sub change their first argument, hence the copies of a and b.
  ComplexValue ad = m[0], bc = m[1];
  complex_mul(ad, m[3]);
  complex_mul(bc, m[2]);
  complex_sub(ad, bc);
  return ad;
}

// 1/x and -1/x through the guarded reciprocal.
ComplexValue OneOver(const ComplexValue& x) {
  ComplexValue r;
  real_over_complex(r, 1, x);
  return r;
}

// Two-port formulas share their checks.
int CheckTwoPort(const NPortDevice& device, const NetworkParamPoint& source) {
  if (int rc = CheckPoint(device, source)) return rc;
  return device.portCount == 2 ? 0 : kErrInvalidArgument;
}

// product = left x right^-1 or left^-1 x right of two n x n matrices.
int ProductWithInverse(const ComplexValue* left, const ComplexValue* right, int n, bool invert_left,
                       Cells& product) {
  // The inverse needs its own storage because cmatrix_multiply reads its inputs while it writes
  // the result. The product is allocated only once the inversion has succeeded.
  Scratch<ComplexValue> inverse(CellCount(n));
  if (!inverse) return kErrAlreadyReported;
  int rc = cmatrix_invert(invert_left ? left : right, n, inverse.data());
  if (rc) return rc;
  if (!Allocate(product, CellCount(n))) return kErrAlreadyReported;
  if (invert_left)
    cmatrix_multiply(inverse.data(), right, n, n, n, product.data());
  else
    cmatrix_multiply(left, inverse.data(), n, n, n, product.data());
  return 0;
}

}  // namespace

// left is rows x inner and right is inner x columns, so their strides are inner and columns.
// Result cells are stored while later sums still read both inputs, which is why the result must be
// separate.
void cmatrix_multiply(const ComplexValue* left, const ComplexValue* right, int rows, int inner, int columns,
                      ComplexValue* result) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      ComplexValue sum{0, 0};
      for (int k = 0; k < inner; ++k) {
        ComplexValue product;
        complex_apply_op(left[i * inner + k], '*', right[k * columns + j], product);
        complex_apply_op(sum, '+', product, sum);
      }
      result[i * columns + j] = sum;
    }
}

void cmatrix_plus_scalar(const ComplexValue* m, int n, ComplexValue* result, double d) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      ComplexValue c = m[i * n + j];
      if (i == j) c.re += d;
      result[i * n + j] = c;
    }
}

// Gives d * I - m: all cells change sign, and d is then added to the real part on the diagonal.
void cmatrix_scalar_minus(const ComplexValue* m, int n, ComplexValue* result, double d) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      ComplexValue c = Negated(m[i * n + j]);
      if (i == j) c.re += d;
      result[i * n + j] = c;
    }
}

void cmatrix_identity_plus(const ComplexValue* m, int n, ComplexValue* result) {
  cmatrix_plus_scalar(m, n, result, 1);
}
void cmatrix_identity_minus(const ComplexValue* m, int n, ComplexValue* result) {
  cmatrix_scalar_minus(m, n, result, 1);
}

// Inverts a working copy in place, column by column. Example: for [[0, 2], [4, 0]] the first pivot
// is 4 at row 1, column 0. Swapping the rows gives [[4, 0], [0, 2]], the two steps turn that into
// [[0.25, 0], [0, 0.5]], and swapping the columns back gives the inverse [[0, 0.25], [0.5, 0]]. An
// n of 0 or less succeeds and writes nothing.
int rmatrix_gauss_jordan(const double* source, int n, double* result) {
  if (n <= 0) return 0;
  Scratch<double> a(CellCount(n));
  Scratch<int> pivots(2 * static_cast<std::size_t>(n));  // (row, column) of each step
  Scratch<unsigned char> used(static_cast<std::size_t>(n));
  Scratch<double> rowScale(static_cast<std::size_t>(n));  // largest original entry of each row
  if (!a || !pivots || !used || !rowScale) return kErrAlreadyReported;
  std::copy(source, source + CellCount(n), a.data());
  auto at = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r) * n + c]; };
  // Measured before elimination changes the entries; the scales start at 0 because Scratch is
  // zeroed. A row whose largest entry is 1 refuses pivots up to about 1.4e-14, while a row of
  // entries near 1e-20 is judged by its own size and can still be inverted.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) rowScale[r] = std::max(rowScale[r], std::fabs(at(r, c)));

  for (int step = 0; step < n; ++step) {
    double largest = 0;
    int row = -1, column = -1;
    for (int j = 0; j < n; ++j) {
      if (used[j]) continue;
      for (int k = 0; k < n; ++k) {
        if (used[k]) continue;
        // A NaN compares false and is not chosen, so a matrix of NaNs ends as singular.
        if (std::fabs(at(j, k)) > largest) {  // strict: the first largest wins
          largest = std::fabs(at(j, k));
          row = j;
          column = k;
        }
      }
    }
    // No non-zero candidate, or only the remains of cancellation: the matrix
    // is singular and the result stays as it was.
    if (row < 0 || largest <= kSingularPivotShare * rowScale[row]) return kErrSingularMatrix;
    // One flag covers both a row and a column, because the swap below moves the pivot row to the
    // index of its column.
    used[column] = 1;
    pivots[2 * step] = row;
    pivots[2 * step + 1] = column;
    if (row != column) {
      for (int c = 0; c < n; ++c) std::swap(at(row, c), at(column, c));
      // The scale has to follow its row, or later pivots would be judged against another row's
      // size.
      std::swap(rowScale[row], rowScale[column]);
    }
    // The pivot is saved and its cell set to 1 before the division, which leaves 1/p there: the
    // inverse grows in the cells that elimination frees.
    double p = at(column, column);
    at(column, column) = 1;
    for (int c = 0; c < n; ++c) at(column, c) /= p;
    for (int r = 0; r < n; ++r) {
      if (r == column) continue;
      // Same device as for the pivot: with the cell cleared first, the loop leaves -v/p in it, the
      // inverse's entry. The pivot row is already divided by p at this point.
      double v = at(r, column);
      at(r, column) = 0;
      for (int c = 0; c < n; ++c) at(r, c) -= v * at(column, c);
    }
  }
  // Each row swap made above corresponds to a column swap in the inverse. They are undone last to
  // first, since later swaps act on the outcome of earlier ones.
  for (int step = n - 1; step >= 0; --step) {
    int row = pivots[2 * step], column = pivots[2 * step + 1];
    if (row != column)
      for (int r = 0; r < n; ++r) std::swap(at(r, row), at(r, column));
  }
  std::copy(a.data(), a.data() + CellCount(n), result);
  return 0;
}

// The inverse of the real form has the same block pattern, so the left column of each block holds
// the real and imaginary parts. Example: i becomes [[0, -1], [1, 0]], whose inverse [[0, 1], [-1,
// 0]] reads back as 0 - 1i. The result is written only after the inversion succeeded.
int cmatrix_invert(const ComplexValue* source, int n, ComplexValue* result) {
  int size = 2 * n;
  Scratch<double> real_form(CellCount(size));
  Scratch<double> inverse(CellCount(size));
  if (!real_form || !inverse) return kErrAlreadyReported;
  // a + ib becomes the block [[a, -b], [b, a]].
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const ComplexValue& c = source[i * n + j];
      real_form[(2 * i) * size + 2 * j] = c.re;
      real_form[(2 * i) * size + 2 * j + 1] = -c.im;
      real_form[(2 * i + 1) * size + 2 * j] = c.im;
      real_form[(2 * i + 1) * size + 2 * j + 1] = c.re;
    }
  if (int rc = rmatrix_gauss_jordan(real_form.data(), size, inverse.data())) return rc;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      result[i * n + j] = {inverse[(2 * i) * size + 2 * j], inverse[(2 * i + 1) * size + 2 * j]};
  return 0;
}

// The resistance is not checked here; FromScattering has called CheckReference before it gets this
// far.
void netparam_divide_by_reference(const NPortDevice& device, NetworkParamPoint& point) {
  for (ComplexValue& c : point.matrix) complex_div_real(c, device.referenceResistance);
}

void netparam_multiply_by_reference(const NPortDevice& device, NetworkParamPoint& point) {
  for (ComplexValue& c : point.matrix) complex_scale(c, device.referenceResistance);
}

// Serves Y to Z and H to G in both directions, since each pair are inverses of each other.
int netparam_invert(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  if (int rc = CheckPoint(device, source)) return rc;
  Cells cells;
  if (!Allocate(cells, CellCount(device.portCount))) return kErrAlreadyReported;
  if (int rc = cmatrix_invert(source.matrix.data(), device.portCount, cells.data())) return rc;
  return Finish(target, source, std::move(cells));
}

// Exchanges voltage and current at port 1 only, which leads from Y to H and from Z to G. Applied
// twice it gives the start back, so the same function serves the way back. Example: [2, 1, 4, 3]
// has determinant 2 and gives [0.5, -0.5, 2, 1]; a second pass returns [2, 1, 4, 3].
int netparam_port1_inverse(const NPortDevice& device, NetworkParamPoint& target,
                           const NetworkParamPoint& source) {
  if (int rc = CheckPoint(device, source)) return rc;
  const ComplexValue* m = source.matrix.data();
  // With a single port, this is the same as the full inverse.
  if (device.portCount == 1) return Finish(target, source, Cells{OneOver(m[0])});
  if (device.portCount != 2) return kErrInvalidArgument;
  const ComplexValue& a = m[0];
  return Finish(
      target, source,
      Cells{OneOver(a), Negated(Quotient(m[1], a)), Quotient(m[2], a), Quotient(Determinant(m), a)});
}

// Solves V1 = A V2 - B I2 for I2 and puts that into the equation for I1, so B is the common
// divisor. Example: a 50 ohm series resistor (A = 1, B = 50, C = 0, D = 1) gives 0.02, -0.02,
// -0.02, 0.02.
int netparam_a_to_y(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  if (int rc = CheckTwoPort(device, source)) return rc;
  const ComplexValue* m = source.matrix.data();  // A B C D
  const ComplexValue& b = m[1];
  return Finish(
      target, source,
      Cells{Quotient(m[3], b), Negated(Quotient(Determinant(m), b)), Negated(OneOver(b)), Quotient(m[0], b)});
}

// As for A, but V2 = T11 V1 - T12 I1 is solved for I1, which makes T12 the divisor.
int netparam_t_to_y(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  if (int rc = CheckTwoPort(device, source)) return rc;
  const ComplexValue* m = source.matrix.data();
  const ComplexValue& t12 = m[1];
  return Finish(target, source,
                Cells{Quotient(m[0], t12), Negated(OneOver(t12)), Negated(Quotient(Determinant(m), t12)),
                      Quotient(m[3], t12)});
}

// Solves the second Y equation for V1, hence the division by y21. The series resistor's 0.02,
// -0.02, -0.02, 0.02 has determinant 0 and leads back to A = 1, B = 50, C = 0, D = 1.
int netparam_y_to_a(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  if (int rc = CheckTwoPort(device, source)) return rc;
  const ComplexValue* y = source.matrix.data();
  const ComplexValue& y21 = y[2];
  return Finish(target, source,
                Cells{Negated(Quotient(y[3], y21)), Negated(OneOver(y21)),
                      Negated(Quotient(Determinant(y), y21)), Negated(Quotient(y[0], y21))});
}

// Solves the first Y equation for V2, so the divisor is y12 where the chain form has y21.
int netparam_y_to_t(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  if (int rc = CheckTwoPort(device, source)) return rc;
  const ComplexValue* y = source.matrix.data();
  const ComplexValue& y12 = y[1];
  return Finish(target, source,
                Cells{Negated(Quotient(y[0], y12)), Negated(OneOver(y12)),
                      Negated(Quotient(Determinant(y), y12)), Negated(Quotient(y[3], y12))});
}

namespace {

// The S-parameter side of S to Y and S to Z: (I - S)(I + S)^-1 for Y,
// (I + S)(I - S)^-1 for Z, scaled by the reference resistance.
int FromScattering(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source,
                   bool to_impedance) {
  // Example for one port at 50 ohms: S = 0.5 gives Z = 1.5 / 0.5 * 50 = 150 ohms, or Y = 0.5 / 1.5
  // / 50, about 0.00667.
  if (int rc = CheckPoint(device, source)) return rc;
  if (int rc = CheckReference(device)) return rc;
  int n = device.portCount;
  Scratch<ComplexValue> minus(CellCount(n)), plus(CellCount(n));
  Cells product;
  if (!minus || !plus) return kErrAlreadyReported;
  cmatrix_identity_minus(source.matrix.data(), n, minus.data());
  cmatrix_identity_plus(source.matrix.data(), n, plus.data());
  int rc = to_impedance ? ProductWithInverse(plus.data(), minus.data(), n, false, product)
                        : ProductWithInverse(minus.data(), plus.data(), n, false, product);
  if (rc) return rc;
  NetworkParamPoint result{source.frequency, std::move(product)};
  if (to_impedance)
    netparam_multiply_by_reference(device, result);
  else
    netparam_divide_by_reference(device, result);
  return Finish(target, source, std::move(result.matrix));
}

}  // namespace

int netparam_s_to_y(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  return FromScattering(device, target, source, false);
}

// Goes straight to Z without passing Y, so a short (S = -1) yields Z = 0 although I + S has no
// inverse and Y does not exist.
int netparam_s_to_z(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  return FromScattering(device, target, source, true);
}

// Computes (I/R - Y)(I/R + Y)^-1; with 1/R on the diagonal the Y cells need no scaling. Example:
// at 50 ohms Y = 1/150 gives 0.01333 / 0.02667 = 0.5.
int netparam_y_to_s(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  if (int rc = CheckPoint(device, source)) return rc;
  if (int rc = CheckReference(device)) return rc;
  int n = device.portCount;
  double d = 1 / device.referenceResistance;
  Scratch<ComplexValue> sum(CellCount(n)), difference(CellCount(n));
  Cells product;
  if (!sum || !difference) return kErrAlreadyReported;
  cmatrix_plus_scalar(source.matrix.data(), n, sum.data(), d);
  cmatrix_scalar_minus(source.matrix.data(), n, difference.data(), d);
  if (int rc = ProductWithInverse(difference.data(), sum.data(), n, false, product)) return rc;
  return Finish(target, source, std::move(product));
}

int netparam_z_to_s(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source) {
  if (int rc = CheckPoint(device, source)) return rc;
  if (int rc = CheckReference(device)) return rc;
  int n = device.portCount;
  double r = device.referenceResistance;
  Scratch<ComplexValue> sum(CellCount(n)), difference(CellCount(n));
  Cells product;
  if (!sum || !difference) return kErrAlreadyReported;
  cmatrix_plus_scalar(source.matrix.data(), n, sum.data(), r);
  cmatrix_plus_scalar(source.matrix.data(), n, difference.data(), -r);
  if (int rc = ProductWithInverse(sum.data(), difference.data(), n, true, product)) return rc;
  return Finish(target, source, std::move(product));
}

namespace {

// The numbers are the row and column positions in kRoutes and must change together with it. A
// value cast from some other letter gives -1, which netparam_convert refuses.
int KindIndex(NetworkParamKind kind) {
  switch (kind) {
    case NetworkParamKind::S:
      return 0;
    case NetworkParamKind::Y:
      return 1;
    case NetworkParamKind::Z:
      return 2;
    case NetworkParamKind::H:
      return 3;
    case NetworkParamKind::G:
      return 4;
    case NetworkParamKind::A:
      return 5;
    case NetworkParamKind::T:
      return 6;
  }
  return -1;
}

// Slots a route leaves out are null, and the first null ends the route. A longer route would need
// a larger array.
struct Route {
  NetworkParamConversion steps[3];
};

constexpr NetworkParamConversion s_y = netparam_s_to_y, s_z = netparam_s_to_z, y_s = netparam_y_to_s,
                                 z_s = netparam_z_to_s, inv = netparam_invert, p1 = netparam_port1_inverse,
                                 a_y = netparam_a_to_y, t_y = netparam_t_to_y, y_a = netparam_y_to_a,
                                 y_t = netparam_y_to_t;

// Y is the hub: S, A and T pass through it; Z, H and G are one inversion or
// one partial inversion from Y or from each other. Rows: from; columns: to,
// both in the order S Y Z H G A T.
const Route kRoutes[7][7] = {
    {{}, {s_y}, {s_z}, {s_y, p1}, {s_y, p1, inv}, {s_y, y_a}, {s_y, y_t}},
    {{y_s}, {}, {inv}, {p1}, {p1, inv}, {y_a}, {y_t}},
    {{z_s}, {inv}, {}, {p1, inv}, {p1}, {inv, y_a}, {inv, y_t}},
    {{p1, y_s}, {p1}, {p1, inv}, {}, {inv}, {p1, y_a}, {p1, y_t}},
    {{p1, inv, y_s}, {p1, inv}, {p1}, {inv}, {}, {p1, inv, y_a}, {p1, inv, y_t}},
    {{a_y, y_s}, {a_y}, {a_y, inv}, {a_y, p1}, {a_y, p1, inv}, {}, {a_y, y_t}},
    {{t_y, y_s}, {t_y}, {t_y, inv}, {t_y, p1}, {t_y, p1, inv}, {t_y, y_a}, {}},
};

// Only the upper limit is tested for H and G; CheckPoint has already refused port counts below 1.
bool KindFitsPorts(NetworkParamKind kind, int ports) {
  if (kind == NetworkParamKind::A || kind == NetworkParamKind::T) return ports == 2;
  if (kind == NetworkParamKind::H || kind == NetworkParamKind::G) return ports <= 2;
  return true;
}

}  // namespace

int netparam_convert(const NPortDevice& device, NetworkParamKind from, NetworkParamKind to,
                     NetworkParamPoint& target, const NetworkParamPoint& source) {
  int f = KindIndex(from), t = KindIndex(to);
  if (f < 0 || t < 0) return kErrInvalidArgument;
  if (int rc = CheckPoint(device, source)) return rc;
  if (!KindFitsPorts(from, device.portCount) || !KindFitsPorts(to, device.portCount))
    return kErrInvalidArgument;
  // Reached only after the checks, so even a plain copy needs a matrix of the right size and a
  // port count that suits the kind.
  if (f == t) {
    target = source;
    return 0;
  }
  // Steps run on local points, so an error in a later step does not leave target half converted.
  // Example: S to G runs s_y, p1 and inv, and current holds S, Y, H and finally G.
  NetworkParamPoint current = source;
  for (NetworkParamConversion step : kRoutes[f][t].steps) {
    if (!step) break;
    NetworkParamPoint next;
    if (int rc = step(device, next, current)) return rc;
    current = std::move(next);
  }
  target = std::move(current);
  return 0;
}

}  // namespace orvx
