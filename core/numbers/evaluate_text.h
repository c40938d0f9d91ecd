// A field's text to a value: a plain engineering number first, else an
// expression of the expression language evaluated in a simulation context.
// Dialog fields are read the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvx {

class CThread;
class CWnd;

// Option masks with which field texts are compiled, and for a run.
inline constexpr unsigned kExprMaskField = 256;
inline constexpr unsigned kExprMaskRun = 128;
inline constexpr unsigned kExprMaskCommon = 2048;
// Dependency bits: any of these makes an expression non-constant; any of the
// run bits makes it depend on the run (the two classes netlist generation
// watches).
inline constexpr std::uint64_t kExprNonConstantBits = 0x15077ecc6b3e7fULL;
inline constexpr std::uint64_t kExprRunBits = 0x200400000000ULL | 0x2000000040000ULL;
// The kind of TEMP and TEMPER (the run temperature in degrees Celsius).
inline constexpr std::uint64_t kExprTemperatureBit = 0x40000ULL;

// Thrown by EvaluateText when asked to: the text, the compiler's message and
// the error span in the text.
struct CNewError {
  std::string text;
  std::string message;
  int errorStart = 0;
  int errorEnd = 0;
};

// result = the complex value; the error text, or nothing on success. With
// throwOnError an error throws CNewError instead.
std::optional<std::string> EvaluateText(double result[2], const char* text, CThread* context,
                                        int throwOnError, int exprFlags);
double EvaluateTextValue(const char* text, CThread* context);
// The error text goes to *errorOut (dropped when errorOut is null).
double EvaluateTextWithResult(const char* text, std::string* errorOut, CThread* context, int exprFlags);
// Evaluated in the program-wide settings record.
double EvaluateTextDefault(const char* text, std::string* errorOut);
// Expanded through a section's definitions first (the context's current
// section unless section is given with row 1).
double EvaluateTextInContext(const char* text, std::string* errorOut, CThread* context, int section, int row,
                             int exprFlags);
// The same for a text that is an expression as a whole (a condition): it
// is expanded as inside braces, so `.PARAM` names are seen in it.
double EvaluateExpressionInContext(const char* text, std::string* errorOut, CThread* context, int section,
                                   int row, int exprFlags);
// 1 when the text is a number or an expression without run-time
// dependencies, with its value in result; else 0 (result 0).
int EvaluateTextConstant(CThread* context, const char* text, int row, double result[2]);
// 0 with the value (runDependent = 1 when it depends on the run); on failure
// 15060 with the error text when errorOut is given, else the compiler's code.
int EvaluateTextForRun(CThread* context, const char* text, double* value, int* runDependent,
                       std::string* errorOut);

// Set while a text is evaluated outside circuit generation: definition
// lookups then keep no error location and report to the document's message
// text instead of a dialog.
int EvaluatingOutsideGeneration();
void SetEvaluatingOutsideGeneration(int value);

// The program-wide settings record used where no circuit context applies.
CThread* GetGlobalSettings();

// Dialog fields (at most 100 characters read), evaluated in the current
// circuit's context.
double ReadDlgItemReal(CWnd* dialog, int controlId, std::string* errorOut);
// *value = the field's value when it evaluates within [min, max]; the field
// then shows "%.17g" of *value either way.
void ReadDlgItemRealInRange(CWnd* dialog, double* value, int controlId, double min, double max);
void ReadDlgItemIntInRange(CWnd* dialog, int* value, int controlId, int min, int max);

}  // namespace orvx
