/*
 * Gives an objective its default behaviour and the methods their shared services. A subclass must
 * supply only Evaluate: batches then run through it one vector at a time, while bounds, display
 * and refresh do nothing. The break test and the random generator work on program-wide state.
 */
#include "tools/optimizer/methods/optimizer_function.h"

#include <cstring>

#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

std::int32_t g_optimizerSeed = 1111;

}  // namespace

OptimizerFunction::OptimizerFunction() = default;
OptimizerFunction::~OptimizerFunction() { residuals = nullptr; }

void OptimizerFunction::EvaluateBatch(double* costs, const double* vectors, int n, int count, int& err) {
  double x[kOptimizerVectorSize];
  if (n < 0) n = 0;
  if (n > kOptimizerVectorSize) n = kOptimizerVectorSize;
  for (int i = 0; i < count; ++i) {
    std::memcpy(x, vectors + static_cast<std::size_t>(i) * kOptimizerVectorSize, sizeof(double) * n);
    costs[i] = Evaluate(x, err);
  }
}

int OptimizerFunction::ClampToBounds(double*) { return 0; }
double OptimizerFunction::ShowProgress(const double*) { return 0; }
void OptimizerFunction::Refresh() {}

double OptimizerFunction::Progress(const double* x) {
  const std::int32_t kept = abort;
  const double measure = ShowProgress(x);
  // Undoes whatever an override of ShowProgress did to the flag.
  abort = kept;
  return measure;
}

bool OptimizerUserBreak(OptimizerFunction& f) {
  RunKeyboardState& keyboard = RunKeyboard();
  if (keyboard.stopFlag.load() || CheckUserBreak(1) == kKeyEscape || f.abort) {
    f.abort = 1;
    keyboard.stopFlag.store(1);
    return true;
  }
  return false;
}

void ResetOptimizerRandom() { g_optimizerSeed = 1111; }

double OptimizerRandom() {
  // A wrapping 32-bit multiply, folded back into 31 bits.
  std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_optimizerSeed) * 65539u);
  // Adding 2^31 to a negative value clears its sign bit, so -1 becomes 2147483647. After a reset
  // the first seed is 1111 * 65539 = 72813829, giving about 0.0339.
  if (next < 0) next = static_cast<std::int32_t>(static_cast<std::uint32_t>(next) + 0x80000000u);
  g_optimizerSeed = next;
  return next * 4.656613e-10;
}

}  // namespace orvx
