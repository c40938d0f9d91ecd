// Compiling measurement texts: the expression compiler's view of the
// measurements (names, block calls), one compiled text per simulation
// context of every per-point text, and the evaluation order worked out from
// the measurements the compiled texts refer to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/measure/measure_run.h"
#include "engine/context/measure_statement.h"
#include "expr/compiler/expr_plot.h"

namespace orvx {

class CRPNHeader;

// Where a per-point text that uses measurement results reads its circuit
// quantities: from curves the run stores at every point, so that the text
// can be evaluated at each stored point after the run, when the results
// are known.
class MeasureCurveLinks {
 public:
  virtual ~MeasureCurveLinks() = default;
  // The curve that stores the quantity's text (made when missing); -1 when
  // there is none.
  virtual int CurveFor(std::string_view text) = 0;
};

// Measurement lookups of the expression compiler while a text of one
// measurement (or of a display formula) is compiled: a name is looked up
// among the measurements of the same instance first, then the global ones;
// a call names a block.
class MeasureExprPlot : public IExprPlot {
 public:
  MeasureExprPlot(CThread& context, int instance, int scope, int silent,
                  MeasureCurveLinks* curves = nullptr) noexcept
      : context_(context), instance_(instance), scope_(scope), silent_(silent), curves_(curves) {}
  // Curve references: every quantity goes to the links (no curve is looked
  // up by its text here, as an AC curve stores only a real part).
  // A quantity of a macro instance's text is named as the top level names it.
  int AddCurve(std::string_view yText) override;
  int FindMeasureResult(std::string_view name, int caseIndex, int number) override;
  int MeasureNumber(std::string_view name) override;
  bool HasMeasureDefinition(std::string_view name, int caseIndex, int argumentCount) override;
  int MeasureInstance(std::string_view name, const std::vector<std::string>& arguments) override;

 private:
  CThread& context_;
  int instance_;
  int scope_;
  int silent_;
  MeasureCurveLinks* curves_;
};

// Compiles a text of measurement `measurement` into target for the context.
// With report false nothing is shown (the ordering's trial compile). With
// curves the circuit quantities of the text become references to the
// curves that store them. 0 or a result code (15055 after the ".Measure"
// report).
int CompileMeasureExpr(CThread& context, int mode, CRPNHeader& target, const std::string& text,
                       int measurement, bool keep, int kind, bool report = true,
                       MeasureCurveLinks* curves = nullptr);
// Creates the slot array (one compiled text per context) when missing and
// compiles the text into the context's slot.
int CompileMeasureSlot(CThread& context, int mode, MeasureSlots& slots, const std::string& text,
                       int measurement, int kind, MeasureCurveLinks* curves = nullptr);
// Compiles every per-point text of every measurement for the context; the
// first failure.
int CompileMeasures(CThread& context, int mode, int kind);
// The measurements a compiled text refers to (each once, in text order).
std::vector<std::uint32_t> MeasureReferences(const CRPNHeader& compiled);
// The texts of a measurement joined with "+" for the ordering's compile.
std::string JoinedMeasureText(const MeasureStatement& m);
// Orders the plot document's measurements by what their compiled texts
// refer to (OrderMeasures with compiled dependencies).
int OrderCompiledMeasures(CThread& context);
// Installs the compile check of measurement texts used while parsing.
void InstallMeasureCompiler();

}  // namespace orvx

namespace orvx {

// Compiled-expression flags: the text refers to a measurement (bit 51), and
// the bit that keeps a curve out of the automatic measurement curves (27).
inline constexpr std::uint64_t kExprUsesMeasurement = 1ULL << 51;
inline constexpr std::uint64_t kExprNoAutoMeasure = 1ULL << 27;

// A curve as the automatic measurement curves see it.
struct AutoMeasureCurve {
  std::string yText;
  bool imported = false;     // an imported waveform
  std::uint64_t yFlags = 0;  // flags of its Y expression compiled in the context
};

// The Y texts of the curves to add for the blocks marked AUTO_ADD (global
// or top scope): "BLOCK(y)" for every computed curve whose Y expression
// neither uses a measurement nor carries kExprNoAutoMeasure, unless a curve
// of the context has that text already; for a context other than 0 only
// texts context 0 has (contextZeroTexts). Each text once, in curve then
// block order.
std::vector<std::string> AutoMeasureCurveTexts(const MeasureLists& lists,
                                               const std::vector<AutoMeasureCurve>& curves, int contextIndex,
                                               const std::vector<std::string>& contextZeroTexts);

}  // namespace orvx
