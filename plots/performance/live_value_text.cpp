#include "plots/performance/live_value_text.h"

#include "circuit/file/performance_functions.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/profile/number_format.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "plots/performance/performance_call.h"

namespace orvx {

namespace {
bool IsPerformanceCall(int op) { return op >= kOpPerformanceFirst && op <= kOpPerformanceLast; }

std::string Joined(const char* name, const std::string& value) {
  if (!name || !*name) return value;
  return std::string(name) + "=" + value;
}
}  // namespace

int FindPerformanceFunction(const CRPNHeader& compiled, int* curve) {
  const std::vector<const RPNNode*> nodes = compiled.Nodes();
  int calls = 0;
  for (const RPNNode* node : nodes) calls += IsPerformanceCall(node->op);
  if (calls == 1 && !nodes.empty() && nodes.front()->op == kOpWaveformRef &&
      IsPerformanceCall(nodes.back()->op)) {
    if (curve) *curve = static_cast<int>(nodes.front()->index >> 1);
    return nodes.back()->op - kOpPerformanceFirst;
  }
  for (const RPNNode* node : nodes)
    if (node->op == kOpWaveformRef) {
      if (curve) *curve = static_cast<int>(node->index >> 1);
      break;
    }
  return -1;
}

int MarkerKindOf(int function) {
  const PerformanceFunctionDef* row = function >= 0 ? PerformanceFunctionAt(function) : nullptr;
  return row ? row->tagKind : kMarkerText;
}

int FormatMeasurementValue(CRPNHeader& compiled, std::string* text, int branch, int function, int* markerKind,
                           const char* name, bool evaluate, int* code, const std::string& error,
                           MeasurementPoints* points, const FormatSpec& format, bool quiet, double* value) {
  compiled.caseIndex = branch;
  double result = 0;
  std::string valueText;
  bool haveValue = false;
  if (evaluate) {
    // The function's two points come back through the header's result
    // slots (X as the real, Y as the imaginary part).
    ComplexValue total, first, second;
    void* const kept1 = compiled.auxResult1;
    void* const kept2 = compiled.auxResult2;
    compiled.auxResult1 = &first;
    compiled.auxResult2 = &second;
    *code = compiled.gettotal(GetThreadRecord(), &total);
    compiled.auxResult1 = kept1;
    compiled.auxResult2 = kept2;
    if (*code == 0) {
      haveValue = true;
      result = total.re;
      if (function >= 0 && points) {
        MeasurementPoints p{first.re, first.im, second.re, second.im};
        if (function == kPerfYRange) p = {first.im, first.re, second.im, second.re};
        *points = p;
      }
      valueText = FormatPerformanceResult(result, nullptr, function, format).substr(0, kLiveValueTextLimit);
    }
  }
  if (!haveValue) {
    if (markerKind) *markerKind = kMarkerText;
    if (*code != 0 && *code != kErrAlreadyReported && !compiled.errorText.empty())
      valueText = compiled.errorText.substr(0, kLiveValueTextLimit);
    if (quiet) {
      if (valueText == "Not found") valueText.clear();
    } else if (valueText.empty()) {
      valueText = "No Value";
    }
    result = 0;
  }
  std::string shown = Joined(name, valueText);
  if (!error.empty()) {
    shown = Joined(name, error.substr(0, kLiveValueTextLimit));
    result = 0;
  }
  if (text) *text = shown;
  if (value) *value = result;
  compiled.errorText.clear();
  return *code;
}

}  // namespace orvx
