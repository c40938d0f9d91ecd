// Conversions of one frequency point of an N-port between the seven kinds of
// network parameters (S, Y, Z, H, G, A, T) at one real reference resistance
// shared by all ports, and the complex-matrix inversion they need.
//
// Matrices are n x n, row-major: cell (i, j) at index i * n + j, so a
// two-port holds p11, p12, p21, p22. S = (Z - R I)(Z + R I)^-1; H and G are
// the hybrid and inverse hybrid parameters; A = [[A, B], [C, D]] the chain
// parameters with V1 = A V2 - B I2, I1 = C V2 - D I2; T the inverse chain
// parameters with V2 = T11 V1 - T12 I1, I2 = T21 V1 - T22 I1.
//
// Every conversion returns 0 or a result code and, on failure, leaves the
// target point untouched: 15972 for a request without a formula (A or T with
// other than two ports, H or G with more than two, a reference resistance
// that is not positive, a matrix of the wrong size), 15051 for a singular
// matrix, 15055 after reporting 15002 when memory ran out.
#pragma once

#include <vector>

#include "core/math/complex_value.h"

namespace orvx {

// The two values of an N-port device that the conversions read.
struct NPortDevice {
  int portCount = 0;
  double referenceResistance = 50.0;  // ohms, the same at every port
};

struct NetworkParamPoint {
  double frequency = 0;              // hertz
  std::vector<ComplexValue> matrix;  // portCount * portCount cells
};

// One of the letters "SYZHGAT".
enum class NetworkParamKind : char { S = 'S', Y = 'Y', Z = 'Z', H = 'H', G = 'G', A = 'A', T = 'T' };

// Converts source (of kind from) to kind to; the target gets the source's
// frequency. The same kind on both sides is a plain copy.
int netparam_convert(const NPortDevice& device, NetworkParamKind from, NetworkParamKind to,
                     NetworkParamPoint& target, const NetworkParamPoint& source);

// The primitive conversions the routes are made of.
using NetworkParamConversion = int (*)(const NPortDevice&, NetworkParamPoint&, const NetworkParamPoint&);
int netparam_invert(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_port1_inverse(const NPortDevice& device, NetworkParamPoint& target,
                           const NetworkParamPoint& source);
int netparam_a_to_y(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_t_to_y(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_y_to_a(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_y_to_t(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_s_to_y(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_s_to_z(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_y_to_s(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);
int netparam_z_to_s(const NPortDevice& device, NetworkParamPoint& target, const NetworkParamPoint& source);

// Every cell divided or multiplied by the reference resistance.
void netparam_divide_by_reference(const NPortDevice& device, NetworkParamPoint& point);
void netparam_multiply_by_reference(const NPortDevice& device, NetworkParamPoint& point);

// Matrix helpers (n x n unless said otherwise; result must not be an input).
// result = source^-1 through the 2n x 2n real form; 0, 15051 or 15055.
int cmatrix_invert(const ComplexValue* source, int n, ComplexValue* result);
void cmatrix_multiply(const ComplexValue* left, const ComplexValue* right, int rows, int inner, int columns,
                      ComplexValue* result);
void cmatrix_identity_plus(const ComplexValue* m, int n, ComplexValue* result);
void cmatrix_identity_minus(const ComplexValue* m, int n, ComplexValue* result);
void cmatrix_plus_scalar(const ComplexValue* m, int n, ComplexValue* result, double d);
void cmatrix_scalar_minus(const ComplexValue* m, int n, ComplexValue* result, double d);
// Gauss-Jordan inversion with full pivoting of an N x N real matrix into
// result; 0, 15051 (no pivot: result untouched) or 15055.
int rmatrix_gauss_jordan(const double* source, int n, double* result);

}  // namespace orvx
