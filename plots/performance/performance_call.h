// One call of a performance function: its record, its text form (written
// with values or with the texts as typed, and read back), the program-wide
// current call every performance dialog starts from, the defaults offered
// for a function on a curve, the compilation of the call's condition and
// the text of a result.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvx {

class CAPDoc;
class CG2DDoc;
class CRPNHeader;
struct FormatSpec;
struct PlotWaveform;

struct PerformanceFunctionCall {
  int code = 3;   // 0..26 table row; 1000 + i measurement result i; -1 unknown name
  int curve = 0;  // index of the curve in the plot document
  std::string curveName;  // empty: none
  // Only points where it is non-zero take part; "1" means all points. Kept
  // whole, however long: a cut condition would be evaluated wrongly.
  std::string condition = "1";
  double value[3] = {1, 1, 2};
  std::string text[3];

  // Code 3 (Peak_Y), curve 0, no curve name, condition "1", values 1, 1, 2,
  // empty texts.
  void Init();
  void Free();

  // Fills the call from its text form; without "(" the call is unchanged.
  // The text is taken upper-cased. With a document the curve index is that
  // of the first curve of that name (0 when none).
  static void Parse(PerformanceFunctionCall& call, std::string_view text, const CAPDoc* document);
  // Text form with "%.8g" of the values where a text is empty. Measurement
  // results (codes from 1000) give their name, from the document or else
  // the current plot document; other codes outside the table give "".
  static std::string& Format(const PerformanceFunctionCall& call, std::string& out,
                             const CG2DDoc* document = nullptr);
  // Text form with the parameter texts as typed (empty ones too). A code
  // that names nothing (also a measurement index past the document's list)
  // gives an empty text.
  static std::string& FormatTexts(const PerformanceFunctionCall& call, std::string& out,
                                  const CG2DDoc* document = nullptr);
};

// The call every performance dialog starts from and leaves its choice in.
PerformanceFunctionCall& CurrentPerformanceCall();

// The next argument of a call text from *at: up to the first comma outside
// parentheses and braces (skipped), or up to an unbalanced ")" or "}".
std::string CutCallArgument(std::string_view text, std::size_t* at);

// Defaults of the page's default button for function code on curve (an
// index of the document's curves, -1 none): condition "1"; the range
// functions take the analysis's range keywords, the level functions
// levels at 20 %, 50 % and 80 % of the curve's extents.
void DefaultPerformanceParameters(const CAPDoc* document, std::string& condition, std::string& text1,
                                  std::string& text2, std::string& text3, int code, int curve);

// Compiles the call's condition into compiled for the current analysis; 0,
// or the compiler's code after it reported.
int CompilePerformanceCondition(const PerformanceFunctionCall& call, CRPNHeader& compiled);

// The result value as text: the state letter for Y_Level on a digital
// curve, else FormatNumber with the format's digits and letter (flags 514).
std::string FormatPerformanceResult(double value, const PlotWaveform* curve, int code, const FormatSpec& format);

// Copies the texts of the page's parameter edits (one per parameter name of
// the call's function; nothing for measurement results) into the plot
// document's remembered texts of that function.
void SavePerformanceParameterTexts(CG2DDoc& plot, const PerformanceFunctionCall& call, const std::string* texts);

// The curve of the current call: the Y expression of the first plot row of
// the current plot document whose plot number begins with a digit, or
// defaultText; the active curve's name; the current call's curve name when
// the document has it, else its first curve, else the first plotted row
// ("?" without a plot document).
std::string FirstPlottedRowExpression(const char* defaultText);
// Where the first plotted row comes from: the plot document's limits
// (registered by their owner; none: the default text).
void SetFirstPlottedRowSource(std::function<std::string(const CG2DDoc&)> source);
void SetCurrentPerformanceCurve();
std::string CurrentPerformanceCurveName();
// The text a performance plot's curve definition gets when it has none:
// the current call on the current curve, its function replaced by Peak_Y
// where the analysis does not allow it. Distortion plots keep their own.
bool SetDefaultPerformanceText(std::string& definitionText, int plotAnalysisKind);

}  // namespace orvx
