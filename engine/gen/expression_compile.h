// Device values given as expressions are compiled once per generation into
// the compiled form the device families evaluate at every load: function
// and Laplace sources, resistors, capacitors and inductors with expression
// values, sample-and-hold devices, cores, mutual inductances, timers, source
// triggers and lossy-line parameters. Capacitance and inductance are derived
// from CHARGE and FLUX texts, and the partial derivatives of function-source
// expressions are prepared for the Newton iteration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;
class CDevice;
class CLossyLineRecord;
class CRPNHeader;
struct DrawingItem;
struct RecordExpression;

inline constexpr int kMsgDerivedValue = 10592;
inline constexpr int kMsgChargeWithoutVoltage = 10837;
inline constexpr int kMsgFluxWithoutCurrent = 10843;
inline constexpr int kMsgLaplaceSymbols = 10870;
inline constexpr int kMsgLineFrequencyDependent = 10827;
inline constexpr int kMsgAcStoredCurrent = 10593;
// Codes of the differentiation service: the compiler's own message is in
// the text (870), or the derivative cannot be formed (10591).
inline constexpr int kErrDerivativeMessage = 870;
inline constexpr int kErrNoDerivative = 10591;

// The only usage bits a Laplace transfer expression may carry: S, the
// frequency names and functions that keep their argument's unit.
inline constexpr unsigned long long kLaplaceUsageBits = 0x1000ULL | 0x2000ULL | 0x100000000ULL;
// Usage bit of expressions that must be evaluated again during the run.
inline constexpr unsigned long long kReevaluateBit = 0x200000ULL;

// Symbolic differentiation belongs to the device layer, which registers it.
// Without it, capacitance and inductance are not derived from CHARGE and
// FLUX (the expansion's DDT source carries the part), and function sources
// use numeric derivatives.
struct DerivativeServices {
  // The derivative of the text with respect to the variable name, as text:
  // 0, 870 (the compiler's message in *out) or 10591.
  int (*differentiateText)(CThread& context, std::string_view text, std::string_view variable,
                           std::string* out) = nullptr;
  // The compiled partial derivative of the expression with respect to the
  // solution entry at `variable`: 0, 870 or 10591 when it cannot be formed,
  // another code on error.
  int (*buildPartialDerivative)(CThread& context, const CRPNHeader& expression, CRPNHeader& target,
                                const double* variable, int level) = nullptr;
};
void RegisterDerivativeServices(const DerivativeServices& services);
DerivativeServices GetDerivativeServices();

// How one value is compiled.
struct ValueCompileOptions {
  DrawingItem* part = nullptr;
  bool ac = false;            // the AC switch of the compile
  double* constant = nullptr;  // a constant goes here and the holder stays empty
  int mode = -1;               // analysis mode bits; -1: the bit of the context's analysis kind
  bool insertProbes = false;   // the probe-insertion pass of the early function-source compile
  bool readProbes = false;     // stored-only currents read the probes that pass made
};

// Compiles the text into the holder (its text is kept). The first error of
// a generation wins in *result; after an error nothing more is compiled
// unless the error window collects. Returns 1 when the expression must be
// evaluated again during the run (its usage carries kReevaluateBit).
int CompileValueExpression(CThread& context, RecordExpression& holder, std::string_view text,
                           const ValueCompileOptions& options, int* result);
// CompileValueExpressionOf: an expression of a statement rather than of a
// device (the .WARNING conditions, limit fields), compiled in the scope
// `level` for the context's analysis. With partPatterns a part may be named
// by a pattern ending in "@" (the header keeps the pattern met). The
// compiled expression, owned by the caller, or null: nothing to compile
// (*code 0; so also in netlist export), 15002, or 15055 after the
// compiler's report. With collectReferences the header keeps the parts and
// nodes the expression names.
CRPNHeader* CompileValueExpressionOf(CThread& context, std::string_view text, int level, bool partPatterns,
                                     int* code, bool collectReferences = false);
// Frees the compiled form a holder keeps.
void ClearCompiledExpression(RecordExpression& holder);
// The text compiles for the part and reads no circuit quantity (voltages,
// currents, charges and the like): the value can stay the part's own.
bool CompilesWithoutCircuitQuantities(CThread& context, std::string_view text, DrawingItem* part);

// Every device expression in the fixed order; *result is the running
// result (kept when already set). Returns the result.
int CompileDeviceExpressions(CThread& context, int* result);
// Before the analysis-wide passes: the transient (and in AC-type analyses
// the AC) expressions of the function sources, so the current probes they
// ask for are made; stops at the first failure.
int CompileFunctionSourceExpressions(CThread& context);

// When the value text is empty and a CHARGE (letter 'V') or FLUX ('I') text
// is given: its derivative with respect to V or I of the part's own name
// becomes the value text. A text without that reference gives `message`
// (10837 or 10843); a derivative that cannot be formed 10592. 0 or 15055.
int DeriveValueFromChargeOrFlux(CThread& context, CDevice& device, std::string& valueText,
                                const std::string& chargeOrFlux, char letter, int message);

// A lossy-line parameter given as an expression (state 2) is compiled; a
// constant makes it state 1 and the line's values are applied again. A
// frequency-dependent parameter in a transient-type analysis warns 10827.
int CompileLossyLineParameter(CThread& context, CLossyLineRecord& line, int index);
// State 1 copies the parameter's value into the line's working values,
// state 2 stores 1.0 there (the run evaluates the expression). 0.
int ApplyLossyLineParameters(CLossyLineRecord& line);
// Parameter states and flags kept in LineParameterRecord::values.
inline constexpr int kLineStateSlot = 0, kLineFlagsSlot = 1;
inline constexpr int kLineConstant = 1, kLineExpression = 2;
inline constexpr int kLineFrequencyDependent = 0x3000;

// The derivative mode of every function source and the partial derivatives
// of its transient expression, one per solution entry it reads; the entries
// its AC expression reads. 0, 15002 or the code of a failed derivative.
int PrepareFunctionDerivatives(CThread& context);
// Marks in flags (size equations + 1) the solution entries the compiled
// expression reads, sub-expressions included; the count of new marks.
int CollectReadEquations(const CThread& context, std::vector<int>& flags, const CRPNHeader& expression,
                         int equationCount);

// Registers the post-expansion passes (compilation, fix-ups, topology
// checks) with the generation driver.
void InstallPostExpansionPasses();

}  // namespace orvx
