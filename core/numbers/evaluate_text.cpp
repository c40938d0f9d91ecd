#include "core/numbers/evaluate_text.h"

#include <atomic>
#include <cstdio>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/services.h"

namespace orvx {
namespace {

constexpr std::size_t kDialogFieldLength = 100;

std::atomic<int> g_evaluatingOutsideGeneration{0};

}  // namespace

int EvaluatingOutsideGeneration() { return g_evaluatingOutsideGeneration.load(); }
void SetEvaluatingOutsideGeneration(int value) { g_evaluatingOutsideGeneration.store(value); }

CThread* GetGlobalSettings() { return Services::Expressions().GlobalSettings(); }

std::optional<std::string> EvaluateText(double result[2], const char* text, CThread* context,
                                        int throwOnError, int exprFlags) {
  IExpressionService& expr = Services::Expressions();
  result[0] = result[1] = 0;
  if (context) expr.ClearEvaluationHandle(context);
  if (!text) return std::nullopt;
  int error = 0, trailingC = 0;
  double value = ParseNumber(text, &error, nullptr, &trailingC);
  if (!error) {
    result[0] = value;
    if (context) expr.SetTrailingC(context, trailingC);
    return std::nullopt;
  }
  CThread* ctx = context ? context : expr.CurrentCircuitContext();
  if (!ctx) ctx = expr.GlobalSettings();
  if (ctx) expr.SetTrailingC(ctx, trailingC);
  ExpressionOutcome out = expr.Evaluate(ctx, text, kExprMaskField, kExprMaskCommon, exprFlags ? 1 : 0);
  if (out.code != 0) {
    if (ctx) expr.ClearEvaluationHandle(ctx);
    if (throwOnError) throw CNewError{text, out.error, out.errorStart, out.errorEnd};
    return out.error;
  }
  result[0] = out.value[0];
  result[1] = out.value[1];
  return std::nullopt;
}

double EvaluateTextValue(const char* text, CThread* context) {
  double result[2];
  EvaluateText(result, text, context, 0, 0);
  return result[0];
}

double EvaluateTextWithResult(const char* text, std::string* errorOut, CThread* context, int exprFlags) {
  double result[2];
  std::optional<std::string> error = EvaluateText(result, text, context, 0, exprFlags);
  if (errorOut) *errorOut = error.value_or(std::string());
  return result[0];
}

double EvaluateTextDefault(const char* text, std::string* errorOut) {
  return EvaluateTextWithResult(text, errorOut, GetGlobalSettings(), 0);
}

namespace {
double EvaluateExpandedInContext(const char* text, std::string* errorOut, CThread* context, int section,
                                 int row, int exprFlags, bool wholeExpression) {
  int previous = EvaluatingOutsideGeneration();
  SetEvaluatingOutsideGeneration(1);
  double value = 0;
  if (errorOut) errorOut->clear();
  if (context && text) {
    IExpressionService& expr = Services::Expressions();
    bool sectionGiven = section != -1 && row == 1;
    int use = sectionGiven ? section : expr.CurrentSection(context);
    std::string expanded;
    int code = wholeExpression ? expr.SubstituteExpression(context, use, row, text, &expanded)
                               : expr.Substitute(context, use, row, text, &expanded);
    if (code != 0) {
      if (errorOut) *errorOut = LoadStringAlloc(code);
    } else {
      value = EvaluateTextWithResult(expanded.c_str(), errorOut, context, exprFlags);
    }
  } else {
    value = EvaluateTextWithResult(text, errorOut, context, exprFlags);
  }
  SetEvaluatingOutsideGeneration(previous);
  return value;
}
}  // namespace

double EvaluateTextInContext(const char* text, std::string* errorOut, CThread* context, int section, int row,
                             int exprFlags) {
  return EvaluateExpandedInContext(text, errorOut, context, section, row, exprFlags, false);
}

double EvaluateExpressionInContext(const char* text, std::string* errorOut, CThread* context, int section,
                                   int row, int exprFlags) {
  return EvaluateExpandedInContext(text, errorOut, context, section, row, exprFlags, true);
}

int EvaluateTextConstant(CThread* context, const char* text, int row, double result[2]) {
  result[0] = result[1] = 0;
  if (!text) return 0;
  IExpressionService& expr = Services::Expressions();
  std::string expanded = text;
  if (row != -1 && expr.Substitute(context, expr.CurrentSection(context), row, text, &expanded) != 0)
    return 0;
  int error = 0;
  double value = ParseNumber(expanded.c_str(), &error);
  if (!error) {
    result[0] = value;
    return 1;
  }
  ExpressionOutcome out = expr.Evaluate(context, expanded, kExprMaskField, kExprMaskCommon, 0);
  if (out.code != 0) return 0;
  if ((out.dependencies & kExprNonConstantBits) || out.runtime) return 0;
  result[0] = out.value[0];
  result[1] = out.value[1];
  return 1;
}

int EvaluateTextForRun(CThread* context, const char* text, double* value, int* runDependent,
                       std::string* errorOut) {
  *runDependent = 0;
  *value = 0;
  if (!text) return 0;
  int error = 0;
  double number = ParseNumber(text, &error);
  if (!error) {
    *value = number;
    return 0;
  }
  ExpressionOutcome out = Services::Expressions().Evaluate(context, text, kExprMaskRun, kExprMaskCommon, 0);
  if (out.code == 0) {
    *value = out.value[0];
    *runDependent = (out.dependencies & kExprRunBits) || out.runtime ? 1 : 0;
    return 0;
  }
  if (errorOut && !out.error.empty()) {
    *errorOut = out.error;
    return kErrMessageReady;
  }
  return out.code;
}

double ReadDlgItemReal(CWnd* dialog, int controlId, std::string* errorOut) {
  std::string text = Services::Dialogs().GetItemText(dialog, controlId).substr(0, kDialogFieldLength);
  return EvaluateTextWithResult(text.c_str(), errorOut, Services::Expressions().CurrentCircuitContext(), 0);
}

void ReadDlgItemRealInRange(CWnd* dialog, double* value, int controlId, double min, double max) {
  std::string error;
  double v = ReadDlgItemReal(dialog, controlId, &error);
  if (error.empty() && v >= min && v <= max) *value = v;
  char shown[40];
  std::snprintf(shown, sizeof shown, "%.17g", *value);
  std::string text = shown;
  PadExponentDigits(text);
  Services::Dialogs().SetItemText(dialog, controlId, text);
}

void ReadDlgItemIntInRange(CWnd* dialog, int* value, int controlId, int min, int max) {
  std::string error;
  double v = ReadDlgItemReal(dialog, controlId, &error);
  int n = ClampToInt(v);
  if (error.empty() && n >= min && n <= max) *value = n;
  Services::Dialogs().SetItemText(dialog, controlId, std::to_string(*value));
}

}  // namespace orvx
