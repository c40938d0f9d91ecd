#include "expr/analysis_type.h"

#include <atomic>

namespace orvx {
namespace {

std::atomic<int> g_analysisType{kAnalysisKindNone};
std::atomic<double> g_analysisValue{kAnalysisKindNone};
double g_dcMinimum = 0;
double g_dcMaximum = 0;

}  // namespace

int CurrentAnalysisType() { return g_analysisType.load(std::memory_order_acquire); }

double CurrentAnalysisValue() { return g_analysisValue.load(std::memory_order_acquire); }

double& DcSweepMinimum() { return g_dcMinimum; }
double& DcSweepMaximum() { return g_dcMaximum; }

void EqualizeDcSweepLimits() {
  if (g_dcMinimum != g_dcMaximum) return;
  g_dcMinimum = 0;
  g_dcMaximum = 1;
}

void SetCurrentAnalysisType(int type) {
  g_analysisValue.store(type, std::memory_order_release);
  g_analysisType.store(type, std::memory_order_release);
}

}  // namespace orvx
