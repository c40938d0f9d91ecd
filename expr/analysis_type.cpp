#include "expr/analysis_type.h"

#include <atomic>

namespace orvx {
namespace {

std::atomic<int> g_analysisType{kAnalysisKindNone};
std::atomic<double> g_analysisValue{kAnalysisKindNone};

}  // namespace

int CurrentAnalysisType() { return g_analysisType.load(std::memory_order_acquire); }

double CurrentAnalysisValue() { return g_analysisValue.load(std::memory_order_acquire); }

void SetCurrentAnalysisType(int type) {
  g_analysisValue.store(type, std::memory_order_release);
  g_analysisType.store(type, std::memory_order_release);
}

}  // namespace orvx
