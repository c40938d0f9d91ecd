// What a compile asks of the plot document its expression belongs to: the
// cursor records, the curves of the plot (their X and Y texts), the stored
// waveforms of earlier stepping cases, the loop-gain method and the
// measurements. The plot layer implements it for an analysis plot; the
// headless default has no cursors, curves or measurements and lets nothing
// be added.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;
class CRPNHeader;

// The cursor position a cursor curve keeps.
struct ExprCursorRecord {
  double x = 0;
  double y = 0;
};

// The X and Y expression texts of a curve and where it belongs.
struct ExprCurveText {
  std::string x;
  std::string y;
  int plotGroup = 0;
  int page = 0;
  bool usable = true;  // usable by the current simulation thread
};

// An entry of an expression's data list: a file and a column or curve name.
struct ExprDataEntry {
  std::string file;
  std::string column;
};

class IExprPlot {
 public:
  virtual ~IExprPlot() = default;
  // Document kind (7: the single-curve kind) and analysis kind; -1 none.
  virtual int DocumentKind() { return -1; }
  virtual int AnalysisKind() { return -1; }
  // Cursor records: the two cursor curves (side 0 left, 1 right) when the
  // document's cursor flag is set, else null; the single embedded record of
  // a kind-7 document.
  virtual ExprCursorRecord* CursorCurve(int /*side*/) { return nullptr; }
  virtual ExprCursorRecord* EmbeddedCursor() { return nullptr; }
  // Curves in list order.
  virtual int CurveCount() { return 0; }
  virtual ExprCurveText Curve(int /*index*/) { return {}; }
  // Adds a curve with that Y text (its two state flags set); its index, or
  // -1 when it cannot.
  virtual int AddCurve(std::string_view /*yText*/) { return -1; }
  // Binds the curve's result for the thread to the expression being
  // compiled.
  virtual void BindCurve(int /*index*/, CThread* /*thread*/) {}
  // The value a waveform reference "[curve][record]" of the axis (0 X, 1 Y)
  // reads (a complex value the plot sets before each point); null when the
  // curve has no such record.
  virtual void* DataReferenceValue(int /*curve*/, int /*axis*/, int /*record*/) { return nullptr; }
  // Registers a stored waveform with that text; its index, or -1.
  virtual int RegisterStoredWaveform(std::string_view /*text*/) { return -1; }
  // The stability analysis's loop-gain method ("Tian", "Middlebrook").
  virtual std::string LoopGainMethod() { return {}; }
  // The program-wide switch that lets curve references add curves, and the
  // context being in its adding state.
  virtual bool AddingSwitch() { return true; }
  virtual bool ContextAdding() { return false; }
  // Measurement results by name for a case (-1: the base case), of that
  // measurement number (-1: any); index or -1.
  virtual int FindMeasureResult(std::string_view /*name*/, int /*caseIndex*/, int /*number*/) { return -1; }
  // The number of the measurement result of that name (its 'MeasureN'
  // prefix), or -1.
  virtual int MeasureNumber(std::string_view /*name*/) { return -1; }
  // A measurement definition of that name for the case (-1 any) taking that
  // many arguments (-1 any).
  virtual bool HasMeasureDefinition(std::string_view /*name*/, int /*caseIndex*/, int /*argumentCount*/) {
    return false;
  }
  // The instance of the definition with these arguments, made when there is
  // none; its index, or -1.
  virtual int MeasureInstance(std::string_view /*name*/, const std::vector<std::string>& /*arguments*/) {
    return -1;
  }
  // The compiled X (which 0) or Y (1) expression of a curve; null when none.
  virtual CRPNHeader* CurveExpression(int /*index*/, int /*which*/) { return nullptr; }
  // A sub-expression compiled for a curve argument of a stability plot,
  // handed to the performance machinery.
  virtual void RegisterPerformanceExpression(CRPNHeader& /*expression*/) {}
  // The performance machinery binds a Bode curve reference (curve index
  // times 2 plus 1); 0, or a code with its text in *error.
  virtual int BindBodeCurve(int /*reference*/, std::string* /*error*/) { return 0; }
  // A performance function of that name.
  virtual bool IsPerformanceFunction(std::string_view /*name*/) { return false; }
};

// The headless default.
IExprPlot& NoPlot();

}  // namespace orvx
