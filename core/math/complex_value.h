// Complex values for AC analysis, the expression language and the result
// windows. Two rules hold throughout: a value whose imaginary part is exactly
// zero (or not a number) is real and takes a real path, so real work keeps an
// imaginary part of exactly zero; and nothing divides by zero (fixed
// replacements, exponentials through limited_exp), so results stay finite.
#pragma once

namespace orvx {

struct ComplexValue {
  double re = 0;
  double im = 0;
};

inline bool complex_is_real(const ComplexValue& z) { return !(z.im < 0 || z.im > 0); }

// Arithmetic; the two-argument forms work in place on the first argument.
void complex_add(ComplexValue& a, const ComplexValue& b);
void complex_sub(ComplexValue& a, const ComplexValue& b);
void complex_mul(ComplexValue& a, const ComplexValue& b);
void complex_div(ComplexValue& a, const ComplexValue& b);                                       // guarded
void complex_quotient(ComplexValue& result, const ComplexValue& num, const ComplexValue& den);  // guarded
void complex_scale(ComplexValue& a, double x);
void complex_div_real(ComplexValue& a, double x);                                 // not guarded
void complex_div_real_to(ComplexValue& result, const ComplexValue& z, double x);  // not guarded
void real_over_complex(ComplexValue& result, double x, const ComplexValue& z);    // guarded
void complex_reciprocal(ComplexValue& z);                                         // guarded
// result = a op b for op '+', '-', '*', '/' (the quotient not guarded).
void complex_apply_op(const ComplexValue& a, char op, const ComplexValue& b, ComplexValue& result);

// Magnitude, phase and levels.
double complex_abs(double re, double im);  // no intermediate overflow
void complex_set_abs(ComplexValue& result, double re, double im);
double complex_mag(const ComplexValue& z);
double complex_real_or_mag(const ComplexValue& z);  // the signed real part of a real z
double complex_phase(double im, double re);         // radians; 0 for a zero value
double complex_phase_deg(const ComplexValue& z);
double complex_db(const ComplexValue& z);                       // never below -1000
void complex_dbm(ComplexValue& result, const ComplexValue& z);  // level of a magnitude in watts

// Smith-chart maps between a normalized impedance and a reflection coefficient.
void reflection_to_impedance(ComplexValue& result, const ComplexValue& g);
void impedance_to_reflection(ComplexValue& result, const ComplexValue& z);

// Elementary functions (in place on z unless a result is named).
void complex_exp(ComplexValue& result, const ComplexValue& z);
void complex_ln(ComplexValue& z);
void complex_sqrt(ComplexValue& result, const ComplexValue& z);
void complex_pow(ComplexValue& result, const ComplexValue& base, const ComplexValue& exponent);
void complex_pow_real(ComplexValue& result, const ComplexValue& base, double x);

void complex_sin(ComplexValue& z);
void complex_cos(ComplexValue& z);
void complex_tan(ComplexValue& z);
void complex_cot(ComplexValue& z);
void complex_sec(ComplexValue& z);
void complex_csc(ComplexValue& z);
void complex_sinh(ComplexValue& z);
void complex_cosh(ComplexValue& z);
void complex_tanh(ComplexValue& z);
void complex_coth(ComplexValue& z);
void complex_sech(ComplexValue& z);
void complex_csch(ComplexValue& z);
void complex_asin(ComplexValue& z);
void complex_acos(ComplexValue& z);
void complex_atan(ComplexValue& z);
void complex_acot(ComplexValue& z);
void complex_asec(ComplexValue& z);
void complex_acsc(ComplexValue& z);
void complex_asinh(ComplexValue& z);
void complex_acosh(ComplexValue& z);
void complex_atanh(ComplexValue& z);
void complex_acoth(ComplexValue& z);
void complex_asech(ComplexValue& z);
void complex_acsch(ComplexValue& z);

// Shared cores, selected by the expression language's opcodes.
enum ComplexFunctionOpcode {
  kOpAtan = 588,
  kOpSinh = 592,
  kOpCosh = 593,
  kOpTanh = 594,
  kOpCoth = 595,
  kOpAsinh = 598,
  kOpAcosh = 599,
  kOpAtanh = 600,
};
void complex_hyperbolic(ComplexValue& z, int which);
void complex_asinh_acosh(ComplexValue& z, int which);
void complex_atan_core(ComplexValue& z, int which);
void complex_ln_snap(ComplexValue& z);
void complex_sqrt_snap(ComplexValue& z);

}  // namespace orvx
